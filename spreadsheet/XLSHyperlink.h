#pragma once
// The data of a cell hyperlink's HLINK record (the part after the cell
// range), built for the writer and parsed for the reader.

#include "XLSBase.h"

#include <QByteArray>
#include <QString>

namespace XLSHyperlink {

// hltFileParentsInPath is a relative file link whose path names the parent
// folders it climbs itself ("..\\rel\\a.xls" as gnumeric writes it), which
// is written so, with no count of them; a hltFile link counts them apart
// from the rest of its path (see BuildHyperlinkData). No text is guessed to
// be one.
enum TCellHyperlinkType : quint8 { hltAuto, hltURL, hltFile, hltUNC, hltCurrentWorkbook, hltFileParentsInPath };

// The link type the text suggests: a "!" means a place in this workbook, two
// leading backslashes a network path, "http", "@" or a text without ":"
// and backslash a URL, anything else a file.
TCellHyperlinkType GuessHyperlinkType(const QString &text);

// Option flags of the link data for a type (hltAuto guessed from text).
quint32 HyperlinkFlags(const QString &text, TCellHyperlinkType type);

// The record data after the cell range for a link text of a type, with the
// link's description (the text shown for it) when there is one. The text
// mark of a link to another document (after its first "#") is written as
// the link's location, apart from the path; reading joins the two again.
// The parent folders a relative file path begins with ("..\..\") are
// written as the file moniker's count of them, apart from the path, and
// read back in front of it (but for hltFileParentsInPath). The path of a
// hltFile link in ASCII characters is written in its 8-bit form too, as
// other programs write it, when the record has room for it.
QByteArray BuildHyperlinkData(const QString &text, TCellHyperlinkType type,
                              const QString &description = QString());
// The longest link text whose HLINK record (cell range and data, of any
// link type, without a description) fits in one record body.
qint64 MaxHyperlinkLength();
// Link text and description share that record: the longest link text
// beside a description of descriptionLength characters (0 for none), and
// the longest description beside a link text of linkLength characters.
qint64 MaxLinkBeside(qint64 descriptionLength);
qint64 MaxDescriptionBeside(qint64 linkLength);

// The cell range a link's records begin with.
struct TRecordCells {
    quint16 FirstRow = 0;
    quint16 LastRow = 0;
    quint16 FirstColumn = 0;
    quint16 LastColumn = 0;
    bool operator==(const TRecordCells &) const = default;
};

// A parsed HLINK record body.
struct THyperlinkRecord : TRecordCells {
    TCellHyperlinkType LinkType = hltAuto;
    QString Text;
    QString Description;
};

// Parses an HLINK record body (cell range first). A body that is too short,
// names an unknown moniker or has a string running past its end raises
// EXLSError EXLS_INVALIDHLINK. An 8-bit file path is read in codePage.
THyperlinkRecord ParseHyperlinkData(const QByteArray &body, int codePage = XLSBase::DefaultCodePage);

// A link's tooltip, the text other programs show over its cells, goes in a
// record of its own (HLINKTOOLTIP) after the link's HLINK record, over the
// same cells: its number, the cell range, the text and a zero terminator.
// The record holds at most 256 characters with the terminator.
constexpr qint64 MaxTooltipLength = 255;
// Raises EXLSError before anything changes when the record cannot hold
// tooltip: EXLS_VALUETOOLONG when it is longer than MaxTooltipLength,
// EXLS_BADCELLVALUE when it holds a zero character (which would end it) or
// a lone surrogate. Each names the tooltip.
void RequireTooltip(const QString &tooltip);
// The HLINKTOOLTIP record body of a tooltip over the cells.
QByteArray BuildTooltipData(const TRecordCells &cells, const QString &tooltip);
// A parsed HLINKTOOLTIP record body.
struct TTooltipRecord : TRecordCells {
    QString Text;
};
// Parses an HLINKTOOLTIP record body: the text ends at its first zero
// character or at the end of the body. A body shorter than the record
// number and cell range raises EXLSError EXLS_INVALIDHLINK.
TTooltipRecord ParseTooltipData(const QByteArray &body);

}  // namespace XLSHyperlink
