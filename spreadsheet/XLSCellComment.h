#pragma once
// The comments (notes) of one sheet: each belongs to one cell and has a
// text, an author, a rich format text over the text and a box size.
//
// Comments are handed out through counted handles, as cells are: a comment
// lives while a handle or its collection holds it, so no order of calls
// touches freed memory. Asking for a cell's comment gives a temporary
// comment when the cell has none (the same one while a handle holds it);
// it joins the collection once one of its setters stores it. A comment
// cleared, or whose collection is gone, is detached: changes to it stay
// with it.

#include "XLSFormat.h"
#include "XLSItemRef.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace XLSCellComment {

constexpr int DefaultCommentWidthPx = 2 * XLSFormat::DefaultColumnWidthPx;
constexpr int DefaultCommentHeightPx = 5 * XLSFormat::DefaultRowHeightPx - 10;

// The longest comment text and author the note's records hold.
constexpr int MaxCommentText = 32767;
constexpr int MaxCommentAuthor = 54;

class TCellComments;

class TCellComment : public XLSItemRef::TCounted {
public:
    ~TCellComment() override;

    quint16 Row() const { return FRow; }
    quint16 Column() const { return FColumn; }
    bool Stored() const { return FStored; }
    // Cleared, or its collection is gone: setters no longer store it.
    bool Detached() const { return FOwner == nullptr; }

    QString Text() const { return FText; }
    QString Author() const { return FAuthor; }
    QByteArray RichFormat() const { return FRichFormat; }
    quint16 WidthPx() const { return FWidthPx; }
    quint16 HeightPx() const { return FHeightPx; }
    // Shown on the sheet at all times, not only while its cell is pointed
    // at; new comments are not.
    bool Shown() const { return FShown; }
    // Text, author and rich format store the comment when the new value is
    // not empty; the sizes always store it. A text over MaxCommentText or an
    // author over MaxCommentAuthor characters raises EXLSError
    // EXLS_VALUETOOLONG, and nothing changes.
    void SetText(const QString &value);
    void SetAuthor(const QString &value);
    void SetRichFormat(const QByteArray &value);
    void SetWidthPx(quint16 value);
    void SetHeightPx(quint16 value);
    // Stores the comment when it is shown.
    void SetShown(bool value);

    // A stored comment leaves its collection and is detached; a handle
    // still holding it keeps it readable. An unstored one is left alone.
    void Clear();

    // Sets text, author and rich format; with no rich format the text is
    // Tahoma 8, and with AddAuthorToText the author's name opens the text
    // in bold on a line of its own.
    void Assign(const QString &AText, const QString &AAuthor, const QByteArray &ARichFormat,
                bool AddAuthorToText);
    void AssignWithSize(const QString &AText, const QString &AAuthor, const QByteArray &ARichFormat,
                        quint16 AWidthPx, quint16 AHeightPx, bool AddAuthorToText);

private:
    friend class TCellComments;
    TCellComment(TCellComments *AOwner, quint16 ARow, quint16 AColumn);
    void Store();

    TCellComments *FOwner;
    quint16 FRow;
    quint16 FColumn;
    bool FStored = false;
    QString FText;
    QString FAuthor;
    QByteArray FRichFormat;
    quint16 FWidthPx = DefaultCommentWidthPx;
    quint16 FHeightPx = DefaultCommentHeightPx;
    bool FShown = false;
};

using TCellCommentRef = XLSItemRef::TItemRef<TCellComment>;

class TCellComments {
public:
    TCellComments() = default;
    ~TCellComments();
    TCellComments(const TCellComments &) = delete;
    TCellComments &operator=(const TCellComments &) = delete;

    // The comment of a cell: the stored one, else the temporary one handed
    // out for it and still held, else a new temporary one. A row or column
    // outside the sheet raises EXLSError EXLS_BADROWCOL naming it.
    TCellCommentRef GetComment(int row, int column);
    // Stored comment i in the order of storing; a null handle out of range.
    TCellCommentRef GetCommentByIndex(qint64 index) const;
    qint64 Count() const { return qint64(FItems.size()); }

    // Copies text, author, rich format, size and whether it is shown
    // through the setters.
    static void Copy(const TCellComment *ASource, TCellComment *ADest);

private:
    friend class TCellComment;
    static quint32 KeyOf(int row, int column) { return (quint32(row) << 8) | quint32(column); }
    void StoreComment(TCellComment *comment);
    void RemoveComment(TCellComment *comment);

    // Stored comments in the order of storing, and by position.
    std::vector<TCellCommentRef> FItems;
    QHash<quint32, TCellComment *> FByPosition;
    // Temporary comments handed out and still held, by position; a dying
    // one takes itself out.
    QHash<quint32, TCellComment *> FUnstored;
};

}  // namespace XLSCellComment
