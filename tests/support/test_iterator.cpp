// The folder and zip iterator, judged against find and unzip -Z1.

#include "MyFileHandling.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "file_stuff_errors.h"
#include "helper_files.h"
#include "qvtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MyFileHandling;

namespace {

// Builds a zip at path in which every member holds the same short text. ZIP_TRUNCATE replaces any
// archive left at that path, so each SetUp starts from the same archive. A name ending in '/',
// such as "folder/", is still added as an entry, and callers that compare member lists drop such
// names.
void writeZip(const QString &path, const QStringList &members)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    static const char data[] = "member text";
    for (const QString &m : members) {
        // The buffer is static, so it outlives each source until zip_close writes the archive. A
        // last argument of 0 tells libzip not to free it. The size leaves out the terminating
        // zero.
        zip_source_t *src = zip_source_buffer(za, data, sizeof data - 1, 0);
        ASSERT_GE(zip_file_add(za, m.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // libzip writes the members only at zip_close, so a nonzero result here means the archive on
    // disk is not the one described.
    ASSERT_EQ(zip_close(za), 0);
}

// Runs a program, waits for it to end, and returns its standard output as lines. Standard error is
// not read.
QStringList lines(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives two lines,
    // not three.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A tree with sub-folders in mixed case, hidden files and folders, a zip
// archive, a damaged archive and a link back to the head folder.
class IteratorTree : public ::testing::Test
{
protected:
    // Rebuilds the tree for every test, so one test's changes never reach the next.
    void SetUp() override
    {
        head = QDir(qvtest::scratchDir()).filePath(QStringLiteral("tree"));
        // Clears whatever an earlier test or run left behind, because every count below depends on
        // exactly these files.
        QDir(head).removeRecursively();
        // Four visible files sit in the head folder; .hidden.txt and the .secret folder are
        // hidden. Names that contain folders rely on writeWholeFile to make those folders.
        for (const char *f : {"a.txt", "B.TXT", "notes.htm", ".hidden.txt", "beta/b1.txt",
                              "Alpha/a1.txt", "Alpha/a2.doc", "gamma/deep/d1.txt",
                              "gamma/deep/same.txt", "beta/same.txt", ".secret/s.txt", "noext"})
            ASSERT_TRUE(filetest::writeWholeFile(head + u'/' + QString::fromLatin1(f), "text"));
        // Four entries: three files and one folder entry.
        writeZip(head + QStringLiteral("/beta/texts.zip"),
                 {QStringLiteral("z1.txt"), QStringLiteral("sub/z2.txt"), QStringLiteral("pic.jpg"),
                  QStringLiteral("folder/")});
        // A file with the .zip name and an archive-like start whose content is not a readable
        // archive. It gives the OnZipProblem report checked below.
        filetest::writeWholeFile(head + QStringLiteral("/gamma/broken.zip"), "PK\x03\x04 this is no archive");
        // A cycle: following this link would reach the head folder again from inside the tree.
        QFile::link(head, head + QStringLiteral("/gamma/deep/loop"));
        // Every test starts in the scratch folder, and TearDown returns there even when a test has
        // changed the current folder.
        QDir::setCurrent(qvtest::scratchDir());
    }
    void TearDown() override { QDir::setCurrent(qvtest::scratchDir()); }

    // Absolute path of the tree, without a trailing slash. After a walk the iterator's HeadDir has
    // one.
    QString head;
};

}  // namespace

// Each row gives a name, a list of masks separated by semicolons, and whether the name matches.
// "*." takes only names without a dot, while "*.*" takes them too. An empty mask list takes
// nothing. Case is ignored beyond ASCII as well, as in Ü against ü.
TEST(FileMasks, MatchAsOnWindows)
{
    const struct { const char *name; const char *masks; bool match; } cases[] = {
        {"a.txt", "*.*", true},       {"noext", "*.*", true},       {"a.TXT", "*.txt", true},
        {"a.txt", "*.htm;*.TXT", true}, {"a.txt.bak", "*.txt", false}, {"readme", "readme.*", true},
        {"noext", "*.", true},        {"a.txt", "*.", false},       {"ab.txt", "?b.*", true},
        {"b.txt", "?b.*", false},     {"chapter12.txt", "chap*1?.txt", true}, {"x", "", false},
        {"Ünïcode.TXT", "ü*.txt", true},
    };
    // The message names the row that failed.
    for (const auto &c : cases)
        EXPECT_EQ(Perusedir::MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.masks)), c.match)
            << c.name << " " << c.masks;
}

// Without IncludeSubFolders only the head folder is read. Its hidden file is left out, which
// leaves four files.
TEST_F(IteratorTree, HeadFolderOnly)
{
    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IterateFindingFiles();
    EXPECT_EQ(it.DirCount, 1);
    EXPECT_EQ(it.HeadDir, head + u'/');
    EXPECT_EQ(it.TotalFiles, 4);  // a.txt, B.TXT, notes.htm, noext
    EXPECT_EQ(it.HeadDirFiles, it.TotalFiles);
    // Sorted by name without regard to case.
    QStringList names;
    // folders[0] is the head folder's list. "noext" comes before "notes.htm" because after "no"
    // the 'e' sorts before the 't'.
    for (qint64 i = 0; i < it.folders[0]->Count(); ++i)
        names << it.folders[0]->File(i).Name;
    EXPECT_EQ(names, (QStringList{"a.txt", "B.TXT", "noext", "notes.htm"}));
}

// Files both inside the head folder and outside it. Links lead up to the parent, out to a sibling
// and across to a folder inside.
TEST(IteratorLinks, LinksOutOfTheHeadFolderAreNotFollowed)
{
    const QString root = QDir(qvtest::scratchDir()).filePath(QStringLiteral("links"));
    const QString head = root + QStringLiteral("/head");
    QDir(root).removeRecursively();
    for (const char *f : {"head/in/x.txt", "head/in/deep/y.txt", "elsewhere/e.txt", "above.txt"})
        ASSERT_TRUE(filetest::writeWholeFile(root + u'/' + QString::fromLatin1(f), "text"));
    // Up to the parent, out to a sibling, across to a folder inside.
    ASSERT_EQ(::symlink("..", QFile::encodeName(head + QStringLiteral("/up")).constData()), 0);
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), head + QStringLiteral("/out")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/elsewhere"), head + QStringLiteral("/in/away")));
    // in/deep can now be reached by two names, so the walk meets it twice.
    ASSERT_TRUE(QFile::link(head + QStringLiteral("/in/deep"), head + QStringLiteral("/shortcut")));

    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    QStringList reports;
    // Called once for each folder, with the names of the links in it that the walk did not follow.
    // The names are sorted because the test does not fix their order within a folder.
    it.OnLinksLeftOut = [&](const QString &folder, const QStringList &names) {
        QStringList sorted = names;
        sorted.sort();
        reports << folder + u'|' + sorted.join(u',');
    };
    it.IterateFindingFiles();
    QStringList dirs = it.Dirs;
    // The folder inside is found once, by whichever name the walk met first.
    dirs.replaceInStrings(head + QStringLiteral("/shortcut/"), head + QStringLiteral("/in/deep/"));
    EXPECT_EQ(dirs, (QStringList{head + "/", head + "/in/", head + "/in/deep/"}));
    // Only x.txt and y.txt count. e.txt and above.txt lie outside the head folder.
    EXPECT_EQ(it.TotalFiles, 2);
    // The links out are named, each once with its folder.
    reports.sort();
    // After sorting, "head/in/|away" comes before "head/|out,up", because 'i' sorts before '|'.
    EXPECT_EQ(reports.join(u'\n').toStdString(),
              QString(head + QStringLiteral("/in/|away\n") + head + QStringLiteral("/|out,up")).toStdString());
    // LeftOutLinks holds full paths, one for each link left out.
    QStringList leftOut = it.LeftOutLinks;
    leftOut.sort();
    EXPECT_EQ(leftOut, (QStringList{head + "/in/away", head + "/out", head + "/up"}));
    // This test has no fixture, so it puts the current folder back itself.
    QDir::setCurrent(qvtest::scratchDir());
}

