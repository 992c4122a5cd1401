// The shared state: attaching, refusing damaged files, defaults, settings
// and the window registry.

#include "VEDRIX5.h"
#include "qvmessages.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Gives the test a run-time folder of its own, so that it attaches to a
// state no other test has touched.
class FreshRuntime {
public:
    // Sharing is closed first so that an attachment left by an earlier test does not carry over to
    // the new folder.
    FreshRuntime()
    {
        VEDRIX5::CloseVedrixSharing();
        // The old XDG_RUNTIME_DIR is kept so that the destructor can restore it for the tests that
        // follow.
        saved_ = qgetenv("XDG_RUNTIME_DIR");
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    }
    // Sharing is closed before the variable is restored and before dir_ removes the folder that
    // held the state file.
    ~FreshRuntime()
    {
        VEDRIX5::CloseVedrixSharing();
        qputenv("XDG_RUNTIME_DIR", saved_);
    }

private:
    // XDG_RUNTIME_DIR as it was before the constructor ran.
    QByteArray saved_;
    // The private run-time folder; it is removed with its contents when the object is destroyed.
    QTemporaryDir dir_;
};

// The lock word of the state's mutex: the first field of the mutex, which
// follows the 16-byte header start (magic, version, size).
constexpr qint64 LockWordOffset = 16;
// A lock word that names an owner no process can have.
const QByteArray OrphanLockWord("\xF0\xFF\xFF\x3F", 4);

// The good state is the file that a clean attach writes, read in a fresh runtime that is gone
// again when the function returns.
QByteArray goodStateBytes()
{
    FreshRuntime rt;
    EXPECT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << qPrintable(VEDRIX5::LastError());
    QFile f(VEDRIX5::StateFilePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The file is limited to its owner, like a state file made by SetupVedrixSharing, so that each
// planted file differs from a real one only in its bytes.
void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

TEST(SharedState, DamagedFileIsMadeAfreshWhenNobodyHoldsItAndRefusedOtherwise)
{
    struct Case {
        const char *what;
        std::function<void(QByteArray &)> spoil;
    };
    // Each case spoils a copy of the good file in one way, and each one is tried once with a
    // holder and once without.
    const Case cases[] = {
        {"wrong magic", [](QByteArray &b) { b[0] = 'X'; }},
        {"no version", [](QByteArray &b) { b.replace(8, 4, QByteArray(4, '\0')); }},
        // Another version's header would give its file's size.
        {"another version, not of its file's size", [](QByteArray &b) {
             // The version byte is lowered and 64 bytes are cut, so the header matches neither
             // this version nor any file size it would give.
             b[8] = char(b[8] - 1);
             b.chop(64);
         }},
        {"wrong size", [](QByteArray &b) { b.chop(1); }},
        {"larger", [](QByteArray &b) { b.append(16, '\0'); }},
        {"text", [](QByteArray &b) { b = "hello"; }},
        {"empty", [](QByteArray &b) { b.clear(); }},
        // Left by a crash while the file was being made.
        {"zero-filled", [](QByteArray &b) { b.fill('\0'); }},
        {"lock word set with no owner",
         [](QByteArray &b) { b.replace(LockWordOffset, 4, OrphanLockWord); }},
    };
    // The good bytes are taken once, in their own runtime, before any case runs.
    const QByteArray good = goodStateBytes();
    for (const Case &c : cases) {
        QByteArray bytes = good;
        c.spoil(bytes);
        for (const bool held : {true, false}) {
            // Each run gets its own runtime, so a file replaced in one run cannot leak into the
            // next.
            FreshRuntime rt;
            const QString path = VEDRIX5::StateFilePath();
            writePrivateFile(path, bytes);
            // A running program of the suite holds the file as every
            // attached program does.
            QFile holder(path);
            if (held) {
                ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
                // A shared flock is what marks the file as in use, so holding one makes this test
                // look like a running program.
                ASSERT_EQ(::flock(holder.handle(), LOCK_SH), 0);
            }
            // SetupVedrixSharing must decide between refusing and replacing by whether anyone
            // holds the lock, not by the kind of damage.
            const bool attached = VEDRIX5::SetupVedrixSharing(3);
            QFile state(path), aside(path + QStringLiteral(".damaged"));
            if (held) {
                EXPECT_FALSE(attached) << c.what;
                // The refusal names the state file so that the user can find it.
                EXPECT_TRUE(VEDRIX5::LastError().contains(path)) << qPrintable(VEDRIX5::LastError());
                ASSERT_TRUE(state.open(QIODevice::ReadOnly));
                // Nothing changed, but for the waiters' mark of the lock word.
                QByteArray now = state.readAll();
                // Only a file of the full size reaches the lock word, so the restore is skipped
                // for shorter spoiled files.
                if (now.size() == good.size())
                    now.replace(LockWordOffset, 4, bytes.mid(LockWordOffset, 4));
                EXPECT_EQ(now, bytes) << c.what << ": nothing changed";
                // While the file is held it is never moved aside.
                EXPECT_FALSE(aside.exists()) << c.what;
                continue;
            }
            // With nobody holding the damaged file, the attach must succeed by moving it aside and
            // making a new one.
            ASSERT_TRUE(attached) << c.what << ": " << qPrintable(VEDRIX5::LastError());
            // The notice names the .damaged copy so that the user knows where it went.
            EXPECT_TRUE(VEDRIX5::LastNotice().contains(aside.fileName()))
                << qPrintable(VEDRIX5::LastNotice());
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), bytes) << c.what << ": kept for a look";
            // The new file has the size of a good state, whatever size the damaged one had.
            EXPECT_EQ(QFileInfo(path).size(), good.size()) << c.what;
            // Setting and reading a flag shows that the new state works, not merely that it
            // exists.
            VEDRIX5::SetModified(true);
            EXPECT_TRUE(VEDRIX5::GetModified());
        }
    }
}

