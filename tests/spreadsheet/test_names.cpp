// The link table: document names, the SUPBOOK, EXTERNSHEET, EXTERNNAME and
// NAME record bodies built and read back, reference texts turned into links
// and back, and the refusal of inconsistent records and invalid names.

#include "XLSBase.h"
#include "XLSLinkTable.h"

#include <gtest/gtest.h>

using namespace XLSLinkTable;
using XLSBase::EXLSError;

namespace {

QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QString U(const char16_t *text) { return QString::fromUtf16(text); }

void AddSheets(TXLSLinkTable &t, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        t.LocalDocument()->AddSheetName(QString::fromUtf8(name));
    t.AddLocalSheetIndexes();
}

template <typename F>
XLSBase::TXLSErrorCode ErrorOf(F f)
{
    try {
        f();
    } catch (const EXLSError &e) {
        return e.ErrorCode();
    }
    return XLSBase::EXLS_NOERROR;
}

}  // namespace

TEST(LinkTable, DocumentNamesEncodeAndDecode)
{
    struct Case {
        QString path;
        QString encoded;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\data\\Book.xls"), U(u"\u0001\u0001Cdata\u0003Book.xls")},
        {QStringLiteral("\\\\server\\share\\b.xls"), U(u"\u0001\u0001@server\u0003share\u0003b.xls")},
        {QStringLiteral("Book.xls"), U(u"\u0001Book.xls")},
        {QStringLiteral("  D:\\x.xls "), U(u"\u0001\u0001Dx.xls")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeDocumentName(c.path), c.encoded) << c.path.toStdString();
        EXPECT_EQ(DecodeDocumentName(c.encoded), c.path.trimmed()) << c.path.toStdString();
    }
    // "|" marks a DDE-style name: no prefix; an 8-bit name shows it back.
    EXPECT_EQ(EncodeDocumentName(QStringLiteral("app|topic")), U(u"app\u0003topic"));
    EXPECT_EQ(DecodeDocumentName(U(u"app\u0003topic"), true), QStringLiteral("app|topic"));
    EXPECT_EQ(DecodeDocumentName(QStringLiteral("   ")), QString());
}

TEST(LinkTable, SupbooksFollowTheFileOrder)
{
    TXLSLinkTable memory;
    const quint16 d = memory.FindOrAddDocument(QStringLiteral("C:\\data\\Book.xls"));
    memory.GetDocument(d)->AddSheetName(QStringLiteral("Data"));
    memory.GetDocument(d)->AddSheetName(U(u"Ελλάδα"));
    const QByteArray external = memory.GetSupbookData(d);

    TXLSLinkTable t;
    t.AddSupbook(external);
    t.AddSupbook(Hex("0200 01 04"));
    t.AddSupbook(Hex("0100 01 3a"));
    ASSERT_EQ(t.DocumentsCount(), 3);
    EXPECT_EQ(t.LocalDocumentIndex(), 1);
    EXPECT_TRUE(t.GetDocument(2)->IsAddin());
    const TXLSLinkDocument *e = t.GetDocument(0);
    EXPECT_TRUE(e->IsExternal());
    EXPECT_EQ(e->DocumentName(), QStringLiteral("C:\\data\\Book.xls"));
    ASSERT_EQ(e->SheetsCount(), 2);
    EXPECT_EQ(e->GetSheetName(1), U(u"Ελλάδα"));
    // A document read from a file is written back as read.
    EXPECT_EQ(t.GetSupbookData(0), external);

    // Local sheet references now point to document 1.
    t.LocalDocument()->AddSheetName(QStringLiteral("Sheet1"));
    const quint16 item = t.LocalSheetItem(QStringLiteral("Sheet1"));
    EXPECT_EQ(t.GetItem(item).DocumentIndex, 1);
    EXPECT_EQ(t.LocalSheetItem(QStringLiteral("Nope")), NoIndex);

    EXPECT_EQ(t.GetSupbookData(1), Hex("0100 01 04"));
    EXPECT_EQ(t.GetSupbookData(2), Hex("0100 01 3a"));
    // An 8-bit name with "|" marks.
    t.AddSupbook(Hex("0000 0900 00 6170700374") + Hex("6f706963"));
    EXPECT_EQ(t.GetDocument(3)->DocumentName(), QStringLiteral("app|topic"));
}