TEST_F(IteratorTree, WholeTreeAgreesWithFindAndUnzip)
{
    // The test stops here unless requireJudge finds unzip usable, since the member list is judged
    // against it.
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Unzip));
    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    QStringList problems;
    // Collects the archives that could not be read. The message is ignored.
    it.OnZipProblem = [&](const QString &zip, const QString &) { problems << zip; };
    // Starts at -1, so a done event that never fires shows up as a mismatch.
    qint64 zipsExamined = -1;
    it.OnDoneFileIterating = [&](qint64 zips) { zipsExamined = zips; };
    QStringList started;
    it.OnZipStartReading = [&](const QString &zip) { started << zip; };
    QList<qint64> membersRead;
    // Only texts.zip gives reading events, each with a count of 4 entries. There are three calls,
    // numbered from 1. The damaged archive gives none.
    it.OnZipReading = [&](const QString &, qint64 member, qint64 members) {
        EXPECT_EQ(members, 4);
        membersRead << member;
    };
    it.IterateFindingFiles();
    started.sort();
    // Both archives begin reading, the damaged one included.
    EXPECT_EQ(started, (QStringList{head + "/beta/texts.zip", head + "/gamma/broken.zip"}));
    EXPECT_EQ(membersRead, (QList<qint64>{1, 2, 3}));

    // Each folder once (the link back to the head is not followed), sorted
    // without regard to case; hidden folders left out.
    EXPECT_EQ(it.Dirs, (QStringList{head + "/", head + "/Alpha/", head + "/beta/",
                                    head + "/gamma/", head + "/gamma/deep/"}));
    EXPECT_EQ(problems, QStringList{head + "/gamma/broken.zip"});
    EXPECT_EQ(it.LeftOutLinks, QStringList());  // the link back to the head leads nowhere new
    // Two archives were examined, texts.zip and broken.zip.
    EXPECT_EQ(zipsExamined, 2);

    // In the detailed list a zip member's name is the archive path, a slash, then the member name.
    // That is why ".zip/" separates members from plain files.
    it.BuildDetailedList();
    QStringList plain, members;
    for (const QString &name : it.DetailedListOfAllFiles)
        (name.contains(QStringLiteral(".zip/")) ? members : plain) << name;
    // find lists plain files and leaves out anything under a hidden name and the archives
    // themselves. It does not follow gamma/deep/loop, and -type f skips that link.
    QStringList found = lines(QStringLiteral("find"),
                              {head, "-type", "f", "-not", "-path", "*/.*", "-not", "-name", "*.zip"});
    found.sort();
    plain.sort();
    EXPECT_EQ(plain, found);
    QStringList listed;
    // unzip -Z1 prints one entry name per line. Folder entries end in '/' and are not files of the
    // walk.
    for (const QString &m : lines(QStringLiteral("unzip"), {"-Z1", head + "/beta/texts.zip"}))
        if (!m.endsWith(u'/'))
            listed << head + "/beta/texts.zip/" + m;
    listed.sort();
    members.sort();
    EXPECT_EQ(members, listed);

    // The folders cover consecutive ranges of the overall file numbers.
    qint64 next = 0;
    for (qint64 i = 0; i < it.DirCount; ++i) {
        const TFolderful *f = it.fGetOneFolderful(i);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FolderNumber, i);
        // gamma holds only broken.zip, which gives no files, so its range is not checked.
        if (f->Count() == 0)
            continue;
        EXPECT_EQ(f->FirstIndex, next);
        EXPECT_EQ(f->LastIndex, next + f->Count() - 1);
        next = f->LastIndex + 1;
    }
    EXPECT_EQ(next, it.TotalFiles);
    // Asking for a folder number one past the last gives null.
    EXPECT_EQ(it.fGetOneFolderful(it.DirCount), nullptr);

    // The earlier folder wins a name found twice.
    EXPECT_EQ(it.FoundMatch(QStringLiteral("SAME.txt")), head + "/beta/same.txt");
    EXPECT_EQ(it.FoundMatch(QStringLiteral("nothing.txt")), QString());
    QStringList wild = it.FoundMatchesWildcarded(QStringLiteral("s*.txt"));
    wild.sort();
    EXPECT_EQ(wild, (QStringList{head + "/beta/same.txt", head + "/gamma/deep/same.txt"}));
}

