// Formulas through a whole workbook: formulas of another program's file
// (CHOOSE, an intersection, a union, array constants, array formulas, a
// name that is a constant, an error result) read and saved again as they
// were, sheet renames and
// deletes carried into the formulas, and defined names the workbook holds
// once, a sheet's own names copied with it, and names lost to damage left
// out. LibreOffice judges what the saved formulas compute; xlrd reads the
// saved error result.

#include "XLSBase.h"
#include "XLSFile.h"
#include "XLSFormula.h"
#include "XLSLinkTable.h"
#include "XLSRects.h"
#include "XLSWorkbook.h"

#include "helper_xlsrecords.h"
#include "qvtest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

using namespace XLSWorkbook;
using XLSBase::EXLSError;

namespace {

QString fixture(const QString &name)
{
    return QDir(qvtest::dataDir()).filePath(QStringLiteral("spreadsheet/") + name);
}

QString scratch(const QString &name)
{
    const QString dir = QDir(qvtest::scratchDir()).filePath(QStringLiteral("formula-workbook"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

QString formulaAt(XLSFile::TXLSFile &f, int sheet, int row, int col)
{
    const TCell *cell = f.Workbook()->Sheets()->GetSheet(sheet)->Cells()->FindCell(row, col);
    return cell ? cell->Formula() : QStringLiteral("<no cell>");
}

void open(XLSFile::TXLSFile &f, const QString &path)
{
    f.SetReadFormulas(true);
    f.OpenFile(path);
}

// A workbook saved to bytes, and bytes opened with their formulas.
QByteArray save(XLSFile::TXLSFile &f)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    f.SaveToStream(&buffer);
    return buffer.data();
}

void openBytes(XLSFile::TXLSFile &f, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    f.SetReadFormulas(true);
    f.OpenStream(&buffer);
}

// What LibreOffice's file, read and saved again, must hold: the formula of
// each cell and the value LibreOffice computes for it.
struct TExpected {
    int row, col;
    const char *formula;
    const char *value;
};
const TExpected LibreOfficeFormulas[] = {
    {0, 1, "CHOOSE(2,\"a\",\"b\",\"c\")", "b"},
    {1, 1, "SUM(A1:A3 A2:A5)", "5"},
    {2, 1, "{=SUM(A1:A3*A1:A3)}", "14"},
    {0, 2, "{=A1:A2*2}", "2"},
    {1, 2, "{=A1:A2*2}", "4"},
    {3, 1, "Rate*100", "7"},
    {4, 1, "1/0", "#DIV/0!"},
    {5, 1, "SUM((A1:A2,A4:A5))", "12"},
    {6, 1, "SUM({1,2;3,4})", "10"},
    {7, 1, "INDEX({\"x\",-1.5;\"z\",4},2,1)", "z"},
    {8, 1, "SUM(Steps)", "6"},
};

// The names of that file that are formulas, and their formulas.
const std::pair<const char *, const char *> LibreOfficeNames[] = {{"Rate", "0.07"}, {"Steps", "{1,2,3}"}};

void expectNames(XLSFile::TXLSFile &f)
{
    const auto &names = f.Workbook()->FormulaNames();
    ASSERT_EQ(names.size(), std::size(LibreOfficeNames));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].Name, QString::fromUtf8(LibreOfficeNames[i].first));
        EXPECT_EQ(names[i].Formula, QString::fromUtf8(LibreOfficeNames[i].second));
    }
}

// The formulas and values LibreOffice gives for a sheet (1 the first) of
// an .xls file, after it computed them again, by cell name.
QJsonObject libreOfficeCells(const QString &xlsx, QString *out, int sheet = 1)
{
    return qvtest::PythonJson(QStringLiteral(R"(
import sys, json, zipfile
import xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
cells = {}
for c in ET.fromstring(z.read('xl/worksheets/sheet%s.xml' % sys.argv[2])).iter('{%s}c' % ns['m']):
    f, v = c.find('m:f', ns), c.find('m:v', ns)
    cells[c.get('r')] = [f.text if f is not None else None, v.text if v is not None else None]
print(json.dumps(cells))
)"),
                              {xlsx, QString::number(sheet)}, out)
        .object();
}

}  // namespace

// LibreOffice's formulas come back as formulas, and the workbook saves
// again with each of them as it was read.
TEST(FormulaWorkbook, ForeignFormulasReadAndSavedAgain)
{
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("libreoffice-formulas.xls")));
    for (const TExpected &e : LibreOfficeFormulas)
        EXPECT_EQ(formulaAt(f, 0, e.row, e.col), QString::fromUtf8(e.formula)) << e.row << "," << e.col;
    const TCell *area = f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(1, 2);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->ArrayFormulaArea().RowFrom, 0);
    EXPECT_EQ(area->ArrayFormulaArea().RowTo, 1);
    expectNames(f);
    EXPECT_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(4, 1)->FormulaErrorResult(), 0x07);

    const QString path = scratch(QStringLiteral("again.xls"));
    f.SaveAs(path);
    XLSFile::TXLSFile g;
    open(g, path);
    for (const TExpected &e : LibreOfficeFormulas)
        EXPECT_EQ(formulaAt(g, 0, e.row, e.col), QString::fromUtf8(e.formula)) << e.row << "," << e.col;
    expectNames(g);
}

// A cached error result is saved as that error, not as an empty text.
TEST(FormulaWorkbook, ErrorResultSavedAsTheError)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("libreoffice-formulas.xls")));
    const QString path = scratch(QStringLiteral("error.xls"));
    f.SaveAs(path);
    QString out;
    const QJsonObject got = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
c = s.cell(4, 1)
print(json.dumps({'type': c.ctype, 'value': c.value}))
)"),
                                               {path}, &out)
                                .object();
    ASSERT_FALSE(got.isEmpty()) << out.toStdString();
    EXPECT_EQ(got[QStringLiteral("type")].toInt(), 5);  // an error
    EXPECT_EQ(got[QStringLiteral("value")].toInt(), 0x07);
}

