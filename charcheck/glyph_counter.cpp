#include "glyph_counter.h"

#include "UTF8_UNit.h"
#include "qvcodepages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_COUNT_UTF8_AVX2 1
#endif
#include <cstring>
#include <optional>
#include <memory>

namespace glyph_counter {

// ---- TCodeCounts -------------------------------------------------------------------

void TCodeCounts::Clear()
{
    counts.fill(0);
    enters = 0;
}

quint64 TCodeCounts::Total() const
{
    quint64 total = 0;
    for (size_t c = 32; c < counts.size(); ++c)
        total += counts[c];
    return total;
}

void TCodeCounts::Add(const TCodeCounts &other)
{
    for (size_t c = 0; c < counts.size(); ++c)
        counts[c] += other.counts[c];
    enters += other.enters;
}

// ---- TUnitTally ----------------------------------------------------------------------

namespace {

// Whether any lane of w, Bits (8 or 16) wide, is zero or a line feed: a
// word with one goes unit by unit. Exact (a borrow only runs on from a lane
// that is zero).
template <int Bits>
inline bool hasZeroOrLineFeed(std::uint64_t w)
{
    constexpr std::uint64_t ones = ~std::uint64_t(0) / ((std::uint64_t(1) << Bits) - 1),
                            highs = ones << (Bits - 1), lineFeeds = ones * '\n';
    auto zeroLane = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
    return zeroLane(w) || zeroLane(w ^ lineFeeds);
}

}  // namespace

struct TUnitTally::Tables {
    static constexpr int Ways = 4;
    // A little more than the codes: the tables start a kilobyte apart within
    // a 4 KB page, so that the counters of codes less than 256 apart (one
    // script's) never look alike to the processor's store forwarding, which
    // compares addresses by their low bits.
    static constexpr size_t Stride = 65536 + 256;
    static constexpr int PageBits = 10;  // codes flushed in pages of 1,024
    std::uint32_t ways[Ways * Stride];
    std::uint64_t touched = 0;  // bit p: a code of page p was added since the last flush
    quint64 enters = 0;
    quint64 sinceFlush = 0;  // units added since the tables were last emptied
    bool spilledAny = false;
    TCodeCounts spilled;  // the tables' earlier contents, before they could overflow
};

TUnitTally::TUnitTally() : t(std::make_unique<Tables>()) {}
TUnitTally::~TUnitTally() = default;

void TUnitTally::Discard()
{
    flush(nullptr);
    if (t->spilledAny)
        t->spilled.Clear();
    t->spilledAny = false;
}

void TUnitTally::FlushInto(TCodeCounts &counts)
{
    flush(&counts);
    if (t->spilledAny) {
        counts.Add(t->spilled);
        t->spilled.Clear();
    }
    t->spilledAny = false;
}

void TUnitTally::flush(TCodeCounts *into)
{
    constexpr size_t page = size_t(1) << Tables::PageBits;
    for (std::uint64_t touched = t->touched; touched; touched &= touched - 1) {
        const size_t first = size_t(std::countr_zero(touched)) * page;
        for (int w = 0; w < Tables::Ways; ++w) {
            std::uint32_t *way = t->ways + size_t(w) * Tables::Stride + first;
            if (into)
                for (size_t c = 0; c < page; ++c)
                    into->counts[first + c] += way[c];
            std::memset(way, 0, page * sizeof(std::uint32_t));
        }
    }
    if (into)
        into->enters += t->enters;
    t->touched = 0;
    t->enters = 0;
    t->sinceFlush = 0;
}

void TUnitTally::makeRoomFor(quint64 n)
{
    // A 32-bit table never sees more units than this between two flushes.
    constexpr quint64 kFlushAt = 0xF0000000u;
    if (t->sinceFlush + n >= kFlushAt) {
        flush(&t->spilled);
        t->spilledAny = true;
    }
}

qint64 TUnitTally::Add(const char16_t *u, qint64 n, char16_t prev)
{
    makeRoomFor(quint64(n));
    Tables &tb = *t;
    std::uint32_t *const w0 = tb.ways, *const w1 = w0 + Tables::Stride, *const w2 = w1 + Tables::Stride,
                         *const w3 = w2 + Tables::Stride;
    std::uint64_t touched = tb.touched;
    quint64 enters = 0;
    qint64 i = 0;
    auto one = [&](char16_t c, qint64 k) {
        ++w0[c];
        touched |= std::uint64_t(1) << (c >> Tables::PageBits);
        if (c == u'\n')
            enters += (k ? u[k - 1] : prev) == u'\r';
    };
    auto group = [&](qint64 size) {
        // A group with a zero unit or a line feed goes one by one.
        const qint64 groupEnd = i + size;
        for (; i < groupEnd && u[i]; ++i)
            one(u[i], i);
        return i == groupEnd;
    };
    auto marks = [&](const char16_t *c, int count) {
        for (int k = 0; k < count; ++k)
            touched |= std::uint64_t(1) << (c[k] >> Tables::PageBits);
    };
    touched |= 1;  // codes of the first page (ASCII, Latin, Greek, Cyrillic) need no mark of their own
#ifdef __SSE2__
    // Eight units at a time, two into each table; one comparison tells
    // whether any of them is special, one whether any lies beyond the first
    // page.
    const __m128i zero = _mm_setzero_si128(), lineFeed = _mm_set1_epi16(u'\n'),
                  beyondFirstPage = _mm_set1_epi16(short(0xFC00));
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, zero), _mm_cmpeq_epi16(v, lineFeed)))) [[unlikely]] {
            if (!group(8))
                break;
            continue;
        }
        const char16_t *c = u + i;
        ++w0[c[0]];
        ++w1[c[1]];
        ++w2[c[2]];
        ++w3[c[3]];
        ++w0[c[4]];
        ++w1[c[5]];
        ++w2[c[6]];
        ++w3[c[7]];
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, beyondFirstPage), zero)) != 0xFFFF)
            marks(c, 8);
        i += 8;
    }
