#include "bare_assemb3.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bare_assemb3 {

using Wdef::TSearchStatsRec;

namespace {
void nothing(qint32, qint32) {}
}  // namespace

THandleTextSectionProc HandleSentenceEndProc = nothing;
THandleTextSectionProc HandleParagraphEndProc = nothing;
THandleTextSectionProc HandleHeadingEndProc = nothing;
THandleTextSectionProc HandleSectionEndProc = nothing;

qint32 ScanForInt(qint32 value, const qint32 *array, qint64 count)
{
    for (qint64 i = 0; i < count; ++i)
        if (array[i] == value)
            return qint32(i + 1);
    return value;
}

namespace {

template <typename Ch>
void removeChar(Ch *buffer, Ch ch, qint64 length)
{
    qint64 kept = 0;
    for (qint64 i = 0; i < length; ++i)
        if (buffer[i] != ch)
            buffer[kept++] = buffer[i];
    if (kept < length)
        buffer[kept] = 0;
}

template <typename Ch>
void replaceChar(Ch *buffer, Ch ch1, Ch ch2, qint64 length)
{
    std::replace(buffer, buffer + std::max<qint64>(length, 0), ch1, ch2);
}

}  // namespace

void RemoveCharA(char *buffer, char ch, qint64 length) { removeChar(buffer, ch, length); }
void RemoveCharW(char16_t *buffer, char16_t ch, qint64 length) { removeChar(buffer, ch, length); }

void ReplaceChar1ByChar2A(char *buffer, char ch1, char ch2, qint64 length)
{
    replaceChar(buffer, ch1, ch2, length);
}

void ReplaceChar1ByChar2W(char16_t *buffer, char16_t ch1, char16_t ch2, qint64 length)
{
    replaceChar(buffer, ch1, ch2, length);
}

namespace {

// Set bits of each byte value (the baseline instruction set has no
// population count).
constexpr std::array<quint8, 256> kBitCount = [] {
    std::array<quint8, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = quint8(std::popcount(unsigned(i)));
    return t;
}();

constexpr quint16 kWordFollowerBlockers = scSeparator | scIgnorable | scMarker;

bool isMarker(quint16 t) { return t & scMarker; }
// The class bits of a type word; a marker has none.
quint16 classOf(quint16 t) { return isMarker(t) ? 0 : t; }
bool isIgnorable(quint16 t) { return (t & (scMarker | scIgnorable)) == scIgnorable; }

// The scanner over units of one size (bytes or UTF-16 units).
template <typename Unit>
class Scanner {
public:
    struct Args {
        const Unit *text;
        const quint16 *type;
        qint64 total;  // units in the buffer: the bound of every read
        const char16_t *wanted, *upper, *lower;
        qint32 L;
        bool caseSensitive, wholeWordStart, wholeWordEnd;
        quint16 runClass;  // consumed after a matched blank
        TSearchStatsRec *stats;
        bool *insideHeading;
        bool ignoreSentenceStarts, ignoreParagraphStarts, headingStartsOnlyOpen,
            ignoreSectionStarts;
    };

    explicit Scanner(const Args &a) : a_(a)
    {
#if defined(__SSE2__)
        const auto forms = [this](qint32 w, __m128i *f) {
            const char16_t u = a_.wanted[w];
            f[0] = _mm_set1_epi16(short(u));
            f[1] = _mm_set1_epi16(short(a_.caseSensitive ? u : a_.upper[w]));
            f[2] = _mm_set1_epi16(short(a_.caseSensitive ? u : a_.lower[w]));
        };
        simd_.followers = 0;
        while (simd_.followers < 2 && simd_.followers + 1 < a_.L
               && isPlainFollower(a_.wanted[simd_.followers + 1]))
            ++simd_.followers;
        forms(0, simd_.form[0]);
        for (int k = 1; k <= simd_.followers; ++k)
            forms(k, simd_.form[k]);
#endif
    }

