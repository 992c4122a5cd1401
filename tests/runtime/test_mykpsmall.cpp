#include "Mykpsmall.h"
#include "qvtest.h"
#include "qvtest_desktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace Mykpsmall;

TEST(Mykpsmall, YieldIsThrottledButRunsAfterReset)
{
    int passes = 0;
    const TYieldProc saved = AYieldProcessProc;
    AYieldProcessProc = [&] { ++passes; };
    ResetYieldThrottle();
    QElapsedTimer clock;
    clock.start();
    MyYieldProcess();
    for (int i = 0; i < 1000; ++i)
        MyYieldProcess();
    const qint64 spent = clock.elapsed();
    // Within the same 20 ms no further pass runs; a test process that was
    // descheduled for longer may see one more pass per 20 ms gone by.
    if (spent < 20)
        EXPECT_EQ(passes, 1);
    else
        EXPECT_LE(passes, 1 + spent / 20);
    ResetYieldThrottle();
    MyYieldProcess();
    EXPECT_EQ(passes, 2);
    AYieldProcessProc = saved;
}

TEST(Mykpsmall, MessageBoxGoesThroughHookWhenSet)
{
    QString seen;
    MsgDlgHook = [&](const QString &text, const QString &caption, unsigned) {
        seen = caption + u'|' + text;
        return int(mrNo);
    };
    EXPECT_EQ(MyPMsgDlg(QStringLiteral("Can't start \rx"), QStringLiteral("Fatal Error"),
                        MB_ICONEXCLAMATION),
              mrNo);
    EXPECT_EQ(seen, QStringLiteral("Fatal Error|Can't start \rx"));
    MsgDlgHook = nullptr;
}

TEST(Mykpsmall, WaitStepHandlesWhatArrivesAndRunsAPass)
{
    int passes = 0;
    const TYieldProc saved = AYieldProcessProc;
    AYieldProcessProc = [&] { ++passes; };
    bool handled = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { handled = true; },
                              Qt::QueuedConnection);
    MyWaitProcess(1000);
    EXPECT_TRUE(handled);
    EXPECT_EQ(passes, 1);
    MyWaitProcess(1);  // nothing arrives: returns after the time is up
    EXPECT_EQ(passes, 2);
    AYieldProcessProc = saved;
}

TEST(Mykpsmall, MessageBoxBreaksLinesAtCarriageReturns)
{
    // The suite's texts break lines with CR or CR LF; the box shows them as
    // line breaks.
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                shown = box->text();
                box->accept();
            }
        }
    });
    MyPMsgDlg(QStringLiteral("Failed to save\rone\r\ntwo"), QStringLiteral("x"), MB_OK);
    EXPECT_EQ(shown, QStringLiteral("Failed to save\none\ntwo"));
}

namespace {

// The text a label or a text view shows.
QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *view = qobject_cast<const QTextEdit *>(w))
        return view->toPlainText();
    return {};
}

// Whether the widget shows the whole of its text, nothing cut or scrolled
// out of sight.
bool showsAllItsText(QWidget *w)
{
    if (auto *view = qobject_cast<QTextEdit *>(w))
        return view->verticalScrollBar()->maximum() == 0 &&
               view->horizontalScrollBar()->maximum() == 0;
    const auto *label = qobject_cast<QLabel *>(w);
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                           Qt::TextWordWrap, label->text());
    return needed.width() <= label->width() && needed.height() <= label->height();
}

// Repeats piece after start until the text is more than twice as wide as
// the screen.
QString widerThanTheScreen(QString start, const QString &piece)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    while (QFontMetrics(QApplication::font()).horizontalAdvance(start) <= 2 * screen)
        start += piece;
    return start;
}

}  // namespace

