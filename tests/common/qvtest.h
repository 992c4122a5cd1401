#pragma once
// Helpers for the test programs: where the test data is, where the built
// programs are, and a private scratch folder for this test process.

#include <QByteArray>
#include <QFileDialog>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

namespace qvtest {

// tests/data in the source tree.
QString dataDir();
// build/bin: the suite's programs.
QString binDir();
// build/tests: the test programs and test-only helper programs.
QString testBinDir();
// A folder private to this test process, removed when it ends. HOME,
// XDG_RUNTIME_DIR and the XDG config and data folders all lie inside it,
// so tests never touch the real user's files and never see each other.
// Each test has a home of its own there (HOME with its Documents folder,
// and the XDG config, data and cache folders), made when it starts; the
// run-time folder is the process's.
QString scratchDir();

// Runs the event loop until done() holds or ms have passed; whether done()
// held. The one way tests wait: for an outcome, never for a time.
bool waitFor(const std::function<bool()> &done, int ms = 15000);

// How long a test waits for a program it started to do what it is asked
// (start, take a file, end): generous, as a machine whose cores are busy
// many times over takes many times as long as an idle one. A wait ends as
// soon as the program has done it.
constexpr int ProcessWaitMs = 60000;

// Hands the next file dialog that becomes the active modal window to
// answer, once, from the event loop (the dialog's own loop included).
void AnswerNextFileDialog(const std::function<void(QFileDialog *)> &answer);

// Runs a program to its end with a time limit; returns its exit code, or -1
// when it could not start, crashed or timed out. Output goes to *out.
int runProgram(const QString &program, const QStringList &args, QString *out = nullptr,
               int timeoutMs = 60000);

// A stand-in for the desktop's application for plain text: a desktop entry
// in the test's data folder, chosen for text/plain in the test's
// mimeapps.list, whose program writes the arguments it was given, one a
// line, to record (whole: written beside it, then renamed). The machine's
// own entries and associations are hidden from the test (XDG_DATA_DIRS and
// XDG_CONFIG_DIRS name a folder holding only the system's MIME database).
// The entry's desktop id is returned.
QString InstallPlainTextHandler(const QString &record);
// The stand-in's association and entry removed again: the desktop then has
// no application for plain text.
void RemovePlainTextHandler();
// Waits for a file that is written whole and returns its text; empty when
// it did not come.
QString waitForFileText(const QString &path, int ms = 15000);

// Text as UTF-16 bytes in either order, with or without the byte-order mark.
QByteArray Utf16Bytes(const QString &text, bool bigEndian, bool mark = true);

// Root reads every file and folder whatever its mode. While one of these
// lives, a test process running as root acts with the rights of the user
// nobody (the effective user only, given back at the end), so that a file
// or folder of mode 000 is closed to it as to any user; without root it
// changes nothing. Keep it to the calls under test: files made meanwhile
// belong to nobody.
class NobodysRights
{
public:
    NobodysRights();
    ~NobodysRights();
    NobodysRights(const NobodysRights &) = delete;
    NobodysRights &operator=(const NobodysRights &) = delete;

private:
    bool dropped_ = false;
};

// Numbers that no user and no group of this machine has, count of them in
// a row: the first of them. Taken far above those the system hands out, for
// the users and groups a test lists (WithAccountsListed) and the files it
// gives them.
unsigned FreeAccountNumbers(unsigned count);
// A name that, with each of suffixes after it, names no user and no group
// of this machine: stem, or stem with a number after it.
QByteArray FreeAccountName(const QByteArray &stem, const QList<QByteArray> &suffixes = {QByteArray()});

// The machine's own users in the running user's primary group besides this
// user and root: the members the group lists, then those whose primary
// group it is (who belong to it without being listed).
QList<QByteArray> OthersInPrimaryGroup();

// The running user's primary group shared with another user, for a test of
// what that group opens to others: a user whose primary group it is listed
// for a child (WithUserListed) where the user list can be changed here (as
// root), or else one of the machine's own users in that group.
struct SharedPrimaryGroup {
    QByteArray group;  // the group's name
    QByteArray other;  // the other user in it
    QByteArray entry;  // the line listed for the child; empty: the machine's own user