TEST(LinkTable, ExternsheetAndExternname)
{
    TXLSLinkTable t;
    AddSheets(t, {"A", "B"});
    t.FindOrAddItem(0, 0, 1, true);
    const QByteArray externsheet = t.GetExternsheetData();
    EXPECT_EQ(externsheet, Hex("0300  0000 0000 0000  0000 0100 0100  0000 0000 0100"));

    TXLSLinkTable r;
    r.AddExternsheet(externsheet);
    ASSERT_EQ(r.ItemsCount(), 3);
    EXPECT_EQ(r.GetItem(2), (TXLSLinkTableItem{0, 0, 1}));
    EXPECT_EQ(r.GetItem(3), TXLSLinkTableItem());  // outside the list
    r.AddExternsheet(Hex("00"));    // too short to hold a count: ignored
    r.AddExternsheet(Hex("0000"));  // no items
    EXPECT_EQ(r.ItemsCount(), 3);
    EXPECT_EQ(ErrorOf([&] { r.AddExternsheet(Hex("0200 0000 0000 0000")); }), XLSBase::EXLS_INVALIDLINKTABLE);

    // External names belong to the last document; none before an external
    // SUPBOOK.
    EXPECT_EQ(ErrorOf([&] { r.AddExternname(Hex("0000 0000 0000 03 00 414243")); }),
              XLSBase::EXLS_INVALIDLINKTABLE);
    const quint16 addin = t.FindOrAddDocument(QString());
    t.GetDocument(addin)->AddName(QStringLiteral("'MYFUNC'"), XLSRects::TRangeRects(), binNoName, NoIndex);
    const QByteArray body = t.GetExternalNameData(addin, 0);
    EXPECT_EQ(body, Hex("0000 0000 0000 06 01 4d00590046005500 4e004300 00000002001c17"));
    r.AddSupbook(Hex("0100 01 3a"));
    r.AddExternname(body);
    const TXLSLinkName *n = r.GetDocument(1)->GetName(0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Name(), QStringLiteral("MYFUNC"));
    EXPECT_EQ(r.GetExternalNameData(1, 0), body);
    EXPECT_EQ(ErrorOf([&] { r.AddExternname(Hex("0000 0000 0000 09 01 4100")); }),
              XLSBase::EXLS_INVALIDLINKTABLE);
}

TEST(LinkTable, DefinedNamesBuildAndReadBack)
{
    TXLSLinkTable t;
    AddSheets(t, {"Sheet1", "Sheet2"});
    XLSRects::TRangeRects area;
    area.AddRect(0, 9, 0, 2);
    area.AddRect(20, 29, 4, 4);
    t.LocalDocument()->AddName(QString(), area, binPrintArea, 1);
    XLSRects::TRangeRects one;
    one.AddRect(4, 4, 1, 1);
    t.LocalDocument()->AddName(U(u"Σύνολο"), one, binNoName, 0);

    const QByteArray printArea = t.GetNameData(0);
    // Built-in, name length 1, sheet index + 1 twice, the code 6, then a
    // PtgMemFunc over two 3-D areas joined by a union.
    EXPECT_EQ(printArea,
              Hex("2000 00 01 1a00 0200 0200 00000000 00 06"
                  "29 1700 3b 0100 0000 0900 0000 0200 3b 0100 1400 1d00 0400 0400 10"));
    const QByteArray userName = t.GetNameData(1);

    TXLSLinkTable r;
    r.AddExternsheet(t.GetExternsheetData());
    struct Expect {
        QByteArray body;
        QString name;
        TXLSBuiltInName builtIn;
        quint16 sheet;
        QList<XLSRects::TRangeRect> rects;
    };
    const Expect expects[] = {
        {printArea, QStringLiteral("Print_Area"), binPrintArea, 1, {{0, 9, 0, 2, 0}, {20, 29, 4, 4, 0}}},
        {userName, U(u"Σύνολο"), binNoName, 0, {{4, 4, 1, 1, 0}}},
    };
    for (const Expect &e : expects) {
        const TXLSLinkName *n = r.LocalDocument()->GetName(r.AddName(e.body));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Name(), e.name);
        EXPECT_EQ(n->BuiltInName(), e.builtIn);
        EXPECT_EQ(n->SheetIndex(), e.sheet);
        ASSERT_EQ(n->Area().RectsCount(), e.rects.size());
        for (qsizetype i = 0; i < e.rects.size(); ++i)
            EXPECT_EQ(n->Area().GetRect(i), e.rects[i]);
    }

    // Bodies that cannot be parsed still give a name; a reference to a
    // missing item is an error.
    TXLSLinkName odd;
    odd.SetRawData(Hex("0100 00 01 0000"));
    EXPECT_FALSE(r.ParseNameData(odd));
    odd.SetRawData(Hex("0000 00 01 0b00 0000 0000 00000000 00 41 3b 0900 0000 0000 0000 0000"));
    EXPECT_EQ(ErrorOf([&] { r.ParseNameData(odd); }), XLSBase::EXLS_INVALIDLINKTABLE);
    const qint64 before = r.LocalDocument()->NamesCount();
    r.AddName(Hex("0000 00 09"));
    EXPECT_EQ(r.LocalDocument()->NamesCount(), before + 1);
}

