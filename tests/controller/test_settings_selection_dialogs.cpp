// The text-selection dialogs: what OK hands to the shared state, the pairs
// checked before anything is stored, and the boxes kept across a restart in
// their form-state files.

#include "Mykpsmall.h"
#include "Selbetw.h"
#include "Selwithn.h"
#include "Tag_settingsU.h"
#include "VEDRIX5.h"
#include "Wdef_select.h"
#include "helper_boxes.h"
#include "qvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

using Selwithn::TSelectWithinDlg;
using Selbetw::TSelectBetweenDlg;

namespace {

class SelectionDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qvtest::scratchDir() + QStringLiteral("/user");
        QDir().mkpath(folder);
        QFile::remove(folder + QStringLiteral("/select_within.ini"));
        QFile::remove(folder + QStringLiteral("/select_between.ini"));
        VEDRIX5::SetAllDefaults();
        VEDRIX5::SetUserReadWriteDir(folder);
    }
    static QString within(int slot) { return Wdef::SelectTextFile_RecWToString(VEDRIX5::GetTextSelectWithinContext(slot)); }
    static void fill(QComboBox *box, const QString &text) { box->setEditText(text); }
    QString folder;
};

}  // namespace

TEST_F(SelectionDialogs, WithinStoresPairsOnlyWhenEveryPairIsWhole)
{
    // Filled boxes (by Tag), whether OK closes, the selecting flag after.
    const struct {
        const char *what;
        std::map<int, QString> boxes;
        bool accepted;
        bool selecting;
    } cases[] = {
        {"nothing filled", {}, true, false},
        {"one cut pair and one keep pair", {{1, "<note>"}, {2, "</note>"}, {7, "<body>"}, {8, "</body>"}}, true, true},
        {"a single from box", {{3, "<a>"}}, false, false},
        {"a to box without its from box", {{1, "<x>"}, {2, "</x>"}, {10, "</y>"}}, false, false},
        {"two from boxes of different pairs", {{1, "<x>"}, {3, "<y>"}}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VEDRIX5::SetAllDefaults();
        VEDRIX5::SetUserReadWriteDir(folder);
        // Something stored before: a refused OK must leave it.
        VEDRIX5::SetTextSelectWithinContext(5, Wdef::StringToTSelectTextFile_RecW(QStringLiteral("old")));
        TBoxes answers(Mykpsmall::mrYes);
        TSelectWithinDlg dlg;
        for (const auto &[tag, text] : c.boxes)
            fill(dlg.Box(tag), text);
        dlg.show();
        dlg.ButtonOKClick();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(VEDRIX5::GetTextSelectingWithin(), c.selecting);
        EXPECT_EQ(answers.texts.size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_EQ(within(5), QStringLiteral("old")) << "nothing is stored by a refused OK";
            continue;
        }
        for (int tag = 1; tag <= Wdef::SelectWithinSlots; ++tag) {
            const auto it = c.boxes.find(tag);
            EXPECT_EQ(within(tag), it == c.boxes.end() ? QString() : it->second) << tag;
        }
        if (c.boxes.count(1) && c.boxes.count(8)) {
            // The kinds of a cut pair's start and a keep pair's end.
            EXPECT_EQ(VEDRIX5::GetTextSelectWithinContext(1).select_type, Wdef::st_but_not);
            EXPECT_EQ(VEDRIX5::GetTextSelectWithinContext(8).select_type, Wdef::st_or);
        }
    }
}

TEST_F(SelectionDialogs, LineCutIsAskedAndOnlyAConfirmedCutIsKept)
{
    for (const int answer : {int(Mykpsmall::mrYes), int(Mykpsmall::mrNo)}) {
        TBoxes answers(answer);
        TSelectWithinDlg dlg;
        dlg.show();
        dlg.ElSpinEditCutStartOfLine->setValue(-2);  // the least: asked like any other
        dlg.ButtonOKClick();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("-2"))) << answers.texts[0].toStdString();
        const bool yes = answer == Mykpsmall::mrYes;
        EXPECT_EQ(VEDRIX5::GetCutStartOfTextLine(), yes ? -2 : 0);
        EXPECT_EQ(VEDRIX5::GetTextSelectingWithin(), yes) << "a line cut alone switches selection on";
    }
}