    // Runs work in a forked child that sees the group shared, as
    // WithAccountsListed runs it; its answer, or empty on a failure (which
    // fails the test).
    QByteArray Run(const std::function<QByteArray()> &work) const;
};
// Nothing when neither can be had here (a user who is not root, whose
// primary group is theirs alone): why not in *why.
std::optional<SharedPrimaryGroup> SharePrimaryGroup(QString *why);

// Runs work in a forked child in whose user list one more user stands
// (entry, a line of /etc/passwd: "ann:x:4242:0::/nonexistent:/bin/false"
// gives root's group another member): a copy of the list with the line is
// bound over /etc/passwd in a mount namespace of the child's own, so the
// machine's users stay as they are. The child ends as soon as work has
// answered, and its answer comes back. Nothing when no such namespace can be
// made here (it needs root, and a system that lets root make one); any other
// failure of the child fails the test and answers empty.
std::optional<QByteArray> WithUserListed(const QByteArray &entry, const std::function<QByteArray()> &work);
// The same with lines added to the user list (users, lines of /etc/passwd)
// and to the group list (groups, lines of /etc/group: "staff:x:4300:ann,bob"),
// either of them empty to leave that list as it is (both empty: the child
// sees the lists as they are, wherever it runs). Tests take the names and
// numbers they list from FreeAccountName and FreeAccountNumbers.
std::optional<QByteArray> WithAccountsListed(const QByteArray &users, const QByteArray &groups,
                                             const std::function<QByteArray()> &work);

// While one of these lives, no file this process writes grows past bytes:
// a write beyond fails with "File too large" (EFBIG), as a write to a full
// disk fails, for root too (the signal such a write raises is ignored
// meanwhile). Keep it to the calls under test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    bool set_ = false;
    quint64 savedLimit_ = 0;
    // SIG_ERR until the constructor has saved the disposition: only a
    // saved one is put back.
    void (*savedSignal_)(int) = SIG_ERR;
};

// /usr/bin/python3 (Debian's, which sees python3-xlrd and friends).
QString systemPython();

// Runs script (Python source, kept in a file of the scratch folder) with
// args under systemPython(); its exit code, or -1 as runProgram gives it.
// Output (and error output) goes to *out.
int RunPython(const QString &script, const QStringList &args, QString *out = nullptr);
// Runs a script that prints one JSON document as its last line (warnings
// may come before it); null on failure, the output then in *out.
QJsonDocument PythonJson(const QString &script, const QStringList &args, QString *out = nullptr);

// LibreOffice as a judge. One headless office, started at the first
// request, serves every request of the test program (qvtest_office.cpp);
// its profile lies in the scratch folder. Tests first require
// Judge::LibreOffice.
//
// A copy of a document stored by the office: the target, the office's
// filter name ("MS Excel 97", "Calc MS Excel 2007 XML", ...), a password to
// protect it with and the filter's options (none when empty).
struct OfficeCopy {
    QString target;
    QString filter;
    QString password;
    QString options;
};
// Has the office open source and store each copy; true when it did, else
// the reason in *log.
bool LibreOfficeStore(const QString &source, const QList<OfficeCopy> &copies, QString *log = nullptr);
// Has the office open each source and save it in format ("xlsx", "xls",
// "fods", or as soffice --convert-to has it, "csv:<filter>:<options>") into
// outdir under the source's base name.
bool LibreOfficeConvert(const QStringList &sources, const QString &outdir, const QString &format,
                        QString *log = nullptr);

// Ends the office LibreOfficeStore started, if any (the test main calls
// it before the scratch folder goes).
void EndOffice();

// An independent reader of the tag exchange files, written from their
// layout, for /usr/bin/python3 -c with two arguments: a file of kept (or
// excluded) tags and a file of entities. It prints every tag as
// "tag/type/partner/media/description", then every entity as "long=short",
// all joined by "|", and fails when a file does not end where its items do.
QString TagExchangeReaderScript();

// Writes a zip archive holding the members in order (names as given, "/"
// separating folders, no directory entries unless named); false on failure.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members);
// The independent programs and modules the tests check our output with.
enum class Judge {
    LibreOffice,     // soffice
    LibreOfficeUno,  // soffice driven from python3-uno
    PerlWriteExcel,  // perl with Spreadsheet::WriteExcel
    PythonXlrd,
    PythonOlefile,
    PythonMsoffcrypto,
    Sox,
    Unzip,
    // what the grid's saves and printouts are judged with
    Iconv,
    File,
    Xmllint,
    Pdftotext,
    Pdfinfo,
    Chromium,  // headless, runs the script of a saved page
    DesktopFileValidate,  // desktop-file-validate
    XdgMime,              // xdg-mime
    XdgOpen,              // xdg-open, typing files by the MIME database outside a desktop
    Gio,                  // gio (mime)
    UpdateMimeDatabase,   // update-mime-database (shared-mime-info)
    Setfacl,              // setfacl (acl), as the user runs it to close a folder
    // a desktop of a test's own (qvtest_desktop.h): where a window manager
    // places and frames windows, and which lies on top
    Xvfb,
    Openbox,
    XWindowTools,  // xprop, xwininfo and xmessage (x11-utils)
};
// Success when the judge is installed; otherwise a failure whose message
// names it and the command that installs it. A missing judge fails the
// test, it never skips it:
//     ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::LibreOffice));
::testing::AssertionResult requireJudge(Judge judge);

// Success when the system's translations of Qt hold Qt's own texts in
// language ("de": qtbase_de.qm), which the programs show in the interface
// language; otherwise a failure naming the command that installs them.
::testing::AssertionResult requireQtTranslations(const QString &language);

}  // namespace qvtest
