/*
 * Keeps the data validation rules of a sheet and turns each rule into the body of a DV record and
 * back. TCellValidations owns its rules and builds each one through AddRule, whose setters check
 * the area and the text lengths before the rule is stored; the list methods first put their input
 * into the expression form the compiler expects. CompileValidationData packs the option flags,
 * four texts, two formulas tokenized against the first area's top-left cell, and the area list.
 * ParseValidationData reads the same parts in the same order, but decodes the formulas only once
 * the areas, and so the base cell, are known. An explicit list travels as one quoted string
 * constant whose items are separated by U+0000.
 */
#include "XLSCellValidation.h"

#include "XLSBase.h"
#include "XLSFormula.h"
#include "XLSFormulaDecoder.h"
#include "XLSStream.h"

using XLSBase::EXLSError;
using XLSStream::TEasyStream;

namespace XLSCellValidation {

namespace {

// Option flags of the DV record.
constexpr quint32 dvExplicitList = 0x80;
constexpr quint32 dvAllowBlank = 0x100;
constexpr quint32 dvNoDropdown = 0x200;
constexpr quint32 dvShowInput = 0x40000;
constexpr quint32 dvShowError = 0x80000;

// Values between the items of an explicit list inside its string constant.
constexpr QChar ListItemSeparator = QChar(0x0000);

// The type field of each TCellValidationType.
constexpr quint32 TypeCodes[] = {0, 1, 2, 3, 3, 4, 5, 6, 7};

// Raised for each truncated or unreadable part of a DV body, so a reader stops at the first short
// read.
[[noreturn]] void BadRecord()
{
    throw EXLSError(XLSBase::EXLS_BADCELLPROPERTY, QStringLiteral("Invalid data validation record."));
}

// Writes a count of UTF-16 units, a flags byte, then the characters; a non-empty text always goes
// out with flag 0x01, which ReadText reads back as 2 * count bytes.
void WriteText(TEasyStream &s, const QString &text)
{
    if (text.isEmpty()) {
        // One 8-bit character 0x00: readers take it for an empty text.
        s.WriteWord(1);
        // The first byte is the flags byte (8-bit characters) and the second is the character;
        // ReadText matches count 1 with this single 0x00 byte and gives back QString(), so an
        // empty text round-trips.
        s.WriteByte(0x00);
        s.WriteByte(0x00);
        return;
    }
    s.WriteWord(quint16(text.size()));
    s.WriteByte(0x01);
    s.WriteBytes(XLSBase::WideToBytes(text));
}

// A text of the record: its character count, its flags byte (there also
// for an empty text), its characters.
QString ReadText(TEasyStream &s)
{
    quint16 count = 0;
    quint8 flag = 0;
    QByteArray bytes;
    // The byte length follows the flags byte: with bit 0x01 set each character takes 2 bytes, so
    // count 3 reads 6 bytes; with it clear each takes one byte and is read as Latin-1.
    if (!s.ReadWord(count) || !s.ReadByte(flag) ||
        !s.ReadString(bytes, (flag & 0x01) ? 2 * qint64(count) : count))
        BadRecord();
    if (flag & 0x01)
        return XLSBase::BytesToWide(bytes);
    // Only a one-byte text holding 0x00 counts as empty, which is the form WriteText gives an
    // empty text.
    if (bytes == QByteArray(1, '\0'))
        return QString();
    return QString::fromLatin1(bytes);
}

// An explicit list as one string constant whose items are separated by
// U+0000, as the format stores it.
// The items of an explicit list as the text of its string constant.
QString ExplicitListItems(QString text)
{
    // Quotes are stripped and doubled quotes undone only when both ends carry one; e.g. "a,""b"""
    // gives a,"b", and then a, U+0000 and "b" when the formula list separator is a comma.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    // The swap is one character for one, so the length RequireList checks is that of the unquoted
    // items.
    text.replace(QChar(XLSFormula::FormulaListSeparator), ListItemSeparator);
    return text;
}

// Builds the constant the parser compiles: the items joined by U+0000, each quote doubled, the
// whole wrapped in quotes; e.g. Yes,No becomes a quoted Yes, U+0000, No.
QString ExplicitListFormula(const QString &list)
{
    QString text = ExplicitListItems(list);
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// The decoded string constant of an explicit list back as its items joined
// by the formula list separator.
QString ExplicitListText(QString text)
{
    // Each end quote is removed on its own, unlike in ExplicitListItems; the quote escaping and
    // the separator swap of ExplicitListFormula are then undone.
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    if (text.endsWith(u'"'))
        text.chop(1);
    text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    text.replace(ListItemSeparator, QChar(XLSFormula::FormulaListSeparator));
    return text;
}

// Checks each bound only against the row and column limits; it does not compare the from and to
// values.
void CheckArea(int rowFrom, int rowTo, int columnFrom, int columnTo)
{
    XLSBase::RequireRow(rowFrom, "validation first row");
    XLSBase::RequireRow(rowTo, "validation last row");
    XLSBase::RequireColumn(columnFrom, "validation first column");
    XLSBase::RequireColumn(columnTo, "validation last column");
}

}  // namespace

// RequireLength runs first, so a refused text leaves field as it was.
void TCellValidation::SetText(QString &field, const QString &v, int most, const char *what)
{
    XLSBase::RequireLength(v, most, what);
    field = v;
}

void TCellValidation::SetInputTitle(const QString &v)
{
    SetText(FInputTitle, v, MaxValidationTitle, "input title");
}

void TCellValidation::SetInputMessage(const QString &v)
{
    SetText(FInputMessage, v, MaxInputMessage, "input message");
}

void TCellValidation::SetErrorTitle(const QString &v)
{
    SetText(FErrorTitle, v, MaxValidationTitle, "error title");
}

void TCellValidation::SetErrorMessage(const QString &v)
{
    SetText(FErrorMessage, v, MaxErrorMessage, "error message");
}

// Only explicit lists are measured, trimmed and unquoted as CompileValidationData will compile
// them; any other type accepts an expression of any length here.
void TCellValidation::RequireList(TCellValidationType type, const QString &expression)
{
    if (type == cvtInExplicitList)
        XLSBase::RequireLength(ExplicitListItems(expression.trimmed()), MaxExplicitList, "list");
}

void TCellValidation::SetValidationType(TCellValidationType v)
{
    // Checked against the expression already held, so switching a rule with a long expression to
    // an explicit list throws and leaves the type unchanged.
    RequireList(v, FExpression1);
    FValidationType = v;
}

void TCellValidation::SetExpression1(const QString &v)
{
    RequireList(FValidationType, v);
    FExpression1 = v;
}

// ------------------------------------------------------------------ rules

TCellValidation *TCellValidations::Item(qint64 index) const
{
    // Negative and too-large indices both give nullptr; the rule stays owned by FItems.
    return index >= 0 && index < Count() ? FItems[size_t(index)].get() : nullptr;
}

qint64 TCellValidations::AddItem(std::unique_ptr<TCellValidation> V)
{
    FItems.push_back(std::move(V));
    // The new rule is last, so its index is Count() - 1.
    return Count() - 1;
}

TCellValidation *TCellValidations::AddRule(TCellValidationType type, TCellValidationOperation operation,
                                           const QString &expression1, const QString &expression2,
                                           bool allowBlank, bool inCellDropdown, bool showInputMessage,
                                           bool showErrorMessage, TCellValidationErrorStyle errorStyle,
                                           const QString &inputTitle, const QString &inputMessage,
                                           const QString &errorTitle, const QString &errorMessage,
                                           int rowFrom, int rowTo, int columnFrom, int columnTo)
{
    // The area is checked before anything is built; a setter that throws later drops v with its
    // unique_ptr, so a failed call adds no rule.
    CheckArea(rowFrom, rowTo, columnFrom, columnTo);
    auto v = std::make_unique<TCellValidation>();
    // The type is set before Expression1, so SetExpression1 already measures an explicit list
    // against MaxExplicitList.
    v->SetValidationType(type);
    v->SetValidationOperation(operation);
    v->SetExpression1(expression1);
    v->SetExpression2(expression2);
    v->SetAllowBlank(allowBlank);
    v->SetInCellDropdown(inCellDropdown);
    v->SetShowInputMessage(showInputMessage);
    v->SetShowErrorMessage(showErrorMessage);
    v->SetErrorStyle(errorStyle);
    v->SetInputTitle(inputTitle);
    v->SetInputMessage(inputMessage);
    v->SetErrorTitle(errorTitle);
    v->SetErrorMessage(errorMessage);
    v->Rects().AddRect(quint16(rowFrom), quint16(rowTo), quint8(columnFrom), quint8(columnTo));
    // The pointer stays owned by this collection.
    return Item(AddItem(std::move(v)));
}

TCellValidation *TCellValidations::AddValidation(
    TCellValidationType ValidationType, TCellValidationOperation Operation, const QString &Expression1,
    const QString &Expression2, bool AllowBlank, bool ShowInputMessage, bool ShowErrorMessage,
    TCellValidationErrorStyle ErrorStyle, const QString &InputTitle, const QString &InputMessage,
    const QString &ErrorTitle, const QString &ErrorMessage, int AreaRowFrom, int AreaRowTo,
    int AreaColumnFrom, int AreaColumnTo)
{
    // Both list types are refused here; every other rule is built with InCellDropdown set to true.
    if (ValidationType == cvtInList)
        throw EXLSError(XLSBase::EXLS_BADCELLPROPERTY,
                        QStringLiteral("Use AddListValidation method for list validations."));
    if (ValidationType == cvtInExplicitList)
        throw EXLSError(XLSBase::EXLS_BADCELLPROPERTY,
                        QStringLiteral("Use AddExplicitListValidation method for list validations."));
    return AddRule(ValidationType, Operation, Expression1, Expression2, AllowBlank, true, ShowInputMessage,
                   ShowErrorMessage, ErrorStyle, InputTitle, InputMessage, ErrorTitle, ErrorMessage,
                   AreaRowFrom, AreaRowTo, AreaColumnFrom, AreaColumnTo);
}

TCellValidation *TCellValidations::AddListValidation(
    const QString &ListAreaFormula, bool AllowBlank, bool InCellDropdown, bool ShowInputMessage,
    bool ShowErrorMessage, TCellValidationErrorStyle ErrorStyle, const QString &InputTitle,
    const QString &InputMessage, const QString &ErrorTitle, const QString &ErrorMessage, int AreaRowFrom,
    int AreaRowTo, int AreaColumnFrom, int AreaColumnTo)
{
    return AddRule(cvtInList, cvoNone, ListAreaFormula, QString(), AllowBlank, InCellDropdown,
                   ShowInputMessage, ShowErrorMessage, ErrorStyle, InputTitle, InputMessage, ErrorTitle,
                   ErrorMessage, AreaRowFrom, AreaRowTo, AreaColumnFrom, AreaColumnTo);
}

TCellValidation *TCellValidations::AddExplicitListValidation(
    const QString &ListValues, const QString &ListSeparator, bool AllowBlank, bool InCellDropdown,
    bool ShowInputMessage, bool ShowErrorMessage, TCellValidationErrorStyle ErrorStyle,
    const QString &InputTitle, const QString &InputMessage, const QString &ErrorTitle,
    const QString &ErrorMessage, int AreaRowFrom, int AreaRowTo, int AreaColumnFrom, int AreaColumnTo)
{
    QString values = ListValues;
    // An empty ListSeparator leaves ListValues as given, so it must already use the formula list
    // separator; e.g. with ListSeparator ";", Yes;No becomes Yes,No when that separator is a
    // comma.
    if (!ListSeparator.isEmpty())
        values = XLSBase::WideStringReplaceAll(values, ListSeparator,
                                               QString(QChar(XLSFormula::FormulaListSeparator)));
    return AddRule(cvtInExplicitList, cvoNone, values, QString(), AllowBlank, InCellDropdown,
                   ShowInputMessage, ShowErrorMessage, ErrorStyle, InputTitle, InputMessage, ErrorTitle,
                   ErrorMessage, AreaRowFrom, AreaRowTo, AreaColumnFrom, AreaColumnTo);
}

// ------------------------------------------------------------- DV bodies

QByteArray CompileValidationData(const TCellValidation &V, XLSFormula::TXLSFormulaParser &Parser)
{
    // TypeCodes is indexed by the enum, so cvtInList and cvtInExplicitList share type code 3 and
    // only dvExplicitList tells them apart.
    quint32 options = TypeCodes[V.ValidationType()];
    if (V.ValidationType() == cvtInExplicitList)
        options |= dvExplicitList;
    // Stop, warning and info give 0, 1 and 2 in the bits from bit 4.
    options |= quint32(V.ErrorStyle()) << 4;
    if (V.AllowBlank())
        options |= dvAllowBlank;
    if (!V.InCellDropdown())
        options |= dvNoDropdown;
    if (V.ShowInputMessage())
        options |= dvShowInput;
    if (V.ShowErrorMessage())
        options |= dvShowError;
    // cvoBetween through cvoLTE become 0 through 7 at bit 20; cvoNone writes nothing there, the
    // same bits as cvoBetween, so such a rule reads back as cvoBetween.
    if (V.ValidationOperation() != cvoNone)
        options |= quint32(V.ValidationOperation() - cvoBetween) << 20;

    TEasyStream s;
    s.WriteDWord(options);
    // The order is input title, error title, input message, error message; ParseValidationData
    // reads them in the same order.
    WriteText(s, V.InputTitle());
    WriteText(s, V.ErrorTitle());
    WriteText(s, V.InputMessage());
    WriteText(s, V.ErrorMessage());

    // Both formulas are tokenized relative to the first area's top-left cell; a rule without areas
    // uses a default TRangeRect as the base.
    const XLSRects::TRangeRect base = V.Rects().RectsCount() > 0 ? V.Rects().GetRect(0) : XLSRects::TRangeRect();
    for (QString expression : {V.Expression1(), V.Expression2()}) {
        expression = expression.trimmed();
        QByteArray tokens;
        // An empty or blank expression writes size 0 and no tokens, which the reader skips.
        if (!expression.isEmpty()) {
            if (V.ValidationType() == cvtInExplicitList)
                expression = ExplicitListFormula(expression);
            tokens = Parser.ParseForSharedFormula(expression, base.RowFrom, base.ColumnFrom);
            // The body has room only for the token bytes, so an expression whose parse leaves
            // extra data is refused.
            if (!Parser.ExtraData().isEmpty())
                throw EXLSError::CreateWithText(
                    XLSBase::EXLS_BADFORMULA,
                    expression + QStringLiteral(": a validation condition holds no array constant"));
        }
        // Each formula is written as its token size, a zero word, then the tokens.
        s.WriteWord(quint16(tokens.size()));
        s.WriteWord(0);
        s.WriteBytes(tokens);
    }

    // Each area is written as four words; columns widen to 16 bits here and the reader narrows
    // them back to 8.
    s.WriteWord(quint16(V.Rects().RectsCount()));
    for (qint64 i = 0; i < V.Rects().RectsCount(); ++i) {
        const XLSRects::TRangeRect r = V.Rects().GetRect(i);
        s.WriteWord(r.RowFrom);
        s.WriteWord(r.RowTo);
        s.WriteWord(r.ColumnFrom);
        s.WriteWord(r.ColumnTo);
    }
    return s.Data();
}

void ParseValidationData(const QByteArray &Data, TCellValidation &V, XLSFormulaDecoder::TPtgParser &Decoder,
                         bool RaiseErrorOnReadUnknownFormula, int SheetIndex)
{
    TEasyStream s(Data);
    quint32 options = 0;
    if (!s.ReadDWord(options))
        BadRecord();
    // Eight entries cover each value of the 3-bit field, so the lookup is always in range; code 3
    // stands for both list kinds.
    static constexpr TCellValidationType Types[] = {cvtNone, cvtIsInteger, cvtIsNumber, cvtInList,
                                                    cvtIsDate, cvtIsTime, cvtTextLength, cvtCustomFormula};
    TCellValidationType type = Types[options & 0x07];
    if (type == cvtInList && (options & dvExplicitList))
        type = cvtInExplicitList;
    // Fields are set directly, skipping the list and length checks of the setters.
    V.FValidationType = type;
    const quint32 style = (options >> 4) & 0x03;
    // Any value other than 1 or 2, including 3, reads as stop.
    V.SetErrorStyle(style == 1 ? cveWarning : style == 2 ? cveInfo : cveStop);
    // Always one of cvoBetween through cvoLTE; cvoNone never comes back from a file.
    V.SetValidationOperation(TCellValidationOperation(cvoBetween + ((options >> 20) & 0x07)));
    V.SetAllowBlank(options & dvAllowBlank);
    V.SetInCellDropdown(!(options & dvNoDropdown));
    V.SetShowInputMessage(options & dvShowInput);
    V.SetShowErrorMessage(options & dvShowError);

    V.FInputTitle = ReadText(s);
    V.FErrorTitle = ReadText(s);
    V.FInputMessage = ReadText(s);
    V.FErrorMessage = ReadText(s);

    // The formula bytes are only kept here: decoding needs the base cell of the areas, which
    // follow the formulas in the body.
    QByteArray formulas[2];
    for (QByteArray &f : formulas) {
        quint16 size = 0;
        if (!s.ReadWord(size))
            BadRecord();
        // Skips the word that CompileValidationData writes as zero.
        s.SkipBytes(2);
        if (!s.ReadString(f, size))
            BadRecord();
    }
    quint16 areas = 0;
    if (!s.ReadWord(areas))
        BadRecord();
    // The areas read replace any the rule held before.
    V.Rects().ClearRects();
    for (quint16 i = 0; i < areas; ++i) {
        quint16 r1 = 0, r2 = 0, c1 = 0, c2 = 0;
        if (!s.ReadWord(r1) || !s.ReadWord(r2) || !s.ReadWord(c1) || !s.ReadWord(c2))
            BadRecord();
        V.Rects().AddRect(r1, r2, quint8(c1), quint8(c2));
    }
    const XLSRects::TRangeRect base = V.Rects().RectsCount() > 0 ? V.Rects().GetRect(0) : XLSRects::TRangeRect();

    QString expressions[2];
    for (int i = 0; i < 2; ++i) {
        if (formulas[i].isEmpty())
            continue;
        bool ok = false;
        try {
            // Success is a return of 0; any other result, or an EXLSError, counts as undecodable.
            ok = Decoder.Parse(SheetIndex, base.RowFrom, base.ColumnFrom, 0, formulas[i]) == 0;
        } catch (const EXLSError &) {
            ok = false;  // an undecodable formula; other errors pass on
        }
        if (!ok) {
            if (RaiseErrorOnReadUnknownFormula)
                throw EXLSError(XLSBase::EXLS_UNKNOWNFORMULA);
            // That expression stays empty and the other formula is still tried.
            continue;
        }
        expressions[i] = Decoder.Expression();
        if (type == cvtInExplicitList)
            expressions[i] = ExplicitListText(expressions[i]);
    }
    V.FExpression1 = expressions[0];
    V.FExpression2 = expressions[1];
}

}  // namespace XLSCellValidation
