/*
 * Tests how the list of recent files is parsed, saved, read back and shown. Loads and saves go
 * through a history file in a given user folder and read and write settings in the shared VEDRIX5
 * state, so each test that turns off remembering positions turns it back on at its end. Message
 * text is caught by setting Mykpsmall::MsgDlgHook, or with a TBoxes, answering OK; the hook is
 * cleared afterwards. Later tests cover adding and sorting entries, the THistoryListBox widget
 * with its header, menu and column widths, and saves into a user folder that has vanished.
 */
#include "File_utils.h"
#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "history_list.h"
#include "helper_boxes.h"
#include "history_page.h"
#include "media_downloads.h"
#include "qvsavefile.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace history_list;

namespace {
const QSize kWork(1600, 1000);  // half: 800 x 500
constexpr int kDpi = 96;         // 3 inches 288, 4 inches 384

// Creates an empty file and returns its path; loading drops entries whose files are missing, so
// listed files must exist.
QString touch(const QString &name)
{
    const QString path = qvtest::scratchDir() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}
}  // namespace

TEST(HistoryFile, PositionLine)
{
    const struct { const char *line; int left, top, width, height; } cases[] = {
        {"10,20,500,400", 10, 20, 500, 400},
        {"10,20,5000,4000", 10, 20, 800, 500},   // cut to half the work area
        {"10,20,100,100", 10, 20, 288, 384},     // raised to 3 x 4 inches
        {"10,20,x,400", 10, 20, -1, -1},         // size left as it was
        {"-5,7", -5, 7, -1, -1},
    };
    for (const auto &c : cases) {
        // Left and top are taken as given, even when negative. Width and height are optional and
        // stay empty when a size field is missing or not a number; the test reads an empty value
        // as -1.
        const TPlacement p = ParsePositionLine(QString::fromLatin1(c.line), kWork, kDpi);
        EXPECT_EQ(p.left, c.left) << c.line;
        EXPECT_EQ(p.top, c.top) << c.line;
        EXPECT_EQ(p.width.value_or(-1), c.width) << c.line;
        EXPECT_EQ(p.height.value_or(-1), c.height) << c.line;
    }
}

TEST(HistoryFile, RoundTripThroughSharedState)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
    // Starts from defaults so that values left in the shared state by earlier tests do not leak
    // in.
    VEDRIX5::SetAllDefaults();
    const QString folder = qvtest::scratchDir() + QStringLiteral("/user");
    QDir().mkpath(folder);

    // No file yet: only the "not used yet" mark.
    VEDRIX5::SetUserHasUsedQvane(true);
    // The mark was set to true just before, so reading false afterwards shows that loading without
    // a file clears it.
    EXPECT_FALSE(LoadHistoryList(folder, kWork, kDpi).fileFound);
    EXPECT_FALSE(VEDRIX5::GetUserHasUsedQvane());

    std::array<QStringList, HistoryKindCount> lists;
    lists[hkSiftline] = {touch(QStringLiteral("a.cnc")), touch(QStringLiteral("b.cnc"))};
    lists[hkTallyset] = {touch(QStringLiteral("w.lst"))};
    lists[hkOther] = {touch(QStringLiteral("notes with blanks.txt")),
                      qvtest::scratchDir() + QStringLiteral("/vanished.kws")};
    VEDRIX5::SetRememberQVPosition(true);
    // Saves a window rectangle and view style 2; both are read back below because remembering
    // positions is on.
    ASSERT_TRUE(SaveHistoryList(folder, lists, QRect(30, 40, 500, 400), 2));

    // Set after saving, so the load below must keep this value rather than replace it.
    VEDRIX5::SetLastFileName(1, QStringLiteral("kept.cnc"));
    const THistoryData d = LoadHistoryList(folder, kWork, kDpi);
    ASSERT_TRUE(d.placement);
    EXPECT_EQ(d.placement->left, 30);
    EXPECT_EQ(d.placement->width.value_or(0), 500);
    EXPECT_EQ(d.viewStyle.value_or(-1), 2);
    // Loading also copies the view style into the shared state.
    EXPECT_EQ(VEDRIX5::GetFileChooseListStyle(), 2);
    EXPECT_EQ(d.lists[hkSiftline], lists[hkSiftline]);
    EXPECT_EQ(d.lists[hkTallyset], lists[hkTallyset]);
    // The vanished file is dropped.
    EXPECT_EQ(d.lists[hkOther], QStringList(lists[hkOther].first()));
    EXPECT_TRUE(VEDRIX5::GetUserHasUsedQvane());
    // A tool's last file is seeded only when the shared state has none.
    EXPECT_EQ(VEDRIX5::GetLastFileName(1), QStringLiteral("kept.cnc"));
    EXPECT_EQ(VEDRIX5::GetLastFileName(0), lists[hkTallyset].first());

    // Positions not remembered: neither read nor written.
    VEDRIX5::SetRememberQVPosition(false);
    // The file still holds the position written above, yet it is not read.
    EXPECT_FALSE(LoadHistoryList(folder, kWork, kDpi).placement);
    ASSERT_TRUE(SaveHistoryList(folder, lists, QRect(1, 2, 3, 4), std::nullopt));
    QFile f(HistoryFileName(folder));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The save above was given a rectangle, but no position line is written.
    EXPECT_FALSE(f.readAll().contains("POSITION="));
    // The shared state outlives the test, so the setting is put back.
    VEDRIX5::SetRememberQVPosition(true);
}

