#pragma once
// A rectangle of one sheet as a web page in UTF-8: a style block with one
// class per distinct cell look (font, colour, alignment, fill, borders) and
// a table with one cell per sheet cell, merged areas spanning their rows
// and columns, sizes in pixels, and hyperlinks as links. Every text, link
// and font name is escaped; links of schemes that run code are left out.

#include "XLSHash.h"
#include "XLSRects.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace XLSWorkbook {
class TSheet;
class TCell;
}

namespace XLSWriterHTML {

class TXLSWriterHTML {
public:
    explicit TXLSWriterHTML(const XLSWorkbook::TSheet *ASheet) : FSheet(ASheet) {}

    // Creates or replaces the file (through a temporary file).
    void Save(const QString &AFileName, const XLSRects::TRangeRect &ARect);
    void SaveToStream(QIODevice *AStream, const XLSRects::TRangeRect &ARect);

private:
    void BuildCSS();
    void WriteStyles();
    void WriteTable();
    void Write(const QString &text);

    const XLSWorkbook::TSheet *FSheet;
    QIODevice *FStream = nullptr;
    XLSRects::TRangeRect FRect;
    // The distinct CSS texts (a text's index is its class number) and the
    // class of every cell of the rectangle, row by row.
    std::unique_ptr<XLSHash::THashedStringList> FCSSList;
    std::vector<qint64> FCSSCellMap;
};

// The CSS text of a cell, every item ended by CR LF.
QString CellCSS(const XLSWorkbook::TCell &ACell);
// "#RRGGBB" of an RGB value kept red in the low byte.
QString ColorToHTML(quint32 ARGB);
// The CSS line style of a border style.
QString BorderStyleCSS(int AStyle);
// The cell's text, trimmed and escaped; "&nbsp;" when empty.
QString HTMLCellText(const XLSWorkbook::TCell &ACell);
// Text with &, <, > and " as entities.
QString EscapeHTML(const QString &text);
// True for a link text a page may carry: no scheme, or http, https, ftp,
// mailto or file.
bool IsSafeLink(const QString &link);

}  // namespace XLSWriterHTML