TEST(LinkTable, InvalidDefinedNamesAreRefused)
{
    TXLSLinkTable t;
    const QString bad[] = {QString(), QStringLiteral("A1"), QStringLiteral("iv65536"),
                           QStringLiteral("R1C1"), QStringLiteral("r"), QStringLiteral("1st"),
                           QStringLiteral("my name"), QStringLiteral("a-b"), QString(256, u'n')};
    for (const QString &name : bad) {
        try {
            t.LocalDocument()->AddName(name, XLSRects::TRangeRects(), binNoName, 0);
            ADD_FAILURE() << "accepted: " << name.toStdString();
        } catch (const EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_INVALIDNAME);
            EXPECT_TRUE(e.Message().contains(name)) << e.Message().toStdString();
        }
    }
    for (const char *good : {"Total", "_x", "\\path", "Tax.Rate", "IW1", "Rate2"})
        EXPECT_NO_THROW(t.LocalDocument()->AddName(QString::fromUtf8(good), XLSRects::TRangeRects(), binNoName, 0))
            << good;
}

// Only a word that can be a name becomes an external name: a reference to
// a sheet the workbook lacks, or text no name can be, resolves to nothing
// and adds nothing to the table.
TEST(LinkTable, TextThatCannotBeANameResolvesToNothing)
{
    for (const char *text : {"'Missing'!A1", "Missing!A:A", "Sheet1:'Missing'!A1", "#N", "A:A1",
                             "Book.xls!A1", "x y", "C1:INDEX"}) {
        TXLSLinkTable t;
        AddSheets(t, {"Sheet1", "My Sheet"});
        const qint64 documents = t.DocumentsCount();
        TXLSLinkParameters link;
        link.LinkText = QString::fromUtf8(text);
        EXPECT_FALSE(t.ParseLinkText(link)) << text;
        EXPECT_EQ(t.DocumentsCount(), documents) << text;
    }
}