// A folder name or an address wider than the screen, without a blank, wraps
// inside the box, which fits the screen's work area; yet the text the box
// holds, and what the user gets by selecting it all and copying, is the
// message as it stands, with no break mark added.
TEST(Mykpsmall, MessageBoxWrapsALongNameOnTheScreenOnly)
{
    MsgDlgHook = nullptr;
    const QString path = widerThanTheScreen(
        QStringLiteral("/home/user"),
        QStringLiteral(
            "/Sammlung_der_Zeitungstexte_2001_bis_2024_vollstaendig_annotiert_und_geprueft"));
    const QString url = widerThanTheScreen(QStringLiteral("https://example.org/corpora?set=news"),
                                           QStringLiteral("&text=0123456789abcdef"));
    const QString folder =
        widerThanTheScreen(QStringLiteral("/home/user"), u'/' + QString(120, u'x'));
    const struct {
        QString text, shown;
    } cases[] = {
        {path, path},
        {url, url},
        {folder + QStringLiteral("\rcannot be used."),
         folder + QStringLiteral("\ncannot be used.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.left(40).toStdString());
        QString held, copied;
        QRect box, view, area;
        bool wholeTextInView = false;
        QGuiApplication::clipboard()->clear();
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            const auto close = qScopeGuard([shown] { shown->close(); });
            area = shown->screen()->availableGeometry();
            box = shown->frameGeometry();
            QWidget *text = nullptr;
            for (QWidget *w : shown->findChildren<QWidget *>())  // break marks aside
                if (w->isVisible() &&
                    shownText(w).remove(QChar(0x200B)).startsWith(c.shown.left(10)))
                    text = w;
            ASSERT_NE(text, nullptr) << "no visible widget shows the message";
            held = shownText(text);
            view = QRect(text->mapTo(shown, QPoint()), text->size());
            wholeTextInView = showsAllItsText(text);
            text->setFocus();
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QTest::keyClick(text, Qt::Key_Return);  // the keys still work the buttons
        });
        EXPECT_EQ(MyPMsgDlg(c.text, QStringLiteral("Quorvane Tools"),
                            MB_OKCANCEL | MB_ICONEXCLAMATION),
                  mrOK);
        EXPECT_TRUE(area.contains(box)) << "box " << box.width() << "x" << box.height();
        EXPECT_TRUE(QRect(QPoint(), box.size()).contains(view));
        EXPECT_TRUE(wholeTextInView);
        EXPECT_FALSE(held.contains(QChar(0x200B))) << "a zero-width space in the text shown";
        EXPECT_EQ(held.toStdString(), c.shown.toStdString());
        EXPECT_EQ(copied.toStdString(), c.shown.toStdString());
    }
}

namespace {

// The place of a character of a line in a box's text view: just after the
// character before it.
QPoint placeIn(QTextEdit *text, int line, int column)
{
    QTextCursor at(text->document()->findBlockByNumber(line));
    at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    return text->cursorRect(at).center() + QPoint(2, 0);
}

// A move of the mouse with its left button held.
void dragTo(QWidget *area, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
}

}  // namespace

// Whole lines are copied as they stand, without a break after the last:
// a command line copied and pasted into a terminal does not run before the
// user has read it. So by a triple click, by a drag after it over more
// lines (either way, and back into the line clicked), and by a drag from
// the start of a line to the start of another; by Ctrl+C and by the
// context menu's Copy alike. Lines taken by the mouse are also selected as
// they are copied.
TEST(Mykpsmall, WholeLinesAreCopiedWithoutABreakAfterTheLast)
{
    MsgDlgHook = nullptr;
    const QStringList lines = {QStringLiteral("The folder can be changed by others. To mend it:"),
                               QStringLiteral("chmod go-w '/home/user/Documents'"),
                               QStringLiteral("chmod go-w '/home/user/Documents/qvane5'"),
                               QStringLiteral("Then start again.")};
    const struct {
        const char *what;
        bool tripleClick;
        int from;
        QList<int> overLines;  // where the mouse goes, the button held
        QString copied;
    } cases[] = {
        {"a triple click", true, 1, {}, lines[1]},
        {"a triple click, the mouse moved within its line", true, 1, {1}, lines[1]},
        {"a triple click, then a drag down", true, 1, {2}, lines[1] + u'\n' + lines[2]},
        {"a triple click, then a drag up and back", true, 2, {0, 1}, lines[1] + u'\n' + lines[2]},
        {"a triple click on the last line, then a drag up", true, 3, {2}, lines[2] + u'\n' + lines[3]},
        {"a drag from a line's start to the next but one's", false, 1, {2, 3}, lines[1] + u'\n' + lines[2]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString selected, byKeys, byMenu;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            const auto close = qScopeGuard([box] { box->close(); });
            auto *text = box->findChild<QTextEdit *>(QStringLiteral("MessageText"));
            ASSERT_NE(text, nullptr);
            QWidget *area = text->viewport();
            // Lines are taken wherever the mouse is in them; characters from
            // the start of a line.
            const int column = c.tripleClick ? 5 : 0;
            const QPoint from = placeIn(text, c.from, column);
            if (c.tripleClick)
                QTest::mouseDClick(area, Qt::LeftButton, {}, from);
            QTest::mousePress(area, Qt::LeftButton, {}, from);
            QPoint to = from;
            for (const int line : c.overLines)
                dragTo(area, to = placeIn(text, line, line == c.from ? column + 3 : column));
            QTest::mouseRelease(area, Qt::LeftButton, {}, to);
            selected = text->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            byKeys = QGuiApplication::clipboard()->text();
            QGuiApplication::clipboard()->clear();
            const std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
            QAction *copy = menu->findChild<QAction *>(QStringLiteral("edit-copy"));
            ASSERT_NE(copy, nullptr);
            copy->trigger();
            byMenu = QGuiApplication::clipboard()->text();
        });
        MyPMsgDlg(lines.join(u'\r'), QStringLiteral("x"), MB_OK);
        EXPECT_EQ(byKeys.toStdString(), c.copied.toStdString());
        EXPECT_EQ(byMenu.toStdString(), c.copied.toStdString());
        if (c.tripleClick) {  // lines selected as they are copied
            EXPECT_EQ(selected.toStdString(), c.copied.toStdString());
        }
    }
}