TEST(HistoryFile, NonLatinNamesKeptAndOldCodePageFilesStillRead)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
    VEDRIX5::SetRememberQVPosition(false);
    const QString folder = qvtest::scratchDir() + QStringLiteral("/names");
    QDir().mkpath(folder);
    std::array<QStringList, HistoryKindCount> lists;
    lists[hkSiftline] = {touch(QStringLiteral("Ελληνικά.cnc")), touch(QStringLiteral("日本語.cnc"))};
    lists[hkOther] = {touch(QStringLiteral("café.txt"))};
    ASSERT_TRUE(SaveHistoryList(folder, lists, QRect(), std::nullopt));
    QFile f(HistoryFileName(folder));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF")) << "UTF-8 with a signature";
    f.close();
    const THistoryData d = ReadHistoryFile(HistoryFileName(folder), false, kWork, kDpi);
    EXPECT_EQ(d.lists[hkSiftline], lists[hkSiftline]);
    EXPECT_EQ(d.lists[hkOther], lists[hkOther]);

    // A file of an earlier version: windows-1252, no signature.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Overwrites the file with one line: café in Latin-1, ended by CRLF. Its é is a single byte
    // that is not valid UTF-8, and the name still reads back whole.
    f.write(lists[hkOther].first().toLatin1() + "\r\n");
    f.close();
    EXPECT_EQ(ReadHistoryFile(HistoryFileName(folder), false, kWork, kDpi).lists[hkOther],
              lists[hkOther]);
    VEDRIX5::SetRememberQVPosition(true);
}

TEST(HistoryFile, FailedSaveSaysSo)
{
    // A folder in the file's place makes the save fail whoever runs the test.
    const QString blocked = qvtest::scratchDir() + QStringLiteral("/blocked");
    // Makes a directory at the history file's path, so opening it for writing fails regardless of
    // permissions.
    QDir().mkpath(HistoryFileName(blocked));
    QStringList said;
    // Catches each message text and answers OK, so no dialog waits for a user.
    Mykpsmall::MsgDlgHook = [&](const QString &t, const QString &, unsigned) {
        said << t;
        return int(Mykpsmall::mrOK);
    };
    std::array<QStringList, HistoryKindCount> lists;
    lists[hkOther] = {QStringLiteral("/x/two.txt")};
    EXPECT_FALSE(SaveHistoryList(blocked, lists, QRect(), std::nullopt));
    Mykpsmall::MsgDlgHook = nullptr;
    ASSERT_EQ(said.size(), 1);
    // The one message names the file that could not be written.
    EXPECT_TRUE(said[0].contains(HistoryFileName(blocked))) << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(QStringLiteral("read-only"))) << "the folder is writable";
    EXPECT_TRUE(QFileInfo(HistoryFileName(blocked)).isDir());
}

