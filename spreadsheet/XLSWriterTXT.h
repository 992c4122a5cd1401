#pragma once
// A rectangle of one sheet as comma-separated (RFC 4180) or tab-separated
// text in UTF-8: one line per row ended by CR LF, each cell's text as its
// number format shows it. A CSV field is always quoted; a TAB field only
// when it holds a quote, a tab or a line break. Inner quotes are doubled.

#include "XLSBase.h"
#include "XLSRects.h"

#include <QString>

class QIODevice;

namespace XLSWorkbook {
class TSheet;
}

namespace XLSWriterTXT {

using XLSBase::TTXTFileType;

class TXLSWriterTXT {
public:
    explicit TXLSWriterTXT(const XLSWorkbook::TSheet *ASheet) : FSheet(ASheet) {}

    // Creates or replaces the file (through a temporary file).
    void Save(const QString &AFileName, TTXTFileType AFileType, const XLSRects::TRangeRect &ARect);
    // Nothing when the rectangle has no rows.
    void SaveToStream(QIODevice *AStream, TTXTFileType AFileType, const XLSRects::TRangeRect &ARect);

private:
    const XLSWorkbook::TSheet *FSheet;
};

// One field: quoted when the type asks for it or the text needs it.
QString TextField(const QString &text, TTXTFileType AFileType);

}  // namespace XLSWriterTXT