// The state file of another version of the suite (of the version before
// this one: an older layout of another size; of a newer one) is no damage.
// While a program of that version still holds it, this version cannot share
// it: the start is refused, saying that such a version runs. Once none does,
// the file is replaced without a word.
TEST(SharedState, AnotherVersionsStateIsRefusedWhileItsProgramsRunAndReplacedSilentlyAfter)
{
    const QByteArray good = goodStateBytes();
    // The layout version follows the 8-byte magic and is copied out in the host's byte order, as
    // the file stores it.
    quint32 ours = 0;
    std::memcpy(&ours, good.constData() + 8, sizeof(ours));
    // What another version writes: the suite's magic, its layout version and
    // its size, then its own fields.
    const auto stateOf = [&](quint32 version, qsizetype size) {
        // The filler byte fills everything after the header, standing in for another layout's own
        // fields.
        QByteArray b(size, '\x5A');
        b.replace(0, 8, good.left(8));
        // The version and the size follow the magic, each four bytes long.
        const quint32 fields[] = {version, quint32(size)};
        b.replace(8, sizeof(fields), QByteArray(reinterpret_cast<const char *>(fields), sizeof(fields)));
        return b;
    };
    const struct {
        const char *what;
        QByteArray bytes;
        QString said;
    } cases[] = {
        {"older", stateOf(ours - 1, good.size() - 4096), QStringLiteral("An older version of the suite is running")},
        {"older, as large as ours", stateOf(ours - 1, good.size()), QStringLiteral("An older version")},
        {"newer", stateOf(ours + 1, good.size() + 512), QStringLiteral("A newer version of the suite is running")},
    };
    for (const auto &c : cases) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (held ? ", held" : ", nobody holds it"));
            FreshRuntime rt;
            const QString path = VEDRIX5::StateFilePath();
            writePrivateFile(path, c.bytes);
            QFile holder(path);
            if (held) {
                ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
                ASSERT_EQ(::flock(holder.handle(), LOCK_SH), 0);
            }
            // Tool 13 is used here, while other tests use 3; the version check is the same for
            // either.
            const bool attached = VEDRIX5::SetupVedrixSharing(13);
            // Another version's file is never treated as damage, held or not, so nothing is moved
            // aside.
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".damaged")));
            QFile state(path);
            ASSERT_TRUE(state.open(QIODevice::ReadOnly));
            if (held) {
                EXPECT_FALSE(attached);
                EXPECT_TRUE(VEDRIX5::LastError().startsWith(c.said)) << qPrintable(VEDRIX5::LastError());
                EXPECT_TRUE(VEDRIX5::LastError().contains(path)) << qPrintable(VEDRIX5::LastError());
                // The message says that another version is running and must not call its file
                // damaged.
                EXPECT_FALSE(VEDRIX5::LastError().contains(QStringLiteral("damaged")))
                    << qPrintable(VEDRIX5::LastError());
                // The running version's file is left exactly as it was written.
                EXPECT_EQ(state.readAll(), c.bytes) << "the running version's state is left alone";
                continue;
            }
            ASSERT_TRUE(attached) << qPrintable(VEDRIX5::LastError());
            // Replacing a file that nobody holds happens without any notice, unlike the
            // replacement of a damaged file.
            EXPECT_TRUE(VEDRIX5::LastNotice().isEmpty()) << qPrintable(VEDRIX5::LastNotice());
            // The replaced file takes this version's size.
            EXPECT_EQ(state.size(), good.size());
            // The new state starts from defaults, so the modified flag is off.
            EXPECT_FALSE(VEDRIX5::GetModified());
            VEDRIX5::SetModified(true);
            EXPECT_TRUE(VEDRIX5::GetModified());
        }
    }
}

