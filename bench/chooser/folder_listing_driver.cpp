// The folder listing benchmark's side of ours as a whole process, so that
// it is timed as its peer (ls) is, start-up included:
//
//   folder_listing_driver <folder> <files>
//
// lists the folder's *.txt files as the chooser shows them (names, sizes,
// dates, types, sorted by name); fails unless it lists <files> of them.

#include "allfiles_in_folderU.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: folder_listing_driver <folder> <files>\n");
        return 2;
    }
    allfiles_in_folderU::TFileWideStringList list;
    allfiles_in_folderU::ListFolder(args[1], QStringLiteral("*.txt"), 7, list, false,
                                    allfiles_in_folderU::win_sort_nome);
    return list.Count() == args[2].toLongLong() ? 0 : 1;
}
