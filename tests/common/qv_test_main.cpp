// Entry point of every test program: isolates the process from the real
// user's folders, starts an offscreen QApplication and runs GoogleTest.
// With QV_TEST_CORE_APPLICATION=1 it starts only a QCoreApplication, for a
// test that runs its own program again to check code meant for processes
// without a GUI.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "qvtest.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

// A test run on a desktop of its own shows its windows through Qt's X11
// platform, which asks the session bus (there is none) through libdbus;
// libdbus keeps what it allocated then for the life of the process, which
// the leak check of the sanitizer build would count as the test's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

std::string makeScratch()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    for (const char *sub : {"home", "home/Documents", "runtime", "config", "data", "cache"})
        std::filesystem::create_directories(tmpl + "/" + sub);
    // Other users reach into it as into a home folder of the usual mode, so
    // that what the tests open to them is open to them indeed.
    using std::filesystem::perms;
    std::filesystem::permissions(tmpl, perms::owner_all | perms::group_read | perms::group_exec |
                                           perms::others_read | perms::others_exec);
    std::filesystem::permissions(tmpl + "/runtime", std::filesystem::perms::owner_all);
    return tmpl;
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
    setenv("HOME", (scratch + "/home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (scratch + "/runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch + "/cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (scratch + "/home/Documents").c_str(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result;
    {
        std::unique_ptr<QCoreApplication> app;
        if (const char *core = getenv("QV_TEST_CORE_APPLICATION"); core && std::string(core) == "1")
            app = std::make_unique<QCoreApplication>(argc, argv);
        else
            app = std::make_unique<QApplication>(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        qvtest::EndOffice();
    }
    // A case that could not run here (GTEST_SKIP) is listed by name in the
    // summary above ("[  SKIPPED ]") and changes nothing else: the program
    // passes when no case failed, so a skip never hides the other cases.
    if (ownScratch && !getenv("QV_KEEP_SCRATCH")) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return result;
}
