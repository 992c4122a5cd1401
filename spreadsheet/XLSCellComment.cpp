#include "XLSCellComment.h"

#include "XLSBase.h"
#include "XLSRichString.h"

namespace XLSCellComment {

// ------------------------------------------------------------ TCellComment

TCellComment::TCellComment(TCellComments *AOwner, quint16 ARow, quint16 AColumn)
    : FOwner(AOwner), FRow(ARow), FColumn(AColumn)
{
}

void TCellComment::Store()
{
    if (!FStored && FOwner)
        FOwner->StoreComment(this);
}

void TCellComment::SetText(const QString &value)
{
    XLSBase::RequireLength(value, MaxCommentText, "comment text");
    if (value != FText)
        FText = value;
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetAuthor(const QString &value)
{
    XLSBase::RequireLength(value, MaxCommentAuthor, "comment author");
    if (value != FAuthor)
        FAuthor = value;
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetRichFormat(const QByteArray &value)
{
    if (value != FRichFormat)
        FRichFormat = value;
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetWidthPx(quint16 value)
{
    FWidthPx = value;
    Store();
}

void TCellComment::SetHeightPx(quint16 value)
{
    FHeightPx = value;
    Store();
}

void TCellComment::Clear()
{
    if (FStored && FOwner)
        FOwner->RemoveComment(this);  // frees this
}

void TCellComment::Assign(const QString &AText, const QString &AAuthor, const QByteArray &ARichFormat,
                          bool AddAuthorToText)
{
    // Both texts are checked before either changes.
    XLSBase::RequireLength(AAuthor, MaxCommentAuthor, "comment author");
    XLSBase::RequireLength(AddAuthorToText && !AAuthor.isEmpty()
                               ? AAuthor + QStringLiteral(":\n") + AText
                               : AText,
                           MaxCommentText, "comment text");
    QByteArray rich = ARichFormat;
    if (rich.isEmpty() && !AText.isEmpty())
        rich = "1-" + QByteArray::number(AText.size()) + "(font:Tahoma;size:8);";
    SetAuthor(AAuthor);
    if (AddAuthorToText && !AAuthor.isEmpty()) {
        const qint64 head = AAuthor.size() + 2;
        SetText(AAuthor + QLatin1Char(':') + QChar(0x000A) + AText);
        rich = "1-" + QByteArray::number(head) + "(style:b;font:Tahoma;size:8);"
               + XLSRichString::ShiftRichFormat(rich, head);
    } else {
        SetText(AText);
    }
    SetRichFormat(rich);
}

void TCellComment::AssignWithSize(const QString &AText, const QString &AAuthor, const QByteArray &ARichFormat,
                                  quint16 AWidthPx, quint16 AHeightPx, bool AddAuthorToText)
{
    Assign(AText, AAuthor, ARichFormat, AddAuthorToText);
    SetWidthPx(AWidthPx);
    SetHeightPx(AHeightPx);
}

// ------------------------------------------------------------ TCellComments

TCellComments::TCellComments()
    : FItems(16383, [](void *item, QByteArray &key) {
          const auto *c = static_cast<TCellComment *>(item);
          key = KeyOf(c->Row(), c->Column());
      })
{
}

TCellComments::~TCellComments()
{
    for (qint64 i = 0; i < FItems.Count(); ++i)
        delete static_cast<TCellComment *>(FItems.Item(i));
}

QByteArray TCellComments::KeyOf(quint16 row, quint16 column)
{
    const char k[4] = {char(row & 0xFF), char(row >> 8), char(column & 0xFF), char(column >> 8)};
    return QByteArray(k, 4);
}

TCellComment *TCellComments::GetComment(int row, int column)
{
    if (!XLSBase::IsValidRow(row) || !XLSBase::IsValidColumn(column))
        throw XLSBase::EXLSError(XLSBase::EXLS_BADROWCOL);
    if (void *stored = FItems.ItemByKey(KeyOf(quint16(row), quint16(column))))
        return static_cast<TCellComment *>(stored);
    FTmpItem = std::make_unique<TCellComment>(this, quint16(row), quint16(column));
    return FTmpItem.get();
}

TCellComment *TCellComments::GetCommentByIndex(qint64 index) const
{
    return static_cast<TCellComment *>(FItems.Item(index));
}

void TCellComments::Copy(const TCellComment *ASource, TCellComment *ADest)
{
    if (!ASource || !ADest)
        return;
    ADest->SetText(ASource->Text());
    ADest->SetAuthor(ASource->Author());
    ADest->SetRichFormat(ASource->RichFormat());
    ADest->SetWidthPx(ASource->WidthPx());
    ADest->SetHeightPx(ASource->HeightPx());
}

void TCellComments::StoreComment(TCellComment *comment)
{
    if (FTmpItem.get() == comment)
        (void)FTmpItem.release();  // the collection owns it from now on
    comment->FStored = true;
    FItems.Add(comment);
}

void TCellComments::RemoveComment(TCellComment *comment)
{
    FItems.RemoveItemByKey(KeyOf(comment->Row(), comment->Column()));
    delete comment;
}

}  // namespace XLSCellComment
