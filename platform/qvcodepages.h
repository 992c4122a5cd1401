#pragma once
// Code pages: the system's "ANSI code page" setting and conversion of 8-bit
// text to and from UTF-16 for any Windows code page number.
//
// Conversions go through ICU converters; the Windows code pages ICU has no
// table for (Johab 1361, ASMO-708) and the DOS pages (437, 850, 866...), for
// which ICU has IBM's tables rather than Windows', go through glibc iconv. Bytes that are
// not valid in the code page become U+FFFD; characters the code page cannot
// hold become '?'. Converters are cached per thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>

namespace qvcodepages {

// Code page numbers with a meaning of their own.
enum : int {
    CP_ACP = 0,        // the ANSI code page setting
    CP_UTF16LE = 1200,
    CP_UTF16BE = 1201,
    CP_UTF8 = 65001,
};

// The system's ANSI code page: until a program sets another, the page of the
// user's locale (AnsiCodePageOfLocaleName of the first of LC_ALL, LC_CTYPE
// and LANG that is set), read when the library is loaded.
int AnsiCodePage();
// Sets the ANSI code page; false (and no change) when the page is not
// available for conversion.
bool SetAnsiCodePage(int codePage);

// True when text in this code page can be converted (CP_ACP counts).
bool IsCodePageAvailable(int codePage);

// 8-bit text in the code page (CP_ACP: the ANSI code page) as UTF-16. A code
// page that cannot be converted decodes as Latin-1.
QString ToUnicode(const QByteArray &bytes, int codePage = CP_ACP);
QString ToUnicode(const char *bytes, qint64 length, int codePage = CP_ACP);

// Text of unknown encoding: how the suite tells the encoding of a text that
// carries no declaration of it (user lists, plain-text lists of files and
// the like). A signature at the start decides: EF BB BF is UTF-8, FF FE
// UTF-16 little-endian, FE FF UTF-16 big-endian. Text without one is UTF-8
// when its first byte beyond ASCII starts a valid UTF-8 sequence (most text
// on Linux is UTF-8 without a signature, and 8-bit text in a Windows code
// page almost never forms one); otherwise, and for pure ASCII, which reads
// the same either way, it is 8-bit text in the caller's code page.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The length of a signature at the start of the bytes (3 for UTF-8, 2 for
// UTF-16 of either order), 0 when there is none; *encoding gets the
// encoding it names (Ansi when there is none).
int TextSignature(const char *bytes, qint64 length, TextEncoding *encoding = nullptr);

// The encoding of text without a signature: Utf8 or Ansi, judged by its
// first byte beyond ASCII as above. A sequence that is ill-formed or cut
// off by the end of the bytes makes it Ansi.
TextEncoding UnsignedTextEncoding(const char *bytes, qint64 length);

// The length of the well-formed UTF-8 sequence that starts at bytes (2 to
// 4), or 0 when it is ill-formed (an overlong form, an encoded surrogate, a
// code point above U+10FFFF, a stray continuation byte) or runs past length.
int Utf8SequenceLength(const char *bytes, qint64 length);

// A whole text of unknown encoding as UTF-16, the signature dropped; 8-bit
// text is read in codePage (CP_ACP: the ANSI code page). An odd last byte
// of UTF-16 text is not part of the text; bytes not valid in the encoding
// become U+FFFD, as in ToUnicode. *encoding gets the encoding used.
QString DecodeText(const QByteArray &bytes, int codePage = CP_ACP,
                   TextEncoding *encoding = nullptr);

// UTF-16 text as bytes in the code page (CP_ACP: the ANSI code page).
// Characters the page cannot hold become '?'. A code page that cannot be
// converted encodes as Latin-1 ('?' above U+00FF).
QByteArray FromUnicode(const QString &text, int codePage = CP_ACP);

// Decodes text that arrives in pieces (a file read in blocks): a character
// whose bytes are split between two pieces comes out whole, whatever the
// code page (double-byte pages, UTF-8, UTF-16). Bytes that are not valid
// become U+FFFD, as in ToUnicode; an incomplete character at the very end
// becomes U+FFFD when the last piece is marked. UTF-16 pages (1200, 1201)
// pass every unit as it is, lone surrogates included.
class StreamDecoder {
public:
    // CP_ACP: the ANSI code page as it is now. A page that cannot be
    // converted decodes as Latin-1.
    explicit StreamDecoder(int codePage = CP_ACP);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder &) = delete;
    StreamDecoder &operator=(const StreamDecoder &) = delete;

