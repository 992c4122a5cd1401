// Workbooks other programs write, read as xlrd reads them: the small files
// under tests/data/spreadsheet (made by the scripts beside them with
// Spreadsheet::WriteExcel, xlwt, gnumeric and LibreOffice) hold times of
// day under time formats, data validations with empty texts, comments
// longer than one record and 8-bit texts. Every sheet name, cell (type and
// value) and comment must come back as xlrd gives it, whatever the
// workbook's code page.

#include "XLSCellComment.h"
#include "XLSFile.h"
#include "XLSWorkbook.h"

#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

using namespace XLSWorkbook;

namespace {

QString fixture(const QString &name)
{
    return QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/") + name);
}

// xlrd's view of a file: sheet names, per sheet its rows of [ctype, value]
// and its notes as [row, column, text, author].
QJsonObject xlrdBook(const QString &path, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps({
    'names': b.sheet_names(),
    'sheets': [[[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)] for s in b.sheets()],
    'notes': [[[k[0], k[1], n.text, n.author] for k, n in sorted(s.cell_note_map.items())]
              for s in b.sheets()]}))
)"),
                               {path}, out)
        .object();
}

// A value of ours as a serial number of the 1900 date system.
double serialOf(const QVariant &v)
{
    if (v.typeId() != QMetaType::QDate && v.typeId() != QMetaType::QDateTime)
        return v.toDouble();
    const QDateTime at = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                        : v.toDateTime();
    double days = double(QDate(1899, 12, 30).daysTo(at.date()));
    if (at.date() < QDate(1900, 3, 1))
        days -= 1;  // the format counts a 29 February 1900
    return days + at.time().msecsSinceStartOfDay() / 86400000.0;
}

// Where our cell differs from xlrd's [ctype, value], what differs.
QString difference(const TCell *cell, const QJsonArray &expected)
{
    const int type = expected[0].toInt();
    const QJsonValue want = expected[1];
    const TValueKind kind = cell ? ValueKind(cell->Value()) : TValueKind::Empty;
    const QVariant got = cell ? cell->Value() : QVariant();
    switch (type) {
    case 0:  // empty
    case 5:  // an error value makes no cell
    case 6:  // blank
        return kind == TValueKind::Empty ? QString() : QStringLiteral("a value where none is");
    case 1:
        return kind == TValueKind::String && got.toString() == want.toString()
                   ? QString()
                   : QStringLiteral("text \"%1\", not \"%2\"").arg(got.toString(), want.toString());
    case 2:
    case 3:
        if (kind != TValueKind::Number && !(type == 3 && kind == TValueKind::Date))
            return QStringLiteral("no number (%1)").arg(got.toString());
        return std::abs(serialOf(got) - want.toDouble()) < 1e-7
                   ? QString()
                   : QStringLiteral("%1, not %2").arg(serialOf(got), 0, 'g', 17).arg(want.toDouble(), 0, 'g', 17);
    case 4:
        return kind == TValueKind::Boolean && got.toBool() == (want.toInt() != 0)
                   ? QString()
                   : QStringLiteral("no Boolean %1").arg(want.toInt());
    default:
        return QStringLiteral("xlrd type %1").arg(type);
    }
}

}  // namespace

TEST(ReaderForeignTest, EveryFixtureReadsAsXlrdReadsIt)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    const char *files[] = {"writeexcel.xls", "xlwt.xls", "gnumeric.xls", "libreoffice.xls"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const QString path = fixture(QLatin1String(name));
        QString out;
        const QJsonObject book = xlrdBook(path, &out);
        ASSERT_FALSE(book.isEmpty()) << out.toStdString();
        XLSFile::TXLSFile f;
        // 8-bit texts of the format are Latin-1 under any code page.
        f.SetCodePage(1251);
        try {
            f.OpenFile(path);
        } catch (const XLSBase::EXLSError &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        TSheets *sheets = f.Workbook()->Sheets();
        const QJsonArray names = book[QStringLiteral("names")].toArray();
        ASSERT_EQ(sheets->Count(), names.size());
        for (int s = 0; s < sheets->Count(); ++s) {
            TSheet *sheet = sheets->GetSheet(s);
            EXPECT_EQ(sheet->Name(), names[s].toString());
            const QJsonArray rows = book[QStringLiteral("sheets")].toArray()[s].toArray();
            int wrong = 0;
            for (int r = 0; r < rows.size() && wrong < 5; ++r) {
                const QJsonArray row = rows[r].toArray();
                for (int c = 0; c < row.size(); ++c) {
                    const QString d = difference(sheet->Cells()->FindCell(r, c), row[c].toArray());
                    if (!d.isEmpty()) {
                        ++wrong;
                        ADD_FAILURE() << "sheet " << s << " row " << r << " column " << c << ": "
                                      << d.toStdString();
                    }
                }
            }
            const QJsonArray notes = book[QStringLiteral("notes")].toArray()[s].toArray();
            XLSCellComment::TCellComments *comments = sheet->CellComments();
            ASSERT_EQ(comments->Count(), notes.size());
            for (qint64 i = 0; i < comments->Count(); ++i) {
                const XLSCellComment::TCellCommentRef got = comments->GetCommentByIndex(i);
                const QJsonArray want = notes[int(i)].toArray();
                EXPECT_EQ(got->Row(), want[0].toInt());
                EXPECT_EQ(got->Column(), want[1].toInt());
                EXPECT_EQ(got->Text(), want[2].toString());
                EXPECT_EQ(got->Author(), want[3].toString());
            }
        }
    }
}
