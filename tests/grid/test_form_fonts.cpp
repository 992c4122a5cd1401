// Interface typeface on forms, dialogs beside the main window, wide text on
// the clipboard and the grid's message boxes.

#include "MyClipboardU.h"
#include "Wdef_mini.h"
#include "Mykpsmall.h"
#include "fixed_text.h"
#include "minimal_form_stuff.h"
#include "qvane_error_dlgs_3.h"
#include "qvtest.h"
#include "qvtest_desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Mykpsmall;

namespace {

Wdef::fixed_character_format_rec32 Typeface(const QString &name, quint8 size)
{
    Wdef::fixed_character_format_rec32 r{};
    r.size = size;
    fixed_text::Write(r.name, int(std::size(r.name)), name);
    return r;
}

}  // namespace

TEST(FormFonts, ForceAllFontsReachesTheControlsItShould)
{
    // The form owns every control made here, so the unique_ptr deletes them all when the test
    // ends. Each control is set up so that a different rule of ForceAllFonts can be checked
    // afterwards.
    auto form = std::make_unique<QWidget>();
    auto *tagged = new QSpinBox(form.get());
    tagged->setProperty("Tag", 1);
    tagged->setValue(3);
    auto *untagged = new QSpinBox(form.get());
    untagged->setValue(3);
    auto *ownFont = new QLabel(QStringLiteral("own"), form.get());
    ownFont->setFont(QFont(QStringLiteral("Serif"), 10));
    auto *parentFont = new QLabel(QStringLiteral("parent's"), form.get());
    auto *combo = new QComboBox(form.get());
    auto *memo = new QPlainTextEdit(form.get());
    memo->setFont(QFont(QStringLiteral("Serif"), 12));

    // The size passed is 6. The spin box tagged 1 is expected to take 6 as its value. The memo is
    // expected to end at 8 points, so the size is raised to that floor.
    minimal_form_stuff::ForceAllFonts(Typeface(QStringLiteral("DejaVu Sans Mono"), 6));

    EXPECT_EQ(tagged->value(), 6);
    EXPECT_EQ(untagged->value(), 3);  // Tag 0 keeps its value
    EXPECT_EQ(ownFont->font().family(), QStringLiteral("DejaVu Sans Mono"));
    // A label that never set a font of its own is expected to keep another family. The combo box
    // also sets no font, yet it is expected to take the forced one.
    EXPECT_NE(parentFont->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(combo->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(memo->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(memo->font().pointSize(), 8);  // never below 8
}

// In a dark desktop palette the controls that take the user's text colour
// (entry 15) take its background too, so their text stays readable.
TEST(FormFonts, ControlsTakingTheTextColourTakeItsBackgroundToo)
{
    // Colour entry 15 is overwritten for the call and put back straight after it. The grabs below
    // therefore only see colours the controls took during ForceAllFonts itself.
    auto &entry = Wdef_mini::colours_and_typefaces.colours[15];
    const quint32 saved[2] = {entry[0], entry[1]};
    entry[0] = 0x000000;
    entry[1] = 0xFFFFFF;
    auto form = std::make_unique<QWidget>();
    QPalette dark = form->palette();
    // This builds a dark palette so that the forced colours, not the desktop's own, decide what
    // the grab shows.
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(0x25, 0x25, 0x25));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    form->setPalette(dark);
    auto *edit = new QLineEdit(form.get());
    auto *combo = new QComboBox(form.get());
    combo->setEditable(true);
    auto *label = new QLabel(QStringLiteral("mask"), form.get());
    label->setAlignment(Qt::AlignRight);
    label->setFont(QFont(QStringLiteral("Serif"), 10));
    minimal_form_stuff::ForceAllFonts(Typeface(QStringLiteral("DejaVu Sans"), 10));
    // The entry is restored before any check can fail, so later tests see the colour table as it
    // was.
    entry[0] = saved[0];
    entry[1] = saved[1];
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo),
                       static_cast<QWidget *>(label)}) {
        w->resize(120, 30);
        // grab() renders the widget off screen. The pixel a quarter across and halfway down lies
        // left of the right-aligned "mask" text, and inside the empty edits. The check expects
        // white there, which is the entry's second value.
        const QImage shot = w->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 4, shot.height() / 2), QColor(Qt::white))
            << w->metaObject()->className();
    }
}

