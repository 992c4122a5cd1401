/*
 * Makes and clears the view copies of the swap folder while keeping their combined size within
 * MaxViewCopiesBytes. NewViewCopy lists the existing copies oldest first through viewCopies. It
 * adds their sizes to the requested size and removes copies from the oldest until the total fits.
 * Then it creates and opens a QTemporaryFile named from kind and extension. RemoveViewCopies
 * deletes every copy that matches and returns the paths it could not delete.
 */
#include "qvviewcopies.h"

#include "qvruntimedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qvplatform {

namespace {

// Both name prefixes of view copies: files matching either count toward the bound and may be
// removed.
const QStringList kPatterns = {QStringLiteral("zipmember-*"), QStringLiteral("view-*")};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The view copies of the swap folder, oldest first.
QFileInfoList viewCopies(const QString &swap)
{
    QFileInfoList copies = QDir(swap).entryInfoList(kPatterns, QDir::Files | QDir::Hidden |
                                                                   QDir::System | QDir::NoSymLinks);
    // Sorting by modification time, ascending, lets the loops that follow reach the oldest copies
    // first.
    std::sort(copies.begin(), copies.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    return copies;
}

}  // namespace

std::unique_ptr<QTemporaryFile> NewViewCopy(const QString &kind, const QString &extension,
                                            qint64 size, QString *error)
{
    const QString swap = SwapDir();
    if (swap.isEmpty()) {
        setError(error, RuntimeDirError());
        return nullptr;
    }
    // Only size is checked here: a size over the bound could never fit, even with every copy
    // removed.
    if (size > MaxViewCopiesBytes) {
        setError(error, QStringLiteral("it is larger than the %1 MB the swap folder %2 keeps for "
                                       "copies to view")
                            .arg(QString::number(MaxViewCopiesBytes >> 20), swap));
        return nullptr;
    }
    const QFileInfoList copies = viewCopies(swap);
    qint64 total = size;
    for (const QFileInfo &c : copies)
        total += c.size();
    // With copies of 600 MiB and 300 MiB and size 200 MiB, the total is 1100 MiB, over 1024 MiB.
    // Removing the older 600 MiB copy leaves 500 MiB, so the loop stops there.
    for (const QFileInfo &c : copies) {
        if (total <= MaxViewCopiesBytes)
            break;
        // A failed removal returns at once, and the copies removed before it stay removed.
        if (!QFile::remove(c.filePath())) {
            setError(error, QStringLiteral("the older copy %1 cannot be removed to make room")
                                .arg(c.filePath()));
            return nullptr;
        }
        total -= c.size();
    }
    auto copy = std::make_unique<QTemporaryFile>(swap + u'/' + kind + QStringLiteral("-XXXXXX") + extension);
    if (!copy->open()) {
        setError(error, QStringLiteral("cannot create a file in %1: %2").arg(swap, copy->errorString()));
        return nullptr;
    }
    return copy;
}

QStringList RemoveViewCopies()
{
    QStringList kept;
    const QString swap = SwapDir();
    if (swap.isEmpty())
        return kept;
    // Copies that cannot be removed are collected and returned instead of stopping the loop.
    for (const QFileInfo &c : viewCopies(swap))
        if (!QFile::remove(c.filePath()))
            kept << c.filePath();
    return kept;
}

}  // namespace qvplatform
