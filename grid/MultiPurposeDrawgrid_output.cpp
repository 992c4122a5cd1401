// TMultiOutputGrid: output targets, saving a list as text, as XML with a
// page to view it in a browser, and copying to the clipboard. Every cell
// goes through the one cell painter with the output target set.

#include "MultiPurposeDrawgridU.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "Mykpsmall.h"
#include "My_xml.h"
#include "Printutilities.h"
#include "Qvane_error_dlgs.h"
#include "GridSpreadsheetExport.h"
#include "Savasdlg.h"
#include "grid_errors.h"
#include "grid_hourglass.h"
#include "qvane_error_dlgs_3.h"
#include "qvcodepages.h"
#include "qvresourcestrings.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QSysInfo>
#include <QStringEncoder>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace MultiPurposeDrawgridU {

using grid_hourglass::THourglass;
namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr qsizetype FlushAt = 1 << 20;

// Appends the pieces (and CR LF when asked) with one growth of out; no
// piece may lie inside out.
void AppendPieces(QString &out, std::initializer_list<QStringView> pieces, bool lineEnd = false)
{
    qsizetype n = lineEnd ? 2 : 0;
    for (QStringView piece : pieces)
        n += piece.size();
    const qsizetype at = out.size();
    if (at + n > out.capacity())
        out.reserve(std::max(at + n, 2 * out.capacity()));
    out.resize(at + n);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
    for (QStringView piece : pieces) {
        std::memcpy(to, piece.utf16(), size_t(piece.size()) * sizeof(char16_t));
        to += piece.size();
    }
    if (lineEnd) {
        to[0] = u'\r';
        to[1] = u'\n';
    }
}

// Lines with CR LF after each, written through a temporary file that
// replaces the target only when everything was written. The lines gather in
// one large buffer that goes to the file in big writes.
class TLineFile {
public:
    TLineFile(const QString &name, bool unicode) : file(name), unicode(unicode)
    {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail();
        if (unicode)
            Write("\xFF\xFE", 2);
        pending.reserve(FlushAt + 4096);
    }
    // One line made of the pieces in order.
    void Line(std::initializer_list<QStringView> pieces)
    {
        AppendPieces(pending, pieces, true);
        if (pending.size() >= FlushAt)
            Flush();
    }
    void Line(QStringView s) { Line({s}); }
    void Commit()
    {
        Flush();
        if (!file.commit())
            fail();
    }

private:
    [[noreturn]] void fail() const
    {
        throw EGridError(Text(RS::_QVCannotWrite).arg(file.fileName(), file.errorString()));
    }

    void Write(const char *bytes, qint64 size)
    {
        if (file.write(bytes, size) != size)
            fail();
#ifdef Q_OS_LINUX
        // The written part starts on its way to the disk now, so that the
        // commit does not wait for the whole file at the end.
        ::sync_file_range(file.handle(), written, size, SYNC_FILE_RANGE_WRITE);
#endif
        written += size;
    }

    void Flush()
    {
        if (unicode && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            // The text is already UTF-16 little-endian in memory.
            Write(reinterpret_cast<const char *>(pending.constData()),
                  pending.size() * qint64(sizeof(char16_t)));
        } else {
            const QByteArray bytes = unicode ? QByteArray(encoder.encode(pending))
                                             : qvcodepages::FromUnicode(pending);
            Write(bytes.constData(), bytes.size());
        }
        pending.truncate(0);  // keeps the room for the next lines
    }

    QSaveFile file;
    bool unicode;
    qint64 written = 0;  // bytes written so far
    QString pending;
    QStringEncoder encoder{QStringConverter::Utf16LE};
};

// The element tag <Cn> or </Cn> of a column, made in tag.
QStringView ColumnTag(char16_t (&tag)[16], int col, bool closing)
{
    char16_t *const end = tag + 16;
    char16_t *p = end;
    *--p = u'>';
    unsigned n = unsigned(col);
    do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n);
    *--p = u'C';
    if (closing)
        *--p = u'/';
    *--p = u'<';
    return QStringView(p, end);
}

// Where a cell's escaped text is made when it needs escaping.
QString EscapeScratch;

// An existing file is copied to its name + ".BAK" (an older backup is
// replaced once the new one is whole); false when that cannot be done. The
// writers may write the file in place, so the backup is a copy.
bool MakeBackup(const QString &name)
{
    return File_utils::KeepBackup(name, name + QStringLiteral(".BAK"), File_utils::TBackupBy::Copy);
}

