// The chosen-texts file form of the model and its parts.

#include "chosenfilesbase_private.h"

#include "My_types.h"
#include "Myfilestreamu.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace chosenfilesbase_private {

namespace {

constexpr int kHeaderSize = 57;
constexpr int kExtraStatsSize = 40;
constexpr int kBlockSize = 64;
constexpr int kTagAt = 16;
constexpr char kHeaderTag[] = "CHOSEN_TEXTS_Dec_2007";
constexpr int kTagLength = sizeof kHeaderTag - 1;
// Block, empty name and empty jumps list.
constexpr qint64 kSmallestEntry = kBlockSize + 4 + 4;

template <typename T>
void put(QByteArray &bytes, int at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

template <typename T>
T get(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<T>(bytes.constData() + at);
}

bool bytesLeft(QIODevice &stream, qint64 needed)
{
    return stream.isSequential() || stream.bytesAvailable() >= needed;
}

QString damaged() { return qvlocalizer::Text(qvresourcestrings::_QVCutShortOrDamaged); }

}  // namespace

// ---------------------------------------------------------------- entries

bool TChosenFileHolder::SaveToStream(QIODevice &stream) const
{
    QByteArray block(kBlockSize, '\0');
    put<qint32>(block, 0, -std::abs(data.folder_index) - 1);
    put<qint32>(block, 4, data.zip_entry);
    put<double>(block, 8, data.date);
    put<qint64>(block, 16, data.size);
    put<qint32>(block, 24, data.words);
    block[28] = data.encrypted ? 1 : 0;
    block[32] = char(data.wanted);
    block[33] = char(data.kinds);
    put<qint32>(block, 36, std::max<qint32>(2, data.record_version));
    return stream.write(block) == kBlockSize && Myfilestreamu::WriteWideString(stream, data.short_name) &&
           data.jumps->SaveToStream(stream);
}

bool TChosenFileHolder::ReadFromStream(QIODevice &stream, QString *error)
{
    const QByteArray block = stream.read(kBlockSize);
    if (block.size() != kBlockSize) {
        *error = damaged();
        return false;
    }
    // Blocks of this layout store the folder as minus itself minus one;
    // older ones (record versions below 2) stored it as it is. Either way it
    // comes back as the index, and is written in today's form next time.
    const qint32 storedFolder = get<qint32>(block, 0);
    data.record_version = get<qint32>(block, 36);
    data.folder_index = storedFolder < 0 ? -(storedFolder + 1) : storedFolder;
    data.zip_entry = get<qint32>(block, 4);
    data.date = get<double>(block, 8);
    data.size = get<qint64>(block, 16);
    data.words = get<qint32>(block, 24);
    data.encrypted = block[28] != 0;
    data.wanted = quint8(block[32]);
    data.kinds = quint8(block[33]);
    data.jumps = std::make_shared<Useful_classes::TQVLongintList>();
    if (!Myfilestreamu::ReadWideString(stream, data.short_name) || !data.jumps->ReadFromStream(stream)) {
        *error = damaged();
        return false;
    }
    return true;
}

bool TChosenFilesList::SaveToStream(QIODevice &stream) const
{
    if (!Myfilestreamu::WriteInt32(stream, qint32(size())))
        return false;
    return std::all_of(begin(), end(), [&](const auto &holder) { return holder->SaveToStream(stream); });
}

bool TChosenFilesList::LoadFromStream(QIODevice &stream, QString *error)
{
    qint32 count = 0;
    if (!Myfilestreamu::ReadInt32(stream, count) || count < 0) {
        *error = damaged();
        return false;
    }
    // A count the bytes left cannot hold is damage, found when the entries
    // run out; room is taken only for as many as could be there.
    const qint64 room = stream.isSequential() ? 0 : stream.bytesAvailable() / kSmallestEntry;
    reserve(size_t(std::min<qint64>(count, room)));
    for (qint32 i = 0; i < count; ++i) {
        auto holder = std::make_unique<TChosenFileHolder>(TChosenFile_BaseRec{});
        if (!holder->ReadFromStream(stream, error))
            return false;
        push_back(std::move(holder));
    }
    return true;
}

// ---------------------------------------------------------------- folders, notes

bool TChosenLinesList::SaveToStream(QIODevice &stream) const
{
    QString text;
    for (const QString &line : *this)
        text += line + QStringLiteral("\r\n");
    QByteArray units(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), units.data());
    return Myfilestreamu::WriteInt32(stream, qint32(text.size())) && stream.write(units) == units.size();
}

