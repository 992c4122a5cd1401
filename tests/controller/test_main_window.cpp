// The main window in this process, offscreen: buttons of missing tools, the
// re-use of an empty window, and a dropped file or one named on the command
// line handed whole to its tool (the stand-in tool program records its
// arguments).

#include "My_types.h"
#include "../framework/testtool/testtool_harness.h"

#include "LanguageAndText_settingsU.h"
#include "Mykpsmall.h"
#include "Quorvane_file_chooseU.h"
#include "ShellMainNewest.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef_mini.h"
#include "history_list.h"
#include "minimal_form_stuff.h"
#include "qvane_minimal.h"
#include "qvprocess.h"
#include "helper_controller_alone.h"
#include "qvtest.h"
#include "qvtest_palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QMultiHash>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>


#include <gtest/gtest.h>

#include <optional>

using namespace qvane_minimal;

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    return testtool::Harness::WaitFor(done, ms);
}

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(MainWindow, ButtonsAndDroppedFile)
{
    const QString programs = qvtest::scratchDir() + QStringLiteral("/main-window-programs");
    QDir().mkpath(programs);
    for (quint8 tool : {My_types_mini::tt_siftline, My_types_mini::tt_viewer_aligner})
        QFile::link(qvtest::testBinDir() + QStringLiteral("/qvtesttool"),
                    programs + u'/' + My_types::GetShortToolFilename(tool));
    const QString argsFile = qvtest::scratchDir() + QStringLiteral("/dropped-args.txt");
    QFile::remove(argsFile);
    qputenv("QV_TESTTOOL_ARGS_FILE", argsFile.toLocal8Bit());
    const auto alone = controller_alone::StartWithProgramsIn(programs);
    ASSERT_TRUE(alone.started);
    {
        ShellMainNewest::TFormMain form;
        // A missing program leaves its button disabled.
        EXPECT_FALSE(form.ElGraphicButtonTallyset->isEnabled());
        EXPECT_TRUE(form.ElGraphicButtonSiftline->isEnabled());

        // An empty Siftline window is re-used: 613 to it, nothing started.
        QObject emptyWindow;
        int reuse = 0;
        const HWND empty = qvplatform::RegisterWindow(&emptyWindow, [&](TMessage &m) {
            if (m.Msg == WM_TOOL_COMMAND && (m.WParam & 0xFFFF) == cmdReuseEmptyWindow)
                ++reuse;
        });
        auto &siftline = *Shellvar::program_tool_windows[My_types_mini::tt_siftline];
        siftline.AddAWindow(empty);
        siftline.SetEmptiness(empty, true);
        form.ElGraphicButtonSiftline->click();
        EXPECT_TRUE(waitFor([&] { return reuse == 1; }));
        EXPECT_FALSE(QFile::exists(argsFile));
        siftline.Clear();

        // Two files dropped: the first, with blanks and a long path, goes
        // whole to the viewer as one argument.
        const QString folder = qvtest::scratchDir() + QStringLiteral("/a b/") + QString(120, u'x') +
                               QStringLiteral(" \"quoted\" part");
        QDir().mkpath(folder);
        const QString first = folder + QStringLiteral("/c d.txt");
        const QString second = folder + QStringLiteral("/e.txt");
        for (const QString &f : {first, second}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        form.show();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        EXPECT_TRUE(waitFor([&] { return !readFile(argsFile).isEmpty(); }));
        EXPECT_EQ(readFile(argsFile), first + u'\n');

        // The viewer ends on 1350 (what closing the controller sends).
        const HWND viewer = Shellvar::program_tool_windows[My_types_mini::tt_viewer_aligner]->ActiveWindow();
        const qint64 pid = VEDRIX5::WindowProcess(viewer);
        PostToolCommand(viewer, cmdClose);
        EXPECT_TRUE(waitFor([&] { return pid > 0 && !qvplatform::ProcessAlive(pid); }));

        // A file named on the command line follows the rules of a dropped
        // one: a table of comma-separated text opens in the viewer too.
        const QString table = folder + QStringLiteral("/f g.csv");
        {
            QFile file(table);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile::remove(argsFile);
        form.OpenCommandLineFile({table});
        EXPECT_TRUE(waitFor([&] { return !readFile(argsFile).isEmpty(); }));
        EXPECT_EQ(readFile(argsFile), table + u'\n');
        const HWND tableViewer = Shellvar::program_tool_windows[My_types_mini::tt_viewer_aligner]->ActiveWindow();
        const qint64 secondPid = VEDRIX5::WindowProcess(tableViewer);
        PostToolCommand(tableViewer, cmdClose);
        EXPECT_TRUE(waitFor([&] { return secondPid > 0 && !qvplatform::ProcessAlive(secondPid); }));
    }
    qunsetenv("QV_TESTTOOL_ARGS_FILE");
}

// Nothing of the suite but the controller is installed: what would start a
// missing program is greyed out, and a file handed over for a missing tool
// says so instead of doing nothing.
TEST(MainWindow, CommandsOfMissingProgramsAreGreyedOutAndSaySo)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    QStringList said;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned) {
        said << text;
        return int(Mykpsmall::mrOK);
    };
    {
        ShellMainNewest::TFormMain form;
        // A greyed tool button's tooltip says why and names the folder looked in.
        const QString programs = controller_alone::NoProgramsFolder();
        const struct { QPushButton *button; const char *program; } buttons[] = {
            {form.ElGraphicButtonTallyset, "tallyset"},
            {form.ElGraphicButtonSiftline, "siftline"},
            {form.ElGraphicButtonProminor, "prominor"},
        };
        for (const auto &b : buttons) {
            EXPECT_FALSE(b.button->isEnabled()) << b.program;
            const QString tip = b.button->toolTip();
            EXPECT_TRUE(tip.contains(QStringLiteral("not installed")) && tip.contains(programs) &&
                        tip.contains(QLatin1String(b.program)))
                << tip.toStdString();
        }
        for (const char *item : {"Twinspell1", "Scathefindfinder1", "GlyphTally1", "MILanguagesChooser"}) {
            QAction *a = form.MenuItem(QLatin1String(item));
            ASSERT_NE(a, nullptr) << item;
            EXPECT_FALSE(a->isEnabled()) << item;
        }
        // The Media tab says what it is for before anything plays.
        auto *note = form.TabSheetMedia->findChild<QLabel *>(QStringLiteral("LabelMediaNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->text().isEmpty());
        // The memory figures on the Main tab say what they are.
        EXPECT_TRUE(form.LabelRam->text().startsWith(QStringLiteral("RAM: "))) << form.LabelRam->text().toStdString();
        EXPECT_TRUE(form.ProgressBarRam->text().contains(QStringLiteral("RAM available")));
        LanguageAndText_settingsU::TFormLanguageAndTextSettings languages;
        EXPECT_FALSE(languages.ButtonChangeLanguage->isEnabled());

        const QString text = qvtest::scratchDir() + QStringLiteral("/english.txt");
        QFile(text).open(QIODevice::WriteOnly);
        const QString unknown = qvtest::scratchDir() + QStringLiteral("/picture.xyz");
        QFile(unknown).open(QIODevice::WriteOnly);
        form.OpenFileByExtension(text);
        form.OpenFileByExtension(unknown);
        ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
        EXPECT_TRUE(said[0].contains(text) && said[0].contains(QStringLiteral("not installed"))) << said[0].toStdString();
        EXPECT_TRUE(said[1].contains(unknown)) << said[1].toStdString();
    }
    Mykpsmall::MsgDlgHook = nullptr;
}

// In a dark desktop palette, once the Languages page's OK has given every
// form the typeface, the sayings panel still shows a text that reads on
// its background, not a bare block.
TEST(MainWindow, SayingsPanelReadsInADarkPaletteAfterTheTypefaceIsApplied)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    std::optional<qvtest::TDarkDesktop> dark(std::in_place);
    VEDRIX5::ResetToDefaultColours();
    Wdef_mini::colours_and_typefaces = VEDRIX5::GetDefaultColoursAndTypefaces();
    {
        ShellMainNewest::TFormMain form;
        form.resize(500, 400);
        form.show();
        minimal_form_stuff::ForceAllFonts(VEDRIX5::GetTextSettings()->current_language.font);
        QCoreApplication::processEvents();
        const QImage panel = form.ElLabelSayings->grab().toImage();
        int lightest = 0, darkest = 255;
        for (int x = 0; x < panel.width(); ++x)
            for (int y = 0; y < panel.height(); ++y) {
                lightest = std::max(lightest, panel.pixelColor(x, y).lightness());
                darkest = std::min(darkest, panel.pixelColor(x, y).lightness());
            }
        EXPECT_GE(lightest - darkest, 100) << "a panel of one colour";
    }
    dark.reset();
}

// The window goes to the work area's top left unless positions are
// remembered; the chooser's view is kept in the history file at the end.
TEST(MainWindow, PlaceAtWorkAreaAndTheChoosersViewInTheHistory)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    const QString history = history_list::HistoryFileName(VEDRIX5::GetUserReadWriteDir());
    QFile::remove(history);
    {
        ShellMainNewest::TFormMain form;
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        // A place is the frame's top left.
        for (const bool remembered : {false, true}) {
            VEDRIX5::SetRememberQVPosition(remembered);
            form.move(work.topLeft() + QPoint(30, 40));
            form.PlaceAtWorkArea();
            EXPECT_EQ(form.pos(), remembered ? work.topLeft() + QPoint(30, 40) : work.topLeft())
                << remembered;
        }
        // Without sayings the sayings label names the language in use, as
        // the status panel does.
        form.RefreshStatusTexts();
        const QString language = form.PanelTabSheetMain->text().section(u'\n', 0, 0).trimmed();
        ASSERT_FALSE(language.isEmpty());
        EXPECT_EQ(form.ElLabelSayings->text(), language);
        Quorvane_file_chooseU::Chooser()->ViewOfShellChangeClick(1);
    }
    EXPECT_TRUE(readFile(history).contains(QStringLiteral("FILE CHOOSE VIEW STYLE=1")))
        << readFile(history).toStdString();
    Mykpsmall::MsgDlgHook = nullptr;
}

