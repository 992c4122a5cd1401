#include "helper_xlrd.h"

#include "XLSCellComment.h"
#include "XLSFile.h"
#include "XLSWorkbook.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <cmath>

using namespace XLSWorkbook;

namespace xlstest {

namespace {

// A value of ours as a serial number of the workbook's date system.
double serialOf(const QVariant &v, bool date1904)
{
    if (v.typeId() != QMetaType::QDate && v.typeId() != QMetaType::QDateTime)
        return v.toDouble();
    const QDateTime at = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                        : v.toDateTime();
    const double time = at.time().msecsSinceStartOfDay() / 86400000.0;
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(at.date())) + time;
    double days = double(QDate(1899, 12, 30).daysTo(at.date()));
    if (at.date() < QDate(1900, 3, 1))
        days -= 1;  // the format counts a 29 February 1900
    return days + time;
}

// Whether we read a number under a date format as a date: every calendar
// day of the system (not the times and durations below day 1 of the 1900
// system, nor its 29 February 1900).
bool readAsDate(double serial, bool date1904)
{
    return date1904 ? serial >= 0 : serial >= 1 && !(serial >= 60 && serial < 61);
}

// Where our cell differs from xlrd's [ctype, value], what differs.
QString difference(const TCell *cell, const QJsonArray &expected, bool date1904)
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
    case 3: {
        const bool date = type == 3 && readAsDate(want.toDouble(), date1904);
        if (kind != (date ? TValueKind::Date : TValueKind::Number))
            return QStringLiteral("%1 (%2)").arg(date ? QStringLiteral("no date") : QStringLiteral("no number"),
                                                 got.toString());
        return std::abs(serialOf(got, date1904) - want.toDouble()) < 1e-7
                   ? QString()
                   : QStringLiteral("%1, not %2")
                         .arg(QString::number(serialOf(got, date1904), 'g', 17),
                              QString::number(want.toDouble(), 'g', 17));
    }
    case 4:
        return kind == TValueKind::Boolean && got.toBool() == (want.toInt() != 0)
                   ? QString()
                   : QStringLiteral("no Boolean %1").arg(want.toInt());
    default:
        return QStringLiteral("xlrd type %1").arg(type);
    }
}

}  // namespace

QString Fixture(const QString &name)
{
    return QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/") + name);
}

QJsonArray XlrdBooks(const QStringList &paths, QString *out)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
def book(path):
    b = xlrd.open_workbook(path, logfile=open(os.devnull, 'w'))
    return {
        'datemode': b.datemode,
        'names': b.sheet_names(),
        'sheets': [[[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)] for s in b.sheets()],
        'notes': [[[k[0], k[1], n.text, n.author] for k, n in sorted(s.cell_note_map.items())]
                  for s in b.sheets()],
        'links': [sorted([h.frowx, h.fcolx, h.url_or_path or '', h.textmark or '', h.desc or '',
                          h.quicktip or ''] for h in s.hyperlink_list)
                  for s in b.sheets()]}
def judged(path):
    try:
        return book(path)
    except Exception as e:
        return {'error': '%s: %r' % (path, e)}
print(json.dumps([judged(p) for p in sys.argv[1:]]))
)"),
                               paths, out)
        .array();
}

QJsonObject BookOf(const QJsonArray &books, qsizetype i, QString *out)
{
    const QJsonObject book = books.at(i).toObject();
    if (!book.contains(QStringLiteral("error")))
        return book;
    *out += book[QStringLiteral("error")].toString();
    return {};
}

QJsonObject XlrdBook(const QString &path, QString *out)
{
    return BookOf(XlrdBooks({path}, out), 0, out);
}

void ExpectAsXlrd(XLSFile::TXLSFile &f, const QJsonObject &book)
{
    const bool date1904 = book[QStringLiteral("datemode")].toInt() == 1;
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
                const QString d = difference(sheet->Cells()->FindCell(r, c), row[c].toArray(), date1904);
                if (!d.isEmpty()) {
                    ++wrong;
                    ADD_FAILURE() << "sheet " << s << " row " << r << " column " << c << ": "
                                  << d.toStdString();
                }
            }
        }
        const QJsonArray notes = book[QStringLiteral("notes")].toArray()[s].toArray();
        XLSCellComment::TCellComments *comments = sheet->CellComments();
        EXPECT_EQ(comments->Count(), notes.size()) << "sheet " << s;
        for (const QJsonValue &note : notes) {
            const QJsonArray want = note.toArray();
            const XLSCellComment::TCellCommentRef got = comments->GetComment(want[0].toInt(), want[1].toInt());
            EXPECT_EQ(got->Text(), want[2].toString());
            EXPECT_EQ(got->Author(), want[3].toString());
        }
        // A link to another document keeps its text mark after a "#".
        for (const QJsonValue &link : book[QStringLiteral("links")].toArray()[s].toArray()) {
            const QJsonArray want = link.toArray();
            const QString path = want[2].toString(), mark = want[3].toString();
            const TCellRef cell = sheet->Cells()->GetCell(want[0].toInt(), want[1].toInt());
            const QString whole = path.isEmpty() || mark.isEmpty() ? QString(path + mark)
                                                                   : QString(path + QLatin1Char('#') + mark);
            EXPECT_EQ(cell->Hyperlink(), whole);
            EXPECT_EQ(cell->HyperlinkDescription(), want[4].toString());
            EXPECT_EQ(cell->HyperlinkTooltip(), want[5].toString());
        }
    }
}

void ListenTo(XLSFile::TXLSFile &f, QStringList &told)
{
    f.OnMessage = [&told](const QString &text, const QString &, unsigned) {
        told << text;
        return int(Mykpsmall::mrOK);
    };
}

QString NotHeldNotice(const QString &path, const QStringList &lines)
{
    return QStringLiteral("\"%1\" holds what this library does not keep; a save leaves it out:\n").arg(path) +
           lines.join(u'\n');
}

void OpenAsXlrdWithoutAWord(XLSFile::TXLSFile &f, const QString &path, const QStringList &notHeld)
{
    QString out;
    const QJsonObject book = XlrdBook(path, &out);
    ASSERT_FALSE(book.isEmpty()) << out.toStdString();
    QStringList told;
    ListenTo(f, told);
    EXPECT_NO_THROW(f.OpenFile(path));
    f.OnMessage = nullptr;
    if (notHeld.isEmpty())
        EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
    else
        EXPECT_EQ(told.join(QStringLiteral("\n--\n")).toStdString(), NotHeldNotice(path, notHeld).toStdString());
    ExpectAsXlrd(f, book);
}

}  // namespace xlstest
