#include "qvlocalizer.h"

#include "qvcodepages.h"
#include "qvlocales.h"
#include "qvreadfile.h"
#include "qvresourcestrings.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace qvlocalizer {

namespace {

struct LanguageCode {
    const char *code;
    int locale;
};
// Windows' three-letter abbreviations of the interface languages.
constexpr LanguageCode kCodes[] = {
    {"ntv", NativeLocale}, {"enu", 1033}, {"eng", 2057}, {"fra", 1036}, {"deu", 1031},
    {"esp", 1034}, {"esn", 3082}, {"ita", 1040}, {"ptb", 1046}, {"ptg", 2070},
    {"nld", 1043}, {"plk", 1045}, {"rus", 1049}, {"chs", 2052}, {"cht", 1028},
    {"jpn", 1041}, {"kor", 1042}, {"ara", 1025}, {"trk", 1055}, {"ell", 1032},
    {"csy", 1029}, {"sve", 1053}, {"fin", 1035}, {"dan", 1030}, {"nor", 1044},
};

// The text of a language file, which is UTF-8 (with or without its
// signature); empty with the reason when the bytes are something else.
QString languageFileText(QByteArrayView bytes, QString &why)
{
    namespace RS = qvresourcestrings;
    if (bytes.isEmpty()) {
        why = Text(RS::_QVIsEmpty);
        return {};
    }
    qvcodepages::TextEncoding encoding = qvcodepages::TextEncoding::Ansi;
    const int signature = qvcodepages::TextSignature(bytes.data(), bytes.size(), &encoding);
    if (encoding == qvcodepages::TextEncoding::Utf16LE ||
        encoding == qvcodepages::TextEncoding::Utf16BE ||
        (signature == 0 && qvcodepages::IsTextUnicode(bytes.data(), bytes.size()))) {
        why = Text(RS::_QVUTF16NotUTF8);
        return {};
    }
    bytes = bytes.sliced(signature);
    // The first line that is not UTF-8, or holds a control character, is named.
    qsizetype line = 1;
    for (qsizetype start = 0; start <= bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView part = bytes.sliced(start, end - start);
        if (!part.isValidUtf8()) {
            why = Text(RS::_QVNotUTF8Text).arg(line);
            return {};
        }
        for (const char c : part)
            if (uchar(c) < 0x20 && c != '\t' && c != '\r' && c != '\f') {
                why = Text(RS::_QVNotTextControlCharacter).arg(line);
                return {};
            }
        start = end + 1;
    }
    return QString::fromUtf8(bytes);
}

// Qt's own texts (the buttons of a message box, the file and print
// dialogs) in the interface language, from the system's translations of Qt;
// Qt's built-in English for the native language or where the system has
// none.
void useQtTranslations(int locale)
{
    static QPointer<QTranslator> translator;
    if (!QCoreApplication::instance())
        return;
    if (!translator)
        translator = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(translator);
    if (locale == NativeLocale)
        return;
    const QString name = qvplatform::LocaleNameFromLCID(std::uint32_t(locale));
    if (!name.isEmpty() &&
        translator->load(QLocale(name), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

}  // namespace

int LocaleOfLanguageCode(const QString &code)
{
    for (const LanguageCode &c : kCodes)
        if (code.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return c.locale;
    bool ok = false;
    const int locale = code.toInt(&ok);
    return ok && locale > 0 ? locale : 0;
}

void TKLocalizerOnFly::Init(const QString &folder, const QString &program)
{
    FFolder = folder;
    FProgram = program;
    FLanguages.clear();
    FLocales.clear();
    FTexts.clear();
    FCurrentLocale = NativeLocale;
    const QString prefix = program + u'.';
    const QStringList files = QDir(folder).entryList(
        {prefix + QStringLiteral("*.lng")},
        QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &file : files) {
        // "<program>.<language>.lng": the language is what lies between.
        const QString language = file.mid(prefix.size()).chopped(4);
        if (!language.isEmpty() && !language.contains(u'.')) {
            FLanguages.append(language);
            FLocales.append(LocaleOfLanguageCode(language));
        }
    }
}

QString TKLocalizerOnFly::LanguageName(int index) const
{
    const QString code = FLanguages.value(index);
    const QString name = qvplatform::LocaleNameFromLCID(std::uint32_t(FLocales.value(index)));
    if (name.isEmpty())
        return code;
    const QLocale locale(name);
    QString language = locale.nativeLanguageName();
    if (locale.language() == QLocale::C || language.isEmpty())
        return code;
    language[0] = language[0].toUpper();
    return language;
}

bool TKLocalizerOnFly::SwitchToLocale(int locale)
{
    const int index = IndexOfLocale(locale);
    FReadProblem = {};
    if (index < 0 || locale == 0)
        return false;
    QHash<QString, QHash<QString, QString>> texts;
    if (locale != NativeLocale) {
        // Bounded as every file read at start: a huge file or a link to a
        // device is refused, and the language stays as it was.
        const QString fileName = LanguageFileName(index);
        QByteArray bytes;
        QString why;
        switch (qvplatform::ReadFileBytes(fileName, qvplatform::SettingsFileMaxBytes, bytes, &why)) {
        case qvplatform::TReadOutcome::Read: break;
        case qvplatform::TReadOutcome::Missing:
            FReadProblem = {fileName, Text(qvresourcestrings::_QVNotThere)};
            return false;
        case qvplatform::TReadOutcome::Refused:
            FReadProblem = {fileName, why};
            return false;
        }
        const QString text = languageFileText(bytes, why);
        if (!why.isEmpty()) {
            FReadProblem = {fileName, why};
            return false;
        }
        QString section;
        for (const QString &raw : text.split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']') && !line.contains(u'=')) {
                section = line.mid(1, line.size() - 2).toLower();
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && !section.isEmpty())
                texts[section].insert(line.left(eq).trimmed(), line.mid(eq + 1));
        }
    }
    FTexts = std::move(texts);
    FCurrentLocale = locale;
    useQtTranslations(locale);
    if (OnLangSwitch)
        OnLangSwitch();
    return true;
}

QString TKLocalizerOnFly::LanguageFileName(int index) const
{
    return FFolder + u'/' + FProgram + u'.' + FLanguages.value(index) + QStringLiteral(".lng");
}

QString TKLocalizerOnFly::LanguageFileNameFor(int locale) const
{
    if (const int index = IndexOfLocale(locale); index >= 0)
        return LanguageFileName(index);
    QString code = QString::number(locale);
    for (const LanguageCode &c : kCodes)
        if (c.locale == locale && QLatin1String(c.code) != QLatin1String("ntv")) {
            code = QLatin1String(c.code);
            break;
        }
    return FFolder + u'/' + FProgram + u'.' + code + QStringLiteral(".lng");
}

QString TKLocalizerOnFly::FormCaption(const QString &form, const QString &control) const
{
    return FTexts.value(form.toLower()).value(control);
}

QString TKLocalizerOnFly::ResourceString(const TResourceString &text) const
{
    // Asked at every paint of some texts: while the language has no
    // resource strings (the native one never has), no string is made; the
    // built-in text is used where it lies.
    const auto strings = FTexts.constFind(QStringLiteral("resourcestrings"));
    if (strings != FTexts.constEnd()) {
        const QString translated = strings->value(QString::fromLatin1(text.name));
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromRawData(text.builtIn.data(), text.builtIn.size());
}

TKLocalizerOnFly &Localizer()
{
    static TKLocalizerOnFly localizer;
    return localizer;
}

QString Text(const TResourceString &text)
{
    return Localizer().ResourceString(text);
}

}  // namespace qvlocalizer
