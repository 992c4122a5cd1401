// The Settings window offscreen: made and shown with each of the General and
// Folders pages displayed (the first show a user waits for), and OK with
// "Save" (every opened page applied, the settings file written, the main
// window told). Targets: first show under 150 ms, OK with Save under 50 ms.
// Also the user folder judged as OK judges it, in a folder a group of
// others may write to, a small one and one of 2,000 members, reached by
// others or inside a folder that lets nobody but its owner through.

#include "bench_private_folders.h"

#include "Mykpsmall.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "quorvane_settings_form_displayU.h"
#include "settings_page_registry.h"
#include "user_folder_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace quorvane_settings_form_displayU;
using namespace settings_page_registry;

void showPages(TFormSettings *w)
{
    w->ShowOnPage(PageGeneral, 3, true);
    w->ShowPage(PageFolders);
    QApplication::processEvents();
}

void BM_SettingsWindowFirstShow(benchmark::State &state)
{
    for (auto _ : state) {
        auto *w = new TFormSettings;
        FormSettings = w;
        showPages(w);
        state.PauseTiming();
        if (!w->Page(PageGeneral) || !w->Page(PageFolders))
            state.SkipWithError("a page was not made");
        delete w;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWindowFirstShow)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_SettingsWindowOkWithSave(benchmark::State &state)
{
    TFormSettings *w = CreateSettingsForm(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        showPages(w);
        w->SaveDefaultsCheckBox->setChecked(true);
        state.ResumeTiming();
        if (!w->ApplySettings()) {
            state.SkipWithError("OK refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWindowOkWithSave)->Iterations(200)->Unit(benchmark::kMillisecond);

// The user folder judged in a folder that a group of others may write to
// (refused, named with a few of its members): state.range(0) members, and
// with state.range(1) the user and group lists learned afresh for each
// judgment, as at a start, else once for all (judging many entries in one
// start). With state.range(2) the folder above lets nobody but its owner
// through (a home of mode 0700 holding a documents folder its group may
// write to): the folder is accepted, whoever is in the group. The group and
// its members are listed over the system's lists in a mount namespace of
// the process's own, which takes root.
void BM_UserFolderInAFolderAGroupMayWrite(benchmark::State &state)
{
    const int members = int(state.range(0));
    const bool afresh = state.range(1) != 0;
    const bool closedAbove = state.range(2) != 0;
    static const bool ownNamespace = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                                     ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!ownNamespace) {
        state.SkipWithError("listing a group of others takes root and a mount namespace");
        return;
    }
    QTemporaryDir dir;
    // Others reach into it, as into a home folder of the usual mode, or
    // nobody but its owner does.
    ::chmod(QFile::encodeName(dir.path()).constData(), closedAbove ? 0700 : 0755);
    const auto listed = [&](const char *system, const QByteArray &added) {
        QFile in(QString::fromLatin1(system)), out(dir.filePath(QFileInfo(in).fileName()));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return QByteArray();
        out.write(in.readAll() + added);
        return QFile::encodeName(out.fileName());
    };
    QByteArray users, names;
    for (int i = 1; i <= members; ++i) {
        const QByteArray name = "qvm" + QByteArray::number(i);
        users += name + ":x:" + QByteArray::number(5000 + i) + ':' + QByteArray::number(5000 + i) +
                 "::/nonexistent:/usr/sbin/nologin\n";
        names += (names.isEmpty() ? "" : ",") + name;
    }
    const QByteArray passwd = listed("/etc/passwd", users), group = listed("/etc/group", "qvbig:x:4400:" + names + '\n');
    if (passwd.isEmpty() || group.isEmpty() || ::mount(passwd.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(group.constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) {
        state.SkipWithError("the lists could not be bound over the system's");
        return;
    }
    const QString shared = dir.filePath(QStringLiteral("shared")), folder = shared + QStringLiteral("/qv");
    QDir().mkpath(folder);
    ::chown(QFile::encodeName(shared).constData(), uid_t(-1), 4400);
    ::chmod(QFile::encodeName(shared).constData(), 0775);
    long long stamp = 0;
    for (auto _ : state) {
        if (afresh) {
            // A list changed since the last judgment is learned again.
            state.PauseTiming();
            const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
            ::utimensat(AT_FDCWD, group.constData(), times, 0);
            state.ResumeTiming();
        }
        QString why;
        if (user_folder_utils::IsUsableUserFolder(folder, &why) != closedAbove) {
            state.SkipWithError(closedAbove ? "the folder was refused" : "the folder was not refused");
            break;
        }
        benchmark::DoNotOptimize(why);
    }
    ::umount2("/etc/group", MNT_DETACH);
    ::umount2("/etc/passwd", MNT_DETACH);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserFolderInAFolderAGroupMayWrite)
    ->ArgNames({"members", "afresh", "closedabove"})
    ->Args({2, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2000, 1, 0})
    ->Args({2, 0, 1})
    ->Args({2000, 0, 1})
    ->Args({2, 1, 1})
    ->Args({2000, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    UsePrivateFolders(dir.path());
    QApplication app(argc, argv);
    if (!VEDRIX5::SetupVedrixSharing(3))
        return 1;
    user_folder_utils::EstablishUserFolder();
    Shellvar::settings_ini_name = Shellvar::SettingsIniFileName();
    // "Saved" boxes are answered at once.
    Mykpsmall::MsgDlgHook = [](const QString &, const QString &, unsigned) { return int(Mykpsmall::mrOK); };
    RegisterAllSettingsPages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VEDRIX5::CloseVedrixSharing();
    return 0;
}