#else
    // Four units at a time, each into a table of its own.
    constexpr std::uint64_t firstPageBeyond = 0xFC00FC00FC00FC00ull;
    while (i + 4 <= n) {
        std::uint64_t word;
        std::memcpy(&word, u + i, 8);
        if (hasZeroOrLineFeed<16>(word)) [[unlikely]] {
            if (!group(4))
                break;
            continue;
        }
        ++w0[u[i]];
        ++w1[u[i + 1]];
        ++w2[u[i + 2]];
        ++w3[u[i + 3]];
        if (word & firstPageBeyond)
            marks(u + i, 4);
        i += 4;
    }
#endif
    group(n - i);  // the last few
    tb.touched = touched;
    tb.enters += enters;
    tb.sinceFlush += quint64(i);
    return i;
}

// Counting bytes 32 at a time, where the processor has AVX2. UTF-8 is
// counted straight from its bytes, each worked out the same way in any
// script, so that text mixing scripts costs about what plain text costs: a
// byte that begins a character stands for its unit (a character beyond
// U+FFFF: its high surrogate), the first continuation byte of a four-byte
// character for the low surrogate, the other continuation bytes for none.
#ifdef QV_COUNT_UTF8_AVX2
namespace {

#define QV_AVX2 __attribute__((target("avx2,popcnt")))

// The constants of a step, made once: the compiler is kept from seeing
// their values (which would have it build them again at every step, there
// being more than registers), so those it cannot keep in registers it
// reads from the stack where an instruction uses them.
QV_AVX2 inline __m256i opaque(__m256i v)
{
    asm("" : "+x"(v));
    return v;
}

struct TUtf8Constants {
    __m256i cr, lf, c0, e0, f0, f5, a0, n90, fe, ed, f4;
    __m256i m3f, m7ff, m3ff, dc00, d7c0, bf, df, ef, bits;
};

QV_AVX2 inline TUtf8Constants utf8Constants()
{
#define B8(x) opaque(_mm256_set1_epi8(char(x)))
#define W16(x) opaque(_mm256_set1_epi16(short(x)))
    TUtf8Constants k;
    k.cr = B8('\r'), k.lf = B8('\n'), k.c0 = B8(0xC0), k.e0 = B8(0xE0), k.f0 = B8(0xF0),
    k.f5 = B8(0xF5);
    k.a0 = B8(0xA0), k.n90 = B8(0x90), k.fe = B8(0xFE), k.ed = B8(0xED), k.f4 = B8(0xF4);
    k.m3f = W16(0x3F), k.m7ff = W16(0x7FF), k.m3ff = W16(0x3FF), k.dc00 = W16(0xDC00),
    k.d7c0 = W16(0xD7C0);
    k.bf = W16(0xBF), k.df = W16(0xDF), k.ef = W16(0xEF);
    k.bits = opaque(_mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192,
                                      0x4000, short(0x8000)));
#undef B8
#undef W16
    return k;
}

