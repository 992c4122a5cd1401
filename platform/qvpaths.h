#pragma once
// Well-known folders.

#include <QString>

namespace qvplatform {

// The suite's read-only data folder: ../share/quorvane beside the running
// executable (the build tree and an install are laid out alike). This is
// where the installable settings files come from.
QString DataFolder();

// The user's documents folder ("My Documents"); empty when it cannot be
// found.
QString DocumentsFolder();

// The default user folder: the documents folder + "/qvane5" (no trailing
// delimiter); empty when the documents folder cannot be found.
QString DefaultUserFolder();

}  // namespace qvplatform
