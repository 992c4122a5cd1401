// The one unit of each test folder's <folder>_pch target, which makes the
// precompiled header that folder's test programs share.