namespace {

QString numberedLines(int count)
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all << QStringLiteral("%1. /home/user/corpora/newspapers/2024/text_%1.txt could not be read").arg(i);
    return all.join(u'\r');
}

}  // namespace

// A message taller than the screen scrolls in its box, which stays within
// the work area of its screen, its frame included, with its buttons in
// sight and working; every line can be scrolled into view, with the mouse
// or, once Tab has reached the text, the keyboard, and the whole message is
// copied. A message of a few lines shows whole, as it did, without a scroll
// bar. On a desktop the frame is the one the window manager drew, there
// with title bars taller than the box expects before it is framed, and
// panels at the screen's edges.
TEST(Mykpsmall, ATallMessageScrollsInABoxWithinTheWorkArea)
{
    MsgDlgHook = nullptr;
    const struct {
        const char *what;
        QString text;
        bool scrolls;
        bool onDesktop;  // the frame is the same for every text that scrolls
    } cases[] = {
        {"a few lines", QStringLiteral("Failed to save\rone\rtwo"), false, true},
        {"1,000 lines", numberedLines(1000), true, true},
        {"3,000 lines", numberedLines(3000), true, false},
        {"one word of 200,000 characters", QString(200000, u'x'), true, false},
    };
    for (const auto &c : cases) {
        if (qvtest::OnDesktop() && !c.onDesktop)
            continue;
        SCOPED_TRACE(c.what);
        QRect area, frame;
        QStringList buttonsOutOfSight;
        bool scrolls = false, lastLineShown = false, lastLineByKeys = false, tabReachesText = false;
        QString copied;
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            auto *box = qobject_cast<QMessageBox *>(shown);
            auto *text = shown->findChild<QTextEdit *>(QStringLiteral("MessageText"));
            ASSERT_NE(box, nullptr);
            ASSERT_NE(text, nullptr);
            area = box->screen()->availableGeometry();
            QWindow *window = box->windowHandle();
            // A window manager frames a window once it is shown.
            if (qvtest::OnDesktop())
                qvtest::waitFor([&] { return !window->frameMargins().isNull() && area.contains(window->frameGeometry()); });
            frame = window->frameGeometry();
            for (QAbstractButton *button : box->buttons())
                if (!button->isVisible() || !area.contains(QRect(button->mapToGlobal(QPoint()), button->size())) ||
                    !box->rect().contains(QRect(button->mapTo(box, QPoint()), button->size())))
                    buttonsOutOfSight << button->text();
            QScrollBar *bar = text->verticalScrollBar();
            scrolls = bar->isVisible() && bar->maximum() > 0;
            QTextCursor end(text->document());
            end.movePosition(QTextCursor::End);
            bar->setValue(bar->maximum());
            lastLineShown = text->viewport()->rect().contains(text->cursorRect(end));
            bar->setValue(0);
            tabReachesText = text->focusPolicy() & Qt::TabFocus;
            text->setFocus();
            QTest::keyClick(text, Qt::Key_End);
            lastLineByKeys = text->viewport()->rect().contains(text->cursorRect(end));
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            QAbstractButton *cancel = box->button(QMessageBox::Cancel);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        EXPECT_EQ(MyPMsgDlg(c.text, QStringLiteral("Quorvane Tools"), MB_OKCANCEL | MB_ICONEXCLAMATION), mrCancel)
            << "the box was not answered by its Cancel button";
        EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in the work area " << area.x() << "," << area.y()
                                          << " " << area.width() << "x" << area.height();
        EXPECT_TRUE(buttonsOutOfSight.isEmpty()) << buttonsOutOfSight.join(u' ').toStdString();
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_TRUE(lastLineShown) << "the last line cannot be scrolled into view";
        if (c.scrolls) {
            EXPECT_TRUE(tabReachesText);
            EXPECT_TRUE(lastLineByKeys) << "End does not show the last line";
        } else {
            EXPECT_FALSE(tabReachesText) << "the keyboard left the buttons of a box that shows its text whole";
        }
        EXPECT_TRUE(copied == QString(c.text).replace(u'\r', u'\n')) << "the text copied is not the message";
    }
    if (qvtest::OnDesktop())
        return;
    qvtest::Desktop desktop(QSize(1280, 900), qvtest::Desktop::SomePanels(), 28);
    ASSERT_TRUE(desktop.Started());
    QString out;
    EXPECT_EQ(desktop.RunTestsHere(QStringLiteral("Mykpsmall.ATallMessageScrollsInABoxWithinTheWorkArea"), &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// The message reads whatever the palette: drawn in the colour of a window's
// text on the box's own background, as a label is, also where the palette's
// fields are light and the windows dark.
TEST(Mykpsmall, MessageTextReadsInADarkPalette)
{
    MsgDlgHook = nullptr;
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QPalette dark = saved;
    const QColor window(0x30, 0x30, 0x30);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, Qt::white);
    dark.setColor(QPalette::Text, Qt::black);
    QApplication::setPalette(dark);
    QImage shot;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        const auto close = qScopeGuard([box] { box->close(); });
        auto *text = box->findChild<QWidget *>(QStringLiteral("MessageText"));
        ASSERT_NE(text, nullptr);
        shot = box->grab(QRect(text->mapTo(box, QPoint()), text->size())).toImage();
    });
    MyPMsgDlg(QStringLiteral("Failed to save settings"), QStringLiteral("x"), MB_OK);
    ASSERT_FALSE(shot.isNull());
    qsizetype background = 0, light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            background += c.rgb() == window.rgb();
            light += c.lightness() > 200;
        }
    const qsizetype all = qsizetype(shot.width()) * shot.height();
    EXPECT_GT(background, all / 2) << "not on the box's background";
    EXPECT_GT(light, 0) << "no text in the window text colour";
}

