// Data validation: rules built through the add methods, their DV record
// bodies, and rules read back from those bodies.

#include "XLSBase.h"
#include "XLSCellValidation.h"
#include "XLSFormula.h"
#include "XLSFormulaDecoder.h"
#include "XLSLinkTable.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XLSCellValidation;
using XLSBase::EXLSError;

namespace {

// Hex lets byte strings be written in spaced groups. The spaces are removed before
// QByteArray::fromHex reads the pairs.
QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Sheet joins a compiler and a decoder over one link table, so a formula compiled here decodes
// against the same sheet names. Members are built in declaration order, so links comes first. The
// constructor then registers Sheet1 and builds the local sheet indexes, in that order, before any
// formula refers to them.
struct Sheet {
    XLSLinkTable::TXLSLinkTable links;
    XLSFormula::TXLSFormulaParser compiler{&links};
    XLSFormulaDecoder::TPtgParser decoder{&links};
    TCellValidations rules;
    Sheet()
    {
        links.LocalDocument()->AddSheetName(QStringLiteral("Sheet1"));
        links.AddLocalSheetIndexes();
    }
    // ReadBack compiles a rule into its record body and parses that body into a fresh rule, giving
    // the round trip the tests compare. raise is passed to the parser; with true it throws on a
    // formula it cannot read.
    TCellValidation ReadBack(const TCellValidation &v, bool raise = false)
    {
        TCellValidation r;
        ParseValidationData(CompileValidationData(v, compiler), r, decoder, raise, 0);
        return r;
    }
};

// OptionWord reads the body's first four bytes as a little-endian 32-bit value. The top byte is
// widened to quint32 before its shift by 24; the lower bytes fit in the int that quint8 is
// promoted to.
quint32 OptionWord(const QByteArray &body)
{
    return quint8(body[0]) | quint8(body[1]) << 8 | quint8(body[2]) << 16 | quint32(quint8(body[3])) << 24;
}

}  // namespace

TEST(Validation, OptionWordAndEmptyTexts)
{
    Sheet s;
    const TCellValidation *v =
        s.rules.AddValidation(cvtIsInteger, cvoBetween, QStringLiteral("1"), QStringLiteral("10"), true, true,
                              true, cveStop, QString(), QString(), QString(), QString(), 0, 9, 0, 0);
    // The rule covers rows 0 to 9 of column 0, with bounds 1 and 10 and all four texts empty. The
    // body holds the option word at byte 0, the four texts from byte 4, and the formulas and area
    // from byte 20.
    const QByteArray body = CompileValidationData(*v, s.compiler);
    EXPECT_EQ(OptionWord(body), 0x1u | 0x100u | 0x40000u | 0x80000u);
    // Four empty texts, each one 8-bit character 0x00.
    EXPECT_EQ(body.mid(4, 16), Hex("01000000 01000000 01000000 01000000"));
    // The two formulas and the area A1:A10.
    EXPECT_EQ(body.mid(20), Hex("0900 0000 1f 000000000000f03f  0900 0000 1f 0000000000002440"
                                "0100 0000 0900 0000 0000"));
    // Empty texts, written as one null character each, must come back as empty strings, not as
    // strings holding that character.
    const TCellValidation r = s.ReadBack(*v);
    for (const QString &text : {r.InputTitle(), r.InputMessage(), r.ErrorTitle(), r.ErrorMessage()})
        EXPECT_TRUE(text.isEmpty());
}

TEST(Validation, ExplicitListIsOneStringOfItems)
{
    Sheet s;
    const TCellValidation *v = s.rules.AddExplicitListValidation(
        QStringLiteral("a|b|c"), QStringLiteral("|"), true, true, true, true, cveStop, QString(), QString(),
        QString(), QString(), 0, 0, 1, 1);
    // The items are given with "|" as separator but stored with commas, so Expression1 does not
    // show the separator passed in.
    EXPECT_EQ(v->Expression1(), QStringLiteral("a,b,c"));
    const QByteArray body = CompileValidationData(*v, s.compiler);
    EXPECT_EQ(OptionWord(body) & 0xFF, 0x83u);
    // The items inside one string constant, separated by U+0000.
    EXPECT_TRUE(body.contains(Hex("0d00 0000 17 05 01 6100 0000 6200 0000 6300"))) << body.toHex().constData();
    // Reading the body back splits the single constant at its null separators and joins the items
    // with commas again.
    EXPECT_EQ(s.ReadBack(*v).Expression1(), QStringLiteral("a,b,c"));
}

