// Entry point of every test program: isolates the process from the real
// user's folders, gives each test a home of its own, starts an offscreen
// QApplication and runs GoogleTest.
// With QV_TEST_CORE_APPLICATION=1 it starts only a QCoreApplication, for a
// test that runs its own program again to check code meant for processes
// without a GUI.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "qvtest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// A test run on a desktop of its own shows its windows through Qt's X11
// platform, which asks the session bus (there is none) through libdbus;
// libdbus keeps what it allocated then for the life of the process, which
// the leak check of the sanitizer build would count as the test's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The folders of a home: HOME, its documents folder, and the XDG config,
// data and cache folders, made in at. Other users reach into at as into a
// home folder of the usual mode, so that what the tests open to them is
// open to them indeed.
void makeHome(const std::string &at)
{
    for (const char *sub : {"home", "home/Documents", "config", "data", "cache"})
        std::filesystem::create_directories(at + "/" + sub);
    using std::filesystem::perms;
    std::filesystem::permissions(at, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                         perms::others_exec);
}

// The environment that names the home made in at.
void useHome(const std::string &at)
{
    setenv("HOME", (at + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (at + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (at + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (at + "/cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (at + "/home/Documents").c_str(), 1);
}

std::string makeScratch()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    makeHome(tmpl);
    std::filesystem::create_directories(tmpl + "/runtime");
    std::filesystem::permissions(tmpl + "/runtime", std::filesystem::perms::owner_all);
    return tmpl;
}

// Each test runs in a home of its own (scratch/tests/<n>), made when it
// starts: what one test makes, removes or closes there (its documents
// folder, the modes of its home) is never what the next one finds. The
// run-time folder stays the process's: the shared state and the programs'
// sockets live there for the life of the process. A home is kept until the
// process ends, for a program a test started that outlives it.
class HomeOfItsOwn : public ::testing::EmptyTestEventListener
{
public:
    explicit HomeOfItsOwn(std::string scratch) : scratch_(std::move(scratch)) {}

    void OnTestStart(const ::testing::TestInfo &) override
    {
        const std::string at = scratch_ + "/tests/" + std::to_string(++started_);
        makeHome(at);
        useHome(at);
    }
    // Between tests (and in the environments' tear-down) the process's own.
    void OnTestEnd(const ::testing::TestInfo &) override { useHome(scratch_); }

private:
    std::string scratch_;
    int started_ = 0;
};

// Removes path and all it holds, folders a test closed (mode 000, no
// search permission) included; a link is removed, never followed.
void removeTree(const std::string &path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.c_str());
        return;
    }
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(path.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    for (const std::string &name : names)
        removeTree(path + "/" + name);
    ::rmdir(path.c_str());
}

// A death test's child ("threadsafe" style) runs the program again: it
// works in its parent's scratch folder, which the parent removes.
bool isDeathTestChild(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *parentScratch = getenv("QV_TEST_SCRATCH");
    const bool ownScratch = !(parentScratch && isDeathTestChild(argc, argv));
    const std::string scratch = ownScratch ? makeScratch() : std::string(parentScratch);
    setenv("QV_TEST_SCRATCH", scratch.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (scratch + "/runtime").c_str(), 1);
    // A death test's child keeps the home of the test that runs it, which
    // it was started in.
    if (ownScratch)
        useHome(scratch);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // What the tests make is made under the usual umask, whatever the
    // runner's: under umask 002, a user whose primary group others share
    // would open the tests' folders to that group. A test of another umask
    // sets it itself.
    ::umask(022);

    int result;
    {
        std::unique_ptr<QCoreApplication> app;
        if (const char *core = getenv("QV_TEST_CORE_APPLICATION"); core && std::string(core) == "1")
            app = std::make_unique<QCoreApplication>(argc, argv);
        else
            app = std::make_unique<QApplication>(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        if (ownScratch)
            ::testing::UnitTest::GetInstance()->listeners().Append(new HomeOfItsOwn(scratch));
        result = RUN_ALL_TESTS();
        qvtest::EndOffice();
    }
    // A case that could not run here (GTEST_SKIP) is listed by name in the
    // summary above ("[  SKIPPED ]") and changes nothing else: the program
    // passes when no case failed, so a skip never hides the other cases.
    if (ownScratch && !getenv("QV_KEEP_SCRATCH"))
        removeTree(scratch);
    return result;
}
