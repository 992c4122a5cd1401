#include "XLSHyperlink.h"

#include "XLSBase.h"
#include "XLSStream.h"

#include <algorithm>

namespace XLSHyperlink {

namespace {

// Class identifiers in the platform's GUID layout (the first three fields
// little-endian).
const QByteArray StdLinkClsid = QByteArray::fromHex("d0c9ea79f9bace118c8200aa004ba90b");
const QByteArray URLMonikerClsid = QByteArray::fromHex("e0c9ea79f9bace118c8200aa004ba90b");
const QByteArray FileMonikerClsid = QByteArray::fromHex("0303000000000000c000000000000046");

constexpr quint32 hlHasMoniker = 0x01;
constexpr quint32 hlIsAbsolute = 0x02;
constexpr quint32 hlHasLocation = 0x08;
constexpr quint32 hlHasDisplayName = 0x10;
// Both bits tell of a description, as other programs write and read it.
constexpr quint32 hlDescription = 0x14;
constexpr quint32 hlHasFrameName = 0x80;
constexpr quint32 hlMonikerSavedAsString = 0x100;
// The characters a description costs in the record beside its own: its
// count and terminator.
constexpr qint64 DescriptionOverhead = 3;

[[noreturn]] void invalid()
{
    throw XLSBase::EXLSError(XLSBase::EXLS_INVALIDHLINK);
}

QString cutAtZero(const QString &s)
{
    const qsizetype z = s.indexOf(QChar(0));
    return z < 0 ? s : s.left(z);
}

// A string of count units of unitSize bytes, checked against the body.
QByteArray readCounted(XLSStream::TEasyStream &s, quint32 count, int unitSize)
{
    QByteArray bytes;
    if (!s.ReadString(bytes, qint64(count) * unitSize))
        invalid();
    return bytes;
}

quint32 readCount(XLSStream::TEasyStream &s)
{
    quint32 n = 0;
    if (!s.ReadDWord(n))
        invalid();
    return n;
}

void skip(XLSStream::TEasyStream &s, qint64 n)
{
    if (s.ReadableSize() < n)
        invalid();
    s.SkipBytes(n);
}

// A UTF-16LE string given by its character count, cut at its first zero.
QString ReadLinkString(XLSStream::TEasyStream &s)
{
    const quint32 count = readCount(s);
    return cutAtZero(XLSBase::BytesToWide(readCounted(s, count, 2)));
}

// The cell range at the stream's position (the caller has checked the
// body's length).
void readCells(XLSStream::TEasyStream &s, TRecordCells &cells)
{
    s.ReadWord(cells.FirstRow);
    s.ReadWord(cells.LastRow);
    s.ReadWord(cells.FirstColumn);
    s.ReadWord(cells.LastColumn);
}

// The cell range before the link data in its record, and a file moniker's
// bytes besides its paths: identifier, count of parents, 8-bit path's count
// and terminator, 24 bytes, sizes and the 2 bytes before the wide path.
constexpr qint64 CellRangeSize = 8;
constexpr qint64 FileMonikerSize = 16 + 2 + 4 + 1 + 24 + 4 + 4 + 2;

// A file moniker keeps the parent folders a relative path climbs ("..\")
// as a count in front of the path, which holds the rest.
const QString ParentFolder = QStringLiteral("..\\");

quint16 parentFolders(const QString &path)
{
    quint16 n = 0;
    while (n < 0xFFFF && QStringView(path).mid(qsizetype(n) * ParentFolder.size()).startsWith(ParentFolder))
        ++n;
    return n;
}

}  // namespace

TCellHyperlinkType GuessHyperlinkType(const QString &text)
{
    const QString t = XLSBase::WideLowerCase(text);
    if (t.contains(QLatin1Char('!')))
        return hltCurrentWorkbook;
    if (t.startsWith(QLatin1String("\\\\")))
        return hltUNC;
    if (t.startsWith(QLatin1String("http")) || t.contains(QLatin1Char('@'))
        || (!t.contains(QLatin1Char(':')) && !t.contains(QLatin1Char('\\'))))
        return hltURL;
    return hltFile;
}

quint32 HyperlinkFlags(const QString &text, TCellHyperlinkType type)
{
    if (type == hltAuto)
        type = GuessHyperlinkType(text);
    switch (type) {
    case hltFile:
    case hltFileParentsInPath:
        return text.contains(QLatin1Char(':')) ? hlHasMoniker | hlIsAbsolute : hlHasMoniker;
    case hltUNC:
        return hlMonikerSavedAsString | hlHasMoniker | hlIsAbsolute;
    case hltCurrentWorkbook:
        return hlHasLocation;
    case hltURL:
    default:
        return hlHasMoniker | hlIsAbsolute;
    }
}

qint64 MaxHyperlinkLength()
{
    // Worked out once: every link and description set asks for it.
    static const qint64 longest = [] {
        constexpr qint64 maxBody = XLSBase::MaxRecordBody;
        constexpr qint64 cellRange = 8;
        qint64 overhead = 0;
        // The "#" of a text mark costs the location's count and terminator.
        for (TCellHyperlinkType type : {hltFile, hltUNC, hltCurrentWorkbook, hltURL})
            overhead = std::max<qint64>(overhead, BuildHyperlinkData(QStringLiteral("#"), type).size());
        return (maxBody - cellRange - overhead) / 2;
    }();
    return longest;
}

qint64 MaxLinkBeside(qint64 descriptionLength)
{
    return MaxHyperlinkLength() - (descriptionLength > 0 ? descriptionLength + DescriptionOverhead : 0);
}

qint64 MaxDescriptionBeside(qint64 linkLength)
{
    return MaxHyperlinkLength() - linkLength - DescriptionOverhead;
}

QByteArray BuildHyperlinkData(const QString &link, TCellHyperlinkType type, const QString &description)
{
    if (type == hltAuto)
        type = GuessHyperlinkType(link);
    // A text mark (after the first "#") of a link to another document is
    // its location, kept apart from the path as other programs read it.
    QString text = link;
    QString mark;
    const qsizetype hash = type == hltCurrentWorkbook ? -1 : link.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        text = link.left(hash);
        mark = link.mid(hash + 1);
    }
    const QByteArray wide = XLSBase::WideToBytes(text);
    XLSStream::TEasyStream s;
    s.WriteBytes(StdLinkClsid);
    s.WriteDWord(2);
    s.WriteDWord(HyperlinkFlags(text, type) | (hash >= 0 ? hlHasLocation : 0) |
                 (description.isEmpty() ? 0 : hlDescription));
    if (!description.isEmpty()) {
        s.WriteDWord(quint32(description.size() + 1));
        s.WriteBytes(XLSBase::WideToBytes(description));
        s.WriteWord(0);
    }
    switch (type) {
    case hltFile:
    case hltFileParentsInPath: {
        const quint16 up = type == hltFile ? parentFolders(text) : 0;
        const QString rest = text.mid(qsizetype(up) * ParentFolder.size());
        const QByteArray path = XLSBase::WideToBytes(rest);
        // The 8-bit path beside the wide one, when it is plain ASCII and the
        // record has room for it, else empty (its terminator only); a path
        // that names its parents itself has none, as gnumeric writes it.
        QByteArray ansi;
        const qint64 ansiRoom = XLSBase::MaxRecordBody - CellRangeSize - s.Size() - FileMonikerSize -
                                path.size() - (hash >= 0 ? 6 + 2 * mark.size() : 0);
        if (type == hltFile && rest.size() <= ansiRoom &&
            std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x80; }))
            ansi = rest.toLatin1();
        s.WriteBytes(FileMonikerClsid);
        s.WriteWord(up);
        s.WriteDWord(quint32(ansi.size() + 1));
        s.WriteBytes(ansi);
        s.WriteByte(0);
        s.WriteBytes(QByteArray::fromHex("ffffadde") + QByteArray(20, '\0'));
        s.WriteDWord(quint32(path.size() + 6));
        s.WriteDWord(quint32(path.size()));
        s.WriteWord(3);
        s.WriteBytes(path);
        break;
    }
    case hltUNC:
    case hltCurrentWorkbook:
        s.WriteDWord(quint32(text.size() + 1));
        s.WriteBytes(wide);
        s.WriteWord(0);
        break;
    case hltURL:
    default:
        s.WriteBytes(URLMonikerClsid);
        s.WriteDWord(quint32(wide.size() + 2));
        s.WriteBytes(wide);
        s.WriteWord(0);
        break;
    }
    if (hash >= 0) {
        s.WriteDWord(quint32(mark.size() + 1));
        s.WriteBytes(XLSBase::WideToBytes(mark));
        s.WriteWord(0);
    }
    return s.Data();
}

