#pragma once
// Copies of texts made for the user to view: a zip member unpacked
// ("zipmember-*") or a file that could be run, copied as plain text
// ("view-*"). They live in the swap folder, which is usually held in
// memory, so their total is bounded: before a new copy is made the oldest go
// until it fits. The controller removes them all when it starts and when it
// closes, when nothing of the suite views them any more.

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

namespace qvplatform {

// The most all view copies together may hold.
constexpr qint64 MaxViewCopiesBytes = qint64(1) << 30;

// A new, empty view copy "<kind>-XXXXXX<extension>" in the swap folder, open
// for writing and readable by this user alone, after room was made for size
// bytes. Null, with the reason in *error, when the swap folder cannot be
// used, size alone is past the bound, or the file cannot be made.
std::unique_ptr<QTemporaryFile> NewViewCopy(const QString &kind, const QString &extension,
                                            qint64 size, QString *error);
// Removes every view copy of the swap folder; the names of those that could
// not be removed.
QStringList RemoveViewCopies();

}  // namespace qvplatform
