#pragma once
// The comments (notes) of one sheet: each belongs to one cell and has a
// text, an author, a rich format text over the text and a box size.
//
// Asking for a cell's comment gives a temporary comment when the cell has
// none; it joins the collection once one of its setters stores it, and is
// freed when another missing comment is asked for. Stored comments live
// until TCellComment::Clear or the collection's end.

#include "XLSFormat.h"
#include "XLSHash.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace XLSCellComment {

constexpr int DefaultCommentWidthPx = 2 * XLSFormat::DefaultColumnWidthPx;
constexpr int DefaultCommentHeightPx = 5 * XLSFormat::DefaultRowHeightPx - 10;

// The longest comment text and author the note's records hold.
constexpr int MaxCommentText = 32767;
constexpr int MaxCommentAuthor = 54;

class TCellComments;

class TCellComment {
public:
    TCellComment(TCellComments *AOwner, quint16 ARow, quint16 AColumn);

    quint16 Row() const { return FRow; }
    quint16 Column() const { return FColumn; }
    bool Stored() const { return FStored; }

    QString Text() const { return FText; }
    QString Author() const { return FAuthor; }
    QByteArray RichFormat() const { return FRichFormat; }
    quint16 WidthPx() const { return FWidthPx; }
    quint16 HeightPx() const { return FHeightPx; }
    // Text, author and rich format store the comment when the new value is
    // not empty; the sizes always store it. A text over MaxCommentText or an
    // author over MaxCommentAuthor characters raises EXLSError
    // EXLS_VALUETOOLONG, and nothing changes.
    void SetText(const QString &value);
    void SetAuthor(const QString &value);
    void SetRichFormat(const QByteArray &value);
    void SetWidthPx(quint16 value);
    void SetHeightPx(quint16 value);

    // A stored comment leaves its collection and is freed: do not use it
    // afterwards. An unstored one is left alone.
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
};

class TCellComments {
public:
    TCellComments();
    ~TCellComments();
    TCellComments(const TCellComments &) = delete;
    TCellComments &operator=(const TCellComments &) = delete;

    // The comment of a cell: the stored one, or a new temporary one (the
    // previous temporary comment is freed). A row or column outside the
    // sheet raises EXLSError EXLS_BADROWCOL.
    TCellComment *GetComment(int row, int column);
    // Stored comment i in the order of storing; nullptr out of range.
    TCellComment *GetCommentByIndex(qint64 index) const;
    qint64 Count() const { return FItems.Count(); }

    // Copies text, author, rich format and size through the setters.
    static void Copy(const TCellComment *ASource, TCellComment *ADest);

private:
    friend class TCellComment;
    static QByteArray KeyOf(quint16 row, quint16 column);
    void StoreComment(TCellComment *comment);
    void RemoveComment(TCellComment *comment);

    XLSHash::THashedList FItems;
    std::unique_ptr<TCellComment> FTmpItem;
};

}  // namespace XLSCellComment
