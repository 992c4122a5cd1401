/*
 * Writes a fixed test corpus into a fresh folder under the scratch folder: texts in several byte
 * encodings, nested sub-folders, a document and a zip archive. MakeCorpus clears that folder
 * first, then writes each file through write, which makes the missing parent folders. The UTF-16
 * files are encoded here, each with a byte order mark.
 */
#include "helper_corpus.h"

#include "qvtest.h"

#include <QDir>
#include <QFile>

namespace corpus {

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    // section(u'/', 0, -2) drops the last path part, so ".../sub/utf16le.txt" makes ".../sub"; a
    // file that cannot be opened is skipped without a word.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        // Each UTF-16 unit is split into its two bytes: "é" (0x00E9) gives 00 E9 big-endian and E9
        // 00 little-endian.
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

}  // namespace

TCorpus MakeCorpus(const QString &name)
{
    TCorpus c;
    c.root = qvtest::scratchDir() + u'/' + name;
    c.sub = c.root + QStringLiteral("/sub");
    c.deeper = c.sub + QStringLiteral("/deeper");
    c.zip = c.root + QStringLiteral("/archive.zip");
    // Clearing first keeps files left by an earlier run out of the corpus.
    QDir(c.root).removeRecursively();
    write(c.root + QStringLiteral("/cp1252.txt"), "caf\xe9 na\xefve r\xe9sum\xe9\r\n");
    write(c.root + QStringLiteral("/utf8 bom.txt"), "\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC\r\n");
    write(c.root + QStringLiteral("/utf8.txt"), "gr\xC3\xBC\xC3\x9F dich, Stra\xC3\x9F" "e\r\n");
    write(c.sub + QStringLiteral("/utf16le.txt"), utf16(QStringLiteral("little end \u00e9\r\n"), false));
    write(c.sub + QStringLiteral("/utf16be.txt"), utf16(QStringLiteral("big end \u00e9 text\r\n"), true));
    write(c.deeper + QStringLiteral("/last one.txt"), "the last one\r\n");
    qvtest::writeZip(c.root + QStringLiteral("/report.docx"),
                     {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                      {QStringLiteral("word/document.xml"), "<w:document/>"}});
    qvtest::writeZip(c.zip, {{QStringLiteral("a.txt"), "top level"},
                             {QStringLiteral("docs/b.txt"), "in docs"},
                             {QStringLiteral("docs/more/c.txt"), "deeper c"},
                             {QStringLiteral("docs/more/d.txt"), "deeper d text"}});
    return c;
}

}  // namespace corpus
