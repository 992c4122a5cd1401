#pragma once
// The run-time translator of user-visible texts: ".lng" files in the
// "interfaces" folder of the user folder (UTF-8 text, one [section] per form
// plus one for resource strings, name=text lines). English is built in.
//
// A program's language files are named "<program>.<language>.lng". The
// language part is a Windows three-letter language abbreviation ("fra",
// "deu", "chs"...) or a locale id in decimal; "ntv" is the native language,
// English (United States, 1033), also built in.
//
// In a language file, "[<form object name>]" holds "<control object
// name>=<caption>" lines; "[ResourceStrings]" holds the program's texts by
// name. Qt's own texts (message box buttons, the file and print dialogs)
// come from the system's translations of Qt ("qtbase_<language>.qm").

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace qvlocalizer {

// The native language's locale.
constexpr int NativeLocale = 1033;

// The locale of a language part of a file name; 0 when unknown.
int LocaleOfLanguageCode(const QString &code);
// The primary language of a locale (its low ten bits).
constexpr int PrimaryLanguage(int locale) { return locale & 0x3FF; }

// A text a program sets from code: its name in a language file's
// [ResourceStrings] section and its built-in English. Each is an entry of
// the suite's one table (qvresourcestrings.h), never written at the place
// that shows it.
struct TResourceString {
    const char *name;
    QStringView builtIn;
};

class TKLocalizerOnFly {
public:
    // Reads the languages on offer to the program: its language files in
    // folder, whatever they are (a pipe, a folder or a link to nothing too,
    // so that choosing it says why it cannot be used). A missing folder offers
    // none. The current language becomes the native one.
    void Init(const QString &folder, const QString &program);

    // The language codes on offer ("ntv", "fra", ...), in file-name order,
    // and their locales.
    QStringList Languages() const { return FLanguages; }
    QList<int> Locales() const { return FLocales; }
    int LanguageCount() const { return int(FLanguages.size()); }
    QString Folder() const { return FFolder; }
    // The name of the language on offer at index, in that language
    // ("Deutsch" for "deu", "Français" for "fra"); the file's language part
    // when its locale is not known.
    QString LanguageName(int index) const;
    // The position of a locale among the languages on offer, or -1.
    int IndexOfLocale(int locale) const { return int(FLocales.indexOf(locale)); }

    // The locale of the current language.
    int CurrentLocale() const { return FCurrentLocale; }
    // Switches to a language on offer: reads its file (a regular file of at
    // most qvplatform::SettingsFileMaxBytes, UTF-8 text without control
    // characters but TAB, CR and FF) and calls OnLangSwitch. False (and
    // nothing changed) when the locale is not on offer or its file cannot
    // be read or is not such text (empty, UTF-16, another encoding);
    // then ReadProblem names the file and why.
    bool SwitchToLocale(int locale);
    // The file a language on offer is read from.
    QString LanguageFileName(int index) const;
    // The file a locale's language is read from, or would be when it is not
    // on offer: "<program>.<abbreviation>.lng" (the locale in decimal when
    // it has no abbreviation) in the folder.
    QString LanguageFileNameFor(int locale) const;
    // Why the last SwitchToLocale could not read its file: the file and the
    // reason in words that follow its name; empty when it could.
    struct TReadProblem {
        QString fileName, why;
    };
    TReadProblem ReadProblem() const { return FReadProblem; }

    // A caption of the current language: the control's text in the form's
    // section; empty when the language has none.
    QString FormCaption(const QString &form, const QString &control) const;
    // A resource string of the current language, or its built-in text.
    QString ResourceString(const TResourceString &text) const;

    // Whether forms of loaded packages are translated too.
    bool TranslatePackages = false;

    // Called after the interface language has been switched.
    std::function<void()> OnLangSwitch;

private:
    QString FFolder, FProgram;
    QStringList FLanguages;
    QList<int> FLocales;
    int FCurrentLocale = NativeLocale;
    TReadProblem FReadProblem;
    // section (lower case) -> name -> text
    QHash<QString, QHash<QString, QString>> FTexts;
};

// The program's one localizer.
TKLocalizerOnFly &Localizer();

// A text a program sets from code, in the current interface language: the
// language file's resource string of that name, else the built-in English.
QString Text(const TResourceString &text);

}  // namespace qvlocalizer