TEST(Validation, RulesReadBackAsWritten)
{
    Sheet s;
    // The rules cover every type and each error style, with texts in more than one script and an
    // error message of the largest allowed length.
    const QString greek = QString::fromUtf8("Ελέγχος τιμής");
    s.rules.AddValidation(cvtIsNumber, cvoGT, QStringLiteral("0.5"), QString(), false, false, true, cveWarning,
                          QStringLiteral("In"), QStringLiteral("Type a number"), greek,
                          QString(MaxErrorMessage, u'x'), 2, 4, 1, 3);
    s.rules.AddValidation(cvtTextLength, cvoLTE, QStringLiteral("LEN($A$1)"), QString(), true, true, false, cveInfo,
                          QString(), QString(), QString(), QStringLiteral("too long"), 0, 0, 0, 0);
    // Relative references are stored relative to the first area's corner.
    s.rules.AddValidation(cvtCustomFormula, cvoBetween, QStringLiteral("AND(B5>A4,C$1<>\"\")"), QString(), true,
                          true, true, cveStop, QString(), QString(), QString(), QString(), 4, 9, 1, 2);
    s.rules.AddValidation(cvtIsDate, cvoNotBetween, QStringLiteral("DATE(2020,1,1)"), QStringLiteral("TODAY()"),
                          true, true, true, cveStop, QString(), QString(), QString(), QString(), 1, 1, 1, 1);
    s.rules.AddValidation(cvtIsTime, cvoNotEqual, QStringLiteral("TIME(12,0,0)"), QString(), true, true, true,
                          cveStop, QString(), QString(), QString(), QString(), 0, 65535, 255, 255);
    s.rules.AddListValidation(QStringLiteral("'Sheet1'!$A$1:$A$5"), true, false, true, true, cveStop, QString(),
                              QString(), QString(), QString(), 3, 3, 3, 3);
    s.rules.AddExplicitListValidation(QStringLiteral("yes;no;say \"maybe\""), QStringLiteral(";"), false, true,
                                      true, true, cveStop, QString(), QString(), QString(), QString(), 7, 7, 0, 0);
    // The custom-formula rule gets a second area, rows 20 to 21 of column 5. The read-back rule
    // must keep both rects while still basing relative references on the first one.
    s.rules.Item(2)->Rects().AddRect(20, 21, 5, 5);
    ASSERT_EQ(s.rules.Count(), 7);
    for (qint64 i = 0; i < s.rules.Count(); ++i) {
        const TCellValidation &v = *s.rules.Item(i);
        const TCellValidation r = s.ReadBack(v);
        EXPECT_EQ(r.ValidationType(), v.ValidationType()) << i;
        // The operation is compared only where the written rule has one; rules with cvoNone are
        // not held to it.
        if (v.ValidationOperation() != cvoNone) {
            EXPECT_EQ(r.ValidationOperation(), v.ValidationOperation()) << i;
        }
        EXPECT_EQ(r.ErrorStyle(), v.ErrorStyle()) << i;
        EXPECT_EQ(r.AllowBlank(), v.AllowBlank()) << i;
        EXPECT_EQ(r.InCellDropdown(), v.InCellDropdown()) << i;
        EXPECT_EQ(r.ShowInputMessage(), v.ShowInputMessage()) << i;
        EXPECT_EQ(r.ShowErrorMessage(), v.ShowErrorMessage()) << i;
        EXPECT_EQ(r.InputTitle(), v.InputTitle()) << i;
        EXPECT_EQ(r.InputMessage(), v.InputMessage()) << i;
        EXPECT_EQ(r.ErrorTitle(), v.ErrorTitle()) << i;
        EXPECT_EQ(r.ErrorMessage(), v.ErrorMessage()) << i;
        EXPECT_EQ(r.Expression1(), v.Expression1()) << i;
        EXPECT_EQ(r.Expression2(), v.Expression2()) << i;
        // The ASSERT stops this rule's check on a count mismatch, so k never indexes past the
        // read-back rects.
        ASSERT_EQ(r.Rects().RectsCount(), v.Rects().RectsCount()) << i;
        for (qint64 k = 0; k < v.Rects().RectsCount(); ++k)
            EXPECT_EQ(r.Rects().GetRect(k), v.Rects().GetRect(k)) << i;
    }
}

