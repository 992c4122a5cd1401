/*
 * Reads tag and entity lists from a user text file, and passes them between programs as binary
 * files in the swap folder. ReadFromUserSpecifiedFile finds the encoding and decodes the bytes.
 * parseText cuts the text into entries at commas and line ends, skipping lines that begin with
 * ';', and passes each entry to the subclass's AddEntryFromText, which builds a record and appends
 * an item. Tags to keep take colours, a description and a media flag from their parameters, and
 * are then paired as opening and closing tags by CheckTagPartners. Tags to exclude keep only
 * entries containing '/'. Entities map a long form to one character. SavedToTempfile writes a
 * count and then each entry, and LoadFromTempFile appends them only when every one reads.
 */
#include "myTagSwapLists.h"

#include "File_utils.h"
#include "My_string_functions.h"

#include "Myfilestreamu.h"
#include "Mykpsmall.h"
#include "Wdef_mini.h"
#include "colour_utils.h"
#include "myUnicodeNew.h"
#include "qvchartypes.h"
#include "qvcodepages.h"
#include "qvruntimedir.h"

#include <QFile>
#include <QHash>
#include "qvsavefile.h"
#include <QtEndian>

namespace myTagSwapLists {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

// At most this many format warnings are shown for one read; further wrong entries are only
// counted.
constexpr int kShownWarnings = 5;
// The fixed part of a tag item and of an entity item in the exchange file.
constexpr qint64 kTagBlock = 12;
// Entity block layout: two uint16 values, the short form and its character type, making 4 bytes.
constexpr qint64 kEntityBlock = 4;

template <typename T>
void putLe(char *p, T value)
{
    // Always little-endian, whatever the host byte order, so the exchange files read the same on
    // any machine.
    qToLittleEndian<T>(value, p);
}

template <typename T>
T getLe(const char *p)
{
    return qFromLittleEndian<T>(p);
}

QString exchangeFile(const char16_t *name)
{
    return qvplatform::SwapDir() + u'/' + QString::fromUtf16(name);
}

bool isSeparator(char16_t c)
{
    // Entry separators are NUL, LF, VT, FF, CR, comma, and the Unicode line and paragraph
    // separators; isLineEnd is the same set without the comma.
    return c == 0 || (c >= 0x0A && c <= 0x0D) || c == u',' || c == 0x2028 || c == 0x2029;
}

bool isLineEnd(char16_t c) { return c == 0 || (c >= 0x0A && c <= 0x0D) || c == 0x2028 || c == 0x2029; }

// Removes a parameter and its value up to the closing double quote from
// text; answers the value (empty when the parameter is absent).
bool takeParameter(QString &text, const QString &parameter, bool hasValue, QString &value)
{
    // Only the first occurrence is removed. With parameter P, text "<a P red\" b>" gives the value
    // " red" and leaves "<a  b>". With no closing quote, only P itself goes and the value is
    // empty.
    const qsizetype at = text.indexOf(parameter);
    if (at < 0)
        return false;
    qsizetype end = at + parameter.size();
    value.clear();
    if (hasValue) {
        const qsizetype quote = text.indexOf(u'"', end);
        if (quote >= 0) {
            value = text.mid(end, quote - end);
            end = quote + 1;
        }
    }
    text.remove(at, end - at);
    // The answer is true whenever the parameter was found, even if its value is empty.
    return true;
}

}  // namespace

// ---- items -------------------------------------------------------------------

bool TTagWideStringItem::ReadFromStream(QIODevice &stream)
{
    char block[kTagBlock];
    // A short read fails the item; the string reads that follow are then not tried.
    if (stream.read(block, kTagBlock) != kTagBlock)
        return false;
    data.tag_type = getLe<quint8>(block);
    data.partner = getLe<qint16>(block + 1);
    data.isMediaTag = block[3] != 0;
    data.foreground_colour = getLe<qint32>(block + 4);
    data.background_colour = getLe<qint32>(block + 8);
    // The two strings follow the block, the tag first and then the description; SaveToStream
    // writes them in the same order.
    return Myfilestreamu::ReadWideString(stream, data.tag) &&
           Myfilestreamu::ReadWideString(stream, data.description);
}

