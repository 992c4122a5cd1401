// Counting a 1 GB mostly-ASCII corpus from the page cache, as UTF-8 with a
// signature and as UTF-16LE with a byte-order mark (QV_BENCH_QUICK=1: 64 MB).
// vs_reference: our time over the time of
//     iconv -f UTF-8 -t UTF-16LE corpus > /dev/null
// on the same text, measured in the same run. peak_rss_mb is the process's
// peak resident memory after the count.

#include "glyph_counter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace {

qint64 corpusBytes() { return std::getenv("QV_BENCH_QUICK") ? qint64(64) << 20 : qint64(1) << 30; }

struct Corpus {
    QTemporaryDir dir;
    QString utf8, utf16;
    double iconvSeconds = 0;

    Corpus()
    {
        utf8 = dir.path() + QStringLiteral("/corpus-utf8.txt");
        utf16 = dir.path() + QStringLiteral("/corpus-utf16.txt");
        // Mostly ASCII prose with a few accented and Greek letters per line.
        const QString line = QStringLiteral(
            "The quick brown fox jumps over the lazy dog; caf\u00E9, na\u00EFve, \u03B1\u03B2\u03B3.\r\n");
        QByteArray block8, block16;
        while (block8.size() < (1 << 20)) {
            block8 += line.toUtf8();
            block16.append(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
        }
        QFile f8(utf8), f16(utf16);
        f8.open(QIODevice::WriteOnly);
        f16.open(QIODevice::WriteOnly);
        f8.write("\xEF\xBB\xBF");
        f16.write("\xFF\xFE");
        for (qint64 done = 0; done < corpusBytes(); done += block8.size()) {
            f8.write(block8);
            f16.write(block16);
        }
        f8.close();
        f16.close();
        // Best of three, which also brings both files into the page cache.
        iconvSeconds = 1e30;
        for (int i = 0; i < 3; ++i) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                              QStringLiteral("-t"), QStringLiteral("UTF-16LE"), utf8});
            p.waitForFinished(-1);
            iconvSeconds = std::min(iconvSeconds, double(t.nsecsElapsed()) / 1e9);
        }
        QFile warm(utf16);
        warm.open(QIODevice::ReadOnly);
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

void count(benchmark::State &state, const QString &file)
{
    auto counts = std::make_unique<glyph_counter::TCodeCounts>();
    glyph_counter::TTextAnalyser analyser;
    double seconds = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        counts->Clear();
        QElapsedTimer t;
        t.start();
        analyser.Analyse([&f](char *b, qint64 n) { return f.read(b, n); }, {}, *counts);
        seconds += double(t.nsecsElapsed()) / 1e9;
        bytes += f.size();
        benchmark::DoNotOptimize(counts->counts['e']);
    }
    state.SetBytesProcessed(bytes);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["vs_reference"] = seconds / double(state.iterations()) / corpus().iconvSeconds;
}

void BM_CountUtf8(benchmark::State &state) { count(state, corpus().utf8); }
void BM_CountUtf16LE(benchmark::State &state) { count(state, corpus().utf16); }

}  // namespace

BENCHMARK(BM_CountUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountUtf16LE)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
