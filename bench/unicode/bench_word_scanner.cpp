// The word scanner over 100 MB of UTF-16 text with its type words: every
// whole-word, case-insensitive occurrence of a word, and of a pattern with
// a star, counted by calling the scanner again after each match.

#include "bare_assemb3.h"
#include "qvchartypes.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The text and one type word per UTF-16 unit of it, kept the same length so that an offset into
// the text is also an offset into the types.
struct Corpus {
    std::u16string text;
    std::vector<quint16> types;
};

// English-like text: a vocabulary of common words and made-up ones with
// word frequencies falling off as 1/rank, with punctuation and line ends.
const Corpus &corpus()
{
    // Built once, on the first call, and shared by all three benchmarks; searchAll calls it before
    // its timed loop, so building it is never timed.
    static const Corpus c = [] {
        const char *common[] = {
            "the", "of", "and", "to", "a", "in", "that", "is", "was", "he", "for", "it", "with",
            "as", "his", "on", "be", "at", "by", "I", "this", "had", "not", "are", "but", "from",
            "or", "have", "an", "they", "which", "one", "you", "were", "her", "all", "she",
            "there", "would", "their", "we", "him", "been", "has", "when", "who", "will", "more",
            "no", "if", "out", "so", "said", "what", "up", "its", "about", "into", "than", "them",
            "corpus", "linguistics", "thistle", "linger", "lingers", "sentence", "these", "those"};
        const char *syllables[] = {"ba", "con", "de", "ex", "fi", "gra", "hu", "in", "jo", "ka",
                                   "lo", "men", "no", "pe", "qua", "ri", "sto", "tion", "un",
                                   "ver", "wa", "xe", "yo", "ze", "ther", "ling", "sent"};
        QRandomGenerator random(7);
        QStringList vocabulary;
        for (const char *w : common)
            vocabulary << QString::fromLatin1(w);
        // Made-up words of one to four syllables fill the vocabulary up to 2,000 entries. Nothing
        // stops one from repeating another entry.
        while (vocabulary.size() < 2000) {
            QString w;
            for (int k = 1 + random.bounded(4); k > 0; --k)
                w += QString::fromLatin1(syllables[random.bounded(int(std::size(syllables)))]);
            vocabulary << w;
        }
        // Running sums of 1/rank: ranks 1, 2 and 3 give 1, 1.5 and 1.833. A draw x below the total
        // picks the first rank whose sum reaches x, so rank 1 is drawn about twice as often as
        // rank 2.
        std::vector<double> cumulative;
        double sum = 0;
        for (int r = 1; r <= vocabulary.size(); ++r)
            cumulative.push_back(sum += 1.0 / r);
        Corpus k;
        // 50 Mi units at 2 bytes each is 100 MB. The 64 spare units hold the last word, which may
        // run past the limit before the resize below trims it.
        const size_t units = 100u * 1024 * 1024 / 2;
        k.text.reserve(units + 64);
        k.text += u' ';
        while (k.text.size() < units) {
            const double x = random.generateDouble() * sum;
            const auto r = std::lower_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin();
            QString w = vocabulary[int(std::min<qsizetype>(r, vocabulary.size() - 1))];
            if (random.bounded(10) == 0)
                w[0] = w[0].toUpper();
            k.text += w.toStdU16String();
            const int p = random.bounded(40);
            if (p < 3)
                k.text += p == 0 ? u"," : p == 1 ? u"." : u";";
            k.text += random.bounded(15) == 0 ? u'\n' : u' ';
        }
        k.text.resize(units);
        // A 0 unit ends the text. It gets a type word too, and searchAll leaves it out of the
        // searched length.
        k.text.push_back(0);
        k.types.resize(k.text.size());
        // Fills the types in a single pass over the whole text, terminator included.
        qvchartypes::GetStringTypeW(qvchartypes::CT_CTYPE1, k.text.data(),
                                    qsizetype(k.text.size()), k.types.data());
        return k;
    }();
    return c;
}

void searchAll(benchmark::State &state, const std::u16string &wanted)
{
    const Corpus &c = corpus();
    const QString w = QString::fromStdU16String(wanted);
    // Upper- and lower-case forms of the wanted text go to the scanner alongside the text itself,
    // for case-insensitive matching.
    const std::u16string upper = w.toUpper().toStdU16String();
    const std::u16string lower = w.toLower().toStdU16String();
    const qint64 total = qint64(c.text.size()) - 1;
    qint64 hits = 0;
    for (auto _ : state) {
        // The stats and the inside flag start fresh on each pass over the text.
        Wdef::TSearchStatsRec stats;
        bool inside = false;
        hits = 0;
        // Each call scans from `from` to the end and returns the next match, or null when there is
        // none. The next scan starts after that match: a match at 1,000 of length 8 resumes at
        // 1,008, and a length of 0 still advances by 1.
        for (qint64 from = 0; from < total;) {
            qint32 length = 0, matched = 0;
            // The end of the types passed here is the terminator's entry.
            const void *p = bare_assemb3::NewFindWantedInBuffer(
                c.text.data() + from, total - from, c.types.data() + from, &c.types.back(),
                upper.data(), wanted.data(), lower.data(), qint32(wanted.size()), false, true,
                true, true, false, false, length, matched, stats, inside, false, false, false,
                false);
            if (!p)
                break;
            ++hits;
            from = static_cast<const char16_t *>(p) - c.text.data() + std::max(length, 1);
        }
        benchmark::DoNotOptimize(stats);
    }
    // Each pass finds the same matches, so the last pass's count stands for all of them.
    state.counters["matches"] = double(hits);
    // Items are text units; bytes are twice as many, two per UTF-16 unit.
    state.SetItemsProcessed(state.iterations() * total);
    state.SetBytesProcessed(state.iterations() * total * 2);
}

void BM_WholeWord(benchmark::State &state) { searchAll(state, u"sentence"); }
void BM_Wildcard(benchmark::State &state) { searchAll(state, u"ling\x1D"); }
// A pattern that matches about one word in twelve (the, these, there...):
// here one call per match sets the pace.
void BM_WildcardFrequent(benchmark::State &state) { searchAll(state, u"th\x1D" u"e"); }

}  // namespace

// No iteration count is set here, so the library chooses how many passes each case runs.
BENCHMARK(BM_WholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wildcard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildcardFrequent)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
