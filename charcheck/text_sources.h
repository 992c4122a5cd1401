#pragma once
// Where the character checker's texts come from: plain files and members of
// zip archives, both read in pieces. An archive stays open while its
// members are read one after the other.

#include "glyph_counter.h"

#include <QFile>
#include <QString>

struct zip;
struct zip_file;

namespace text_sources {

// A zip member larger than this (declared or actually read) is not read to
// its end: a small archive must not make the count run for hours.
constexpr qint64 MaxZipMemberBytes = qint64(8) << 30;

// What became of opening a member.
enum class TMemberOpen {
    Opened,
    Encrypted,  // needs a password
    TooLarge,   // declared larger than the cap
    Failed,     // the archive or the member cannot be read
};

class TZipMemberReader {
public:
    TZipMemberReader() = default;
    ~TZipMemberReader();
    TZipMemberReader(const TZipMemberReader &) = delete;
    TZipMemberReader &operator=(const TZipMemberReader &) = delete;

    // Opens member index (0-based) of the archive.
    TMemberOpen Open(const QString &archive, qint64 index);
    // Reads the open member; 0 at its end or at the cap, -1 on an error.
    qint64 Read(char *buffer, qint64 max);
    // Closes the member, and the archive too.
    void CloseAll();

private:
    void closeMember();
    QString archiveName_;
    zip *archive_ = nullptr;
    zip_file *member_ = nullptr;
    qint64 read_ = 0;
};

}  // namespace text_sources
