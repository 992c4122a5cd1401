#pragma once
// The counting engine of the character checker: decodes one text (a file or
// a zip member) as it streams in, block by block, and tallies every UTF-16
// code unit. Memory stays flat whatever the size of the text; the caller
// may stop the count between any two blocks.

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qvcodepages {
class StreamDecoder;
}

namespace glyph_counter {

// The 64-bit counts of every code unit, and of CR directly followed by LF.
struct TCodeCounts {
    std::array<quint64, 65536> counts{};
    quint64 enters = 0;

    void Clear();
    // Units 32 to 65535 (control codes left out).
    quint64 Total() const;
    void Add(const TCodeCounts &other);
};

// A tally that adds units fast: the units go in turn to four 32-bit tables
// (equal units close together do not wait for each other's increments),
// whatever their codes; the tables are flushed into 64-bit counts
// before they could overflow and on Flush. Only the ranges of codes that
// were met are flushed and emptied, so a short text costs little.
class TUnitTally {
public:
    TUnitTally();
    ~TUnitTally();
    // Counts units up to the first zero unit; returns how many were taken
    // (n when there is no zero unit). prev is the unit before u[0] (0 at the
    // start of a text), so a CR LF split between two calls counts once.
    qint64 Add(const char16_t *u, qint64 n, char16_t prev);
    // Counts well-formed UTF-8 straight from its bytes, as the units it
    // decodes to (a character beyond U+FFFF as its two surrogates), and adds
    // the units counted to units. It stops at the start of a character:
    // before a zero byte or an ill-formed sequence, or a few bytes before
    // the end (it reads ahead); b[0] must begin a character. prev is the
    // unit before b[0] and becomes the last byte taken (U+FFFF when that is
    // not ASCII). Returns the bytes taken; 0 where CountsUtf8 is false.
    qint64 AddUtf8(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units);
    // The same for ASCII alone: it stops a little before the first byte
    // beyond ASCII.
    qint64 AddAscii(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units);
    // Whether the processor can (AVX2), and the bytes are to be counted so
    // (SetCountsUtf8).
    static bool CountsUtf8();
    // Lets the byte counting use AVX2 where the processor has it (the
    // default), or not: a test counts the same text both ways.
    static void SetCountsUtf8(bool allowed);
    // Adds the tables into counts and empties them.
    void FlushInto(TCodeCounts &counts);
    // Forgets what was added since the last flush.
    void Discard();

private:
    void flush(TCodeCounts *into);
    qint64 addBytes(const unsigned char *b, qint64 n, char16_t &prev, qint64 &units,
                    bool asciiOnly);
    // Spills the tables before n more units could overflow them.
    void makeRoomFor(quint64 n);
    struct Tables;
    std::unique_ptr<Tables> t;
};

// A tally of the bytes of 8-bit text whose code page turns every byte into
// one unit of its own, whatever stands around it: bytes are counted as they
// are and turned into units once per distinct byte when flushed. Byte 0
// ends the text, CR (0x0D) and LF (0x0A) are the units CR and LF.
class TByteTally {
public:
    TByteTally();
    ~TByteTally();
    // Counts bytes up to the first zero byte; returns how many were taken.
    // prev is the unit before b[0] and becomes the last one counted.
    qint64 Add(const unsigned char *b, qint64 n, char16_t &prev);
    // Adds the counts, each byte as the unit units[byte], into counts and
    // empties the tally.
    void FlushInto(TCodeCounts &counts, const char16_t *units);

private:
    void fold();
    struct Tables;
    std::unique_ptr<Tables> t;
};

// The unit of every byte of a code page (CP_ACP: the ANSI code page as it
// is now), or nullptr when the page does not turn every byte into one unit
// regardless of its neighbours (double-byte and multi-byte pages), or when
// another byte than 0, LF or CR decodes to U+0000, LF or CR. Worked out
// once per page.
const char16_t *SingleByteUnits(int codePage);

enum class TTextKind { Ansi, Utf8, Utf16LE, Utf16BE };

enum class TOutcome {
    Counted,   // read to its end (or to a zero unit)
    Stopped,   // the caller stopped it; what was read is counted
    Skipped,   // 8-bit text with a zero byte among its first three bytes
    Empty,     // no bytes
    Failed,    // a read error
};

// Reads up to max bytes into buffer; 0 at the end, -1 on an error.
using TReadProc = std::function<qint64(char *buffer, qint64 max)>;
// Called after each block; true stops the count.
using TBlockProc = std::function<bool()>;

// Analyses one text:
//   - a UTF-8 signature: UTF-8 from the first byte (the signature counts as
//     U+FEFF); invalid bytes count as U+FFFD;
//   - a UTF-16 byte-order mark: UTF-16 in that order from the unit after it;
//   - otherwise, unless a zero byte stands among its first three bytes (then
//     it is skipped): UTF-8 when its first character beyond ASCII is a valid
//     UTF-8 sequence (the judgement of the file content check), else 8-bit
//     text in the ANSI code page; pure ASCII counts as 8-bit text.
// Decoding ends at the first zero unit or at the end. With a header text,
// everything before its first occurrence and that occurrence's first
// character are left uncounted; a text without it is counted whole.
// The shown text is the first MaxShownUnits units of what is counted.
class TTextAnalyser {
public:
    static constexpr qint64 BlockSize = 256 * 1024;
    // The most of a text kept to be shown (8 MB), which the Source Text page
    // lays out in less than a second.
    static constexpr qint64 MaxShownUnits = 4 * 1024 * 1024;

    TTextAnalyser();
    ~TTextAnalyser();

    TOutcome Analyse(const TReadProc &read, const QString &header, TCodeCounts &counts,
                     const TBlockProc &afterBlock = {});

    // The most of a text kept to be shown: MaxShownUnits unless set. What
    // lies past it is counted from its bytes where it can be; with 0 a text
    // is so counted from its first byte (a test runs both ways of counting
    // over a short text).
    void SetShownLimit(qint64 units) { shownLimit_ = std::clamp<qint64>(units, 0, MaxShownUnits); }

    TTextKind Kind() const { return kind_; }
    // The units counted of the last text, of which Shown holds the first.
    qint64 Units() const { return textUnits_; }
    QString Shown() const { return shown_; }
    // Hands the shown text over to into and takes into's string as the
    // buffer of the next text, so that a count of many texts reuses two
    // strings instead of allocating one per text.
    void TakeShown(QString &into) { shown_.swap(into); }

private:
    struct Cut;
    // Counts decoded units; false once a zero unit ends the text.
    bool take(const char16_t *u, qint64 n, Cut *cut);
    // Adds units to the shown text, up to MaxShownUnits.
    void show(const char16_t *u, qint64 n);
    // Counts the UTF-8 bytes from begin to end, past the shown text and the
    // header: well-formed runs straight from the bytes, what they stop at
    // through the decoder. False once a zero unit ends the text.
    bool countUtf8(const char *bytes, qint64 begin, qint64 end, bool last,
                   qvcodepages::StreamDecoder &decoder);

    // One set of buffers for every text the analyser reads.
    std::unique_ptr<char[]> bytes_;
    std::unique_ptr<char16_t[]> units_;
    TUnitTally tally_;
    TByteTally byteTally_;
    TTextKind kind_ = TTextKind::Ansi;
    QString shown_;
    char16_t prev_ = 0;
    qint64 textUnits_ = 0;
    qint64 shownLimit_ = MaxShownUnits;
    bool decoderHolds_ = false;  // the decoder may hold the start of a character
};

}  // namespace glyph_counter