QString Escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    My_xml::AppendEscaped(out, text);
    return out;
}

// Pages of 20 rows. The page first reads the whole list from the XML file
// beside it (where the browser allows a page to read a file beside it) and
// then shows only the rows of the current page; otherwise it pages through
// the rows it holds itself (at most MaxViewerPageRows).
const char *const PagingScript = R"(<script>
(function () {
  var body = document.getElementById("MyTable").tBodies[0];
  var size = 20, page = 0, all = null;
  try {
    var request = new XMLHttpRequest();
    request.open("GET", document.getElementById("xml").getAttribute("href"), false);
    if (document.characterSet.toLowerCase() != "utf-8")
      request.overrideMimeType("text/xml; charset=" + document.characterSet);
    request.send();
    var doc = new DOMParser().parseFromString(request.responseText, "application/xml");
    if (doc.getElementsByTagName("parsererror").length == 0) {
      all = [];
      var rows = doc.documentElement.children;
      for (var i = 0; i < rows.length; i++) {
        var cells = [];
        for (var j = 0; j < rows[i].children.length; j++)
          cells.push(rows[i].children[j].textContent);
        all.push(cells);
      }
    }
  } catch (e) {
    all = null;
  }
  if (all)
    document.getElementById("partial").style.display = "none";
  var count = all ? all.length : body.rows.length;
  var pages = Math.max(1, Math.ceil(count / size));
  function show(p) {
    page = Math.min(Math.max(p, 0), pages - 1);
    if (all) {
      while (body.rows.length)
        body.deleteRow(0);
      for (var i = page * size; i < Math.min(count, (page + 1) * size); i++) {
        var row = body.insertRow(-1);
        for (var j = 0; j < all[i].length; j++)
          row.insertCell(-1).textContent = all[i][j];
      }
    } else {
      for (var i = 0; i < count; i++)
        body.rows[i].style.display = (i >= page * size && i < (page + 1) * size) ? "" : "none";
    }
    document.getElementById("where").textContent = (page + 1) + " / " + pages;
  }
  document.getElementById("firstPage").onclick = function () { show(0); };
  document.getElementById("previousPage").onclick = function () { show(page - 1); };
  document.getElementById("nextPage").onclick = function () { show(page + 1); };
  document.getElementById("lastPage").onclick = function () { show(pages - 1); };
  show(0);
})();
</script>)";

// The page up to the rows of its table: title, header, paging buttons, a
// link to the XML file beside it and the column captions.
void WriteHTMLPageTop(TLineFile &page, const QString &header, const QString &xmlName,
                      const QStringList &captions, bool unicode, int rows)
{
    page.Line(QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>"));
    if (!unicode)
        page.Line(QStringLiteral("<meta charset=\"windows-1252\">"));
    page.Line(QStringLiteral("<title>Quorvane Tools Data</title>\r\n<style>table { border-collapse: "
                             "collapse; } th, td { padding: 1px 6px; text-align: left; }</style>\r\n"
                             "</head>\r\n<body>"));
    if (!header.isEmpty())
        page.Line({u"<h2>", Escaped(header), u"</h2>"});
    page.Line(QStringLiteral(
        "<p><button id=\"firstPage\">&nbsp;&lt;&lt;&nbsp;</button>&nbsp;"
        "<button id=\"previousPage\">&nbsp;&lt;&nbsp;</button>&nbsp;"
        "<button id=\"nextPage\">&nbsp;&gt;&nbsp;</button>&nbsp;"
        "<button id=\"lastPage\">&nbsp;&gt;&gt;&nbsp;</button>&nbsp;<span id=\"where\"></span></p>"));
    page.Line({u"<p><a id=\"xml\" href=\"", Escaped(QString::fromUtf8(QUrl::toPercentEncoding(xmlName))),
               u"\">", Escaped(xmlName), u"</a></p>"});
    if (rows > TMultiOutputGrid::MaxViewerPageRows)
        page.Line(QStringLiteral("<p id=\"partial\">Rows 1 to %1 of %2 are on this page; the whole list "
                                 "is in the XML file.</p>")
                      .arg(QString::number(TMultiOutputGrid::MaxViewerPageRows), QString::number(rows)));
    else
        page.Line(QStringLiteral("<p id=\"partial\" style=\"display: none;\"></p>"));
    page.Line(QStringLiteral("<table id=\"MyTable\">\r\n<thead><tr>"));
    for (const QString &caption : captions)
        page.Line({u"<th>", Escaped(caption), u"</th>"});
    page.Line(QStringLiteral("</tr></thead>\r\n<tbody>"));
}

}  // namespace

