#pragma once
// The settings a workbook carries with it: the code page of its byte text,
// the separator of its range lists, its palette, the locale its values are
// shown in and the way its text is measured. Two workbooks in one program
// each keep their own; code without a workbook uses the defaults.

#include "XLSBase.h"
#include "XLSFont.h"
#include "XLSFormat.h"
#include "XLSFormatStr.h"

namespace XLSSettings {

struct TWorkbookSettings {
    // A Windows code page number (1252, 1251, 932, 65001, ...) for every
    // conversion between the workbook's byte text and UTF-16.
    int CodePage = XLSBase::DefaultCodePage;
    // The separator of area lists in range texts.
    QChar ListSeparator = XLSBase::DefaultListSeparator();
    XLSFormat::TPalette Palette = XLSFormat::DefaultPalette();
    XLSFormatStr::TFormatSettings Format = XLSFormatStr::DefaultFormatSettings();
    // The workbook counts its days from 1904-01-01 (serial 0) rather than
    // from 1900-01-01 (serial 1), as the file it was read from does.
    bool Date1904 = false;
    // Empty: Qt's font metrics.
    XLSFont::TTextMeasureProc TextMeasurer;
};

// The settings of code that has no workbook.
const TWorkbookSettings &DefaultSettings();

}  // namespace XLSSettings
