#pragma once
// The compound file format on its own: a whole file in memory is parsed into
// a tree of storages and streams, and such a tree is laid out as a file.
//
// Files are written as version 3 (512-byte sectors) with the mini stream for
// streams under 4096 bytes and extra sector-allocation (DIFAT) sectors once
// the FAT needs more than the 109 sectors the header can list. Version 3 and
// version 4 files are read. Reading checks every chain against the file's
// size and against cycles and sectors used twice, so that a damaged or
// hostile file ends in an error, never in a crash, a hang or a huge
// allocation.

#include "XLSBase.h"

#include <QByteArray>
#include <QString>

class QIODevice;

#include <stdexcept>
#include <vector>

namespace CFileFormat {

// The longest name of a storage or stream, in UTF-16 units.
constexpr int MaxNameLength = 31;
// Streams below this size live in the mini stream.
constexpr qint64 MiniStreamCutoff = 4096;

// A storage (with children) or a stream (with data). The root storage of a
// file is named "Root Entry".
struct TCFBEntry {
    QString Name;
    bool IsStorage = false;
    QByteArray Data;
    // A stream written to the device already (FinishCompoundFile): its
    // size, with Data empty; -1 for a stream whose Data is its content.
    qint64 WrittenSize = -1;
    std::vector<TCFBEntry> Children;
};

// The size of a sector of the files written; the first holds the header.
constexpr qint64 SectorSize = 512;

// A file that is not a compound file or is damaged; the text says what was
// found wrong. The library's own error type, under EXLS_FILEIO.
class ECFBFormatError : public XLSBase::EXLSError {
public:
    explicit ECFBFormatError(const char *what)
        : XLSBase::EXLSError(XLSBase::EXLS_FILEIO, QString::fromUtf8(what)) {}
};

// The whole tree of a compound file. Children come in the order of their
// directory tree (the format's name order). Elements that are neither
// storages nor streams are skipped. Throws ECFBFormatError.
// With shareFileBytes, the data of a stream whose sectors follow one
// another in the file is not copied but refers into file's bytes: the
// caller keeps file (unchanged) for as long as the entries and their data.
TCFBEntry ParseCompoundFile(const QByteArray &file, bool shareFileBytes = false);

// A version 3 compound file holding root's children. Names must be valid
// (IsValidName) and unique among their siblings (CompareNames).
QByteArray BuildCompoundFile(const TCFBEntry &root);
// The same file written to a device as it is laid out: the data of large
// streams go out from where they lie, uncopied. False when the device
// refused a write (its errorString says why).
bool WriteCompoundFile(const TCFBEntry &root, QIODevice &device);
// The same for a tree whose one large stream with WrittenSize set (the
// first laid out) was written to device from offset SectorSize on,
// padded to whole sectors: the rest of the file goes after it, and the
// header before it. False when the device refused a write or a seek.
bool FinishCompoundFile(const TCFBEntry &root, QIODevice &device);

// The format's order of sibling names: shorter names first, then unit by
// unit after upper-casing. Two names are the same element when this gives 0.
int CompareNames(const QString &a, const QString &b);

// 1 to 31 UTF-16 units, none of them '/', '\\', ':' or '!'.
bool IsValidName(const QString &name);

} // namespace CFileFormat
