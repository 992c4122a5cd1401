#include "MyFileHandling.h"

#include "MyFileStuffConst.h"
#include "UTF8_UNit.h"
#include "file_stuff_errors.h"
#include "qvcodepages.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace MyFileHandling {

namespace {

bool startsWith(const unsigned char *b, const unsigned char (&sig)[4])
{
    return std::memcmp(b, sig, 4) == 0;
}

}  // namespace

TFileContentsSet ContentsTypeOfBytes(const char *bytes, qint64 n, bool wholeFile)
{
    if (!bytes || n < 4)
        return 0;
    static const unsigned char compound[4] = {0xD0, 0xCF, 0x11, 0xE0};
    static const unsigned char word2[4] = {0xDB, 0xA5, 0x2D, 0x00};
    static const unsigned char zip[4] = {0x50, 0x4B, 0x03, 0x04};
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (startsWith(b, compound))
        return fcCompoundFile;
    if (startsWith(b, word2))
        return fcWord2;
    if (startsWith(b, zip))
        return fcZip;

    const bool utf8Signature = UTF8_UNit::IsUTF8SignatureA(bytes);
    if (!wholeFile) {
        TFileContentsSet result = utf8Signature ? fcUTF8 : 0;
        if (b[0] == 0xFE && b[1] == 0xFF)
            result |= fcUTF16BE;
        else if (b[0] == 0xFF && b[1] == 0xFE)
            result |= fcUTF16LE;
        else
            result |= fcAnsi;
        return result;
    }

    // Signatures are trusted before any guess at byte-order-less UTF-16.
    if (b[0] == 0xFE && b[1] == 0xFF)
        return fcUTF16BE;
    if (b[0] == 0xFF && b[1] == 0xFE)
        return fcUTF16LE;
    if (utf8Signature)
        return fcUTF8;
    if (qvcodepages::IsTextUnicode(bytes, n))
        return fcUTF16LE;
    const void *zero = std::memchr(bytes, 0, size_t(n));
    const qint64 textLength = zero ? static_cast<const char *>(zero) - bytes : n;
    bool allSingle = true;
    const bool valid = UTF8_UNit::CheckedUTF(bytes, textLength, allSingle);
    if (valid && !allSingle)
        return fcUTF8;
    return allSingle ? fcAnsi : 0;
}

TFileContentsSet FileContentsType(const QString &fileName, bool wholeFile)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileStuffError(QString::fromLatin1(MyFileStuffConst::sCannotOpen) + fileName);
    const qint64 size = file.size();
    const qint64 n = wholeFile ? size : 4;
    if (n < 4 || size < 4)
        return 0;
    if (!wholeFile) {
        char head[4];
        if (file.read(head, 4) != 4)
            return 0;
        return ContentsTypeOfBytes(head, 4, false);
    }
    // Map the file where we can, so a large corpus file is not copied.
    if (uchar *mapped = file.map(0, size)) {
        const TFileContentsSet result =
            ContentsTypeOfBytes(reinterpret_cast<const char *>(mapped), size, true);
        file.unmap(mapped);
        return result;
    }
    const QByteArray all = file.readAll();
    if (all.size() != size)
        return 0;
    return ContentsTypeOfBytes(all.constData(), all.size(), true);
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
    QFile in(fileName);
    if (!in.exists())
        return false;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = in.size();
    QByteArray bytes = in.readAll();
    in.close();
    if (bytes.size() != size)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return true;  // already UTF-16

    QString text;
    if (UTF8_UNit::IsUTF8SignatureA(bytes))
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    else if (!bytes.isEmpty())
        text = qvcodepages::ToUnicode(bytes, qvcodepages::AnsiCodePageOfLocale(localeId));

    QSaveFile out(fileName);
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