TEST_F(IteratorTree, MasksAndFlagsChooseTheFiles)
{
    // Counts of the fixture tree: ten visible plain files (four in head, two each in Alpha, beta
    // and gamma/deep), three members in texts.zip, two archives and two hidden files. So
    // everything is 10 + 3 = 13, no zips is 10, zips as files is 10 + 2 = 12, zips both ways is
    // 15, and hidden too is 13 + 2 = 15.
    const struct {
        const char *what; const char *fileMask; const char *zipMask; const char *excludedFolders;
        const char *excludedExtensions; bool readZips; bool zipsAsFiles; bool hidden; qint64 total;
    } cases[] = {
        {"everything", "*.*", "*.*", "", "", true, false, false, 13},
        {"text files", "*.TXT", "*.txt", "", "", true, false, false, 9},
        {"no zips", "*.*", "*.*", "", "", false, false, false, 10},
        {"zips as files", "*.*", "*.*", "", "", false, true, false, 12},
        {"zips both ways", "*.*", "*.*", "", "", true, true, false, 15},
        {"hidden too", "*.*", "*.*", "", "", true, false, true, 15},
        {"folder left out", "*.*", "*.*", "gam*", "", true, false, false, 11},
        {"extensions left out", "*.*", "*.*", "", ".doc, htm", true, false, false, 11},
    };
    // *.TXT takes seven plain files whatever their case, and *.txt takes z1.txt and sub/z2.txt,
    // giving 9. gam* drops gamma/deep's two files, giving 11. ".doc, htm" drops a2.doc and
    // notes.htm with or without the dot, also 11.
    for (const auto &c : cases) {
        // A new iterator for each row, so no setting carries over from the previous row.
        TFileAndDirIterator it;
        it.HeadDir = head;
        it.IncludeSubFolders = true;
        it.FileMask = QString::fromLatin1(c.fileMask);
        it.ZipMask = QString::fromLatin1(c.zipMask);
        it.ExcludedFoldersMask = QString::fromLatin1(c.excludedFolders);
        it.ExcludedExtensions = QString::fromLatin1(c.excludedExtensions);
        it.ReadZipfiles = c.readZips;
        it.TreatZipsLikeAnyOtherFile = c.zipsAsFiles;
        it.AcceptHiddenFiles = c.hidden;
        it.IterateFindingFiles();
        EXPECT_EQ(it.TotalFiles, c.total) << c.what;
    }
}

