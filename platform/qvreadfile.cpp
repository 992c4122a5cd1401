#include "qvreadfile.h"

#include "qvresourcestrings.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace qvplatform {

using qvlocalizer::Text;
namespace RS = qvresourcestrings;

QString MissingFileReason(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.isSymLink())
        return Text(RS::_QVLinkToNothing).arg(info.symLinkTarget());
    return Text(RS::_QVNotThere);
}

TReadOutcome ReadFileBytes(const QString &fileName, qint64 maxBytes, QByteArray &bytes,
                           QString *why)
{
    bytes.clear();
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return TReadOutcome::Refused;
    };
    struct stat st {};
    const QByteArray name = QFile::encodeName(fileName);
    if (fileName.isEmpty() || ::stat(name.constData(), &st) != 0) {
        const int error = errno;
        // A link to nothing is something the user put there: saying nothing
        // of it would let a later save replace it.
        struct stat link {};
        if (!fileName.isEmpty() && error == ENOENT && ::lstat(name.constData(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            return refuse(MissingFileReason(fileName));
        return error == ENOENT || error == ENOTDIR || fileName.isEmpty()
                   ? TReadOutcome::Missing
                   : refuse(Text(RS::_QVCannotBeReadBecause)
                                .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (S_ISDIR(st.st_mode))
        return refuse(Text(RS::_QVIsAFolder));
    // A pipe or a device could block or never end.
    if (!S_ISREG(st.st_mode))
        return refuse(Text(RS::_QVNotAnOrdinaryFile));
    if (st.st_size > maxBytes)
        return refuse(Text(RS::_QVLargerThanNBytesIsM).arg(QString::number(maxBytes),
                                                           QString::number(qint64(st.st_size))));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(Text(RS::_QVCannotBeReadBecause).arg(f.errorString()));
    // Room for the length the file had and one byte more, not for the
    // limit: a read reserves all it may take. A file that has grown since
    // is read on, never past the limit and one byte.
    const qint64 expected = qint64(st.st_size);
    bytes = f.read(expected + 1);
    if (bytes.size() > expected && f.error() == QFileDevice::NoError)
        bytes += f.read(maxBytes + 1 - bytes.size());
    if (f.error() != QFileDevice::NoError)
        return refuse(Text(RS::_QVCannotBeReadBecause).arg(f.errorString()));
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return refuse(Text(RS::_QVLargerThanNBytes).arg(maxBytes));
    }
    return TReadOutcome::Read;
}

}  // namespace qvplatform
