// Counting a 1 GB corpus from the page cache (QV_BENCH_QUICK=1: 64 MB):
// mostly-ASCII prose and mixed-script prose (Cyrillic, Greek, Arabic,
// Chinese and Japanese with ASCII between) as UTF-8 with a signature, and
// the mostly-ASCII prose as UTF-16LE with a byte-order mark.
//
// The peer decodes the same file: iconv converting it (UTF-8 to UTF-16LE,
// or UTF-16LE to UTF-8) into /dev/null. The two take turns, the same number
// of runs each, and the counters are the medians (bench_peer.h). For the
// UTF-8 cases, cpu_per_byte_vs_ascii is the time per byte of the case over
// the time per byte of the mostly-ASCII case, from the same run.
// peak_rss_mb is the process's peak resident memory after the count.

#include "bench_peer.h"
#include "glyph_counter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace {

qint64 corpusBytes() { return std::getenv("QV_BENCH_QUICK") ? qint64(64) << 20 : qint64(1) << 30; }

enum Kind { AsciiUtf8, MixedUtf8, AsciiUtf16 };

struct Corpus {
    QTemporaryDir dir;
    QString files[3];
    double asciiSecondsPerByte = 0;

    static void write(const QString &name, const QByteArray &signature, const QByteArray &block)
    {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        f.write(signature);
        for (qint64 done = 0; done < corpusBytes(); done += block.size())
            f.write(block);
    }

    Corpus()
    {
        for (int k = 0; k < 3; ++k)
            files[k] = dir.path() + QStringLiteral("/corpus-%1.txt").arg(k);
        // Mostly ASCII prose with a few accented and Greek letters per line.
        const QString ascii = QStringLiteral(
            "The quick brown fox jumps over the lazy dog; caf\u00E9, na\u00EFve, \u03B1\u03B2\u03B3.\r\n");
        // Prose of several scripts, a paragraph each, with ASCII between.
        const QString mixed = QStringLiteral(
            "\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
            "\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 "
            "\u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E (1984).\r\n"
            "\u039E\u03B5\u03C3\u03BA\u03B5\u03C0\u03AC\u03B6\u03C9 \u03C4\u03B7\u03BD "
            "\u03C8\u03C5\u03C7\u03BF\u03C6\u03B8\u03CC\u03C1\u03B1 \u03B2\u03B4\u03B5\u03BB\u03C5\u03B3\u03BC\u03AF\u03B1, p. 12.\r\n"
            "\u0635\u0650\u0641 \u062E\u064E\u0644\u0642\u064E \u062E\u064E\u0648\u062F\u0650 "
            "\u0643\u064E\u0645\u0650\u062B\u0644\u0650 \u0627\u0644\u0634\u064E\u0645\u0633\u0650 [2].\r\n"
            "\u6211\u80FD\u541E\u4E0B\u73BB\u7483\u800C\u4E0D\u4F24\u8EAB\u4F53\u3002"
            "\u8FD9\u662F\u4E00\u4E2A\u6D4B\u8BD5 (test) \u6587\u672C\u3002\r\n"
            "\u3044\u308D\u306F\u306B\u307B\u3078\u3068 \u3061\u308A\u306C\u308B\u3092 "
            "\u308F\u304B\u3088\u305F\u308C\u305D \u3064\u306D\u306A\u3089\u3080\u3002\r\n");
        QByteArray asciiBlock, mixedBlock, asciiBlock16;
        while (asciiBlock.size() < (1 << 20)) {
            asciiBlock += ascii.toUtf8();
            asciiBlock16.append(reinterpret_cast<const char *>(ascii.utf16()), ascii.size() * 2);
        }
        while (mixedBlock.size() < (1 << 20))
            mixedBlock += mixed.toUtf8();
        write(files[AsciiUtf8], "\xEF\xBB\xBF", asciiBlock);
        write(files[MixedUtf8], "\xEF\xBB\xBF", mixedBlock);
        write(files[AsciiUtf16], "\xFF\xFE", asciiBlock16);
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

void count(benchmark::State &state, Kind kind)
{
    const QString file = corpus().files[kind];
    const qint64 size = QFile(file).size();
    auto counts = std::make_unique<glyph_counter::TCodeCounts>();
    glyph_counter::TTextAnalyser analyser;
    const QStringList iconv = kind == AsciiUtf16
                                  ? QStringList{QStringLiteral("iconv"), QStringLiteral("-f"), QStringLiteral("UTF-16LE"),
                                                QStringLiteral("-t"), QStringLiteral("UTF-8"), file}
                                  : QStringList{QStringLiteral("iconv"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                QStringLiteral("-t"), QStringLiteral("UTF-16LE"), file};
    // One untimed read of each side brings the file into the page cache.
    benchpeer::runProcess(iconv);
    auto ours = [&] {
        return benchpeer::timed([&] {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            counts->Clear();
            const auto outcome =
                analyser.Analyse([&f](char *b, qint64 n) { return f.read(b, n); }, {}, *counts);
            benchmark::DoNotOptimize(counts->counts['e']);
            return outcome == glyph_counter::TOutcome::Counted;
        });
    };
    auto peer = [&] { return benchpeer::runProcess(iconv); };
    benchpeer::takeTurns(state, ours, peer, "iconv failed (it comes with libc-bin)");
    state.SetBytesProcessed(state.iterations() * size);
    const double perByte = state.counters["ours_s"] / double(size);
    if (kind == AsciiUtf8)
        corpus().asciiSecondsPerByte = perByte;
    else if (kind == MixedUtf8 && corpus().asciiSecondsPerByte > 0)
        state.counters["cpu_per_byte_vs_ascii"] = perByte / corpus().asciiSecondsPerByte;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_CountUtf8(benchmark::State &state) { count(state, AsciiUtf8); }
void BM_CountMixedScriptUtf8(benchmark::State &state) { count(state, MixedUtf8); }
void BM_CountUtf16LE(benchmark::State &state) { count(state, AsciiUtf16); }

}  // namespace

BENCHMARK(BM_CountUtf8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CountMixedScriptUtf8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CountUtf16LE)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