bool TTagWideStringItem::SaveToStream(QIODevice &stream) const
{
    char block[kTagBlock];
    putLe<quint8>(block, data.tag_type);
    putLe<qint16>(block + 1, data.partner);
    block[3] = data.isMediaTag ? 1 : 0;
    putLe<qint32>(block + 4, data.foreground_colour);
    putLe<qint32>(block + 8, data.background_colour);
    // The && chain stops at the first failed write.
    return stream.write(block, kTagBlock) == kTagBlock &&
           Myfilestreamu::WriteWideString(stream, data.tag) &&
           Myfilestreamu::WriteWideString(stream, data.description);
}

bool TTranslateTagWideStringItem::ReadFromStream(QIODevice &stream)
{
    char block[kEntityBlock];
    if (stream.read(block, kEntityBlock) != kEntityBlock)
        return false;
    data.short_form = getLe<quint16>(block);
    data.short_C1 = getLe<quint16>(block + 2);
    return Myfilestreamu::ReadWideString(stream, data.long_form);
}

bool TTranslateTagWideStringItem::SaveToStream(QIODevice &stream) const
{
    char block[kEntityBlock];
    putLe<quint16>(block, data.short_form);
    putLe<quint16>(block + 2, data.short_C1);
    return stream.write(block, kEntityBlock) == kEntityBlock &&
           Myfilestreamu::WriteWideString(stream, data.long_form);
}

// ---- base list ---------------------------------------------------------------

TBaseSwapList::TBaseSwapList(quint32 anLCID, quint16 aCodepage)
    : fLCID(anLCID), fCodepage(aCodepage)
{
}

bool TBaseSwapList::ReadFromUserSpecifiedFile(const QString &fileName)
{
    // Both the warning count and the reason are reset for each read.
    fWrong_Format_strs = 0;
    fReadProblem.clear();
    QByteArray bytes;
    // A refused read keeps the reason ReadFileBytes wrote into fReadProblem.
    switch (File_utils::ReadFileBytes(fileName, File_utils::SettingsFileMaxBytes, bytes, &fReadProblem)) {
    case File_utils::TReadOutcome::Read: break;
    case File_utils::TReadOutcome::Missing:
        fReadProblem = File_utils::MissingFileReason(fileName);
        return false;
    case File_utils::TReadOutcome::Refused: return false;
    }
    // An empty file is a failure with a reason, unlike a one-byte file.
    if (bytes.isEmpty()) {
        fReadProblem = Text(RS::_QVIsEmpty);
        return false;
    }
    // A single byte adds nothing to the list but counts as read.
    if (bytes.size() < 2)
        return true;
    qvcodepages::TextEncoding encoding = qvcodepages::TextEncoding::Ansi;
    qvcodepages::TextSignature(bytes.constData(), bytes.size(), &encoding);
    // UTF-16 is decoded whole, before the zero-byte check, because UTF-16 text normally contains
    // zero bytes.
    if (encoding == qvcodepages::TextEncoding::Utf16LE || encoding == qvcodepages::TextEncoding::Utf16BE) {
        // UTF-16 either way round: an odd last byte is not part of the text.
        parseText(qvcodepages::DecodeText(bytes));
        return true;
    }
    QByteArray single = bytes;
    // For a zero byte at offset 10, only bytes 0 to 9 are kept if the user agrees. Answering no
    // reports success with the list unchanged.
    if (const qsizetype hole = bytes.indexOf('\0'); hole >= 0) {
        const QString question = fileName + Text(RS::_QVHasaHoleAtBytes).arg(hole) +
                                 QStringLiteral(": ") + Text(RS::_QVContinue);
        if (Mykpsmall::MyPMsgDlg(question, Text(RS::_QVWarning), Mykpsmall::MB_YESNO) != Mykpsmall::mrYes)
            return true;
        single.truncate(hole);
    }
    // UTF-8 (signed, or unsigned by the suite's rule) or 8-bit text in the
    // list's code page. In 8-bit text FF (12) separates, VT (11) does not;
    // nothing else differs.
    QString text = qvcodepages::DecodeText(single, fCodepage, &encoding);
    // VT would otherwise split entries, since isSeparator treats 0x0B as a separator; only 8-bit
    // text makes it a blank.
    if (encoding == qvcodepages::TextEncoding::Ansi)
        text.replace(u'\v', u' ');
    parseText(text);
    return true;
}