TEST(SharedState, StateLockThatNeverComesFreeDoesNotHang)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_TRUE(VEDRIX5::LastNotice().isEmpty());
    QFile f(VEDRIX5::StateFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(LockWordOffset));
    // The orphan lock word goes into the live file after the attach, so the state's mutex looks
    // held by an owner that will never release it.
    f.write(OrphanLockWord);
    f.flush();
    QElapsedTimer clock;
    clock.start();
    VEDRIX5::SetModified(true);  // waits for the lock once, then goes on
    // The time of the first, waited-for use is the baseline against which later uses are measured.
    const qint64 oneWait = clock.elapsed();
    EXPECT_LT(oneWait, 10000);
    // After the wait fails, LastError names the lock.
    EXPECT_TRUE(VEDRIX5::LastError().contains(QStringLiteral("lock"))) << qPrintable(VEDRIX5::LastError());
    // From then on the lock is tried, not waited for: five more uses take
    // less time than the one wait took.
    clock.restart();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(VEDRIX5::GetModified());
    EXPECT_LT(clock.elapsed(), oneWait) << "tried, not waited for, from then on";
}

TEST(SharedState, SwapFolderThatIsNotOursIsRefused)
{
    const struct {
        const char *what;
        std::function<bool(const QString &)> plant;
    } cases[] = {
        {"link", [](const QString &swap) { return QFile::link(QDir::tempPath(), swap); }},
        {"file", [](const QString &swap) { return QFile(swap).open(QIODevice::WriteOnly); }},
    };
    for (const auto &c : cases) {
        FreshRuntime rt;
        // The swap folder lies at quorvane/swap under the test's own run-time folder.
        const QString swap = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")) +
                             QStringLiteral("/quorvane/swap");
        QDir().mkpath(QFileInfo(swap).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(swap).absolutePath()).constData(), 0700);
        ASSERT_TRUE(c.plant(swap)) << c.what;
        EXPECT_FALSE(VEDRIX5::SetupVedrixSharing(3)) << c.what;
        // The refusal names the swap path.
        EXPECT_TRUE(VEDRIX5::LastError().contains(swap)) << qPrintable(VEDRIX5::LastError());
    }
}

