/*
 * Renders a rectangle of one sheet as an HTML page holding a single table. SaveToStream writes the
 * head, then BuildCSS works out each cell's CSS text row by row, keeps each distinct text once in
 * FCSSList and records the cell's class number in FCSSCellMap. WriteStyles then emits those texts
 * as classes .xl0, .xl1 and so on. WriteTable walks the same cells in the same order, so a running
 * counter finds each cell's class. FSheet is read but never set by these methods, so it must point
 * at the sheet before a save.
 */
#include "XLSWriterHTML.h"

#include "XLSFormat.h"
#include "XLSTextOutput.h"
#include "XLSWorkbook.h"

#include <QRegularExpression>

namespace XLSWriterHTML {

using namespace XLSFormat;

namespace {

// A font name as a CSS string: quoted, with quotes, backslashes, control
// characters and the marks that could end the style block escaped.
QString CSSString(const QString &text)
{
    // Each escaped character becomes a CSS hex escape followed by a space, which ends the escape
    // so a following hex-looking character is not taken into it: a double quote (0x22) becomes
    // "\22 ".
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('&') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

}  // namespace

QString ColorToHTML(quint32 ARGB)
{
    // Each channel is written as two hex digits, zero-padded, and upper-cased: red 10, green 255,
    // blue 0 gives "#0AFF00".
    return QStringLiteral("#%1%2%3")
        .arg(QString::number(RGBValueRed(ARGB), 16).rightJustified(2, QLatin1Char('0')),
             QString::number(RGBValueGreen(ARGB), 16).rightJustified(2, QLatin1Char('0')),
             QString::number(RGBValueBlue(ARGB), 16).rightJustified(2, QLatin1Char('0')))
        .toUpper();
}

QString BorderStyleCSS(int AStyle)
{
    // Only the low seven bits choose the style. Several dashed and dotted variants collapse into
    // one CSS keyword each, and unknown values give "none".
    switch (AStyle & 0x7F) {
    case bsNone:
        return QStringLiteral("none");
    case bsDashed:
    case bsMediumDashed:
    case bsDashDot:
    case bsMediumDashDot:
    case bsSlantedDashDot:
        return QStringLiteral("dashed");
    case bsDotted:
    case bsDashDotDot:
    case bsMediumDashDotDot:
        return QStringLiteral("dotted");
    case bsDouble:
        return QStringLiteral("double");
    case bsThin:
    case bsMedium:
    case bsThick:
    case bsHair:
        return QStringLiteral("solid");
    default:
        return QStringLiteral("none");
    }
}

QString CellCSS(const XLSWorkbook::TCell &ACell)
{
    // The returned text is also the key under which BuildCSS shares classes, so two cells share a
    // class only when every property and its order come out identical.
    const QString nl = QStringLiteral("\r\n");
    QString css;
    css += QStringLiteral("font-family: ") + CSSString(ACell.FontName()) + QLatin1Char(';') + nl;
    css += QStringLiteral("font-size: %1pt;").arg(ACell.FontHeight()) + nl;
    css += QStringLiteral("color: ") + ColorToHTML(quint32(ACell.FontColorRGB())) + QLatin1Char(';') + nl;
    if (ACell.FontBold())
        css += QStringLiteral("font-weight: bold;") + nl;
    if (ACell.FontItalic())
        css += QStringLiteral("font-style: italic;") + nl;
    if (ACell.FontUnderline())
        css += QStringLiteral("text-decoration: underline;") + nl;
    if (ACell.FontStrikeOut())
        css += QStringLiteral("text-decoration: line-through;") + nl;
    // Alignments not listed add nothing, but the line break after the switch is still appended.
    switch (ACell.HAlign()) {
    case xlHAlignLeft: css += QStringLiteral("text-align: left;"); break;
    case xlHAlignCenter: css += QStringLiteral("text-align: center;"); break;
    case xlHAlignRight: css += QStringLiteral("text-align: right;"); break;
    case xlHAlignJustify: css += QStringLiteral("text-align: justify;"); break;
    default: break;
    }
    css += nl;
    switch (ACell.VAlign()) {
    case xlVAlignTop: css += QStringLiteral("vertical-align:top;"); break;
    case xlVAlignCenter: css += QStringLiteral("vertical-align:middle;"); break;
    case xlVAlignBottom: css += QStringLiteral("vertical-align:bottom;"); break;
    case xlVAlignJustify: css += QStringLiteral("vertical-align:justify;"); break;
    }
    css += nl;
    // A background is written only when the fill's background colour index is neither automatic
    // nor background.
    if (ACell.FillPatternBGColorIndex() != xlColorAutomatic &&
        ACell.FillPatternBGColorIndex() != xlColorBackground)
        css += QStringLiteral("background-color: ") + ColorToHTML(quint32(ACell.FillPatternBGColorRGB())) +
               QLatin1Char(';') + nl;
    const struct {
        TCellBorderIndex Edge;
        const char *Name;
    } edges[] = {{xlBorderTop, "top"}, {xlBorderLeft, "left"}, {xlBorderBottom, "bottom"}, {xlBorderRight, "right"}};
    // Edges with no border are skipped. Each other edge gets a style, a colour and a width taken
    // from BorderStyleWidthPx.
    for (const auto &e : edges) {
        const TXLBorderStyle style = ACell.GetBorderStyle(e.Edge);
        if (style == bsNone)
            continue;
        const QString name = QStringLiteral("border-") + QLatin1String(e.Name);
        css += name + QStringLiteral("-style: ") + BorderStyleCSS(style) + QLatin1Char(';') + nl;
        css += name + QStringLiteral("-color: ") + ColorToHTML(quint32(ACell.GetBorderColorRGB(e.Edge))) +
               QLatin1Char(';') + nl;
        css += name + QStringLiteral("-width: %1;").arg(BorderStyleWidthPx(style)) + nl;
    }
    return css;
}

QString EscapeHTML(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Replaces the four characters that would otherwise be read as markup or would end a
    // double-quoted attribute; the href in WriteTable relies on this.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString HTMLCellText(const XLSWorkbook::TCell &ACell)
{
    // Blanks and control characters at either end go.
    const QString text = ACell.ValueAsString();
    // Trims code units up to the space at both ends while keeping inner ones: "  a b\t" gives "a
    // b". An empty result becomes &nbsp; so the cell still has content.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= ' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= ' ')
        --to;
    const QString trimmed = text.mid(from, to - from);
    return trimmed.isEmpty() ? QStringLiteral("&nbsp;") : EscapeHTML(trimmed);
}

bool IsSafeLink(const QString &link)
{
    // Looks for a scheme before the first colon, after optional leading spaces. Text without one,
    // such as a relative path, is accepted.
    static const QRegularExpression scheme(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(link);
    if (!m.hasMatch())
        return true;
    const QString s = m.captured(1).toLower();
    // A one-letter scheme is taken as a drive letter, so "C:\x.xls" is accepted, while
    // "javascript:..." returns false and WriteTable then writes the text without a link.
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp") ||
           s == QLatin1String("mailto") || s == QLatin1String("file") || s.size() == 1;  // a drive letter
}

void TXLSWriterHTML::Save(const QString &AFileName, const XLSRects::TRangeRect &ARect)
{
    // The page is produced by SaveToStream on the device that SaveToFile hands to the callback.
    XLSTextOutput::SaveToFile(AFileName, [&](QIODevice *stream) { SaveToStream(stream, ARect); });
}

void TXLSWriterHTML::Write(const QString &text)
{
    // Each piece is encoded as UTF-8 and written at once, matching the charset declared in the
    // head.
    XLSTextOutput::WriteBytes(FStream, text.toUtf8());
}

void TXLSWriterHTML::SaveToStream(QIODevice *AStream, const XLSRects::TRangeRect &ARect)
{
    FStream = AStream;
    FRect = ARect;
    Write(QStringLiteral("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"));
    FCSSList = std::make_unique<XLSHash::THashedStringList>(8191);
    // The map is cleared because BuildCSS appends to it. Both the list and the map are released
    // again once the table is written.
    FCSSCellMap.clear();
    BuildCSS();
    WriteStyles();
    Write(QStringLiteral("</head>\r\n"));
    WriteTable();
    FCSSList.reset();
    FCSSCellMap.clear();
    Write(QStringLiteral("</html>"));
}

void TXLSWriterHTML::BuildCSS()
{
    XLSWorkbook::TCells *cells = FSheet->Cells();
    // Cells are visited row by row, left to right, the order WriteTable relies on for FCSSCellMap.
    for (int row = FRect.RowFrom; row <= FRect.RowTo; ++row)
        for (int col = FRect.ColumnFrom; col <= FRect.ColumnTo; ++col) {
            const QByteArray css = CellCSS(*cells->GetCell(quint16(row), quint16(col))).toUtf8();
            qint64 index = FCSSList->IndexByKey(css);
            // A text not yet in the list is added, and the index Add returns becomes its class
            // number.
            if (index < 0)
                index = FCSSList->Add(css);
            FCSSCellMap.push_back(index);
        }
}

void TXLSWriterHTML::WriteStyles()
{
    QString styles = QStringLiteral("<style>\r\n");
    // Class numbers are the list positions, the same numbers BuildCSS stored per cell.
    for (qint64 i = 0; i < FCSSList->Count(); ++i)
        styles += QStringLiteral(".xl%1\r\n {").arg(i) + QString::fromUtf8(FCSSList->Item(i)) +
                  QStringLiteral("}\r\n");
    Write(styles + QStringLiteral("</style>\r\n"));
}

void TXLSWriterHTML::WriteTable()
{
    XLSWorkbook::TCells *cells = FSheet->Cells();
    // One pixel is added to each column's visible width and each row's visible height, both for
    // the table width and for every cell.
    auto colWidth = [this](int c) { return FSheet->Columns()->GetColumn(quint16(c))->VisibleWidthPx() + 1; };
    auto rowHeight = [this](int r) { return FSheet->Rows()->GetRow(quint16(r))->VisibleHeightPx() + 1; };
    int width = 0;
    for (int col = FRect.ColumnFrom; col <= FRect.ColumnTo; ++col)
        width += colWidth(col);
    Write(QStringLiteral("<table cellpadding=0 cellspacing=0 border=0 width=%1 "
                         "style=\"border-collapse:collapse;\">\r\n")
              .arg(width));
    // The counter advances in the loop header, so it also steps past merged cells that are skipped
    // by continue and stays in line with FCSSCellMap.
    size_t at = 0;
    for (int row = FRect.RowFrom; row <= FRect.RowTo; ++row) {
        QString line = QStringLiteral("<tr>\r\n");
        for (int col = FRect.ColumnFrom; col <= FRect.ColumnTo; ++col, ++at) {
            const XLSWorkbook::TCellRef cell = cells->GetCell(quint16(row), quint16(col));
            QString td = QStringLiteral("<td class=\"xl%1\"").arg(FCSSCellMap[at]);
            int w = colWidth(col);
            int h = rowHeight(row);
            XLSRects::TRangeRect merged;
            // Inside a merged area only its top-left cell emits a td, carrying spans and summed
            // sizes. For rows 2–3 and columns 1–3 that gives colspan=3 rowspan=2, with the width
            // of three columns and the height of two rows.
            if (cell->Merged() && FSheet->FindMergedRectContainingCell(*cell, merged)) {
                if (merged.RowFrom != row || merged.ColumnFrom != col)
                    continue;
                td += QStringLiteral(" colspan=%1 rowspan=%2 ")
                          .arg(QString::number(merged.ColumnTo - merged.ColumnFrom + 1),
                               QString::number(merged.RowTo - merged.RowFrom + 1));
                w = 0;
                for (int c = merged.ColumnFrom; c <= merged.ColumnTo; ++c)
                    w += colWidth(c);
                h = 0;
                for (int r = merged.RowFrom; r <= merged.RowTo; ++r)
                    h += rowHeight(r);
            }
            td += QStringLiteral(" width=%1 height=%2>").arg(QString::number(w), QString::number(h));
            const QString link = cell->Hyperlink();
            // The anchor is added only for a non-empty link that IsSafeLink accepts; otherwise the
            // cell text is written alone.
            const bool linked = !link.isEmpty() && IsSafeLink(link);
            if (linked)
                td += QStringLiteral("<a href=\"") + EscapeHTML(link) + QStringLiteral("\">");
            td += HTMLCellText(*cell);
            if (linked)
                td += QStringLiteral("</a>");
            line += td + QStringLiteral("</td>\r\n");
        }
        // Each row is collected in full and written with a single Write.
        Write(line + QStringLiteral("</tr>\r\n"));
    }
    Write(QStringLiteral("</table>\r\n"));
}

}  // namespace XLSWriterHTML