TEST_F(IteratorTree, StopDuringHandOutAndEvents)
{
    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    it.IterateFindingFiles();
    int folderEvents = 0, fileEvents = 0, lastPercent = -1;
    it.OnProcessingAFolder = [&](const QString &, qint64, qint64, qint64) { ++folderEvents; };
    it.OnFilesProgress = [&](int p) { lastPercent = p; };
    // ZipEntry is positive exactly when the handed-out name is a zip member.
    it.OnProcessingAFile = [&](const QString &name, const TMySearchRec &rec) {
        EXPECT_EQ(rec.ZipEntry > 0, name.contains(QStringLiteral(".zip/")));
        if (++fileEvents == 3)
            it.Stop();
    };
    it.ProcessAllFilesFound();
    EXPECT_EQ(fileEvents, 3);
    // OnProcessingAFolder still fires once for each folder, even though the stop came earlier.
    EXPECT_EQ(folderEvents, it.DirCount);
    // Progress stops after three files. With 13 files that is 300 / 13 = 23.08, which rounds to
    // 23.
    EXPECT_EQ(lastPercent, int(std::lround(300.0 / double(it.TotalFiles))));
    // After a stop nothing more is handed out until the next walk.
    it.ProcessAllFilesFound();
    EXPECT_EQ(fileEvents, 3);
    // A new walk makes the hand-out possible again. This time all files go out and progress ends
    // at 100.
    it.IterateFindingFiles();
    fileEvents = 0;
    it.OnProcessingAFile = [&](const QString &, const TMySearchRec &) { ++fileEvents; };
    it.ProcessAllFilesFound();
    EXPECT_EQ(fileEvents, it.TotalFiles);
    EXPECT_EQ(lastPercent, 100);
}

TEST_F(IteratorTree, StopDuringTheWalkSkipsTheRestOfTheFolders)
{
    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    // All five folders are known before the first one is examined, so outOf is 5 on every call.
    it.OnDirExamining = [&](const QString &, qint64 n, qint64 outOf, qint64) {
        EXPECT_EQ(outOf, 5);
        if (n == 2)
            it.Stop();
    };
    bool done = false;
    it.OnDoneFileIterating = [&](qint64) { done = true; };
    it.IterateFindingFiles();
    EXPECT_TRUE(done);
    // ProcessingFiles is false once the walk has returned, even after a stop.
    EXPECT_FALSE(it.ProcessingFiles());
    // The folders found still count toward DirCount, but only the first two are read, as the null
    // lists below confirm.
    EXPECT_EQ(it.DirCount, 5);
    EXPECT_EQ(it.TotalFiles, 4 + 2);  // the head folder and Alpha
    for (qint64 i = 2; i < it.DirCount; ++i)
        EXPECT_EQ(it.fGetOneFolderful(i), nullptr);
}