    // Scans the first n units; on a match gives its first unit and its end
    // (one past the last matched unit).
    bool find(qint64 n, qint64 *start, qint64 *end)
    {
        const char16_t w0 = a_.wanted[0];
        // A first unit that is not a wildcard lets the scan skip to its
        // occurrences; a wildcard is tried at every unit.
        const bool plainFirst = !(w0 >= wcRestOfWord && w0 <= wcLetter) && w0 != wcBlank;
        const bool literalFirst = w0 == wcLiteralOn;
        qint64 s = 0;
        while (s < n) {
            qint64 words = 0;
            const qint64 p = plainFirst ? nextInteresting(s, n, &words) : s;
            countWords(words);
            if (p >= n)
                break;
            endOfUnit(p);
            if ((!plainFirst || samePlain(p, 0)) && !(isIgnorable(a_.type[p]) && !literalFirst)
                && wordStartOk(p) && matchFrom(p, end)) {
                *start = p;
                return true;
            }
            s = p + 1;
        }
        return false;
    }

private:
    char16_t unitAt(qint64 i) const { return char16_t(a_.text[i]); }
    // The wanted unit as it is compared with a text unit.
    static char16_t asUnit(char16_t w) { return sizeof(Unit) == 1 ? (w & 0xFF) : w; }
    quint16 cls(qint64 i) const { return classOf(a_.type[i]); }

    bool samePlain(qint64 i, qint32 w) const
    {
        const char16_t u = unitAt(i);
        if (u == asUnit(a_.wanted[w]))
            return true;
        return !a_.caseSensitive && (u == asUnit(a_.upper[w]) || u == asUnit(a_.lower[w]));
    }

    bool wordBegins(qint64 i) const
    {
        const quint16 t = a_.type[i];
        return !isMarker(t) && (t & scSeparator) && i + 1 < a_.total
               && !(a_.type[i + 1] & kWordFollowerBlockers);
    }

    void countWords(qint64 words)
    {
        if (!words)
            return;
        qint32 *f = a_.stats->field;
        f[TSearchStatsRec::Words] = qint32(f[TSearchStatsRec::Words] + words);
        f[TSearchStatsRec::SentenceWords] = qint32(f[TSearchStatsRec::SentenceWords] + words);
        f[TSearchStatsRec::ParagraphWords] = qint32(f[TSearchStatsRec::ParagraphWords] + words);
        f[TSearchStatsRec::SectionWords] = qint32(f[TSearchStatsRec::SectionWords] + words);
        if (*a_.insideHeading)
            f[TSearchStatsRec::HeadingWords] = qint32(f[TSearchStatsRec::HeadingWords] + words);
    }

    // A second wanted unit compared as it stands (no code, no mode switch).
    static bool isPlainFollower(char16_t w)
    {
        return w > wcBlank || w < wcLiteralOff || w == 0x1F;
    }

    bool firstCandidate(qint64 i) const { return isMarker(a_.type[i]) || samePlain(i, 0); }

    // The first unit at or after s (below n) that is a marker or equals the
    // first wanted unit; words beginning before it are added to *words.
    qint64 nextInteresting(qint64 s, qint64 n, qint64 *words) const
    {
        qint64 i = s;
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) == 2) {
            // Eight units at a time. A hit is a marker, or a unit equal to the
            // first wanted unit followed by units equal to the next plain
            // wanted units (up to two); an ignorable unit on the way counts
            // as equal, since the wanted units are then compared further on.
            const auto equalsAny = [](__m128i v, const __m128i *f) {
                return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, f[0]), _mm_cmpeq_epi16(v, f[1])),
                                    _mm_cmpeq_epi16(v, f[2]));
            };
            const int followers = simd_.followers;
            const __m128i markerBit = _mm_set1_epi16(short(scMarker));
            const __m128i ignorableBits = _mm_set1_epi16(short(scMarker | scIgnorable));
            const __m128i ignorable = _mm_set1_epi16(short(scIgnorable));
            const __m128i sepBits = _mm_set1_epi16(short(scSeparator));
            const __m128i blockers = _mm_set1_epi16(short(kWordFollowerBlockers));
            const __m128i zero = _mm_setzero_si128();
            const __m128i all = _mm_set1_epi16(-1);
            const auto load = [](const void *p) {
                return _mm_loadu_si128(static_cast<const __m128i *>(p));
            };
            // Each block reads units and type words i .. i+10.
            while (i + 8 <= n && i + 11 <= a_.total) {
                const __m128i v0 = load(a_.text + i);
                const __m128i t0 = load(a_.type + i);
                const __m128i t1 = load(a_.type + i + 1);
                const __m128i marker = _mm_cmpeq_epi16(_mm_and_si128(t0, markerBit), markerBit);
                __m128i hit = equalsAny(v0, simd_.form[0]);
                if (followers > 0) {
                    const auto ignorableAt = [&](__m128i t) {
                        return _mm_cmpeq_epi16(_mm_and_si128(t, ignorableBits), ignorable);
                    };
                    __m128i rest = equalsAny(load(a_.text + i + 1), simd_.form[1]);
                    if (followers > 1)
                        rest = _mm_and_si128(
                            rest, _mm_or_si128(equalsAny(load(a_.text + i + 2), simd_.form[2]),
                                               ignorableAt(load(a_.type + i + 2))));
                    hit = _mm_and_si128(hit, _mm_or_si128(rest, ignorableAt(t1)));
                }
                hit = _mm_or_si128(hit, marker);
                // A separator (not a marker) followed by a word unit.
                const __m128i sep = _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(t0, sepBits), zero), all);
                const __m128i freeNext = _mm_cmpeq_epi16(_mm_and_si128(t1, blockers), zero);
                const __m128i begins = _mm_and_si128(_mm_andnot_si128(marker, sep), freeNext);
                const unsigned hitMask = unsigned(_mm_movemask_epi8(hit));
                // One bit per unit.
                const unsigned wordMask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(begins, zero)));
                if (hitMask == 0) {
                    *words += kBitCount[wordMask];
                    i += 8;
                    continue;
                }
                const int at = std::countr_zero(hitMask);  // 2 bits per unit
                *words += kBitCount[wordMask & ((1u << (at / 2)) - 1)];
                return i + at / 2;
            }
        }