// Renaming a sheet carries the formulas that name it; deleting it turns
// references to it into references to a deleted sheet (#REF!A1), and a range of sheets that ends at it ends
// at its neighbour. The workbook saves after either.
TEST(FormulaWorkbook, SheetRenameAndDeleteCarryTheFormulas)
{
    XLSFile::TXLSFile f;
    for (const char *name : {"Sheet2", "Sheet3", "Sheet4"})
        f.Workbook()->Sheets()->Add(QString::fromUtf8(name));
    TSheets *sheets = f.Workbook()->Sheets();
    sheets->GetSheet(1)->SetName(QStringLiteral("B"));
    TCells *c = sheets->GetSheet(0)->Cells();
    const struct {
        const char *formula, *renamed, *deleted;
    } cases[] = {
        {"B!A1*10", "Bee!A1*10", "#REF!A1*10"},
        {"SUM('B'!A1:B2)+\"B!A1\"", "SUM('Bee'!A1:B2)+\"B!A1\"", "SUM(#REF!A1:B2)+\"B!A1\""},
        {"SUM(B:Sheet3!A1)", "SUM(Bee:Sheet3!A1)", "SUM(Sheet3!A1)"},
        {"SUM('Sheet1:B'!$C$3)", "SUM('Sheet1:Bee'!$C$3)", "SUM('Sheet1'!$C$3)"},
        {"SUM(Sheet1:Sheet4!A1)", "SUM(Sheet1:Sheet4!A1)", "SUM(Sheet1:Sheet4!A1)"},
        {"Sheet3!B:B", "Sheet3!B:B", "Sheet3!B:B"},
        {"{=SUM(b!A1:A2*2)}", "{=SUM(Bee!A1:A2*2)}", "{=SUM(#REF!A1:A2*2)}"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        c->GetCell(int(i), 0)->SetFormula(QString::fromUtf8(cases[i].formula));
    f.Workbook()->FormulaNames().push_back({QStringLiteral("Top"), QStringLiteral("B!$A$1"), -1});

    sheets->GetSheet(1)->SetName(QStringLiteral("Bee"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(formulaAt(f, 0, int(i), 0), QString::fromUtf8(cases[i].renamed)) << cases[i].formula;
    EXPECT_EQ(f.Workbook()->FormulaNames()[0].Formula, QStringLiteral("Bee!$A$1"));
    EXPECT_NO_THROW(save(f));

    sheets->Delete(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(formulaAt(f, 0, int(i), 0), QString::fromUtf8(cases[i].deleted)) << cases[i].formula;
    EXPECT_EQ(f.Workbook()->FormulaNames()[0].Formula, QStringLiteral("#REF!$A$1"));
    EXPECT_NO_THROW(save(f));
}

// A reference to a sheet that was deleted stays a reference: LibreOffice
// writes it through a link-table item of sheet 0xFFFF, which reads as
// "#REF!A1" with the formula's cached #REF! result; our own delete gives the
// same text. Saved, either is a reference-error token that LibreOffice
// reads as #REF!, and reads back as it was.
TEST(FormulaWorkbook, ReferencesToADeletedSheetStayReferences)
{
    const std::pair<const char *, const char *> foreign[] = {
        {"B1", "#REF!A1*10"}, {"C1", "SUM(#REF!A1:B2)+'Kept'!A1"}, {"D1", "'Kept'!A1*10"}};
    const std::pair<const char *, const char *> own[] = {{"A1", "#REF!A1*10"}, {"B1", "SUM(#REF!$A$1:B2)"}};
    using TPlaces = std::span<const std::pair<const char *, const char *>>;
    auto expectFormulas = [](XLSFile::TXLSFile &f, TPlaces cells) {
        for (const auto &[name, formula] : cells) {
            const int col = name[0] - 'A';
            EXPECT_EQ(formulaAt(f, 0, 0, col), QString::fromUtf8(formula)) << name;
        }
    };

    XLSFile::TXLSFile lo;
    open(lo, fixture(QStringLiteral("libreoffice-deleted-sheet.xls")));
    expectFormulas(lo, foreign);
    EXPECT_EQ(lo.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(0, 1)->FormulaErrorResult(), 0x17);
    const QString loSaved = scratch(QStringLiteral("deleted-foreign.xls"));
    lo.SaveAs(loSaved);

    XLSFile::TXLSFile f;
    TSheets *sheets = f.Workbook()->Sheets();
    sheets->Add(QStringLiteral("Gone"))->Cells()->GetCell(0, 0)->SetValue(3);
    TCells *c = sheets->GetSheet(0)->Cells();
    c->GetCell(0, 0)->SetFormula(QStringLiteral("Gone!A1*10"));
    c->GetCell(0, 1)->SetFormula(QStringLiteral("SUM(Gone!$A$1:B2)"));
    sheets->Delete(1);
    expectFormulas(f, own);
    const QString ownSaved = scratch(QStringLiteral("deleted-own.xls"));
    f.SaveAs(ownSaved);

    XLSFile::TXLSFile again;
    open(again, loSaved);
    expectFormulas(again, foreign);
    open(again, ownSaved);
    expectFormulas(again, own);

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    const QString dir = QFileInfo(loSaved).absolutePath() + QStringLiteral("/lo-deleted");
    QDir().mkpath(dir);
    QString out;
    ASSERT_TRUE(qvtest::LibreOfficeConvert({loSaved, ownSaved}, dir, QStringLiteral("xlsx"), &out))
        << out.toStdString();
    // LibreOffice's formula text, with the deleted sheet's part left out.
    const struct {
        const char *file, *cell, *formula;
    } judged[] = {
        {"deleted-foreign.xlsx", "B1", "#REF!*10"},
        {"deleted-foreign.xlsx", "C1", "SUM(#REF!)+Kept!A1"},
        {"deleted-own.xlsx", "A1", "#REF!*10"},
        {"deleted-own.xlsx", "B1", "SUM(#REF!)"},
    };
    for (const auto &j : judged) {
        const QJsonObject cells = libreOfficeCells(QDir(dir).filePath(QLatin1String(j.file)), &out);
        ASSERT_FALSE(cells.isEmpty()) << out.toStdString();
        const QJsonArray cell = cells[QLatin1String(j.cell)].toArray();
        EXPECT_EQ(cell[0].toString(), QString::fromUtf8(j.formula)) << j.file << " " << j.cell;
        EXPECT_TRUE(cell[1].toString().startsWith(u'#')) << j.file << " " << j.cell;
    }
}

// Whole rows of a deleted sheet are references too: our own delete makes
// them of "Gone!1:1", and LibreOffice writes a whole row of a live sheet,
// which it cannot fit the format's 256 columns, as a reference error that
// reads as "#REF!1:1". Either saves, and reads back as it was.
TEST(FormulaWorkbook, WholeRowsOfADeletedSheetSave)
{
    const struct {
        const char *formula, *deleted;
    } own[] = {
        {"SUM(Gone!1:1)", "SUM(#REF!1:1)"},
        {"SUM(Gone!2:3)*2", "SUM(#REF!2:3)*2"},
        {"SUM(Gone!$4:$4)", "SUM(#REF!$4:$4)"},
        {"SUM(Gone!A:A)", "SUM(#REF!A:A)"},
    };
    XLSFile::TXLSFile f;
    TSheets *sheets = f.Workbook()->Sheets();
    sheets->Add(QStringLiteral("Gone"));
    TCells *c = sheets->GetSheet(0)->Cells();
    for (size_t i = 0; i < std::size(own); ++i)
        c->GetCell(int(i), 0)->SetFormula(QString::fromUtf8(own[i].formula));
    sheets->Delete(1);
    XLSFile::TXLSFile back;
    openBytes(back, save(f));
    for (size_t i = 0; i < std::size(own); ++i) {
        EXPECT_EQ(formulaAt(f, 0, int(i), 0), QString::fromUtf8(own[i].deleted));
        EXPECT_EQ(formulaAt(back, 0, int(i), 0), QString::fromUtf8(own[i].deleted));
    }

    XLSFile::TXLSFile lo;
    open(lo, fixture(QStringLiteral("libreoffice-whole-row.xls")));
    EXPECT_EQ(formulaAt(lo, 0, 0, 0), QStringLiteral("SUM(#REF!1:1)"));
    openBytes(back, save(lo));
    EXPECT_EQ(formulaAt(back, 0, 0, 0), QStringLiteral("SUM(#REF!1:1)"));
    EXPECT_EQ(formulaAt(back, 0, 0, 1), QStringLiteral("SUM('Data'!$2:$3)"));
}

// A name stands for one thing: a second range of that name, the names TRUE
// and FALSE, and texts that read as cells or cannot be names, are refused
// where they are set, naming them.
TEST(FormulaWorkbook, DefinedNamesAreHeldOnce)
{
    XLSFile::TXLSFile f;
    f.Workbook()->Sheets()->Add(QStringLiteral("Sheet2"));
    TSheet *first = f.Workbook()->Sheets()->GetSheet(0);
    TSheet *second = f.Workbook()->Sheets()->GetSheet(1);
    TRange *dup = first->Ranges()->Add();
    dup->AddRect(0, 0, 0, 0);
    dup->SetName(QStringLiteral("Dup"));
    dup->SetName(QStringLiteral("Dup"));  // its own name again
    const struct {
        TSheet *sheet;
        const char *name;
    } refused[] = {{first, "Dup"},      {second, "dup"},    {first, "TRUE"}, {second, "false"},
                   // Texts that read as cells, or that no name can be.
                   {first, "A1"},       {first, "a1"},      {first, "R1C1"}, {first, "RC"},
                   {first, "R"},        {first, "C"},       {first, "IV65536"}, {first, "1abc"},
                   {first, "Sheet1!X"}};
    for (const auto &r : refused) {
        TRange *range = r.sheet->Ranges()->Add();
        range->AddRect(1, 1, 1, 1);
        try {
            range->SetName(QString::fromUtf8(r.name));
            ADD_FAILURE() << "accepted " << r.name;
        } catch (const EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDNAME);
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.name))) << e.Message().toStdString();
        }
        EXPECT_TRUE(range->Name().isEmpty());
    }
    // Past the sheet's last column a cell-shaped text is a name, as the
    // format and LibreOffice read it: formulas use it, and without the name
    // it is refused as a reference past the sheet.
    for (const char *name : {"IW1", "XFD1"}) {
        TRange *range = second->Ranges()->Add();
        range->AddRect(2, 2, 0, 0);
        EXPECT_NO_THROW(range->SetName(QString::fromUtf8(name))) << name;
    }
    first->Cells()->GetCell(0, 0)->SetFormula(QStringLiteral("SUM(IW1,XFD1)"));
    QByteArray bytes;
    EXPECT_NO_THROW(bytes = save(f));
    XLSFile::TXLSFile back;
    openBytes(back, bytes);
    EXPECT_EQ(formulaAt(back, 0, 0, 0), QStringLiteral("SUM(IW1,XFD1)"));
    try {
        first->Cells()->GetCell(0, 0)->SetFormula(QStringLiteral("SUM(IW2)"));
        ADD_FAILURE() << "SUM(IW2) taken";
    } catch (const EXLSError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("IW2 lies past the sheet"))) << e.Message().toStdString();
    }
    // A renamed name is gone by its old name for the formulas set after it.
    for (int r = 0; r < second->Ranges()->RangesCount(); ++r)
        if (TRange *range = second->Ranges()->GetItem(r); range->Name() == QStringLiteral("IW1"))
            range->SetName(QStringLiteral("Renamed"));
    EXPECT_THROW(first->Cells()->GetCell(0, 0)->SetFormula(QStringLiteral("IW1*2")), EXLSError);
    first->Cells()->GetCell(0, 0)->SetFormula(QString());

    // A copied sheet's ranges keep their cells, not their names.
    TSheet *copy = f.Workbook()->Sheets()->Copy(0, 2, QStringLiteral("Copy"));
    ASSERT_GE(copy->Ranges()->RangesCount(), 1);
    EXPECT_TRUE(copy->Ranges()->GetItem(0)->Name().isEmpty());
}

