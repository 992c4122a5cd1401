// The unit every test folder's <folder>_common library is sure to have,
// whether or not the folder has helper_* units of its own.