// ---------------------------------------------------------------- targets

void TMultiOutputGrid::SetOutPutting(output_type t)
{
    if (foutputting == ot_clipboard) {
        fOutputPainter.reset();
        fCurrentCanvas = nullptr;
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!app)
            throw EGridError(Text(RS::_QVFailedToAccessClipboard));
        auto *mime = new QMimeData;
        if (ClipboardFormat & 1)
            mime->setText(buffer);
        if (ClipboardFormat & 2)
            mime->setImageData(fMetafile);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    foutputting = t;
    buffer.clear();
    if (t == ot_clipboard) {
        fOutputPainter = std::make_unique<QPainter>(&fMetafile);
        fOutputPainter->setFont(font());
        fCurrentCanvas = fOutputPainter.get();
    } else if (t < ot_clipboard || t == ot_text_file) {
        fOutputPainter.reset();
        fCurrentCanvas = nullptr;
    }
    DrawTextForGrid->SetMonoChromePrinting(Printutilities::GlobalPrinterSettings.monochrome);
}

void TMultiOutputGrid::AppendCellToOutput(int ACol, int ARow)
{
    const bool heading = ARow < FixedRows();
    if (foutputting == ot_clipboard) {
        buffer += OnCutToSizeAndPadded(fData.prefix_text + fData.text + fData.suffix_text, ACol);
        buffer += u'\t';
    } else if (fHTML) {
        if (heading)
            return;
        char16_t open[16], close[16];
        const QStringView text = My_xml::Escaped(fData.text, EscapeScratch);
        AppendPieces(buffer, {u"  ", ColumnTag(open, ACol, false), text, ColumnTag(close, ACol, true)});
        AppendPieces(fHtmlRow, {u"<td>", text, u"</td>"});
    } else {
        const QString text =
            ACol == 0 && !heading && ONTXTNumberCol ? ONTXTNumberCol(this, fData.text) : fData.text;
        AppendPieces(buffer, {fData.prefix_text, text, fData.suffix_text, txt_column_separator});
    }
}

// ---------------------------------------------------------------- save as

void TMultiOutputGrid::OfferToSaveAsText(QObject *Sender, int ATag)
{
    Q_UNUSED(Sender);
    if (OnGetFilename) {
        const QFileInfo f(OnGetFilename(this));
        saveas_filename = f.fileName().isEmpty() ? QString() : f.path() + u'/' + f.completeBaseName();
    }
    const int n = OnGetSaveAsCharacters ? OnGetSaveAsCharacters(this) : 160;
    TSaveAsTxtDlg dlg(window(), n, Selection(), RowCount(), ColCount(), ATag, f_ListType,
                      Printutilities::Header().left(80));
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (OnSaveAsCharacters)
        OnSaveAsCharacters(this, dlg.SaveAsTextCharacters);
    Invalidate();
    Yikes();
    TSaveAsChoice choice = dlg.Choice();
    if (choice.format == 3) {
        if (!MakeBackup(choice.filename)) {
            Qvane_error_dlgs::FileIsOpenPleaseCloseIt(choice.filename);
            return;
        }
        if (OnSaveWithFilename && OnSaveWithFilename(this, choice.filename))
            Qvane_error_dlgs::SavedOK(choice.filename);
        return;
    }
    choice.top_xml = TopXMLFor(f_ListType, DataIsInUnicode);
    choice.bottom_xml = BottomXMLFor(f_ListType);
    SaveAsChosenReporting(choice);
}

void TMultiOutputGrid::SaveAsChosenReporting(const TSaveAsChoice &choice)
{
    try {
        SaveAsChosen(choice);
    } catch (const std::exception &e) {
        // The grid's and the workbook library's errors say why in UTF-8.
        Qvane_error_dlgs::FailedToSave(choice.filename, QString::fromUtf8(e.what()));
    }
}

TMultiOutputGrid::TSaveOutcome TMultiOutputGrid::SaveAsSpreadsheet(const TSaveAsChoice &choice)
{
    if (!MakeBackup(choice.filename))
        return {TSaveOutcome::file_in_use, choice.filename};
    GridSpreadsheetExport::TExcelExport excel(*this, choice);
    if (excel.Run())
        return {TSaveOutcome::saved, choice.filename};
    // Not run: stopped by the user, or refused because an export is running.
    if (Mykpsmall::panic_mode >= Mykpsmall::pmStopAsap)
        return {TSaveOutcome::stopped, choice.filename};
    return {TSaveOutcome::refused, choice.filename};
}

