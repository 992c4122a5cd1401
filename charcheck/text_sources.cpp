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
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
    archiveName_.clear();
}

bool TZipMemberReader::Open(const QString &archive, qint64 index)
{
    closeMember();
    if (archive != archiveName_ || !archive_) {
        CloseAll();
        int error = 0;
        archive_ = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
        if (!archive_)
            return false;
        archiveName_ = archive;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &st) != 0)
        return false;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(MaxZipMemberBytes))
        return false;
    member_ = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    return member_ != nullptr;
}

qint64 TZipMemberReader::Read(char *buffer, qint64 max)
{
    if (!member_)
        return -1;
    max = std::min(max, MaxZipMemberBytes - read_);
    if (max <= 0)
        return 0;
    const zip_int64_t got = zip_fread(member_, buffer, zip_uint64_t(max));
    if (got > 0)
        read_ += got;
    return got;
}

}  // namespace text_sources
