// Saving a list of 1,000,000 rows x 6 columns (one a key-word-in-context
// line) as text and as XML through the grid's one cell path. Reports rows
// per second, bytes written per second, the peak memory the save added,
// and for text vs_reference: our time / the time python's csv module takes
// to write the same tab-separated rows (the two take turns, the medians
// compared: bench_peer.h).
//
// QV_BENCH_QUICK=1 saves 100,000 rows.

#include "MultiPurposeDrawgridU.h"
#include "Mykpsmall.h"
#include "Savasdlg.h"

#include "bench_grid_owner.h"
#include "bench_peer.h"
#include "bench_gui_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>


using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

int Rows() { return BenchQuick() ? 100000 : 1000000; }
constexpr int Columns = 6;

// The key-word-in-context line of a row: LineStart, the row, LineEnd.
const QString LineStart = QStringLiteral("the left context of line ");
const QString LineEnd = QStringLiteral(" runs on before the KEY word and after it");

// python's csv module writing the same rows (six tab-ended cells, CR LF)
// in the same 8-bit code page.
const char *PythonCsv = R"(import csv, sys
rows = int(sys.argv[2])
with open(sys.argv[1], "w", newline="", encoding="cp1252") as f:
    w = csv.writer(f, delimiter="\t", lineterminator="\r\n")
    for i in range(1, rows + 1):
        w.writerow((i, "word%d" % i, i * 7 % 100000,
                    "the left context of line %d runs on before the KEY word and after it" % i,
                    "text%d.txt" % (i % 500), i, ""))
)";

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
    grid.DataIsInUnicode = format == 1;  // XML in UTF-16; text in the ANSI code page, as the peer writes it

    const double before = PeakResidentMB();
    double seconds = 0;
    if (format == 0) {
        auto ours = [&] {
            return benchpeer::timed([&] {
                grid.SaveAsChosen(choice);
                return QFileInfo(choice.filename).size() > 0;
            });
        };
        const QStringList python = {QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                    QString::fromLatin1(PythonCsv), dir.filePath(QStringLiteral("csv.txt")),
                                    QString::number(rows)};
        benchpeer::takeTurns(state, ours, [&] { return benchpeer::runProcess(python); },
                             "python3's csv module failed");
        seconds = state.counters["ours_s"];
    } else {
        seconds = TimeSaves(state, grid, choice);
    }
    const qint64 bytes = QFileInfo(choice.filename).size() +
                         (format == 1 ? QFileInfo(dir.filePath(QStringLiteral("list.htm"))).size() : 0);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["seconds"] = seconds;
    state.counters["extra_peak_MB"] = PeakResidentMB() - before;
    Mykpsmall::MsgDlgHook = nullptr;
}

}  // namespace

// 0: text, 1: XML (with its browser page).
BENCHMARK(BM_GridSave)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_GridSave)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
