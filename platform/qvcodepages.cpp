#include "qvcodepages.h"
#include "qvutf8blocks.h"

#include <unicode/ucnv.h>
#include <unicode/uloc.h>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvcodepages {

namespace {

// The page of the user's locale, as the C library picks the locale's
// character type: LC_ALL, else LC_CTYPE, else LANG.
int localeAnsiCodePage()
{
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(variable); value && *value)
            return AnsiCodePageOfLocaleName(value);
    return 1252;
}

}  // namespace

// The setting exists once in a process: its library is shared, and every
// library that converts text links it. Every program starts with the page of
// the user's locale.
std::atomic<int> ansiCodePageSetting{localeAnsiCodePage()};

namespace {

// Code pages whose ICU or iconv name is not formed from the number.
struct NamedPage {
    int codePage;
    const char *icuName;    // nullptr: ICU has no table for it
    const char *iconvName;  // nullptr: only ICU
};
constexpr NamedPage kNamedPages[] = {
    {708, nullptr, "ASMO-708"},
    // The DOS (OEM) pages: ICU's tables are IBM's, glibc's follow Windows.
    {437, nullptr, "CP437"}, {737, nullptr, "CP737"}, {775, nullptr, "CP775"},
    {850, nullptr, "CP850"}, {852, nullptr, "CP852"}, {855, nullptr, "CP855"},
    {857, nullptr, "CP857"}, {858, nullptr, "CP858"}, {860, nullptr, "CP860"},
    {861, nullptr, "CP861"}, {862, nullptr, "CP862"}, {863, nullptr, "CP863"},
    {864, nullptr, "CP864"}, {865, nullptr, "CP865"}, {866, nullptr, "CP866"},
    {869, nullptr, "CP869"},
    {1361, nullptr, "JOHAB"},
    {CP_UTF16LE, "UTF-16LE", nullptr},
    {CP_UTF16BE, "UTF-16BE", nullptr},
    {12000, "UTF-32LE", nullptr},
    {12001, "UTF-32BE", nullptr},
    {CP_UTF8, "UTF-8", nullptr},
    {20127, "US-ASCII", nullptr},
    {20866, "KOI8-R", nullptr},
    {21866, "KOI8-U", nullptr},
    {20932, "EUC-JP", nullptr},
    {51932, "EUC-JP", nullptr},
    {51949, "EUC-KR", nullptr},
    {54936, "GB18030", nullptr},
    {50220, "ISO-2022-JP", nullptr},
    {50221, "ISO-2022-JP-1", nullptr},
    {50222, "ISO-2022-JP-2", nullptr},
    {50225, "ISO-2022-KR", nullptr},
    {52936, "HZ-GB-2312", nullptr},
};

// True when no character of text is above 127 (one pass without branches,
// which the compiler runs several characters at a time).
bool AllAscii(const QString &text)
{
    const char16_t *p = QStringView(text).utf16();
    const char16_t *const end = p + text.size();
    char16_t any = 0;
    for (; p < end; ++p)
        any |= *p;
    return any < 0x80;
}

}  // namespace

// One cached converter: ICU when it has the page, else iconv descriptors.
// Outside the unit's anonymous namespace: the streamed decoder holds one.
class Converter
{
public:
    static Converter *forPage(int codePage)
    {
        thread_local std::map<int, std::unique_ptr<Converter>> cache;
        auto it = cache.find(codePage);
        if (it == cache.end())
            it = cache.emplace(codePage, open(codePage)).first;
        return it->second.get();
    }

    ~Converter()
    {
        if (icu_)
            ucnv_close(icu_);
        if (toU_ != iconv_t(-1))
            iconv_close(toU_);
        if (fromU_ != iconv_t(-1))
            iconv_close(fromU_);
    }

    QString toUnicode(const char *bytes, qint64 length)
    {
        return icu_ ? icuToUnicode(bytes, length) : iconvToUnicode(bytes, length);
    }

