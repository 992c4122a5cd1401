#pragma once
// The table of files an installation of the suite provides, in order.

#include "QV5_installable_files_types.h"

#include <QList>

namespace QV5_list_of_installable_files {

// Every row, in table order (size -1 and version 0 at start).
const QList<QV5_installable_files_types::installable_file_rec> &InstallableFiles();

}  // namespace QV5_list_of_installable_files