namespace {

// The letter Alt takes to a caption ("St&op": o), or none.
QChar mnemonic(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toLower();
        ++i;  // "&&" is an ampersand
    }
    return {};
}

}  // namespace

// Alt with a letter reaches one thing of the window, whichever page is
// shown: the menus and what the page shows each have a letter of their own.
TEST(MainWindow, EachPageReachesEachCommandByALetterOfItsOwn)
{
    const auto alone = controller_alone::StartWithoutPrograms();
    ASSERT_TRUE(alone.started);
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    {
        ShellMainNewest::TFormMain form;
        form.show();
        for (int page = 0; page < form.PageControl1->count(); ++page) {
            form.PageControl1->setCurrentIndex(page);
            QMultiHash<QChar, QString> reached;
            for (QAction *top : form.menuBar()->actions())
                if (const QChar letter = mnemonic(top->text()); !letter.isNull())
                    reached.insert(letter, QStringLiteral("menu ") + top->text());
            for (int tab = 0; tab < form.PageControl1->count(); ++tab)
                if (const QChar letter = mnemonic(form.PageControl1->tabText(tab)); !letter.isNull())
                    reached.insert(letter, QStringLiteral("tab ") + form.PageControl1->tabText(tab));
            for (QAbstractButton *b : form.PageControl1->widget(page)->findChildren<QAbstractButton *>())
                if (const QChar letter = mnemonic(b->text()); !letter.isNull() && b->isVisibleTo(&form))
                    reached.insert(letter, b->text());
            for (const QChar letter : reached.uniqueKeys())
                EXPECT_EQ(reached.count(letter), 1)
                    << "page " << form.PageControl1->tabText(page).toStdString() << ", Alt+"
                    << QString(letter).toStdString() << ": " << reached.values(letter).join(u'|').toStdString();
        }
    }
    Mykpsmall::MsgDlgHook = nullptr;
}