TEST(SharedState, FileIsPrivateAndStartsFromDefaultsWhenNobodyIsLeft)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_EQ(QFile::permissions(VEDRIX5::StateFilePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_FALSE(VEDRIX5::GetModified());
    // The log file is placed in the swap folder by default.
    EXPECT_TRUE(VEDRIX5::GetLogFilename().endsWith(QStringLiteral("/swap/QVlog.txt")));
    VEDRIX5::SetModified(true);
    // The temp file name is set so that the fresh start below can be seen to clear it.
    VEDRIX5::SetTempFilename(QStringLiteral("a"));
    // Attached again while this program is still there: the state is kept.
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_TRUE(VEDRIX5::GetModified());
    // Once every program has gone the next one starts afresh.
    VEDRIX5::CloseVedrixSharing();
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    EXPECT_FALSE(VEDRIX5::GetModified());
    // Strings reset as well as flags, so the whole state begins from defaults.
    EXPECT_TRUE(VEDRIX5::GetTempFilename().isEmpty());
}

TEST(SharedState, SettingsRoundTripAndKeepToTheirFields)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    // A name with a non-ASCII letter must come back unchanged.
    EXPECT_TRUE(VEDRIX5::SetUserReadWriteDir(QStringLiteral("/home/ü/qvane5")));
    EXPECT_EQ(VEDRIX5::GetUserReadWriteDir(), QStringLiteral("/home/ü/qvane5"));
    EXPECT_TRUE(VEDRIX5::SetDefaultTextSpecs(QString(255, u'x')));
    // 300 characters are refused whole, and the 255 already stored stay.
    EXPECT_FALSE(VEDRIX5::SetDefaultTextSpecs(QString(300, u'y')));
    EXPECT_EQ(VEDRIX5::GetDefaultTextSpecs(), QString(255, u'x'));
    VEDRIX5::SetDefaultDir(2, QStringLiteral("/texts"));
    EXPECT_EQ(VEDRIX5::GetDefaultDir(2), QStringLiteral("/texts"));
    // A tool index that was never set reads as empty, and so does one outside the range, such as
    // 22.
    EXPECT_TRUE(VEDRIX5::GetDefaultDir(1).isEmpty());
    EXPECT_TRUE(VEDRIX5::GetDefaultDir(22).isEmpty());
    // An index out of range is ignored without touching anything; the tests shows no error for it.
    VEDRIX5::SetDefaultDir(200, QStringLiteral("ignored"));

    VEDRIX5::SetCustomMenuAction(9, QString(40, u'a'));
    // Unlike folder names, a menu action is cut to 30 characters rather than refused.
    EXPECT_EQ(VEDRIX5::GetCustomMenuAction(9).size(), 30);
    EXPECT_TRUE(VEDRIX5::GetCustomMenuAction(10).isEmpty());

    Wdef_mini::tProgressParams p{};
    p.kind = 2;
    p.SetMessage(QString(300, u'm'));
    VEDRIX5::SetProgressParams(p);
    EXPECT_EQ(VEDRIX5::GetProgressParams().kind, 2);
    // A progress message is cut to 200 characters when stored.
    EXPECT_EQ(VEDRIX5::GetProgressParams().Message().size(), 200);

    // SetAllDefaults resets the settings above and fills in language and colour defaults.
    VEDRIX5::SetAllDefaults();
    EXPECT_TRUE(VEDRIX5::GetUserReadWriteDir().isEmpty());
    EXPECT_EQ(VEDRIX5::GetLangDetails().windows_codepage, 1252);
    EXPECT_EQ(VEDRIX5::GetDefaultColoursAndTypefaces().colours[0][1], 0xFFFFFFu);
}