// What a name is looked up by stays true through the edits that move,
// rename or drop names: each case names a name (or several) first, so that
// the lookup has seen the workbook, then changes it, then asks for names
// in a scope (-1 the workbook's, else a sheet's own): whether the workbook
// holds one, and whether a new range may take it.
TEST(FormulaWorkbook, NamesAreFoundAfterTheEditsThatMoveThem)
{
    struct TLookup {
        const char *name;
        int scope;
        bool held;
    };
    struct TCase {
        const char *what;
        std::function<void(TWorkbook &)> before, change;
        std::vector<TLookup> lookups;
    };
    const auto named = [](TWorkbook &w, int sheet, const char *name, bool local) {
        TRange *range = w.Sheets()->GetSheet(sheet)->Ranges()->Add();
        range->AddRect(0, 0, 0, 0);
        range->SetLocal(local);
        range->SetName(QString::fromUtf8(name));
        return range;
    };
    TRange *renamed = nullptr;
    TFormulaName *held = nullptr;
    const TCase cases[] = {
        {"a range renamed",
         [&](TWorkbook &w) { renamed = named(w, 0, "Alpha", false); },
         [&](TWorkbook &) { renamed->SetName(QStringLiteral("Beta")); },
         {{"alpha", -1, false}, {"BETA", -1, true}}},
        {"a sheet before a sheet's own name deleted",
         [&](TWorkbook &w) { named(w, 2, "Gamma", true); },
         [](TWorkbook &w) { w.Sheets()->Delete(1); },
         {{"gamma", 1, true}, {"gamma", 0, false}, {"gamma", -1, false}}},
        {"a sheet with its own name copied",
         [&](TWorkbook &w) { named(w, 0, "Delta", true); },
         [](TWorkbook &w) { w.Sheets()->Copy(0, 3, QStringLiteral("Copy")); },
         {{"delta", 3, true}, {"delta", 0, true}, {"delta", -1, false}}},
        {"a sheet with its own formula name copied",
         [](TWorkbook &w) { w.FormulaNames().push_back({QStringLiteral("Kappa"), QStringLiteral("1"), 0}); },
         [](TWorkbook &w) { w.Sheets()->Copy(0, 3, QStringLiteral("Copy")); },
         {{"kappa", 3, true}, {"kappa", 1, false}}},
        {"a formula name added",
         [](TWorkbook &) {},
         [](TWorkbook &w) { w.FormulaNames().push_back({QStringLiteral("Eps"), QStringLiteral("1"), -1}); },
         {{"EPS", -1, true}, {"eps", 0, false}}},
        {"a formula name dropped with its sheet and another added",
         [](TWorkbook &w) { w.FormulaNames().push_back({QStringLiteral("Zeta"), QStringLiteral("1"), 1}); },
         [](TWorkbook &w) {
             w.Sheets()->Delete(1);
             w.FormulaNames().push_back({QStringLiteral("Eta"), QStringLiteral("2"), -1});
         },
         {{"eta", -1, true}, {"zeta", 1, false}}},
        // The list of formula names is the workbook's own, open to any
        // change: a name renamed where it stands (not the last) is found
        // by its new text.
        {"a formula name renamed in place",
         [](TWorkbook &w) {
             w.FormulaNames().push_back({QStringLiteral("Rate"), QStringLiteral("1"), -1});
             w.FormulaNames().push_back({QStringLiteral("Years"), QStringLiteral("2"), -1});
         },
         [](TWorkbook &w) { w.FormulaNames()[0].Name = QStringLiteral("Total"); },
         {{"total", -1, true}, {"rate", -1, false}, {"years", -1, true}}},
        {"a formula name's characters changed in place",
         [](TWorkbook &w) {
             w.FormulaNames().push_back({QStringLiteral("Theta"), QStringLiteral("1"), -1});
             w.FormulaNames().push_back({QStringLiteral("Omega"), QStringLiteral("2"), -1});
         },
         [](TWorkbook &w) { w.FormulaNames()[0].Name[0] = u'Z'; },
         {{"zheta", -1, true}}},
        {"a formula name renamed through a reference held from before",
         [&](TWorkbook &w) {
             w.FormulaNames().push_back({QStringLiteral("Iota"), QStringLiteral("1"), -1});
             w.FormulaNames().push_back({QStringLiteral("Kay"), QStringLiteral("2"), 0});
             held = &w.FormulaNames()[0];
         },
         [&](TWorkbook &) { held->Name = QStringLiteral("Mu"); },
         {{"mu", -1, true}, {"iota", -1, false}, {"kay", 0, true}}},
        {"the formula names replaced by as many",
         [](TWorkbook &w) { w.FormulaNames().push_back({QStringLiteral("Nu"), QStringLiteral("1"), -1}); },
         [](TWorkbook &w) { w.FormulaNames() = {{QStringLiteral("Xi"), QStringLiteral("1"), -1}}; },
         {{"xi", -1, true}, {"nu", -1, false}}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        XLSFile::TXLSFile f;
        TWorkbook &w = *f.Workbook();
        w.Sheets()->Add(QStringLiteral("S2"));
        w.Sheets()->Add(QStringLiteral("S3"));
        c.before(w);
        for (const TLookup &l : c.lookups)
            w.HasDefinedName(QString::fromUtf8(l.name), l.scope);
        c.change(w);
        for (const TLookup &l : c.lookups) {
            SCOPED_TRACE(std::string(l.name) + " in " + std::to_string(l.scope));
            EXPECT_EQ(w.HasDefinedName(QString::fromUtf8(l.name), l.scope), l.held);
            bool taken = false;
            try {
                named(w, std::max(l.scope, 0), l.name, l.scope >= 0);
            } catch (const EXLSError &) {
                taken = true;
            }
            EXPECT_EQ(taken, l.held);
        }
    }

    // The names of a link table, looked up by their text (exactly) and the
    // sheet a formula stands on, through renames and copies.
    XLSLinkTable::TXLSLinkTable links;
    XLSLinkTable::TXLSLinkDocument *local = links.LocalDocument();
    const XLSRects::TRangeRects area;
    for (const char *name : {"Lam", "Mu", "Lam"})
        local->AddName(QString::fromUtf8(name), area, XLSLinkTable::binNoName, 0);
    local->GetName(2)->SetScope(1);
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Lam"), 1), 2);
    local->GetName(2)->SetName(QStringLiteral("Mu"));
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Lam"), 1), 0);
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Mu"), 1), 2);
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Mu")), 1);
    *local->GetName(1) = *local->GetName(0);  // Mu becomes a second Lam
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Mu"), 0), XLSLinkTable::NoIndex);
    local->GetName(0)->SetName(QStringLiteral("Nu"));
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Lam")), 1);
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("lam")), XLSLinkTable::NoIndex);
    XLSLinkTable::TXLSLinkName loose = *local->GetName(0);
    loose.SetName(QStringLiteral("Xi"));  // a copy renamed is no name of the table
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Xi")), XLSLinkTable::NoIndex);
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Nu")), 0);
    links.ClearLocalDocumentData();
    EXPECT_EQ(local->GetNameIndex(QStringLiteral("Nu")), XLSLinkTable::NoIndex);
}