// An error of the owner's handler reaches the owner, wherever in the walk
// the handler runs, and the done event still fires.
TEST_F(IteratorTree, OwnersErrorEndsTheWalkAndDoneEventFires)
{
    const auto fail = [] { throw std::runtime_error("handler failed"); };
    // Each entry throws from a different event of the walk: when a folder is found, when one is
    // examined, and on progress.
    const std::function<void(TFileAndDirIterator &)> handlers[] = {
        [&](TFileAndDirIterator &it) { it.OnFoundDir = [&](const QString &) { fail(); }; },
        [&](TFileAndDirIterator &it) {
            it.OnDirExamining = [&](const QString &, qint64, qint64, qint64) { fail(); };
        },
        [&](TFileAndDirIterator &it) { it.OnDirProgress = [&](qint64) { fail(); }; },
    };
    for (const auto &setHandler : handlers) {
        TFileAndDirIterator it;
        it.HeadDir = head;
        it.IncludeSubFolders = true;
        bool done = false;
        it.OnDoneFileIterating = [&](qint64) { done = true; };
        setHandler(it);
        // The handler's exception leaves IterateFindingFiles unchanged in type, and the done event
        // has already fired by then.
        EXPECT_THROW(it.IterateFindingFiles(), std::runtime_error);
        EXPECT_TRUE(done);
    }
}

TEST_F(IteratorTree, FavouritesRoundTripAndRefusals)
{
    // The favourites file records the tool that was current when it was saved. Reading it under
    // another tool is refused below.
    My_types::SetCurrentTool(My_types_mini::tt_glyphtally);
    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    it.FileMask = QStringLiteral("*.txt");
    it.DirMask = QStringLiteral("*a*");
    it.SortOrder = Perusedir::srsBySize;
    it.Favourites = QDir(qvtest::scratchDir()).filePath(QStringLiteral("favourite files.txt"));
    it.IterateFindingFiles();
    // Folder 1 loses its list before saving. The saved file must still record the folder, as an
    // empty one, so the counts read back match.
    it.FreeAFolderFul(1);  // a folder without a list is kept as an empty one
    ASSERT_TRUE(it.SaveFavourites());

    TFileAndDirIterator back;
    back.Favourites = it.Favourites;
    ASSERT_TRUE(back.ReadFavourites());
    EXPECT_EQ(back.HeadDir, it.HeadDir);
    EXPECT_EQ(back.FileMask, it.FileMask);
    EXPECT_EQ(back.DirMask, it.DirMask);
    EXPECT_EQ(back.SortOrder, it.SortOrder);
    EXPECT_TRUE(back.IncludeSubFolders);
    EXPECT_EQ(back.TotalFiles, it.TotalFiles);
    EXPECT_EQ(back.Dirs, it.Dirs);
    EXPECT_EQ(back.DirCount, it.DirCount);
    back.BuildDetailedList();
    it.BuildDetailedList();
    EXPECT_EQ(back.DetailedListOfAllFiles, it.DetailedListOfAllFiles);

    // Another tool's file is refused without an error.
    My_types::SetCurrentTool(My_types_mini::tt_tallyset);
    // A file from another tool gives false, not an exception.
    EXPECT_FALSE(back.ReadFavourites());
    My_types::SetCurrentTool(My_types_mini::tt_glyphtally);

    // Every cut-short copy and a count that claims too much raise an error
    // naming the file.
    QFile f(it.Favourites);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const QString damaged = QDir(qvtest::scratchDir()).filePath(QStringLiteral("damaged.txt"));
    back.Favourites = damaged;
    // Cuts at 4, 11, 18 and so on up to the full size. Every shorter copy must raise
    // EFileStuffError with a message ending in the file's path. A normal return is recorded as a
    // failure.
    for (qsizetype cut = 4; cut < whole.size(); cut += 7) {
        filetest::writeWholeFile(damaged, whole.left(cut));
        try {
            back.ReadFavourites();
            ADD_FAILURE() << "no error for a file cut at " << cut;
        } catch (const EFileStuffError &e) {
            EXPECT_TRUE(e.message().endsWith(damaged));
        }
    }
    QByteArray huge = whole;
    // Counts far larger than the file holds must be refused with an error.
    huge[7] = char(0x7F);  // total files
    huge.replace(11, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));  // head folder's length
    filetest::writeWholeFile(damaged, huge);
    EXPECT_THROW(back.ReadFavourites(), EFileStuffError);
    back.Favourites = QDir(qvtest::scratchDir()).filePath(QStringLiteral("missing.txt"));
    // A missing file raises an error, unlike a file from another tool.
    EXPECT_THROW(back.ReadFavourites(), EFileStuffError);
}

