// Saving a list of 1,000,000 rows x 6 columns (one a key-word-in-context
// line) as text and as XML through the grid's one cell path. Reports rows
// per second, bytes written per second, the peak memory the save added,
// and for text vs_reference: our time / the time awk takes to write the
// same tab-separated text.
//
// QV_BENCH_QUICK=1 saves 100,000 rows.

#include "MultiPurposeDrawgridU.h"
#include "Mykpsmall.h"
#include "Savasdlg.h"

#include "bench_grid_owner.h"
#include "bench_gui_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>


using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }
constexpr int Columns = 6;

// The key-word-in-context line of a row: LineStart, the row, LineEnd.
const QString LineStart = QStringLiteral("the left context of line ");
const QString LineEnd = QStringLiteral(" runs on before the KEY word and after it");

// Seconds awk takes to write the same text (rows of six tab-ended cells).
double AwkSeconds(const QString &file, int rows)
{
    QProcess awk;
    awk.setStandardOutputFile(file);
    const QString program = QStringLiteral(
        "BEGIN { for (i = 1; i <= %1; i++) printf \"%d\\tword%d\\t%d\\tthe left context of line "
        "%d runs on before the KEY word and after it\\ttext%d.txt\\t%d\\t\\r\\n\", i, i, "
        "i * 7 % 100000, i, i % 500, i }").arg(rows);
    QElapsedTimer t;
    t.start();
    awk.start(QStringLiteral("awk"), {program});
    if (!awk.waitForFinished(600000) || awk.exitCode() != 0)
        return 0;
    return t.nsecsElapsed() / 1e9;
}

void BM_GridSave(benchmark::State &state)
{
    const save_as_format_type format = save_as_format_type(state.range(0));
    const int rows = Rows();
    QTemporaryDir dir;
    TMultiOutputGrid grid;
    const TGrid_header_array headers = BenchHeadings(Columns, [](int c, grid_head_type32 &h) {
        h.width_px = qint16(c == 3 ? 400 : 90);
        h.alignment = c == 3 ? al_concordance : al_left;
    });
    AttachBenchOwner(grid, headers, true, [](int col, int row, drawgrid_data_rec &d) {
        // The texts are put together as a tool hands over what it holds
        // (no format string parsed per cell: that would be the owner's
        // cost, not the save's).
        switch (col) {
        case 0: d.text = QString::number(row); break;
        case 1: d.text = u"word" + QString::number(row); break;
        case 2: d.cell_kind = ck_number; d.value = row * 7 % 100000; break;
        case 3: d.text = LineStart + QString::number(row) + LineEnd; break;
        case 4: d.text = u"text" + QString::number(row % 500) + u".txt"; break;
        default: d.text = QString::number(row); break;
        }
    });
    grid.SetRowCount(rows + 1);
    grid.SetColCount(Columns);
    grid.SetSeparateThousands(false);
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrNo); };

    TSaveAsChoice choice;
    choice.format = format;
    choice.filename = dir.filePath(format == 1 ? QStringLiteral("list.xml") : QStringLiteral("list.txt"));
    choice.rows_wanted = QList<bool>(rows + 1, true);
    choice.rows_wanted[0] = false;
    choice.cols_wanted = QList<bool>(Columns, true);
    choice.with_headings = false;
    choice.separate_thousands = false;
    choice.top_xml = TopXMLFor(0, true);
    choice.bottom_xml = BottomXMLFor(0);
    grid.DataIsInUnicode = format == 1;  // XML in UTF-16; text in the ANSI code page, as awk writes it

    const double before = PeakResidentMB();
    const double seconds = TimeSaves(state, grid, choice);
    const qint64 bytes = QFileInfo(choice.filename).size() +
                         (format == 1 ? QFileInfo(dir.filePath(QStringLiteral("list.htm"))).size() : 0);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["seconds"] = seconds;
    state.counters["extra_peak_MB"] = PeakResidentMB() - before;
    if (format == 0) {
        const double awk = AwkSeconds(dir.filePath(QStringLiteral("awk.txt")), rows);
        state.counters["reference_seconds"] = awk;
        state.counters["vs_reference"] = awk > 0 ? seconds / awk : 0;
    }
    Mykpsmall::MsgDlgHook = nullptr;
}

}  // namespace

// 0: text, 1: XML (with its browser page).
BENCHMARK(BM_GridSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