    QByteArray fromUnicode(const QString &text)
    {
        // ASCII text on a page that writes ASCII as itself needs no converter.
        if (KeepsAscii() && AllAscii(text))
            return text.toLatin1();
        return convertFromUnicode(text);
    }

    // Streamed decoding: the converter keeps a character split between
    // pieces (ICU in its own state, iconv in pending_).
    qint64 toUnicodeStream(const char *bytes, qint64 length, char16_t *out, qint64 room, bool last)
    {
        return icu_ ? icuStream(bytes, length, out, room, last)
                    : iconvStream(bytes, length, out, room, last);
    }

    void resetStream()
    {
        if (icu_)
            ucnv_resetToUnicode(icu_);
        else
            iconv(toU_, nullptr, nullptr, nullptr, nullptr);
        pending_.clear();
    }

    // A converter of its own (not the cached one), for a stream's state.
    static std::unique_ptr<Converter> open(int codePage)
    {
        std::string icuName, iconvName;
        bool named = false;
        for (const NamedPage &p : kNamedPages) {
            if (p.codePage == codePage) {
                named = true;
                icuName = p.icuName ? p.icuName : "";
                iconvName = p.iconvName ? p.iconvName : "";
            }
        }
        std::unique_ptr<Converter> c(new Converter);
        std::vector<std::string> icuTries, fallbackTries;
        if (named) {
            if (!icuName.empty())
                icuTries.push_back(icuName);
        } else if (codePage >= 28591 && codePage <= 28606) {
            icuTries.push_back("ISO-8859-" + std::to_string(codePage - 28590));
        } else if (codePage > 0 && codePage < 65536) {
            const std::string n = std::to_string(codePage);
            // ICU's tables under "cp" and "ibm" names are IBM's, which differ
            // from Windows' in places: glibc's CP tables come first.
            icuTries = {"windows-" + n};
            iconvName = "CP" + n;
            fallbackTries = {"cp" + n, "ibm-" + n};
        }
        if (c->openIcu(icuTries))
            return c;
        if (!iconvName.empty()) {
            c->toU_ = iconv_open("UTF-16LE", iconvName.c_str());
            c->fromU_ = iconv_open(iconvName.c_str(), "UTF-16LE");
            if (c->toU_ != iconv_t(-1) && c->fromU_ != iconv_t(-1))
                return c;
        }
        if (c->openIcu(fallbackTries))
            return c;
        return nullptr;
    }

private:
    Converter() = default;

    QByteArray convertFromUnicode(const QString &text)
    {
        return icu_ ? icuFromUnicode(text) : iconvFromUnicode(text);
    }

    // True when the page writes every ASCII character as its own byte;
    // found out on the first text converted.
    bool KeepsAscii()
    {
        if (keepsAscii_ < 0) {
            QString ascii(128, Qt::Uninitialized);
            for (int c = 0; c < 128; ++c)
                ascii[c] = QChar(char16_t(c));
            keepsAscii_ = convertFromUnicode(ascii) == ascii.toLatin1() ? 1 : 0;
        }
        return keepsAscii_ == 1;
    }

    qint64 icuStream(const char *bytes, qint64 length, char16_t *out, qint64 room, bool last)
    {
        UChar *target = reinterpret_cast<UChar *>(out);
        UChar *const targetLimit = target + room;
        const char *source = bytes;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(icu_, &target, targetLimit, &source, bytes + length, nullptr, last, &err);
        return target - reinterpret_cast<UChar *>(out);
    }