void TBaseSwapList::parseText(const QString &text)
{
    // Line numbers start at 1 and appear in the format warnings.
    fCurrentLine = 1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype start = i;
        while (start < n && isSeparator(text[start].unicode())) {
            if (text[start] == u'\n' || text[start] == QChar(0x2028) || text[start] == QChar(0x2029) ||
                (text[start] == u'\r' && (start + 1 >= n || text[start + 1] != u'\n')))
                ++fCurrentLine;
            ++start;
        }
        if (start >= n)
            break;
        // A comment runs to the end of its line, commas included.
        qsizetype first = start;
        // Blanks, tabs and other controls that do not separate are skipped, to see whether the
        // first visible character is ';'.
        while (first < n && text[first].unicode() <= 0x20 && !isSeparator(text[first].unicode()))
            ++first;
        const bool comment = first < n && text[first] == u';';
        qsizetype end = start;
        while (end < n && !(comment ? isLineEnd(text[end].unicode()) : isSeparator(text[end].unicode())))
            ++end;
        if (!comment) {
            // The entry is trimmed, and an entry left empty is dropped without a warning.
            const QString entry =
                My_string_functions::TrimBlanks(QStringView(text).sliced(start, end - start)).toString();
            if (!entry.isEmpty())
                AddEntryFromText(entry);
        }
        // The character at end is a separator or the end of the text, and the next pass skips it.
        i = end;
    }
}

void TBaseSwapList::TryToFuss(const QString &entry)
{
    // The count keeps rising past the limit, so it records every wrong entry while only the first
    // five are shown.
    if (++fWrong_Format_strs > kShownWarnings)
        return;
    Mykpsmall::MyPMsgDlg(Text(RS::_QVTagFormatWrong).arg(QString::number(fCurrentLine), entry,
                                                         Text(*CurrentTagType)),
                         Text(RS::_QVWarning), Mykpsmall::MB_OK);
}