bool TChosenLinesList::ReadFromStream(QIODevice &stream, QString *error, bool singleByte)
{
    clear();
    qint32 length = 0;
    const int unit = singleByte ? 1 : 2;
    if (!Myfilestreamu::ReadInt32(stream, length) || length < 0 || !bytesLeft(stream, qint64(length) * unit)) {
        *error = damaged();
        return false;
    }
    const QByteArray units = stream.read(qint64(length) * unit);
    if (units.size() != qint64(length) * unit) {
        *error = damaged();
        return false;
    }
    QString text;
    if (singleByte) {
        text = qvcodepages::ToUnicode(units);
    } else {
        text = QString(length, Qt::Uninitialized);
        qFromLittleEndian<quint16>(units.constData(), length, reinterpret_cast<quint16 *>(text.data()));
    }
    // Each line ends in CR LF; the texts themselves are kept exactly.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList::operator=(lines);
    return true;
}

// ---------------------------------------------------------------- statistics

bool TExtraStats::SaveToStream(QIODevice &stream) const
{
    QByteArray bytes(kExtraStatsSize, '\0');
    put<qint64>(bytes, 0, data.total_bytes);
    put<qint32>(bytes, 8, data.zips_added);
    put<qint32>(bytes, 12, std::max<qint32>(2, data.format_version));
    std::memcpy(bytes.data() + 16, data.reserved, sizeof data.reserved);
    return stream.write(bytes) == kExtraStatsSize;
}

bool TExtraStats::LoadFromStream(QIODevice &stream, QString *error)
{
    const QByteArray bytes = stream.read(kExtraStatsSize);
    if (bytes.size() != kExtraStatsSize) {
        *error = damaged();
        return false;
    }
    // Older files have lower format versions in the same layout; they are
    // written back as version 2.
    const qint32 format = get<qint32>(bytes, 12);
    data.total_bytes = get<qint64>(bytes, 0);
    data.zips_added = get<qint32>(bytes, 8);
    data.format_version = format;
    std::memcpy(data.reserved, bytes.constData() + 16, sizeof data.reserved);
    return true;
}

// ---------------------------------------------------------------- the whole file

bool TSharedChosenFilesClass::SaveToStream(QIODevice &stream)
{
    QByteArray &header = fCheck.bytes;
    if (header.size() != kHeaderSize)
        header = QByteArray(kHeaderSize, '\0');
    put<quint32>(header, 0, My_types::CurrentSignature(My_types_mini::tt_controller));
    put<qint32>(header, 4, kHeaderSize);
    put<qint32>(header, 8, version);
    header[kTagAt] = char(kTagLength);
    std::memcpy(header.data() + kTagAt + 1, kHeaderTag, kTagLength);
    fExtraStats.data.format_version = std::max<qint32>(2, fExtraStats.data.format_version);
    try {
        return stream.write(header) == kHeaderSize && fExtraStats.SaveToStream(stream) &&
               fFiles.SaveToStream(stream) && fFolders.SaveToStream(stream) && fNotes.SaveToStream(stream);
    } catch (...) {
        return false;
    }
}

bool TSharedChosenFilesClass::fail(const QString &why)
{
    fLastReadError = why;
    return false;
}

bool TSharedChosenFilesClass::ReadFromStream(QIODevice &stream)
{
    ClearThem();
    fLastReadError.clear();
    // A file that does not start like ours reads as an empty list: the
    // reader has nothing of it to keep, and nothing is lost by that.
    const QByteArray header = stream.read(kHeaderSize);
    const bool ours = header.size() == kHeaderSize &&
                      get<quint32>(header, 0) == My_types::CurrentSignature(My_types_mini::tt_controller) &&
                      header.mid(kTagAt, kTagLength + 1) == char(kTagLength) + QByteArray(kHeaderTag);
    if (!ours) {
        fLastReadError = qvlocalizer::Text(qvresourcestrings::_QVNotAChosenTextsFileReason);
        return true;
    }
    fCheck.bytes = header;
    version = get<qint32>(header, 8);
    // The reading stops at the first part that fails; what it read before
    // stays in the model, and the failure is reported.
    QString error;
    bool whole = false;
    try {
        whole = fExtraStats.LoadFromStream(stream, &error) && fFiles.LoadFromStream(stream, &error) &&
                fFolders.ReadFromStream(stream, &error, fExtraStats.data.format_version == 0) &&
                fNotes.ReadFromStream(stream, &error);
    } catch (const std::bad_alloc &) {
        error = damaged();
    }
    for (qsizetype i = 0; i < fFolders.size(); ++i)
        fFolderIndex.insert(fFolders.at(i), int(i));
    invalidateIndex();
    if (!whole)
        return fail(error);
    const bool indicesFit = std::all_of(fFiles.begin(), fFiles.end(), [&](const auto &holder) {
        return holder->data.folder_index < fFolders.size();
    });
    if (!indicesFit || fFolderIndex.size() != fFolders.size())
        return fail(damaged());
    return true;
}

}  // namespace chosenfilesbase_private