// Bytes at or above t (unsigned, t in every lane), as a byte mask.
QV_AVX2 inline __m256i atLeast(__m256i v, __m256i t)
{
    return _mm256_cmpeq_epi8(_mm256_max_epu8(v, t), v);
}

// The units the sixteen bytes at b stand for, in 16-bit lanes: a byte that
// begins a character its unit (a four-byte character's high surrogate),
// a continuation byte the low surrogate where lows has its bit (the first
// after a four-byte lead), else anything (it is dropped).
QV_AVX2 inline __m256i unitsOf(const TUtf8Constants &k, const unsigned char *b, std::uint32_t lows)
{
    const auto bytes = [](const unsigned char *at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    };
    const __m256i a = _mm256_cvtepu8_epi16(bytes(b));
    const __m256i t1 = _mm256_and_si256(_mm256_cvtepu8_epi16(bytes(b + 1)), k.m3f);
    const __m256i t2 = _mm256_and_si256(_mm256_cvtepu8_epi16(bytes(b + 2)), k.m3f);
    // The payload of the two bytes after a, and the three-byte unit; the
    // bits a four-byte lead keeps are those of a three-byte one, so its
    // high surrogate is the three-byte unit shifted down.
    const __m256i y = _mm256_or_si256(_mm256_slli_epi16(t1, 6), t2);
    const __m256i three = _mm256_or_si256(_mm256_slli_epi16(a, 12), y);
    const __m256i two = _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi16(a, 6), t1), k.m7ff);
    const __m256i high = _mm256_add_epi16(_mm256_srli_epi16(three, 4), k.d7c0);
    const __m256i low = _mm256_or_si256(_mm256_and_si256(y, k.m3ff), k.dc00);
    const __m256i isLow =
        _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(short(lows)), k.bits), k.bits);
    __m256i unit = _mm256_blendv_epi8(a, two, _mm256_cmpgt_epi16(a, k.bf));
    unit = _mm256_blendv_epi8(unit, three, _mm256_cmpgt_epi16(a, k.df));
    unit = _mm256_blendv_epi8(unit, high, _mm256_cmpgt_epi16(a, k.ef));
    return _mm256_blendv_epi8(unit, low, isLow);
}

// Shuffles that pack the 16-bit lanes of eight whose bits are set in their
// index to the front, in order.
struct TPackShuffles {
    alignas(16) std::uint8_t lanes[256][16];
};
constexpr TPackShuffles packShuffles = [] {
    TPackShuffles t{};
    for (int kept = 0; kept < 256; ++kept) {
        int at = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (kept & (1 << lane)) {
                t.lanes[kept][at++] = std::uint8_t(2 * lane);
                t.lanes[kept][at++] = std::uint8_t(2 * lane + 1);
            }
        while (at < 16)
            t.lanes[kept][at++] = 0x80;
    }
    return t;
}();

// Appends the lanes of eight units whose bits are set in kept to out at n.
QV_AVX2 inline void pack(__m128i units, std::uint32_t kept, char16_t *out, int &n)
{
    const __m128i shuffle =
        _mm_load_si128(reinterpret_cast<const __m128i *>(packShuffles.lanes[kept]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n), _mm_shuffle_epi8(units, shuffle));
    n += std::popcount(kept);
}

// What a step takes: UTF-8, ASCII alone (stopping before the first step
// with a byte beyond it), or any byte as its own count (8-bit text of a page
// whose bytes are units of their own, counted in tables of 256).
enum class TBytes { Utf8, Ascii, Any };

