// Counting a 1 GB text from the page cache (QV_BENCH_QUICK=1: 64 MB), in
// CPU time per byte:
//   - plain ASCII prose (English-like words, CR LF lines) as UTF-8 with a
//     signature, and the same bytes without one;
//   - prose in sixteen scripts, supplementary-plane characters among them,
//     CR LF lines, as UTF-8 with a signature: one script a line;
//   - the same scripts mixed within every line, as multilingual text mixes
//     them (a word of each line in three English, the others of any of the
//     sixteen scripts), CR LF lines, as UTF-8 without a signature;
//   - Russian prose in windows-1251 without a signature (the ANSI code page
//     set to 1251 for it);
//   - the ASCII prose as UTF-16LE with a byte-order mark.
// Each text is 1 MB of pseudo-random words (letters drawn with their
// languages' rough frequencies) repeated, so that no short pattern repeats.
//
// Both sides are whole processes, timed alike in CPU time (user and system,
// from the kernel when each ends), taking turns (bench_peer.h): ours is
// glyphtally_count_driver counting the file; the peer decodes the same file,
// iconv converting it to UTF-16LE (UTF-16LE to UTF-8) into /dev/null.
// Every run of ours must print the count of the first. Counters: ours_s and
// reference_s (median CPU seconds), vs_reference, bytes_per_second (of
// ours' CPU time), cpu_per_byte_vs_ascii (this case's CPU per byte over the
// signed plain-ASCII case's, from the same run), peak_MB and
// reference_peak_MB.

#include "bench_peer.h"
#include "bench_quick.h"
#include "qvcodepages.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

qint64 corpusBytes() { return BenchQuick() ? qint64(64) << 20 : qint64(1) << 30; }

enum Kind { AsciiSigned, AsciiUnsigned, MixedScripts, MixedWithinLines, Cyrillic1251, AsciiUtf16, KindCount };

// Letters of a script with rough weights (the first letters the most
// frequent), and how words of it are separated.
struct Script {
    std::u32string letters;
    bool spaced = true;  // Chinese and Japanese write words without blanks
};

// Pseudo-random prose of the scripts given, lines ended by CR LF; about
// bytes long in UTF-8. Each line is of one script, or with mixed set, every
// third word of a line is of the first script and the others of any.
QString prose(const std::vector<Script> &scripts, qint64 bytes, bool mixed = false)
{
    std::mt19937 random(20240613);
    QString text;
    qint64 size = 0;
    auto below = [&random](size_t n) { return size_t(random() % n); };
    while (size < bytes) {
        const Script *s = &scripts[below(scripts.size())];
        QString line;
        const int words = 6 + int(below(10));
        for (int w = 0; w < words; ++w) {
            if (mixed)
                s = &scripts[w % 3 == 0 ? 0 : below(scripts.size())];
            const int length = 1 + int(below(9));
            for (int k = 0; k < length; ++k) {
                // The square of a uniform draw favours the first letters.
                const double x = double(random()) / double(random.max());
                const char32_t c = s->letters[size_t(x * x * double(s->letters.size())) % s->letters.size()];
                line += QString::fromUcs4(&c, 1);
            }
            if (below(12) == 0)
                line += below(2) ? u',' : u'.';
            if (below(30) == 0)
                line += QStringLiteral(" (%1)").arg(below(2000));
            if (mixed || s->spaced || below(4) == 0)
                line += u' ';
        }
        line += QStringLiteral("\r\n");
        size += line.toUtf8().size();
        text += line;
    }
    return text;
}

std::u32string range(char32_t first, char32_t last)
{
    std::u32string s;
    for (char32_t c = first; c <= last; ++c)
        s += c;
    return s;
}