TEST(SharedState, ToolSettingsAreKeptPerToolAndListKindAndComeBackToTheirDefaults)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    // The list file names are indexed by two numbers; only the pair set here holds a name.
    VEDRIX5::SetLemmaMatchStopFilename(2, 3, QStringLiteral("/lists/relations.txt"));
    VEDRIX5::SetLemmaMatchStopWanted(0, 2, true);
    EXPECT_EQ(VEDRIX5::GetLemmaMatchStopFilename(2, 3), QStringLiteral("/lists/relations.txt"));
    // The pairs (3,0) and (0,4) read as empty.
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopFilename(3, 0).isEmpty());
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopFilename(0, 4).isEmpty());
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopWanted(0, 2));
    // The wanted flag is per pair as well: setting (0,2) leaves (1,2) off.
    EXPECT_FALSE(VEDRIX5::GetLemmaMatchStopWanted(1, 2));

    VEDRIX5::SetFastMinimalProcessing(true, 2);
    EXPECT_TRUE(VEDRIX5::GetFastMinimalProcessing(2));
    EXPECT_FALSE(VEDRIX5::GetFastMinimalProcessing(1));
    VEDRIX5::SetBaseHeadingsWidth(0, 7);
    EXPECT_EQ(VEDRIX5::GetBaseHeadingsWidth(0), 7);
    // ".conc" is refused and the earlier ".cnc" stays, while ".con" below is taken.
    EXPECT_FALSE(VEDRIX5::SetToolExtension(1, QStringLiteral(".conc")));
    EXPECT_EQ(VEDRIX5::GetToolExtension(1), QStringLiteral(".cnc"));
    EXPECT_TRUE(VEDRIX5::SetToolExtension(1, QStringLiteral(".con")));
    EXPECT_EQ(VEDRIX5::GetToolExtension(1), QStringLiteral(".con"));
    // DefaultColumns, GetConcSaveRec and GetKeywordsSettings give direct access to stored state,
    // so writing through them changes the shared settings.
    VEDRIX5::DefaultColumns(1)[4] = false;
    VEDRIX5::GetConcSaveRec()->characters_to_save = 2000;
    VEDRIX5::GetKeywordsSettings()->max_link_span = 9;
    VEDRIX5::SetMenuTagBoolean(81, true);

    // Every value changed above must return to its default after SetAllDefaults.
    VEDRIX5::SetAllDefaults();
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopFilename(2, 3).isEmpty());
    // The default heading widths differ per tool: 2 for tool 0 and 5 for tool 1.
    EXPECT_EQ(VEDRIX5::GetBaseHeadingsWidth(0), 2);
    EXPECT_EQ(VEDRIX5::GetBaseHeadingsWidth(1), 5);
    EXPECT_EQ(VEDRIX5::GetToolExtension(1), QStringLiteral(".cnc"));
    EXPECT_TRUE(VEDRIX5::DefaultColumns(1)[4]);
    EXPECT_EQ(VEDRIX5::GetConcSaveRec()->characters_to_save, 1000);
    EXPECT_EQ(VEDRIX5::GetKeywordsSettings()->max_link_span, 5);
    EXPECT_FLOAT_EQ(VEDRIX5::GetKeywordsSettings()->max_p_value, 1e-7f);
    EXPECT_EQ(VEDRIX5::GetConcSaveRec()->sorts[0], Wdef::NoSortKey);
    EXPECT_EQ(VEDRIX5::GetWordlistIndexSettings().span, 5);
    EXPECT_EQ(VEDRIX5::GetLinkgramSettings().separator, u'\t');
    EXPECT_FALSE(VEDRIX5::GetMenuTagBoolean(81));
    EXPECT_TRUE(VEDRIX5::GetMenuTagBoolean(80));
    // By default the number of concordance lines wanted is the largest qint32.
    EXPECT_EQ(VEDRIX5::GetDefaultConcLinesWanted(), 2147483647);
}

