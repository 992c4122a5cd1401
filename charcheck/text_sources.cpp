/*
 * Reads members of zip archives through libzip, one at a time, and keeps the archive open between
 * Open calls that name the same path. Open closes any open member, reopens the archive only when
 * it has to, then checks the member's encryption and declared size before opening it. Read caps
 * the bytes taken from each member at MaxZipMemberBytes.
 */
#include "text_sources.h"

#include <zip.h>

namespace text_sources {

TZipMemberReader::~TZipMemberReader() { CloseAll(); }

void TZipMemberReader::closeMember()
{
    if (member_)
        zip_fclose(member_);
    member_ = nullptr;
    read_ = 0;
}

void TZipMemberReader::CloseAll()
{
    closeMember();
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
    archiveName_.clear();
}

TMemberOpen TZipMemberReader::Open(const QString &archive, qint64 index)
{
    closeMember();
    // A failed open leaves archive_ null, so the next call retries even for the same path.
    if (archive != archiveName_ || !archive_) {
        CloseAll();
        int error = 0;
        archive_ = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
        if (!archive_)
            return TMemberOpen::Failed;
        archiveName_ = archive;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // A negative index is rejected before it is cast to the unsigned type libzip takes.
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &st) != 0)
        return TMemberOpen::Failed;
    // Each check applies only when the stat marks its field valid; without a size, Read's cap
    // still limits the member.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return TMemberOpen::Encrypted;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(MaxZipMemberBytes))
        return TMemberOpen::TooLarge;
    member_ = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    // An encrypted member that the stat did not reveal fails here with ZIP_ER_NOPASSWD.
    if (!member_)
        return zip_error_code_zip(zip_get_error(archive_)) == ZIP_ER_NOPASSWD ? TMemberOpen::Encrypted
                                                                             : TMemberOpen::Failed;
    return TMemberOpen::Opened;
}

qint64 TZipMemberReader::Read(char *buffer, qint64 max)
{
    if (!member_)
        return -1;
    // With read_ 100 bytes short of the cap and max 256 KiB, only 100 bytes are asked for; the
    // next call returns 0, as at the end.
    max = std::min(max, MaxZipMemberBytes - read_);
    if (max <= 0)
        return 0;
    const zip_int64_t got = zip_fread(member_, buffer, zip_uint64_t(max));
    // An error (-1) is not added to read_ and passes straight to the caller.
    if (got > 0)
        read_ += got;
    return got;
}

}  // namespace text_sources
