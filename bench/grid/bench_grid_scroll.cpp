// Scrolling the data grid: 6 columns (one a key-word-in-context line), a
// list of 1,000 and of 1,000,000 rows, 1,000 random top rows each rendered
// to an image. Reports the median and slowest-1% frame times, the cells
// asked of the owner per frame, and a QTableView over a plain model with
// the same column widths doing the same as vs_reference (our median / its
// median): the two render each top row in turn, the order swapped every
// frame.
//
// Frame times are the thread's processor time per frame (the machine may be
// shared, and waiting for a processor is not the grid's cost); the median
// wall time is reported beside them as wall_median_ms.
//
// QV_BENCH_QUICK=1 renders 100 frames and stops at 100,000 rows.

#include "MultiPurposeDrawgridU.h"

#include "bench_grid_owner.h"
#include "bench_gui_main.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <random>

#include <time.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;

namespace {

// Processor time of this thread, in milliseconds.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
int frames() { return BenchQuick() ? 100 : 1000; }
constexpr int Columns = 6;
constexpr QSize WindowSize(1000, 700);
constexpr int Widths[Columns] = {60, 100, 80, 80, 400, 120};

QString LineOf(qint64 row)
{
    return QStringLiteral("the left context of line %1 runs on before the KEY word and after it "
                          "the right context goes on")
        .arg(row);
}

QString CellText(int col, qint64 row)
{
    switch (col) {
    case 1: return QStringLiteral("word%1").arg(row);
    case 2: return QString::number(row * 7 % 100000);
    case 3: return QString::number(row % 997 / 9.97, 'f', 2);
    case 4: return LineOf(row);
    case 5: return QStringLiteral("text%1.txt").arg(row % 500);
    default: return QString::number(row);
    }
}

struct TFrameTimes {
    QList<double> ms;
    double Median() { std::sort(ms.begin(), ms.end()); return ms[ms.size() / 2]; }
    double P99() { std::sort(ms.begin(), ms.end()); return ms[std::min<qsizetype>(ms.size() - 1, ms.size() * 99 / 100)]; }
};

QList<int> TopRows(int rows)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(1, std::max(1, rows - 30));
    QList<int> tops;
    for (int i = 0; i < frames(); ++i)
        tops.append(pick(random));
    return tops;
}

// ---- the reference: a table view over a plain model

class TPlainModel : public QAbstractTableModel {
public:
    explicit TPlainModel(int rows) : rows(rows) {}
    int rowCount(const QModelIndex &) const override { return rows; }
    int columnCount(const QModelIndex &) const override { return Columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return CellText(index.column(), index.row() + 1);
        return {};
    }

private:
    int rows;
};

// The table view shown at the window's size with the grid's column widths.
struct TReferenceView {
    TPlainModel model;
    QTableView view;
    QImage image;
    explicit TReferenceView(int rows) : model(rows)
    {
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(20);
        view.setModel(&model);
        for (int c = 0; c < Columns; ++c)
            view.setColumnWidth(c, Widths[c]);
        view.resize(WindowSize);
        view.show();
        QApplication::processEvents();
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void Render(int top)
    {
        view.verticalScrollBar()->setValue(top - 1);
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
};

// ---- our grid

void BM_GridScroll(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TMultiOutputGrid grid;
    const TGrid_header_array headers = BenchHeadings(Columns, [](int c, grid_head_type32 &h) {
        h.width_px = qint16(Widths[c]);
        h.alignment = c == 4 ? al_concordance : c == 2 || c == 3 ? al_right : al_left;
    });
    qint64 calls = 0;
    AttachBenchOwner(grid, headers, true, [](int col, int row, drawgrid_data_rec &d) {
        if (col == 2) {
            d.cell_kind = ck_number;
            d.value = row * 7 % 100000;
            return;
        }
        d.text = CellText(col, row);
        if (col == 4) {
            d.hit_position = int(d.text.indexOf(QStringLiteral("KEY")));
            d.hit_length = 3;
        }
    });
    // Every call the grid makes counts, the heading row's too.
    const auto owner = grid.OnData;
    grid.OnData = [&calls, owner](TMultiOutputGrid *g, int col, int row, drawgrid_data_rec &d) {
        ++calls;
        owner(g, col, row, d);
    };
    grid.SetRowCount(rows + 1);
    grid.resize(WindowSize);
    grid.show();
    QApplication::processEvents();
    grid.SetPronto(true);
    grid.ReComputeWidthsAndHeights();

    TReferenceView reference(rows);
    TFrameTimes times, wall, referenceTimes;
    qint64 cellsInView = 0;
    const QList<int> tops = TopRows(rows);
    bool referenceFirst = false;
    for (auto _ : state) {
        times.ms.clear();
        referenceTimes.ms.clear();
        calls = 0;
        for (int top : tops) {
            if (referenceFirst) {
                const double start = ThreadMs();
                reference.Render(top);
                referenceTimes.ms.append(ThreadMs() - start);
            }
            QElapsedTimer t;
            t.start();
            const double start = ThreadMs();
            grid.SetTopRow(top);
            QImage shot = grid.RenderToImage();
            benchmark::DoNotOptimize(shot.constBits());
            times.ms.append(ThreadMs() - start);
            wall.ms.append(t.nsecsElapsed() / 1e6);
            if (!referenceFirst) {
                const double start = ThreadMs();
                reference.Render(top);
                referenceTimes.ms.append(ThreadMs() - start);
            }
            referenceFirst = !referenceFirst;
        }
    }
    cellsInView = qint64(grid.VisibleRowCount() + 1) * Columns;
    const double median = times.Median();
    const double referenceMedian = referenceTimes.Median();
    state.SetItemsProcessed(state.iterations() * tops.size());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = times.P99();
    state.counters["wall_median_ms"] = wall.Median();
    state.counters["ondata_per_frame"] = double(calls) / double(tops.size() * state.iterations());
    state.counters["cells_in_view"] = double(cellsInView);
    state.counters["peak_MB"] = PeakResidentMB();
    state.counters["reference_median_ms"] = referenceMedian;
    state.counters["vs_reference"] = referenceMedian > 0 ? median / referenceMedian : 0;
}

}  // namespace

BENCHMARK(BM_GridScroll)
    ->Arg(1000)
    ->Arg(BenchQuick() ? 100000 : 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
