/*
 * Gives the shared chosen-files model its file forms. A read clears the model, then takes either a
 * plain list of paths, each line checked on disk, or a whole chosen-texts file loaded into memory
 * and parsed through ReadFromStream. Writes go through a save file that is committed only when
 * everything before it succeeded. Zip members are shown as archive plus member path; each member
 * path is read once per archive and member number, then cached. The exchange file uses the same
 * format in the swap folder, and Print lays the list out as a five-column table over as many pages
 * as it needs.
 */
#include "chosenfilesbaseU_new.h"

#include "Day_count.h"
#include "File_utils.h"
#include "My_types.h"
#include "Myfilestreamu.h"
#include "Mykpsmall.h"
#include "Wingenok.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"
#include "qvruntimedir.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include "qvsavefile.h"

namespace chosenfilesbaseU_new {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {
// Largest chosen-texts file read: 1 << 30, that is 1,073,741,824 bytes; anything bigger is refused
// before a byte is read.
constexpr qint64 kLargestFile = qint64(1) << 30;
}  // namespace

TQVFileDetails::TQVFileDetails(bool ARestrictTo3LetterExtensions, quint8 ATool,
                               chosenfilesbase_private::TNotifyEvent AOnSorted,
                               chosenfilesbase_private::TNotifyEvent AOnError)
    : TSharedChosenFilesClass(ARestrictTo3LetterExtensions, std::move(AOnSorted), std::move(AOnError), ATool)
{
}

TVLFileReadMode TQVFileDetails::ReadFromFile(const QString &fileName)
{
    // Cleared first, so a read never mixes earlier entries with those of the new file.
    ClearThem();
    fLastReadError.clear();
    // The suffix test ignores case, so "LIST.TXT" is read as a plain list too.
    if (QFileInfo(fileName).suffix().toLower() == u"txt")
        return ReadFromPlainTextFile(fileName);
    QFile file(fileName);
    if (!File_utils::DriveAndFileExist(fileName) || !file.open(QIODevice::ReadOnly)) {
        fLastReadError = Text(RS::_QVCannotBeOpened);
        return tvl_failed;
    }
    // Read whole and parsed in memory: a file's reads of a few bytes each
    // would ask the system for its size every time.
    if (file.size() > kLargestFile) {
        fLastReadError = Text(RS::_QVTooLargeForChosenTexts);
        return tvl_failed;
    }
    QByteArray bytes = file.readAll();
    // The buffer reads the in-memory copy; ReadFromStream's result alone decides between tvl_dat
    // and tvl_failed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadFromStream(buffer) ? tvl_dat : tvl_failed;
}

TVLFileReadMode TQVFileDetails::ReadFromPlainTextFile(const QString &fileName)
{
    QStringList lines;
    if (!File_utils::DriveAndFileExist(fileName) || !File_utils::LoadTextLines(fileName, lines)) {
        fLastReadError = Text(RS::_QVCannotBeOpened);
        return tvl_failed;
    }
    // Each line is a full path; lines naming no existing file are skipped without a note, and
    // AddIfNotInAlready drops a file already present, so a list naming one file twice adds it
    // once.
    for (const QString &line : lines) {
        if (!File_utils::DriveAndFileExist(line))
            continue;
        const QFileInfo info(line);
        Wdef::TChosenFile_BaseRec D;
        // FolderIndex gives -1 for a folder not yet known; AddedAFile then registers the folder
        // from the path passed along.
        D.folder_index = FolderIndex(info.absolutePath());
        D.date = Day_count::FileAgeAsDayCount(line);
        D.size = File_utils::FileSize(line);
        D.short_name = info.fileName();
        Mykpsmall::MyYieldProcess();
        AddIfNotInAlready(D, info.absolutePath());
    }
    // Called directly rather than through ReadFromFile, the lines add to what the model held, and
    // the count in the note is the model's whole count.
    fNotes.append(Text(RS::_QVNManyTextFilesLoadedFrom).arg(QString::number(double(FileCount())), fileName));
    if (FileCount() == 0)
        fLastReadError = Text(RS::_QVNamesNoExistingFile);
    return FileCount() > 0 ? tvl_txt : tvl_failed;
}

bool TQVFileDetails::WriteToFile(const QString &fileName)
{
    qvplatform::TSaveFile file(fileName);
    // The && chain stops at the first failure, so commit runs only after open and SaveToStream
    // have both succeeded.
    return file.open(QIODevice::WriteOnly) && SaveToStream(file) && file.commit();
}

QString TQVFileDetails::withMember(qint64 index, const QString &archiveName) const
{
    const Wdef::TChosenFile_BaseRec &d = Files()[size_t(index)]->data;
    // A zip_entry of zero or less marks a plain file, whose name comes back unchanged.
    if (d.zip_entry <= 0)
        return archiveName;
    const QString archive = FullFilename(index);
    // For a member, FullFilename is the archive's own path, so the cache key is that path, a line
    // feed and the member number, e.g. "C:/t/bundle.zip\n3".
    const QString key = archive + u'\n' + QString::number(d.zip_entry);
    auto found = fMemberNames.constFind(key);
    // A miss reads the member's name from the archive once; an empty answer is cached too, so that
    // member's archive is not opened again for it.
    if (found == fMemberNames.constEnd())
        found = fMemberNames.insert(key, Myfilestreamu::ZipMemberName(archive, d.zip_entry));
    // With no name found, the member number stands in: entry 3 shows as "bundle.zip: #3".
    const QString member = found->isEmpty() ? QStringLiteral("#%1").arg(d.zip_entry) : *found;
    return archiveName + QStringLiteral(": ") + member;
}

QString TQVFileDetails::ShownName(qint64 index) const
{
    return withMember(index, Files()[size_t(index)]->data.short_name);
}

QString TQVFileDetails::ShownFullName(qint64 index) const { return withMember(index, FullFilename(index)); }

bool TQVFileDetails::WriteToFileAsPlainText(const QString &fileName)
{
    QString text;
    // Every line ends in CR LF, the last one included.
    for (qint64 i = 0; i < FileCount(); ++i)
        text += ShownFullName(i) + QStringLiteral("\r\n");
    qvplatform::TSaveFile file(fileName);
    const QByteArray bytes = QByteArray("\xFF\xFE", 2) + qvcodepages::FromUnicode(text, qvcodepages::CP_UTF16LE);
    // Success needs every byte written as well as the commit; a short write skips the commit.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString TQVFileDetails::TempFilename() const
{
    const QString swap = qvplatform::SwapDir();
    // With no swap folder the name is empty, which SavedToTempFile and LoadedFromTempFile turn
    // into false without touching the disk.
    return swap.isEmpty() ? QString() : swap + u'/' + My_types::Tool_Name(Tool()) + QStringLiteral(".dat");
}

bool TQVFileDetails::SavedToTempFile()
{
    const QString name = TempFilename();
    return !name.isEmpty() && WriteToFile(name);
}

bool TQVFileDetails::LoadedFromTempFile()
{
    const QString name = TempFilename();
    // Only tvl_dat counts as loaded; the ".dat" name never takes the plain-list path.
    return !name.isEmpty() && ReadFromFile(name) == tvl_dat;
}

QString TQVFileDetails::KindAsString(Wdef::TFileContentsSet kinds)
{
    // No bit set shows "?"; otherwise one letter group per set bit in a fixed order, with 0x08 and
    // 0x10 sharing "D": 0x03 gives "A8", 0x44 gives "UBU".
    if (kinds == 0)
        return QStringLiteral("?");
    QString s;
    if (kinds & 0x01)
        s += u'A';
    if (kinds & 0x02)
        s += u'8';
    if (kinds & 0x40)
        s += QStringLiteral("UB");
    if (kinds & 0x04)
        s += u'U';
    if (kinds & (0x08 | 0x10))
        s += u'D';
    if (kinds & 0x20)
        s += u'Z';
    return s;
}

QString TQVFileDetails::SizeAsString(qint64 size) { return Wingenok::IntToDecStr(size); }

QString TQVFileDetails::WordsAsString(qint32 words)
{
    return words <= 0 ? QStringLiteral("??") : SizeAsString(words);
}

QString TQVFileDetails::WantedAsString(Wdef::TFileWantedType wanted)
{
    switch (wanted) {
    case Wdef::fw_wanted: return QStringLiteral("OK");
    case Wdef::fw_not_found: return QStringLiteral("not found");
    default: return QStringLiteral("??");
    }
}

void TQVFileDetails::Print(const QFont &AFont, quint8 ATool, QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    // A painter that cannot begin on the device prints nothing.
    if (!painter.isActive())
        return;
    QFont font(AFont.family());
    // The caller's family at its point size, but never below 8; a font with no point size
    // (pointSizeF at most 0) also gets 8.
    font.setPointSizeF(std::max<qreal>(8, AFont.pointSizeF() > 0 ? AFont.pointSizeF() : 8));
    const qreal width = device.width(), height = device.height();
    // A tenth of each dimension is the margin. With a width of 1000 the names run from 100 to 500,
    // and the four right-aligned columns end at 600, 700, 800 and 900.
    const qreal top = height / 10, bottom = height - top;
    const qreal x0 = width / 10, x1 = width / 2;
    const qreal edges[] = {x1 + width / 10, x1 + 2 * width / 10, x1 + 3 * width / 10, x1 + 4 * width / 10};
    font.setBold(true);
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font, &device).height();
    qreal y = top;
    // Each text is clipped to its column, so a long path loses its start.
    const auto text = [&](qreal left, qreal right, const QString &s, Qt::Alignment align) {
        painter.setClipRect(QRectF(left, top, right - left, bottom - top));
        // Right-aligned text gets a box stretched a page width to the left, so a long text still
        // ends at the column's right edge and the clip rectangle cuts what reaches past the left
        // edge.
        painter.drawText(QRectF(left - (align & Qt::AlignRight ? width : 0), y,
                                right - left + (align & Qt::AlignRight ? width : 0), lineHeight),
                         align | Qt::AlignVCenter | Qt::TextSingleLine, s);
    };
    text(x0, x1, Text(RS::_QVToolTextFiles).arg(My_types::Tool_Name(ATool)), Qt::AlignLeft);
    y += 2 * lineHeight;
    text(x0, x1, Text(RS::_QVFilename), Qt::AlignLeft);
    const QString headings[] = {Text(RS::_QVSize), Text(RS::_QVWords), Text(RS::_QVUnicode),
                                Text(RS::_QVWanted)};
    // Column 0 runs from the middle of the page to the first edge; each later column runs from the
    // previous edge to its own.
    for (int c = 0; c < 4; ++c)
        text(c == 0 ? x1 : edges[c - 1], edges[c], headings[c], Qt::AlignRight);
    y += lineHeight;
    // Headings are bold; the rows go back to the regular weight.
    font.setBold(false);
    painter.setFont(font);
    for (qint64 i = 0; i < FileCount(); ++i) {
        // The page break is tested before each row, so a row starts a new page once y has passed
        // the bottom margin.
        if (y > bottom) {
            device.newPage();
            y = top;
        }
        const Wdef::TChosenFile_BaseRec &d = Files()[size_t(i)]->data;
        text(x0, x1, ShownFullName(i), Qt::AlignRight);
        const QString cells[] = {SizeAsString(d.size), WordsAsString(d.words), KindAsString(d.kinds),
                                 WantedAsString(d.wanted)};
        for (int c = 0; c < 4; ++c)
            text(c == 0 ? x1 : edges[c - 1], edges[c], cells[c], Qt::AlignRight);
        y += lineHeight;
    }
}

QString RecentTextsFilename(quint8 tool, const QString &userFolder)
{
    // The user folder gets a trailing delimiter where it lacks one, then the tool's short file
    // name and the fixed suffix.
    return File_utils::IncludeTrailingPathDelimiter(userFolder) + My_types::GetShortToolFilename(tool) +
           QStringLiteral("_recent_chosen_text_files.dat");
}

}  // namespace chosenfilesbaseU_new