    qint64 iconvStream(const char *bytes, qint64 length, char16_t *out, qint64 room, bool last)
    {
        // Bytes kept from the previous piece go first.
        std::string joined;
        char *in = const_cast<char *>(bytes);
        size_t inLeft = size_t(length);
        if (!pending_.empty()) {
            joined = pending_ + std::string(bytes, size_t(length));
            pending_.clear();
            in = joined.data();
            inLeft = joined.size();
        }
        char *outp = reinterpret_cast<char *>(out);
        size_t outLeft = size_t(room) * 2;
        while (inLeft > 0) {
            if (iconv(toU_, &in, &inLeft, &outp, &outLeft) != size_t(-1))
                break;
            if (errno == EINVAL && !last) {
                pending_.assign(in, inLeft);  // completed by the next piece
                break;
            }
            if (errno == E2BIG || outLeft < 2)
                break;
            // An invalid or incomplete sequence: one U+FFFD, skip one byte.
            const char16_t bad = 0xFFFD;
            std::memcpy(outp, &bad, 2);
            outp += 2;
            outLeft -= 2;
            ++in;
            --inLeft;
            iconv(toU_, nullptr, nullptr, nullptr, nullptr);
        }
        return (outp - reinterpret_cast<char *>(out)) / 2;
    }

    // Opens the first ICU converter of the names; this or nullptr.
    Converter *openIcu(const std::vector<std::string> &names)
    {
        for (const std::string &name : names) {
            UErrorCode err = U_ZERO_ERROR;
            UConverter *cnv = ucnv_open(name.c_str(), &err);
            if (U_SUCCESS(err) && cnv) {
                icu_ = cnv;
                // Windows puts '?' for a character the page lacks.
                UErrorCode subErr = U_ZERO_ERROR;
                ucnv_setSubstChars(cnv, "?", 1, &subErr);
                return this;
            }
        }
        return nullptr;
    }

    QString icuToUnicode(const char *bytes, qint64 length)
    {
        ucnv_resetToUnicode(icu_);
        QString out;
        out.resize(length + 1);  // no page gives more units than bytes (+ flush)
        UChar *target = reinterpret_cast<UChar *>(out.data());
        UChar *const targetLimit = target + out.size();
        const char *source = bytes;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_toUnicode(icu_, &target, targetLimit, &source, bytes + length, nullptr, true, &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // A page with more units than bytes: fall back to the sizing call.
            err = U_ZERO_ERROR;
            ucnv_resetToUnicode(icu_);
            const int32_t need = ucnv_toUChars(icu_, nullptr, 0, bytes, int32_t(length), &err);
            out.resize(need);
            err = U_ZERO_ERROR;
            ucnv_toUChars(icu_, reinterpret_cast<UChar *>(out.data()), need, bytes,
                          int32_t(length), &err);
            return out;
        }
        out.resize(target - reinterpret_cast<UChar *>(out.data()));
        return out;
    }

    QByteArray icuFromUnicode(const QString &text)
    {
        ucnv_resetFromUnicode(icu_);
        QByteArray out;
        const qint64 maxBytes = UCNV_GET_MAX_BYTES_FOR_STRING(qint64(text.size()), ucnv_getMaxCharSize(icu_));
        out.resize(maxBytes);
        char *target = out.data();
        const UChar *source = reinterpret_cast<const UChar *>(text.constData());
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(icu_, &target, out.data() + out.size(), &source, source + text.size(),
                         nullptr, true, &err);
        out.resize(U_SUCCESS(err) ? target - out.data() : 0);
        return out;
    }

    QString iconvToUnicode(const char *bytes, qint64 length)
    {
        resetStream();
        QString out;
        out.resize(length * 2 + 2);  // two units per byte is the most
        out.resize(iconvStream(bytes, length, reinterpret_cast<char16_t *>(out.data()), out.size(), true));
        return out;
    }

