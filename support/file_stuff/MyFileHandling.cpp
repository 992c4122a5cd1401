#include "MyFileHandling.h"

#include "MyFileStuffConst.h"
#include "UTF8_UNit.h"
#include "file_stuff_errors.h"
#include "Mykpsmall.h"
#include "qvcodepages.h"

#include <QFile>
#include "qvsavefile.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MyFileHandling {

namespace {

// The compound-file, Word 2 and zip signatures of the first four bytes.
TFileContentsSet binaryKind(const unsigned char *b)
{
    static const unsigned char compound[4] = {0xD0, 0xCF, 0x11, 0xE0};
    static const unsigned char word2[4] = {0xDB, 0xA5, 0x2D, 0x00};
    static const unsigned char zip[4] = {0x50, 0x4B, 0x03, 0x04};
    if (std::memcmp(b, compound, 4) == 0)
        return fcCompoundFile;
    if (std::memcmp(b, word2, 4) == 0)
        return fcWord2;
    if (std::memcmp(b, zip, 4) == 0)
        return fcZip;
    return 0;
}

// Whole-file judgement fed block by block, so a file is read in pieces (no
// mapping that a file cut short under us would turn into a crash) and
// reading stops as soon as the answer is known.
class WholeTextGuess {
public:
    void add(const char *bytes, qint64 length)
    {
        for (qint64 i = 0; i < length && headLength_ < 4; ++i)
            head_[headLength_++] = bytes[i];
        utf16_.add(bytes, length);
        if (!textEnded_ && !utf8_.decided()) {
            // The UTF-8 check reads the text up to its first zero byte.
            const void *zero = std::memchr(bytes, 0, size_t(length));
            const qint64 textLength = zero ? static_cast<const char *>(zero) - bytes : length;
            utf8_.add(bytes, textLength);
            if (zero) {
                textEnded_ = true;
                utf8_.finish();
            }
        }
    }

    // True when more bytes cannot change the answer.
    bool known() const
    {
        return signature() != 0 || (utf16_.refused() && (textEnded_ || utf8_.decided()));
    }

    TFileContentsSet result()
    {
        if (headLength_ < 4)
            return 0;
        if (const TFileContentsSet kind = signature())
            return kind;
        if (utf16_.accepts())
            return fcUTF16LE;
        utf8_.finish();
        if (utf8_.valid() && !utf8_.allSingle())
            return fcUTF8;
        return utf8_.allSingle() ? fcAnsi : 0;
    }

private:
    // What the first bytes alone decide: the signatures of the binary
    // formats, then the byte-order marks and the UTF-8 signature, which are
    // trusted before any guess at byte-order-less UTF-16.
    TFileContentsSet signature() const
    {
        if (headLength_ < 4)
            return 0;
        const auto *b = reinterpret_cast<const unsigned char *>(head_);
        if (const TFileContentsSet kind = binaryKind(b))
            return kind;
        if (b[0] == 0xFE && b[1] == 0xFF)
            return fcUTF16BE;
        if (b[0] == 0xFF && b[1] == 0xFE)
            return fcUTF16LE;
        return UTF8_UNit::IsUTF8SignatureA(head_) ? fcUTF8 : 0;
    }

    char head_[4] = {0, 0, 0, 0};
    int headLength_ = 0;
    qvcodepages::TextUnicodeTest utf16_;
    UTF8_UNit::TUTF8Check utf8_;
    bool textEnded_ = false;  // a zero byte ended the text the UTF-8 check reads
};

enum class TPlainOpen { Opened, NotPlain, CannotOpen };

// Opens a file for reading only when it is a regular file. It is opened
// without blocking and looked at before anything is read: a named pipe, a
// device or a folder has no content to judge, and opening a pipe for reading
// would wait for a writer.
TPlainOpen openPlainFile(const QString &fileName, QFile &file)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return TPlainOpen::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return TPlainOpen::NotPlain;
    }
    return TPlainOpen::Opened;
}

}  // namespace

TFileContentsSet ContentsTypeOfBytes(const char *bytes, qint64 n, bool wholeFile)
{
    if (!bytes || n < 4)
        return 0;
    if (wholeFile) {
        WholeTextGuess guess;
        guess.add(bytes, n);
        return guess.result();
    }
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (const TFileContentsSet kind = binaryKind(b))
        return kind;
    TFileContentsSet result = UTF8_UNit::IsUTF8SignatureA(bytes) ? fcUTF8 : 0;
    if (b[0] == 0xFE && b[1] == 0xFF)
        result |= fcUTF16BE;
    else if (b[0] == 0xFF && b[1] == 0xFE)
        result |= fcUTF16LE;
    else
        result |= fcAnsi;
    return result;
}

TFileContentsSet FileContentsType(const QString &fileName, bool wholeFile)
{
    QFile file;
    switch (openPlainFile(fileName, file)) {
    case TPlainOpen::CannotOpen:
        throw EFileStuffError(QString::fromLatin1(MyFileStuffConst::sCannotOpen) + fileName);
    case TPlainOpen::NotPlain: return 0;
    case TPlainOpen::Opened: break;
    }
    const qint64 size = file.size();
    if (size < 4)
        return 0;
    if (!wholeFile) {
        char head[4];
        if (file.read(head, 4) != 4)
            return 0;
        return ContentsTypeOfBytes(head, 4, false);
    }
    // Large blocks: a file cut short while we read it is a read failure, the
    // rest is judged as it arrives.
    constexpr qint64 kBlock = qint64(1) << 20;
    QByteArray block(int(std::min(kBlock, size)), Qt::Uninitialized);
    WholeTextGuess guess;
    qint64 done = 0;
    while (done < size && !guess.known()) {
        const qint64 got = file.read(block.data(), std::min<qint64>(block.size(), size - done));
        if (got <= 0)
            return 0;
        guess.add(block.constData(), got);
        done += got;
        Mykpsmall::MyYieldProcess();
    }
    return guess.result();
}

int CompareIntegers(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

int FileContentsComparison(TFileContentsSet set1, TFileContentsSet set2)
{
    return CompareIntegers(set1, set2);
}

int PathDelimiterCount(const QString &path) { return int(path.count(QLatin1Char('/'))); }

QString NameUpToXPathDelimiters(const QString &path, int x)
{
    if (x <= 0)
        return {};
    qsizetype pos = -1;
    for (int i = 0; i < x; ++i) {
        pos = path.indexOf(QLatin1Char('/'), pos + 1);
        if (pos < 0)
            return {};
    }
    return path.left(pos);
}

bool ConvertATextFileAnsiToUTF16(const QString &fileName, std::uint32_t localeId)
{
    QFile in;
    if (openPlainFile(fileName, in) != TPlainOpen::Opened)
        return false;
    const qint64 size = in.size();
    QByteArray bytes = in.readAll();
    in.close();
    if (bytes.size() != size)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return true;  // already UTF-16

    // UTF-8, signed or not, stays UTF-8; other 8-bit text is in the code
    // page of the locale.
    const QString text = qvcodepages::DecodeText(bytes, qvcodepages::AnsiCodePageOfLocale(localeId));

    qvplatform::TSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    static const char bom[2] = {char(0xFF), char(0xFE)};
    QByteArray data(bom, 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        data.append(char(u & 0xFF));
        data.append(char(u >> 8));
    }
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}

}  // namespace MyFileHandling