namespace {

// Whether the next box is kept above every window; the box is closed.
bool nextBoxStaysOnTop()
{
    bool kept = false;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        kept = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        box->close();
    });
    MyPMsgDlg(QStringLiteral("text"), QStringLiteral("caption"), MB_OK);
    return kept;
}

}  // namespace

// A box is kept above every window only while its program has no window of
// its own (as it starts, as it ends), which a window opening later could
// cover. A program with a window, shown or minimized, shows an ordinary
// box; a box shown while a box kept on top waits is kept on top too, or it
// would open under the box it blocks.
TEST(Mykpsmall, MessageBoxStaysOnTopOnlyWhileItsProgramHasNoWindow)
{
    MsgDlgHook = nullptr;
    const struct {
        const char *what;
        std::function<void(QWidget &)> program;
        bool kept;
    } cases[] = {
        {"no window", [](QWidget &) {}, true},
        {"a window shown", [](QWidget &w) { w.show(); }, false},
        {"a window minimized", [](QWidget &w) { w.showMinimized(); }, false},
    };
    for (const auto &c : cases) {
        QWidget window;
        c.program(window);
        EXPECT_EQ(nextBoxStaysOnTop(), c.kept) << c.what;
    }
    bool innerKept = false;
    QTimer::singleShot(0, [&] {
        QWidget *outer = QApplication::activeModalWidget();
        innerKept = nextBoxStaysOnTop();
        if (outer)
            outer->close();
    });
    MyPMsgDlg(QStringLiteral("outer"), QStringLiteral("caption"), MB_OK);
    EXPECT_TRUE(innerKept) << "a box shown while a box kept on top waits";
}