TEST(FormFonts, DialogGoesToTheSideWithMoreRoom)
{
    // right and bottom are x + width and y + height, one past the last pixel. The cases use them
    // to put the main form flush against an edge.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = area.x() + area.width(), bottom = area.y() + area.height();
    struct Case {
        const char *what;
        QRect main;
        QSize form;
        // The expected point is computed from the main form's frame geometry after it is shown,
        // because the window manager may frame or shift it. For example, in the first case x is
        // m.x() - 200, the form's width.
        std::function<QPoint(const QRect &main)> expected;  // from where main really is
    };
    // In the third case the main form leaves only 50 pixels to its right, less than the form's
    // 200. So the form goes below it, with its right edge at the area's right edge (right - 200).
    const Case cases[] = {
        {"main at the right edge: form to its left, same top",
         QRect(right - 300, 100, 300, 200), QSize(200, 100),
         [](const QRect &m) { return QPoint(m.x() - 200, m.y()); }},
        {"main at the left edge: form to its right, same top",
         QRect(0, 100, 300, 200), QSize(200, 100),
         [](const QRect &m) { return QPoint(m.x() + m.width(), m.y()); }},
        {"no room either side, more room below: below the main form",
         QRect(0, 10, right - 50, 100), QSize(200, 100),
         [right](const QRect &m) { return QPoint(right - 200, m.y() + m.height()); }},
        {"no room either side, more room above: above the main form",
         QRect(60, bottom - 200, right - 60, 150), QSize(100, 100),
         [](const QRect &m) { return QPoint(0, m.y() - 100); }},
    };
    for (const Case &c : cases) {
        QWidget main, form;
        main.setGeometry(c.main);
        main.show();
        form.resize(c.form);
        minimal_form_stuff::PositionNearMainForm(&form, &main);
        EXPECT_EQ(form.pos(), c.expected(main.frameGeometry())) << c.what;
    }
    // The main form is never shown. The form moved to 7,7 is expected to stay there.
    QWidget hidden, form;
    form.move(7, 7);
    minimal_form_stuff::PositionNearMainForm(&form, &hidden);
    EXPECT_EQ(form.pos(), QPoint(7, 7)) << "a hidden main form places nothing";
}

// Windows are kept on the screen they open on: moved in from past an edge,
// made no larger than the work area, or centred on it.
TEST(FormFonts, WindowsAreKeptOnTheirScreen)
{
    // The work area with a null widget is the bound that every kept window must fit inside.
    const QRect area = minimal_form_stuff::WorkAreaFor(nullptr);
    struct Case {
        const char *what;
        QRect given;
        bool centre;
    };
    const Case cases[] = {
        {"past the right and bottom edges", QRect(area.right() - 50, area.bottom() - 40, 300, 200), false},
        {"above and left of the screen", QRect(area.left() - 500, area.top() - 300, 300, 200), false},
        {"larger than the screen", QRect(area.topLeft(), area.size() + QSize(400, 300)), false},
        {"centred", QRect(area.topLeft(), QSize(300, 200)), true},
    };
    for (const Case &c : cases) {
        QWidget w;
        w.setGeometry(c.given);
        w.show();
        if (c.centre)
            minimal_form_stuff::CentreOnScreen(&w);
        else
            minimal_form_stuff::KeepOnScreen(&w);
        const QRect f = w.frameGeometry();
        EXPECT_TRUE(area.contains(f)) << c.what << " " << f.x() << "," << f.y() << " " << f.width() << "x"
                                      << f.height() << " in " << area.width() << "x" << area.height();
        if (c.centre) {
            EXPECT_LE((f.center() - area.center()).manhattanLength(), 30) << c.what;
        } else if (c.given.width() < area.width()) {
            EXPECT_EQ(w.size(), c.given.size()) << c.what << ": a window that fits keeps its size";
        }
    }
    // With the rule for every window on, a dialog shown past the edge comes in.
    minimal_form_stuff::KeepEveryWindowOnScreen();
    QDialog late;
    late.setGeometry(QRect(area.right() - 20, area.top() + 10, 200, 100));
    late.show();
    // The test polls because the move can come after show() returns, once the window has been
    // placed.
    EXPECT_TRUE(qvtest::waitFor([&] { return area.contains(late.frameGeometry()); }));
}