// The defined names of a workbook, sorted, each as "owner/name = value":
// the owner is the sheet whose own name it is, or "*" for the workbook's;
// the value is a range's sheet and rectangles, or a formula name's text.
namespace {

std::vector<std::string> definedNames(XLSFile::TXLSFile &f)
{
    std::vector<std::string> names;
    const TSheets *sheets = f.Workbook()->Sheets();
    for (int i = 0; i < sheets->Count(); ++i) {
        const TSheet *sheet = sheets->GetSheet(i);
        for (int r = 0; r < sheet->Ranges()->RangesCount(); ++r) {
            const TRange *range = sheet->Ranges()->GetItem(r);
            if (range->Name().isEmpty())
                continue;
            QStringList rects;
            for (qint64 k = 0; k < range->RectsCount(); ++k) {
                const auto rect = range->GetRect(k);
                rects << QStringLiteral("%1%2:%3%4")
                             .arg(XLSRects::ColumnToLetters(rect.ColumnFrom), QString::number(rect.RowFrom + 1),
                                  XLSRects::ColumnToLetters(rect.ColumnTo), QString::number(rect.RowTo + 1));
            }
            names.push_back(QStringLiteral("%1/%2 = %3!%4")
                                .arg(range->Local() ? sheet->Name() : QStringLiteral("*"), range->Name(),
                                     sheet->Name(), rects.join(u','))
                                .toStdString());
        }
    }
    for (const TFormulaName &n : f.Workbook()->FormulaNames())
        names.push_back(QStringLiteral("%1/%2 = %3")
                            .arg(n.SheetIndex >= 0 ? sheets->GetSheet(n.SheetIndex)->Name() : QStringLiteral("*"),
                                 n.Name, n.Formula)
                            .toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// LibreOffice's names of one sheet each (two names Loc, of the sheets P
// and Q, each over its own sheet's A1:A3, and LocalS2 of the sheet S2) and
// two workbook names over a deleted sheet's cells and rows are read with
// their sheets and formulas, nothing left out, saved so (xlrd sees each
// name's sheet) and read back the same.
TEST(FormulaWorkbook, NamesKeepTheirSheets)
{
    const std::vector<std::string> expected = {"*/OnGone = #REF!$A$1:$A$5", "*/RowGone = #REF!$2:$3",
                                               "P/Loc = P!A1:A3", "Q/Loc = Q!A1:A3", "S2/LocalS2 = S2!A1:A1"};
    const struct {
        int sheet, row, col;
        const char *formula;
    } formulas[] = {{0, 0, 1, "SUM(Loc)"},
                    {0, 0, 2, "SUM(OnGone)"},
                    {0, 1, 2, "SUM(RowGone)"},
                    {1, 0, 1, "SUM(Loc)"},
                    {2, 0, 1, "LocalS2*2"}};
    XLSFile::TXLSFile f;
    QStringList messages;
    f.OnMessage = [&](const QString &text, const QString &, unsigned) {
        messages << text;
        return int(Mykpsmall::mrOK);
    };
    open(f, fixture(QStringLiteral("libreoffice-local-names.xls")));
    EXPECT_EQ(definedNames(f), expected);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QString path = scratch(QStringLiteral("local-names.xls"));
    f.SaveAs(path);
    XLSFile::TXLSFile back;
    open(back, path);
    EXPECT_EQ(definedNames(back), expected);
    for (const auto &e : formulas)
        EXPECT_EQ(formulaAt(back, e.sheet, e.row, e.col), QString::fromUtf8(e.formula)) << e.formula;

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QString out;
    const QJsonDocument scopes = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w'))
print(json.dumps(sorted([n.name, n.scope] for n in b.name_obj_list)))
)"),
                                                     {path}, &out);
    EXPECT_EQ(scopes.array(), (QJsonArray{QJsonArray{QStringLiteral("Loc"), 0}, QJsonArray{QStringLiteral("Loc"), 1},
                                          QJsonArray{QStringLiteral("LocalS2"), 2},
                                          QJsonArray{QStringLiteral("OnGone"), -1},
                                          QJsonArray{QStringLiteral("RowGone"), -1}}))
        << out.toStdString();
}

// One scope holds a name once; another sheet, or the workbook, may hold one
// alike, which a sheet's formulas mean after the sheet's own, and another
// sheet's own name is named with its sheet (Q!Loc). Deleting a sheet takes
// its own names along (formulas naming them give #REF!) and keeps the
// workbook's names over its cells as references to a deleted sheet.
TEST(FormulaWorkbook, NamesOfOneSheetInFormulas)
{
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("libreoffice-local-names.xls")));
    TSheet *p = f.Workbook()->Sheets()->GetSheet(0);
    TSheet *s2 = f.Workbook()->Sheets()->GetSheet(2);
    TRange *twice = p->Ranges()->Add();
    twice->AddRect(4, 4, 0, 0);
    twice->SetLocal(true);
    EXPECT_THROW(twice->SetName(QStringLiteral("loc")), EXLSError);
    twice->SetLocal(false);
    twice->SetName(QStringLiteral("Loc"));
    EXPECT_THROW(twice->SetLocal(true), EXLSError);
    EXPECT_FALSE(twice->Local());
    s2->Cells()->GetCell(1, 1)->SetFormula(QStringLiteral("Loc+LocalS2"));
    p->Cells()->GetCell(5, 1)->SetFormula(QStringLiteral("SUM(Q!Loc)"));
    XLSFile::TXLSFile back;
    openBytes(back, save(f));
    const std::vector<std::string> names = {"*/Loc = P!A5:A5",   "*/OnGone = #REF!$A$1:$A$5",
                                            "*/RowGone = #REF!$2:$3", "P/Loc = P!A1:A3",
                                            "Q/Loc = Q!A1:A3",   "S2/LocalS2 = S2!A1:A1"};
    EXPECT_EQ(definedNames(back), names);
    EXPECT_EQ(formulaAt(back, 2, 1, 1), QStringLiteral("Loc+LocalS2"));
    EXPECT_EQ(formulaAt(back, 0, 5, 1), QStringLiteral("SUM('Q'!Loc)"));
    EXPECT_EQ(formulaAt(back, 0, 0, 1), QStringLiteral("SUM(Loc)"));

    back.Workbook()->Sheets()->Delete(1);
    EXPECT_EQ(formulaAt(back, 0, 5, 1), QStringLiteral("SUM(#REF!)"));
    back.Workbook()->Sheets()->Delete(0);
    const std::vector<std::string> kept = {"*/Loc = #REF!$A$5", "*/OnGone = #REF!$A$1:$A$5",
                                           "*/RowGone = #REF!$2:$3", "S2/LocalS2 = S2!A1:A1"};
    EXPECT_EQ(definedNames(back), kept);
    XLSFile::TXLSFile again;
    openBytes(again, save(back));
    EXPECT_EQ(definedNames(again), kept);
    EXPECT_EQ(formulaAt(again, 0, 1, 1), QStringLiteral("Loc+LocalS2"));

    // A sheet's own formula name stays with it when a sheet is put before;
    // that sheet, a copy of it, has names of its own alike.
    again.Workbook()->FormulaNames().push_back({QStringLiteral("Twice"), QStringLiteral("LocalS2*2"), 0});
    again.Workbook()->Sheets()->Copy(0, 0, QStringLiteral("Copy"));
    openBytes(back, save(again));
    std::vector<std::string> withTwice = kept;
    withTwice.insert(withTwice.end(),
                     {"Copy/LocalS2 = Copy!A1:A1", "Copy/Twice = LocalS2*2", "S2/Twice = LocalS2*2"});
    std::sort(withTwice.begin(), withTwice.end());
    EXPECT_EQ(definedNames(back), withTwice);
}

