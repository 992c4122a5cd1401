#pragma once
// Data validation: the rules of a sheet (allowed values, lists, input
// prompts and error alerts over cell areas) and the body of the DV record,
// built when writing and parsed when reading.

#include "XLSRects.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace XLSFormula {
class TXLSFormulaParser;
}
namespace XLSFormulaDecoder {
class TPtgParser;
}

namespace XLSCellValidation {

using XLSRects::TRangeRects;

enum TCellValidationType {
    cvtNone,
    cvtIsInteger,
    cvtIsNumber,
    cvtInList,
    cvtInExplicitList,
    cvtIsDate,
    cvtIsTime,
    cvtTextLength,
    cvtCustomFormula,
};

enum TCellValidationOperation {
    cvoNone,
    cvoBetween,
    cvoNotBetween,
    cvoEqual,
    cvoNotEqual,
    cvoGT,
    cvoLT,
    cvoGTE,
    cvoLTE,
};

enum TCellValidationErrorStyle { cveStop, cveWarning, cveInfo };

// The longest texts of a rule the format holds.
constexpr int MaxValidationTitle = 32;
constexpr int MaxInputMessage = 255;
constexpr int MaxErrorMessage = 225;
constexpr int MaxExplicitList = 255;

// One rule. The expressions are formula text without "="; an explicit list
// holds its values joined by the formula list separator ",".
class TCellValidation {
public:
    TCellValidationType ValidationType() const { return FValidationType; }
    // An explicit list rule is refused, as SetExpression1 refuses its list,
    // when the expression makes too long a list.
    void SetValidationType(TCellValidationType v);
    TCellValidationOperation ValidationOperation() const { return FValidationOperation; }
    void SetValidationOperation(TCellValidationOperation v) { FValidationOperation = v; }
    TCellValidationErrorStyle ErrorStyle() const { return FErrorStyle; }
    void SetErrorStyle(TCellValidationErrorStyle v) { FErrorStyle = v; }
    bool ShowInputMessage() const { return FShowInputMessage; }
    void SetShowInputMessage(bool v) { FShowInputMessage = v; }
    bool ShowErrorMessage() const { return FShowErrorMessage; }
    void SetShowErrorMessage(bool v) { FShowErrorMessage = v; }
    bool AllowBlank() const { return FAllowBlank; }
    void SetAllowBlank(bool v) { FAllowBlank = v; }
    bool InCellDropdown() const { return FInCellDropdown; }
    void SetInCellDropdown(bool v) { FInCellDropdown = v; }
    QString InputTitle() const { return FInputTitle; }
    // The texts are refused with EXLSError EXLS_VALUETOOLONG past what the
    // record holds: titles MaxValidationTitle characters, the input message
    // MaxInputMessage, the error message MaxErrorMessage.
    void SetInputTitle(const QString &v);
    QString InputMessage() const { return FInputMessage; }
    void SetInputMessage(const QString &v);
    QString ErrorTitle() const { return FErrorTitle; }
    void SetErrorTitle(const QString &v);
    QString ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const QString &v);
    QString Expression1() const { return FExpression1; }
    // The items of an explicit list become one text of at most
    // MaxExplicitList characters; a longer list is refused (EXLSError
    // EXLS_VALUETOOLONG).
    void SetExpression1(const QString &v);
    QString Expression2() const { return FExpression2; }
    void SetExpression2(const QString &v) { FExpression2 = v; }
    // The areas the rule applies to.
    TRangeRects &Rects() { return FRects; }
    const TRangeRects &Rects() const { return FRects; }

private:
    // A rule read from a file keeps its texts whatever their length.
    friend void ParseValidationData(const QByteArray &Data, TCellValidation &V,
                                    XLSFormulaDecoder::TPtgParser &Decoder,
                                    bool RaiseErrorOnReadUnknownFormula, int SheetIndex);
    // Takes v into field unless it is longer than most (EXLSError naming it).
    static void SetText(QString &field, const QString &v, int most, const char *what);
    // Raises EXLSError EXLS_VALUETOOLONG naming the list when a rule of
    // type with expression would hold a list past MaxExplicitList.
    static void RequireList(TCellValidationType type, const QString &expression);