namespace {

// Whether the box is kept above every window: as the window manager keeps
// it on a desktop, else as the box asks.
bool keptOnTop(QWidget *box)
{
    if (!qvtest::OnDesktop())
        return box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(box->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(5000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

}  // namespace

// A box kept above every window because no window of the suite was shown
// goes back among the other windows once one is: another program's (the
// controller a second start waited for) or one of its own program. On a
// desktop, the window manager is told so while the box waits.
TEST(Mykpsmall, MessageBoxStopsStayingOnTopOnceASuiteWindowIsShown)
{
    MsgDlgHook = nullptr;
    bool otherShows = false;
    OtherProgramShowsAWindow = [&] { return otherShows; };
    const auto forget = qScopeGuard([] { OtherProgramShowsAWindow = nullptr; });
    QWidget own;
    const struct {
        const char *what;
        std::function<void()> appears;
    } cases[] = {
        {"another program's window", [&] { otherShows = true; }},
        {"a window of its own", [&] { own.show(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        otherShows = false;
        own.hide();
        bool keptAtFirst = false, keptAfter = true, stillOpen = false;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            const auto close = qScopeGuard([box] { box->close(); });
            const auto onTop = [box] { return keptOnTop(box); };
            keptAtFirst = qvtest::waitFor(onTop, 5000);
            c.appears();
            keptAfter = !qvtest::waitFor([&] { return !onTop(); }, 5000);
            stillOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        });
        EXPECT_EQ(MyPMsgDlg(QStringLiteral("text"), QStringLiteral("caption"), MB_OK), mrOK);
        EXPECT_TRUE(keptAtFirst);
        EXPECT_FALSE(keptAfter);
        EXPECT_TRUE(stillOpen) << "the box stopped waiting";
    }
    if (qvtest::OnDesktop())
        return;
    qvtest::Desktop desktop;
    ASSERT_TRUE(desktop.Started());
    QString out;
    EXPECT_EQ(desktop.RunTestsHere(QStringLiteral("Mykpsmall.MessageBoxStopsStayingOnTopOnceASuiteWindowIsShown"), &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// A box about a window (a window being closed) is centred over it, also
// when the window is not active or is minimized.
TEST(Mykpsmall, MessageBoxAboutAWindowIsCentredOverIt)
{
    MsgDlgHook = nullptr;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *what;
        bool minimized;
    } cases[] = {{"not active", false}, {"minimized", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window, other;
        window.setGeometry(area.right() - 560, area.bottom() - 460, 500, 400);
        other.setGeometry(area.left() + 10, area.top() + 10, 100, 100);
        window.show();
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        if (c.minimized)
            window.showMinimized();
        const QRect windowFrame = window.frameGeometry();
        QRect box;
        QTimer::singleShot(0, [&] {
            if (QWidget *shown = QApplication::activeModalWidget()) {
                box = shown->frameGeometry();
                shown->close();
            }
        });
        MyPMsgDlg(QStringLiteral("GlyphTally is still open."), QStringLiteral("caption"), MB_YESNO, 0, &window);
        ASSERT_FALSE(box.isNull());
        EXPECT_LE((box.center() - windowFrame.center()).manhattanLength(), 2)
            << box.center().x() << "," << box.center().y();
    }
}

// A box is centred over the window it speaks for, the program's active
// window (not on the screen, away from it), within the screen; it is no
// child of that window, so when the window closes while the box waits (a
// tool told to close), the box still waits for its answer.
TEST(Mykpsmall, MessageBoxIsCentredOverTheActiveWindow)
{
    MsgDlgHook = nullptr;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *what;
        QRect window;
        bool centred;  // else kept inside the work area
    } cases[] = {
        {"at the right bottom", QRect(area.right() - 560, area.bottom() - 460, 500, 400), true},
        {"at the left edge, small", QRect(area.left(), area.top() + 300, 60, 60), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto *window = new QWidget;
        window->setGeometry(c.window);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const QRect windowFrame = window->frameGeometry();
        QRect box;
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            if (!shown)
                return;
            box = shown->frameGeometry();
            delete window;  // the window closes while its box waits
            shown->close();
        });
        EXPECT_EQ(MyPMsgDlg(QStringLiteral("text"), QStringLiteral("caption"), MB_OK), mrOK);
        ASSERT_FALSE(box.isNull());
        if (c.centred)
            EXPECT_LE((box.center() - windowFrame.center()).manhattanLength(), 2)
                << box.center().x() << "," << box.center().y();
        else
            EXPECT_EQ(box.left(), area.left());
        EXPECT_TRUE(area.contains(box));
    }
}

TEST(Mykpsmall, ReentryGuardTurnsAwayASecondEntryAndReleasesOnAnyExit)
{
    TReentryFlag flag;
    int ran = 0;
    std::function<void(int)> handler = [&](int depth) {
        TReentryGuard guard(flag);
        if (!guard.entered())
            return;
        ++ran;
        if (depth < 3)
            handler(depth + 1); // what a yield inside the handler may cause
    };
    handler(0);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(flag.busy());

    EXPECT_THROW(
        {
            TReentryGuard guard(flag);
            EXPECT_TRUE(guard.entered());
            EXPECT_TRUE(flag.busy());
            throw std::runtime_error("fails half-way");
        },
        std::runtime_error);
    EXPECT_FALSE(flag.busy());
    handler(0);
    EXPECT_EQ(ran, 2);
}
