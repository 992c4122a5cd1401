// The folder listing benchmark's side of ours as a whole process, so that
// it is timed as its peer (ls) is, start-up included:
//
//   folder_listing_driver <folder> <files>
//
// lists the folder's *.txt files as the chooser shows them (names, sizes,
// dates, types, sorted by name); fails unless it lists <files> of them.

#include "allfiles_in_folderU.h"
#include "bench_driver.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchdriver::run(
        app.arguments(), "folder_listing_driver <folder> <files>",
        [](const QStringList &args) { return args.size() == 3; },
        [](const QStringList &args) {
            allfiles_in_folderU::TFileWideStringList list;
            allfiles_in_folderU::ListFolder(args[1], QStringLiteral("*.txt"), 7, list, false,
                                            allfiles_in_folderU::win_sort_nome);
            return list.Count() == args[2].toLongLong();
        });
}