template <TBytes taking>
QV_AVX2 qint64 countBytesAvx2(std::uint32_t *const *w, const unsigned char *b, qint64 n,
                           char16_t &prev, qint64 &units, quint64 &enters)
{
    constexpr qint64 Step = 32, Ahead = 3;  // a step reads three bytes past its own
    const TUtf8Constants k = utf8Constants();
    const __m256i zero = _mm256_setzero_si256();
    std::uint32_t *const w0 = w[0], *const w1 = w[1], *const w2 = w[2], *const w3 = w[3];
    // The units of the steps beyond ASCII gather here and are counted a
    // batch at a time.
    constexpr int Batch = 512;
    alignas(32) char16_t out[Batch + Step];
    int gathered = 0;
    const auto countGathered = [&] {
        int j = 0;
        for (; j + 4 <= gathered; j += 4) {
            ++w0[out[j]];
            ++w1[out[j + 1]];
            ++w2[out[j + 2]];
            ++w3[out[j + 3]];
        }
        for (; j < gathered; ++j)
            ++w0[out[j]];
        gathered = 0;
    };
    std::uint64_t carry = 0;  // positions of this step that continue the last one's character
    std::uint32_t crBefore = prev == u'\r', fourByteLeadBefore = 0;
    qint64 i = 0, counted = 0;
    quint64 pairs = 0;
    for (; i + Step + Ahead <= n; i += Step) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)))
            break;  // a zero byte ends the text
        const auto nonAscii = std::uint32_t(_mm256_movemask_epi8(v));
        const auto crs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, k.cr)));
        const auto lfs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, k.lf)));
        if (taking == TBytes::Any || nonAscii == 0) {
            for (int j = 0; j < Step; j += 4) {
                ++w0[b[i + j]];
                ++w1[b[i + j + 1]];
                ++w2[b[i + j + 2]];
                ++w3[b[i + j + 3]];
            }
            counted += Step;
            fourByteLeadBefore = 0;
        } else if constexpr (taking == TBytes::Ascii) {
            break;
        } else {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i + 1));
            const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i + 3));
            const __m256i leads = atLeast(v, k.c0), threes = atLeast(v, k.e0),
                          fours = atLeast(v, k.f0);
            const auto leadMask = std::uint32_t(_mm256_movemask_epi8(leads));
            const auto fourMask = std::uint32_t(_mm256_movemask_epi8(fours));
            const std::uint32_t contMask = nonAscii & ~leadMask;
            // Where continuation bytes must stand: after each lead, as many as
            // its length asks, some of them in the next step.
            const std::uint64_t wanted =
                (std::uint64_t(leadMask) << 1) |
                (std::uint64_t(std::uint32_t(_mm256_movemask_epi8(threes))) << 2) |
                (std::uint64_t(fourMask) << 3) | carry;
            const std::uint32_t contAhead =
                std::uint32_t(_mm256_movemask_epi8(r) & ~_mm256_movemask_epi8(atLeast(r, k.c0))) >>
                29;
            // Ill-formed: a lead F5 to FF, C0 or C1 (overlong), E0 or F0
            // before a too small second byte (overlong), ED before one that
            // makes a surrogate, F4 before one past U+10FFFF.
            const __m256i secondA0 = atLeast(p, k.a0), second90 = atLeast(p, k.n90);
            const __m256i bad = _mm256_or_si256(
                _mm256_or_si256(atLeast(v, k.f5),
                                _mm256_cmpeq_epi8(_mm256_and_si256(v, k.fe), k.c0)),
                _mm256_or_si256(
                    _mm256_or_si256(_mm256_andnot_si256(secondA0, _mm256_cmpeq_epi8(v, k.e0)),
                                    _mm256_and_si256(secondA0, _mm256_cmpeq_epi8(v, k.ed))),
                    _mm256_or_si256(_mm256_andnot_si256(second90, _mm256_cmpeq_epi8(v, k.f0)),
                                    _mm256_and_si256(second90, _mm256_cmpeq_epi8(v, k.f4)))));
            if (std::uint32_t(wanted) != contMask || ((wanted >> 32) & ~std::uint64_t(contAhead)) ||
                _mm256_movemask_epi8(bad))
                break;
            // A four-byte lead makes the next byte the low surrogate's.
            const std::uint32_t lows = contMask & ((fourMask << 1) | fourByteLeadBefore);
            // Every byte but the continuation bytes that stand for no unit.
            const std::uint32_t kept = ~(contMask & ~lows);
            const __m256i first = unitsOf(k, b + i, lows & 0xFFFF);
            const __m256i second = unitsOf(k, b + i + 16, lows >> 16);
            pack(_mm256_castsi256_si128(first), kept & 0xFF, out, gathered);
            pack(_mm256_extracti128_si256(first, 1), (kept >> 8) & 0xFF, out, gathered);
            pack(_mm256_castsi256_si128(second), (kept >> 16) & 0xFF, out, gathered);
            pack(_mm256_extracti128_si256(second, 1), kept >> 24, out, gathered);
            if (gathered >= Batch)
                countGathered();
            counted += std::popcount(kept);
            carry = wanted >> 32;
            fourByteLeadBefore = fourMask >> 31;
        }
        pairs += std::uint64_t(std::popcount(lfs & ((crs << 1) | crBefore)));
        crBefore = crs >> 31;
    }
    countGathered();
    // The bytes that end the last step's character belong to it; a
    // four-byte character begun by its last byte still wants its low
    // surrogate.
    if (fourByteLeadBefore) {
        ++w0[0xDC00 | ((b[i + 1] & 0x0F) << 6) | (b[i + 2] & 0x3F)];
        ++counted;
    }
    i += std::popcount(carry);
    units += counted;
    enters += pairs;
    if (i > 0)
        prev = b[i - 1] < 0x80 ? char16_t(b[i - 1]) : u'\uFFFF';
    return i;
}