TEST_F(SelectionDialogs, BetweenStoresEverySlotWithItsSet)
{
    TSelectBetweenDlg dlg;
    ASSERT_EQ(dlg.Box(10)->objectName(), QStringLiteral("ElComboBox10"));
    ASSERT_EQ(dlg.Box(13)->objectName(), QStringLiteral("Edit13"));
    VEDRIX5::SetTextSelectAtAllString(2, Wdef::StringToTSelectTextFile_RecW(QStringLiteral("stale")));
    fill(dlg.Box(14), QStringLiteral("draft"));  // one string in the excluded set alone
    dlg.ButtonOKClick();
    EXPECT_TRUE(VEDRIX5::GetTextSelectingAtAll());
    EXPECT_EQ(Wdef::SelectTextFile_RecWToString(VEDRIX5::GetTextSelectAtAllString(14)), QStringLiteral("draft"));
    EXPECT_EQ(Wdef::SelectTextFile_RecWToString(VEDRIX5::GetTextSelectAtAllString(2)), QString())
        << "an empty box clears its slot";
    const struct {
        int slot;
        Wdef::TSelectType type;
    } kinds[] = {{1, Wdef::st_plus}, {2, Wdef::st_or}, {4, Wdef::st_plus}, {12, Wdef::st_or},
                 {13, Wdef::st_but_not}, {15, Wdef::st_or_but_not}};
    for (const auto &k : kinds)
        EXPECT_EQ(VEDRIX5::GetTextSelectAtAllString(k.slot).select_type, k.type) << k.slot;

    fill(dlg.Box(14), QString());
    dlg.ButtonOKClick();
    EXPECT_FALSE(VEDRIX5::GetTextSelectingAtAll());
    EXPECT_EQ(dlg.Box(1)->lineEdit()->maxLength(), Selbetw::SelectBetweenTextLength);
}

TEST_F(SelectionDialogs, BoxesComeBackAfterARestart)
{
    {
        auto within = std::make_unique<TSelectWithinDlg>();
        fill(within->Box(7), QStringLiteral("<body>"));
        fill(within->Box(8), QStringLiteral("</body>"));
        within->ElSpinEditCutStartOfLine->setValue(3);
        auto between = std::make_unique<TSelectBetweenDlg>();
        fill(between->Box(1), QStringLiteral("needle"));
        fill(between->Box(11), QStringLiteral("hay"));
    }  // both save their state as they go
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/select_within.ini")));
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/select_between.ini")));
    {
        TSelectWithinDlg within;
        EXPECT_EQ(within.Box(7)->currentText(), QStringLiteral("<body>"));
        EXPECT_EQ(within.Box(8)->currentText(), QStringLiteral("</body>"));
        EXPECT_EQ(within.Box(1)->currentText(), QString());
        TSelectBetweenDlg between;
        EXPECT_EQ(between.Box(1)->currentText(), QStringLiteral("needle"));
        EXPECT_EQ(between.Box(11)->currentText(), QStringLiteral("hay"));
        // The user empties a box: it must come back empty, not with the
        // text it held before.
        fill(between.Box(1), QString());
    }
    TSelectBetweenDlg again;
    EXPECT_EQ(again.Box(1)->currentText(), QString());
    EXPECT_EQ(again.Box(11)->currentText(), QStringLiteral("hay"));
}

// As the user does it: Tags page, "Only Part of File", type a keep pair, OK.
// The page keeps its dialog until the program ends, so what was typed must
// be in the file as soon as OK closes it; a later start reads it back.
TEST_F(SelectionDialogs, WhatIsTypedIsKeptWhenOkClosesTheDialog)
{
    Tag_settingsU::TFormTagSettings tags;
    bool typed = false;
    std::function<void(int)> typeAndOk = [&](int tries) {
        QTimer::singleShot(0, [&, tries] {
            auto *dlg = qobject_cast<TSelectWithinDlg *>(QApplication::activeModalWidget());
            if (!dlg)
                return tries > 0 ? typeAndOk(tries - 1) : void();
            fill(dlg->Box(7), QStringLiteral("<body>"));
            fill(dlg->Box(8), QStringLiteral("</body>"));
            typed = true;
            dlg->ButtonOK->click();
        });
    };
    typeAndOk(2000);
    tags.findChild<QPushButton *>(QStringLiteral("ButtonSelectWithin"))->click();
    ASSERT_TRUE(typed);
    ASSERT_NE(Selwithn::SelectWithinDlg, nullptr);
    EXPECT_TRUE(VEDRIX5::GetTextSelectingWithin());

    // The next start: a new dialog made from the file alone.
    TSelectWithinDlg next;
    EXPECT_EQ(next.Box(7)->currentText(), QStringLiteral("<body>"));
    EXPECT_EQ(next.Box(8)->currentText(), QStringLiteral("</body>"));

    // A dialog left without OK does not overwrite what OK kept.
    fill(Selwithn::SelectWithinDlg->Box(7), QStringLiteral("<p>"));
    Selwithn::SelectWithinDlg->reject();
    TSelectWithinDlg after;
    EXPECT_EQ(after.Box(7)->currentText(), QStringLiteral("<body>"));
    delete std::exchange(Selwithn::SelectWithinDlg, nullptr);
}