    // The room out must have for a piece of length bytes.
    static qint64 MaxUnits(qint64 length) { return 2 * length + 8; }
    // Decodes the next piece into out (room for MaxUnits(length) units);
    // returns the number of units written.
    qint64 Decode(const char *bytes, qint64 length, char16_t *out, bool last = false);
    // Forgets a character begun in the previous piece.
    void Reset();
    int CodePage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The ANSI code page Windows assigns to a locale id (by its primary
// language, and for Chinese, Serbian, Bosnian, Azeri and Uzbek its
// sub-language). Locales whose script has no ANSI code page, and the
// neutral and default ids, give the ANSI code page setting.
int AnsiCodePageOfLocale(std::uint32_t lcid);

// The ANSI code page of a POSIX locale name ("ru_RU.UTF-8", "zh_TW.Big5",
// "sr_RS@latin", "C"): that of its locale id (ICU's for the language, the
// script its modifier names and the territory) by the same table as
// AnsiCodePageOfLocale; Chinese without a territory, languages with no
// page of their own or no id, "C", "POSIX" and an empty name give 1252.
int AnsiCodePageOfLocaleName(std::string_view name);

// Whether a run of bytes looks like UTF-16 little-endian text without a
// byte-order mark. The rule, in order:
//   1. The length must be even and at least 2.
//   2. A leading FF FE (the byte-order mark) accepts; a leading FE FE or
//      FE FF (big-endian) refuses.
//   3. Text of Latin script in UTF-16 has a zero high byte in most units,
//      while 8-bit text has (almost) no zero bytes: at least a quarter of
//      the 16-bit units must have a zero high byte and a non-zero low byte,
//      and no more than an eighth may have a zero low byte and a non-zero
//      high byte (that pattern is big-endian text).
//   4. Read as UTF-16 little-endian, the units must be well formed: no
//      unpaired surrogate, no U+FFFE or U+FFFF, and no U+0000 except as
//      trailing padding.
// Text entirely outside Latin-1 (CJK, for instance) is therefore recognised
// only with a byte-order mark.
bool IsTextUnicode(const char *bytes, qint64 length);

// The same test fed piece by piece, for a file read in blocks: after the
// last piece, accepts() answers what IsTextUnicode answers for all the bytes
// at once. Pieces may be of any length (a unit may straddle two).
class TextUnicodeTest {
public:
    void add(const char *bytes, qint64 length);
    bool accepts() const;
    // True once no further bytes can make the test accept.
    bool refused() const;

private:
    void addUnit(char16_t u);
    void addUnits(const unsigned char *b, qint64 units);

    qint64 length_ = 0;      // bytes so far
    qint64 units_ = 0;       // whole units so far
    qint64 nonZeroEnd_ = 0;  // units up to the last one that is not U+0000
    qint64 latin_ = 0;       // units with a zero high byte and a non-zero low byte
    qint64 reversed_ = 0;    // units with a zero low byte and a non-zero high byte
    unsigned char first_[2] = {0, 0};
    int carry_ = -1;             // the low byte of a unit still missing its high byte
    bool zeroPending_ = false;   // U+0000 met after the last other unit
    bool highPending_ = false;   // the last other unit was a high surrogate
    bool malformed_ = false;     // a unit that no padding can excuse
};

}  // namespace qvcodepages
