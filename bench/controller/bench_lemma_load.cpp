// Loading a lemma list of 200,000 entries through the Lists page of the
// Settings window: the Load button's whole path (the list read into the
// lemmatiser with its progress shown in the Settings window's status bar,
// then the list message shown and closed). Target: under 1 s. The share of
// the time the progress display takes should stay under 10%:
// "progress_share" compares the page's load with its progress shown in the
// status bar against a bare load of the same file, in the same run: the two
// loads take turns (the order swapped each time), three pairs in each of
// nine iterations, and the share is taken from the medians of the two, so
// that one slow load does not move it.
//
// Peer: python reading the same file into a dict (every head and form,
// lower-cased, to its lemma, and the lemmas' words kept in a list). Both
// are timed warm, in-process, in wall time: python times its own three
// loads per iteration (its start is not counted), run before or after the
// bare loads in turn; vs_reference is the median bare load over python's
// median load (bench_peer.h's counters ours_s and reference_s).

#include "bench_peer.h"
#include "bench_private_folders.h"

#include "List_settingsU.h"
#include "QV5QuorvaneLemmatiser.h"
#include "VEDRIX5.h"
#include "list_loading.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_page_registry.h"
#include "settings_name_edits.h"
#include "user_folder_utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Lemmas = 200000;
constexpr int LemmaTag = 8;  // Tallyset's lemma list
QString lemmaFile;
qint64 lemmaBytes = 0;

// python's load of the lemma list, timed by itself: <file> <loads>, one
// line of seconds per load.
const char *PythonLoad = R"(import sys, time
path, loads = sys.argv[1], int(sys.argv[2])
for _ in range(loads):
    start = time.perf_counter()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lemmas, lemma_of = [], {}
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        head, arrow, rest = line.partition("->")
        if arrow:
            head = head.strip()
        else:
            head, _, rest = line.partition(" ")
        words = [head] + rest.replace(",", " ").split()
        for w in words:
            lemma_of[w.lower()] = len(lemmas)
        lemmas.append(words)
    print(time.perf_counter() - start)
)";

// Runs python's loads and adds their seconds to seconds; false when python
// failed.
bool pythonLoads(int loads, const QString &outFile, std::vector<double> &seconds)
{
    if (!benchpeer::runProcess({QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                                QString::fromLatin1(PythonLoad), lemmaFile, QString::number(loads)},
                               outFile)
             .ok)
        return false;
    QFile out(outFile);
    if (!out.open(QIODevice::ReadOnly))
        return false;
    int read = 0;
    for (const QByteArray &line : out.readAll().split('\n')) {
        bool ok = false;
        const double s = line.trimmed().toDouble(&ok);
        if (ok) {
            seconds.push_back(s);
            ++read;
        }
    }
    return read == loads;
}

// Closes the list message as soon as it shows.
void closeNextModal(int tries = 100000)
{
    QTimer::singleShot(0, [tries] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
        else if (tries > 0)
            closeNextModal(tries - 1);
    });
}

void BM_LemmaListLoadThroughListsPage(benchmark::State &state)
{
    using namespace quorvane_settings_form_displayU;
    VEDRIX5::SetSettingsSimple(false);  // the Lists page belongs to the advanced level
    TFormSettings *window = CreateSettingsForm(nullptr);
    window->ShowOnPage(settings_page_registry::PageLists, 0, true);
    auto *page = qobject_cast<List_settingsU::TFormListSettings *>(window->Page(settings_page_registry::PageLists));
    if (!page) {
        state.SkipWithError("no Lists page");
        return;
    }
    page->FileEdit(LemmaTag)->setText(lemmaFile);
    std::vector<double> shown, bare, python;
    const QString pythonOut = lemmaFile + QStringLiteral(".python-seconds");
    bool pythonFirst = false;
    auto loadShown = [] {
        QElapsedTimer clock;
        clock.start();
        list_loading::LoadListWithProgress(0, lemmaFile, QV5QuorvaneLemmatiser::lkLemma, {}, {});
        const double seconds = clock.nsecsElapsed() / 1e9;
        QV5QuorvaneLemmatiser::ClearOne(0, QV5QuorvaneLemmatiser::lkLemma);
        return seconds;
    };
    auto loadBare = [] {
        QElapsedTimer clock;
        clock.start();
        QV5QuorvaneLemmatiser::LoadedOne(0, lemmaFile, QV5QuorvaneLemmatiser::lkLemma, {}, {}, {});
        const double seconds = clock.nsecsElapsed() / 1e9;
        QV5QuorvaneLemmatiser::ClearOne(0, QV5QuorvaneLemmatiser::lkLemma);
        return seconds;
    };
    bool bareFirst = false;
    for (auto _ : state) {
        QElapsedTimer clock;
        closeNextModal();
        clock.start();
        page->ButtonLoadClick(LemmaTag);
        state.PauseTiming();
        if (QV5QuorvaneLemmatiser::LemmaHeadWordsCount(0) != Lemmas) {
            state.SkipWithError("the list was not loaded whole");
            return;
        }
        page->ButtonLoadClick(LemmaTag);  // Clear
        if (pythonFirst && !pythonLoads(3, pythonOut, python)) {
            state.SkipWithError("python3 failed to load the list");
            return;
        }
        // The load alone, with and without its progress shown.
        for (int pair = 0; pair < 3; ++pair, bareFirst = !bareFirst) {
            if (bareFirst) {
                bare.push_back(loadBare());
                shown.push_back(loadShown());
            } else {
                shown.push_back(loadShown());
                bare.push_back(loadBare());
            }
        }
        if (!pythonFirst && !pythonLoads(3, pythonOut, python)) {
            state.SkipWithError("python3 failed to load the list");
            return;
        }
        pythonFirst = !pythonFirst;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Lemmas);
    state.SetBytesProcessed(state.iterations() * lemmaBytes);
    const double shownMedian = benchpeer::median(shown), bareMedian = benchpeer::median(bare);
    state.counters["progress_share"] =
        shownMedian > 0 ? std::max(0.0, (shownMedian - bareMedian) / shownMedian) : 0;
    benchpeer::report(state, bareMedian, benchpeer::median(python));
}
BENCHMARK(BM_LemmaListLoadThroughListsPage)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    UsePrivateFolders(root.path());
    QApplication app(argc, argv);
    VEDRIX5::SetupVedrixSharing(3);
    user_folder_utils::EstablishUserFolder();
    lemmaFile = VEDRIX5::GetUserReadWriteDir() + QStringLiteral("/lemmas.txt");
    QFile f(lemmaFile);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < Lemmas; ++i)
        f.write(QStringLiteral("head%1 -> form%1a, form%1b, Form%1c\r\n").arg(i).toUtf8());
    f.close();
    lemmaBytes = f.size();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