bool TBaseSwapList::SavedToTempfile() const
{
    qvplatform::TSaveFile file(TempFilename());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // File layout: an int32 count, then each entry as written by SaveEntry. Any failed write
    // cancels the file instead of committing it.
    bool ok = Myfilestreamu::WriteInt32(file, qint32(fItems.size()));
    for (int i = 0; ok && i < Count(); ++i)
        ok = SaveEntry(i, file);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TBaseSwapList::LoadFromTempFile()
{
    QFile file(TempFilename());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint32 count = 0;
    // Every entry takes at least kEntityBlock bytes, so a count above the remaining bytes divided
    // by 4 is rejected before anything is reserved; 100 bytes left allow at most 25 entries.
    if (!Myfilestreamu::ReadInt32(file, count) || count < 0 ||
        count > (file.size() - file.pos()) / kEntityBlock)
        return false;
    // Entries are read into a local vector so that a failure partway leaves fItems as it was. On
    // success they are appended, not substituted.
    std::vector<std::unique_ptr<TTagListObj>> read;
    read.reserve(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        std::unique_ptr<TTagListObj> item = CreateBlank();
        if (!ReadEntry(*item, file))
            return false;
        read.push_back(std::move(item));
    }
    for (auto &item : read)
        fItems.push_back(std::move(item));
    return true;
}

// ---- tags to keep -----------------------------------------------------------

TTagsToKeepList::TTagsToKeepList(quint8, quint32 anLCID, quint16 aCodepage)
    : TBaseSwapList(anLCID, aCodepage)
{
}

std::unique_ptr<TTagListObj> TTagsToKeepList::CreateBlank() const
{
    return std::make_unique<TTagWideStringItem>();
}

QString TTagsToKeepList::TempFilename() const { return exchangeFile(u"tags_to_keep.dat"); }

bool TTagsToKeepList::ReadFromUserSpecifiedFile(const QString &fileName)
{
    // Partners are checked only after a successful read.
    if (!TBaseSwapList::ReadFromUserSpecifiedFile(fileName))
        return false;
    CheckTagPartners();
    return true;
}

void TTagsToKeepList::AddEntryFromText(const QString &entry)
{
    // Each entry starts from a fresh record, with colours from entry 2 of the
    // colours-and-typefaces record.
    fTagHolder = TStoredTagRec();
    const auto &defaults = Wdef_mini::colours_and_typefaces.colours[2];
    fTagHolder.foreground_colour = qint32(defaults[0]);
    fTagHolder.background_colour = qint32(defaults[1]);
    QString text = entry;
    QString value;
    // "red on yellow" becomes "RED ON YELLOW": the foreground comes from "RED" and the background
    // from "YELLOW". A name ColourFromName does not know keeps the default, and a value without "
    // ON " changes neither colour.
    if (takeParameter(text, myUnicodeNew::tag_parameters[myUnicodeNew::kt_colour], true, value)) {
        value = value.toUpper();
        const qsizetype on = value.indexOf(QStringLiteral(" ON "));
        if (on >= 0) {
            quint32 colour = 0;
            if (colour_utils::ColourFromName(value.left(on).trimmed(), colour))
                fTagHolder.foreground_colour = qint32(colour);
            if (colour_utils::ColourFromName(value.mid(on + 4).trimmed(), colour))
                fTagHolder.background_colour = qint32(colour);
        }
    }
    if (takeParameter(text, myUnicodeNew::tag_parameters[myUnicodeNew::kt_description], true, value))
        fTagHolder.description = value;
    if (takeParameter(text, myUnicodeNew::tag_parameters[myUnicodeNew::kt_playmedia], false, value))
        fTagHolder.isMediaTag = true;
    // Parameters are removed in the order colour, description, playmedia; whatever remains,
    // untrimmed, is the tag.
    fTagHolder.tag = text;
    auto item = std::make_unique<TTagWideStringItem>();
    item->data = fTagHolder;
    fItems.push_back(std::move(item));
}

int TTagsToKeepList::IndexOf(const TStoredTagRec &rec) const
{
    // Gives the first item whose record equals rec, else -1.
    for (int i = 0; i < Count(); ++i)
        if (static_cast<const TTagWideStringItem &>(*fItems[i]).data == rec)
            return i;
    return -1;
}

void TTagsToKeepList::CheckTagPartners()
{
    // The loop below yields to the event loop, so a nested call while one is running returns at
    // once.
    static Mykpsmall::TReentryFlag busy;
    Mykpsmall::TReentryGuard guard(busy);
    if (!guard.entered())
        return;
    auto rec = [&](int i) -> TStoredTagRec & {
        return static_cast<TTagWideStringItem &>(*fItems[i]).data;
    };
    // Per plain form: how many items share it and the first of each direction.
    struct Group {
        int members = 0;
        int firstOn = -1, firstOff = -1;
    };
    QHash<QString, Group> groups;
    std::vector<QString> plain(fItems.size());
    for (int i = 0; i < Count(); ++i) {
        QString p = rec(i).tag;
        // Blanks, '*' and '/' are removed, so "<b>" and "</b>" share the plain form "<b>".
        p.remove(u' ').remove(u'*').remove(u'/');
        plain[i] = p;
        Group &g = groups[p];
        ++g.members;
        // An item whose tag contains '/' is a closing tag; the first item of each direction is
        // recorded.
        int &first = rec(i).tag.contains(u'/') ? g.firstOff : g.firstOn;
        if (first < 0)
            first = i;
    }
    for (int i = 0; i < Count(); ++i) {
        Mykpsmall::MyYieldProcess();
        // A stop request ends the pass with only part of the list paired.
        if (Mykpsmall::panic_mode)
            return;
        const Group &g = groups[plain[i]];
        // A tag with no other item of the same plain form keeps its type.
        if (g.members < 2)
            continue;
        const bool closing = rec(i).tag.contains(u'/');
        rec(i).tag_type = closing ? off_tag : on_tag;
        // With items "<b>", "</b>", "<b>" at indices 0 to 2: item 0 is paired with 1, item 1 with
        // 0, and item 2 also points to 1 if its partner is still unset. Partners already set stay
        // as they are.
        const int j = closing ? g.firstOn : g.firstOff;
        // A group with only openings, or only closings, gets types but no partners.
        if (j < 0)
            continue;
        rec(j).tag_type = closing ? on_tag : off_tag;
        if (rec(i).partner < 0)
            rec(i).partner = qint16(j);
        if (rec(j).partner < 0)
            rec(j).partner = qint16(i);
    }
}

TStoredTagRec TTagsToKeepList::GetTagRec(int index) const
{
    // An out-of-range index gives a unique_tag record with zero partner and colours.
    if (index < 0 || index >= Count())
        return TStoredTagRec{unique_tag, 0, false, 0, 0, {}, {}};
    return static_cast<const TTagWideStringItem &>(*fItems[index]).data;
}

void TTagsToKeepList::PutTagRec(int index, const TStoredTagRec &rec)
{
    if (index >= 0 && index < Count())
        static_cast<TTagWideStringItem &>(*fItems[index]).data = rec;
}

void TTagsToKeepList::SetTagType(int index, TTag_OnOffUnique type)
{
    if (index >= 0 && index < Count())
        static_cast<TTagWideStringItem &>(*fItems[index]).data.tag_type = type;
}

void TTagsToKeepList::SetPartner(int index, qint16 partner)
{
    if (index >= 0 && index < Count())
        static_cast<TTagWideStringItem &>(*fItems[index]).data.partner = partner;
}

qint16 TTagsToKeepList::GetPartner(int index) const
{
    // Out of range gives -1.
    return index >= 0 && index < Count()
               ? static_cast<const TTagWideStringItem &>(*fItems[index]).data.partner
               : qint16(-1);
}

// ---- tags to exclude --------------------------------------------------------

TTagsToDeleteList::TTagsToDeleteList(quint8 ATool, quint32 anLCID, quint16 aCodepage)
    : TTagsToKeepList(ATool, anLCID, aCodepage)
{
}

QString TTagsToDeleteList::TempFilename() const { return exchangeFile(u"tags_to_exclude.dat"); }

bool TTagsToDeleteList::ReadFromUserSpecifiedFile(const QString &fileName)
{
    // Unlike the list of tags to keep, no partner check follows the read.
    return TBaseSwapList::ReadFromUserSpecifiedFile(fileName);
}

void TTagsToDeleteList::AddEntryFromText(const QString &entry)
{
    fTagHolder = TStoredTagRec();
    fTagHolder.tag_type = on_middle_and_off_again_tag;
    // Entries without '/' are dropped silently, without a warning.
    if (!entry.contains(u'/'))
        return;
    QString text = entry;
    QString value;
    if (takeParameter(text, myUnicodeNew::tag_parameters[myUnicodeNew::kt_description], true, value)) {
        // The text is trimmed only when a description was removed from it.
        text = text.trimmed();
        fTagHolder.description = value;
    }
    fTagHolder.tag = text;
    auto item = std::make_unique<TTagWideStringItem>();
    item->data = fTagHolder;
    fItems.push_back(std::move(item));
}

// ---- entities ----------------------------------------------------------------

TTagsToTranslateList::TTagsToTranslateList(quint8, quint32 anLCID, quint16 aCodepage)
    : TBaseSwapList(anLCID, aCodepage)
{
    // Format warnings from this list name character entities.
    CurrentTagType = &RS::_QVCharacterEntities;
}

std::unique_ptr<TTagListObj> TTagsToTranslateList::CreateBlank() const
{
    return std::make_unique<TTranslateTagWideStringItem>();
}

QString TTagsToTranslateList::TempFilename() const { return exchangeFile(u"entity_tags.dat"); }

void TTagsToTranslateList::AddEntryFromText(const QString &entry)
{
    fbasedata = TTranslateTagRec();
    // An entity, one blank, then the replacing character (literal or
    // numbered). A line without a blank, or one that starts with it, has an
    // empty entity and its first character after the blank as the
    // character; such a line of one character, or with a number there, is
    // wrongly formed.
    const qsizetype blank = entry.indexOf(u' ');
    const qsizetype after = blank + 1;
    // "&amp; &" gives the long form "&amp;" and the short form '&'. A lone "x", a lone " x", or
    // "&amp; " with nothing after the blank is reported. "xy" gives an empty long form and the
    // short form 'x'.
    if (after >= entry.size() ||
        (blank <= 0 && (entry.size() == after + 1 || myUnicodeNew::IsHashOrBrace(entry.at(after))))) {
        TryToFuss(entry);
        return;
    }
    fbasedata.long_form = entry.left(std::max<qsizetype>(blank, 0));
    fbasedata.short_form = entry.at(after).unicode();
    if (myUnicodeNew::IsHashOrBrace(entry.at(after)) && entry.size() - after >= 2) {
        QString rest = My_string_functions::TrimBlanks(QStringView(entry).sliced(after)).toString();
        const int code = myUnicodeNew::MyFormatValidNumberStr(rest);
        if (code < 0) {
            TryToFuss(entry);
            return;
        }
        // Codes below 256 are taken as a byte of the list's code page; if that byte does not
        // decode, the code itself is used.
        if (code < 256) {
            // A byte of the list's code page.
            const QString decoded = qvcodepages::ToUnicode(QByteArray(1, char(code)), fCodepage);
            fbasedata.short_form = decoded.isEmpty() ? char16_t(code) : decoded.at(0).unicode();
        } else {
            fbasedata.short_form = rest.at(0).unicode();  // first unit of the code point
        }
    }
    QList<quint16> types;
    const char16_t c = fbasedata.short_form;
    // The character type is stored only when the function is present and answers; otherwise
    // short_C1 keeps its default.
    if (myUnicodeNew::MyGetStringTypeEx &&
        myUnicodeNew::MyGetStringTypeEx(true, fLCID, qvchartypes::CT_CTYPE1, &c, 1, types) &&
        !types.isEmpty())
        fbasedata.short_C1 = types.first();
    auto item = std::make_unique<TTranslateTagWideStringItem>();
    item->data = fbasedata;
    fItems.push_back(std::move(item));
}

int TTagsToTranslateList::IndexOf(const TTranslateTagRec &rec) const
{
    // Gives the first item whose record equals rec, else -1.
    for (int i = 0; i < Count(); ++i)
        if (static_cast<const TTranslateTagWideStringItem &>(*fItems[i]).data == rec)
            return i;
    return -1;
}

TTranslateTagRec TTagsToTranslateList::GetTagRec(int index) const
{
    // An out-of-range index gives a default record.
    if (index < 0 || index >= Count())
        return TTranslateTagRec();
    return static_cast<const TTranslateTagWideStringItem &>(*fItems[index]).data;
}

}  // namespace myTagSwapLists