// A window is moved only where it would lie off its screen: a window
// nobody placed is left where the desktop (here the platform) puts it, a
// dialog nobody placed to Qt's centring over its parent, a window placed
// inside stays exactly where it was put (its frame's top left), one placed
// off the screen comes in no further than it must, and one larger than the
// screen is made no larger. Run here and on a real desktop, whose window
// manager frames and places windows only after they are shown.
TEST(ScreenKeeper, MovesOnlyAWindowThatWouldLieOffItsScreen)
{
    // The rule is turned on first, so every window shown below passes through it.
    minimal_form_stuff::KeepEveryWindowOnScreen();
    const QRect area = minimal_form_stuff::WorkAreaFor(nullptr);
    // Shown, framed by the desktop, and kept once more then.
    const auto showFramed = [](QWidget &w) {
        w.show();
        return qvtest::waitFor([&] {
            // Here "framed" means three things. The window must be exposed and have non-empty
            // frame margins. No direct child object named "qv_framed_keeper" may remain; the test
            // waits for that child to be gone before it judges the frame.
            return w.windowHandle() && w.windowHandle()->isExposed() && !w.windowHandle()->frameMargins().isNull() &&
                   !w.findChild<QObject *>(QStringLiteral("qv_framed_keeper"), Qt::FindDirectChildrenOnly);
        });
    };
    // The frame as the desktop drew it (the widget's may be one it saw
    // before).
    const auto frameOf = [](const QWidget &w) { return w.windowHandle()->frameGeometry(); };
    // The parent is put a third across and a quarter down, and framed before the cases run. The
    // dialog case measures against its frame.
    QWidget parent;
    parent.resize(500, 400);
    parent.move(area.topLeft() + QPoint(area.width() / 3, area.height() / 4));
    ASSERT_TRUE(showFramed(parent));
    const QPoint inside = area.topLeft() + QPoint(10, 20);
    const struct {
        const char *what;
        // Each factory only creates and places its window. Showing it is left to showFramed, so
        // the keeper sees the window's first show.
        std::function<QWidget *()> make;  // made and placed, not shown
        std::function<bool(const QWidget &w, const QRect &frame)> kept;
    } cases[] = {
        {"a window nobody placed: the desktop's to place",
         [] { auto *w = new QWidget; w->resize(300, 200); return w; },
         [&](const QWidget &w, const QRect &f) { return !w.testAttribute(Qt::WA_Moved) && area.contains(f); }},
        // Qt sets it a little above the middle, by the frame it expects.
        {"a dialog nobody placed: centred over its parent by Qt",
         [&] { auto *d = new QDialog(&parent); d->resize(240, 120); return d; },
         [&](const QWidget &, const QRect &f) {
             // The dialog's frame must lie within the parent's frame. Its centre must be within 4
             // pixels of the parent's centre across; the vertical position is not checked, since
             // Qt sets it a little above the middle.
             return frameOf(parent).contains(f) && std::abs(f.center().x() - frameOf(parent).center().x()) <= 4;
         }},
        {"a window placed inside: where it was put",
         [&] { auto *w = new QWidget; w->resize(300, 200); w->move(inside); return w; },
         [&](const QWidget &, const QRect &f) { return f.topLeft() == inside; }},
        {"a window placed at the top left of the work area: no gap",
         [&] { auto *w = new QWidget; w->resize(300, 200); w->move(area.topLeft()); return w; },
         [&](const QWidget &, const QRect &f) { return f.topLeft() == area.topLeft(); }},
        {"a window placed past the bottom right: in, and no further",
         [&] { auto *w = new QWidget; w->resize(300, 200); w->move(area.right() - 100, area.bottom() - 50); return w; },
         [&](const QWidget &, const QRect &f) { return f.right() == area.right() && f.bottom() == area.bottom(); }},
        {"a window placed above and left of the screen: in, and no further",
         [&] { auto *w = new QWidget; w->resize(300, 200); w->move(area.left() - 500, area.top() - 300); return w; },
         [&](const QWidget &, const QRect &f) { return f.topLeft() == area.topLeft(); }},
        {"a window larger than the screen nobody placed: no larger",
         [&] { auto *w = new QWidget; w->resize(area.size() + QSize(400, 300)); return w; },
         [&](const QWidget &w, const QRect &f) { return !w.testAttribute(Qt::WA_Moved) && area.contains(f); }},
    };
    // The unique_ptr deletes each window after its case. Each check is polled for up to 3000 ms,
    // because a window manager may frame or move a window late.
    for (const auto &c : cases) {
        std::unique_ptr<QWidget> w(c.make());
        ASSERT_TRUE(showFramed(*w)) << c.what;
        // The frame is read from the window handle each time, since the widget's own geometry may
        // still hold an older frame.
        const bool kept = qvtest::waitFor([&] { return c.kept(*w, frameOf(*w)); }, 3000);
        const QRect f = frameOf(*w);
        EXPECT_TRUE(kept) << c.what << ": frame " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
                          << ", moved " << w->testAttribute(Qt::WA_Moved) << ", work area " << area.x() << ","
                          << area.y() << " " << area.width() << "x" << area.height();
    }
}

