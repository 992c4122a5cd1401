#pragma once
// File content types, path helpers and the conversion of 8-bit text files to
// UTF-16. The folder and zip iterator of this unit is in TFileAndDirIterator.h.

#include "TFileAndDirIterator.h"

#include <QString>

#include <cstdint>

namespace MyFileHandling {

// Content kinds as bits of a content set.
enum TFileContentsTypes : std::uint8_t {
    fcAnsi = 0x01,
    fcUTF8 = 0x02,
    fcUTF16LE = 0x04,
    fcWord2 = 0x08,
    fcCompoundFile = 0x10,
    fcZip = 0x20,
    fcUTF16BE = 0x40,
};
using TFileContentsSet = std::uint8_t;

// What a file holds. Quick mode reads the first four bytes; whole-file mode
// reads the file in blocks until the answer is known and also recognises
// UTF-8 and UTF-16 without a signature. A file shorter than four bytes gives
// the empty set; a file that cannot be opened raises EFileStuffError; a
// failed read (a file cut short while read, too) gives the empty set. Only
// regular files are read: a named pipe, a device or a folder gives the
// empty set without waiting.
TFileContentsSet FileContentsType(const QString &fileName, bool wholeFile);
// The same judgement on bytes already in memory (the file's first bytes in
// quick mode, all of them in whole-file mode).
TFileContentsSet ContentsTypeOfBytes(const char *bytes, qint64 length, bool wholeFile);

// Orders two content sets as the numbers their bits form: -1, 0 or 1.
int FileContentsComparison(TFileContentsSet set1, TFileContentsSet set2);
int CompareIntegers(qint64 a, qint64 b);

// Number of path delimiters ('/') in the path.
int PathDelimiterCount(const QString &path);
// The text before the x-th path delimiter; empty when the path has fewer.
QString NameUpToXPathDelimiters(const QString &path, int x);

// Converts an 8-bit text file in place to UTF-16 little-endian with its
// byte-order mark, decoding it with the ANSI code page of the locale (UTF-8
// text, with its signature or without one by the rule of
// qvcodepages::DecodeText, is decoded as UTF-8). A file already in UTF-16 is
// left alone. The new text goes through a temporary file renamed over the
// old one. True when the file exists and nothing failed. Only a regular
// file is read: a named pipe, a device or a folder gives false at once.
bool ConvertATextFileAnsiToUTF16(const QString &fileName, std::uint32_t localeId);

}  // namespace MyFileHandling