TEST(HistoryFile, UnmarkedUtf16IsReadAndAHistoryThatCannotBeReadIsNamedAndKept)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
    VEDRIX5::SetRememberQVPosition(false);
    std::array<QStringList, HistoryKindCount> lists;
    lists[hkSiftline] = {touch(QStringLiteral("one.cnc")), touch(QStringLiteral("Ελ.cnc"))};
    lists[hkOther] = {touch(QStringLiteral("three.txt"))};
    QStringList said;
    Mykpsmall::MsgDlgHook = [&](const QString &t, const QString &, unsigned) {
        said << t;
        return int(Mykpsmall::mrOK);
    };

    // UTF-16LE without the mark: every entry is read and survives the close.
    const QString unmarked = qvtest::scratchDir() + QStringLiteral("/unmarked");
    QDir().mkpath(unmarked);
    {
        QFile f(HistoryFileName(unmarked));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // HistoryFileLines gives the lines a save would write, here without position or view
        // style; they are joined with CRLF before encoding.
        f.write(qvtest::Utf16Bytes(HistoryFileLines(lists, std::nullopt, std::nullopt).join(
                                       QStringLiteral("\r\n")),
                                   false, false));
    }
    const THistoryData read = LoadHistoryList(unmarked, kWork, kDpi);
    EXPECT_EQ(read.lists, lists);
    // Saving what was read and reading it again must give the same lists, with no message shown
    // along the way.
    ASSERT_TRUE(SaveHistoryList(unmarked, read.lists, QRect(), std::nullopt));
    EXPECT_EQ(ReadHistoryFile(HistoryFileName(unmarked), false, kWork, kDpi).lists, lists);
    EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();

    // Too large to read, empty, a link to nothing: named at start, and the
    // close leaves it alone.
    const struct {
        const char *what;
        std::function<void(const QString &)> plant;
        const char *why;
    } cases[] = {
        {"huge", [&](const QString &file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(lists[hkOther].first().toUtf8());
             // Grows the file to one byte over the settings limit; the written entry is only its
             // start.
             ASSERT_TRUE(f.resize(File_utils::SettingsFileMaxBytes + 1));
         }, "larger than"},
        {"empty", [](const QString &file) { ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)); }, "empty"},
        {"dangling", [](const QString &file) { ASSERT_TRUE(QFile::link(file + QStringLiteral(".gone"), file)); },
         "link to nothing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = qvtest::scratchDir() + u'/' + QLatin1String(c.what);
        QDir().mkpath(folder);
        const QString file = HistoryFileName(folder);
        c.plant(file);
        // The size is recorded before loading, so the save can be shown to leave the file
        // untouched.
        const qint64 size = QFileInfo(file).size();
        said.clear();
        // Each case loads no entries and shows exactly one message naming the file and the reason.
        EXPECT_TRUE(LoadHistoryList(folder, kWork, kDpi).lists[hkOther].isEmpty());
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(file)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String(c.why))) << said[0].toStdString();
        // The save reports success, yet it leaves the unreadable file as it was: same size and, in
        // the dangling case, still a link.
        EXPECT_TRUE(SaveHistoryList(folder, lists, QRect(), std::nullopt));
        EXPECT_EQ(QFileInfo(file).size(), size);
        EXPECT_EQ(QFileInfo(file).isSymLink(), QLatin1String(c.what) == QLatin1String("dangling"));
    }
    Mykpsmall::MsgDlgHook = nullptr;
    VEDRIX5::SetRememberQVPosition(true);
}

TEST(HistoryFile, AddedFileGoesToTheTopOnce)
{
    QStringList l{QStringLiteral("a"), QStringLiteral("b")};
    // Adding b, already present, moves it to the top, so a b becomes b a; c is then put first, and
    // adding c again changes nothing, leaving c b a.
    AddToHistory(l, QStringLiteral("b"));
    AddToHistory(l, QStringLiteral("c"));
    AddToHistory(l, QStringLiteral("c"));
    EXPECT_EQ(l, QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // The kind is chosen by the extension regardless of case; an extension no tool claims falls
    // into hkOther.
    EXPECT_EQ(HistoryKindFor(QStringLiteral(".CNC")), hkSiftline);
    EXPECT_EQ(HistoryKindFor(QStringLiteral(".kws")), hkProminor);
    EXPECT_EQ(HistoryKindFor(QStringLiteral(".doc")), hkOther);
}

TEST(HistoryFile, SortingByNameAndDate)
{
    const QString dir = qvtest::scratchDir() + QStringLiteral("/sorting");
    QDir().mkpath(dir + QStringLiteral("/z"));
    const QStringList files = {dir + QStringLiteral("/z/b.lst"), dir + QStringLiteral("/A.lst"),
                               dir + QStringLiteral("/c.lst"), dir + QStringLiteral("/gone.lst")};
    const QDateTime base(QDate(2020, 1, 1), QTime(12, 0));
    for (int i = 0; i < 3; ++i) {
        QFile f(files[i]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.setFileTime(base.addDays(i), QFileDevice::FileModificationTime);  // b oldest, c newest
    }
    QStringList l = files;
    // Sorting uses the file name, not the full path, and ignores case: A.lst, z/b.lst, c.lst, then
    // gone.lst.
    SortAlphabetically(l, true);
    EXPECT_EQ(l, QStringList({files[1], files[0], files[2], files[3]}));
    SortAlphabetically(l, false);
    EXPECT_EQ(l.first(), files[3]);
    SortByDate(l, false);
    EXPECT_EQ(l, QStringList({files[2], files[1], files[0], files[3]}));  // newest first, no date last
    // Oldest first puts the missing file first, so a file without a date sorts as the oldest in
    // both directions.
    SortByDate(l, true);
    EXPECT_EQ(l.first(), files[3]);

    // The header: the first click on a section sorts by its mark, then flips it.
    history_page::THistoryListBox box;
    box.SetFiles(files);
    // The name section starts ascending, giving A.lst first, and its mark then flips to false; the
    // date section's first click puts the newest, c.lst, on top.
    box.ElHeaderSectionClick(0);
    EXPECT_EQ(box.Files().first(), files[1]);
    EXPECT_FALSE(box.AscendingMark(0));
    box.ElHeaderSectionClick(1);
    EXPECT_EQ(box.Files().first(), files[2]);
    EXPECT_TRUE(box.AscendingMark(1));
    // Deleting the top row, c.lst, leaves three; adding gone.lst, already listed, moves it to the
    // top without growing the list.
    box.setCurrentItem(box.topLevelItem(0));
    box.DeleteSelected();
    EXPECT_EQ(box.Files().size(), 3);
    box.AddFile(files[3]);
    EXPECT_EQ(box.Files().first(), files[3]);
    EXPECT_EQ(box.Files().size(), 3);

    // The pop-up menu starts with "what's this?", which explains the list.
    const auto menu = box.PopupMenuPreviousLists();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("what's this?"), QStringLiteral("delete"),
                                  QStringLiteral("resort alphabetically"), QStringLiteral("resort by date")}));
    EXPECT_FALSE(box.whatsThis().isEmpty());
}

