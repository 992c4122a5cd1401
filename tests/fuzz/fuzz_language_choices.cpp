// libFuzzer harness over the user's language choices ("language_choices.ini"):
// any input must load as some list of languages, never crash.
//
// Seeds: system and user-defined languages saved by our writer.

#include "fuzz_common.h"

#include "Inifileu2.h"
#include "favourite_lang_unit.h"

using favourite_lang_unit::TFavouriteLangs;

namespace {

// A few system languages; the program passes every language it knows.
const QStringList kSystemLanguages = {QStringLiteral("English"), QStringLiteral("French"),
                                      QStringLiteral("German"), QStringLiteral("Greek"),
                                      QStringLiteral("Japanese"), QStringLiteral("Russian")};

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/language_choices.ini"); }

void writeSeeds(const QString &seeds)
{
    // The languages as a user's file names them, then saved by our writer.
    Inifileu2::TMyMemIniFile ini(fileName());
    ini.SetStrings({QStringLiteral("[Custom Language 1]"), QStringLiteral("language name=Anglo-Saxon"),
                    QStringLiteral("Windows codepage=1250"), QStringLiteral("preference=main language"),
                    QStringLiteral("extra ANSI symbols within a word='-{CHR(9)}"),
                    QStringLiteral("ANSI lower case accents=éàþ"), QStringLiteral("font size=12"),
                    QStringLiteral("[English]"), QStringLiteral("language name=English"),
                    QStringLiteral("sort as in=2057"), QStringLiteral("[Greek]"),
                    QStringLiteral("language name=Greek"), QStringLiteral("Windows codepage=1253")});
    if (!ini.UpdateFile())
        std::abort();
    TFavouriteLangs languages;
    if (!languages.ReadAllFavouritesFromFile(fileName(), kSystemLanguages) || languages.Count() != 3 ||
        !languages.SaveAllFavouritesToFile(fileName()))
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("language_choices.ini"));
}

}  // namespace

QV_FUZZ_START(writeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    TFavouriteLangs languages;
    if (languages.ReadAllFavouritesFromFile(fileName(), kSystemLanguages))
        for (int i = 0; i < languages.Count(); ++i) {
            (void)languages.GetLangDetails(i);
            (void)languages.GetPreference(i);
        }
    return 0;
}