// A job asked for from an event handler while another job runs does nothing:
// clearing during the hand-out frees nothing under it, a second walk during
// the walk finds nothing twice; and the destructor frees without yielding.
TEST_F(IteratorTree, ASecondJobFromAHandlerIsTurnedAway)
{
    // Held by pointer so the destructor can run at a chosen moment through reset.
    auto it = std::make_unique<TFileAndDirIterator>();
    it->HeadDir = head;
    it->IncludeSubFolders = true;
    int examined = 0;
    bool asked = false;  // once: without the guard the call would recurse
    it->OnDirExamining = [&](const QString &, qint64, qint64, qint64) {
        ++examined;
        // exchange returns the old false only on the first call, so the nested walk is asked for
        // once.
        if (!std::exchange(asked, true))
            it->IterateFindingFiles();  // turned away: no folder is examined twice
    };
    it->IterateFindingFiles();
    // Five folders, each examined once: the nested walk examined none.
    EXPECT_EQ(examined, 5);
    const qint64 total = it->TotalFiles;
    ASSERT_GT(total, 0);

    qint64 handedOut = 0;
    it->OnProcessingAFile = [&](const QString &, const TMySearchRec &) {
        ++handedOut;
        // Inside the hand-out FoundMatch gives an empty string, yet Clear frees nothing. Every
        // file is still handed out, and afterwards all five folders remain and A.TXT is found.
        it->Clear();
        EXPECT_EQ(it->FoundMatch(QStringLiteral("a.txt")), QString());
    };
    it->ProcessAllFilesFound();
    EXPECT_EQ(handedOut, total);
    EXPECT_EQ(it->Dirs.size(), 5);
    EXPECT_EQ(it->FoundMatch(QStringLiteral("A.TXT")), head + QStringLiteral("/a.txt"));

    // Swaps the yield hook for a counter and resets the throttle, so any yield in the destructor
    // would be counted. The hook is restored straight after.
    const auto yield = Mykpsmall::AYieldProcessProc;
    int yields = 0;
    Mykpsmall::AYieldProcessProc = [&] { ++yields; };
    Mykpsmall::ResetYieldThrottle();
    it.reset();
    Mykpsmall::AYieldProcessProc = yield;
    EXPECT_EQ(yields, 0);
}

// The folder reader, asked to walk again from its own event while it walks,
// turns the call away (every folder is found once); reading the folder it
// just found is what owners do there, and works. A read inside a read (from
// the zip event) is turned away.
TEST_F(IteratorTree, ReaderCalledFromItsOwnEventIsTurnedAway)
{
    Perusedir::TPeruseDir reader(QStringLiteral("*.*"), QStringLiteral("*.*"), QStringLiteral("*.*"),
                                 QString(), QString(), true, false, false, false);
    QStringList found;
    bool asked = false;  // once: without the guard the calls would recurse
    qsizetype filesInFound = -1;
    // Fires for each sub-folder, not for the head folder. The first call asks for a nested walk,
    // which is turned away, and reads the folder just found, which succeeds.
    reader.OnFoundDir = [&](const QString &dir) {
        found << dir;
        if (!std::exchange(asked, true)) {
            reader.WalkSubFolders(head);
            filesInFound = reader.ReadFolder(dir).size();
        }
    };
    reader.WalkSubFolders(head);
    // The hidden .secret folder is not among those found.
    found.sort(Qt::CaseInsensitive);
    EXPECT_EQ(found, (QStringList{head + "/Alpha/", head + "/beta/", head + "/gamma/",
                                  head + "/gamma/deep/"}));
    EXPECT_GT(filesInFound, 0);

    qsizetype nestedRead = -1;
    // Fires while beta is read, because beta holds texts.zip. The nested ReadFolder returns an
    // empty list, and the outer read still returns beta's files.
    reader.OnZipReading = [&](const QString &, qint64, qint64) {
        if (nestedRead < 0)
            nestedRead = reader.ReadFolder(head).size();
    };
    EXPECT_FALSE(reader.ReadFolder(head + QStringLiteral("/beta")).isEmpty());
    EXPECT_EQ(nestedRead, 0);
}