// LibreOffice computes what the workbooks above saved: the foreign
// formulas saved again, a formula of a renamed sheet, a sum over a
// name that spans three sheets (100 + 200 + 300), which keeps its span,
// and the sums over names of one sheet each (P's Loc 1 + 2 + 3, Q's
// 100 + 200 + 300, also from P as Q!Loc) and over names of a deleted
// sheet's cells (#REF!).
TEST(FormulaWorkbook, LibreOfficeComputesTheSavedFormulas)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("libreoffice-formulas.xls")));
    const QString foreign = scratch(QStringLiteral("foreign.xls"));
    f.SaveAs(foreign);
    XLSFile::TXLSFile span;
    open(span, fixture(QStringLiteral("libreoffice-3d-name.xls")));
    const QString spanSaved = scratch(QStringLiteral("three-sheets.xls"));
    span.SaveAs(spanSaved);
    XLSFile::TXLSFile local;
    open(local, fixture(QStringLiteral("libreoffice-local-names.xls")));
    local.Workbook()->Sheets()->GetSheet(0)->Cells()->GetCell(5, 1)->SetFormula(QStringLiteral("SUM(Q!Loc)"));
    const QString localSaved = scratch(QStringLiteral("sheet-names.xls"));
    local.SaveAs(localSaved);

    XLSFile::TXLSFile r;
    r.Workbook()->Sheets()->Add(QStringLiteral("Sheet2"));
    TSheets *sheets = r.Workbook()->Sheets();
    sheets->GetSheet(1)->SetName(QStringLiteral("B"));
    sheets->GetSheet(1)->Cells()->GetCell(0, 0)->SetValue(4.5);
    sheets->GetSheet(0)->Cells()->GetCell(0, 0)->SetFormula(QStringLiteral("B!A1*10"));
    TRange *pastTheSheet = sheets->GetSheet(1)->Ranges()->Add();
    pastTheSheet->AddRect(0, 0, 0, 0);
    pastTheSheet->SetName(QStringLiteral("IW1"));
    sheets->GetSheet(0)->Cells()->GetCell(1, 0)->SetFormula(QStringLiteral("IW1*2"));
    sheets->GetSheet(1)->SetName(QStringLiteral("Bee"));
    const QString renamed = scratch(QStringLiteral("renamed.xls"));
    r.SaveAs(renamed);

    const QString dir = QFileInfo(foreign).absolutePath() + QStringLiteral("/lo");
    QDir().mkpath(dir);
    QString out;
    ASSERT_TRUE(
        qvtest::LibreOfficeConvert({foreign, renamed, spanSaved, localSaved}, dir, QStringLiteral("xlsx"), &out))
        << out.toStdString();
    const QJsonObject cells = libreOfficeCells(QDir(dir).filePath(QStringLiteral("foreign.xlsx")), &out);
    ASSERT_FALSE(cells.isEmpty()) << out.toStdString();
    for (const TExpected &e : LibreOfficeFormulas) {
        const QString name = QString(QChar(u'A' + e.col)) + QString::number(e.row + 1);
        const QJsonArray cell = cells[name].toArray();
        ASSERT_EQ(cell.size(), 2) << name.toStdString();
        EXPECT_EQ(cell[1].toString(), QString::fromUtf8(e.value)) << e.formula;
    }
    const QJsonObject renamedCells = libreOfficeCells(QDir(dir).filePath(QStringLiteral("renamed.xlsx")), &out);
    ASSERT_FALSE(renamedCells.isEmpty()) << out.toStdString();
    EXPECT_EQ(renamedCells[QStringLiteral("A1")].toArray()[0].toString(), QStringLiteral("Bee!A1*10"));
    EXPECT_EQ(renamedCells[QStringLiteral("A1")].toArray()[1].toString(), QStringLiteral("45"));
    // A name shaped like a cell past the sheet is a name to LibreOffice too.
    EXPECT_EQ(renamedCells[QStringLiteral("A2")].toArray()[0].toString(), QStringLiteral("IW1*2"));
    EXPECT_EQ(renamedCells[QStringLiteral("A2")].toArray()[1].toString(), QStringLiteral("9"));
    const QJsonObject spanCells = libreOfficeCells(QDir(dir).filePath(QStringLiteral("three-sheets.xlsx")), &out);
    ASSERT_FALSE(spanCells.isEmpty()) << out.toStdString();
    EXPECT_EQ(spanCells[QStringLiteral("B1")].toArray()[0].toString(), QStringLiteral("SUM(ThreeD)"));
    EXPECT_EQ(spanCells[QStringLiteral("B1")].toArray()[1].toString(), QStringLiteral("600"));
    const struct {
        int sheet;
        const char *cell, *formula, *value;
    } sheetNames[] = {{1, "B1", "SUM(Loc)", "6"},         {2, "B1", "SUM(Loc)", "600"},
                 {3, "B1", "LocalS2*2", "10"},       {1, "C1", "SUM(OnGone)", "#REF!"},
                 {1, "C2", "SUM(RowGone)", "#REF!"}, {1, "B6", nullptr, "600"}};
    for (const auto &e : sheetNames) {
        const QJsonObject cells = libreOfficeCells(QDir(dir).filePath(QStringLiteral("sheet-names.xlsx")), &out, e.sheet);
        ASSERT_FALSE(cells.isEmpty()) << out.toStdString();
        const QJsonArray cell = cells[QLatin1String(e.cell)].toArray();
        ASSERT_EQ(cell.size(), 2) << e.sheet << e.cell;
        if (e.formula) {
            EXPECT_EQ(cell[0].toString(), QString::fromUtf8(e.formula)) << e.sheet << e.cell;
        }
        EXPECT_EQ(cell[1].toString(), QString::fromUtf8(e.value)) << e.sheet << e.cell << " " << cell[0].toString().toStdString();
    }
}

