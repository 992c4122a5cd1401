#include "mfileass.h"

#include "Logging_utilities.h"
#include "qvfileassociations.h"

namespace mfileass {

bool AssociateExtensions(const QString &program, const QString &extensions, bool set)
{
    if (extensions.trimmed().isEmpty())
        return true;
    QString error;
    if (qvplatform::AssociateFileExtensions(program, extensions, set, &error))
        return true;
    Logging_utilities::LogIfKeeping(QStringLiteral("file associations: could not write ") + error);
    return false;
}

}  // namespace mfileass