THyperlinkRecord ParseHyperlinkData(const QByteArray &body, int codePage)
{
    if (body.size() < 32)
        invalid();
    XLSStream::TEasyStream s(body);
    THyperlinkRecord r;
    readCells(s, r);
    s.SetPosition(28);
    quint32 flags = 0;
    s.ReadDWord(flags);

    if (flags & hlMonikerSavedAsString)
        r.LinkType = hltUNC;
    else if (flags & hlHasMoniker)
        r.LinkType = hltURL;
    else
        r.LinkType = hltCurrentWorkbook;

    // The description is there whenever its flag is set.
    if (flags & hlHasDisplayName)
        r.Description = ReadLinkString(s);
    if (flags & hlHasFrameName)
        ReadLinkString(s);

    switch (r.LinkType) {
    case hltURL: {
        QByteArray clsid;
        if (!s.ReadString(clsid, 16))
            invalid();
        if (clsid == FileMonikerClsid) {
            r.LinkType = hltFile;
            quint16 up = 0;
            if (!s.ReadWord(up))
                invalid();
            const quint32 ansiLength = readCount(s);
            QByteArray ansi = readCounted(s, ansiLength, 1);
            const qsizetype z = ansi.indexOf('\0');
            if (z >= 0)
                ansi.truncate(z);
            const QString ansiPath = XLSBase::CodePageToWide(ansi, codePage);
            skip(s, 24);
            const quint32 size = readCount(s);
            r.Text = ansiPath;
            if (size != 0) {
                const quint32 bytes = readCount(s);
                skip(s, 2);
                const QString widePath = XLSBase::BytesToWide(readCounted(s, bytes, 1));
                if (widePath.size() >= ansiPath.size())
                    r.Text = widePath;
            }
            // A path that names its parent folders itself stays as it is.
            if (up == 0 && (r.Text.startsWith(ParentFolder) || r.Text.startsWith(QLatin1String("../"))))
                r.LinkType = hltFileParentsInPath;
            r.Text.prepend(ParentFolder.repeated(up));
        } else if (clsid == URLMonikerClsid) {
            const quint32 bytes = readCount(s);
            r.Text = cutAtZero(XLSBase::BytesToWide(readCounted(s, bytes, 1)));
        } else {
            invalid();
        }
        break;
    }
    case hltUNC:
        r.Text = ReadLinkString(s);
        break;
    default:
        if (flags & hlHasLocation)
            r.Text = ReadLinkString(s);
        break;
    }
    // The text mark of a link to another document follows its path.
    if (r.LinkType != hltCurrentWorkbook && (flags & hlHasLocation))
        r.Text += QLatin1Char('#') + ReadLinkString(s);
    return r;
}

