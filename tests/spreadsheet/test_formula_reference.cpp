// Token bytes of our formula compiler compared with those of an independent
// writer: Perl's Spreadsheet::WriteExcel writes a workbook with the same
// formulas, and a small python reader over olefile takes the FORMULA records
// out of it and compares them with ours. The same writer's link records and
// formulas are then read by our link table and decoded back to text.
//
// Both token lists are first brought to one form where the file format
// offers equivalent spellings: an integer may be written as PtgInt or
// PtgNum, a string with or without its high bytes, a fixed-count function
// with or without its argument count, a negative constant as a negative
// number or as a number and a unary minus; the volatile attribute is only a
// hint for recalculation.

#include "XLSFormula.h"
#include "XLSFormulaDecoder.h"
#include "XLSLinkTable.h"

#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using XLSFormula::TXLSFormulaParser;

namespace {

const char *WriterScript = R"PERL(
use strict;
use warnings;
use Spreadsheet::WriteExcel;
my ($out, $formulas) = @ARGV;
my $wb = Spreadsheet::WriteExcel->new($out) or die "cannot write $out";
my $ws = $wb->add_worksheet('Sheet1');
$wb->add_worksheet('My Sheet');
open(my $in, '<:encoding(UTF-8)', $formulas) or die "cannot read $formulas";
my $row = 0;
while (my $f = <$in>) {
    chomp $f;
    $ws->write_formula($row++, 0, $f);
}
$wb->close();
)PERL";

const char *ReaderScript = R"PY(
import struct, sys, olefile

def tokens(data):
    out, i = [], 0
    while i < len(data):
        p = data[i]; i += 1
        base = p & 0x1F if p >= 0x20 else p
        cls = p & 0x60
        if p < 0x20:
            if p == 0x17:
                n, flags = data[i], data[i + 1]
                raw = data[i + 2:i + 2 + (2 * n if flags & 1 else n)]
                i += 2 + len(raw)
                out.append(('str', raw.decode('utf-16-le') if flags & 1 else raw.decode('latin-1')))
            elif p == 0x1E:
                out.append(('num', float(struct.unpack_from('<H', data, i)[0]))); i += 2
            elif p == 0x1F:
                out.append(('num', struct.unpack_from('<d', data, i)[0])); i += 8
            elif p == 0x19:
                flags = data[i]; i += 3
                if flags != 0x01:
                    out.append(('attr', flags))
            elif p == 0x1D:
                out.append(('bool', data[i])); i += 1
            elif p == 0x13 and out and out[-1][0] == 'num':
                out[-1] = ('num', -out[-1][1])
            else:
                out.append(('op', p))
        elif base == 0x01:
            out.append(('fn', cls, struct.unpack_from('<H', data, i)[0], None)); i += 2
        elif base == 0x02:
            out.append(('fn', cls, struct.unpack_from('<H', data, i + 1)[0], data[i])); i += 3
        else:
            size = {0x03: 4, 0x04: 4, 0x05: 8, 0x09: 2, 0x19: 6, 0x1A: 6, 0x1B: 10}[base]
            out.append(('ref', p, data[i:i + size].hex())); i += size
    return out

def without_class(ts):
    return [(t[0], t[1] & 0x9F) + t[2:] if t[0] in ('ref', 'fn') else t for t in ts]

def same(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x[0] == 'fn' and y[0] == 'fn':
            if x[:3] != y[:3] or (x[3] is not None and y[3] is not None and x[3] != y[3]):
                return False
        elif x != y:
            return False
    return True

theirs = {}
stream = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
pos = 0
while pos + 4 <= len(stream):
    rid, length = struct.unpack_from('<HH', stream, pos)
    body = stream[pos + 4:pos + 4 + length]
    if rid == 0x0006:
        cce = struct.unpack_from('<H', body, 20)[0]
        theirs[struct.unpack_from('<H', body, 0)[0]] = body[22:22 + cce]
    elif rid in (0x01AE, 0x0017):
        print('LINK', rid, body.hex())
    pos += 4 + length
for row in sorted(theirs):
    print('THEIRS', row, theirs[row].hex())

for row, line in enumerate(open(sys.argv[2]).read().splitlines()):
    mode, ours = line.split(' ', 1)
    a, b = tokens(bytes.fromhex(ours)), tokens(theirs.get(row, b''))
    if mode == 'classless':
        a, b = without_class(a), without_class(b)
    print(row, 'OK' if same(a, b) else 'DIFF ours=%s theirs=%s' % (a, b))
)PY";

struct Case {
    const char *formula;
    // Why the operand classes are left out of the comparison, or nullptr.
    const char *classless;
    // The text our decoder gives for the writer's tokens, when it is not the
    // formula without its "=" (sheet names are always quoted).
    const char *decoded = nullptr;
};