TEST(Validation, AddMethodsRefuseWhatTheyCannotHold)
{
    Sheet s;
    struct Case {
        TCellValidationType type;
        int rowTo;
        const char *message;  // nullptr: the area is refused
    };
    // AddValidation refuses both list types, pointing to their own add methods. It also refuses a
    // last row of 65536, one past the sheet.
    const Case cases[] = {
        {cvtInList, 0, "Use AddListValidation method for list validations."},
        {cvtInExplicitList, 0, "Use AddExplicitListValidation method for list validations."},
        {cvtIsInteger, 65536, nullptr},
    };
    for (const Case &c : cases) {
        try {
            s.rules.AddValidation(c.type, cvoEqual, QStringLiteral("1"), QString(), true, true, true, cveStop,
                                  QString(), QString(), QString(), QString(), 0, c.rowTo, 0, 0);
            ADD_FAILURE() << int(c.type);
        } catch (const EXLSError &e) {
            if (c.message)
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            else
                EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADROWCOL);
        }
    }
    // None of the refused calls leaves a rule behind.
    EXPECT_EQ(s.rules.Count(), 0);
    // A formula that does not compile raises when the body is built.
    const TCellValidation *v = s.rules.AddValidation(cvtCustomFormula, cvoBetween, QStringLiteral("SUM(A1"),
                                                     QString(), true, true, true, cveStop, QString(), QString(),
                                                     QString(), QString(), 0, 0, 0, 0);
    // The add call above did not throw, so the unbalanced text is kept unchecked until this
    // compile.
    try {
        CompileValidationData(*v, s.compiler);
        ADD_FAILURE();
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADFORMULA);
    }
}

TEST(Validation, UnreadableBodies)
{
    Sheet s;
    // A custom rule whose formula holds an error code the format lacks,
    // which the decoder does not read.
    const QByteArray unknown = Hex("07000c00 01000000 01000000 01000000 01000000 0200 0000 1c03 0000 0000"
                                   "0100 0000 0000 0000 0000");
    TCellValidation r;
    // With raise false the parser keeps going. The type and the one area are read, and the
    // unreadable formula leaves Expression1 empty.
    ParseValidationData(unknown, r, s.decoder, false, 0);
    EXPECT_EQ(r.ValidationType(), cvtCustomFormula);
    EXPECT_TRUE(r.Expression1().isEmpty());
    EXPECT_EQ(r.Rects().RectsCount(), 1);
    try {
        // The same body with raise true stops with EXLS_UNKNOWNFORMULA; r is reused from the call
        // before.
        ParseValidationData(unknown, r, s.decoder, true, 0);
        ADD_FAILURE();
    } catch (const EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_UNKNOWNFORMULA);
    }
    // Every cut of a valid body is refused with an error, never read past.
    const TCellValidation *v = s.rules.AddValidation(
        cvtIsInteger, cvoBetween, QStringLiteral("1"), QStringLiteral("A1"), true, true, true, cveStop,
        QStringLiteral("t"), QStringLiteral("m"), QString(), QString(), 0, 9, 0, 0);
    const QByteArray body = CompileValidationData(*v, s.compiler);
    // Every prefix, from 0 bytes up to one byte short of the whole body, throws even with raise
    // false. So that flag governs only formulas the decoder cannot read, not bodies cut short.
    for (qsizetype n = 0; n < body.size(); ++n)
        EXPECT_THROW(ParseValidationData(body.left(n), r, s.decoder, false, 0), EXLSError) << n;
}

