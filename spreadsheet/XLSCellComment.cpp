/*
 * Keeps a sheet's comments in two states: temporary ones handed out by GetComment and tracked by
 * plain pointer in FUnstored, and stored ones that FItems owns through handles and FByPosition
 * finds by cell. A setter calls Store, which moves a comment from the first state to the second
 * once. Clear calls RemoveComment, which detaches it. Destroying either side clears the other's
 * link, so neither keeps a pointer to something freed.
 */
#include "XLSCellComment.h"

#include "XLSBase.h"
#include "XLSRichString.h"

#include <algorithm>

namespace XLSCellComment {

// ------------------------------------------------------------ TCellComment

TCellComment::TCellComment(TCellComments *AOwner, quint16 ARow, quint16 AColumn)
    : FOwner(AOwner), FRow(ARow), FColumn(AColumn)
{
}

// Only an unstored comment can die while owned, because FItems holds every stored one; it takes
// its key out of FUnstored so GetComment never returns a freed pointer.
TCellComment::~TCellComment()
{
    if (FOwner && !FStored)
        FOwner->FUnstored.remove(TCellComments::KeyOf(FRow, FColumn));
}

void TCellComment::Store()
{
    if (!FStored && FOwner)
        FOwner->StoreComment(this);
}

void TCellComment::SetText(const QString &value)
{
    // Both checks run before FText changes, so a refused value leaves the comment as it was.
    XLSBase::RequireLength(value, MaxCommentText, "comment text");
    XLSBase::RequireWellFormed(value, "comment text");
    if (value != FText)
        FText = value;
    // An empty text does not store a temporary comment; a stored one keeps its place with the
    // empty text.
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetAuthor(const QString &value)
{
    XLSBase::RequireLength(value, MaxCommentAuthor, "comment author");
    XLSBase::RequireWellFormed(value, "comment author");
    if (value != FAuthor)
        FAuthor = value;
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetRichFormat(const QByteArray &value)
{
    // The runs are checked only against a text already set; with an empty text any runs are taken.
    if (!FText.isEmpty())
        XLSRichString::RequireRunsInText(value, FText);
    if (value != FRichFormat)
        FRichFormat = value;
    if (!value.isEmpty())
        Store();
}

void TCellComment::SetWidthPx(quint16 value)
{
    // The size stores the comment even when it equals the default.
    FWidthPx = value;
    Store();
}

void TCellComment::SetHeightPx(quint16 value)
{
    FHeightPx = value;
    Store();
}

void TCellComment::SetShown(bool value)
{
    FShown = value;
    // Hiding a comment never stores it.
    if (value)
        Store();
}

void TCellComment::Clear()
{
    // An unstored comment keeps its owner and its place in FUnstored.
    if (FStored && FOwner)
        FOwner->RemoveComment(this);
}

void TCellComment::Assign(const QString &AText, const QString &AAuthor, const QByteArray &ARichFormat,
                          bool AddAuthorToText)
{
    // Both texts and the runs are checked before anything changes.
    XLSBase::RequireLength(AAuthor, MaxCommentAuthor, "comment author");
    XLSBase::RequireWellFormed(AAuthor, "comment author");
    XLSBase::RequireWellFormed(AText, "comment text");
    XLSRichString::RequireRunsInText(ARichFormat, AText);
    // The length is checked on the text as it will be stored: author "Ann" with text "Hi" becomes
    // "Ann:\nHi", 7 characters.
    XLSBase::RequireLength(AddAuthorToText && !AAuthor.isEmpty()
                               ? AAuthor + QStringLiteral(":\n") + AText
                               : AText,
                           MaxCommentText, "comment text");
    QByteArray rich = ARichFormat;
    if (rich.isEmpty() && !AText.isEmpty())
        rich = "1-" + QByteArray::number(AText.size()) + "(font:Tahoma;size:8);";
    SetAuthor(AAuthor);
    if (AddAuthorToText && !AAuthor.isEmpty()) {
        // Counts the author, the colon and the line break: "Ann" gives 5, so the bold run ends at
        // 5 and ShiftRichFormat moves the text's runs by 5.
        const qint64 head = AAuthor.size() + 2;
        SetText(AAuthor + QLatin1Char(':') + QChar(0x000A) + AText);
        rich = "1-" + QByteArray::number(head) + "(style:b;font:Tahoma;size:8);"
               + XLSRichString::ShiftRichFormat(rich, head);
    } else {
        SetText(AText);
    }
    // Set after the text so that the runs are checked against the final text.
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

TCellComments::~TCellComments()
{
    // Comments still held outlive the collection, detached.
    for (const TCellCommentRef &c : FItems) {
        // A held comment's later setters no longer reach this collection, and its destructor skips
        // FUnstored.
        c->FOwner = nullptr;
        c->FStored = false;
    }
    // Only outside handles hold these, so clearing FOwner keeps their destructors away from the
    // dead collection.
    for (TCellComment *c : std::as_const(FUnstored))
        c->FOwner = nullptr;
}

TCellCommentRef TCellComments::GetComment(int row, int column)
{
    XLSBase::RequireRow(row, "comment row");
    XLSBase::RequireColumn(column, "comment column");
    // Row 2, column 3 give the key 0x203.
    const quint32 key = KeyOf(row, column);
    if (TCellComment *stored = FByPosition.value(key))
        return TCellCommentRef(stored);
    if (TCellComment *held = FUnstored.value(key))
        return TCellCommentRef(held);
    // Only the returned handle owns it; FUnstored keeps a plain pointer that the destructor
    // removes.
    TCellCommentRef made(new TCellComment(this, quint16(row), quint16(column)));
    FUnstored.insert(key, made.get());
    return made;
}

TCellCommentRef TCellComments::GetCommentByIndex(qint64 index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[size_t(index)];
}

void TCellComments::Copy(const TCellComment *ASource, TCellComment *ADest)
{
    if (!ASource || !ADest)
        return;
    // Going through the setters stores a temporary destination and checks every value again.
    ADest->SetText(ASource->Text());
    ADest->SetAuthor(ASource->Author());
    ADest->SetRichFormat(ASource->RichFormat());
    ADest->SetWidthPx(ASource->WidthPx());
    ADest->SetHeightPx(ASource->HeightPx());
    ADest->SetShown(ASource->Shown());
}

void TCellComments::StoreComment(TCellComment *comment)
{
    const quint32 key = KeyOf(comment->Row(), comment->Column());
    // The key leaves FUnstored before FItems takes ownership, so each key sits in one map at a
    // time.
    FUnstored.remove(key);
    comment->FStored = true;
    FItems.emplace_back(comment);
    FByPosition.insert(key, comment);
}

void TCellComments::RemoveComment(TCellComment *comment)
{
    FByPosition.remove(KeyOf(comment->Row(), comment->Column()));
    comment->FStored = false;
    comment->FOwner = nullptr;
    // The collection's handle goes last: a caller without one of its own
    // sees the comment freed only after this returns.
    TCellCommentRef keep(comment);
    FItems.erase(std::find(FItems.begin(), FItems.end(), keep));
}

}  // namespace XLSCellComment