TEST(IteratorNames, NamesThatAreNotUtf8AreReportedNotGarbled)
{
    // No name would open a file or folder whose name on disk is not UTF-8:
    // each is left out and reported once with its folder; the rest of the
    // walk hands out only names that open.
    const QString head = QDir(qvtest::scratchDir()).filePath(QStringLiteral("badnames"));
    ASSERT_TRUE(QDir().mkpath(head));
    const QByteArray h = QFile::encodeName(head);
    ASSERT_TRUE(filetest::writeWholeFile(head + QStringLiteral("/good.txt"), "text"));
    ASSERT_TRUE(filetest::writeWholeFile(head + QStringLiteral("/sub/inner.txt"), "text"));
    // Made through POSIX calls with raw bytes, because these names are not valid UTF-8 and a
    // QString could not spell them on disk.
    const int fd = ::open(QByteArray(h + "/bad\xFF\xFEname.txt").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A folder whose name is not valid UTF-8, with a file inside. Both must stay out of the walk.
    ASSERT_EQ(::mkdir(QByteArray(h + "/dir\xE9").constData(), 0755), 0);
    const int inside = ::open(QByteArray(h + "/dir\xE9/inside.txt").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(inside, 0);
    ::close(inside);

    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    QStringList reports;
    it.OnNamesSkipped = [&](const QString &folder, const QStringList &names) {
        reports << folder + u'|' + names.join(u',');
    };
    it.IterateFindingFiles();
    it.BuildDetailedList();
    const QString shownHead = head + u'/';
    // inside.txt is missing because its folder is skipped, not walked.
    EXPECT_EQ(it.DetailedListOfAllFiles,
              QStringList({shownHead + QStringLiteral("good.txt"), shownHead + QStringLiteral("sub/inner.txt")}));
    for (const QString &name : it.DetailedListOfAllFiles)
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    // Each invalid byte appears as one U+FFFD in the report, so two bytes give two replacement
    // characters.
    QStringList expected{shownHead + QStringLiteral("|bad\uFFFD\uFFFDname.txt"),
                         shownHead + QStringLiteral("|dir\uFFFD")};
    reports.sort();
    expected.sort();
    EXPECT_EQ(reports, expected);
    QStringList skipped = it.SkippedNames;
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({shownHead + QStringLiteral("bad\uFFFD\uFFFDname.txt"),
                                    shownHead + QStringLiteral("dir\uFFFD")}));
}

TEST(IteratorHead, ARelativeFolderIsTakenFromTheCurrentFolder)
{
    const QString base = QDir(qvtest::scratchDir()).filePath(QStringLiteral("relative"));
    QDir(base).removeRecursively();
    for (const char *f : {"many/one.txt", "many/two.txt", "many/sub/three.txt"})
        ASSERT_TRUE(filetest::writeWholeFile(base + u'/' + QString::fromLatin1(f), "text"));
    for (const bool sub : {false, true}) {
        SCOPED_TRACE(sub ? "with sub-folders" : "head only");
        // Set again on each pass, so the relative name "many" always resolves against base.
        QDir::setCurrent(base);
        TFileAndDirIterator it;
        it.HeadDir = QStringLiteral("many");
        it.IncludeSubFolders = sub;
        it.IterateFindingFiles();
        // The relative head becomes absolute with a trailing slash. HeadDirFiles stays 2 whether
        // or not sub-folders are read.
        EXPECT_EQ(it.HeadDir, base + QStringLiteral("/many/"));
        EXPECT_EQ(it.TotalFiles, sub ? 3 : 2);
        EXPECT_EQ(it.HeadDirFiles, 2);
    }
    QDir::setCurrent(qvtest::scratchDir());
}

// A walk leaves the program's current folder where it was: every later
// relative name, a second walk of the same folder included, means what it
// meant before.
TEST(IteratorHead, AWalkLeavesTheCurrentFolderAlone)
{
    const QString base = QDir(qvtest::scratchDir()).filePath(QStringLiteral("stay"));
    QDir(base).removeRecursively();
    for (const char *f : {"corpus/one.txt", "corpus/Sub1/two.txt", "corpus/Sub2/three.txt"})
        ASSERT_TRUE(filetest::writeWholeFile(base + u'/' + QString::fromLatin1(f), "text"));
    QDir::setCurrent(base);
    QStringList walks[2];
    for (QStringList &found : walks) {
        TFileAndDirIterator it;
        it.HeadDir = QStringLiteral("corpus");
        it.IncludeSubFolders = true;
        it.IterateFindingFiles();
        it.BuildDetailedList();
        found = it.DetailedListOfAllFiles;
        // The current folder must be unchanged after each walk. Otherwise the second walk's
        // relative "corpus" would resolve elsewhere.
        EXPECT_EQ(QDir::currentPath().toStdString(), base.toStdString());
    }
    EXPECT_EQ(walks[0].size(), 3);
    // Both walks give the same three files in the same order.
    EXPECT_EQ(walks[1].join(u'\n').toStdString(), walks[0].join(u'\n').toStdString());
    QDir::setCurrent(qvtest::scratchDir());
}

// A folder that cannot be read is named with the reason; the walk goes on.
TEST(IteratorFolders, AFolderThatCannotBeReadIsNamedWithTheReason)
{
    // Under the system temp folder and removed when tmp is destroyed.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/qvtest-closed-XXXXXX"));
    ASSERT_TRUE(tmp.isValid());
    const QString head = tmp.path() + QStringLiteral("/head");
    for (const char *f : {"open.txt", "closed/inner.txt", "closed/deeper/x.txt", "after/a.txt"})
        ASSERT_TRUE(filetest::writeWholeFile(head + u'/' + QString::fromLatin1(f), "text"));
    const QByteArray closed = QFile::encodeName(head + QStringLiteral("/closed"));
    // QTemporaryDir creates its folder readable by the owner only. 0755 lets the walk reach head
    // while nobody is in scope.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    // Mode 0: the folder cannot be listed, so it and everything under it stay unread.
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);

    TFileAndDirIterator it;
    it.HeadDir = head;
    it.IncludeSubFolders = true;
    QStringList reports;
    it.OnFolderUnreadable = [&](const QString &folder, const QString &problem) {
        reports << folder + u'|' + problem;
    };
    {
        // The walk runs only while nobody is in scope, which ends before permissions are restored.
        qvtest::NobodysRights nobody;
        it.IterateFindingFiles();
    }
    ::chmod(closed.constData(), 0755);
    EXPECT_EQ(reports, QStringList{head + QStringLiteral("/closed/|") +
                                   QString::fromLocal8Bit(std::strerror(EACCES))});
    // closed/deeper/x.txt is not reached because its parent cannot be read.
    EXPECT_EQ(it.TotalFiles, 2);  // open.txt and after/a.txt
}