    TCellValidationType FValidationType = cvtNone;
    TCellValidationOperation FValidationOperation = cvoNone;
    TCellValidationErrorStyle FErrorStyle = cveStop;
    bool FShowInputMessage = true;
    bool FShowErrorMessage = true;
    bool FAllowBlank = true;
    bool FInCellDropdown = true;
    QString FInputTitle;
    QString FInputMessage;
    QString FErrorTitle;
    QString FErrorMessage;
    QString FExpression1;
    QString FExpression2;
    TRangeRects FRects;
};

// The rules of a sheet.
class TCellValidations {
public:
    qint64 Count() const { return qint64(FItems.size()); }
    // Rule i, or nullptr when out of range.
    TCellValidation *Item(qint64 index) const;
    // Takes ownership of V and returns its index.
    qint64 AddItem(std::unique_ptr<TCellValidation> V);

    // A rule over one area. List rules have their own methods: asking for
    // one here raises EXLSError with the message naming the method to use.
    TCellValidation *AddValidation(TCellValidationType ValidationType, TCellValidationOperation Operation,
                                   const QString &Expression1, const QString &Expression2, bool AllowBlank,
                                   bool ShowInputMessage, bool ShowErrorMessage,
                                   TCellValidationErrorStyle ErrorStyle, const QString &InputTitle,
                                   const QString &InputMessage, const QString &ErrorTitle,
                                   const QString &ErrorMessage, int AreaRowFrom, int AreaRowTo,
                                   int AreaColumnFrom, int AreaColumnTo);
    // A list taken from the cells of ListAreaFormula (e.g. $A$1:$A$5).
    TCellValidation *AddListValidation(const QString &ListAreaFormula, bool AllowBlank, bool InCellDropdown,
                                       bool ShowInputMessage, bool ShowErrorMessage,
                                       TCellValidationErrorStyle ErrorStyle, const QString &InputTitle,
                                       const QString &InputMessage, const QString &ErrorTitle,
                                       const QString &ErrorMessage, int AreaRowFrom, int AreaRowTo,
                                       int AreaColumnFrom, int AreaColumnTo);
    // A list of values given in ListValues, separated by ListSeparator.
    TCellValidation *AddExplicitListValidation(const QString &ListValues, const QString &ListSeparator,
                                               bool AllowBlank, bool InCellDropdown, bool ShowInputMessage,
                                               bool ShowErrorMessage, TCellValidationErrorStyle ErrorStyle,
                                               const QString &InputTitle, const QString &InputMessage,
                                               const QString &ErrorTitle, const QString &ErrorMessage,
                                               int AreaRowFrom, int AreaRowTo, int AreaColumnFrom,
                                               int AreaColumnTo);

private:
    TCellValidation *AddRule(TCellValidationType type, TCellValidationOperation operation,
                             const QString &expression1, const QString &expression2, bool allowBlank,
                             bool inCellDropdown, bool showInputMessage, bool showErrorMessage,
                             TCellValidationErrorStyle errorStyle, const QString &inputTitle,
                             const QString &inputMessage, const QString &errorTitle,
                             const QString &errorMessage, int rowFrom, int rowTo, int columnFrom,
                             int columnTo);

    std::vector<std::unique_ptr<TCellValidation>> FItems;
};

// The DV record body of a rule; its formulas are compiled relative to the
// top-left cell of its first area. Compiling failures raise EXLS_BADFORMULA.
QByteArray CompileValidationData(const TCellValidation &V, XLSFormula::TXLSFormulaParser &Parser);

// Fills a rule from a DV record body of a sheet, its texts and lists as the
// file holds them, also where they are longer than the setters take. A
// formula that cannot be decoded leaves its expression empty, or raises
// EXLS_UNKNOWNFORMULA when RaiseErrorOnReadUnknownFormula is set; a body
// shorter than its parts say raises EXLS_BADCELLPROPERTY.
void ParseValidationData(const QByteArray &Data, TCellValidation &V, XLSFormulaDecoder::TPtgParser &Decoder,
                         bool RaiseErrorOnReadUnknownFormula, int SheetIndex);

}  // namespace XLSCellValidation
