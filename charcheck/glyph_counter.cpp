#include "glyph_counter.h"

#include "UTF8_UNit.h"
#include "qvcodepages.h"

#include <algorithm>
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

struct TUnitTally::Tables {
    static constexpr int Ways = 4;
    std::uint32_t small[Ways][256];
    std::uint32_t big[65536];
    quint64 enters = 0;
    quint64 sinceFlush = 0;  // units added since the tables were last emptied
    bool spilledAny = false;
    TCodeCounts spilled;  // the tables' earlier contents, before they could overflow
};

TUnitTally::TUnitTally() : t(std::make_unique<Tables>()) { Discard(); }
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
    // Empty tables (no unit since the last flush) need no work: one tally
    // serves every text of a count.
    if (t->sinceFlush == 0)
        return;
    if (into) {
        for (int c = 0; c < 256; ++c)
            for (int w = 0; w < Tables::Ways; ++w)
                into->counts[size_t(c)] += t->small[w][c];
        for (int c = 256; c < 65536; ++c)
            into->counts[size_t(c)] += t->big[c];
        into->enters += t->enters;
    }
    std::memset(t->small, 0, sizeof(t->small));
    std::memset(t->big, 0, sizeof(t->big));
    t->enters = 0;
    t->sinceFlush = 0;
}

qint64 TUnitTally::Add(const char16_t *u, qint64 n, char16_t prev)
{
    // A 32-bit table never sees more units than this between two flushes.
    constexpr quint64 kFlushAt = 0xF0000000u;
    if (t->sinceFlush + quint64(n) >= kFlushAt) {
        flush(&t->spilled);
        t->spilledAny = true;
    }
    Tables &tb = *t;
    qint64 i = 0;
    auto one = [&tb](std::uint32_t(&small)[256], char16_t c) {
        if (c < 256)
            ++small[c];
        else
            ++tb.big[c];
    };
    auto lineFeed = [&](qint64 k) {
        const char16_t before = k ? u[k - 1] : prev;
        tb.enters += before == u'\r';
    };
    // Four units at a time, each into a table of its own, so that equal
    // units close together do not wait for each other's increments.
    while (i + 4 <= n) {
        const char16_t c0 = u[i], c1 = u[i + 1], c2 = u[i + 2], c3 = u[i + 3];
        if (!c0 || !c1 || !c2 || !c3)
            break;  // the zero unit is found one by one below
        one(tb.small[0], c0);
        one(tb.small[1], c1);
        one(tb.small[2], c2);
        one(tb.small[3], c3);
        if (c0 == u'\n') [[unlikely]]
            lineFeed(i);
        if (c1 == u'\n') [[unlikely]]
            lineFeed(i + 1);
        if (c2 == u'\n') [[unlikely]]
            lineFeed(i + 2);
        if (c3 == u'\n') [[unlikely]]
            lineFeed(i + 3);
        i += 4;
    }
    for (; i < n; ++i) {
        const char16_t c = u[i];
        if (!c)
            break;
        one(tb.small[0], c);
        if (c == u'\n')
            lineFeed(i);
    }
    tb.sinceFlush += quint64(i);
    return i;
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
            prev_ = n ? u[n - 1] : prev_;
            if (shown_.size() < MaxShownUnits)
                shown_.append(QStringView(u, std::min<qint64>(n, MaxShownUnits - shown_.size())));
            return goOn;
        }
        // Found: nothing before it and only its first character are counted.
        cut->found = true;
        tally_.Discard();
        shown_.resize(0);
        const std::u16string rest = window.substr(at + 1);
        prev_ = 0;
        return take(rest.data(), qint64(rest.size()), nullptr) && goOn;
    }
    const qint64 taken = tally_.Add(u, n, prev_);
    const bool goOn = taken == n;
    n = taken;
    if (n)
        prev_ = u[n - 1];
    if (shown_.size() < MaxShownUnits)
        shown_.append(QStringView(u, std::min<qint64>(n, MaxShownUnits - shown_.size())));
    return goOn;
}

TOutcome TTextAnalyser::Analyse(const TReadProc &read, const QString &header, TCodeCounts &counts,
                                const TBlockProc &afterBlock)
{
    // The buffers of the last text serve again: nothing is allocated or
    // cleared per text (a resize keeps a string's room).
    shown_.resize(0);
    prev_ = 0;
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
    // in both) are taken as they are.
    UTF8_UNit::TUTF8Check utf8;
    if (!decoder)
        utf8.add(bytes, have);

    Cut cut;
    cut.header = header;
    Cut *cutting = header.isEmpty() ? nullptr : &cut;
    TOutcome outcome = TOutcome::Counted;
    qint64 end = have;
    bool last = false;
    for (;;) {
        qint64 n = 0;
        if (!decoder) {
            while (begin + n < end && static_cast<unsigned char>(bytes[begin + n]) < 0x80) {
                units[n] = char16_t(bytes[begin + n]);
                ++n;
            }
            begin += n;
            if (last)
                utf8.finish();
            if (utf8.decided() || last) {
                const bool isUtf8 = utf8.valid() && !utf8.allSingle();
                kind_ = isUtf8 ? TTextKind::Utf8 : TTextKind::Ansi;
                decoder.emplace(isUtf8 ? qvcodepages::CP_UTF8 : qvcodepages::CP_ACP);
            }
        }
        if (decoder) {
            n += decoder->Decode(bytes + begin, end - begin, units + n, last);
            begin = end;
        }
        if (!take(units, n, cutting) || last)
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
        if (!decoder)
            utf8.add(bytes + kept, got);
        begin = 0;
        end = kept + got;
        last = got == 0;
    }
    tally_.FlushInto(counts);
    return outcome;
}

}  // namespace glyph_counter