#endif
        for (; i < n; ++i) {
            if (firstCandidate(i))
                return i;
            if (wordBegins(i))
                ++*words;
        }
        return n;
    }

    // Sentence, paragraph, heading and section ends, and word counting, for
    // the unit met by the scan.
    void endOfUnit(qint64 i)
    {
        const quint16 t = a_.type[i];
        if (!isMarker(t)) {
            if (wordBegins(i))
                countWords(1);
            return;
        }
        qint32 *f = a_.stats->field;
        auto close = [f](const THandleTextSectionProc &proc, int number, int counter) {
            if (proc)
                proc(f[number], f[counter]);
            ++f[number];
            f[counter] = 1;
        };
        switch (t & scMarkerCode) {
        case mcSentenceStart:
            if (a_.ignoreSentenceStarts)
                break;
            [[fallthrough]];
        case mcSentenceEnd:
            close(HandleSentenceEndProc, TSearchStatsRec::Sentence, TSearchStatsRec::SentenceWords);
            break;
        case mcParagraphStart:
            if (a_.ignoreParagraphStarts)
                break;
            [[fallthrough]];
        case mcParagraphEnd:
            close(HandleParagraphEndProc, TSearchStatsRec::Paragraph,
                  TSearchStatsRec::ParagraphWords);
            break;
        case mcHeadingStart:
            *a_.insideHeading = true;
            if (a_.headingStartsOnlyOpen)
                break;
            [[fallthrough]];
        case mcHeadingEnd:
            close(HandleHeadingEndProc, TSearchStatsRec::Heading, TSearchStatsRec::HeadingWords);
            *a_.insideHeading = false;
            break;
        case mcSectionStart:
            if (a_.ignoreSectionStarts)
                break;
            [[fallthrough]];
        case mcSectionEnd:
            close(HandleSectionEndProc, TSearchStatsRec::Section, TSearchStatsRec::SectionWords);
            break;
        default:
            break;
        }
    }

    bool wordStartOk(qint64 s) const
    {
        if (!a_.wholeWordStart || s == 0)
            return true;
        const quint16 t = a_.type[s - 1];
        return (t & (scMarker | scIgnorable)) || !(t & scWord);
    }

    // After a unit was consumed: passes over a run of ignorable units that
    // begins at i.
    qint64 skipIgnorables(qint64 i, bool literal) const
    {
        if (literal || i >= a_.total || i == 0 || !isIgnorable(a_.type[i])
            || isIgnorable(a_.type[i - 1]))
            return i;
        while (i < a_.total && isIgnorable(a_.type[i]))
            ++i;
        return i;
    }

    bool blankBefore(qint32 w) const { return w + 1 < a_.L && a_.wanted[w + 1] == wcBlank; }

    // Compares the wanted unit w with the text from unit i on; on success
    // *next is one past the last unit consumed (i itself when the wildcard
    // matched nothing).
    bool matchOne(qint64 i, qint32 w, bool literal, qint64 *next) const
    {
        if (i >= a_.total) {
            *next = i;
            return a_.wanted[w] == wcRestOfWord;
        }
        const quint16 c = cls(i);
        switch (a_.wanted[w]) {
        case wcRestOfWord:
            // What is left of the word, perhaps nothing.
            while (i < a_.total && !(cls(i) & scSeparator))
                ++i;
            *next = i;
            return true;
        case wcDigits:
            if (!(c & scDigit))
                return false;
            while (i + 1 < a_.total && (cls(i + 1) & scDigit))
                ++i;
            *next = i + 1;
            return true;
        case wcAnyUnit:
        case wcLetter:
            if (blankBefore(w) && (c & scBlankLike)) {
                *next = i;
                return true;
            }
            *next = i + 1;
            return a_.wanted[w] == wcAnyUnit || (c & scAlpha);
        case wcBlank:
            if (unitAt(i) != wcBlank && (literal || !(c & scBlankLike)))
                return false;
            while (i + 1 < a_.total && (cls(i + 1) & a_.runClass))
                ++i;
            *next = i + 1;
            return true;
        default:
            *next = i + 1;
            return samePlain(i, w);
        }
    }

    // The star may take unit i into its run: units within one word only.
    bool starMayTake(qint64 i) const
    {
        return i < a_.total && unitAt(i) > wcBlank && !(cls(i) & scSeparator);
    }

    bool wordEndOk(qint64 end) const
    {
        if (!a_.wholeWordEnd || end >= a_.total)
            return true;
        const quint16 t = a_.type[end];
        return isMarker(t) || !(t & scWord);
    }

    // Matches the whole wanted word from unit s (which has passed the first
    // tests); *end is one past the last matched unit.
    bool matchFrom(qint64 s, qint64 *end) const
    {
        qint64 i = s;
        qint32 w = 0;
        bool literal = false;
        bool moved = false;  // a unit was consumed since the last compare
        qint32 starW = -1;    // the last star met, for backtracking
        qint64 starEnd = 0;   // one past the units its run holds so far
        bool starLiteral = false;
        for (;;) {
            if (w == a_.L) {
                // A match holds at least one unit.
                if (i > s && wordEndOk(i)) {
                    *end = i;
                    return true;
                }
            } else if (a_.wanted[w] == wcStar) {
                starW = w;
                starEnd = i;
                starLiteral = literal;
                ++w;
                continue;
            } else {
                if (moved)
                    i = skipIgnorables(i, literal);
                if (a_.wanted[w] == wcLiteralOff)
                    literal = false;
                else if (a_.wanted[w] == wcLiteralOn)
                    literal = true;
                qint64 next = i;
                if (matchOne(i, w, literal, &next)) {
                    moved = next > i;
                    i = next;
                    ++w;
                    continue;
                }
            }
            // Mismatch: the last star takes one more unit, or the candidate fails.
            if (starW < 0 || !starMayTake(starEnd))
                return false;
            i = ++starEnd;
            w = starW + 1;
            literal = starLiteral;
            moved = false;
        }
    }

    Args a_;