namespace {

// The value LibreOffice computes for cell (1 the first sheet) of an .xls
// file, by sheet and cell name; xlsx is where it stored its copy.
QString libreOfficeValue(const QString &xlsx, int sheet, const char *cell, QString *out)
{
    const QJsonArray pair = libreOfficeCells(xlsx, out, sheet)[QLatin1String(cell)].toArray();
    return pair.size() == 2 ? pair[1].toString() : QStringLiteral("<no cell>");
}

// Has LibreOffice compute the saved workbooks at paths and store each as
// format in the folder sub beside them: that folder, or an empty text when
// the conversion failed (why in *out).
QString libreOfficeConverted(const QStringList &paths, const QString &sub, const QString &format, QString *out)
{
    const QString dir = QFileInfo(paths.front()).absolutePath() + u'/' + sub;
    QDir().mkpath(dir);
    return qvtest::LibreOfficeConvert(paths, dir, format, out) ? dir : QString();
}

// The kinds of the records of a saved file.
std::vector<quint16> recordNumbers(const QString &path)
{
    QFile file(path);
    std::vector<quint16> numbers;
    if (file.open(QIODevice::ReadOnly))
        for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(file.readAll())))
            numbers.push_back(r.Num);
    return numbers;
}

}  // namespace

// A copy of a sheet has its own copies of the sheet's own names, as
// spreadsheet programs make them, which its formulas then mean: copies of
// WriteExcel's sheets B (LocB) and C (LocC and the constant Rate3) compute
// in LibreOffice what the originals do. And no formula refers to a name
// the file does not define: one naming nothing (a function's name without
// brackets too) is written as #NAME?, no name of an add-in (the copies'
// formulas were once written so).
TEST(FormulaWorkbook, CopiedSheetsHaveTheirOwnNames)
{
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("writeexcel-names.xls")));
    TSheets *sheets = f.Workbook()->Sheets();
    sheets->Copy(1, 3, QStringLiteral("B2"));
    sheets->Copy(2, 4, QStringLiteral("C2"));
    sheets->GetSheet(0)->Cells()->GetCell(1, 0)->SetFormula(QStringLiteral("SUM(Nowhere)"));
    // A function's name without its brackets names no defined name either.
    sheets->GetSheet(0)->Cells()->GetCell(2, 0)->SetFormula(QStringLiteral("SUM"));
    const std::vector<std::string> names = {"B/LocB = B!A1:A3",   "B2/LocB = B2!A1:A3", "C/LocC = C!A1:A3",
                                            "C/Rate3 = 1",        "C2/LocC = C2!A1:A3", "C2/Rate3 = 1"};
    EXPECT_EQ(definedNames(f), names);
    const QString path = scratch(QStringLiteral("copied-names.xls"));
    f.SaveAs(path);
    const std::vector<quint16> records = recordNumbers(path);
    EXPECT_EQ(std::count(records.begin(), records.end(), 0x0023), 0) << "EXTERNNAME";
    XLSFile::TXLSFile back;
    open(back, path);
    EXPECT_EQ(definedNames(back), names);
    EXPECT_EQ(formulaAt(back, 0, 1, 0), QStringLiteral("SUM(#NAME?)"));
    EXPECT_EQ(formulaAt(back, 0, 2, 0), QStringLiteral("#NAME?"));

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    const QString dir = libreOfficeConverted({path}, QStringLiteral("lo-copied"), QStringLiteral("xlsx"), &out);
    ASSERT_FALSE(dir.isEmpty()) << out.toStdString();
    const QString xlsx = QDir(dir).filePath(QStringLiteral("copied-names.xlsx"));
    const struct {
        int sheet;
        const char *cell, *value;
    } values[] = {{2, "B1", "600"}, {3, "B1", "1"}, {3, "B2", "60000"},
                  {4, "B1", "600"}, {5, "B1", "1"}, {5, "B2", "60000"}};
    for (const auto &v : values)
        EXPECT_EQ(libreOfficeValue(xlsx, v.sheet, v.cell, &out), QString::fromUtf8(v.value)) << v.sheet << v.cell;
}

