#include "qvutf8blocks.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_UTF8_BLOCKS_X86 1
#endif

namespace qvcodepages::detail {

#ifdef QV_UTF8_BLOCKS_X86
namespace {

// One step decodes six characters of one or two bytes each (Latin, Greek,
// Cyrillic, Hebrew, Arabic... with ASCII between) or four of one to three
// bytes (the rest of the Basic Multilingual Plane). The sixteen bytes loaded
// tell where each character ends (a byte not followed by a continuation
// byte ends one); the first twelve end marks give the lengths of the first
// characters, and those lengths choose the shuffles that bring each
// character's bytes into a lane of its own, its last byte lowest and its
// lead byte highest: 16-bit lanes for six characters, 32-bit lanes for four.
struct Step {
    __m128i value;     // the character's bytes, last byte first
    __m128i lead;      // the lead byte alone, in the lane's low byte
    __m128i leadMask;  // per lane: the bits of the lead byte that tell its length
    __m128i leadWant;  // ... and what they must be for the length found
    __m128i below;     // per lane: one less than the smallest code of that length
    __m128i six;       // all ones: six characters in 16-bit lanes, else four in 32-bit lanes
    int consumed = 0;  // bytes of the characters decoded
    int units = 0;     // the characters decoded, one unit each
};

struct Tables {
    static constexpr int FourSteps = 81;  // 3^4 lengths of four characters
    static constexpr int SixSteps = 64;   // 2^6 lengths of six characters
    // The step that fits, and in the high byte the bytes it takes (one
    // load tells where the next step starts); 0: no step fits.
    std::array<std::uint16_t, 4096> stepOfEnds{};
    std::array<Step, 1 + FourSteps + SixSteps> steps{};

    // The lengths of the first count characters from the end marks, as a
    // number in base maxLength; -1 when they do not fit.
    static int lengthsOf(unsigned ends, int count, int maxLength)
    {
        int at = 0, id = 0;
        for (int j = 0; j < count; ++j) {
            int k = at;
            while (k < 12 && !(ends & (1u << k)))
                ++k;
            const int n = k - at + 1;
            if (k >= 12 || n > maxLength)
                return -1;
            id = id * maxLength + (n - 1);
            at = k + 1;
        }
        return id;
    }

    static void makeStep(Step &s, const int *lengths, int count)
    {
        static const std::int32_t masks[] = {0x80, 0xE0, 0xF0};
        static const std::int32_t wants[] = {0x00, 0xC0, 0xE0};
        static const std::int32_t least[] = {0, 0x80, 0x800};
        const int laneBytes = count == 6 ? 2 : 4;
        alignas(16) std::int8_t value[16], lead[16];
        alignas(16) std::int16_t mask16[8], want16[8], below16[8];
        alignas(16) std::int32_t mask32[4], want32[4], below32[4];
        std::fill(std::begin(value), std::end(value), std::int8_t(-128));
        std::fill(std::begin(lead), std::end(lead), std::int8_t(-128));
        // Lanes past the characters (six characters leave two) always pass.
        std::fill(std::begin(mask16), std::end(mask16), std::int16_t(0));
        std::fill(std::begin(want16), std::end(want16), std::int16_t(0));
        std::fill(std::begin(below16), std::end(below16), std::int16_t(-1));
        int at = 0;
        for (int j = 0; j < count; ++j) {
            const int n = lengths[j];
            for (int k = 0; k < n; ++k)
                value[laneBytes * j + k] = std::int8_t(at + n - 1 - k);
            lead[laneBytes * j] = std::int8_t(at);
            if (count == 6) {
                mask16[j] = std::int16_t(masks[n - 1]);
                want16[j] = std::int16_t(wants[n - 1]);
                below16[j] = std::int16_t(least[n - 1] - 1);
            } else {
                mask32[j] = masks[n - 1];
                want32[j] = wants[n - 1];
                below32[j] = least[n - 1] - 1;
            }
            at += n;
        }
        auto load = [](const void *p) { return _mm_load_si128(static_cast<const __m128i *>(p)); };
        s.value = load(value);
        s.lead = load(lead);
        s.leadMask = count == 6 ? load(mask16) : load(mask32);
        s.leadWant = count == 6 ? load(want16) : load(want32);
        s.below = count == 6 ? load(below16) : load(below32);
        s.consumed = at;
        s.units = count;
        s.six = _mm_set1_epi8(count == 6 ? -1 : 0);
    }