// The formulas of the comparison, in the order the writer numbers the
// link-table items of their sheets (first use).
const Case Cases[] = {
    {"=SUM(A1:B2)", nullptr},
    {"=IF(A1>1,\"yes\",\"no\")", nullptr},
    {"=2*3/4", nullptr},
    {"=(1+2)*3", nullptr},
    {"=1-(2-3)", nullptr},
    {"=A1+B1*C1", nullptr},
    {"=2^3", nullptr},
    {"=-2^2", nullptr},
    {"=1+-2", nullptr},
    {"=A1&\"x\"", nullptr},
    {"=A1<=B1", nullptr},
    {"=A1<>B1", nullptr},
    {"=A$1+$B2", nullptr},
    {"=10", nullptr},
    {"=1.5", nullptr},
    {"=1e+20", nullptr},
    {"=\"a\"\"b\"", nullptr},
    {"=TRUE", nullptr},
    {"=LEN(A1)", nullptr},
    {"=NOW()", nullptr},
    {"=MID(\"abc\",2,1)", nullptr},
    {"=CONCATENATE(\"a\",\"b\")", nullptr},
    {"=SUMIF(A1:A3,\">1\")", nullptr},
    {"=ROUND(AVERAGE(A1:A9)*1.5,2)", nullptr},
    {"='My Sheet'!$A$1", nullptr},
    {"=Sheet1!A1+'My Sheet'!B2", nullptr, "'Sheet1'!A1+'My Sheet'!B2"},
    {"=SUM(Sheet1!A1:B2)", nullptr, "SUM('Sheet1'!A1:B2)"},
    {"=SUM(Sheet1:My Sheet!A1)", nullptr, "SUM('Sheet1:My Sheet'!A1)"},
    {"=IF(A1,B1,C1)", nullptr},
    {"=SUM(A1,B2)", nullptr},
    // This writer gives all arguments of a function one class; the lookup
    // value of VLOOKUP is of value class in the function table, and we
    // write it so. For one cell both give the same value.
    {"=VLOOKUP(A1,B1:C9,2,FALSE)", "class"},
};

}  // namespace

TEST(FormulaReference, TokenBytesMatchAnIndependentWriter)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PerlWriteExcel));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonOlefile));
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));

    const QDir dir(qvtest::scratchDir());
    auto writeFile = [&dir](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        return f.fileName();
    };

    XLSLinkTable::TXLSLinkTable links;
    links.LocalDocument()->AddSheetName(QStringLiteral("Sheet1"));
    links.LocalDocument()->AddSheetName(QStringLiteral("My Sheet"));
    TXLSFormulaParser compiler(&links);
    QByteArray formulas, ours;
    for (const Case &c : Cases) {
        formulas += QByteArray(c.formula) + '\n';
        ours += QByteArray(c.classless ? "classless " : "exact ") +
                compiler.Parse(QString::fromUtf8(c.formula)).toHex() + '\n';
    }

    const QString workbook = dir.filePath(QStringLiteral("reference.xls"));
    QString out;
    ASSERT_EQ(qvtest::runProgram(perl, {writeFile(QStringLiteral("writer.pl"), WriterScript), workbook,
                                        writeFile(QStringLiteral("formulas.txt"), formulas)},
                                 &out),
              0)
        << out.toStdString();
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(),
                                 {writeFile(QStringLiteral("reader.py"), ReaderScript), workbook,
                                  writeFile(QStringLiteral("ours.txt"), ours)},
                                 &out),
              0)
        << out.toStdString();

    // Our link table reads the writer's SUPBOOK and EXTERNSHEET records;
    // our decoder turns its token bytes back into the formulas.
    XLSLinkTable::TXLSLinkTable read;
    read.LocalDocument()->AddSheetName(QStringLiteral("Sheet1"));
    read.LocalDocument()->AddSheetName(QStringLiteral("My Sheet"));
    XLSFormulaDecoder::TPtgParser decoder(&read);
    QStringList results;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f[0] == u"LINK" && f[1] == u"430")
            read.AddSupbook(QByteArray::fromHex(f[2].toLatin1()));
        else if (f[0] == u"LINK")
            read.AddExternsheet(QByteArray::fromHex(f[2].toLatin1()));
        else if (f[0] != u"THEIRS")
            results.append(line);
    }
    int decoded = 0;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        if (f[0] != u"THEIRS")
            continue;
        ++decoded;
        const Case &c = Cases[f[1].toInt()];
        ASSERT_EQ(decoder.Parse(0, f[1].toInt(), 0, 0, QByteArray::fromHex(f[2].toLatin1())), 0) << c.formula;
        EXPECT_EQ(decoder.Expression(), QString::fromUtf8(c.decoded ? c.decoded : c.formula + 1));
    }

    EXPECT_EQ(decoded, int(std::size(Cases)));
    ASSERT_EQ(results.size(), qsizetype(std::size(Cases))) << out.toStdString();
    for (qsizetype i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].endsWith(QStringLiteral(" OK"))) << Cases[i].formula << ": " << results[i].toStdString();
}