void TMultiOutputGrid::SaveAsChosen(const TSaveAsChoice &choice)
{
    // The save yields while it writes: a second one asked for meanwhile is
    // turned away before it touches the running save's flags or stop.
    Mykpsmall::TReentryGuard guard(fSaving);
    if (!guard.entered())
        return;
    // A save is new work: a stop asked for before it (an Esc pressed to end
    // something else) is no stop of this one.
    Mykpsmall::panic_mode = Mykpsmall::pmRun;
    // What to tell the user waits until the grid draws as usual again: a box
    // shown while the output flags are set would let the grid repaint as
    // the file is written (no thousands separators, nothing on screen).
    const TSaveOutcome outcome = WriteChosen(choice);
    switch (outcome.kind) {
    case TSaveOutcome::saved:
        saveas_filename = outcome.shown;
        qvane_error_dlgs_3::SavedOKOpenNow(outcome.shown, outcome.extra);
        break;
    case TSaveOutcome::stopped: qvane_error_dlgs_3::SaveStopped(outcome.shown); break;
    case TSaveOutcome::file_in_use: Qvane_error_dlgs::FileIsOpenPleaseCloseIt(outcome.shown); break;
    case TSaveOutcome::refused: break;
    }
}

TMultiOutputGrid::TSaveOutcome TMultiOutputGrid::WriteChosen(const TSaveAsChoice &choice)
{
    THourglass hourglass;
    struct TRestore {
        TMultiOutputGrid &g;
        bool separate;
        ~TRestore()
        {
            g.fSeparateThousands = separate;
            g.fExcel = g.fHTML = false;
            g.fHtmlRow.clear();
            try {
                g.SetOutPutting(ot_screen);
            } catch (...) {
            }
            g.Invalidate();
        }
    } restore{*this, fSeparateThousands};
    fSeparateThousands = choice.separate_thousands;
    fExcel = choice.format == 2;
    fHTML = choice.format == 1;
    if (fExcel)
        return SaveAsSpreadsheet(choice);
    const int firstRow = int(choice.rows_wanted.indexOf(true));
    const int lastRow = int(choice.rows_wanted.lastIndexOf(true));
    const int firstCol = int(choice.cols_wanted.indexOf(true, 1));
    const int lastCol = int(choice.cols_wanted.lastIndexOf(true));
    const bool unicode = DataIsInUnicode;
    if (!MakeBackup(choice.filename))
        return {TSaveOutcome::file_in_use, choice.filename};
    QString pageName;
    if (fHTML) {
        const QFileInfo f(choice.filename);
        pageName = f.path() + u'/' + f.completeBaseName() + QStringLiteral(".htm");
        if (!MakeBackup(pageName))
            return {TSaveOutcome::file_in_use, pageName};
    }
    const QString header =
        choice.header.isEmpty() ? QString() : FormattedHeaderOrFooter(choice.header, 0, 0);

    TLineFile out(choice.filename, unicode);
    SetOutPutting(ot_text_file);
    if (fHTML)
        out.Line(choice.top_xml);
    if (!header.isEmpty()) {
        out.Line(fHTML ? Escaped(header) : header);
        out.Line(QString());
    }
    int y = 0, last = lastCol;
    auto row = [&](int r) {
        buffer.truncate(0);
        if (firstCol >= 0 || choice.with_numbers)
            PrintOneRow(ot_text_file, choice.with_numbers, y, last, firstCol < 0 ? lastCol + 1 : firstCol,
                        r, &choice.cols_wanted);
        last = lastCol;
    };
    if (!fHTML && choice.with_headings) {
        row(0);
        out.Line(buffer);
    }
    QStringList htmlRows;
    std::unique_ptr<TLineFile> page;
    if (fHTML) {
        const QFileInfo f(choice.filename);
        page = std::make_unique<TLineFile>(pageName, unicode);
        QStringList captions;
        const TGrid_header_array h = Headers();
        for (int c = 0; c < choice.cols_wanted.size(); ++c) {
            if (!choice.cols_wanted[c])
                continue;
            const int k = ColumnFromOriginalColumns(c);
            captions.append(k >= 0 && k < h.size() ? h[k].caption : QString());
        }
        WriteHTMLPageTop(*page, header, f.fileName(), captions, unicode,
                         firstRow < 0 ? 0 : lastRow - std::max(firstRow, 1) + 1);
    }
    int pageRows = 0;
    for (int r = std::max(firstRow, 1); firstRow >= 0 && r <= lastRow; ++r) {
        if (Mykpsmall::panic_mode >= Mykpsmall::pmStopAsap)
            return {TSaveOutcome::stopped, choice.filename};  // the new files are let go
        fHtmlRow.truncate(0);
        row(r);
        if (fHTML) {
            out.Line(row_separator_string_on);
            out.Line(buffer);
            out.Line(row_separator_string_off);
            // The page holds a bounded number of rows; the XML all of them.
            if (pageRows++ < MaxViewerPageRows)
                page->Line({u"<tr>", fHtmlRow, u"</tr>"});
        } else {
            out.Line(buffer);
        }
    }
    if (fHTML)
        out.Line(choice.bottom_xml);
    out.Commit();
    QString extra = unicode ? Text(RS::_QVInUnicode) : QString();
    QString shown = choice.filename;
    if (fHTML) {
        page->Line(QStringLiteral("</tbody>\r\n</table>"));
        page->Line(QString::fromLatin1(PagingScript));
        page->Line(QStringLiteral("</body>\r\n</html>"));
        page->Commit();
        shown = pageName;
        extra += u'\r' + Text(RS::_QVWithHTMSteeringFile);
    }
    return {TSaveOutcome::saved, shown, extra};
}

