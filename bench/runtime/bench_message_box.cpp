// The shared message box with a long text: from the call until the box is
// shown, laid out and painted whole once (then closed), for a text of 1,000
// lines, of 3,000 lines, and of one word of 200,000 characters that wraps
// inside itself. One item is one box. Offscreen unless QT_QPA_PLATFORM
// names another platform (xcb on a display: as a user's screen paints it).

#include "Mykpsmall.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString lines(int count)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("%1. /home/user/corpora/newspapers/2024/text_%1.txt could not be read").arg(i);
    return all.join(u'\r');
}

void showBox(benchmark::State &state, const QString &text)
{
    for (auto _ : state) {
        bool shown = false;
        // Runs once the box's event loop has run: shown, laid out; then
        // painted, all of the window as it is on the screen.
        QTimer::singleShot(0, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                shown = box->isVisible();
                box->repaint();
                box->close();
            }
        });
        Mykpsmall::MyPMsgDlg(text, QStringLiteral("Quorvane Tools"), Mykpsmall::MB_OK | Mykpsmall::MB_ICONEXCLAMATION);
        if (!shown) {
            state.SkipWithError("the box did not show");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MessageBox1000Lines(benchmark::State &state) { showBox(state, lines(1000)); }
BENCHMARK(BM_MessageBox1000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MessageBox3000Lines(benchmark::State &state) { showBox(state, lines(3000)); }
BENCHMARK(BM_MessageBox3000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MessageBoxOneLongWord(benchmark::State &state) { showBox(state, QString(200000, u'x')); }
BENCHMARK(BM_MessageBoxOneLongWord)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
