/*
 * Keeps a list of (dead key, base, result) triples, starting from a built-in list that Unicode
 * composition builds, and answers lookups with a linear scan in Compose. The list is saved to and
 * read back from a UTF-8 text file whose first line must be the heading. ReadFromFile replaces the
 * list only after every line has parsed. GlobalDeadCharList hands out one list for the whole
 * process, created on first use.
 */
#include "qvdeadkeys.h"

#include "qvreadfile.h"
#include "qvresourcestrings.h"
#include "qvsavefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qvplatform {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace {

// The first line of every saved file; ReadFromFile compares it after trimming, so trailing blanks
// or a "\r" still match.
const QByteArray Heading = "# quorvane dead keys 1";

QString codeText(char32_t c)
{
    // For example 0x5E gives "U+005E" and 0x1F600 gives "U+1F600": rightJustified only pads and
    // never cuts.
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

bool readCode(const QString &token, char32_t &c)
{
    if (!token.startsWith(QStringLiteral("U+"), Qt::CaseInsensitive) || token.size() < 3)
        return false;
    bool ok = false;
    const uint value = token.mid(2).toUInt(&ok, 16);
    // Refuses hex that does not parse, zero, anything past the Unicode range and surrogate codes,
    // so every code read is a scalar value. Refusing zero keeps Compose's 0 result meaning "no
    // entry".
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    c = char32_t(value);
    return true;
}

}  // namespace

TElDeadCharList::TElDeadCharList() : items(BuiltIn()) {}

// The first matching entry wins when the list holds duplicates.
char32_t TElDeadCharList::Compose(char32_t aux, char32_t base) const
{
    for (const TElDeadChar &d : items)
        if (d.AuxChar() == aux && d.BaseChar() == base)
            return d.DeadChar();
    return 0;
}

bool TElDeadCharList::SaveToFile(const QString &fileName) const
{
    qvplatform::TSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Writes the heading, then one line per entry, for example "U+005E U+0061 U+00E2".
    QByteArray text = Heading + '\n';
    for (const TElDeadChar &d : items)
        text += (codeText(d.AuxChar()) + u' ' + codeText(d.BaseChar()) + u' ' +
                 codeText(d.DeadChar()) + u'\n')
                    .toUtf8();
    f.write(text);
    // Success is decided by the commit, which puts the written text in place under fileName.
    return f.commit();
}

bool TElDeadCharList::ReadFromFile(const QString &fileName, QString *why)
{
    // Only a plain file, and only up to the limit: a pipe or a device would
    // never end, a huge file would be read for nothing.
    QByteArray bytes;
    QString reason = Text(RS::_QVNotThere);
    const auto fail = [&](const QString &r) {
        if (why)
            *why = r;
        return false;
    };
    if (ReadFileBytes(fileName, MaxFileBytes, bytes, &reason) != TReadOutcome::Read)
        return fail(reason);
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    // split always yields at least one element, so lines[0] exists, and an empty file fails here.
    if (lines.isEmpty() || lines[0].trimmed().toUtf8() != Heading)
        return fail(Text(RS::_QVDoesNotBeginWithLine).arg(QString::fromUtf8(Heading)));
    QList<TElDeadChar> read;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting on single spaces while skipping empty parts accepts several blanks. Trimming
        // the last token drops the "\r" of a CRLF line ending.
        const QStringList tokens = lines[i].split(u' ', Qt::SkipEmptyParts);
        // Blank lines are skipped, including the empty one after the final newline.
        if (tokens.isEmpty())
            continue;
        char32_t c[3];
        if (tokens.size() != 3 || !readCode(tokens[0], c[0]) || !readCode(tokens[1], c[1]) ||
            !readCode(tokens[2].trimmed(), c[2]))
            return fail(Text(RS::_QVLineIsNotAnEntry).arg(i + 1));
        read.append(TElDeadChar(c[0], c[1], c[2]));
    }
    // Assigned only here, so a failure on any line leaves the previous list as it was.
    items = read;
    return true;
}

QList<TElDeadChar> TElDeadCharList::BuiltIn()
{
    // Each dead key and the combining mark it stands for.
    static const char32_t keys[][2] = {
        {U'`', 0x0300}, {0x00B4, 0x0301}, {U'^', 0x0302}, {U'~', 0x0303}, {0x00A8, 0x0308},
    };
    QList<TElDeadChar> out;
    for (const auto &k : keys)
        for (char16_t base = u'A'; base <= u'z'; ++base) {
            if (!QChar(base).isLetter())
                continue;
            const QString pair = QString(QChar(base)) + QChar(char16_t(k[1]));
            // NFC turns a letter plus a combining mark into one character when a precomposed form
            // exists. Pairs without one stay two code units and are left out.
            const QString composed = pair.normalized(QString::NormalizationForm_C);
            if (composed.size() == 1)
                out.append(TElDeadChar(k[0], base, composed[0].unicode()));
        }
    return out;
}

TElDeadCharList &GlobalDeadCharList()
{
    // A function-local static, so it is built once on first call with the built-in list.
    static TElDeadCharList list;
    return list;
}

}  // namespace qvplatform