    Tables()
    {
        for (int id = 0; id < FourSteps; ++id) {
            int lengths[4];
            for (int j = 3, k = id; j >= 0; --j, k /= 3)
                lengths[j] = k % 3 + 1;
            makeStep(steps[size_t(1 + id)], lengths, 4);
        }
        for (int id = 0; id < SixSteps; ++id) {
            int lengths[6];
            for (int j = 5, k = id; j >= 0; --j, k /= 2)
                lengths[j] = k % 2 + 1;
            makeStep(steps[size_t(1 + FourSteps + id)], lengths, 6);
        }
        for (unsigned ends = 0; ends < 4096; ++ends) {
            const int six = lengthsOf(ends, 6, 2), four = lengthsOf(ends, 4, 3);
            const int id = six >= 0 ? 1 + FourSteps + six : four >= 0 ? 1 + four : 0;
            stepOfEnds[ends] = std::uint16_t(id | (id ? steps[size_t(id)].consumed << 8 : 0));
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

// Decodes one step of at most sixteen bytes at b whose non-ASCII bytes are
// marked in nonAscii (bit k for b[k]) and whose bytes that are not
// continuation bytes in notCont (bit k for b[k + 1]); returns the bytes
// taken, 0 when it cannot go on alone, and adds the units written to *n.
__attribute__((target("sse4.1"))) inline int decodeStep(const Tables &t, __m128i v, unsigned nonAscii,
                                                        unsigned notCont, char16_t *out, qint64 *n)
{
    const __m128i zero = _mm_setzero_si128();
    if (nonAscii == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(v, zero));
        *n += 16;
        return 16;
    }
    if ((nonAscii & 0xFF) == 0) {
        // Eight ASCII bytes before the first that is not.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
        *n += 8;
        return 8;
    }
    const unsigned fits = t.stepOfEnds[notCont & 0xFFF];
    const int id = int(fits & 0xFF);
    if (id == 0)
        return 0;
    const Step &s = t.steps[size_t(id)];
    const __m128i bytes = _mm_shuffle_epi8(v, s.value);
    const __m128i lead = _mm_shuffle_epi8(v, s.lead);
    // A continuation byte's bit 6 is 0, so seven bits of the last byte
    // serve ASCII and continuation alike; a two-byte lead's bit 5 is 0.
    // Both lane widths are worked out and the step's own is kept: texts of
    // several scripts change from one to the other too often for a branch.
    const __m128i code6 = _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi16(0x7F)),
                                       _mm_srli_epi16(_mm_and_si128(bytes, _mm_set1_epi16(0x1F00)), 2));
    const __m128i ok6 = _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(lead, s.leadMask), s.leadWant),
                                      _mm_cmpgt_epi16(code6, s.below));
    const __m128i code4 = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi32(0x7F)),
                     _mm_srli_epi32(_mm_and_si128(bytes, _mm_set1_epi32(0x3F00)), 2)),
        _mm_srli_epi32(_mm_and_si128(bytes, _mm_set1_epi32(0x0F0000)), 4));
    const __m128i surrogate =
        _mm_cmpeq_epi32(_mm_and_si128(code4, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
    const __m128i ok4 = _mm_andnot_si128(
        surrogate, _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(lead, s.leadMask), s.leadWant),
                                 _mm_cmpgt_epi32(code4, s.below)));
    const __m128i code = _mm_blendv_epi8(_mm_packus_epi32(code4, code4), code6, s.six);
    const __m128i ok = _mm_blendv_epi8(ok4, ok6, s.six);
    if (_mm_movemask_epi8(ok) != 0xFFFF)
        return 0;  // an ill-formed byte: the caller's decoding takes it
    // Sixteen bytes are written, the units past the step's own are written
    // over by the next step (the room is twice the bytes).
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), code);
    *n += s.units;
    return int(fits >> 8);
}

__attribute__((target("sse4.1"))) qint64 decodeSse41(const unsigned char *b, qint64 length, char16_t *out,
                                                     qint64 *units)
{
    const Tables &t = tables();
    const __m128i contBelow = _mm_set1_epi8(std::int8_t(0xC0));
    auto load = [b](qint64 at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at)); };
    // The marks of 64 bytes from base are worked out at once, so that where
    // the next step starts waits only for a shift and a table, not for the
    // bytes to be loaded and compared again.
    qint64 i = 0, n = 0, base = 0;
    std::uint64_t nonAscii = 0, notCont = 0;
    bool have = false;
    while (i + 16 <= length) {
        if (!have || i - base > 47) {
            if (i + 64 > length)
                break;
            base = i;
            nonAscii = notCont = 0;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = load(i + 16 * k);
                nonAscii |= std::uint64_t(unsigned(_mm_movemask_epi8(v))) << (16 * k);
                notCont |= std::uint64_t(~unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, contBelow))) & 0xFFFF)
                           << (16 * k);
            }
            have = true;
        }
        const int off = int(i - base);
        const int taken = decodeStep(t, load(i), unsigned(nonAscii >> off) & 0xFFFF,
                                     unsigned(notCont >> (off + 1)), out + n, &n);
        if (taken == 0) {
            *units = n;
            return i;
        }
        i += taken;
    }
    // The last bytes, sixteen at a time.
    while (i + 16 <= length) {
        const __m128i v = load(i);
        const unsigned cont = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, contBelow)));
        const int taken = decodeStep(t, v, unsigned(_mm_movemask_epi8(v)), ~cont >> 1, out + n, &n);
        if (taken == 0)
            break;
        i += taken;
    }
    *units = n;
    return i;
}

bool haveSse41()
{
    static const bool have = __builtin_cpu_supports("sse4.1");
    return have;
}

}  // namespace
#endif

qint64 DecodeUtf8Blocks(const unsigned char *b, qint64 length, char16_t *out, qint64 *units)
{
#ifdef QV_UTF8_BLOCKS_X86
    if (haveSse41())
        return decodeSse41(b, length, out, units);
#endif
    Q_UNUSED(b);
    Q_UNUSED(length);
    Q_UNUSED(out);
    *units = 0;
    return 0;
}

}  // namespace qvcodepages::detail