// Texts a DV record cannot hold are refused by their setters, naming the
// text, and the rule keeps what it had.
TEST(Validation, SettersRefuseTextsTooLongForTheRecord)
{
    // Each case pairs a setter and a getter by member pointer, with the largest length the record
    // allows and the field name the message must carry.
    struct Case {
        void (TCellValidation::*set)(const QString &);
        QString (TCellValidation::*get)() const;
        int most;
        const char *what;
    };
    const Case cases[] = {
        {&TCellValidation::SetInputTitle, &TCellValidation::InputTitle, MaxValidationTitle, "input title"},
        {&TCellValidation::SetErrorTitle, &TCellValidation::ErrorTitle, MaxValidationTitle, "error title"},
        {&TCellValidation::SetInputMessage, &TCellValidation::InputMessage, MaxInputMessage, "input message"},
        {&TCellValidation::SetErrorMessage, &TCellValidation::ErrorMessage, MaxErrorMessage, "error message"},
    };
    Sheet s;
    for (const Case &c : cases) {
        TCellValidation v;
        (v.*c.set)(QStringLiteral("old"));
        (v.*c.set)(QString(c.most, u'a'));  // the most fits
        (v.*c.set)(QStringLiteral("old"));
        // The text is set back to "old" after the longest one fits. The check after the refused
        // call can then tell whether the refused setter kept the previous value.
        try {
            (v.*c.set)(QString(c.most + 1, u'b'));
            ADD_FAILURE() << c.what;
        } catch (const EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG);
            // The message must name the field and quote the refused text, whose start is "bbbb".
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.what))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("bbbb"))) << e.Message().toStdString();
        }
        EXPECT_EQ((v.*c.get)(), QStringLiteral("old")) << c.what;
    }
    // An explicit list is one string constant of at most 255 characters;
    // the add method refuses a longer one and adds no rule.
    const QString items = QString(MaxExplicitList - 1, u'x') + QStringLiteral(",y");
    EXPECT_THROW(s.rules.AddExplicitListValidation(items, QStringLiteral(","), true, true, true, true, cveStop,
                                                   QString(), QString(), QString(), QString(), 0, 0, 0, 0),
                 EXLSError);
    EXPECT_EQ(s.rules.Count(), 0);
    s.rules.AddExplicitListValidation(items.left(MaxExplicitList), QStringLiteral(","), true, true, true, true,
                                      cveStop, QString(), QString(), QString(), QString(), 0, 0, 0, 0);
    EXPECT_EQ(s.rules.Count(), 1);
}

// A list too long for the format is refused whichever of the type and the
// expression is set last, and the rule keeps what it had.
TEST(Validation, ATooLongListIsRefusedInEitherOrder)
{
    // tooLong is the same list as above, one character over MaxExplicitList.
    const QString tooLong = QString(MaxExplicitList - 1, u'x') + QStringLiteral(",y");
    TCellValidation typeFirst;
    // Set in this order, the type is already an explicit list when the long expression arrives.
    typeFirst.SetValidationType(cvtInExplicitList);
    TCellValidation expressionFirst;
    // With no type set yet, the long expression is accepted. The check comes when the type turns
    // it into an explicit list.
    expressionFirst.SetExpression1(tooLong);
    const struct {
        const char *what;
        std::function<void()> set;
    } cases[] = {
        {"expression after the type", [&] { typeFirst.SetExpression1(tooLong); }},
        {"type after the expression", [&] { expressionFirst.SetValidationType(cvtInExplicitList); }},
    };
    for (const auto &c : cases) {
        try {
            c.set();
            ADD_FAILURE() << c.what;
        } catch (const EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_VALUETOOLONG) << c.what;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("list \"xxxx"))) << e.Message().toStdString();
        }
    }
    // After the refusals, the expression is still empty and the type is still cvtNone.
    EXPECT_TRUE(typeFirst.Expression1().isEmpty());
    EXPECT_EQ(expressionFirst.ValidationType(), cvtNone);
    // Cutting the expression to MaxExplicitList characters lets the same type change go through.
    expressionFirst.SetExpression1(tooLong.left(MaxExplicitList));
    EXPECT_NO_THROW(expressionFirst.SetValidationType(cvtInExplicitList));
}