#undef QV_AVX2

}  // namespace
#endif

namespace {
bool g_vectorsAllowed = true;
}

bool TUnitTally::CountsUtf8()
{
#ifdef QV_COUNT_UTF8_AVX2
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return have && g_vectorsAllowed;
#else
    return false;
#endif
}

void TUnitTally::SetCountsUtf8(bool allowed) { g_vectorsAllowed = allowed; }

qint64 TUnitTally::AddUtf8(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units)
{
    return addBytes(b, n, prev, units, false);
}

qint64 TUnitTally::AddAscii(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units)
{
    return addBytes(b, n, prev, units, true);
}

qint64 TUnitTally::addBytes(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units,
                            bool asciiOnly)
{
#ifdef QV_COUNT_UTF8_AVX2
    if (!CountsUtf8())
        return 0;
    makeRoomFor(quint64(n));
    std::uint32_t *const w[Tables::Ways] = {t->ways, t->ways + Tables::Stride,
                                            t->ways + 2 * Tables::Stride,
                                            t->ways + 3 * Tables::Stride};
    const qint64 taken = asciiOnly ? countBytesAvx2<TBytes::Ascii>(w, b, n, prev, units, t->enters)
                                   : countBytesAvx2<TBytes::Utf8>(w, b, n, prev, units, t->enters);
    if (taken > 0) {
        // ASCII stays in the first page; UTF-8 may have met any code.
        t->touched |= asciiOnly ? std::uint64_t(1) : ~std::uint64_t(0);
        t->sinceFlush += quint64(taken);
    }
    return taken;
#else
    Q_UNUSED(b);
    Q_UNUSED(n);
    Q_UNUSED(prev);
    Q_UNUSED(units);
    Q_UNUSED(asciiOnly);
    return 0;
#endif
}

// ---- TByteTally ----------------------------------------------------------------------

struct TByteTally::Tables {
    static constexpr int Ways = 4;
    std::uint32_t ways[Ways][256];
    quint64 folded[256];  // the tables' earlier contents
    quint64 enters = 0;
    quint64 sinceFold = 0;
};

TByteTally::TByteTally() : t(std::make_unique<Tables>()) {}
TByteTally::~TByteTally() = default;

void TByteTally::fold()
{
    for (int w = 0; w < Tables::Ways; ++w)
        for (int b = 0; b < 256; ++b)
            t->folded[b] += t->ways[w][b];
    std::memset(t->ways, 0, sizeof(t->ways));
    t->sinceFold = 0;
}

void TByteTally::FlushInto(TCodeCounts &counts, const char16_t *units)
{
    fold();
    for (int b = 0; b < 256; ++b)
        counts.counts[units[b]] += t->folded[b];
    counts.enters += t->enters;
    std::memset(t->folded, 0, sizeof(t->folded));
    t->enters = 0;
}

qint64 TByteTally::Add(const unsigned char *b, qint64 n, char16_t &prev)
{
    if (n <= 0)
        return 0;
    // A 32-bit table never sees more bytes than this between two folds.
    if (t->sinceFold + quint64(n) >= 0xF0000000u)
        fold();
    Tables &tb = *t;
    std::uint32_t *const w0 = tb.ways[0], *const w1 = tb.ways[1], *const w2 = tb.ways[2], *const w3 = tb.ways[3];
    quint64 enters = 0;
    qint64 i = 0;
#ifdef QV_COUNT_UTF8_AVX2
    if (TUnitTally::CountsUtf8()) {
        std::uint32_t *const w[Tables::Ways] = {w0, w1, w2, w3};
        qint64 units = 0;
        i = countBytesAvx2<TBytes::Any>(w, b, n, prev, units, tb.enters);
    }
#endif
    auto one = [&](unsigned char c, qint64 k) {
        ++w0[c];
        if (c == '\n')
            enters += (k ? b[k - 1] == '\r' : prev == u'\r');
    };
    auto group = [&](qint64 size) {
        // A group with a zero byte or a line feed goes one by one.
        const qint64 groupEnd = i + size;
        for (; i < groupEnd && b[i]; ++i)
            one(b[i], i);
        return i == groupEnd;
    };
    // Eight bytes at a time, two into each table.
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, b + i, 8);
        if (hasZeroOrLineFeed<8>(word)) [[unlikely]] {
            if (!group(8))
                break;
            continue;
        }
        ++w0[word & 0xFF];
        ++w1[(word >> 8) & 0xFF];
        ++w2[(word >> 16) & 0xFF];
        ++w3[(word >> 24) & 0xFF];
        ++w0[(word >> 32) & 0xFF];
        ++w1[(word >> 40) & 0xFF];
        ++w2[(word >> 48) & 0xFF];
        ++w3[word >> 56];
        i += 8;
    }
    group(n - i);  // the last few
    tb.enters += enters;
    tb.sinceFold += quint64(i);
    if (i)
        prev = char16_t(b[i - 1]);
    return i;
}