// The desktop keeps room for panels: a keeper that moved a window nobody
// placed into the work area would set it apart from where the window manager
// puts it.
TEST(ScreenKeeper, MovesOnlyAWindowThatWouldLieOffItsScreenOnADesktop)
{
    // This starts a 1280x900 desktop with some panels and reruns the previous test in a process
    // under it.
    qvtest::Desktop desktop(QSize(1280, 900), qvtest::Desktop::SomePanels());
    ASSERT_TRUE(desktop.Started());
    QString out;
    EXPECT_EQ(desktop.RunTestsHere(QStringLiteral("ScreenKeeper.MovesOnlyAWindowThatWouldLieOffItsScreen"), &out), 0)
        << out.toStdString();
    // The text check is needed as well as the exit code. googletest exits 0 even when the filter
    // matches no test, so "1 test" passed must appear in the output.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST(Clipboard, WideTextGoesOnAndComesBackWhole)
{
    // There are three strings: plain ASCII, right-to-left text with an emoji outside the Basic
    // Multilingual Plane, and an empty string. Each must come back from the clipboard unchanged.
    for (const QString &text : {QStringLiteral("plain"), QString::fromUtf8("مرحبا שלום 😀"),
                                QString()}) {
        MyClipboardU::CopyTextToClipboard(text);
        EXPECT_EQ(MyClipboardU::Clipboard().GetAsWideText(), text);
    }
}

TEST(GridMessageBoxes, TextsButtonsAndResults)
{
    QString shown;
    unsigned shownFlags = 0;
    int answer = mrOK;
    // The hook replaces the real box. It records the text and flags it was given and returns
    // whatever answer the current case set just before its call.
    MsgDlgHook = [&](const QString &text, const QString &, unsigned flags) {
        shown = text;
        shownFlags = flags;
        return answer;
    };
    using namespace qvane_error_dlgs_3;
    struct Case {
        const char *what;
        std::function<bool()> call;
        int answer;
        bool expected;
        unsigned buttons;
        bool help;
        QString contains;
    };
    const Case cases[] = {
        {"linkgram OK", [] { return ToSeeLinkgramDetailsGetWordsIntoListbox(); }, mrOK, true,
         MB_OK, true, QStringLiteral("Linkgram")},
        {"punctuation Yes", [] { return IgnorePunctuationInWordClusters(); }, mrYes, true, MB_YESNO,
         true, QStringLiteral("punctuation")},
        {"punctuation No", [] { return IgnorePunctuationInWordClusters(); }, mrNo, false, MB_YESNO,
         true, QStringLiteral("punctuation")},
        {"include Cancel", [] { return IncludeThisFilename(QStringLiteral("a.txt")) == mrCancel; },
         mrCancel, true, MB_YESNOCANCEL, false, QStringLiteral("\ra.txt")},
        {"sentences", [] { return SentenceInfoIsWrong(QStringLiteral("<s>"), QStringLiteral("</s>")) == mrOK; },
         mrOK, true, MB_OK, true, QStringLiteral("found.\rThe sentence markers \"<s>\" and \"</s>\"")},
        {"reference text", [] { return ReferenceTextTooShort(QStringLiteral("ref.txt")); }, mrOK,
         true, MB_OK, true, QStringLiteral("ref.txt")},
        {"index saved", [] { return SavedOKOpenIndexNow(QStringLiteral("x.idx"), QStringLiteral("3 files")); },
         mrYes, true, MB_YESNO, false, QStringLiteral("x.idx\r3 files\rsaved OK.\rOpen the index now?")},
        {"file saved, no", [] { return SavedOKViewNow(QStringLiteral("x.txt"), QStringLiteral(" (UTF-16)")); },
         mrNo, false, MB_YESNO, false, QStringLiteral("x.txt (UTF-16)\rsaved OK.\rView the file now?")},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        EXPECT_EQ(c.call(), c.expected) << c.what;
        // The low four bits hold the button set (OK, Yes/No or Yes/No/Cancel). MB_HELP is a
        // separate flag, checked on its own.
        EXPECT_EQ(shownFlags & 0x0F, c.buttons) << c.what;
        EXPECT_EQ(bool(shownFlags & MB_HELP), c.help) << c.what;
        // The expected texts use '\r' as the line break between parts of a message.
        EXPECT_TRUE(shown.contains(c.contains)) << c.what << ": " << shown.toStdString();
    }
    // The hook is cleared because it captures locals of this test by reference. Those locals are
    // gone once the test returns.
    MsgDlgHook = nullptr;
}

TEST(GridMessageBoxes, NetworkReminderOnceAtATimeUntilToldToStop)
{
    using namespace qvane_error_dlgs_3;
    // The first call opens the reminder. The second call, made while it is open, must leave the
    // same widget rather than open another.
    BeAwareNetworkIsSlow();
    QWidget *first = OpenNetworkReminder();
    ASSERT_NE(first, nullptr);
    BeAwareNetworkIsSlow();
    EXPECT_EQ(OpenNetworkReminder(), first) << "a second reminder while one is open";

    first->findChild<QCheckBox *>(QStringLiteral("DontTellCheckBox"))->setChecked(true);
    first->close();
    // This delivers the pending deferred deletes, so a widget scheduled for deletion when it
    // closed is destroyed before the next query.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenNetworkReminder(), nullptr);
    EXPECT_TRUE(dont_tell_network_slow_again);
    // The "don't tell" flag is now set, so a further call opens no reminder.
    BeAwareNetworkIsSlow();
    EXPECT_EQ(OpenNetworkReminder(), nullptr);
}
