// Cell comments: temporary and stored comments, setters, assigning with the
// author's name, and the rich format that goes with it.

#include "XLSBase.h"
#include "XLSCellComment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace XLSCellComment;

TEST(XLSComments, TemporaryUntilStored)
{
    TCellComments cc;
    TCellCommentRef c = cc.GetComment(2, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->Stored());
    EXPECT_EQ(c->WidthPx(), 128);
    EXPECT_EQ(c->HeightPx(), 75);
    EXPECT_TRUE(c->Text().isEmpty());
    EXPECT_EQ(cc.Count(), 0);

    // Empty values store nothing; a size always stores, even unchanged.
    c->SetText(QString());
    c->SetAuthor(QString());
    c->SetRichFormat(QByteArray());
    EXPECT_EQ(cc.Count(), 0);
    c->SetWidthPx(c->WidthPx());
    EXPECT_TRUE(c->Stored());
    EXPECT_EQ(cc.Count(), 1);
    EXPECT_EQ(cc.GetComment(2, 3), c);
    EXPECT_EQ(cc.GetCommentByIndex(0), c);
    EXPECT_EQ(cc.GetCommentByIndex(1), nullptr);

    // Each missing comment asked for replaces the previous temporary one.
    TCellCommentRef t1 = cc.GetComment(0, 0);
    TCellCommentRef t2 = cc.GetComment(0, 255);
    EXPECT_NE(t2, nullptr);
    EXPECT_EQ(t2->Column(), 255);
    EXPECT_EQ(cc.Count(), 1);
    t2->SetText("x");
    EXPECT_EQ(cc.Count(), 2);
    (void)t1;

    for (const auto &rc : {std::pair{0, 256}, std::pair{-1, 0}, std::pair{65536, 0}}) {
        try {
            cc.GetComment(rc.first, rc.second);
            ADD_FAILURE() << rc.first << "," << rc.second;
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADROWCOL);
        }
    }
    EXPECT_EQ(cc.Count(), 2);
}

TEST(XLSComments, ClearRemovesStoredComments)
{
    TCellComments cc;
    for (int r = 0; r < 4; ++r)
        cc.GetComment(r, 1)->SetText(QString::number(r));
    cc.GetComment(1, 1)->Clear();
    ASSERT_EQ(cc.Count(), 3);
    EXPECT_EQ(cc.GetCommentByIndex(0)->Text(), "0");
    EXPECT_EQ(cc.GetCommentByIndex(1)->Text(), "2");
    EXPECT_EQ(cc.GetComment(3, 1)->Text(), "3");
    EXPECT_FALSE(cc.GetComment(1, 1)->Stored());

    TCellCommentRef tmp = cc.GetComment(9, 9);
    tmp->Clear();  // unstored: nothing happens
    EXPECT_EQ(cc.Count(), 3);
    EXPECT_FALSE(tmp->Stored());
}

TEST(XLSComments, AssignWithAuthorAndRichFormat)
{
    TCellComments cc;
    const struct {
        const char *text, *author, *rich;
        bool addAuthor;
        const char *wantText, *wantRich;
    } cases[] = {
        {"Remember", "Ann", "", true, "Ann:\nRemember",
         "1-5(style:b;font:Tahoma;size:8);6-13(font:Tahoma;size:8);"},
        {"Remember", "Ann", "", false, "Remember", "1-8(font:Tahoma;size:8);"},
        {"Remember", "", "", true, "Remember", "1-8(font:Tahoma;size:8);"},
        {"abc", "Bo", "2-2(style:i;);", true, "Bo:\nabc", "1-4(style:b;font:Tahoma;size:8);6-6(style:i;);"},
        {"", "", "", false, "", ""},
    };
    int row = 0;
    for (auto c : cases) {
        TCellCommentRef cm = cc.GetComment(row++, 0);
        cm->Assign(QString::fromUtf8(c.text), QString::fromUtf8(c.author), c.rich, c.addAuthor);
        EXPECT_EQ(cm->Text(), QString::fromUtf8(c.wantText)) << c.text << "/" << c.author;
        EXPECT_EQ(cm->RichFormat(), c.wantRich) << c.text << "/" << c.author;
        EXPECT_EQ(cm->Author(), QString::fromUtf8(c.author));
    }
    EXPECT_EQ(cc.GetComment(0, 0)->Text().size(), 13);
    EXPECT_EQ(cc.Count(), 4);  // the empty one stays temporary

    TCellCommentRef sized = cc.GetComment(10, 10);
    sized->AssignWithSize("t", "a", "", 200, 90, false);
    TCellCommentRef copy = cc.GetComment(11, 11);
    TCellComments::Copy(sized.get(), copy.get());
    EXPECT_TRUE(copy->Stored());
    EXPECT_EQ(copy->Text(), "t");
    EXPECT_EQ(copy->Author(), "a");
    EXPECT_EQ(copy->RichFormat(), "1-1(font:Tahoma;size:8);");
    EXPECT_EQ(copy->WidthPx(), 200);
    EXPECT_EQ(copy->HeightPx(), 90);
}

// Comments are held by counted handles: no documented order of calls
// touches freed memory (the sanitizer build runs this). Asking for another
// missing comment once freed the first, and Copy then read freed memory.
TEST(XLSComments, HandlesKeepCommentsAliveInAnyOrder)
{
    auto cc = std::make_unique<TCellComments>();
    TCellCommentRef first = cc->GetComment(1, 1);
    TCellCommentRef second = cc->GetComment(2, 2);
    first->SetText(QStringLiteral("one"));
    TCellComments::Copy(first.get(), second.get());
    EXPECT_EQ(second->Text(), QStringLiteral("one"));
    EXPECT_EQ(cc->Count(), 2);

    // A missing comment asked for twice is one comment while it is held.
    TCellCommentRef a = cc->GetComment(3, 3);
    EXPECT_EQ(cc->GetComment(3, 3), a);
    a = nullptr;
    EXPECT_EQ(cc->Count(), 2);

    // Cleared, a comment leaves the collection but stays readable; its
    // changes stay with it, and the cell has a new comment.
    first->Clear();
    EXPECT_EQ(cc->Count(), 1);
    EXPECT_TRUE(first->Detached());
    EXPECT_EQ(first->Text(), QStringLiteral("one"));
    first->SetText(QStringLiteral("gone"));
    EXPECT_EQ(cc->Count(), 1);
    EXPECT_NE(cc->GetComment(1, 1), first);
    EXPECT_TRUE(cc->GetComment(1, 1)->Text().isEmpty());

    // A comment found by index, cleared through another handle, stays
    // readable through its own.
    TCellCommentRef byIndex = cc->GetCommentByIndex(0);
    cc->GetComment(2, 2)->Clear();
    EXPECT_EQ(byIndex->Text(), QStringLiteral("one"));
    EXPECT_EQ(cc->Count(), 0);

    // The collection goes; handles still held are detached.
    TCellCommentRef stored = cc->GetComment(4, 4);
    stored->SetText(QStringLiteral("kept"));
    TCellCommentRef unstored = cc->GetComment(5, 5);
    cc.reset();
    EXPECT_TRUE(stored->Detached());
    EXPECT_TRUE(unstored->Detached());
    EXPECT_EQ(stored->Text(), QStringLiteral("kept"));
    stored->SetText(QStringLiteral("after"));
    unstored->SetWidthPx(10);
    TCellComments::Copy(stored.get(), unstored.get());
    EXPECT_EQ(unstored->Text(), QStringLiteral("after"));
}