const char16_t *SingleByteUnits(int codePage)
{
    qvcodepages::StreamDecoder decoder(codePage);
    static std::map<int, std::unique_ptr<std::array<char16_t, 256>>> pages;
    const auto [entry, isNew] = pages.try_emplace(decoder.CodePage());
    std::unique_ptr<std::array<char16_t, 256>> &page = entry->second;
    if (!isNew)
        return page ? page->data() : nullptr;
    auto units = std::make_unique<std::array<char16_t, 256>>();
    bool single = true;
    char16_t out[16];
    for (int b = 0; b < 256 && single; ++b) {
        const char byte = char(b);
        decoder.Reset();
        single = decoder.Decode(&byte, 1, out, true) == 1;
        (*units)[size_t(b)] = out[0];
    }
    // Every pair of bytes in a row must decode to the two bytes' units:
    // a byte that starts a longer character or changes the state of the
    // decoder shows there.
    if (single) {
        std::string pairs;
        pairs.reserve(2 * 256 * 256);
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                pairs += char(a);
                pairs += char(b);
            }
        std::vector<char16_t> decoded(size_t(qvcodepages::StreamDecoder::MaxUnits(qint64(pairs.size()))));
        decoder.Reset();
        const qint64 n = decoder.Decode(pairs.data(), qint64(pairs.size()), decoded.data(), true);
        single = n == qint64(pairs.size());
        for (size_t k = 0; single && k < pairs.size(); ++k)
            single = decoded[k] == (*units)[static_cast<unsigned char>(pairs[k])];
    }
    // Zero ends a text and CR LF is counted as such only for these bytes.
    for (int b = 0; b < 256 && single; ++b) {
        const char16_t u = (*units)[size_t(b)];
        single = (u == 0) == (b == 0) && (u == u'\n') == (b == '\n') && (u == u'\r') == (b == '\r');
    }
    if (single)
        page = std::move(units);
    return page ? page->data() : nullptr;
}

// ---- TTextAnalyser -------------------------------------------------------------------

// The search for the header text: until it is found, counts go to the
// tally but are thrown away when it turns up; the last units are kept, so an
// occurrence split between two blocks is found too.
struct TTextAnalyser::Cut {
    QString header;
    bool found = false;
    std::u16string tail;  // the last header.size() - 1 units seen
    QString pendingShown;
};

TTextAnalyser::TTextAnalyser()
    : bytes_(std::make_unique_for_overwrite<char[]>(size_t(BlockSize))),
      units_(std::make_unique_for_overwrite<char16_t[]>(
          size_t(qvcodepages::StreamDecoder::MaxUnits(BlockSize))))
{
}
TTextAnalyser::~TTextAnalyser() = default;

bool TTextAnalyser::take(const char16_t *u, qint64 n, Cut *cut)
{
    if (cut && !cut->found) {
        // The zero unit that ends decoding.
        const qint64 upTo = std::find(u, u + n, char16_t(0)) - u;
        const bool goOn = upTo == n;
        n = upTo;
        std::u16string window = cut->tail;
        window.append(u, size_t(n));
        const size_t at = window.find(reinterpret_cast<const char16_t *>(cut->header.utf16()), 0,
                                      size_t(cut->header.size()));
        if (at == std::u16string::npos) {
            const size_t keep = std::min(window.size(), size_t(cut->header.size() - 1));
            cut->tail = window.substr(window.size() - keep);
            // Counted for now: kept when the header never turns up.
            tally_.Add(u, n, prev_);
            textUnits_ += n;
            prev_ = n ? u[n - 1] : prev_;
            show(u, n);
            return goOn;
        }
        // Found: nothing before it and only its first character are counted.
        cut->found = true;
        tally_.Discard();
        textUnits_ = 0;
        shown_.resize(0);
        const std::u16string rest = window.substr(at + 1);
        prev_ = 0;
        return take(rest.data(), qint64(rest.size()), nullptr) && goOn;
    }
    const qint64 taken = tally_.Add(u, n, prev_);
    const bool goOn = taken == n;
    n = taken;
    textUnits_ += n;
    if (n)
        prev_ = u[n - 1];
    show(u, n);
    return goOn;
}