// A text wider than its field is refused whole, by every kind of string
// setter: the field keeps what it held, since a cut name would name another
// folder or file. One exactly as wide as the field is taken.
TEST(SharedState, TextsWiderThanTheirFieldAreRefusedAndTheOldOneStays)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3));
    // All four folder fields share FolderNameCapacity, while the list-file and chosen-text fields
    // hold 1024.
    const int cap = VEDRIX5::FolderNameCapacity;
    const struct {
        const char *what;
        int width;
        std::function<bool(const QString &)> set;
        std::function<QString()> get;
    } cases[] = {
        {"user folder", cap, VEDRIX5::SetUserReadWriteDir, VEDRIX5::GetUserReadWriteDir},
        {"texts folder", cap, VEDRIX5::SetDefaultTextDir, VEDRIX5::GetDefaultTextDir},
        {"media folder", cap, VEDRIX5::SetDownloadMediaFolder, VEDRIX5::GetDownloadMediaFolder},
        {"a tool's folder", cap, [](const QString &v) { return VEDRIX5::SetDefaultDir(2, v); },
         [] { return VEDRIX5::GetDefaultDir(2); }},
        {"a list file", 1024, [](const QString &v) { return VEDRIX5::SetLemmaMatchStopFilename(1, 2, v); },
         [] { return VEDRIX5::GetLemmaMatchStopFilename(1, 2); }},
        {"chosen texts", 1024, [](const QString &v) { return VEDRIX5::SetChosenTextFiles(4, v, 7); },
         [] { return VEDRIX5::GetChosenTextFilename(4); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A leading slash plus width-1 letters fills the field exactly; one more letter makes it
        // one character too wide.
        const QString fits = u'/' + QString(c.width - 1, u'a');
        EXPECT_TRUE(c.set(fits));
        EXPECT_EQ(c.get(), fits);
        // The refused setter returns false and the field keeps the text that fit.
        EXPECT_FALSE(c.set(fits + u'b'));
        EXPECT_EQ(c.get(), fits);
    }
    // Setting the chosen texts also stored their count, 7.
    EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(4), 7);
    EXPECT_FALSE(VEDRIX5::SetChosenTextFiles(4, QString(1025, u'c'), 9));
    // A refused name leaves the count unchanged too, so the name and the count never disagree.
    EXPECT_EQ(VEDRIX5::GetChosenTextFilesCount(4), 7);
}

TEST(SharedState, WindowRegistryKnowsProcessAndTool)
{
    FreshRuntime rt;
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
    QObject owner;
    // Registering a window records the calling process and the tool number passed to
    // SetupVedrixSharing.
    const qvplatform::HWND w = qvplatform::RegisterWindow(&owner, [](qvplatform::TMessage &) {});
    // Real handles start at FirstWindowHandle, so a lower value would mean the registration
    // failed.
    ASSERT_GE(w, qvplatform::FirstWindowHandle);
    EXPECT_EQ(VEDRIX5::WindowProcess(w), QCoreApplication::applicationPid());
    EXPECT_EQ(VEDRIX5::WindowTool(w), 13);
    EXPECT_TRUE(VEDRIX5::WindowAlive(w));
    VEDRIX5::SetShellWnd(w);
    EXPECT_EQ(VEDRIX5::GetShellWnd(), w);
    VEDRIX5::SetActiveChildToolWindow(13, w);
    EXPECT_EQ(VEDRIX5::GetActiveChildToolWindow(13), w);
    qvplatform::UnregisterWindow(w);
    // Once a window is unregistered it no longer has a tool, which reads as -1.
    EXPECT_EQ(VEDRIX5::WindowTool(w), -1);
    EXPECT_EQ(VEDRIX5::GetShellWnd(), 0u) << "a window that has gone counts as closed";
    // The active child slot for tool 13 also reads 0 after its window has gone.
    EXPECT_EQ(VEDRIX5::GetActiveChildToolWindow(13), 0u);
}