// ---------------------------------------------------------------- clipboard

void TMultiOutputGrid::CopyToClipboardReporting()
{
    try {
        SaveToClipboard(this);
    } catch (const std::exception &e) {
        Mykpsmall::MyPMsgDlg(QString::fromStdString(e.what()), Qvane_error_dlgs::Caption(),
                             Mykpsmall::MB_ICONHAND);
    }
}

void TMultiOutputGrid::SaveToClipboard(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw EGridError(Text(RS::_QVFailedToAccessClipboard));
    if (OnSaveToClipboard)
        OnSaveToClipboard(this, ClipboardFormat);
    THourglass hourglass;
    struct TRestore {
        TMultiOutputGrid &g;
        ~TRestore()
        {
            if (g.foutputting != ot_screen) {
                g.fOutputPainter.reset();
                g.fCurrentCanvas = nullptr;
                g.foutputting = ot_screen;
            }
            g.buffer.clear();
            g.Invalidate();
        }
    } restore{*this};
    const TGridRect sel = Selection();
    QList<int> rows;
    if (SelectedRows.Count() > 0) {
        for (int r = TopSelectedRow(); r <= BottomSelectedRow(); ++r)
            if (fMarked.contains(r))
                rows.append(r);
    } else {
        for (int r = sel.Top; r <= sel.Bottom; ++r)
            rows.append(r);
    }
    const int glw = GridLineWidth();
    int width = ColWidths(0) + 5 * glw + 5;
    for (int c = sel.Left; c <= sel.Right; ++c)
        if (ColWidths(c) > 0)
            width += ColWidths(c) + 5 * glw;
    qint64 height = RowHeights(0) + glw + 5;
    for (int r : rows)
        height += qRound((RowHeights(r) + f_InterlinearSpacing + glw) * 1.1);
    fMetafile = QImage(QSize(width, int(std::min<qint64>(height, 32000))), QImage::Format_RGB32);
    fMetafile.fill(Qt::white);
    Logging_utilities::LogIfKeeping(QStringLiteral("to clipboard"));
    SetOutPutting(ot_clipboard);
    int y = 0;
    auto row = [&](int r) {
        Logging_utilities::LogIfKeeping(r == 0 ? QStringLiteral("header")
                                               : QStringLiteral("row %1").arg(r));
        int last = sel.Right;
        PrintOneRow(ot_clipboard, true, y, last, sel.Left, r, nullptr);
        if (buffer.endsWith(u'\t'))
            buffer.chop(1);
        buffer += CRLF;
    };
    if (!rows.isEmpty() && rows.first() > 0)
        row(0);
    for (int r : rows)
        row(r);
    Logging_utilities::LogIfKeeping(QStringLiteral("to screen again"));
    SetOutPutting(ot_screen);
    switch (ClipboardFormat & 3) {
    case 3: Qvane_error_dlgs::ClipboardHasPictureAndText(); break;
    case 1: Qvane_error_dlgs::ClipboardHasText(); break;
    case 2: Qvane_error_dlgs::ClipboardHasPicture(); break;
    default: break;
    }
}

}  // namespace MultiPurposeDrawgridU