void TTextAnalyser::show(const char16_t *u, qint64 n)
{
    n = std::min(n, shownLimit_ - shown_.size());
    if (n <= 0)
        return;
    // Room for the whole shown text at once: grown step by step, it would
    // be copied some eight times into fresh memory.
    if (shown_.size() + n > shown_.capacity())
        shown_.reserve(shownLimit_);
    shown_.append(QStringView(u, n));
}

bool TTextAnalyser::countUtf8(const char *bytes, qint64 begin, qint64 end, bool last,
                              qvcodepages::StreamDecoder &decoder)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    char16_t *const units = units_.get();
    const auto continues = [b](qint64 at) { return (b[at] & 0xC0) == 0x80; };
    // The decoder takes the bytes up to to; flushed, it holds nothing after.
    const auto decode = [&](qint64 to, bool flush) {
        const qint64 n = decoder.Decode(bytes + begin, to - begin, units, flush);
        begin = to;
        decoderHolds_ = !flush;
        if (flush)
            decoder.Reset();
        return !n || take(units, n, nullptr);
    };
    while (begin < end) {
        // The bytes that end a character the decoder holds go to it, and
        // the decoder is flushed at the next byte, which begins one: so it
        // decodes what it would have decoded with that byte.
        qint64 start = begin;
        while (start < end && continues(start))
            ++start;
        if (start == end)
            return decode(end, last);
        if ((start > begin || decoderHolds_) && !decode(start, true))
            return false;
        begin += tally_.AddUtf8(b + begin, end - begin, prev_, textUnits_);
        // What the run stopped at (a zero byte, an ill-formed sequence, the
        // block's last bytes) goes to the decoder, with what follows up to
        // a byte that begins a character.
        qint64 to = std::min(end, begin + 64);
        while (to < end && continues(to))
            ++to;
        if (begin < end && !decode(to, last && to == end))
            return false;
    }
    return !(last && decoderHolds_) || decode(end, true);
}