#if defined(__SSE2__)
    // The first wanted units in their three forms, eight times over.
    struct {
        __m128i form[3][3];  // wanted units 0 .. followers
        int followers = 0;
    } simd_;
#endif
};

template <typename Unit>
const void *scan(const typename Scanner<Unit>::Args &args, qint64 n, qint32 &matchLength,
                 qint32 &matchedUnits)
{
    Scanner<Unit> scanner(args);
    qint64 start = 0, end = 0;
    if (!scanner.find(n, &start, &end))
        return nullptr;
    qint64 extended = end;
    if (!args.wholeWordEnd)
        while (extended < args.total) {
            const quint16 t = classOf(args.type[extended]);
            if (t != scDefinedOnly && !(t & scWord))
                break;
            ++extended;
        }
    matchedUnits = qint32(std::min<qint64>(end - start, INT32_MAX));
    matchLength = qint32(std::min<qint64>(extended - start, INT32_MAX));
    return args.text + start;
}

}  // namespace

const void *NewFindWantedInBuffer(const void *buffer, qint64 N, const quint16 *types,
                                  const quint16 *lastType, const char16_t *upperForm,
                                  const char16_t *wanted, const char16_t *lowerForm, qint32 L,
                                  bool caseSensitive, bool wholeWordStart, bool wholeWordEnd,
                                  bool wideText, bool blanksAndPunctuation, bool /*unused*/,
                                  qint32 &matchLength, qint32 &matchedUnits,
                                  TSearchStatsRec &stats, bool &insideHeading,
                                  bool sentenceStartsIgnored, bool paragraphStartsIgnored,
                                  bool headingStartsOnlyOpen, bool sectionStartsIgnored)
{
    const qint64 total = (types && lastType >= types) ? lastType - types + 1 : 0;
    const qint64 n = std::min(N, total);
    const void *found = nullptr;
    if (L > 0 && n > 0 && buffer && wanted) {
        if (!upperForm)
            upperForm = wanted;
        if (!lowerForm)
            lowerForm = wanted;
        const quint16 runClass = blanksAndPunctuation ? scBlankLike : scSeparator;
        if (wideText) {
            const Scanner<char16_t>::Args args{
                static_cast<const char16_t *>(buffer), types, total, wanted, upperForm,
                lowerForm, L, caseSensitive, wholeWordStart, wholeWordEnd, runClass, &stats,
                &insideHeading, sentenceStartsIgnored, paragraphStartsIgnored,
                headingStartsOnlyOpen, sectionStartsIgnored};
            found = scan<char16_t>(args, n, matchLength, matchedUnits);
        } else {
            const Scanner<unsigned char>::Args args{
                static_cast<const unsigned char *>(buffer), types, total, wanted, upperForm,
                lowerForm, L, caseSensitive, wholeWordStart, wholeWordEnd, runClass, &stats,
                &insideHeading, sentenceStartsIgnored, paragraphStartsIgnored,
                headingStartsOnlyOpen, sectionStartsIgnored};
            found = scan<unsigned char>(args, n, matchLength, matchedUnits);
        }
    }
    for (int k = 0; k < 4; ++k)
        stats.field[TSearchStatsRec::LastSentenceWords + k] =
            stats.field[TSearchStatsRec::SentenceWords + k];
    return found;
}