    QByteArray iconvFromUnicode(const QString &text)
    {
        iconv(fromU_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(qint64(text.size()) * 4 + 8);
        char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
        size_t inLeft = size_t(text.size()) * 2;
        char *outp = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            if (iconv(fromU_, &in, &inLeft, &outp, &outLeft) != size_t(-1))
                break;
            if (errno == E2BIG || outLeft < 1)
                break;
            // A character the page lacks (or a lone surrogate): one '?'.
            *outp++ = '?';
            --outLeft;
            char16_t unit;
            std::memcpy(&unit, in, 2);
            const size_t skip = (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) ? 4 : 2;
            in += skip;
            inLeft -= skip;
            iconv(fromU_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(outp - out.data());
        return out;
    }

    UConverter *icu_ = nullptr;
    std::string pending_;
    iconv_t toU_ = iconv_t(-1);
    iconv_t fromU_ = iconv_t(-1);
    int keepsAscii_ = -1;  // -1 not known yet
};

namespace {

Converter *converterFor(int codePage)
{
    return Converter::forPage(codePage == CP_ACP ? AnsiCodePage() : codePage);
}

}  // namespace

// ---- streamed decoding ----------------------------------------------------------

struct StreamDecoder::Impl {
    int codePage = 0;
    std::unique_ptr<Converter> converter;  // null for UTF-16 and for Latin-1
    int carry = -1;                        // UTF-16: a unit's first byte
    bool utf8Held = false;                 // UTF-8: the converter may hold a sequence
};

StreamDecoder::StreamDecoder(int codePage) : d(std::make_unique<Impl>())
{
    d->codePage = codePage == CP_ACP ? AnsiCodePage() : codePage;
    if (d->codePage != CP_UTF16LE && d->codePage != CP_UTF16BE)
        d->converter = Converter::open(d->codePage);
}

StreamDecoder::~StreamDecoder() = default;

int StreamDecoder::CodePage() const { return d->codePage; }

void StreamDecoder::Reset()
{
    d->carry = -1;
    d->utf8Held = false;
    if (d->converter)
        d->converter->resetStream();
}

qint64 StreamDecoder::Decode(const char *bytes, qint64 length, char16_t *out, bool last)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (d->codePage == CP_UTF16LE || d->codePage == CP_UTF16BE) {
        const bool big = d->codePage == CP_UTF16BE;
        qint64 n = 0, i = 0;
        auto unit = [big](unsigned first, unsigned second) {
            return char16_t(big ? (first << 8) | second : first | (second << 8));
        };
        if (d->carry >= 0 && length > 0) {
            out[n++] = unit(unsigned(d->carry), b[0]);
            d->carry = -1;
            i = 1;
        }
        const qint64 units = (length - i) / 2;
        if (!big) {
            std::memcpy(out + n, b + i, size_t(units) * 2);
        } else {
            for (qint64 k = 0; k < units; ++k)
                out[n + k] = unit(b[i + 2 * k], b[i + 2 * k + 1]);
        }
        n += units;
        i += units * 2;
        if (i < length)
            d->carry = b[i];
        if (last && d->carry >= 0) {
            out[n++] = 0xFFFD;
            d->carry = -1;
        }
        return n;
    }
    if (!d->converter) {
        for (qint64 k = 0; k < length; ++k)
            out[k] = b[k];
        return length;
    }
    const qint64 room = MaxUnits(length);
    if (d->codePage != CP_UTF8)
        return d->converter->toUnicodeStream(bytes, length, out, room, last);
    // UTF-8: ASCII and well-formed sequences are decoded here; the converter
    // sees only what is left: a sequence split between two pieces (it keeps
    // the start for the next piece) and ill-formed bytes, which it turns into
    // U+FFFD. Ill-formed bytes go with the ASCII byte that ends them, so a
    // sequence cut short becomes U+FFFD before that byte.
    qint64 n = 0, i = 0;
    while (i < length) {
        if (d->utf8Held) {
            qint64 j = i;
            while (j < length && b[j] >= 0x80)
                ++j;
            const bool endsInPiece = j < length;
            if (endsInPiece)
                ++j;
            n += d->converter->toUnicodeStream(bytes + i, j - i, out + n, room - n, false);
            d->utf8Held = !endsInPiece;
            i = j;
            continue;
        }
        if (length - i >= 16) {
            qint64 units = 0;
            i += detail::DecodeUtf8Blocks(b + i, length - i, out + n, &units);
            n += units;
        }
        while (i + 8 <= length) {
            std::uint64_t word;
            std::memcpy(&word, b + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 8; ++k)
                out[n + k] = b[i + k];
            n += 8;
            i += 8;
        }
        while (i < length && b[i] < 0x80)
            out[n++] = b[i++];
        if (i == length)
            break;
        // Two-byte sequences (Latin, Greek, Cyrillic...) are the most common.
        if (b[i] >= 0xC2 && b[i] <= 0xDF && i + 1 < length && (b[i + 1] & 0xC0) == 0x80) {
            out[n++] = char16_t(((b[i] & 0x1F) << 6) | (b[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        const int length8 = Utf8SequenceLength(bytes + i, length - i);
        if (length8 > 0) {
            char32_t c = b[i] & (0x7F >> length8);
            for (int k = 1; k < length8; ++k)
                c = (c << 6) | (b[i + k] & 0x3F);
            if (c >= 0x10000) {
                out[n++] = char16_t(0xD7C0 + (c >> 10));
                out[n++] = char16_t(0xDC00 | (c & 0x3FF));
            } else {
                out[n++] = char16_t(c);
            }
            i += length8;
            // Supplementary characters come in runs (emoji, rare ideographs,
            // historic scripts) that the block decoder stops at one by one:
            // such a run, with a few ASCII bytes between its characters, is
            // decoded here.
            auto fourBytes = [b, length](qint64 at) {
                if (length - at < 4 || b[at] < 0xF0 || b[at] > 0xF4)
                    return false;
                const unsigned char lo = b[at] == 0xF0 ? 0x90 : 0x80, hi = b[at] == 0xF4 ? 0x8F : 0xBF;
                return b[at + 1] >= lo && b[at + 1] <= hi && (b[at + 2] & 0xC0) == 0x80 &&
                       (b[at + 3] & 0xC0) == 0x80;
            };
            for (int ascii = 0; length8 == 4 && i < length;) {
                if (b[i] < 0x80 && ascii < 8) {
                    out[n++] = b[i++];
                    ++ascii;
                } else if (fourBytes(i)) {
                    c = (char32_t(b[i] & 0x07) << 18) | (char32_t(b[i + 1] & 0x3F) << 12) |
                        (char32_t(b[i + 2] & 0x3F) << 6) | char32_t(b[i + 3] & 0x3F);
                    out[n++] = char16_t(0xD7C0 + (c >> 10));
                    out[n++] = char16_t(0xDC00 | (c & 0x3FF));
                    i += 4;
                    ascii = 0;
                } else {
                    break;
                }
            }
        } else {
            d->utf8Held = true;  // the converter takes it from here
        }
    }
    if (last) {
        n += d->converter->toUnicodeStream(bytes + length, 0, out + n, room - n, true);
        d->utf8Held = false;
    }
    return n;
}

// ---- text of unknown encoding -------------------------------------------------

int Utf8SequenceLength(const char *bytes, qint64 length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char b0 = p[0];
    auto cont = [&](int k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return k < length && p[k] >= lo && p[k] <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

int TextSignature(const char *bytes, qint64 length, TextEncoding *encoding)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    TextEncoding found = TextEncoding::Ansi;
    int size = 0;
    if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        found = TextEncoding::Utf8;
        size = 3;
    } else if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        found = TextEncoding::Utf16LE;
        size = 2;
    } else if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        found = TextEncoding::Utf16BE;
        size = 2;
    }
    if (encoding)
        *encoding = found;
    return size;
}

TextEncoding UnsignedTextEncoding(const char *bytes, qint64 length)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, b + i, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < length && b[i] < 0x80)
        ++i;
    return i < length && Utf8SequenceLength(bytes + i, length - i) > 0 ? TextEncoding::Utf8
                                                                        : TextEncoding::Ansi;
}

QString DecodeText(const QByteArray &bytes, int codePage, TextEncoding *encoding)
{
    TextEncoding kind = TextEncoding::Ansi;
    const int skip = TextSignature(bytes.constData(), bytes.size(), &kind);
    const char *text = bytes.constData() + skip;
    const qint64 length = bytes.size() - skip;
    if (skip == 0)
        kind = UnsignedTextEncoding(text, length);
    if (encoding)
        *encoding = kind;
    switch (kind) {
    case TextEncoding::Utf8:
        return ToUnicode(text, length, CP_UTF8);
    case TextEncoding::Utf16LE:
        return ToUnicode(text, length & ~qint64(1), CP_UTF16LE);
    case TextEncoding::Utf16BE:
        return ToUnicode(text, length & ~qint64(1), CP_UTF16BE);
    case TextEncoding::Ansi:
        break;
    }
    return ToUnicode(text, length, codePage);
}

int AnsiCodePage() { return ansiCodePageSetting.load(); }

bool SetAnsiCodePage(int codePage)
{
    if (codePage == CP_ACP || !Converter::forPage(codePage))
        return false;
    ansiCodePageSetting = codePage;
    return true;
}

bool IsCodePageAvailable(int codePage) { return converterFor(codePage) != nullptr; }

QString ToUnicode(const char *bytes, qint64 length, int codePage)
{
    if (length <= 0)
        return {};
    if (Converter *c = converterFor(codePage))
        return c->toUnicode(bytes, length);
    return QString::fromLatin1(bytes, length);
}

QString ToUnicode(const QByteArray &bytes, int codePage)
{
    return ToUnicode(bytes.constData(), bytes.size(), codePage);
}

QByteArray FromUnicode(const QString &text, int codePage)
{
    if (text.isEmpty())
        return {};
    if (Converter *c = converterFor(codePage))
        return c->fromUnicode(text);
    QByteArray out(text.size(), '?');
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() < 0x100)
            out[i] = char(text[i].unicode());
    return out;
}