TOutcome TTextAnalyser::Analyse(const TReadProc &read, const QString &header, TCodeCounts &counts,
                                const TBlockProc &afterBlock)
{
    // The buffers of the last text serve again: nothing is allocated or
    // cleared per text (a resize keeps a string's room).
    shown_.resize(0);
    prev_ = 0;
    textUnits_ = 0;
    decoderHolds_ = false;
    tally_.Discard();
    kind_ = TTextKind::Ansi;

    char *const bytes = bytes_.get();
    char16_t *const units = units_.get();
    qint64 have = 0;
    // At least three bytes to tell the encoding, unless the text is shorter.
    while (have < 3) {
        const qint64 got = read(bytes + have, BlockSize - have);
        if (got < 0)
            return TOutcome::Failed;
        if (got == 0)
            break;
        have += got;
    }
    if (have == 0)
        return TOutcome::Empty;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    qint64 begin = 0;
    std::optional<qvcodepages::StreamDecoder> decoder;
    if (have >= 3 && UTF8_UNit::IsUTF8Signature(b[0], b[1], b[2])) {
        kind_ = TTextKind::Utf8;
        decoder.emplace(qvcodepages::CP_UTF8);
    } else if (have >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        kind_ = TTextKind::Utf16LE;
        decoder.emplace(qvcodepages::CP_UTF16LE);
        begin = 2;
    } else if (have >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        kind_ = TTextKind::Utf16BE;
        decoder.emplace(qvcodepages::CP_UTF16BE);
        begin = 2;
    } else if (std::memchr(b, 0, size_t(std::min<qint64>(have, 3)))) {
        return TOutcome::Skipped;
    }
    // Text without a signature is UTF-8 when its first character beyond
    // ASCII is a valid UTF-8 sequence, otherwise 8-bit text in the ANSI code
    // page. Until that character comes, the ASCII bytes before it (the same
    // in both) are taken as they are; the check sees the text from there.
    UTF8_UNit::TUTF8Check utf8;
    bool checking = false;

    Cut cut;
    cut.header = header;
    Cut *cutting = header.isEmpty() ? nullptr : &cut;
    // Once the header is found (or there is none) and the shown text is
    // full, units are only counted: ASCII before the encoding is decided and
    // 8-bit text of a single-byte page are counted byte by byte.
    auto bytesWillDo = [&] { return (!cutting || cut.found) && shown_.size() >= shownLimit_; };
    const char16_t *byteUnits = nullptr;  // the page's units when its bytes are counted
    static constexpr auto asciiUnits = [] {
        std::array<char16_t, 256> units{};
        for (int b = 0; b < 256; ++b)
            units[size_t(b)] = char16_t(b);
        return units;
    }();
    TOutcome outcome = TOutcome::Counted;
    qint64 end = have;
    bool last = false;
    for (;;) {
        qint64 n = 0;
        bool goOn = true;
        if (!decoder) {
            // Until the encoding is decided, whole steps of ASCII go
            // straight to the unit tally once nothing more is shown.
            if (bytesWillDo())
                begin += tally_.AddAscii(b + begin, end - begin, prev_, textUnits_);
            qint64 ascii = begin;
            for (; ascii + 8 <= end; ascii += 8) {
                std::uint64_t word;
                std::memcpy(&word, bytes + ascii, 8);
                if (word & 0x8080808080808080ull)
                    break;
            }
            while (ascii < end && static_cast<unsigned char>(bytes[ascii]) < 0x80)
                ++ascii;
            if (bytesWillDo()) {
                const qint64 taken = byteTally_.Add(b + begin, ascii - begin, prev_);
                textUnits_ += taken;
                goOn = taken == ascii - begin;
            } else {
                for (; begin + n < ascii; ++n)
                    units[n] = char16_t(bytes[begin + n]);
            }
            begin = ascii;
            if (!checking && begin < end) {
                utf8.add(bytes + begin, end - begin);
                checking = true;
            }
            if (last)
                utf8.finish();
            if (utf8.decided() || last) {
                const bool isUtf8 = utf8.valid() && !utf8.allSingle();
                kind_ = isUtf8 ? TTextKind::Utf8 : TTextKind::Ansi;
                decoder.emplace(isUtf8 ? qvcodepages::CP_UTF8 : qvcodepages::CP_ACP);
                // The ASCII bytes counted so far are their own units.
                byteTally_.FlushInto(counts, asciiUnits.data());
                if (!isUtf8)
                    byteUnits = SingleByteUnits(decoder->CodePage());
            }
        }
        if (decoder && goOn) {
            if (byteUnits && bytesWillDo()) {
                const qint64 taken = byteTally_.Add(b + begin, end - begin, prev_);
                textUnits_ += taken;
                goOn = taken == end - begin;
                begin = end;
            } else if (kind_ == TTextKind::Utf8 && TUnitTally::CountsUtf8() && bytesWillDo()) {
                goOn = countUtf8(bytes, begin, end, last, *decoder);
                begin = end;
            } else {
                decoderHolds_ = true;
                // A piece at a time, so that the units are counted while
                // they are still in the cache.
                constexpr qint64 Piece = 32 * 1024;
                do {
                    const qint64 to = std::min(end, begin + Piece);
                    n += decoder->Decode(bytes + begin, to - begin, units + n, last && to == end);
                    begin = to;
                    goOn = !n || take(units, n, cutting);
                    n = 0;
                } while (goOn && begin < end);
            }
        }
        if ((n && !take(units, n, cutting)) || !goOn || last)
            break;
        if (afterBlock && afterBlock()) {
            outcome = TOutcome::Stopped;
            break;
        }
        // Undecided, the bytes of a character cut by the block's end wait
        // for the rest of it at the start of the next block.
        const qint64 kept = end - begin;
        std::memmove(bytes, bytes + begin, size_t(kept));
        const qint64 got = read(bytes + kept, BlockSize - kept);
        if (got < 0) {
            outcome = TOutcome::Failed;
            break;
        }
        if (!decoder && checking)
            utf8.add(bytes + kept, got);
        begin = 0;
        end = kept + got;
        last = got == 0;
    }
    byteTally_.FlushInto(counts, byteUnits ? byteUnits : asciiUnits.data());
    tally_.FlushInto(counts);
    return outcome;
}

}  // namespace glyph_counter

