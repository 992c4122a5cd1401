#pragma once
// The run-time translator of user-visible texts: ".lng" files in the
// "interfaces" folder of the user folder (UTF-8 text, one [section] per form
// plus one for resource strings, name=text lines). English is built in.
//
// So far it knows which languages are on offer and which one is chosen;
// translating forms comes with the language settings.

#include <QString>
#include <QStringList>

#include <functional>

namespace qvlocalizer {

class TKLocalizerOnFly {
public:
    // Reads the languages on offer to the program: its language files in
    // folder are named "<program>.<language>.lng", the language "ntv" being
    // the native one (English, also built in). A missing folder offers none.
    void Init(const QString &folder, const QString &program);

    // The language codes on offer ("ntv", "fra", ...), in file-name order.
    QStringList Languages() const { return FLanguages; }
    int LanguageCount() const { return int(FLanguages.size()); }
    QString Folder() const { return FFolder; }

    // Whether forms of loaded packages are translated too.
    bool TranslatePackages = false;

    // Called after the interface language has been switched.
    std::function<void()> OnLangSwitch;

private:
    QString FFolder;
    QStringList FLanguages;
};

// The program's one localizer.
TKLocalizerOnFly &Localizer();

}  // namespace qvlocalizer
