// libFuzzer harness over the interface language files ("<program>.<language>.lng"
// in the interfaces folder): any input is offered as a language, switched
// to (or refused with its reason), and asked for captions and texts, as the
// programs ask.
//
// Seeds: the suite writes no language files, so the seeds are such files
// as translators write them, in UTF-8 with and without its signature.

#include "fuzz_common.h"

#include "qvresourcestrings.h"

#include <QDir>

using qvlocalizer::TKLocalizerOnFly;

namespace {

const QString kProgram = QStringLiteral("quorvane");

QString folder() { return qvfuzz::Scratch() + QStringLiteral("/interfaces"); }
QString fileName() { return folder() + u'/' + kProgram + QStringLiteral(".fra.lng"); }

const QString kFrench = QStringLiteral(
    "; interface in French\r\n[TFormShellMain]\r\nButtonClose=&Fermer\r\nLabelTexts = Textes choisis \r\n"
    "[ResourceStrings]\r\n_QVFailedToSave=Échec de l'enregistrement de %1\r\n_QVNotThere=\r\n"
    "[TFormSettings]\r\nTabGeneral=Général=oui\r\n[Odd=]\r\n=no name\r\n");

void writeSeeds(const QString &seeds)
{
    qvfuzz::WriteFile(seeds + QStringLiteral("/fra.lng"), kFrench.toUtf8());
    qvfuzz::WriteFile(seeds + QStringLiteral("/fra-signed.lng"), "\xEF\xBB\xBF" + kFrench.toUtf8());
}

// The languages on offer are listed once, from the folder with the file.
TKLocalizerOnFly &localizer()
{
    static TKLocalizerOnFly localizer;
    return localizer;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    QDir().mkpath(folder());
    qvfuzz::WriteFile(fileName(), kFrench.toUtf8());
    localizer().Init(folder(), kProgram);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    const int french = qvlocalizer::LocaleOfLanguageCode(QStringLiteral("fra"));
    // The file is there and readable: a refusal is of its text (not UTF-8,
    // empty) and says so.
    if (!localizer().SwitchToLocale(french)) {
        if (localizer().ReadProblem().why.isEmpty())
            std::abort();
        return 0;
    }
    (void)localizer().FormCaption(QStringLiteral("TFormShellMain"), QStringLiteral("ButtonClose"));
    (void)localizer().FormCaption(QStringLiteral("tformsettings"), QStringLiteral("TabGeneral"));
    (void)localizer().ResourceString(qvresourcestrings::_QVFailedToSave);
    return 0;
}
