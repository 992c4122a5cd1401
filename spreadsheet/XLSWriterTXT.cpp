/*
 * Writes a rectangle of a sheet as CSV or tab-separated text. Save passes SaveToStream to
 * XLSTextOutput::SaveToFile, which supplies the stream. SaveToStream builds one line per row, and
 * TextField decides for each cell whether and how its text is quoted.
 */
#include "XLSWriterTXT.h"

#include "XLSTextOutput.h"
#include "XLSWorkbook.h"

namespace XLSWriterTXT {

QString TextField(const QString &text, TTXTFileType AFileType)
{
    // Any quote, tab, CR or LF forces quoting even in TAB files, so a reader can still split the
    // line. For example, the text a"b becomes "a""b" in both types.
    const bool quote = AFileType == XLSBase::txtCSV || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r')) ||
                       text.contains(QLatin1Char('\n'));
    if (!quote)
        return text;
    QString field = text;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

void TXLSWriterTXT::Save(const QString &AFileName, TTXTFileType AFileType,
                         const XLSRects::TRangeRect &ARect)
{
    XLSTextOutput::SaveToFile(AFileName,
                              [&](QIODevice *stream) { SaveToStream(stream, AFileType, ARect); });
}

void TXLSWriterTXT::SaveToStream(QIODevice *AStream, TTXTFileType AFileType,
                                 const XLSRects::TRangeRect &ARect)
{
    // A rectangle with no rows writes nothing, not even a line ending.
    if (ARect.RowTo < ARect.RowFrom)
        return;
    const QChar separator = AFileType == XLSBase::txtCSV ? QLatin1Char(',') : QLatin1Char('\t');
    XLSWorkbook::TCells *cells = FSheet->Cells();
    for (int row = ARect.RowFrom; row <= ARect.RowTo; ++row) {
        QString line;
        for (int col = ARect.ColumnFrom; col <= ARect.ColumnTo; ++col) {
            if (col > ARect.ColumnFrom)
                line += separator;
            // A cell with no record still takes its place in the line as an empty text, which a
            // CSV file writes as "".
            const XLSWorkbook::TCell *cell = cells->FindCell(quint16(row), quint16(col));
            line += TextField(cell ? cell->ValueAsString() : QString(), AFileType);
        }
        line += QLatin1String("\r\n");
        // Each row is encoded and written on its own, so only one line is held in memory at a
        // time.
        XLSTextOutput::WriteBytes(AStream, line.toUtf8());
    }
}

}  // namespace XLSWriterTXT