struct Corpus {
    QTemporaryDir dir;
    QString files[KindCount];
    double asciiCpuPerByte = 0;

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
        for (int k = 0; k < KindCount; ++k)
            files[k] = dir.path() + QStringLiteral("/corpus-%1.txt").arg(k);
        const Script english{U"etaoinshrdlcumwfgypbvkjxqzETAOINS"};
        const Script russian{U"оеаинтсрвлкмдпуяызьбгчйхжшюцщэфъёОЕАИНТСР"};
        const std::vector<Script> scripts = {
            english,
            russian,
            {U"αεοιντσρηυκμλπδγθχφβζξψωΑΕΟΙ"},                     // Greek
            {U"éèàçêôûâîëïüœæÿ" + range(U'a', U'z')},              // French
            {range(0x0531, 0x0556) + range(0x0561, 0x0586)},        // Armenian
            {range(0x05D0, 0x05EA)},                                // Hebrew
            {range(0x0621, 0x064A) + U"\u064E\u0650\u064F"},       // Arabic with vowel marks
            {range(0x0905, 0x0939) + U"\u093E\u093F\u0940\u094D"}, // Devanagari
            {range(0x0E01, 0x0E2E) + U"\u0E31\u0E34\u0E35\u0E48", false},  // Thai
            {range(0x10D0, 0x10F0)},                                // Georgian
            {range(0x1200, 0x1248)},                                // Ethiopic
            {range(0xAC00, 0xAC00 + 400)},                          // Hangul
            {range(0x3041, 0x3093) + range(0x30A1, 0x30F3), false}, // Japanese kana
            {range(0x4E00, 0x4E00 + 2000), false},                  // Chinese
            {range(0x20000, 0x20000 + 300), false},                 // CJK extension B
            {range(0x1F600, 0x1F64F) + range(0x1D400, 0x1D433) + range(0x10330, 0x1034A)},  // emoji, maths, Gothic
        };
        const QString ascii = prose({english}, 1 << 20);
        const QByteArray ascii8 = ascii.toUtf8();
        write(files[AsciiSigned], "\xEF\xBB\xBF", ascii8);
        write(files[AsciiUnsigned], QByteArray(), ascii8);
        write(files[MixedScripts], "\xEF\xBB\xBF", prose(scripts, 1 << 20).toUtf8());
        write(files[MixedWithinLines], QByteArray(), prose(scripts, 1 << 20, true).toUtf8());
        write(files[Cyrillic1251], QByteArray(),
              qvcodepages::FromUnicode(prose({russian}, 1 << 20), 1251));
        write(files[AsciiUtf16], "\xFF\xFE",
              QByteArray(reinterpret_cast<const char *>(ascii.utf16()), ascii.size() * 2));
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

QByteArray contents(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void count(benchmark::State &state, Kind kind)
{
    const QString file = corpus().files[kind];
    const qint64 size = QFile(file).size();
    QStringList ours{benchpeer::ourProgram(QStringLiteral("glyphtally_count_driver")), file};
    if (kind == Cyrillic1251)
        ours << QStringLiteral("1251");  // the ANSI code page the text is in
    const QString summary = corpus().dir.path() + QStringLiteral("/summary.txt");
    const char *from = kind == AsciiUtf16 ? "UTF-16LE" : kind == Cyrillic1251 ? "WINDOWS-1251" : "UTF-8";
    const char *to = kind == AsciiUtf16 ? "UTF-8" : "UTF-16LE";
    const QStringList iconv{QStringLiteral("iconv"), QStringLiteral("-f"), QLatin1String(from),
                            QStringLiteral("-t"), QLatin1String(to), file};
    const char *iconvFailed = "iconv failed (it comes with libc-bin)";
    // One untimed run of each side brings the file into the page cache;
    // ours gives the count that every timed run must repeat.
    const QByteArray expected = benchpeer::runProcess(ours, summary).ok ? contents(summary) : QByteArray();
    if (expected.isEmpty()) {
        state.SkipWithError("our side failed");
        return;
    }
    if (!benchpeer::runProcess(iconv).ok) {
        state.SkipWithError(iconvFailed);
        return;
    }
    auto counted = [&] {
        benchpeer::TRun run = benchpeer::runProcess(ours, summary);
        if (run.ok && contents(summary) != expected) {
            state.SkipWithError("the count differs from the first run's");
            run.ok = false;
        }
        return run;
    };
    benchpeer::takeTurns(state, counted, [&] { return benchpeer::runProcess(iconv); }, iconvFailed,
                         benchpeer::TMeasure::Cpu);
    if (state.error_occurred())
        return;
    state.SetBytesProcessed(state.iterations() * size);
    const double perByte = state.counters["ours_s"] / double(size);
    if (kind == AsciiSigned)
        corpus().asciiCpuPerByte = perByte;
    else if (corpus().asciiCpuPerByte > 0)
        state.counters["cpu_per_byte_vs_ascii"] = perByte / corpus().asciiCpuPerByte;
}

void BM_CountAsciiUtf8(benchmark::State &state) { count(state, AsciiSigned); }
void BM_CountAsciiUnsigned(benchmark::State &state) { count(state, AsciiUnsigned); }
void BM_CountMixedScriptUtf8(benchmark::State &state) { count(state, MixedScripts); }
void BM_CountScriptsMixedWithinLines(benchmark::State &state) { count(state, MixedWithinLines); }
void BM_CountWindows1251(benchmark::State &state) { count(state, Cyrillic1251); }
void BM_CountUtf16LE(benchmark::State &state) { count(state, AsciiUtf16); }

}  // namespace

// Registered in this order: the signed ASCII case is the others' yardstick.
BENCHMARK(BM_CountAsciiUtf8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CountAsciiUnsigned)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CountMixedScriptUtf8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CountScriptsMixedWithinLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CountWindows1251)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CountUtf16LE)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

BENCHMARK_MAIN();