TEST(IteratorSpecialFiles, APipeADeviceAndALinkToNothingAreReportedNeverRead)
{
    const QString head = QDir(qvtest::scratchDir()).filePath(QStringLiteral("specials"));
    QDir(head).removeRecursively();
    ASSERT_TRUE(filetest::writeWholeFile(head + QStringLiteral("/good.txt"), "text"));
    ASSERT_TRUE(filetest::writeWholeFile(head + QStringLiteral("/sub/inner.txt"), "text"));
    // A pipe whose name matches *.txt. Opening it for reading could block, so it must be reported,
    // not read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(head + QStringLiteral("/sub/pipe.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), head + QStringLiteral("/zero.txt")));
    ASSERT_TRUE(QFile::link(head + QStringLiteral("/gone"), head + QStringLiteral("/dangling.txt")));
    // A link to a folder is a folder of the walk, not a file left out; a
    // name the masks do not take is not the walk's to report.
    ASSERT_TRUE(QDir().mkpath(qvtest::scratchDir() + QStringLiteral("/specials-elsewhere")));
    // Points outside head with a .txt name, yet it is a folder, so it is not reported as a file
    // left out.
    ASSERT_TRUE(QFile::link(qvtest::scratchDir() + QStringLiteral("/specials-elsewhere"),
                            head + QStringLiteral("/folder.txt")));
    // Does not match *.txt, so it is not reported even though it is a pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(head + QStringLiteral("/pipe.dat")).constData(), 0600), 0);

    TFileAndDirIterator it;
    it.HeadDir = head;
    it.FileMask = QStringLiteral("*.txt");
    it.IncludeSubFolders = true;
    QStringList reports;
    it.OnFilesLeftOut = [&](const QString &folder, const QStringList &names) {
        QStringList sorted = names;
        sorted.sort();
        reports << folder + u'|' + sorted.join(u',');
    };
    it.IterateFindingFiles();
    it.BuildDetailedList();
    EXPECT_EQ(it.DetailedListOfAllFiles,
              QStringList({head + QStringLiteral("/good.txt"), head + QStringLiteral("/sub/inner.txt")}));
    reports.sort();
    // "head/sub/" sorts before "head/|" because 's' sorts before '|'.
    EXPECT_EQ(reports.join(u'\n'), head + QStringLiteral("/sub/|pipe.txt\n") + head +
                                      QStringLiteral("/|dangling.txt,zero.txt"));
    QStringList leftOut = it.LeftOutFiles;
    leftOut.sort();
    EXPECT_EQ(leftOut.join(u'\n'), QStringList({head + QStringLiteral("/dangling.txt"),
                                                 head + QStringLiteral("/sub/pipe.txt"),
                                                 head + QStringLiteral("/zero.txt")})
                                        .join(u'\n'));
    QDir::setCurrent(qvtest::scratchDir());
}