namespace {

// The one table of the pages of languages: the ANSI code page Windows gives
// a locale id; 0 for the neutral and default ids and for languages whose
// scripts have no ANSI code page.
int pageOfLanguage(std::uint32_t lcid)
{
    const std::uint32_t langId = lcid & 0xFFFF;
    const std::uint32_t primary = langId & 0x3FF;
    switch (primary) {
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: case 0x3F: case 0x40:
    case 0x44: case 0x50: case 0x28: case 0x6D: case 0x85:
        return 1251;  // Bulgarian, Russian, Ukrainian, Belarusian, Macedonian, Kazakh,
                      // Kyrgyz, Tatar, Mongolian, Tajik, Bashkir, Sakha
    case 0x1A:        // Croatian, Bosnian and Serbian share a primary id
        return (langId == 0x0C1A || langId == 0x1C1A || langId == 0x201A || langId == 0x281A ||
                langId == 0x301A || langId == 0x641A || langId == 0x6C1A)
                   ? 1251
                   : 1250;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x24: case 0x1C:
    case 0x2E: case 0x42:
        return 1250;  // Czech, Hungarian, Polish, Romanian, Slovak, Slovenian, Albanian,
                      // Sorbian, Turkmen
    case 0x08: return 1253;                      // Greek
    case 0x1F: case 0x2C: case 0x43: return (langId == 0x082C || langId == 0x0843) ? 1251 : 1254;
    case 0x0D: return 1255;                      // Hebrew
    case 0x01: case 0x29: case 0x20: case 0x8C: case 0x92: case 0x80:
        return 1256;                             // Arabic, Persian, Urdu, Dari, Kurdish, Uyghur
    case 0x25: case 0x26: case 0x27: return 1257;  // Estonian, Latvian, Lithuanian
    case 0x2A: return 1258;                      // Vietnamese
    case 0x1E: return 874;                       // Thai
    case 0x11: return 932;                       // Japanese
    case 0x12: return 949;                       // Korean
    case 0x04:                                   // Chinese
        return (langId == 0x0804 || langId == 0x1004) ? 936 : 950;
    case 0x00: return 0;                         // neutral, user and system default
    // Languages whose scripts have no ANSI code page.
    case 0x2B: case 0x37: case 0x39: case 0x45: case 0x46: case 0x47: case 0x48:
    case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x4D: case 0x4E: case 0x4F:
    case 0x57: case 0x5A: case 0x5B: case 0x61: case 0x65:
        return 0;
    default: return 1252;
    }
}

// The parts of a POSIX locale name: language_territory.encoding@modifier.
struct LocaleName {
    std::string_view language, territory, modifier;
};

LocaleName parseLocaleName(std::string_view name)
{
    LocaleName n;
    n.language = name.substr(0, name.find_first_of("_.@"));
    if (name.size() > n.language.size() && name[n.language.size()] == '_') {
        n.territory = name.substr(n.language.size() + 1);
        n.territory = n.territory.substr(0, n.territory.find_first_of(".@"));
    }
    if (const size_t at = name.find('@'); at != std::string_view::npos)
        n.modifier = name.substr(at + 1);
    return n;
}

// The locale id of a locale name, by ICU's map of locale names to ids; 0
// when it names none.
std::uint32_t lcidOf(const LocaleName &n)
{
    // The script: as a modifier names it; else, for the languages written in
    // two, the one the system's locale of that language uses (Serbian in
    // Cyrillic, Uzbek in Latin), where ICU's map takes the other.
    const std::string_view script = n.modifier == "latin"      ? "Latn"
                                    : n.modifier == "cyrillic" ? "Cyrl"
                                    : n.language == "sr"       ? "Cyrl"
                                    : n.language == "uz"       ? "Latn"
                                                               : "";
    // ICU names Dari by the Persian it is.
    std::string id(n.language == "prs" ? std::string_view("fa") : n.language);
    for (const std::string_view part : {script, n.territory})
        if (!part.empty())
            id.append("_").append(part);
    return uloc_getLCID(id.c_str());
}

}  // namespace

