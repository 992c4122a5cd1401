// libFuzzer harness over the history file ("history_list.txt" in the user
// folder): any input must load as a history, the window place within its
// bounds, never crash.
//
// Seeds: histories saved by our writer naming results files that exist, with
// and without the window place and the view style.

#include "fuzz_common.h"

#include "VEDRIX5.h"
#include "history_list.h"

#include <QDir>

namespace {

const QSize kWorkArea(1920, 1080);
constexpr int kPixelsPerInch = 96;

QString userFolder() { return qvfuzz::Scratch() + QStringLiteral("/user"); }

void writeSeeds(const QString &seeds)
{
    QDir().mkpath(userFolder());
    std::array<QStringList, history_list::HistoryKindCount> lists;
    for (const char *name : {"concordance.sft", "words ü.prm", "list.tly", "other.dat", "again.sft"}) {
        const QString file = userFolder() + u'/' + QString::fromUtf8(name);
        qvfuzz::WriteFile(file, "x");
        lists[history_list::HistoryKindFor(u'.' + QFileInfo(file).suffix())].append(file);
    }
    VEDRIX5::SetRememberQVPosition(true);
    if (!history_list::SaveHistoryList(userFolder(), lists, QRect(10, 20, 800, 600), 2))
        std::abort();
    const history_list::THistoryData back =
        history_list::ReadHistoryFile(history_list::HistoryFileName(userFolder()), true, kWorkArea, kPixelsPerInch);
    if (!back.placement || back.viewStyle != 2 || back.lists != lists)
        std::abort();  // our reader takes what our writer wrote
    qvfuzz::CopySeed(history_list::HistoryFileName(userFolder()), seeds, QStringLiteral("history-full.txt"));
    VEDRIX5::SetRememberQVPosition(false);
    if (!history_list::SaveHistoryList(userFolder(), lists, QRect(), std::nullopt))
        std::abort();
    qvfuzz::CopySeed(history_list::HistoryFileName(userFolder()), seeds, QStringLiteral("history-plain.txt"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    QDir().mkpath(userFolder());
    VEDRIX5::SetRememberQVPosition(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = history_list::HistoryFileName(userFolder());
    if (!qvfuzz::WriteFile(name, data, size))
        return 0;
    const history_list::THistoryData read = history_list::ReadHistoryFile(name, true, kWorkArea, kPixelsPerInch);
    if (read.placement && read.placement->width && *read.placement->width > kWorkArea.width())
        std::abort();  // the place is bounded to the work area
    (void)history_list::LoadHistoryList(userFolder(), kWorkArea, kPixelsPerInch);
    return 0;
}
