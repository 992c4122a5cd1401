#pragma once
// Associating the suite's result-file extensions with the controller on the
// desktop (the work itself is the platform's, qvfileassociations.h).

#include <QString>

namespace mfileass {

// Sets (set) or clears each extension of a ";"-terminated list for the
// program; an empty list does nothing. False when the association files
// could not be written.
bool AssociateExtensions(const QString &program, const QString &extensions, bool set);

}  // namespace mfileass