TEST(LinkTable, ReferenceTextsBecomeLinks)
{
    struct Case {
        const char *text;
        TXLSLinkType type;
        quint16 rowFrom, rowTo;
        quint8 columnFrom, columnTo;
        const char *document;  // the item's document, for 3-D references and external names
        const char *linkBack;  // CompileLinkText of the item (sheet or name)
    };
    const Case cases[] = {
        {"$B$3", tlLocalRef, 2, 2, 1, 1, nullptr, nullptr},
        {"A1:C5", tlLocalRect, 0, 4, 0, 2, nullptr, nullptr},
        {"Sheet1!B2", tl3dRef, 1, 1, 1, 1, "", "'Sheet1'"},
        {"'My Sheet'!A1", tl3dRef, 0, 0, 0, 0, "", "'My Sheet'"},
        {"'Wow!'!C2", tl3dRef, 1, 1, 2, 2, "", "'Wow!'"},
        {"'Sheet1:My Sheet'!A1", tl3dRefMsheet, 0, 0, 0, 0, "", "'Sheet1:My Sheet'"},
        {"Sheet1!A1:B2", tl3dRect, 0, 1, 0, 1, "", "'Sheet1'"},
        {"Total", tlName, 0, 0, 0, 0, nullptr, "Total"},
        {"[Book.xls]Data!A1", tlExternal3dRef, 0, 0, 0, 0, "Book.xls", "'[Book.xls]Data'"},
        {"'C:\\x\\[Book.xls]Data'!A1:B2", tlExternal3dRect, 0, 1, 0, 1, "C:\\x\\Book.xls",
         "'C:\\x\\[Book.xls]Data'"},
        {"Book.xls!Rate", tlExternalName, 0, 0, 0, 0, "Book.xls", "'Book.xls'!Rate"},
        {"MYFUNC", tlExternalName, 0, 0, 0, 0, "", "MYFUNC"},
        // Whole columns and rows are areas over the whole sheet.
        {"Sheet1!B:C", tl3dRect, 0, 65535, 1, 2, "", "'Sheet1'"},
        {"$3:4", tlLocalRect, 2, 3, 0, 255, nullptr, nullptr},
        // A deleted sheet: the local item of sheet 0xFFFF.
        {"#REF!$B$2", tlDeleted3dRef, 1, 1, 1, 1, "", "#REF"},
        {"#REF!A1:B3", tlDeleted3dRect, 0, 2, 0, 1, "", "#REF"},
    };
    for (const Case &c : cases) {
        TXLSLinkTable t;
        AddSheets(t, {"Sheet1", "My Sheet", "Wow!"});
        t.LocalDocument()->AddName(QStringLiteral("Total"), XLSRects::TRangeRects(), binNoName, 0);
        TXLSLinkParameters link;
        link.LinkText = QString::fromUtf8(c.text);
        ASSERT_TRUE(t.ParseLinkText(link)) << c.text;
        EXPECT_EQ(link.LinkType, c.type) << c.text;
        if (c.type == tlExternalName && c.linkBack == nullptr)
            continue;  // only the kind matters here
        if (c.type != tlName && c.type != tlExternalName) {
            EXPECT_EQ(link.RowFrom, c.rowFrom) << c.text;
            EXPECT_EQ(link.RowTo, c.rowTo) << c.text;
            EXPECT_EQ(link.ColumnFrom, c.columnFrom) << c.text;
            EXPECT_EQ(link.ColumnTo, c.columnTo) << c.text;
        }
        if (c.document) {
            const TXLSLinkDocument *d = t.GetDocument(t.GetItem(link.ExternSheetIndex).DocumentIndex);
            EXPECT_EQ(d->DocumentName(), QString::fromUtf8(c.document)) << c.text;
        }
        if (c.linkBack) {
            TXLSLinkParameters back;
            back.LinkType = c.type == tlName ? tlName : c.type == tlExternalName ? tlExternalName : tlSheet;
            back.ExternSheetIndex = link.ExternSheetIndex;
            back.NameIndex = quint16(link.NameIndex - 1);
            t.CompileLinkText(back);
            EXPECT_EQ(back.LinkText, QString::fromUtf8(c.linkBack)) << c.text;
        }
    }
    TXLSLinkTable t;
    for (const char *text : {"", "!A1", "''!A1", "Book.xls!"}) {
        TXLSLinkParameters link;
        link.LinkText = QString::fromUtf8(text);
        EXPECT_FALSE(t.ParseLinkText(link)) << text;
    }
}

TEST(LinkTable, CompileLinkTextRefusesMissingParts)
{
    TXLSLinkTable t;
    AddSheets(t, {"Sheet1"});
    const quint16 missing = t.FindOrAddItem(0, 5, 5, true);
    struct Case {
        TXLSLinkType type;
        quint16 item;
        quint16 name;
    };
    const Case cases[] = {
        {tlSheet, 7, 0},        // no such item
        {tlSheet, missing, 0},  // no such sheet
        {tlName, 0, 3},         // no such name
        {tlExternalName, 0, 0}, // the local document has no names
    };
    for (const Case &c : cases) {
        TXLSLinkParameters link;
        link.LinkType = c.type;
        link.ExternSheetIndex = c.item;
        link.NameIndex = c.name;
        EXPECT_EQ(ErrorOf([&] { t.CompileLinkText(link); }), XLSBase::EXLS_INVALIDLINKTABLE) << int(c.type);
    }
}

TEST(LinkTable, ClearKeepsOneLocalDocument)
{
    TXLSLinkTable t;
    AddSheets(t, {"Sheet1"});
    t.FindOrAddDocument(QStringLiteral("Other.xls"));
    t.ClearLocalDocumentData();
    EXPECT_TRUE(t.LocalDocument()->IsLocal());
    EXPECT_EQ(t.LocalDocument()->SheetsCount(), 0);
    t.Clear();
    EXPECT_EQ(t.DocumentsCount(), 1);
    EXPECT_EQ(t.ItemsCount(), 0);
    EXPECT_EQ(t.LocalDocumentIndex(), 0);
    EXPECT_TRUE(t.LocalDocument()->IsLocal());
}