// Another sheet's own name that a formula reaches through an external-name
// token of the workbook's own item, as LibreOffice writes Third.Loc on
// the sheet Second (which has a Loc of its own), keeps its sheet: saved, it
// computes what it did (6000 and 600, not the sheet's own 600 and 6000).
TEST(FormulaWorkbook, AnotherSheetsOwnNameKeepsItsSheet)
{
    XLSFile::TXLSFile f;
    open(f, fixture(QStringLiteral("libreoffice-other-sheet-name.xls")));
    const struct {
        int sheet, col;
        const char *formula, *value;
    } cells[] = {{0, 1, "SUM(Loc)", "600"},
                 {0, 2, "SUM('Third'!Loc)", "6000"},
                 {1, 1, "SUM(Loc)", "6000"},
                 {1, 2, "SUM('Second'!Loc)", "600"}};
    for (const auto &c : cells)
        EXPECT_EQ(formulaAt(f, c.sheet, 0, c.col), QString::fromUtf8(c.formula)) << c.sheet << c.col;
    const QString path = scratch(QStringLiteral("other-sheet-name.xls"));
    f.SaveAs(path);

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    const QString dir = libreOfficeConverted({path}, QStringLiteral("lo-other-sheet"), QStringLiteral("xlsx"), &out);
    ASSERT_FALSE(dir.isEmpty()) << out.toStdString();
    const QString xlsx = QDir(dir).filePath(QStringLiteral("other-sheet-name.xlsx"));
    for (const auto &c : cells) {
        const QByteArray cell = QByteArray(1, char('A' + c.col)) + '1';
        EXPECT_EQ(libreOfficeValue(xlsx, c.sheet + 1, cell.constData(), &out), QString::fromUtf8(c.value))
            << c.formula;
    }
}

// A formula naming a deleted sheet's own name gives #REF!, written as the
// format's reference error of its place (a reference where SUM takes one, a
// value beside "*"), which LibreOffice computes as #REF! and stores so for
// xlrd; the error constant it was once written as LibreOffice reads as
// nothing (Err:520, #N/A).
TEST(FormulaWorkbook, ADeletedSheetsOwnNameIsAReferenceError)
{
    XLSFile::TXLSFile f;
    TSheets *sheets = f.Workbook()->Sheets();
    TSheet *gone = sheets->Add(QStringLiteral("Gone"));
    for (int r = 0; r < 3; ++r)
        gone->Cells()->GetCell(r, 0)->SetValue(r + 1);
    TRange *loc = gone->Ranges()->Add();
    loc->AddRect(0, 2, 0, 0);
    loc->SetLocal(true);
    loc->SetName(QStringLiteral("Loc"));
    TCells *c = sheets->GetSheet(0)->Cells();
    c->GetCell(0, 0)->SetFormula(QStringLiteral("SUM(Gone!Loc)"));
    c->GetCell(1, 0)->SetFormula(QStringLiteral("Gone!Loc*2"));
    sheets->Delete(1);
    EXPECT_EQ(formulaAt(f, 0, 0, 0), QStringLiteral("SUM(#REF!)"));
    EXPECT_EQ(formulaAt(f, 0, 1, 0), QStringLiteral("#REF!*2"));
    const QString path = scratch(QStringLiteral("deleted-own-name.xls"));
    f.SaveAs(path);
    XLSFile::TXLSFile back;
    open(back, path);
    EXPECT_EQ(formulaAt(back, 0, 0, 0), QStringLiteral("SUM(#REF!)"));
    EXPECT_EQ(formulaAt(back, 0, 1, 0), QStringLiteral("#REF!*2"));

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QString out;
    const QString dir = libreOfficeConverted({path}, QStringLiteral("lo-deleted-name"), QStringLiteral("xls"), &out);
    ASSERT_FALSE(dir.isEmpty()) << out.toStdString();
    const QJsonDocument errors = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
def shown(r):
    if s.cell_type(r, 0) == xlrd.XL_CELL_ERROR:
        return xlrd.error_text_from_code.get(s.cell_value(r, 0), '')
    return repr(s.cell_value(r, 0))
print(json.dumps([shown(r) for r in range(2)]))
)"),
                                                    {QDir(dir).filePath(QStringLiteral("deleted-own-name.xls"))}, &out);
    EXPECT_EQ(errors.array(), (QJsonArray{QStringLiteral("#REF!"), QStringLiteral("#REF!")})) << out.toStdString();
}

// A NAME record lost to damage is left out and told, and formulas using the
// name keep their values alone: the workbook that opened saves, and xlrd
// and LibreOffice read what it saved. Once the name's text, running into
// its formula, came back as the formulas' text, or a formula went on
// naming a name that was not there, and every save was refused.
TEST(FormulaWorkbook, ADamagedNameIsLeftOutAndTheWorkbookSaves)
{
    QFile in(fixture(QStringLiteral("libreoffice-formulas.xls")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray stream = xlstest::WorkbookStream(in.readAll());
    // LibreOffice's name Rate = 0.07, which B4 = Rate*100 uses: its body
    // holds the name's length at 3, the formula's size at 4, and the
    // formula from 19 on.
    qint64 at = -1;
    for (const xlstest::TRecord &r : xlstest::Records(stream))
        if (r.Num == 0x0018 && r.Body.mid(15, 4) == "Rate")
            at = r.Offset + 4;
    ASSERT_GE(at, 0);
    const struct {
        const char *damage;
        int offset;
        char byte;
    } cases[] = {{"the name's length runs into its formula", 3, 5},
                 {"the formula's size runs past the record", 4, 0x20},
                 {"a formula token no program knows", 19, char(0xFF)}};
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::PythonXlrd));
    QStringList saved;
    for (const auto &c : cases) {
        QByteArray damaged = stream;
        damaged[at + c.offset] = c.byte;
        const QString source = scratch(QStringLiteral("damaged-name-%1.xls").arg(c.offset));
        ASSERT_TRUE(xlstest::WriteCompoundFile(source, damaged));
        XLSFile::TXLSFile f;
        QStringList messages;
        f.OnMessage = [&](const QString &text, const QString &, unsigned) {
            messages << text;
            return int(Mykpsmall::mrOK);
        };
        open(f, source);
        ASSERT_EQ(messages.size(), 1) << c.damage;
        EXPECT_TRUE(messages[0].contains(QStringLiteral("NAME"))) << c.damage << messages[0].toStdString();
        EXPECT_TRUE(formulaAt(f, 0, 3, 1).isEmpty()) << c.damage;
        EXPECT_DOUBLE_EQ(f.Workbook()->Sheets()->GetSheet(0)->Cells()->FindCell(3, 1)->Value().toDouble(), 7)
            << c.damage;
        saved << scratch(QStringLiteral("damaged-name-%1-saved.xls").arg(c.offset));
        ASSERT_NO_THROW(f.SaveAs(saved.back())) << c.damage;
        QString log;
        const QJsonDocument cell = qvtest::PythonJson(QStringLiteral(R"(
import sys, json, os, xlrd
s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
print(json.dumps([s.cell_value(3, 1)]))
)"),
                                                      {saved.back()}, &log);
        EXPECT_DOUBLE_EQ(cell.array().at(0).toDouble(), 7) << c.damage << log.toStdString();
    }

    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
    QString out;
    const QString dir = libreOfficeConverted(saved, QStringLiteral("lo-damaged-name"), QStringLiteral("xlsx"), &out);
    ASSERT_FALSE(dir.isEmpty()) << out.toStdString();
    for (const QString &path : saved) {
        const QString xlsx = QDir(dir).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".xlsx"));
        EXPECT_DOUBLE_EQ(libreOfficeValue(xlsx, 1, "B4", &out).toDouble(), 7) << path.toStdString();
        EXPECT_EQ(libreOfficeValue(xlsx, 1, "B9", &out), QStringLiteral("6")) << path.toStdString();
    }
}

