#include "QV5_list_of_installable_files.h"

namespace QV5_list_of_installable_files {

using namespace QV5_installable_files_types;

const QList<installable_file_rec> &InstallableFiles()
{
    // Programs and libraries are listed for completeness; only the settings
    // kinds are ever copied into the user folder. Every settings file listed
    // here lies in share/quorvane.
    static const QList<installable_file_rec> table = {
        {QStringLiteral("quorvane"), fk_exe},
        {QStringLiteral("glyphtally"), fk_exe},
        {QStringLiteral("libVEDRIX5"), fk_dll},
        {QStringLiteral("libQV5GeneralRuntimePack"), fk_dll},
        {QStringLiteral("libQV5QuorvaneLemmatiser"), fk_dll},
        {QStringLiteral("libQV5UnicodeRoutinesPack"), fk_dll},
        {QStringLiteral("libQV5MyFileStuff"), fk_dll},
        {QStringLiteral("libQV5myElSplitter"), fk_dll},
        {QStringLiteral("libQV5MultipurposeGridpack3"), fk_dll},
        {QStringLiteral("quorvane"), fk_ini},
        {QStringLiteral("language_choices"), fk_ini},
        {QStringLiteral("select_within"), fk_ini},
        {QStringLiteral("select_between"), fk_ini},
        {QStringLiteral("sgmltrns"), fk_tag},
        {QStringLiteral("HTML"), fk_tag},
        {QStringLiteral("BNC"), fk_tag},
        {QStringLiteral("BNC World"), fk_tag},
    };
    return table;
}

}  // namespace QV5_list_of_installable_files
