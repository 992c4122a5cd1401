// The sheet's operations that write it as a web page or as text.

#include "XLSWorkbook.h"
#include "XLSWriterHTML.h"
#include "XLSWriterTXT.h"

namespace XLSWorkbook {

// Writes nothing, and creates no file, when the sheet has no stored cells, because GetUsedRect
// then fails; otherwise only the rectangle spanned by the stored cells is written.
void TSheet::SaveAsHTML(const QString &AFileName) const
{
    TRangeRect used;
    if (GetUsedRect(used))
        SaveRectAsHTML(AFileName, used);
}

void TSheet::SaveToStreamAsHTML(QIODevice *AStream) const
{
    TRangeRect used;
    if (GetUsedRect(used))
        SaveRectToStreamAsHTML(AStream, used);
}

// A writer is built for this one call over the sheet, and the rectangle is passed on as given,
// with no clipping to the used area here.
void TSheet::SaveRectAsHTML(const QString &AFileName, const TRangeRect &ARect) const
{
    XLSWriterHTML::TXLSWriterHTML(this).Save(AFileName, ARect);
}

void TSheet::SaveRectToStreamAsHTML(QIODevice *AStream, const TRangeRect &ARect) const
{
    XLSWriterHTML::TXLSWriterHTML(this).SaveToStream(AStream, ARect);
}

// Like SaveAsHTML, an empty sheet writes nothing and leaves any existing file untouched.
void TSheet::SaveAsTXT(const QString &AFileName, XLSBase::TTXTFileType AFileType) const
{
    TRangeRect used;
    if (GetUsedRect(used))
        SaveRectAsTXT(AFileName, AFileType, used);
}

void TSheet::SaveToStreamAsTXT(QIODevice *AStream, XLSBase::TTXTFileType AFileType) const
{
    TRangeRect used;
    if (GetUsedRect(used))
        SaveRectToStreamAsTXT(AStream, AFileType, used);
}

void TSheet::SaveRectAsTXT(const QString &AFileName, XLSBase::TTXTFileType AFileType,
                           const TRangeRect &ARect) const
{
    XLSWriterTXT::TXLSWriterTXT(this).Save(AFileName, AFileType, ARect);
}

// The stream form does no file handling here; the caller owns AStream and its position.
void TSheet::SaveRectToStreamAsTXT(QIODevice *AStream, XLSBase::TTXTFileType AFileType,
                                   const TRangeRect &ARect) const
{
    XLSWriterTXT::TXLSWriterTXT(this).SaveToStream(AStream, AFileType, ARect);
}

}  // namespace XLSWorkbook
