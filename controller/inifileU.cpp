#include "inifileU.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "colour_utils.h"
#include "customise_menuU.h"
#include "fixed_text.h"
#include "language_detailsU.h"
#include "inifile_Consts.h"
#include "myTagSwapLists.h"
#include "myVersionInfo.h"
#include "qvane_minimal.h"
#include "tool_data_module.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>

namespace inifileU {

QString tag_file_name;
bool autoload_tag_file = false;
QString tags_to_exclude_file_name;
bool autoload_tags_to_exclude = false;
QString tags_to_translate_file_name;
bool autoload_tags_to_translate = false;
bool show_help_automatically = false;
favourite_lang_unit::TFavouriteLangs *favourite_languages = nullptr;
bool favourites_read_ok = false;

using Inifileu2::TMyMemIniFile;

namespace {

QString userFolder() { return VEDRIX5::GetUserReadWriteDir(); }

template <typename Field, size_t N>
QString fieldText(const Field (&field)[N])
{
    return fixed_text::Read(field, int(N));
}

template <typename Field, size_t N>
void setField(Field (&field)[N], const QString &text)
{
    fixed_text::Write(field, int(N), text);
}

// A number of any kind read into a narrower field keeps to the field's range.
template <typename T>
T clamped(int value)
{
    return T(std::clamp<qint64>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The stored words of the update-check frequencies, canonical English.
// Translated words (an older file) are accepted on reading.
const QString kNever = QStringLiteral("never");
const QString kWeekly = QStringLiteral("weekly");
const QString kMonthly = QStringLiteral("monthly");

int frequencyFromWord(const QString &word)
{
    const QString w = word.trimmed();
    if (w.compare(kNever, Qt::CaseInsensitive) == 0 ||
        w.compare(QCoreApplication::translate("inifileU", "never"), Qt::CaseInsensitive) == 0)
        return 0;
    if (w.compare(kWeekly, Qt::CaseInsensitive) == 0 ||
        w.compare(QCoreApplication::translate("inifileU", "weekly"), Qt::CaseInsensitive) == 0)
        return 1;
    return 2;
}

QString wordFromFrequency(int frequency)
{
    return frequency == 0 ? kNever : frequency == 1 ? kWeekly : kMonthly;
}

// ---- sections ----------------------------------------------------------------

void pageColourKeys(TMyMemIniFile &ini, quint8 mode);
void pageTextFormatKey(TMyMemIniFile &ini, quint8 mode);
void pageUserFilterKeys(TMyMemIniFile &ini, quint8 mode);

void generalSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("GENERAL");
    bool b = VEDRIX5::GetRememberQVPosition();
    ReadWriteBool(ini, s, QStringLiteral("remember screen position"), true, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetRememberQVPosition(b);

    QString word = wordFromFrequency(VEDRIX5::GetUpdateCheckFrequency());
    ReadWriteString(ini, s, QStringLiteral("check for updates"), kMonthly, word, mode);
    if (mode == ModeRead)
        VEDRIX5::SetUpdateCheckFrequency(frequencyFromWord(word));

    int n = VEDRIX5::GetChosenLanguageInterface();
    ReadWriteInteger(ini, s, QStringLiteral("interface language"), 0, n, mode);
    if (mode == ModeRead) {
        VEDRIX5::SetChosenLanguageInterface(n);
        // Read only: the project flag and its texts.
        const bool project = ini.ReadBool(s, QStringLiteral("Ostrel Project"), false);
        VEDRIX5::SetOstrel_PROJECT(project);
    }

    b = VEDRIX5::GetSettingsSimple();
    ReadWriteBool(ini, s, QStringLiteral("keep everything simple"), true, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetSettingsSimple(b);

    b = VEDRIX5::GetRetrieveLastFile();
    ReadWriteBool(ini, s, QStringLiteral("restore last file"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetRetrieveLastFile(b);

    ReadWriteBool(ini, s, QStringLiteral("show help automatically"), false,
                  show_help_automatically, mode);

    n = VEDRIX5::GetOpenAndSaveDialogOption() & 0x7F;
    ReadWriteInteger(ini, s, QStringLiteral("open or save format"), 0, n, mode);
    if (mode == ModeRead && n >= 0 && n <= 6)
        VEDRIX5::SetOpenAndSaveDialogOption(n);
}

void printingSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("PRINTING");
    Printer_units::print_settings_rec rec = VEDRIX5::GetPrinterSettings();

    bool colour = !rec.monochrome;
    ReadWriteBool(ini, s, QStringLiteral("in colour"), true, colour, mode);
    bool confirm = VEDRIX5::GetPrintConfirmation();
    ReadWriteBool(ini, s, QStringLiteral("confirm printing"), true, confirm, mode);

    QString text = rec.orientation ? QStringLiteral("landscape") : QStringLiteral("portrait");
    ReadWriteString(ini, s, QStringLiteral("print orientation"), QStringLiteral("portrait"), text,
                    mode);
    if (mode == ModeRead && text.trimmed().startsWith(u'L', Qt::CaseInsensitive))
        rec.orientation = 1;

    static const QString unitWords[] = {QStringLiteral("inches"), QStringLiteral("centimetres"),
                                        QStringLiteral("pixels")};
    text = unitWords[std::min<int>(rec.units, 2)];
    ReadWriteString(ini, s, QStringLiteral("print units"), unitWords[0], text, mode);
    if (mode == ModeRead && !text.isEmpty()) {
        const QChar first = text.at(0).toUpper();
        if (first == u'C')
            rec.units = 1;
        else if (first == u'I')
            rec.units = 0;
        else if (first == u'P')
            rec.units = 2;
    }

    const struct {
        const char16_t *key;
        float *field;
    } margins[] = {{u"print left margin", &rec.left_margin},
                   {u"print right margin", &rec.right_margin},
                   {u"print top margin", &rec.top_margin},
                   {u"print bottom margin", &rec.bottom_margin}};
    for (const auto &m : margins) {
        double v = *m.field;
        ReadWriteFormattedFloat(ini, s, QString::fromUtf16(m.key), 1.0, v, 2, mode);
        *m.field = float(v);
    }

    text = fieldText(rec.header_text);
    ReadWriteString(ini, s, QStringLiteral("print header"), text, text, mode);
    setField(rec.header_text, text);
    text = fieldText(rec.footer_text);
    ReadWriteString(ini, s, QStringLiteral("print footer"), text, text, mode);
    setField(rec.footer_text, text);

    if (mode == ModeRead) {
        rec.monochrome = !colour;
        VEDRIX5::SetPrinterSettings(rec);
        VEDRIX5::SetPrintConfirmation(confirm);
    }
}

void mediaSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("MEDIA FILES");
    Wdef::media_markers_rec rec = VEDRIX5::GetMediaMarkers();
    QString folder = fieldText(rec.media_folder);
    ReadWriteString(ini, s, QStringLiteral("media folder"), QString(), folder, mode, true);
    if (mode == ModeRead) {
        setField(rec.media_folder, folder);
        VEDRIX5::SetMediaMarkers(rec);
    }
}

void coloursSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("COLOURS");
    Wdef_mini::colour_and_typeface_rec &record = Wdef_mini::colours_and_typefaces;
    if (mode == ModeWrite)
        record = VEDRIX5::GetDefaultColoursAndTypefaces();
    for (int i = 0; i < int(inifile_Consts::colour_entry_names.size()); ++i) {
        const QString key = QString::fromUtf16(inifile_Consts::colour_entry_names[i]);
        if (mode == ModeWrite) {
            ini.WriteString(s, key,
                            colour_utils::TranslateFromColour(record.colours[i][0],
                                                              record.colours[i][1],
                                                              record.typefaces[i]));
        } else if (const QString text = ini.ReadString(s, key, QString()); !text.isEmpty()) {
            colour_utils::TranslateToColour(record, i, text);
        }
    }
    if (mode == ModeRead)
        VEDRIX5::SetDefaultColoursAndTypefaces(record);
    pageColourKeys(ini, mode);
}

void foldersSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("FOLDERS");
    // Read: set only when usable. Write: the folder as the shared state has it.
    auto folderKey = [&](const char16_t *key, const QString &current, auto set) {
        QString folder = current;
        if (mode == ModeWrite) {
            QString probe = folder;
            UsableFolder(probe, mode);
        }
        ReadWriteString(ini, s, QString::fromUtf16(key), QString(), folder, mode, true);
        if (mode == ModeRead && UsableFolder(folder, mode))
            set(folder);
    };
    folderKey(u"Texts", VEDRIX5::GetDefaultTextDir(), [](const QString &f) {
        VEDRIX5::SetDefaultDir(11, f);
        VEDRIX5::SetDefaultTextDir(f);
    });
    if (mode == ModeRead)
        Logging_utilities::LogIfKeeping(QStringLiteral("texts folder is ") +
                                        VEDRIX5::GetDefaultTextDir());
    folderKey(u"downloaded media", VEDRIX5::GetDownloadMediaFolder(),
              [](const QString &f) { VEDRIX5::SetDownloadMediaFolder(f); });
    const struct {
        const char16_t *key;
        quint8 tool;
    } tools[] = {{u"Viewer-Aligner", 11}, {u"Siftline", 1}, {u"Prominor", 2}, {u"Tallyset", 0}};
    for (const auto &t : tools)
        folderKey(t.key, VEDRIX5::GetDefaultDir(t.tool),
                  [&](const QString &f) { VEDRIX5::SetDefaultDir(t.tool, f); });
}

void tagsSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("TAGS");
    int span = VEDRIX5::GetIgnoreTagsSpan();
    ReadWriteInteger(ini, s, QStringLiteral("tag search span"), 200, span, mode);
    if (mode == ModeRead && span >= 10)
        VEDRIX5::SetIgnoreTagsSpan(span);

    // A named tag file is taken only when it exists.
    auto fileKey = [&](const char16_t *key, QString &variable) {
        QString name = variable;
        ReadWriteString(ini, s, QString::fromUtf16(key), QString(), name, mode, true);
        if (mode == ModeRead && !name.isEmpty() && File_utils::DriveAndFileExist(name))
            variable = name;
    };
    fileKey(u"filename", tag_file_name);
    ReadWriteBool(ini, s, QStringLiteral("autoload tagfile"), false, autoload_tag_file, mode);
    fileKey(u"tags to exclude filename", tags_to_exclude_file_name);
    ReadWriteBool(ini, s, QStringLiteral("autoload tags to exclude file"), false,
                  autoload_tags_to_exclude, mode);
    fileKey(u"tags to translate filename", tags_to_translate_file_name);
    ReadWriteBool(ini, s, QStringLiteral("autoload tags to translate file"), false,
                  autoload_tags_to_translate, mode);

    // Always written, empty when empty, so that clearing it lasts.
    QString headerEnd = VEDRIX5::GetEndOfTextHeader();
    ReadWriteString(ini, s, QStringLiteral("HTML/XML/SGML header end"), QString(), headerEnd, mode);
    if (mode == ModeRead)
        VEDRIX5::SetEndOfTextHeader(headerEnd.section(QChar(0), 0, 0));
    if (!headerEnd.isEmpty()) {
        bool cut = VEDRIX5::GetEndOfTextHeaderProcessing();
        ReadWriteBool(ini, s, QStringLiteral("cut HTML/XML/SGML header"), true, cut, mode);
        if (mode == ModeRead)
            VEDRIX5::SetEndOfTextHeaderProcessing(cut);
    }

    bool b = VEDRIX5::GetTextSelectingWithin();
    ReadWriteBool(ini, s, QStringLiteral("select within texts"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetTextSelectingWithin(b);
    b = VEDRIX5::GetTextSelectingAtAll();
    ReadWriteBool(ini, s, QStringLiteral("select between texts"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetTextSelectingAtAll(b);
}

void textCharacteristicsSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("TEXT CHARACTERISTICS");
    // Each key and its marker slot (14 sentence start ... 21 section end).
    static const struct {
        const char16_t *key;
        int slot;
    } markerKeys[] = {{u"end of sentence marker", 15},    {u"start of sentence marker", 14},
                      {u"start of heading marker", 18},   {u"end of heading marker", 19},
                      {u"start of paragraph marker", 16}, {u"end of paragraph marker", 17},
                      {u"start of section marker", 20},   {u"end of section marker", 21}};
    Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings();
    for (const auto &k : markerKeys) {
        Wdef::text_marker_rec &marker = settings->markers[k.slot - Wdef::FirstTextMarkerSlot];
        const QString key = QString::fromUtf16(k.key);
        if (mode == ModeRead) {
            setField(marker.text, Wdef::EncodedCRLFTAB(ini.ReadString(s, key, QString())));
        } else {
            const bool sentence = k.slot <= Wdef::FirstTextMarkerSlot + 1;
            ini.WriteString(s, key,
                            sentence && marker.automatic
                                ? QStringLiteral("auto")
                                : Wdef::EncodedCRLFTABToReadableStr(fieldText(marker.text)));
        }
    }
    QString specs = VEDRIX5::GetDefaultTextSpecs();
    ReadWriteString(ini, s, QStringLiteral("default text file specifications"), QString(), specs,
                    mode);
    if (mode == ModeRead && !specs.isEmpty())
        VEDRIX5::SetDefaultTextSpecs(specs.left(255));
    pageTextFormatKey(ini, mode);
}

void splitterSection(TMyMemIniFile &ini, quint8 mode)
{
    QString eot = VEDRIX5::GetSplitterEOTMarker();
    ReadWriteString(ini, QStringLiteral("SPLITTER"), QStringLiteral("end of text marker"),
                    QStringLiteral("[EOT]"), eot, mode);
    if (mode == ModeRead)
        VEDRIX5::SetSplitterEOTMarker(eot.left(30));
}

void indexingSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("INDEXING");
    QString name = VEDRIX5::GetTallysetIndexFilename();
    ReadWriteString(ini, s, QStringLiteral("index filename"), QString(), name, mode, true);
    if (mode != ModeRead || name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".tokens");
    name = File_utils::TranslatedFilenameFromUserDirFName(userFolder(), name);
    // A folder of that name is in the way: not used (the user removes it).
    if (QFileInfo(name).isDir()) {
        Logging_utilities::LogIfKeeping(QStringLiteral("index file is ") + name +
                                        QStringLiteral(" but it's a folder too!"));
        VEDRIX5::SetTallysetIndexFilename(QString());
        return;
    }
    VEDRIX5::SetTallysetIndexFilename(UsableFileFolder(name) ? name : QString());
}

void advancedSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("ADVANCED");
    Wdef::proxy_settings_rec proxy = VEDRIX5::GetProxySettings();
    QString server = fieldText(proxy.server);
    ReadWriteString(ini, s, QStringLiteral("proxy server"), QString(), server, mode);
    // The port is always written, empty when empty, so that clearing it lasts.
    QString port = fieldText(proxy.port).trimmed();
    if (mode == ModeWrite) {
        ini.WriteString(s, QStringLiteral("proxy port"), port);
    } else {
        const QString text = ini.ReadString(s, QStringLiteral("proxy port"), QString()).trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        port = ok ? QString::number(clamped<quint16>(value)) : QString();
        setField(proxy.server, server);
        setField(proxy.port, port);
        VEDRIX5::SetProxySettings(proxy);
    }

    quint8 options = mode == ModeRead ? 0 : VEDRIX5::GetConvertTextFileOptions();
    for (size_t bit = 0; bit < inifile_Consts::convert_option_keys.size(); ++bit) {
        bool on = options & (1u << bit);
        ReadWriteBool(ini, s, QString::fromUtf16(inifile_Consts::convert_option_keys[bit]), false,
                      on, mode);
        if (on)
            options |= quint8(1u << bit);
    }
    if (mode == ModeRead)
        VEDRIX5::SetConvertTextFileOptions(options);

    QString dll = VEDRIX5::GetUserDLLName();
    ReadWriteString(ini, s, QStringLiteral("User .dll filename"), QString(), dll, mode, true);
    if (mode == ModeRead && UsableFileFolder(dll))
        VEDRIX5::SetUserDLLName(dll);

    // Every action up to the last one in use, empty ones included, so that
    // each keeps its place; a "," inside an action is escaped.
    QStringList actions;
    for (int i = 0; i < Wdef::CustomMenuActionCount; ++i)
        actions << VEDRIX5::GetCustomMenuAction(i);
    while (!actions.isEmpty() && actions.last().isEmpty())
        actions.removeLast();
    QString list = customise_menuU::JoinEscaped(actions, u',');
    ReadWriteString(ini, s, QStringLiteral("right-click actions"), QString(), list, mode);
    if (mode == ModeRead && !list.isEmpty()) {
        const QStringList items = customise_menuU::SplitEscaped(list, u',');
        for (int i = 0; i < Wdef::CustomMenuActionCount; ++i)
            VEDRIX5::SetCustomMenuAction(i, i < items.size() ? items[i].left(30) : QString());
    }

    Wdef::custom_menu_entries entries;
    VEDRIX5::GetCustomMainMenuTagsAndShortCuts(entries);
    QStringList shortcuts;
    const tool_data_module::TDataModule2 *menus = tool_data_module::DataModule2();
    for (const Wdef::custom_menu_entry_rec &e : entries)
        if (const QString shortcut = fieldText(e.shortcut); !shortcut.isEmpty())
            shortcuts << (menus ? menus->TagToPlainMenuCaption(e.tag) : QString()) + u'(' +
                             QString::number(e.tag) + QStringLiteral("):") + shortcut;
    // A "," inside a caption or shortcut is escaped; the tag is the last
    // "(number):" of an item, so a caption may hold ":" and brackets.
    list = customise_menuU::JoinEscaped(shortcuts, u',');
    ReadWriteString(ini, s, QStringLiteral("menu shortcuts"), QString(), list, mode);
    if (mode == ModeRead && !list.isEmpty()) {
        const QStringList items = customise_menuU::SplitEscaped(list, u',');
        static const QRegularExpression tagged(QStringLiteral("^(.*)\\((\\d+)\\):(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
        for (int i = 0; i < Wdef::CustomMenuEntryCount; ++i) {
            entries[i] = Wdef::custom_menu_entry_rec{};
            if (i >= items.size())
                continue;
            if (const QRegularExpressionMatch m = tagged.match(items[i]); m.hasMatch()) {
                setField(entries[i].shortcut, m.captured(3).left(30));
                entries[i].tag = m.captured(2).toInt();
            } else {
                const qsizetype colon = items[i].indexOf(u':');
                setField(entries[i].shortcut,
                         colon < 0 ? QString() : items[i].mid(colon + 1).left(30));
                entries[i].tag = NumberInBrackets(colon < 0 ? items[i] : items[i].left(colon));
            }
        }
        VEDRIX5::SetCustomMainMenuTagsAndShortCuts(entries);
    }

    bool b = VEDRIX5::GetDeadKeyListCustomised();
    ReadWriteBool(ini, s, QStringLiteral("save deadkey list"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetDeadKeyListCustomised(b);
    int n = VEDRIX5::GetKeyboardChoice();
    ReadWriteInteger(ini, s, QStringLiteral("force keyboard language"), 0, n, mode);
    if (mode == ModeRead)
        VEDRIX5::SetKeyboardChoice(n);
    pageUserFilterKeys(ini, mode);
}

void networkSection(std::unique_ptr<TMyMemIniFile> &ini, QString &settingsFileName)
{
    const QString s = QStringLiteral("NETWORK");
    QString folder =
        ini->ReadString(s, QStringLiteral("network-read/write folder"), QString()).trimmed();
    folder.remove(u'"');
    if (folder.isEmpty())
        return;
    const QString current = QFileInfo(settingsFileName).absolutePath();
    auto bare = [](QString f) {
        while (f.size() > 1 && f.endsWith(u'/'))
            f.chop(1);
        return f;
    };
    if (bare(folder).compare(bare(current), Qt::CaseInsensitive) != 0)
        ChangeSettingsFile(ini, settingsFileName, folder);
}

// ---- keys of the colour, language and advanced settings pages -------------------

// "COLOURS": the ruler and plot colours and the tool-window gradient.
void pageColourKeys(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("COLOURS");
    Wdef::TRulerAndPlotColoursRec ruler = VEDRIX5::GetRulerAndPlotColours();
    int divisions = ruler.divisions;
    ReadWriteInteger(ini, s, QStringLiteral("ruler divisions"), 8, divisions, mode);
    quint32 tool[2];
    VEDRIX5::GetToolFormColours(tool[0], tool[1]);
    const struct {
        const char16_t *key;
        quint32 *colour;
    } colours[] = {{u"ruler colour", &ruler.ruler_colour},
                   {u"plot mark colour", &ruler.plot_colour},
                   {u"plot margin colour", &ruler.frame_colour},
                   {u"tool window right colour", &tool[0]},
                   {u"tool window left colour", &tool[1]}};
    for (const auto &c : colours) {
        QString text = colour_utils::LongintToColourStr(*c.colour);
        ReadWriteString(ini, s, QString::fromUtf16(c.key), QString(), text, mode);
        if (mode == ModeRead && !text.isEmpty())
            *c.colour = colour_utils::ColourStrToLongint(text);
    }
    if (mode == ModeRead) {
        ruler.divisions = std::clamp(divisions, 2, 1000);
        VEDRIX5::SetRulerAndPlotColours(ruler);
        VEDRIX5::SetToolFormColours(tool[0], tool[1]);
    }
}

// "TEXT CHARACTERISTICS": the text format byte of the Siftline settings.
void pageTextFormatKey(TMyMemIniFile &ini, quint8 mode)
{
    constexpr int formatOffset = 1722;
    static const QString words[] = {QStringLiteral("plain text"), QStringLiteral("HTML"),
                                    QStringLiteral("XML/SGML")};
    quint8 &format = VEDRIX5::GetConcSaveRec()->bytes[formatOffset];
    QString word = format < std::size(words) ? words[format] : words[0];
    ReadWriteString(ini, QStringLiteral("TEXT CHARACTERISTICS"), QStringLiteral("text format"),
                    words[0], word, mode);
    if (mode == ModeRead)
        for (quint8 i = 0; i < std::size(words); ++i)
            if (word == words[i])
                format = i;
}

// "ADVANCED": which tools run the user's filter library.
void pageUserFilterKeys(TMyMemIniFile &ini, quint8 mode)
{
    const struct {
        const char16_t *key;
        quint8 tool;
    } keys[] = {{u"use it to lemmatise in Siftline", 1},
                {u"use it to lemmatise in Prominor", 2},
                {u"use it to lemmatise in Tallyset", 0}};
    for (const auto &k : keys) {
        bool on = VEDRIX5::GetUseUserFilter(k.tool);
        ReadWriteBool(ini, QStringLiteral("ADVANCED"), QString::fromUtf16(k.key), false, on, mode);
        if (mode == ModeRead)
            VEDRIX5::SetUseUserFilter(on, k.tool);
    }
}

}  // namespace

// ---- value routines ----------------------------------------------------------

void ReadWriteString(TMyMemIniFile &ini, const QString &section, const QString &key,
                     const QString &def, QString &value, quint8 mode, bool isPath)
{
    if (mode == ModeRead) {
        value = ini.ReadString(section, key, def);
        if (isPath && !value.isEmpty())
            value = File_utils::UserFolderInFilename(userFolder(), value, false);
        return;
    }
    ini.WriteString(section, key,
                    isPath ? File_utils::UserFolderInFilename(userFolder(), value, true) : value);
}

void ReadWriteInteger(TMyMemIniFile &ini, const QString &section, const QString &key, int def,
                      int &value, quint8 mode)
{
    if (mode == ModeRead)
        value = ini.ReadInteger(section, key, def);
    else
        ini.WriteInteger(section, key, value);
}

void ReadWriteFloat(TMyMemIniFile &ini, const QString &section, const QString &key, double def,
                    double &value, quint8 mode)
{
    if (mode == ModeRead)
        value = ini.ReadFloat(section, key, def);
    else
        ini.WriteFloat(section, key, value);
}

void ReadWriteFormattedFloat(TMyMemIniFile &ini, const QString &section, const QString &key,
                             double def, double &value, int digits, quint8 mode)
{
    if (mode == ModeRead) {
        value = ini.ReadFloat(section, key, def);
        return;
    }
    QString text = QLocale::c().toString(value, 'f', digits);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    ini.WriteString(section, key, text);
}

void ReadWriteBool(TMyMemIniFile &ini, const QString &section, const QString &key, bool def,
                   bool &value, quint8 mode)
{
    if (mode == ModeRead)
        value = ini.ReadBool(section, key, def);
    else
        ini.WriteBool(section, key, value);
}

bool ForceFolder(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    return File_utils::ForceDirectories(path);
}

bool UsableFolder(QString &folder, quint8 mode)
{
    folder = File_utils::UserFolderInFilename(userFolder(), folder.trimmed(), mode == ModeWrite);
    if (folder.isEmpty())
        return false;
    if (mode == ModeWrite) {
        ForceFolder(File_utils::UserFolderInFilename(userFolder(), folder, false));
        return true;
    }
    ForceFolder(folder);
    return File_utils::DriveAndFolderExist(folder);
}

bool UsableFileFolder(QString &fileName)
{
    fileName = File_utils::TranslatedFilenameFromUserDirFName(userFolder(), fileName);
    if (fileName.isEmpty())
        return false;
    return ForceFolder(QFileInfo(fileName).absolutePath());
}

int NumberInBrackets(const QString &text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    if (open < 0 || close < open)
        return 0;
    return text.mid(open + 1, close - open - 1).trimmed().toInt();
}

void ChangeSettingsFile(std::unique_ptr<TMyMemIniFile> &ini, QString &settingsFileName,
                        const QString &folder)
{
    settingsFileName = File_utils::IncludeTrailingPathDelimiter(folder) +
                       QFileInfo(settingsFileName).fileName();
    Logging_utilities::LogIfKeeping(QStringLiteral("CHANGING INI FILE"));
    Logging_utilities::LogIfKeeping(QStringLiteral("selected writeable folder is ") + folder);
    Logging_utilities::LogIfKeeping(QStringLiteral("ini_file_name is ") + settingsFileName);
    VEDRIX5::SetUserReadWriteDir(folder);
    if (folder.isEmpty())
        return;
    File_utils::ForceDirectories(folder + QStringLiteral("/interfaces"));
    if (File_utils::DriveAndFileExist(settingsFileName)) {
        Logging_utilities::LogIfKeeping(QStringLiteral("now reading ") + settingsFileName);
        ini = std::make_unique<TMyMemIniFile>(settingsFileName);
    } else {
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), folder);
    }
}

bool LoadLanguageChoices()
{
    static favourite_lang_unit::TFavouriteLangs languages;
    favourite_languages = &languages;
    favourites_read_ok = languages.ReadAllFavouritesFromFile(
        File_utils::IncludeTrailingPathDelimiter(userFolder()) +
            QStringLiteral("language_choices.ini"),
        language_detailsU::QVLanguages().ListOfAllNames);
    for (int i = 0; i < languages.Count(); ++i)
        if (languages.GetPreference(i) == favourite_lang_unit::lp_main) {
            qvane_minimal::SetSharedLangDetails(languages.GetLangDetails(i));
            break;
        }
    return favourites_read_ok;
}

bool LoadAutoloadTagLists()
{
    const Wdef::fixed_lang_details_rec32 &language = VEDRIX5::GetTextSettings()->current_language;
    const quint32 lcid = quint32(language.sort_as_in);
    const quint16 codepage = language.windows_codepage;
    myTagSwapLists::TTagsToKeepList keep(My_types_mini::tt_controller, lcid, codepage);
    myTagSwapLists::TTagsToDeleteList exclude(My_types_mini::tt_controller, lcid, codepage);
    myTagSwapLists::TTagsToTranslateList translate(My_types_mini::tt_controller, lcid, codepage);
    const struct {
        bool wanted;
        const QString &file;
        myTagSwapLists::TBaseSwapList &list;
    } lists[] = {{autoload_tag_file, tag_file_name, keep},
                 {autoload_tags_to_exclude, tags_to_exclude_file_name, exclude},
                 {autoload_tags_to_translate, tags_to_translate_file_name, translate}};
    bool ok = true;
    for (const auto &l : lists)
        if (l.wanted && !l.file.isEmpty())
            ok = l.list.ReadFromUserSpecifiedFile(l.file) && l.list.SavedToTempfile() && ok;
    return ok;
}

bool ReadWriteAllSettings(QString &settingsFileName, quint8 mode)
{
    VEDRIX5::SetUserReadWriteDir(QFileInfo(settingsFileName).absolutePath());
    Logging_utilities::LogIfKeeping(QStringLiteral("ini_file_name now open & being read is ") +
                                    settingsFileName);
    if (mode == ModeRead && !File_utils::DriveAndFileExist(settingsFileName)) {
        Qvane_error_dlgs::FailedToFind(settingsFileName);
        return false;
    }
    auto ini = std::make_unique<TMyMemIniFile>(settingsFileName);
    if (mode == ModeWrite) {
        ini->SaveABackup();
        const QString s = QStringLiteral("QUORVANE TOOLS");
        ini->WriteString(s, QStringLiteral("version"), myVersionInfo::VersionString());
        ini->WriteString(s, QStringLiteral("defaults saved"),
                         QDate::currentDate().toString(Qt::ISODate));
    } else {
        networkSection(ini, settingsFileName);
    }
    // The file is written also when a section throws; the error goes on.
    struct WriteAtEnd {
        std::unique_ptr<TMyMemIniFile> &ini;
        quint8 mode;
        bool written = true;
        ~WriteAtEnd()
        {
            if (mode == ModeWrite)
                written = ini->UpdateFile();
        }
    };
    bool written = true;
    {
        WriteAtEnd atEnd{ini, mode};
        generalSection(*ini, mode);
        mediaSection(*ini, mode);
        printingSection(*ini, mode);
        coloursSection(*ini, mode);
        foldersSection(*ini, mode);
        tagsSection(*ini, mode);
        textCharacteristicsSection(*ini, mode);
        splitterSection(*ini, mode);
        indexingSection(*ini, mode);
        advancedSection(*ini, mode);
        atEnd.mode = ModeRead;  // normal end: write here, to see the answer
        if (mode == ModeWrite)
            written = ini->UpdateFile();
    }
    return written;
}

}  // namespace inifileU
