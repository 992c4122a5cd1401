#pragma once
// Stream encodings shared by every reader and writer of the suite's files,
// all little-endian:
//   wide string  = 32-bit count of UTF-16 units, then the units;
//   short string = 1 byte length, then the bytes in the ANSI code page.
// Readers return false (and leave the value empty) on a truncated stream or
// a count larger than what is left, so damaged files never allocate wildly.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace Myfilestreamu {

// The suite's value for "nothing" in a 32-bit field.
constexpr qint32 nowt = -1;

bool WriteWideString(QIODevice &stream, const QString &text);
bool ReadWideString(QIODevice &stream, QString &text);

// Text beyond 255 bytes in the ANSI code page is cut.
bool WriteShortString(QIODevice &stream, const QString &text);
bool ReadShortString(QIODevice &stream, QString &text);

bool WriteInt32(QIODevice &stream, qint32 value);
bool ReadInt32(QIODevice &stream, qint32 &value);
bool WriteInt64(QIODevice &stream, qint64 value);
bool ReadInt64(QIODevice &stream, qint64 &value);

// Zip members. zipEntry counts members from 1. A member larger than maxSize
// (by its header or by what it really unpacks to) is refused, so a hostile
// archive cannot fill the disk or the memory.
constexpr qint64 kZipMemberCap = qint64(1) << 31;

// The member's bytes; false (data empty, the reason in *error) when the
// archive or member cannot be read or is too large.
bool ZipMemberToStream(const QString &zipName, qint32 zipEntry, QByteArray &data,
                       qint64 maxSize = kZipMemberCap, QString *error = nullptr);
// Unpacks the member into the swap folder under a generated name that keeps
// only the member's extension, readable by this user alone; tempName gets
// the file's name. The member's own path is never used as a path.
bool OpenedAZipFileToTempDir(const QString &zipName, qint32 zipEntry, QString &tempName,
                             qint64 maxSize = kZipMemberCap, QString *error = nullptr);

}  // namespace Myfilestreamu