// A call of a name that is no function is refused like other text the
// compiler cannot read, unless it is an add-in function spreadsheet
// programs carry or one the workbook's file calls (which then saves again).
TEST(FormulaWorkbook, CallsOfNoFunctionAreRefused)
{
    XLSFile::TXLSFile f;
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    c->GetCell(0, 0)->SetFormula(QStringLiteral("EDATE(A2,1)"));
    EXPECT_NO_THROW(save(f));
    // Refused where it is set, the cell keeping no formula.
    try {
        c->GetCell(0, 1)->SetFormula(QStringLiteral("FOO(1)"));
        ADD_FAILURE() << "FOO(1) taken";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADFORMULA);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOO is no function"))) << e.Message().toStdString();
    }
    EXPECT_NE(formulaAt(f, 0, 0, 1), QStringLiteral("FOO(1)"));

    // A workbook whose file calls FOO keeps it.
    f.Workbook()->AddinFunctions().insert(QStringLiteral("FOO"));
    c->GetCell(0, 1)->SetFormula(QStringLiteral("FOO(1)"));
    XLSFile::TXLSFile g;
    openBytes(g, save(f));
    EXPECT_EQ(formulaAt(g, 0, 0, 1), QStringLiteral("FOO(1)"));
    EXPECT_NO_THROW(save(g));

    // A formula that no longer compiles when the workbook is saved is
    // refused naming its cell.
    f.Workbook()->AddinFunctions().clear();
    try {
        save(f);
        ADD_FAILURE() << "FOO(1) saved";
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADFORMULA);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Sheet1!B1"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOO is no function"))) << e.Message().toStdString();
    }
}

// A formula the library reads as no text (here a function number it does
// not know) is kept as the file's tokens, with the values of its array
// constants, and written back as it was read, unless it points into the
// link table, which a save numbers anew: that cell keeps its value alone.
TEST(FormulaWorkbook, UndecodedTokensSavedAsRead)
{
    const struct {
        const char *formula;
        bool kept;
    } cases[] = {
        {"ABS(A3)", true},
        {"ABS(Sheet2!A3)", false},
        {"ABS(SUM({1,2;3,4}))", true},
    };
    XLSFile::TXLSFile f;
    f.Workbook()->Sheets()->Add(QStringLiteral("Sheet2"));
    TCells *c = f.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (size_t i = 0; i < std::size(cases); ++i) {
        c->GetCell(int(i), 0)->SetFormula(QString::fromUtf8(cases[i].formula));
        c->GetCell(int(i), 0)->SetValue(7.0);
    }
    const QString written = scratch(QStringLiteral("tokens.xls"));
    f.SaveAs(written);
    QFile in(written);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray file = in.readAll();
    in.close();

    // ABS (function 24) becomes function 400, which no table holds.
    std::map<int, QByteArray> patched;  // by row: the record from its token size on
    for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(file))) {
        if (r.Num != 0x0006)
            continue;
        QByteArray body = r.Body;
        const qsizetype abs = body.indexOf(QByteArray("\x41\x18\x00", 3), 22);
        ASSERT_GT(abs, 0);
        const qsizetype where = file.indexOf(body);
        ASSERT_GE(where, 0);
        body[abs + 1] = char(0x90);
        body[abs + 2] = char(0x01);
        file.replace(where, body.size(), body);
        patched[xlstest::Word(body, 0)] = body.mid(20);
    }
    ASSERT_EQ(patched.size(), std::size(cases));
    const QString foreign = scratch(QStringLiteral("tokens-foreign.xls"));
    QFile out(foreign);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    XLSFile::TXLSFile g;
    open(g, foreign);
    TCells *read = g.Workbook()->Sheets()->GetSheet(0)->Cells();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCell *cell = read->FindCell(int(i), 0);
        ASSERT_TRUE(cell) << cases[i].formula;
        EXPECT_TRUE(cell->Formula().isEmpty()) << cases[i].formula;
        EXPECT_EQ(cell->Value().toDouble(), 7.0) << cases[i].formula;
        EXPECT_EQ(cell->FormulaTokens().toHex(' '), cases[i].kept ? patched[int(i)].toHex(' ') : QByteArray())
            << cases[i].formula;
    }
    const QString again = scratch(QStringLiteral("tokens-again.xls"));
    g.SaveAs(again);
    QFile saved(again);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    std::map<int, xlstest::TRecord> cells;
    for (const xlstest::TRecord &r : xlstest::Records(xlstest::WorkbookStream(saved.readAll())))
        if ((r.Num == 0x0006 || r.Num == 0x0203) && xlstest::Word(r.Body, 2) == 0)
            cells.emplace(xlstest::Word(r.Body, 0), r);  // the first sheet's, met first
    for (size_t i = 0; i < std::size(cases); ++i) {
        const xlstest::TRecord &r = cells[int(i)];
        EXPECT_EQ(r.Num, cases[i].kept ? 0x0006 : 0x0203) << cases[i].formula;
        if (cases[i].kept) {
            EXPECT_EQ(r.Body.mid(20).toHex(' '), patched[int(i)].toHex(' ')) << cases[i].formula;
        }
    }

    // A formula text set later replaces the tokens.
    TCellRef first = read->GetCell(0, 0);
    first->SetFormula(QStringLiteral("A3*2"));
    EXPECT_TRUE(first->FormulaTokens().isEmpty());
}