int AnsiCodePageOfLocale(std::uint32_t lcid)
{
    const int page = pageOfLanguage(lcid);
    return page ? page : AnsiCodePage();
}

int AnsiCodePageOfLocaleName(std::string_view name)
{
    const LocaleName n = parseLocaleName(name);
    // Chinese is written in two pages: only the territory decides.
    if (n.language == "zh" && n.territory.empty())
        return 1252;
    const int page = pageOfLanguage(lcidOf(n));
    return page ? page : 1252;
}

bool IsTextUnicode(const char *bytes, qint64 length)
{
    if (!bytes || length < 2 || length % 2 != 0)
        return false;
    TextUnicodeTest test;
    test.add(bytes, length);
    return test.accepts();
}

// One unit, in order. U+0000 is allowed only as trailing padding, so a zero
// unit followed by any other one is malformed; a high surrogate must be
// followed at once by a low one (padding does not complete it).
void TextUnicodeTest::addUnit(char16_t u)
{
    const unsigned lo = u & 0xFF, hi = u >> 8;
    ++units_;
    if (u == 0) {
        zeroPending_ = true;
        malformed_ |= highPending_;
        highPending_ = false;
        return;
    }
    malformed_ |= zeroPending_;
    zeroPending_ = false;
    nonZeroEnd_ = units_;
    latin_ += (hi == 0) & (lo != 0);
    reversed_ += (lo == 0) & (hi != 0);
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (highPending_) {
        malformed_ |= !low;
        highPending_ = false;
    } else {
        malformed_ |= low || u >= 0xFFFE;
        highPending_ = high;
    }
}