// Shown in a tab of its own, the file section takes three quarters of the
// list's width, the date the rest; and again whenever the window is
// resized, wider or narrower.
TEST(HistoryFile, FileSectionTakesThreeQuartersOfTheList)
{
    QTabWidget tabs;
    auto *box = new history_page::THistoryListBox;
    tabs.addTab(new QWidget, QStringLiteral("first"));
    tabs.addTab(box, QStringLiteral("history"));
    tabs.resize(640, 300);
    tabs.show();
    tabs.setCurrentWidget(box);
    // Column widths are set only once the tab is shown and laid out, so the check waits for them
    // in the event loop instead of reading them at once.
    EXPECT_TRUE(qvtest::waitFor([&] { return box->columnWidth(0) > 100; }));
    // A tolerance of one pixel allows for integer rounding of the three-quarter share.
    EXPECT_NEAR(box->columnWidth(0), box->viewport()->width() * 3 / 4, 1);
    for (const int width : {1000, 400}) {
        const int before = box->viewport()->width();
        tabs.resize(width, 300);
        // Waits until the resize has reached the viewport, so the width checked is the new one.
        ASSERT_TRUE(qvtest::waitFor([&] { return box->viewport()->width() != before; })) << width;
        EXPECT_NEAR(box->columnWidth(0), box->viewport()->width() * 3 / 4, 1) << width;
    }
}

// The user folder was deleted while the controller ran: the saves at close
// (the history, the download list) say that the folder was deleted, where
// it was, once for them all; not the system's "No such file or directory".
TEST(HistoryFile, SavesAtCloseIntoADeletedUserFolderSayOnceThatItWasDeleted)
{
    const QString folder = qvtest::scratchDir() + QStringLiteral("/user folder deleted before the close");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qvplatform::HoldSaveFolder(folder));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Collects the texts of any message boxes, each answered OK.
    TBoxes boxes(Mykpsmall::mrOK);
    std::array<QStringList, HistoryKindCount> lists;
    lists[hkOther] = {QStringLiteral("/x/two.txt")};
    EXPECT_FALSE(SaveHistoryList(folder, lists, QRect(), std::nullopt));
    media_downloads::TDownLoadsList &downloads = media_downloads::DownLoadsList();
    downloads.SaveFolder = folder;
    downloads.Add(QStringLiteral("a.mp3"), QStringLiteral("http://example.org/a.mp3"));
    // The download list is saved into the same deleted folder; its failure must not add a second
    // message.
    media_downloads::SaveDownLoadsListAtEnd();
    // The lines of the one expected message are split by carriage returns: the failure, the
    // history file's path, and the reason.
    const QString once = QStringLiteral("Failed to save\r") + HistoryFileName(folder) + QStringLiteral("\rthe folder was deleted");
    EXPECT_EQ(boxes.texts.join(u'|').toStdString(), once.toStdString());
    EXPECT_FALSE(QFileInfo::exists(folder)) << "nothing is made at its name";
    // Clears the entry and the modified flag added here, so later users of DownLoadsList do not
    // see them.
    downloads.clear();
    downloads.Modified = false;
}