namespace {

// The record number the HLINKTOOLTIP body repeats, and its head: that and
// the cell range.
constexpr quint16 TooltipRecordNumber = 0x0800;
constexpr qint64 TooltipHead = 10;

}  // namespace

void RequireTooltip(const QString &tooltip)
{
    XLSBase::RequireLength(tooltip, MaxTooltipLength, "hyperlink tooltip");
    XLSBase::RequireWellFormed(tooltip, "hyperlink tooltip");
    const qsizetype zero = tooltip.indexOf(QChar(0));
    if (zero >= 0)
        throw XLSBase::EXLSError::CreateWithText(
            XLSBase::EXLS_BADCELLVALUE,
            QStringLiteral("The hyperlink tooltip \"%1\" holds a zero character at character %2, "
                           "which would end it.")
                .arg(tooltip.left(zero), QString::number(zero + 1)));
}

QByteArray BuildTooltipData(const TRecordCells &cells, const QString &tooltip)
{
    XLSStream::TEasyStream s;
    s.WriteWord(TooltipRecordNumber);
    for (quint16 v : {cells.FirstRow, cells.LastRow, cells.FirstColumn, cells.LastColumn})
        s.WriteWord(v);
    s.WriteBytes(XLSBase::WideToBytes(tooltip));
    s.WriteWord(0);
    return s.Data();
}

TTooltipRecord ParseTooltipData(const QByteArray &body)
{
    if (body.size() < TooltipHead)
        invalid();
    XLSStream::TEasyStream s(body);
    TTooltipRecord r;
    s.SetPosition(2);
    readCells(s, r);
    // Whole characters only: an odd last byte is no character.
    const qint64 textBytes = (body.size() - TooltipHead) & ~qint64(1);
    r.Text = cutAtZero(XLSBase::BytesToWide(body.mid(TooltipHead, textBytes)));
    return r;
}

}  // namespace XLSHyperlink