// Whole units in slices. 8-bit text, the common case, has no zero byte and
// no unit out of the ordinary: a pass over 64-bit words shows that and the
// slice only adds to the length. Otherwise a branch-free pass counts and
// looks for anything out of the ordinary (U+0000, a surrogate, U+FFFE or
// U+FFFF); only a slice that has one, or that follows an open surrogate or
// padding, goes unit by unit.
void TextUnicodeTest::addUnits(const unsigned char *b, qint64 units)
{
    constexpr qint64 kSlice = 4096;
    constexpr quint64 k01 = 0x0101010101010101ULL, k80 = 0x8080808080808080ULL;
    constexpr quint64 k7F = 0x7F7F7F7F7F7F7F7FULL, k28 = 0x2828282828282828ULL;
    constexpr quint64 kHighBytes = 0x8000800080008000ULL;  // the high byte of each unit
    static_assert(std::endian::native == std::endian::little, "units are read as little-endian words");
    for (qint64 start = 0; start < units; start += kSlice) {
        const qint64 count = std::min(kSlice, units - start);
        const unsigned char *p = b + 2 * start;
        if (count % 4 == 0 && !zeroPending_ && !highPending_) {
            quint64 zeroByte = 0, highByteD8 = 0;
            for (qint64 w = 0; w < count / 4; ++w) {
                quint64 x;
                std::memcpy(&x, p + 8 * w, 8);
                zeroByte |= (x - k01) & ~x & k80;
                // High bytes of D8 or more: the surrogates, U+FFFE, U+FFFF.
                highByteD8 |= ((x & k7F) + k28) & x & kHighBytes;
            }
            if (!zeroByte && !highByteD8) {
                units_ += count;
                nonZeroEnd_ = units_;
                continue;
            }
        }
        qint64 latin = 0, reversed = 0;
        unsigned special = 0;
        for (qint64 i = 0; i < count; ++i) {
            const unsigned lo = p[2 * i], hi = p[2 * i + 1];
            latin += (hi == 0) & (lo != 0);
            reversed += (lo == 0) & (hi != 0);
            special |= unsigned((lo | hi) == 0) | unsigned((hi & 0xF8) == 0xD8)
                       | unsigned(hi == 0xFF && lo >= 0xFE);
        }
        if (special || zeroPending_ || highPending_) {
            for (qint64 i = 0; i < count; ++i)
                addUnit(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
            continue;
        }
        units_ += count;
        nonZeroEnd_ = units_;
        latin_ += latin;
        reversed_ += reversed;
    }
}

void TextUnicodeTest::add(const char *bytes, qint64 length)
{
    if (!bytes || length <= 0)
        return;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    for (qint64 i = 0; i < length && length_ + i < 2; ++i)
        first_[length_ + i] = b[i];
    length_ += length;
    if (carry_ >= 0) {
        addUnit(char16_t(carry_ | (b[0] << 8)));
        carry_ = -1;
        ++b;
        --length;
    }
    addUnits(b, length / 2);
    if (length % 2)
        carry_ = b[length - 1];
}

bool TextUnicodeTest::refused() const
{
    if (length_ < 2 || (first_[0] == 0xFF && first_[1] == 0xFE))
        return false;
    return (first_[0] == 0xFE && (first_[1] == 0xFF || first_[1] == 0xFE)) || malformed_;
}

bool TextUnicodeTest::accepts() const
{
    if (length_ < 2 || length_ % 2 != 0)
        return false;
    // A leading FF FE (the byte-order mark) accepts; FE FE or FE FF refuses.
    if (first_[0] == 0xFF && first_[1] == 0xFE)
        return true;
    if (first_[0] == 0xFE && (first_[1] == 0xFF || first_[1] == 0xFE))
        return false;
    // Trailing U+0000 padding is left out of the judgement. Text with no zero
    // byte at all has no Latin units and fails the first count.
    const qint64 n = nonZeroEnd_;
    if (n == 0 || latin_ * 4 < n || reversed_ * 8 > n)
        return false;
    return !malformed_ && !highPending_;
}

}  // namespace qvcodepages