namespace {

// The class a middle character at k takes from its neighbours, or 0 when it
// does not stand between two word characters.
quint16 middleClass(const quint16 *types, qint64 k, qint64 n, bool noCheckAfter,
                    bool noCheckBefore)
{
    constexpr quint16 asLetter = scAlpha | scDefinedOnly;
    constexpr quint16 asDigit = scDigit | scDefinedOnly;
    quint16 result = asLetter;
    if (!noCheckBefore) {
        qint64 j = k - 1;
        while (j > 0 && isIgnorable(types[j]))
            --j;
        if (j <= 0 || isMarker(types[j]) || !(types[j] & scWord))
            return 0;
        result = (types[j] & scAlpha) ? asLetter : asDigit;
    }
    if (!noCheckAfter) {
        qint64 j = k + 1;
        while (j < n - 2 && isIgnorable(types[j]))
            ++j;
        if (j >= n - 2 || isMarker(types[j]) || !(types[j] & scWord))
            return 0;
        if (!(types[j] & scAlpha))
            result = asDigit;
    }
    return result;
}

template <typename Unit>
void handleMiddle(const Unit *text, quint16 *types, const char16_t *middle, qint32 C, qint64 N,
                  bool noCheckAfter, bool noCheckBefore)
{
    for (qint32 m = 0; m < C; ++m) {
        const Unit ch = Unit(middle[m]);
        for (qint64 k = 0; k < N - 1; ++k) {
            if (text[k] != ch || (types[k] & (scIgnorable | scMarker)))
                continue;
            if (const quint16 c = middleClass(types, k, N, noCheckAfter, noCheckBefore))
                types[k] = c;
        }
    }
}

}  // namespace

void HandleMiddleChars(const void *buffer, quint16 *types, const char16_t *middle, qint32 C,
                       qint64 N, bool wideText, bool noCheckAfter, bool noCheckBefore)
{
    if (!buffer || !types || !middle || C <= 0 || N < 2)
        return;
    if (wideText)
        handleMiddle(static_cast<const char16_t *>(buffer), types, middle, C, N, noCheckAfter,
                     noCheckBefore);
    else
        handleMiddle(static_cast<const unsigned char *>(buffer), types, middle, C, N,
                     noCheckAfter, noCheckBefore);
}

}  // namespace bare_assemb3
