#include "inifileU.h"

#include "File_utils.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Logging_utilities.h"
#include "Qvane_error_dlgs.h"
#include "qvane_error_dlgs_2.h"
#include "qvpaths.h"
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
#include "qvresourcestrings.h"
#include "tool_command_dispatcher.h"
#include "tool_data_module.h"
#include "user_folder_utils.h"
#include "version_check.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <limits>

namespace inifileU {

// The three tag files of the TAGS section and their automatic-loading flags. tagsSection sets them
// on reading, and LoadAutoloadTagLists loads a file only when its flag is set and its name is not
// empty.
QString tag_file_name;
bool autoload_tag_file = false;
QString tags_to_exclude_file_name;
bool autoload_tags_to_exclude = false;
QString tags_to_translate_file_name;
bool autoload_tags_to_translate = false;
// Read and written directly by generalSection, with no setter of the shared state in between.
bool show_help_automatically = false;
// Null until LoadLanguageChoices first runs. From then on it points at that routine's static list,
// which each later call empties and refills.
favourite_lang_unit::TFavouriteLangs *favourite_languages = nullptr;
// The answer of the last ReadAllFavouritesFromFile, which LoadLanguageChoices also returns.
bool favourites_read_ok = false;
// Indexed [tool][list kind]. listFileKeys sets an entry on reading only when the tool's list file
// name was taken, and LoadAutoloadListFiles loads a file only when its entry is set.
bool autoload_list_files[3][4] = {};
// Indexed by list type. CreateHeadingLists fills only the slots of types 0, 1 and
// Wdef::lt_concordance, and the rest stay null. The lists are owned here and deleted by
// FreeHeadingLists, also at program end.
std::array<headingsU::TGridHeaderList *, 35> grid_header_lists = {};

using Inifileu2::TMyMemIniFile;
using qvlocalizer::Text;
namespace RS = qvresourcestrings;

namespace {

// Asked afresh at every use, so path keys handled after the user folder changes
// (ReadWriteAllSettings, ChangeSettingsFile) are translated against the new folder.
QString userFolder() { return VEDRIX5::GetUserReadWriteDir(); }

// N comes from the array's type, so a fixed-size text field is never passed with a wrong length;
// setField does the same for writing.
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
    // Values outside the range are pinned to its ends: clamped<qint16>(40000) is 32767 and
    // clamped<quint16>(-5) is 0. The bounds are widened to qint64 so that signed and unsigned T
    // both compare correctly with an int.
    return T(std::clamp<qint64>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A single-precision value as the double its shortest decimal form stands
// for, so that 1E-7 is written "0.0000001" and not with the float's tail.
double floatAsDouble(float value)
{
    char buffer[32];
    // to_chars with no precision gives the shortest text that reads back as the same float.
    // Parsing that text as a double gives the double nearest that decimal, not the float's binary
    // value widened.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // When the text cannot be made, the float is only widened.
    if (ec != std::errc())
        return value;
    double out = value;
    std::from_chars(buffer, end, out);
    return out;
}

template <typename Field, size_t N>
void readWriteField(TMyMemIniFile &ini, const QString &section, const QString &key,
                    const QString &def, Field (&field)[N], quint8 mode, bool isPath = false)
{
    // On writing, the field's text goes out. On reading, the text the file holds (or def) replaces
    // the field's content.
    QString text = fieldText(field);
    ReadWriteString(ini, section, key, def, text, mode, isPath);
    if (mode == ModeRead)
        setField(field, text);
}

// A boolean kept in a byte of a shared record.
void readWriteFlag(TMyMemIniFile &ini, const QString &section, const QString &key, bool def,
                   quint8 &flag, quint8 mode)
{
    // Any nonzero byte counts as set on writing; reading stores exactly 0 or 1.
    bool b = flag != 0;
    ReadWriteValue(ini, section, key, def, b, mode);
    if (mode == ModeRead)
        flag = b ? 1 : 0;
}

// An integer key read into a narrower field, clamped to the field's range.
template <typename T>
void readWriteNarrow(TMyMemIniFile &ini, const QString &section, const QString &key, int def,
                     T &field, quint8 mode)
{
    // The field is widened to int for the file. A value read that does not fit is clamped, so
    // 70000 read into a quint16 becomes 65535.
    int n = field;
    ReadWriteValue(ini, section, key, def, n, mode);
    if (mode == ModeRead)
        field = clamped<T>(n);
}

// A boolean setting with a getter and a setter.
template <typename Get, typename Set>
void readWriteSetting(TMyMemIniFile &ini, const QString &section, const QString &key, bool def,
                      Get get, Set set, quint8 mode)
{
    // On writing, the getter's value is written and the setter is not called. On reading, the
    // setter gets the file's value or def.
    bool b = get();
    ReadWriteValue(ini, section, key, def, b, mode);
    if (mode == ModeRead)
        set(b);
}

// An integer setting with a getter and a setter, clamped to its type.
template <typename T, typename Get, typename Set>
void readWriteNumber(TMyMemIniFile &ini, const QString &section, const QString &key, int def,
                     Get get, Set set, quint8 mode)
{
    // The getter's value passes through readWriteNarrow, so a number read is clamped to T before
    // the setter sees it.
    T value = get();
    readWriteNarrow<T>(ini, section, key, def, value, mode);
    if (mode == ModeRead)
        set(value);
}

// A single-precision field written with at most digits decimals.
void readWriteSingle(TMyMemIniFile &ini, const QString &section, const QString &key, double def,
                     float &field, int digits, quint8 mode)
{
    // Widened through floatAsDouble first, so the decimals written are those of the float's
    // shortest form; a value read is narrowed back to float.
    double v = floatAsDouble(field);
    ReadWriteFormattedFloat(ini, section, key, def, v, digits, mode);
    if (mode == ModeRead)
        field = float(v);
}

// The stored words of the update-check frequencies, canonical English.
// Translated words (an older file) are accepted on reading.
const QString kNever = QStringLiteral("never");
const QString kWeekly = QStringLiteral("weekly");
const QString kMonthly = QStringLiteral("monthly");

int frequencyFromWord(const QString &word)
{
    // Matching ignores case and surrounding spaces and accepts the English word or its
    // translation. Any other text, empty included, means monthly (2).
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
    // Any value other than 0 or 1 is written as monthly, which a later read turns into 2.
    return frequency == 0 ? kNever : frequency == 1 ? kWeekly : kMonthly;
}

// ---- values the shared state could not take -------------------------------------
// A value of the file that the shared state does not take (a text longer
// than its field, a folder named and not used) is still the user's: it is
// kept as the file holds it, and every save writes it back as long as the
// shared state holds what it held in its place. A value chosen since is
// written instead.

struct TKeptValue {
    QString stored;  // as the file holds it
    QString inUse;   // what the shared state held in its place
};
// By section and key; filled by a read.
QHash<QString, TKeptValue> keptValues;
// The texts a read found too long for the shared state, one line each, for
// the one message after the read.
QStringList tooLongValues;

// Section and key are joined by a line break, so FOLDERS and Texts give one id that no other
// section and key pair can share unless a name holds a line break.
QString keptId(const QString &section, const QString &key) { return section + u'\n' + key; }

void keepStored(const TMyMemIniFile &ini, const QString &section, const QString &key,
                const QString &inUse)
{
    // The file's text is read again with no default and no path translation, so what is kept is
    // exactly what the file holds. An earlier entry for the same id is replaced.
    keptValues.insert(keptId(section, key), {ini.ReadString(section, key, QString()), inUse});
}

// Reading: the setter refused the key's text (longer than capacity).
void refusedTooLong(const TMyMemIniFile &ini, const QString &section, const QString &key,
                    int capacity, const QString &inUse)
{
    // Each refusal adds one line naming the section, key and capacity. ReadWriteAllSettings shows
    // all of them in one message after the pass.
    tooLongValues << Text(RS::_QVSettingAtMostN).arg(section, key, QString::number(capacity));
    keepStored(ini, section, key, inUse);
}

// Writing: writes the kept value of the key and answers true while the
// shared state holds inUse in its place; otherwise lets it go.
bool writeKept(TMyMemIniFile &ini, const QString &section, const QString &key, const QString &inUse)
{
    // Example: a Texts folder too long for the shared state was kept while X stood in its place. A
    // save with X still in use writes the kept text back. Once the user has chosen Y, the entry is
    // erased and Y is written, so later saves no longer bring back the old text.
    const auto kept = keptValues.constFind(keptId(section, key));
    if (kept == keptValues.cend())
        return false;
    if (kept->inUse != inUse) {
        keptValues.erase(kept);
        return false;
    }
    ini.WriteString(section, key, kept->stored);
    return true;
}

// A text of the shared state (inUse: what it holds now) whose field holds
// capacity units. Reading hands the file's text to set, which answers false
// when the shared state refused it: then it is named and kept. Writing
// writes inUse, or the kept text.
void readWriteText(TMyMemIniFile &ini, const QString &section, const QString &key,
                   const QString &def, const QString &inUse, int capacity,
                   const std::function<bool(const QString &)> &set, quint8 mode,
                   bool isPath = false)
{
    // On writing, a kept text wins over inUse, and set is never called.
    QString text = inUse;
    if (mode == ModeWrite) {
        if (!writeKept(ini, section, key, inUse))
            ReadWriteString(ini, section, key, def, text, mode, isPath);
        return;
    }
    ReadWriteString(ini, section, key, def, text, mode, isPath);
    // On reading, the file's text (or def) goes to set. When set refuses it, the file's text is
    // kept against inUse, the value the shared state still holds.
    if (!set(text))
        refusedTooLong(ini, section, key, capacity, inUse);
}

// ---- sections ----------------------------------------------------------------

void pageColourKeys(TMyMemIniFile &ini, quint8 mode);

void generalSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("GENERAL");
    bool b = VEDRIX5::GetRememberQVPosition();
    ReadWriteValue(ini, s, QStringLiteral("remember screen position"), true, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetRememberQVPosition(b);

    // Written as an English word and read back through frequencyFromWord, so an unknown word gives
    // monthly.
    QString word = wordFromFrequency(VEDRIX5::GetUpdateCheckFrequency());
    ReadWriteString(ini, s, QStringLiteral("check for updates"), kMonthly, word, mode);
    if (mode == ModeRead)
        VEDRIX5::SetUpdateCheckFrequency(frequencyFromWord(word));

    int n = VEDRIX5::GetChosenLanguageInterface();
    ReadWriteValue(ini, s, QStringLiteral("interface language"), 0, n, mode);
    // The project flag is read only, never written here. Its texts key is consulted only when the
    // flag is set, and a refused text is named as too long and kept.
    if (mode == ModeRead) {
        VEDRIX5::SetChosenLanguageInterface(n);
        // Read only: the project flag and its texts.
        const bool project = ini.ReadBool(s, QStringLiteral("Ostrel Project"), false);
        VEDRIX5::SetOstrel_PROJECT(project);
        const QString texts = QStringLiteral("Ostrel Project texts");
        if (VEDRIX5::GetOstrel_PROJECT() &&
            !VEDRIX5::SetOstrel_PROJECT_Files(ini.ReadString(s, texts, QString())))
            refusedTooLong(ini, s, texts, VEDRIX5::Capacity::SetOstrel_PROJECT_Files,
                           VEDRIX5::GetOstrel_PROJECT_Files());
    }

    b = VEDRIX5::GetSettingsSimple();
    ReadWriteValue(ini, s, QStringLiteral("keep everything simple"), true, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetSettingsSimple(b);

    // The tool bar and status bar menu items' check marks.
    readWriteSetting(
        ini, s, QStringLiteral("show toolbar"), false, [] { return VEDRIX5::GetMenuTagBoolean(81); },
        [](bool v) { VEDRIX5::SetMenuTagBoolean(81, v); }, mode);
    readWriteSetting(
        ini, s, QStringLiteral("show statusbar"), true, [] { return VEDRIX5::GetMenuTagBoolean(80); },
        [](bool v) { VEDRIX5::SetMenuTagBoolean(80, v); }, mode);

    b = VEDRIX5::GetRetrieveLastFile();
    ReadWriteValue(ini, s, QStringLiteral("restore last file"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetRetrieveLastFile(b);

    ReadWriteValue(ini, s, QStringLiteral("show help automatically"), false,
                  show_help_automatically, mode);

    // Only the low seven bits of the option are written. A value read is taken only when it lies
    // in 0 to 6; anything else keeps the current option.
    n = VEDRIX5::GetOpenAndSaveDialogOption() & 0x7F;
    ReadWriteValue(ini, s, QStringLiteral("open or save format"), 0, n, mode);
    if (mode == ModeRead && n >= 0 && n <= 6)
        VEDRIX5::SetOpenAndSaveDialogOption(n);
}

void printingSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("PRINTING");
    // A copy of the printer record. Every key reads or writes the copy, and only a read hands it
    // back, with the confirmation flag, at the end.
    Printer_units::print_settings_rec rec = VEDRIX5::GetPrinterSettings();

    // The file holds the opposite of the record's monochrome flag; the end of a read turns it
    // back.
    bool colour = !rec.monochrome;
    ReadWriteValue(ini, s, QStringLiteral("in colour"), true, colour, mode);
    bool confirm = VEDRIX5::GetPrintConfirmation();
    ReadWriteValue(ini, s, QStringLiteral("confirm printing"), true, confirm, mode);

    QString text = rec.orientation ? QStringLiteral("landscape") : QStringLiteral("portrait");
    ReadWriteString(ini, s, QStringLiteral("print orientation"), QStringLiteral("portrait"), text,
                    mode);
    if (mode == ModeRead && text.trimmed().startsWith(u'L', Qt::CaseInsensitive))
        rec.orientation = 1;

    static const QString unitWords[] = {QStringLiteral("inches"), QStringLiteral("centimetres"),
                                        QStringLiteral("pixels")};
    // A unit above 2 is written as pixels, the last word.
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

    // Pointers into the copy let one loop handle the four margins. Each is written with at most
    // two decimals and trailing zeros dropped, so 1.50 is written 1.5 and 2.00 is written 2.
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
    // The current text is the default, so a file without the key leaves the header as it was.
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

void linkgramSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("QVLINKGRAM");
    Wdef::linkgram_settings_rec settings = VEDRIX5::GetLinkgramSettings();
    readWriteFlag(ini, s, QStringLiteral("show linkgrams as tree"), true, settings.as_tree, mode);
    readWriteFlag(ini, s, QStringLiteral("always show linkgrams by frequency"), true,
                  settings.sort_by_frequency, mode);
    // The separator is one UTF-16 unit and defaults to a tab. Reading keeps only the first
    // character of the text and ignores an empty one.
    QString separator = QString(QChar(settings.separator));
    ReadWriteString(ini, s, QStringLiteral("separator for copying to clipboard"),
                    QStringLiteral("\t"), separator, mode);
    if (mode == ModeRead && !separator.isEmpty())
        settings.separator = separator.at(0).unicode();

    // Pairs of a procedure name and its threshold, for the active checks.
    Wdef::TLinkgramMutualChecks checks = VEDRIX5::GetLinkgramMutualChecks();
    // Only active checks are written, as one flat list of name and threshold: two active checks
    // give name1,t1,name2,t2. Each threshold is written from its shortest float form with up to
    // nine significant digits.
    QStringList pairs;
    for (int p = 0; p < Wdef::RelationshipProcedureCount; ++p)
        if (checks.checks[p].active)
            pairs << Wdef::MutualInfoChoices(p) + u',' +
                         QString::number(floatAsDouble(checks.checks[p].threshold), 'g', 9);
    QString list = pairs.join(u',');
    ReadWriteString(ini, s, QStringLiteral("linkgram procedures and thresholds"),
                    Wdef::MutualInfoChoices(Wdef::rp_specific_mi) + QStringLiteral(",3.0"), list,
                    mode);
    // Items are taken two at a time. A pair with an empty threshold or an unknown name is passed
    // over, and an odd last item is ignored. A named check is made active, and its threshold
    // changes only when the text is a number in the C locale.
    if (mode == ModeRead) {
        const QStringList items = list.split(u',');
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            if (items[i + 1].isEmpty())
                continue;
            for (int p = 0; p < Wdef::RelationshipProcedureCount; ++p) {
                if (items[i] != Wdef::MutualInfoChoices(p))
                    continue;
                checks.checks[p].active = 1;
                bool ok = false;
                const double v = QLocale::c().toDouble(items[i + 1].trimmed(), &ok);
                if (ok)
                    checks.checks[p].threshold = float(v);
            }
        }
    }
    readWriteFlag(ini, s, QStringLiteral("process all words in linkgram"), false,
                  checks.process_all_words, mode);
    if (mode == ModeRead) {
        VEDRIX5::SetLinkgramSettings(settings);
        VEDRIX5::SetLinkgramMutualChecks(checks);
    }
}

void mediaSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("MEDIA FILES");
    Wdef::media_markers_rec rec = VEDRIX5::GetMediaMarkers();
    // Copies of the two numeric fields; they go back into the record only at the end of a read.
    float grow = rec.grow_seconds;
    readWriteSingle(ini, s, QStringLiteral("media files grow/shrink by"), 2.0, grow, 15, mode);
    int duration = rec.default_duration;
    ReadWriteValue(ini, s, QStringLiteral("media default duration"), 10, duration, mode);
    // Both are paths: translated through UserFolderInFilename against the user folder, one way on
    // writing and back again on reading.
    readWriteField(ini, s, QStringLiteral("media file containing lookup table"), QString(),
                   rec.lookup_table, mode, true);
    readWriteField(ini, s, QStringLiteral("media folder"), QString(), rec.media_folder, mode, true);

    static const QString methods[] = {QStringLiteral("tag"), QStringLiteral("text filename"),
                                      QStringLiteral("lookup table")};
    // The method index is clamped to 2 for writing. Reading maps an unknown or empty word to 0,
    // the tag method.
    QString method = methods[std::min<int>(rec.fMediaTagFileMarkers, 2)];
    ReadWriteString(ini, s, QStringLiteral("media filename location method"), QString(), method,
                    mode);
    if (mode == ModeRead)
        rec.fMediaTagFileMarkers = method == methods[2] ? 2 : method == methods[1] ? 1 : 0;

    readWriteField(ini, s, QStringLiteral("marker of start of filename"), QString(),
                   rec.filename_marker, mode);
    readWriteField(ini, s, QStringLiteral("marker of duration"), QStringLiteral("+"),
                   rec.duration_marker, mode);
    // Slot 0 holds the start-playing marker; the slots after it hold the media extensions.
    readWriteField(ini, s, QStringLiteral("marker of where to start playing"), QStringLiteral("+"),
                   rec.slots[0], mode);

    // Writing lists only non-empty extension slots, so an empty slot between two extensions leaves
    // no empty item.
    QStringList extensions;
    for (int i = 1; i < Wdef::MediaMarkerSlots; ++i)
        if (const QString e = fieldText(rec.slots[i]); !e.isEmpty())
            extensions << e;
    QString list = extensions.join(u',');
    ReadWriteString(ini, s, QStringLiteral("media filename extensions"),
                    QStringLiteral(".mp3,.wav"), list, mode);
    // Reading fills the slots from 1 in the list's order, each item trimmed and lower-cased. Items
    // past the last slot are dropped.
    if (mode == ModeRead) {
        const QStringList items = list.split(u',');
        for (int i = 0; i < items.size() && i + 1 < Wdef::MediaMarkerSlots; ++i)
            setField(rec.slots[i + 1], items[i].trimmed().toLower());
        rec.grow_seconds = grow;
        rec.default_duration = duration;
        VEDRIX5::SetMediaMarkers(rec);
    }
}

// A colour key: written as its name or number; read only when given.
void readWriteColour(TMyMemIniFile &ini, const QString &section, const char16_t *key,
                     quint32 &colour, quint8 mode)
{
    // Writing uses the colour's text form. Reading an empty or missing key leaves the colour
    // unchanged.
    QString text = colour_utils::LongintToColourStr(colour);
    ReadWriteString(ini, section, QString::fromUtf16(key), QString(), text, mode);
    if (mode == ModeRead && !text.isEmpty())
        colour = colour_utils::ColourStrToLongint(text);
}

void coloursSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("COLOURS");
    Wdef::TRulerAndPlotColoursRec ruler = VEDRIX5::GetRulerAndPlotColours();
    int divisions = ruler.divisions;
    ReadWriteValue(ini, s, QStringLiteral("ruler divisions"), 8, divisions, mode);
    readWriteColour(ini, s, u"ruler colour", ruler.ruler_colour, mode);
    readWriteColour(ini, s, u"plot mark colour", ruler.plot_colour, mode);
    readWriteColour(ini, s, u"plot margin colour", ruler.frame_colour, mode);
    if (mode == ModeRead) {
        ruler.divisions = divisions;
        VEDRIX5::SetRulerAndPlotColours(ruler);
    }

    // A reference to the global record itself, not a copy. Writing first overwrites it with the
    // shared state's defaults; reading changes it entry by entry and then hands it to the shared
    // state.
    Wdef_mini::colour_and_typeface_rec &record = Wdef_mini::colours_and_typefaces;
    if (mode == ModeWrite)
        record = VEDRIX5::GetDefaultColoursAndTypefaces();
    // The i-th name keys row i of the colours and typefaces. A key that is empty or missing on
    // reading leaves that row alone.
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
    // The tool windows' gradient keys go into the same COLOURS section.
    pageColourKeys(ini, mode);
}

void foldersSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("FOLDERS");
    // Read: set only when usable; a folder not taken (set answers false)
    // stays in the file while what the session puts in its place
    // (standIn of the shared one) is in use. Write: the folder as the shared
    // state has it.
    const auto asItIs = [](const QString &f) { return f; };
    // A folder judged as the user folder is made its owner's alone; the
    // tools' folders may lie anywhere, a team's folder too.
    auto folderKey = [&](const char16_t *key, auto get, auto set, auto standIn, bool ownersAlone = false) {
        const QString k = QString::fromUtf16(key);
        const QString current = get();
        if (mode == ModeWrite) {
            if (writeKept(ini, s, k, current))
                return;
            QString probe = current;
            UsableFolder(probe, mode, ownersAlone);
        }
        QString folder = current;
        // Read with no default, so a missing key gives an empty text, which leaves the setting as
        // it was.
        ReadWriteString(ini, s, k, QString(), folder, mode, true);
        // On reading, the folder must exist or be created and must be taken by set. If either
        // fails, the file's text is kept against what the shared state holds, passed through
        // standIn.
        if (mode == ModeRead && !folder.isEmpty() && !(UsableFolder(folder, mode, ownersAlone) && set(folder)))
            keepStored(ini, s, k, standIn(get()));
    };
    // The texts and downloads folders are written to as the user folder is:
    // one another user owns, can write to or can point elsewhere, or whose
    // name the shared state cannot hold, is named and not used.
    auto privateFolder = [&](const char16_t *key, auto set) {
        // The returned setter checks the folder first. A refused folder is named, with the key and
        // the settings file, and answered false, so folderKey keeps it.
        return [&ini, key, set](const QString &f) {
            QString why;
            if (user_folder_utils::IsUsableUserFolder(f, &why))
                return set(f);
            Qvane_error_dlgs::CannotUseFile(
                f, why,
                Text(RS::_QVNamedAsFolderNotUsed).arg(QString::fromUtf16(key), ini.FileName()));
            return false;
        };
    };
    folderKey(u"Texts", VEDRIX5::GetDefaultTextDir,
              privateFolder(u"Texts", [](const QString &f) {
                  // Both setters must take the folder; the second is not tried when the first
                  // refuses.
                  return VEDRIX5::SetDefaultDir(11, f) && VEDRIX5::SetDefaultTextDir(f);
              }),
              asItIs, true);
    if (mode == ModeRead)
        Logging_utilities::LogIfKeeping(QStringLiteral("texts folder is ") +
                                        VEDRIX5::GetDefaultTextDir());
    // Without a downloads folder the start puts the user folder there.
    folderKey(u"downloaded media", VEDRIX5::GetDownloadMediaFolder,
              privateFolder(u"downloaded media",
                            [](const QString &f) { return VEDRIX5::SetDownloadMediaFolder(f); }),
              [](const QString &f) { return f.isEmpty() ? userFolder() : f; }, true);
    // The tools' folders use the plain setter and may lie anywhere, since ownersAlone stays false.
    // A name too long for the shared state joins the one too-long message.
    const struct {
        const char16_t *key;
        quint8 tool;
    } tools[] = {{u"Viewer-Aligner", 11}, {u"Siftline", 1}, {u"Prominor", 2}, {u"Tallyset", 0}};
    for (const auto &t : tools)
        folderKey(
            t.key, [&] { return VEDRIX5::GetDefaultDir(t.tool); },
            [&](const QString &f) {
                if (VEDRIX5::SetDefaultDir(t.tool, f))
                    return true;
                tooLongValues << Text(RS::_QVSettingAtMostN)
                                     .arg(s, QString::fromUtf16(t.key),
                                          QString::number(VEDRIX5::Capacity::SetDefaultDir));
                return false;
            },
            asItIs);
}

void tagsSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("TAGS");
    int span = VEDRIX5::GetIgnoreTagsSpan();
    ReadWriteValue(ini, s, QStringLiteral("tag search span"), 200, span, mode);
    // A span below 10 read from the file is ignored, and the current one stays.
    if (mode == ModeRead && span >= 10)
        VEDRIX5::SetIgnoreTagsSpan(span);

    // A named tag file is taken as named: one marked for automatic loading
    // that cannot be had is named when the loading is tried.
    auto fileKey = [&](const char16_t *key, QString &variable) {
        // Read as a path, translated against the user folder. An empty or missing name leaves the
        // variable as it was.
        QString name = variable;
        ReadWriteString(ini, s, QString::fromUtf16(key), QString(), name, mode, true);
        if (mode == ModeRead && !name.isEmpty())
            variable = name;
    };
    fileKey(u"filename", tag_file_name);
    ReadWriteValue(ini, s, QStringLiteral("autoload tagfile"), false, autoload_tag_file, mode);
    fileKey(u"tags to exclude filename", tags_to_exclude_file_name);
    ReadWriteValue(ini, s, QStringLiteral("autoload tags to exclude file"), false,
                  autoload_tags_to_exclude, mode);
    // A pointer into the shared state, so the ignore-tags fields change in place with no setter.
    Wdef::text_settings_rec32 *settings = VEDRIX5::GetTextSettings();
    QString ignore = Wdef::IgnoreTag_TypeToString(*settings);
    ReadWriteString(ini, s, QStringLiteral("tags to ignore"), QStringLiteral("<*>"), ignore, mode);
    // A text the shared state refuses is named at once, with its unit limit. Unlike texts kept by
    // readWriteText, it is not held for the next save.
    if (mode == ModeRead && !Wdef::StringToIgnoreTag_Type(ignore, *settings))
        Qvane_error_dlgs::TextTooLong(QStringLiteral("tags to ignore"), ignore.trimmed(),
                                      Wdef::IgnoreTagUnits);
    readWriteFlag(ini, s, QStringLiteral("tags to ignore activated"), true,
                  settings->ignore_tags_activated, mode);
    fileKey(u"tags to translate filename", tags_to_translate_file_name);
    ReadWriteValue(ini, s, QStringLiteral("autoload tags to translate file"), false,
                  autoload_tags_to_translate, mode);

    // Always written, empty when empty; an empty one read leaves the value
    // as it was, and then the processing flag is neither read nor written.
    // headerEnd follows the text read; a text refused is kept against the
    // one still in use.
    const QString inUse = VEDRIX5::GetEndOfTextHeader();
    // headerEnd starts as the value in use. On reading it becomes the file's text, even a refused
    // one, so the processing flag below follows the file.
    QString headerEnd = inUse;
    readWriteText(ini, s, QStringLiteral("HTML/XML/SGML header end"), QString(), inUse,
                  VEDRIX5::Capacity::SetEndOfTextHeader,
                  [&headerEnd](const QString &text) {
                      headerEnd = text;
                      // An empty text is accepted with no call. Otherwise only the part before the
                      // first NUL character is passed to the setter.
                      return text.isEmpty() ||
                             VEDRIX5::SetEndOfTextHeader(text.section(QChar(0), 0, 0));
                  },
                  mode);
    // On writing, the flag is written only while a header end is in use. On reading, it is read
    // only when the file names a header end.
    if (!headerEnd.isEmpty()) {
        bool cut = VEDRIX5::GetEndOfTextHeaderProcessing();
        ReadWriteValue(ini, s, QStringLiteral("cut HTML/XML/SGML header"), true, cut, mode);
        if (mode == ModeRead)
            VEDRIX5::SetEndOfTextHeaderProcessing(cut);
    }

    bool b = VEDRIX5::GetTextSelectingWithin();
    ReadWriteValue(ini, s, QStringLiteral("select within texts"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetTextSelectingWithin(b);
    b = VEDRIX5::GetTextSelectingAtAll();
    ReadWriteValue(ini, s, QStringLiteral("select between texts"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetTextSelectingAtAll(b);
}

void textCharacteristicsSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("TEXT CHARACTERISTICS");
    static const QString formats[] = {QStringLiteral("plain text"), QStringLiteral("HTML"),
                                      QStringLiteral("XML/SGML")};
    Wdef::conc_save_rec32 *conc = VEDRIX5::GetConcSaveRec();
    // The format index is clamped to 2 for writing. A word read that matches none of the three
    // leaves the format as it was.
    QString format = formats[std::min<int>(conc->text_format, 2)];
    ReadWriteString(ini, s, QStringLiteral("text format"), formats[0], format, mode);
    if (mode == ModeRead)
        for (quint8 i = 0; i < 3; ++i)
            if (format == formats[i])
                conc->text_format = i;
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
        // Slot numbers start at Wdef::FirstTextMarkerSlot, so subtracting it gives the index into
        // markers.
        Wdef::text_marker_rec &marker = settings->markers[k.slot - Wdef::FirstTextMarkerSlot];
        const QString key = QString::fromUtf16(k.key);
        if (mode == ModeRead) {
            // Reading always overwrites the marker text, with an empty text when the key is
            // missing; the automatic flag is not read here.
            setField(marker.text, Wdef::EncodedCRLFTAB(ini.ReadString(s, key, QString())));
        } else {
            // The first two marker slots are the sentence markers. When automatic, they are
            // written as "auto" instead of their text.
            const bool sentence = k.slot <= Wdef::FirstTextMarkerSlot + 1;
            ini.WriteString(s, key,
                            sentence && marker.automatic
                                ? QStringLiteral("auto")
                                : Wdef::EncodedCRLFTABToReadableStr(fieldText(marker.text)));
        }
    }
    readWriteText(ini, s, QStringLiteral("default text file specifications"), QString(),
                  VEDRIX5::GetDefaultTextSpecs(), VEDRIX5::Capacity::SetDefaultTextSpecs,
                  [](const QString &specs) {
                      // An empty text is accepted without calling the setter, so the
                      // specifications in use stay.
                      return specs.isEmpty() || VEDRIX5::SetDefaultTextSpecs(specs);
                  },
                  mode);
}

// ---- tool sections -------------------------------------------------------------

// The list files of a tool, each followed on reading by its automatic-loading
// key (read only: the values already in the file stay).
void listFileKeys(TMyMemIniFile &ini, const QString &s, quint8 tool, quint8 mode)
{
    // In the order of the list kinds, so entry kind goes with list_file_keys[kind].
    static const char16_t *const autoloadKeys[] = {
        u"autoload lemma match list file", u"autoload match list file", u"autoload stop list file",
        u"autoload relation word file"};
    for (int kind = 0; kind < VEDRIX5::ListKindCount; ++kind)
        readWriteText(
            ini, s, QString::fromUtf16(inifile_Consts::list_file_keys[kind]), QString(),
            VEDRIX5::GetLemmaMatchStopFilename(tool, kind),
            VEDRIX5::Capacity::SetLemmaMatchStopFilename,
            [&](const QString &file) {
                // An empty name is accepted and leaves both the name and its automatic-loading
                // flag alone.
                if (file.isEmpty())
                    return true;
                // A refused name answers false, so readWriteText keeps it, and its
                // automatic-loading flag is then not read.
                if (!VEDRIX5::SetLemmaMatchStopFilename(tool, kind, file))
                    return false;
                // Read only after the name has been taken; this routine never writes the flag.
                autoload_list_files[tool][kind] =
                    ini.ReadBool(s, QString::fromUtf16(autoloadKeys[kind]), false);
                return true;
            },
            mode, true);
}

// ".xyz": four characters beginning with a dot, stored in lower case.
void extensionKey(TMyMemIniFile &ini, const QString &s, const QString &key, const QString &def,
                  QString current, quint8 mode, const std::function<void(const QString &)> &set)
{
    ReadWriteString(ini, s, key, def, current, mode);
    // Taken only when it is exactly four characters with a leading dot, then lower-cased: ".CNC"
    // becomes ".cnc", while ".text" or "cnc" are ignored without a message.
    if (mode == ModeRead && current.size() == 4 && current.startsWith(u'.'))
        set(current.toLower());
}

void toolExtension(TMyMemIniFile &ini, const QString &s, quint8 tool, const QString &def,
                   quint8 mode)
{
    extensionKey(ini, s, QStringLiteral("default extension"), def,
                 VEDRIX5::GetToolExtension(tool), mode,
                 [tool](const QString &e) { VEDRIX5::SetToolExtension(tool, e); });
}

void zipAllResults(TMyMemIniFile &ini, const QString &s, quint8 tool, quint8 mode)
{
    readWriteSetting(
        ini, s, QStringLiteral("zip all results"), false,
        [tool] { return VEDRIX5::GetZipAllResults(tool); },
        [tool](bool v) { VEDRIX5::SetZipAllResults(tool, v); }, mode);
}

void fastMinimal(TMyMemIniFile &ini, const QString &s, quint8 tool, quint8 mode)
{
    readWriteSetting(
        ini, s, QStringLiteral("fast minimal processing"), false,
        [tool] { return VEDRIX5::GetFastMinimalProcessing(tool); },
        [tool](bool v) { VEDRIX5::SetFastMinimalProcessing(v, tool); }, mode);
}

void headingsWidth(TMyMemIniFile &ini, const QString &s, const QString &key, quint8 tool, int def,
                   quint8 mode)
{
    readWriteNumber<qint16>(
        ini, s, key, def, [tool] { return VEDRIX5::GetBaseHeadingsWidth(tool); },
        [tool](qint16 v) { VEDRIX5::SetBaseHeadingsWidth(tool, v); }, mode);
}

// Horizons packed in 32 bits: left in the low half, right in the high half.
void horizonsKey(TMyMemIniFile &ini, const QString &s, const QString &key, qint32 (*get)(),
                 void (*set)(qint32), quint8 mode)
{
    const qint32 packed = get();
    // Example: packed 0x0005FFFB gives left -5 (the low half read as qint16) and right 5, written
    // "-5,5". Reading packs each half back through quint16, so -5 is 0xFFFB in the low half again.
    qint16 left = qint16(packed & 0xFFFF), right = qint16((quint32(packed) >> 16) & 0xFFFF);
    QString text = PairToText(left, right, u',');
    ReadWriteString(ini, s, key, QString(), text, mode);
    // Only a text holding a comma changes the value; a part that is not a number reads as 0 (see
    // TextToPair).
    if (mode == ModeRead && TextToPair(text, u',', left, right))
        set(qint32(quint32(quint16(left)) | (quint32(quint16(right)) << 16)));
}

void textSetting(TMyMemIniFile &ini, const QString &s, const QString &key, QString (*get)(),
                 bool (*set)(const QString &), int capacity, quint8 mode, bool isPath = false)
{
    readWriteText(ini, s, key, QString(), get(), capacity, set, mode, isPath);
}

// "default concordance display": the words of the set display bits, then
// those of the set hide bits. Reading clears the named bits first, so that
// a word left out of the list turns its option off.
void concordanceDisplay(TMyMemIniFile &ini, const QString &s, quint8 mode)
{
    const auto &display = inifile_Consts::display_option_words;
    const auto &hide = inifile_Consts::hide_option_words;
    quint8 displayBits = VEDRIX5::GetConcDisplayOptions();
    quint8 hideBits = VEDRIX5::GetConcHideOptions();
    QStringList words;
    // Words follow bit order, display words first: display bits 0 and 2 set give their two words,
    // followed by the words of the set hide bits.
    for (size_t bit = 0; bit < display.size(); ++bit)
        if (displayBits & (1u << bit))
            words << QString::fromUtf16(display[bit]);
    for (size_t bit = 0; bit < hide.size(); ++bit)
        if (hideBits & (1u << bit))
            words << QString::fromUtf16(hide[bit]);
    QString text = words.join(u',');
    ReadWriteString(ini, s, QStringLiteral("default concordance display"), QString(), text, mode);
    if (mode != ModeRead)
        return;
    // Reading clears only the bits that have a word, so bits above the two tables' sizes keep
    // their values.
    displayBits &= quint8(~((1u << display.size()) - 1));
    hideBits &= quint8(~((1u << hide.size()) - 1));
    // Each item is trimmed and lower-cased, then compared with every display and hide word; an
    // item matching none is ignored.
    for (const QString &item : text.split(u',')) {
        const QString word = item.trimmed().toLower();
        for (size_t bit = 0; bit < display.size(); ++bit)
            if (word == QString::fromUtf16(display[bit]))
                displayBits |= quint8(1u << bit);
        for (size_t bit = 0; bit < hide.size(); ++bit)
            if (word == QString::fromUtf16(hide[bit]))
                hideBits |= quint8(1u << bit);
    }
    VEDRIX5::SetConcDisplayOptions(displayBits);
    VEDRIX5::SetConcHideOptions(hideBits);
}

// The collocate relationship procedure by its name (exact); Dice has its own.
void relationshipProcedure(TMyMemIniFile &ini, const QString &s, quint8 &procedure, quint8 mode)
{
    QString word = Wdef::MutualInfoChoices(procedure);
    // A procedure with no name is written as the z-score's name.
    if (word.isEmpty())
        word = Wdef::MutualInfoChoices(Wdef::rp_z_score);
    ReadWriteString(ini, s, QStringLiteral("collocate relationship procedure"), QString(), word,
                    mode);
    // An unmatched word leaves the procedure as it was.
    if (mode == ModeRead)
        for (int p = 0; p < Wdef::RelationshipProcedureCount; ++p)
            if (word == Wdef::MutualInfoChoices(p))
                procedure = quint8(p);
}

void siftlineSection(TMyMemIniFile &ini, quint8 mode)
{
    constexpr quint8 tool = My_types_mini::tt_siftline;
    const QString s = QString::fromUtf16(inifile_Consts::tool_section_names[tool]);
    Wdef::conc_save_rec32 *conc = VEDRIX5::GetConcSaveRec();
    // List file keys come first; their automatic-loading keys are read as each name is taken.
    listFileKeys(ini, s, tool, mode);
    namespace C = VEDRIX5::Capacity;
    textSetting(ini, s, QStringLiteral("save as text search-word marker"),
                VEDRIX5::GetConc_SW_TXT_Marker, VEDRIX5::SetConc_SW_TXT_Marker,
                C::SetConc_SW_TXT_Marker, mode);
    textSetting(ini, s, QStringLiteral("save as text context-word marker"),
                VEDRIX5::GetConc_Context_W_TXT_Marker, VEDRIX5::SetConc_Context_W_TXT_Marker,
                C::SetConc_Context_W_TXT_Marker, mode);
    toolExtension(ini, s, tool, QStringLiteral(".cnc"), mode);
    textSetting(ini, s, QStringLiteral("search word"), VEDRIX5::GetDefaultSearchword,
                VEDRIX5::SetDefaultSearchword, C::SetDefaultSearchword, mode);
    textSetting(ini, s, QStringLiteral("excluding"), VEDRIX5::GetDefaultExclusionword,
                VEDRIX5::SetDefaultExclusionword, C::SetDefaultExclusionword, mode);
    textSetting(ini, s, QStringLiteral("context word"), VEDRIX5::GetDefaultContextword,
                VEDRIX5::SetDefaultContextword, C::SetDefaultContextword, mode);
    // Defaults to the largest qint32 when the key is missing.
    int wanted = VEDRIX5::GetDefaultConcLinesWanted();
    ReadWriteValue(ini, s, QStringLiteral("max. concordance entries wanted"),
                     std::numeric_limits<qint32>::max(), wanted, mode);
    if (mode == ModeRead)
        VEDRIX5::SetDefaultConcLinesWanted(wanted);

    // The sorts the Siftline page shows and sets.
    QString sortText = SortKeysToText(conc->sorts);
    ReadWriteString(ini, s, QStringLiteral("concordance sort"), QString(), sortText, mode);
    if (mode == ModeRead)
        TextToSortKeys(sortText.section(QChar(0), 0, 0), *conc);

    // Written as from-to, such as 2-5. Numbers read are clamped to 0 to 65535, so -1 becomes 0.
    qint16 from = qint16(conc->cluster_size_from), to = qint16(conc->cluster_size_to);
    QString sizes = PairToText(from, to, u'-');
    ReadWriteString(ini, s, QStringLiteral("cluster sizes"), QString(), sizes, mode);
    if (mode == ModeRead && TextToPair(sizes, u'-', from, to)) {
        conc->cluster_size_from = clamped<quint16>(from);
        conc->cluster_size_to = clamped<quint16>(to);
    }

    // The column keys go to the section of the tool that Wdef::ToolTypeFromListType gives for this
    // list type.
    ReadWriteColumnChoices(Wdef::lt_concordance, ini, mode);
    headingsWidth(ini, s, QStringLiteral("width (print units) of concordance column"), tool, 5,
                  mode);
    readWriteFlag(ini, s, QStringLiteral("in concordance window show filename with path"), false,
                  conc->show_path, mode);
    concordanceDisplay(ini, s, mode);
    readWriteFlag(ini, s, QStringLiteral("pad search-word with a space left and right"), false,
                  conc->pad_search_word, mode);
    readWriteSetting(ini, s, QStringLiteral("concordance blanking"), false,
                     VEDRIX5::GetDefaultBlanking, VEDRIX5::SetDefaultBlanking, mode);
    readWriteNumber<qint16>(ini, s, QStringLiteral("min. collocate length"), 4,
                            VEDRIX5::GetDefaultCollocMinLength, VEDRIX5::SetDefaultCollocMinLength,
                            mode);
    readWriteNumber<qint16>(ini, s, QStringLiteral("min. collocate frequency"), 10,
                            VEDRIX5::GetDefaultCollocMinFreq, VEDRIX5::SetDefaultCollocMinFreq,
                            mode);
    readWriteFlag(ini, s, QStringLiteral("merge search-words in collocation"), false,
                  conc->search_words_not_separated, mode);
    horizonsKey(ini, s, QStringLiteral("collocate horizons"), VEDRIX5::GetDefaultCollocHorizons,
                VEDRIX5::SetDefaultCollocHorizons, mode);
    horizonsKey(ini, s, QStringLiteral("context horizons"), VEDRIX5::GetDefaultContextHorizons,
                VEDRIX5::SetDefaultContextHorizons, mode);
    int characters = conc->characters_to_save;
    ReadWriteValue(ini, s, QStringLiteral("characters to save"), 1000, characters, mode);
    // Reading raises a value below 1000 to 1000 and caps it at 65535: 500 gives 1000 and 70000
    // gives 65535.
    if (mode == ModeRead)
        conc->characters_to_save = clamped<quint16>(std::max(characters, 1000));
    // Copied out and back because the helper takes a byte by reference; on writing it is
    // unchanged.
    quint8 procedure = conc->relation_statistic;
    relationshipProcedure(ini, s, procedure, mode);
    conc->relation_statistic = procedure;
    zipAllResults(ini, s, tool, mode);
    readWriteFlag(ini, s, QStringLiteral("ignore punctuation in word clusters"), false,
                  conc->ignore_punctuation, mode);
    readWriteFlag(ini, s, QStringLiteral("raw numbers in text statistics"), false,
                  conc->show_raw_numbers, mode);
    fastMinimal(ini, s, tool, mode);
}

// "keyword sort": the phrases written for the sorts 0, 4, 5 and 6; any
// other sort as its number. Reading takes those, then the first letter
// (A alphabetical, C corpus, K keyness, T text words).
void keywordSort(TMyMemIniFile &ini, const QString &s, quint8 mode)
{
    static const struct {
        quint8 sort;
        const char16_t *phrase;
    } phrases[] = {{0, u"in alphabetical order"},
                   {4, u"by frequency of text words"},
                   {5, u"by frequency of ref. corpus words"},
                   {6, u"by keyness"}};
    const quint8 current = VEDRIX5::GetKwSort();
    // On writing, sorts 0, 4, 5 and 6 are given as their phrases and any other as its number, so
    // sort 3 is written "3".
    QString text = QString::number(current);
    for (const auto &p : phrases)
        if (p.sort == current)
            text = QString::fromUtf16(p.phrase);
    ReadWriteString(ini, s, QStringLiteral("keyword sort"), QStringLiteral("by keyness"), text,
                    mode);
    if (mode != ModeRead)
        return;
    text = text.trimmed();
    // Reading tries, in order, a phrase in any case, then a number from 0 to 255, then the first
    // letter. "Keyness" gives 6 by its K; an empty text or an unknown letter leaves the sort.
    for (const auto &p : phrases)
        if (text.compare(QString::fromUtf16(p.phrase), Qt::CaseInsensitive) == 0)
            return VEDRIX5::SetKwSort(p.sort);
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n >= 0 && n <= 255)
        return VEDRIX5::SetKwSort(quint8(n));
    if (text.isEmpty())
        return;
    switch (text.at(0).toUpper().unicode()) {
    case u'A': VEDRIX5::SetKwSort(0); break;
    case u'C': VEDRIX5::SetKwSort(5); break;
    case u'K': VEDRIX5::SetKwSort(6); break;
    case u'T': VEDRIX5::SetKwSort(4); break;
    default: break;
    }
}

void prominorSection(TMyMemIniFile &ini, quint8 mode)
{
    constexpr quint8 tool = My_types_mini::tt_prominor;
    const QString s = QString::fromUtf16(inifile_Consts::tool_section_names[tool]);
    // Pointers into the shared state: every field assigned below changes there at once, in both
    // modes, with an unchanged value on writing.
    Wdef::keywords_settings_rec32 *kw = VEDRIX5::GetKeywordsSettings();
    Wdef::keywords_database_rec32 *db = VEDRIX5::GetKeywordsDatabaseSettings();
    listFileKeys(ini, s, tool, mode);
    textSetting(ini, s, QStringLiteral("reference corpus"), VEDRIX5::GetReferenceCorpus,
                VEDRIX5::SetReferenceCorpus, VEDRIX5::Capacity::SetReferenceCorpus, mode, true);
    toolExtension(ini, s, tool, QStringLiteral(".kws"), mode);

    // The link block, copied out and back.
    qint32 link[] = {kw->min_link_frequency, kw->min_link_span,         kw->max_link_span,
                     kw->min_link_strength,  kw->max_link_frequency,    kw->min_cluster_frequency};
    // In the order of link[], whose six values go back to the record only on reading.
    static const struct {
        const char16_t *key;
        int def;
    } linkKeys[] = {{u"min. keywords link frequency", 2}, {u"min. keywords link distance", 0},
                    {u"max. keywords link distance", 5},  {u"min. keywords link strength", 3},
                    {u"max. keywords link frequency", 20000},
                    {u"min. keywords cluster frequency", 2}};
    for (size_t i = 0; i < std::size(linkKeys); ++i) {
        int v = link[i];
        ReadWriteValue(ini, s, QString::fromUtf16(linkKeys[i].key), linkKeys[i].def, v, mode);
        link[i] = v;
    }
    if (mode == ModeRead) {
        kw->min_link_frequency = link[0];
        kw->min_link_span = link[1];
        kw->max_link_span = link[2];
        kw->min_link_strength = link[3];
        kw->max_link_frequency = link[4];
        kw->min_cluster_frequency = link[5];
    }
    int maxWanted = kw->max_wanted;
    ReadWriteValue(ini, s, QStringLiteral("max. keywords"), 500, maxWanted, mode);
    kw->max_wanted = maxWanted;
    quint16 minFrequency = kw->min_frequency;
    readWriteNarrow<quint16>(ini, s, QStringLiteral("min. keywords frequency"), 3, minFrequency,
                             mode);
    kw->min_frequency = minFrequency;
    readWriteFlag(ini, s, QStringLiteral("full lemma processing"), true, kw->full_lemma_processing,
                  mode);
    float p = kw->max_p_value;
    readWriteSingle(ini, s, QStringLiteral("max. p value"), 1E-7, p, 15, mode);
    kw->max_p_value = p;

    // On reading, exactly "chi-square" chooses chi-square and any other non-empty word chooses log
    // likelihood; an empty one keeps the procedure.
    QString procedure = VEDRIX5::GetKeynessProc() == Wdef::kpChiSquare
                            ? QStringLiteral("chi-square")
                            : QStringLiteral("log likelihood");
    ReadWriteString(ini, s, QStringLiteral("keywords procedure"), QString(), procedure, mode);
    if (mode == ModeRead && !procedure.isEmpty())
        VEDRIX5::SetKeynessProc(procedure == u"chi-square" ? Wdef::kpChiSquare
                                                           : Wdef::kpLogLikelihood);

    ReadWriteColumnChoices(1, ini, mode);
    // The database extension follows the same four-character rule as the tool extension.
    extensionKey(ini, s, QStringLiteral("default database extension"), QString(),
                 VEDRIX5::GetKWDBExtension(), mode, VEDRIX5::SetKWDBExtension);
    int dbFrequency = db->min_frequency;
    ReadWriteValue(ini, s, QStringLiteral("min. database frequency"), 5, dbFrequency, mode);
    db->min_frequency = dbFrequency;
    readWriteNumber<qint16>(ini, s, QStringLiteral("min. associates texts"), 3,
                            VEDRIX5::GetMinimumAssociateTexts, VEDRIX5::SetMinimumAssociateTexts,
                            mode);
    readWriteSetting(ini, s, QStringLiteral("exclude negative KWs"), false,
                     VEDRIX5::GetKWExcludeNegatives, VEDRIX5::SetKWExcludeNegatives, mode);
    readWriteSetting(ini, s, QStringLiteral("output all to 1 results file"), false,
                     VEDRIX5::GetKwsAllIn_one_ResultsFile, VEDRIX5::SetKwsAllIn_one_ResultsFile,
                     mode);

    static const QString cases[] = {QStringLiteral("UPPER CASE"), QStringLiteral("Title Case"),
                                    QStringLiteral("lower case")};
    // On reading only the first letter counts (U, T or L), and it is applied after the headings
    // width key has been handled.
    QString outputCase = cases[std::min<int>(VEDRIX5::GetOutputResultsCase(tool), 2)];
    ReadWriteString(ini, s, QStringLiteral("output case for results"), cases[0], outputCase, mode);
    headingsWidth(ini, s, QStringLiteral("width (print units) of keyword column"), tool, 2, mode);
    if (mode == ModeRead && !outputCase.isEmpty()) {
        const QChar first = outputCase.at(0).toUpper();
        if (first == u'U')
            VEDRIX5::SetOutputResultsCase(tool, 0);
        else if (first == u'T')
            VEDRIX5::SetOutputResultsCase(tool, 1);
        else if (first == u'L')
            VEDRIX5::SetOutputResultsCase(tool, 2);
    }
    keywordSort(ini, s, mode);
    zipAllResults(ini, s, tool, mode);
    fastMinimal(ini, s, tool, mode);
}

void tallysetSection(TMyMemIniFile &ini, quint8 mode)
{
    constexpr quint8 tool = My_types_mini::tt_tallyset;
    const QString s = QString::fromUtf16(inifile_Consts::tool_section_names[tool]);
    listFileKeys(ini, s, tool, mode);
    readWriteSetting(
        ini, s, QStringLiteral("continuous stoplist processing"), false,
        [] { return VEDRIX5::GetContinuousStopListProcessing(tool); },
        [](bool v) { VEDRIX5::SetContinuousStopListProcessing(tool, v); }, mode);
    readWriteSetting(
        ini, s, QStringLiteral("subtract stoplist word frequencies"), false,
        [] { return VEDRIX5::GetStopListSubtractWordLengths(tool); },
        [](bool v) { VEDRIX5::SetStopListSubtractWordLengths(tool, v); }, mode);
    // This flag lives in the shared text settings and is reached through the pointer, not a copy.
    readWriteFlag(ini, s, QStringLiteral("numbers included in word lists"), true,
                  VEDRIX5::GetTextSettings()->numbers_included, mode);
    toolExtension(ini, s, tool, QStringLiteral(".lst"), mode);
    readWriteNumber<qint16>(ini, s, QStringLiteral("min. word length"), 1,
                            VEDRIX5::GetMinimumWordLength, VEDRIX5::SetMinimumWordLength, mode);
    readWriteNumber<qint16>(ini, s, QStringLiteral("max. word length"), 45,
                            VEDRIX5::GetMaximumWordLength, VEDRIX5::SetMaximumWordLength, mode);
    readWriteNumber<qint32>(ini, s, QStringLiteral("min. word frequency"), 1,
                            VEDRIX5::GetMinimumWordFrequency, VEDRIX5::SetMinimumWordFrequency,
                            mode);
    readWriteNumber<qint32>(ini, s, QStringLiteral("max. word frequency"),
                            std::numeric_limits<qint32>::max(), VEDRIX5::GetMaximumWordFrequency,
                            VEDRIX5::SetMaximumWordFrequency, mode);
    readWriteNumber<qint16>(ini, s, QStringLiteral("type/token basis"), 1000,
                            VEDRIX5::GetTokenLimit, VEDRIX5::SetTokenLimit, mode);
    ReadWriteColumnChoices(0, ini, mode);

    // A copy. The cluster sizes are clamped to qint16 for the text, and only a read with a
    // separator hands the whole record back. indexingSection fetches the record again afterwards,
    // so this change is not lost there.
    Wdef::wordlist_index_rec32 index = VEDRIX5::GetWordlistIndexSettings();
    qint16 from = clamped<qint16>(index.cluster_size_from);
    qint16 to = clamped<qint16>(index.cluster_size_to);
    QString sizes = PairToText(from, to, u'-');
    ReadWriteString(ini, s, QStringLiteral("cluster sizes"), QString(), sizes, mode);
    if (mode == ModeRead && TextToPair(sizes, u'-', from, to)) {
        index.cluster_size_from = from;
        index.cluster_size_to = to;
        VEDRIX5::SetWordlistIndexSettings(index);
    }

    readWriteSetting(ini, s, QStringLiteral("store capitalised words only"), false,
                     VEDRIX5::GetCutLowCase, VEDRIX5::SetCutLowCase, mode);
    zipAllResults(ini, s, tool, mode);
    readWriteSetting(ini, s, QStringLiteral("case sensitive wordlisting"), false,
                     VEDRIX5::GetWordlistCaseSensitive, VEDRIX5::SetWordlistCaseSensitive, mode);
    headingsWidth(ini, s, QStringLiteral("width (print units) of word column"), tool, 2, mode);
    readWriteSetting(ini, s, QStringLiteral("show lemma headword frequency only"), false,
                     VEDRIX5::GetLemmaHeadWordFreqOnly, VEDRIX5::SetLemmaHeadWordFreqOnly, mode);
    readWriteSetting(ini, s, QStringLiteral("omit headword from lemma column"), false,
                     VEDRIX5::GetLemmaOmitHeadWordInWordlist,
                     VEDRIX5::SetLemmaOmitHeadWordInWordlist, mode);
}

void splitterSection(TMyMemIniFile &ini, quint8 mode)
{
    // A file without the key gives [EOT] on reading, which is passed to the setter.
    readWriteText(ini, QStringLiteral("SPLITTER"), QStringLiteral("end of text marker"),
                  QStringLiteral("[EOT]"), VEDRIX5::GetSplitterEOTMarker(),
                  VEDRIX5::Capacity::SetSplitterEOTMarker,
                  [](const QString &eot) { return VEDRIX5::SetSplitterEOTMarker(eot); }, mode);
}

bool readIndexFilename(QString name);

void indexingSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("INDEXING");
    Wdef::conc_save_rec32 *conc = VEDRIX5::GetConcSaveRec();
    // The file stores the opposite of the quick-statistics byte.
    bool thorough = conc->quick_statistics == 0;
    ReadWriteValue(ini, s, QStringLiteral("thorough statistics when index-based concordancing"),
                  true, thorough, mode);
    if (mode == ModeRead)
        conc->quick_statistics = thorough ? 0 : 1;

    // An empty name is accepted with no call. Any other name goes through readIndexFilename, whose
    // false is named as too long and kept.
    readWriteText(
        ini, s, QStringLiteral("index filename"), QString(), VEDRIX5::GetTallysetIndexFilename(),
        VEDRIX5::Capacity::SetTallysetIndexFilename,
        [](const QString &name) { return name.isEmpty() || readIndexFilename(name); }, mode, true);

    // Fetched after tallysetSection has handed back its cluster sizes, so writing the record back
    // here keeps them.
    Wdef::wordlist_index_rec32 index = VEDRIX5::GetWordlistIndexSettings();
    readWriteFlag(ini, s, QStringLiteral("omit if word1 and word2 are the same"), true,
                  index.omit_identical, mode);
    readWriteFlag(ini, s, QStringLiteral("omit any containing #"), true, index.omit_numbers, mode);
    readWriteFlag(ini, s, QStringLiteral("recompute token count"), false, index.recompute_tokens,
                  mode);
    int span = index.span, minimum = index.min_frequency;
    ReadWriteValue(ini, s, QStringLiteral("span"), 5, span, mode);
    ReadWriteValue(ini, s, QStringLiteral("minimum frequency"), 5, minimum, mode);
    float mutual = index.min_mutual_info, percent = index.max_percent;
    readWriteSingle(ini, s, QStringLiteral("minimum mutual info"), 3.0, mutual, 15, mode);
    readWriteSingle(ini, s, QStringLiteral("maximum percent"), 2.0, percent, 15, mode);
    if (mode == ModeRead) {
        index.span = span;
        index.min_frequency = minimum;
        index.min_mutual_info = mutual;
        index.max_percent = percent;
        VEDRIX5::SetWordlistIndexSettings(index);
    }
}

// An index file name read from the file: ".tokens" when it has no
// extension, in the user folder when relative; a folder of that name in the
// way leaves no index file. False when the shared state cannot hold the name.
bool readIndexFilename(QString name)
{
    // Example: "corpus" becomes "corpus.tokens", and a relative name is then placed under the user
    // folder.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".tokens");
    name = File_utils::TranslatedFilenameFromUserDirFName(userFolder(), name);
    // A folder of that name is in the way. An empty one was made by an
    // earlier version by mistake: the user may have it removed.
    if (QFileInfo(name).isDir()) {
        Logging_utilities::LogIfKeeping(QStringLiteral("index file is ") + name +
                                        QStringLiteral(" but it's a folder too!"));
        // Hidden and system entries count, so a folder that only looks empty is not offered for
        // removal.
        const bool empty = QDir(name).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (empty)
            Logging_utilities::LogIfKeeping(QStringLiteral("EMPTY folder"));
        // Removed only when it is empty, the user agrees and rmdir succeeds; the question is never
        // asked for a folder with content.
        const bool removed =
            empty &&
            Qvane_error_dlgs::OKtoDelete(
                Text(RS::_QVEmptyFolderWronglyCreated).arg(name)) &&
            QDir().rmdir(name);
        if (empty)
            Logging_utilities::LogIfKeeping(removed ? QStringLiteral("REMOVED") : QStringLiteral("FAILED TO REMOVE"));
        // A folder left in the way clears the index name and answers true, so it is not named as
        // too long.
        if (!removed) {
            VEDRIX5::SetTallysetIndexFilename(QString());
            return true;
        }
    } else {
        Logging_utilities::LogIfKeeping(QStringLiteral("index file is ") + name + QStringLiteral(" not a folder"));
    }
    // UsableFileFolder may rewrite the name and creates its parent folder; when that fails, the
    // index name is cleared.
    return VEDRIX5::SetTallysetIndexFilename(UsableFileFolder(name) ? name : QString());
}

void advancedSection(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("ADVANCED");
    // A copy, handed back only on reading, after both server and port are set in it.
    Wdef::proxy_settings_rec proxy = VEDRIX5::GetProxySettings();
    QString server = fieldText(proxy.server);
    ReadWriteString(ini, s, QStringLiteral("proxy server"), QString(), server, mode);
    // The port is always written, empty when empty, so that clearing it lasts.
    QString port = fieldText(proxy.port).trimmed();
    if (mode == ModeWrite) {
        ini.WriteString(s, QStringLiteral("proxy port"), port);
    } else {
        // On reading, a port that parses as an integer is clamped to 0 to 65535, so 99999 gives
        // 65535; any other text clears it.
        const QString text = ini.ReadString(s, QStringLiteral("proxy port"), QString()).trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        port = ok ? QString::number(clamped<quint16>(value)) : QString();
        setField(proxy.server, server);
        setField(proxy.port, port);
        VEDRIX5::SetProxySettings(proxy);
    }

    // Where the web version check reads the latest version; empty: not set.
    QString versionsPage = version_check::VersionsPageAddress();
    ReadWriteString(ini, version_check::VersionsPageSection, version_check::VersionsPageKey, QString(),
                    versionsPage, mode);
    if (mode == ModeRead)
        version_check::SetVersionsPageAddress(versionsPage);

    // Reading starts from 0 so that only keys read true set bits; writing starts from the options
    // in use. One key is written for each bit up to the key count.
    quint8 options = mode == ModeRead ? 0 : VEDRIX5::GetConvertTextFileOptions();
    for (size_t bit = 0; bit < inifile_Consts::convert_option_keys.size(); ++bit) {
        bool on = options & (1u << bit);
        ReadWriteValue(ini, s, QString::fromUtf16(inifile_Consts::convert_option_keys[bit]), false,
                      on, mode);
        if (on)
            options |= quint8(1u << bit);
    }
    if (mode == ModeRead)
        VEDRIX5::SetConvertTextFileOptions(options);

    // A name whose folder cannot be made is accepted, with no setter call and no message. Any
    // other name goes to the setter as UsableFileFolder translated it.
    readWriteText(
        ini, s, QStringLiteral("User .dll filename"), QString(), VEDRIX5::GetUserDLLName(),
        VEDRIX5::Capacity::SetUserDLLName,
        [](QString dll) { return !UsableFileFolder(dll) || VEDRIX5::SetUserDLLName(dll); }, mode,
        true);
    const struct {
        const char16_t *key;
        quint8 tool;
    } filters[] = {{u"use it to lemmatise in Siftline", 1},
                   {u"use it to lemmatise in Prominor", 2},
                   {u"use it to lemmatise in Tallyset", 0}};
    for (const auto &f : filters)
        readWriteSetting(
            ini, s, QString::fromUtf16(f.key), false,
            [&] { return VEDRIX5::GetUseUserFilter(f.tool); },
            [&](bool v) { VEDRIX5::SetUseUserFilter(v, f.tool); }, mode);

    // Every action up to the last one in use, empty ones included, so that
    // each keeps its place; a "," inside an action is escaped.
    QStringList actions;
    // Example: actions a, empty, b, empty, empty are written "a,,b"; the empty one in the middle
    // keeps b in the third place.
    for (int i = 0; i < Wdef::CustomMenuActionCount; ++i)
        actions << VEDRIX5::GetCustomMenuAction(i);
    while (!actions.isEmpty() && actions.last().isEmpty())
        actions.removeLast();
    QString list = customise_menuU::JoinEscaped(actions, u',');
    ReadWriteString(ini, s, QStringLiteral("right-click actions"), QString(), list, mode);
    // Reading sets every action slot, those beyond the list emptied, each cut to 30 characters. An
    // empty key leaves all actions as they were.
    if (mode == ModeRead && !list.isEmpty()) {
        const QStringList items = customise_menuU::SplitEscaped(list, u',');
        for (int i = 0; i < Wdef::CustomMenuActionCount; ++i)
            VEDRIX5::SetCustomMenuAction(i, i < items.size() ? items[i].left(30) : QString());
    }

    Wdef::custom_menu_entries entries;
    VEDRIX5::GetCustomMainMenuTagsAndShortCuts(entries);
    QStringList shortcuts;
    // Without the data module, the caption is empty and the item is only (tag):shortcut.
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
        // The first group is greedy, so the last "(number):" splits the item: "File
        // (Open)(12):Ctrl+O" gives tag 12 and shortcut Ctrl+O.
        static const QRegularExpression tagged(QStringLiteral("^(.*)\\((\\d+)\\):(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
        for (int i = 0; i < Wdef::CustomMenuEntryCount; ++i) {
            // Every entry is cleared first, so entries past the list's end are left empty.
            entries[i] = Wdef::custom_menu_entry_rec{};
            if (i >= items.size())
                continue;
            if (const QRegularExpressionMatch m = tagged.match(items[i]); m.hasMatch()) {
                setField(entries[i].shortcut, m.captured(3).left(30));
                entries[i].tag = m.captured(2).toInt();
            } else {
                // Without that form, the shortcut is the text after the first colon and the tag is
                // the number in the first brackets before it: "Save (7) :F2" gives tag 7 and
                // shortcut F2.
                const qsizetype colon = items[i].indexOf(u':');
                setField(entries[i].shortcut,
                         colon < 0 ? QString() : items[i].mid(colon + 1).left(30));
                entries[i].tag = NumberInBrackets(colon < 0 ? items[i] : items[i].left(colon));
            }
        }
        VEDRIX5::SetCustomMainMenuTagsAndShortCuts(entries);
    }

    bool b = VEDRIX5::GetDeadKeyListCustomised();
    ReadWriteValue(ini, s, QStringLiteral("save deadkey list"), false, b, mode);
    if (mode == ModeRead)
        VEDRIX5::SetDeadKeyListCustomised(b);
    int n = VEDRIX5::GetKeyboardChoice();
    ReadWriteValue(ini, s, QStringLiteral("force keyboard language"), 0, n, mode);
    if (mode == ModeRead)
        VEDRIX5::SetKeyboardChoice(n);
}

void networkSection(std::unique_ptr<TMyMemIniFile> &ini, QString &settingsFileName)
{
    const QString s = QStringLiteral("NETWORK");
    // A network installation keeps its instructions where the settings say
    // (by default beside the program).
    const QString instructions = QStringLiteral("instructions folder");
    // Only a network copy reads the instructions folder, defaulting to the program's folder; a
    // refused one is named as too long and kept.
    if (Wdef::Network_Copy &&
        !VEDRIX5::SetInstructionsDir(
            ini->ReadString(s, instructions, QCoreApplication::applicationDirPath())))
        refusedTooLong(*ini, s, instructions, VEDRIX5::Capacity::SetInstructionsDir,
                       VEDRIX5::GetInstructionsDir());
    // One settings file may serve every user of a network installation:
    // "~", "$HOME", "$USER" and "%USERNAME%" make the folder each user's own.
    QString folder =
        ini->ReadString(s, QStringLiteral("network-read/write folder"), QString()).trimmed();
    // Quotes are removed anywhere in the text before the user names are expanded.
    folder.remove(u'"');
    folder = qvplatform::ExpandUserInFolderName(folder);
    // There, every user needs a folder of their own: the default one.
    if (folder.isEmpty() && Wdef::Network_Copy) {
        folder = user_folder_utils::DefaultUserFolder();
        Logging_utilities::LogIfKeeping(QStringLiteral("nothing specified as default user folder"));
        Logging_utilities::LogIfKeeping(QStringLiteral("My Docs qvane5 folder = ") + folder + QStringLiteral(", and that folder ") +
                     (QFileInfo(folder).isDir() ? QStringLiteral("EXISTS") : QStringLiteral("DOESN'T EXIST")));
    }
    if (folder.isEmpty())
        return;
    const QString current = QFileInfo(settingsFileName).absolutePath();
    // Trailing slashes are dropped, but a lone "/" is kept. "/A/b/" and "/a/B" count as the same
    // folder, which changes nothing.
    auto bare = [](QString f) {
        while (f.size() > 1 && f.endsWith(u'/'))
            f.chop(1);
        return f;
    };
    if (bare(folder).compare(bare(current), Qt::CaseInsensitive) == 0)
        return;
    // A folder another user owns or can write to would let them plant links
    // among this user's files, and one whose name the shared state cannot
    // hold would not be used: it is refused once, with one message, and the
    // settings stay where they are.
    QString why;
    // Created, private, before the check, so a folder that did not exist yet can still pass.
    File_utils::ForcePrivateDirectories(folder);
    if (!user_folder_utils::IsUsableUserFolder(folder, &why)) {
        Qvane_error_dlgs::CannotUseFile(
            folder, why,
            Text(RS::_QVNamedAsNetworkFolder).arg(settingsFileName, current));
        return;
    }
    // May replace ini, so the sections read after this read the new file.
    ChangeSettingsFile(ini, settingsFileName, folder);
}

// ---- keys of the colour, language and advanced settings pages -------------------

// "COLOURS": the gradient of the tools' main windows.
void pageColourKeys(TMyMemIniFile &ini, quint8 mode)
{
    const QString s = QStringLiteral("COLOURS");
    quint32 tool[2];
    // tool[0] is the right colour and tool[1] the left, in the order the getter and setter use.
    VEDRIX5::GetToolFormColours(tool[0], tool[1]);
    readWriteColour(ini, s, u"tool window right colour", tool[0], mode);
    readWriteColour(ini, s, u"tool window left colour", tool[1], mode);
    if (mode == ModeRead)
        VEDRIX5::SetToolFormColours(tool[0], tool[1]);
}

}  // namespace

// ---- value routines ----------------------------------------------------------

void ReadWriteString(TMyMemIniFile &ini, const QString &section, const QString &key,
                     const QString &def, QString &value, quint8 mode, bool isPath)
{
    // On reading, a missing key gives def, and a non-empty path is translated against the user
    // folder.
    if (mode == ModeRead) {
        value = ini.ReadString(section, key, def);
        if (isPath && !value.isEmpty())
            value = File_utils::UserFolderInFilename(userFolder(), value, false);
        return;
    }
    // Writing translates a path the opposite way before storing it.
    ini.WriteString(section, key,
                    isPath ? File_utils::UserFolderInFilename(userFolder(), value, true) : value);
}

void ReadWriteFormattedFloat(TMyMemIniFile &ini, const QString &section, const QString &key,
                             double def, double &value, int digits, quint8 mode)
{
    if (mode == ModeRead) {
        // Reading ignores digits.
        value = ini.ReadFloat(section, key, def);
        return;
    }
    // Written in the C locale with digits decimals, then trailing zeros and a bare point are
    // removed. With 2 decimals, 2.0 gives 2.00 and then 2; with 15, 1E-7 gives 0.0000001.
    QString text = QLocale::c().toString(value, 'f', digits);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    ini.WriteString(section, key, text);
}

template <typename T>
void ReadWriteValue(TMyMemIniFile &ini, const QString &section, const QString &key,
                    std::type_identity_t<T> def, T &value, quint8 mode)
{
    // Only int, double and bool are allowed. Because the default's type is std::type_identity_t, T
    // comes from value alone, and a literal such as 10 or true converts to it.
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, double> || std::is_same_v<T, bool>);
    if (mode == ModeRead) {
        if constexpr (std::is_same_v<T, int>)
            value = ini.ReadInteger(section, key, def);
        else if constexpr (std::is_same_v<T, double>)
            value = ini.ReadFloat(section, key, def);
        else
            value = ini.ReadBool(section, key, def);
    } else {
        if constexpr (std::is_same_v<T, int>)
            ini.WriteInteger(section, key, value);
        else if constexpr (std::is_same_v<T, double>)
            ini.WriteFloat(section, key, value);
        else
            ini.WriteBool(section, key, value);
    }
}
// Defined in this file, so the three allowed types are instantiated here for callers that see only
// its declaration.
template void ReadWriteValue<int>(TMyMemIniFile &, const QString &, const QString &, int, int &, quint8);
template void ReadWriteValue<double>(TMyMemIniFile &, const QString &, const QString &, double, double &,
                                     quint8);
template void ReadWriteValue<bool>(TMyMemIniFile &, const QString &, const QString &, bool, bool &, quint8);

bool ForceFolder(const QString &path, bool ownersAlone)
{
    // A relative name answers false and is never created relative to the working folder.
    // ownersAlone asks for private creation.
    if (!QDir::isAbsolutePath(path))
        return false;
    return ownersAlone ? File_utils::ForcePrivateDirectories(path) : File_utils::ForceDirectories(path);
}

bool UsableFolder(QString &folder, quint8 mode, bool ownersAlone)
{
    // Trimmed and translated against the user folder: to its stored form on writing, to the real
    // folder on reading.
    folder = File_utils::UserFolderInFilename(userFolder(), folder.trimmed(), mode == ModeWrite);
    if (folder.isEmpty())
        return false;
    // On writing, the stored form is turned back into the real folder to create it, and the answer
    // is true whatever creation gives.
    if (mode == ModeWrite) {
        ForceFolder(File_utils::UserFolderInFilename(userFolder(), folder, false), ownersAlone);
        return true;
    }
    // On reading, the answer is whether the folder exists after the attempt to create it.
    ForceFolder(folder, ownersAlone);
    return File_utils::DriveAndFolderExist(folder);
}

bool UsableFileFolder(QString &fileName)
{
    // The name is rewritten in place. An empty result answers false; otherwise the answer is that
    // of creating the file's folder.
    fileName = File_utils::TranslatedFilenameFromUserDirFName(userFolder(), fileName);
    if (fileName.isEmpty())
        return false;
    return ForceFolder(QFileInfo(fileName).absolutePath());
}

int NumberInBrackets(const QString &text)
{
    // Uses the first "(" and the first ")": "Find (12)" gives 12. No brackets, a ")" before the
    // "(", or a non-number inside gives 0.
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    if (open < 0 || close < open)
        return 0;
    return text.mid(open + 1, close - open - 1).trimmed().toInt();
}

void ChangeSettingsFile(std::unique_ptr<TMyMemIniFile> &ini, QString &settingsFileName,
                        const QString &folder)
{
    // A name the shared state cannot hold changes nothing.
    if (!VEDRIX5::SetUserReadWriteDir(folder))
        return;
    // The file name stays and only its folder changes: qv.ini in /old with folder /new gives
    // /new/qv.ini.
    settingsFileName = File_utils::IncludeTrailingPathDelimiter(folder) +
                       QFileInfo(settingsFileName).fileName();
    Logging_utilities::LogIfKeeping(QStringLiteral("CHANGING INI FILE"));
    Logging_utilities::LogIfKeeping(QStringLiteral("selected writeable folder is ") + folder);
    Logging_utilities::LogIfKeeping(QStringLiteral("ini_file_name is ") + settingsFileName);
    // An empty folder stops after the name change, creating and reading nothing.
    if (folder.isEmpty())
        return;
    // The folder and its interfaces subfolder are created private.
    File_utils::ForcePrivateDirectories(folder);
    File_utils::ForcePrivateDirectories(folder + QStringLiteral("/interfaces"));
    // A settings file already there replaces ini, so the rest of the read takes its values.
    // Otherwise the program's settings files are copied into the folder, and this read goes on
    // with the file already open.
    if (File_utils::DriveAndFileExist(settingsFileName)) {
        Logging_utilities::LogIfKeeping(QStringLiteral("now reading ") + settingsFileName);
        ini = std::make_unique<TMyMemIniFile>(settingsFileName);
    } else {
        qvane_minimal::CopySettingsFiles(qvane_minimal::ProgramSettingsFolder(), folder);
    }
}

bool LoadLanguageChoices()
{
    // Static, so the list lives for the whole program, and favourite_languages is set to it on
    // every call.
    static favourite_lang_unit::TFavouriteLangs languages;
    favourite_languages = &languages;
    // What a missing or unreadable file leaves is no favourites, not those
    // of an earlier reading.
    languages.Clear();
    const QString file = File_utils::IncludeTrailingPathDelimiter(userFolder()) +
                         QStringLiteral("language_choices.ini");
    favourites_read_ok =
        languages.ReadAllFavouritesFromFile(file, language_detailsU::QVLanguages().ListOfAllNames);
    // A read problem is named in one warning, and the emptied list stays as the result.
    if (!languages.ReadProblem().isEmpty())
        Qvane_error_dlgs::CannotUseFile(file, languages.ReadProblem(),
                                        Text(RS::_QVStandardLanguagesUsed));
    // The first favourite marked main becomes the shared language details; with none, those
    // details do not change.
    for (int i = 0; i < languages.Count(); ++i)
        if (languages.GetPreference(i) == favourite_lang_unit::lp_main) {
            qvane_minimal::SetSharedLangDetails(languages.GetLangDetails(i));
            break;
        }
    return favourites_read_ok;
}

namespace {

// "<file>: <reason>", a line of the one message about files that were
// marked for automatic loading and could not be loaded.
QString failureLine(const QString &file, const QString &why) { return file + QStringLiteral(": ") + why; }

// Tells of every failure at once; true when there was none.
bool reportAutoloadFailures(const QStringList &failures)
{
    if (!failures.isEmpty())
        qvane_error_dlgs_2::AutoloadFailures(failures);
    return failures.isEmpty();
}

}  // namespace

bool LoadAutoloadTagLists(QStringList *failures)
{
    // With no list given, failures are gathered here and shown at once. With one, they are
    // appended to it with no message, and the answer compares its size with before.
    QStringList own;
    QStringList &failed = failures ? *failures : own;
    const Wdef::fixed_lang_details_rec32 &language = VEDRIX5::GetTextSettings()->current_language;
    // All three lists are built for the controller with the current language's sort locale and
    // code page.
    const quint32 lcid = quint32(language.sort_as_in);
    const quint16 codepage = language.windows_codepage;
    myTagSwapLists::TTagsToKeepList keep(My_types_mini::tt_controller, lcid, codepage);
    myTagSwapLists::TTagsToDeleteList exclude(My_types_mini::tt_controller, lcid, codepage);
    myTagSwapLists::TTagsToTranslateList translate(My_types_mini::tt_controller, lcid, codepage);
    // A list loaded here is in use, as if loaded on the Tags page: its
    // "wanted" flag says so to the tools and to Current Settings.
    const struct {
        bool wanted;
        const QString &file;
        myTagSwapLists::TBaseSwapList &list;
        void (*setWanted)(bool);
    } lists[] = {{autoload_tag_file, tag_file_name, keep, VEDRIX5::SetTagsWanted},
                 {autoload_tags_to_exclude, tags_to_exclude_file_name, exclude,
                  VEDRIX5::SetTagsExcludeWanted},
                 {autoload_tags_to_translate, tags_to_translate_file_name, translate,
                  VEDRIX5::SetTagsTranslateWanted}};
    const qsizetype before = failed.size();
    for (const auto &l : lists) {
        // Only files that are both marked and named are tried. A loaded list sets its wanted flag
        // only when it has entries; a read or temporary-file failure adds one line, and the next
        // list is tried.
        if (!l.wanted || l.file.isEmpty())
            continue;
        // A marked file that cannot be loaded is named; the start goes on.
        if (!l.list.ReadFromUserSpecifiedFile(l.file))
            failed << failureLine(l.file, l.list.ReadProblem());
        else if (!l.list.SavedToTempfile())
            failed << failureLine(l.list.TempFilename(), Text(RS::_QVCouldNotBeSaved));
        else
            l.setWanted(l.list.Count() > 0);
    }
    return failures ? failed.size() == before : reportAutoloadFailures(own);
}

bool ReadWriteAllSettings(QString &settingsFileName, quint8 mode)
{
    // The user folder is set to the settings file's folder first, since every path key is
    // translated against it.
    VEDRIX5::SetUserReadWriteDir(QFileInfo(settingsFileName).absolutePath());
    // The column keys are named by the user's headings of the user folder.
    if (headingsU::customised_folder != userFolder() || !grid_header_lists[0]) {
        // Column keys are named by the heading texts, so the lists are rebuilt when the user
        // folder has changed or they were never made.
        headingsU::customised_folder = userFolder();
        CreateHeadingLists();
    }
    Logging_utilities::LogIfKeeping(QStringLiteral("ini_file_name now open & being read is ") +
                                    settingsFileName);
    // What an earlier read kept aside belongs to the file it came from.
    if (mode == ModeRead) {
        keptValues.clear();
        tooLongValues.clear();
    }
    // A missing file stops only a read; a write goes on without it.
    if (mode == ModeRead && !QFileInfo::exists(settingsFileName)) {
        Qvane_error_dlgs::FailedToFind(settingsFileName);
        return false;
    }
    auto ini = std::make_unique<TMyMemIniFile>(settingsFileName);
    // A file that is there but cannot be read is never lost silently: the
    // start says so and goes on with the defaults, a save asks first.
    if (!ini->ReadProblem().isEmpty()) {
        // On reading, the settings in use stay as the defaults and false is returned. On writing,
        // the user is asked before the unread file is replaced.
        if (mode == ModeRead) {
            Qvane_error_dlgs::CannotUseFile(
                settingsFileName, ini->ReadProblem(),
                Text(RS::_QVStandardSettingsFileKept));
            return false;
        }
        if (!Qvane_error_dlgs::OKtoReplaceUnreadFile(settingsFileName, ini->ReadProblem()))
            return false;
    }
    if (mode == ModeWrite) {
        // The backup is made before any key changes.
        ini->SaveABackup();
        const QString s = QStringLiteral("QUORVANE TOOLS");
        ini->WriteString(s, QStringLiteral("version"), myVersionInfo::VersionString());
        ini->WriteString(s, QStringLiteral("defaults saved"),
                         QDate::currentDate().toString(Qt::ISODate));
    } else {
        // On reading, the NETWORK keys come first: they may move the user folder and replace ini
        // and settingsFileName before any section is read.
        networkSection(ini, settingsFileName);
    }
    // The file is written also when a section throws; the error goes on.
    struct WriteAtEnd {
        std::unique_ptr<TMyMemIniFile> &ini;
        quint8 mode;
        bool written = true;
        // Writes only while mode is still ModeWrite, which holds only when a section threw,
        // because the normal path turns mode to ModeRead first.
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
        linkgramSection(*ini, mode);
        mediaSection(*ini, mode);
        printingSection(*ini, mode);
        coloursSection(*ini, mode);
        foldersSection(*ini, mode);
        tagsSection(*ini, mode);
        textCharacteristicsSection(*ini, mode);
        siftlineSection(*ini, mode);
        prominorSection(*ini, mode);
        tallysetSection(*ini, mode);
        splitterSection(*ini, mode);
        indexingSection(*ini, mode);
        advancedSection(*ini, mode);
        atEnd.mode = ModeRead;  // normal end: write here, to see the answer
        if (mode == ModeWrite)
            written = ini->UpdateFile();
    }
    // Every text refused during the pass goes into one message; the list is cleared so the next
    // pass starts empty.
    if (!tooLongValues.isEmpty()) {
        qvane_error_dlgs_2::SettingsTooLong(settingsFileName, tooLongValues);
        tooLongValues.clear();
    }
    return written;
}

// ---- heading lists, pairs, sort keys, column keys -------------------------------

void FreeHeadingLists()
{
    // Deleting a null slot does nothing, and each slot is reset, so a later call never deletes a
    // list twice.
    for (headingsU::TGridHeaderList *&list : grid_header_lists) {
        delete list;
        list = nullptr;
    }
}

void CreateHeadingLists()
{
    FreeHeadingLists();
    // Built for list types 0, 1 and Wdef::lt_concordance, each stored in its own type's slot; the
    // array takes ownership from release.
    for (const int type : {0, 1, int(Wdef::lt_concordance)})
        grid_header_lists[size_t(type)] = headingsU::CreateStandardHeaderList(type).release();
}

namespace {
// Frees the heading lists when the program ends.
struct HeadingListsAtExit {
    // Runs as a static object is destroyed at program exit.
    ~HeadingListsAtExit() { FreeHeadingLists(); }
} headingListsAtExit;
}  // namespace

QString PairToText(qint16 a, qint16 b, QChar separator)
{
    // Example: 2 and 5 with "-" give 2-5.
    return QString::number(a) + separator + QString::number(b);
}

bool TextToPair(const QString &text, QChar separator, qint16 &a, qint16 &b)
{
    // No separator answers false and leaves a and b unchanged. Otherwise the text splits at the
    // first separator, the second part capped at 255 characters. A part that is not a number
    // becomes 0 and one message is shown, yet the answer is true: "3-x" gives 3 and 0.
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return false;
    bool okA = false, okB = false;
    const int first = text.left(at).trimmed().toInt(&okA);
    const int second = text.mid(at + 1, 255).trimmed().toInt(&okB);
    a = okA ? clamped<qint16>(first) : 0;
    b = okB ? clamped<qint16>(second) : 0;
    if (!okA || !okB)
        Qvane_error_dlgs::TwoNumbersAndComma(text, separator);
    return true;
}

QString SortKeysToText(const quint8 (&keys)[3])
{
    // Keys at or above SortKeyCount have an empty name.
    auto name = [](quint8 key) {
        return key < Wdef::SortKeyCount ? QString::fromUtf16(Wdef::sort_str_arr[key]) : QString();
    };
    QString text = name(keys[0]);
    // A repeated key ends the list: keys 3,3,3 give one name, 3,5,5 give two and 3,5,3 give three.
    if (keys[1] != keys[0]) {
        text += u',' + name(keys[1]);
        if (keys[2] != keys[1])
            text += u',' + name(keys[2]);
    }
    return text;
}

void TextToSortKeys(const QString &text, Wdef::conc_save_rec32 &record)
{
    // Every slot starts as NoSortKey with both flags off, so sorts the text leaves out are
    // cleared.
    std::fill(std::begin(record.sorts), std::end(record.sorts), Wdef::NoSortKey);
    // The second and third sorts are on when the text names them.
    quint8 *const available[3] = {nullptr, &record.second_sort_available, &record.third_sort_available};
    for (quint8 *flag : available)
        if (flag)
            *flag = 0;
    const QStringList items = text.split(u',');
    for (int k = 0; k < 3 && k < items.size(); ++k) {
        // Only the first three items count. Each is matched against the sort names ignoring case,
        // and an unknown one leaves its slot at NoSortKey. A match in the second or third place
        // switches that sort's flag on.
        const QString item = items[k].toLower();
        for (int j = 0; j < Wdef::SortKeyCount; ++j)
            if (item == QString::fromUtf16(Wdef::sort_str_arr[size_t(j)]).toLower()) {
                record.sorts[k] = quint8(j);
                if (available[k])
                    *available[k] = 1;
                break;
            }
    }
}

void ReadWriteColumnChoices(int listType, TMyMemIniFile &ini, quint8 mode)
{
    const int tool = Wdef::ToolTypeFromListType(listType);
    // A list type with no tool section, one outside the heading array, or one whose heading list
    // was never built reads and writes nothing.
    if (tool < 0 || tool >= int(inifile_Consts::tool_section_names.size()) || listType < 0 ||
        listType >= int(grid_header_lists.size()))
        return;
    const headingsU::TGridHeaderList *list = grid_header_lists[size_t(listType)];
    if (!list)
        return;
    const QString section = QString::fromUtf16(inifile_Consts::tool_section_names[size_t(tool)]);
    Wdef::TDefaultColumns &columns = VEDRIX5::DefaultColumns(quint8(tool));
    // Columns 2 up to 15, and no further than the list's last heading, are saved; columns 0 and 1
    // never are. Each key reads "show <heading text> column", so the key changes with the user's
    // headings.
    const int n = std::min(15, list->Count() - 1);
    for (int i = 2; i <= n; ++i) {
        bool shown = columns[size_t(i)];
        ReadWriteValue(ini, section,
                      QStringLiteral("show ") + headingsU::GetHeadingText(list, i) +
                          QStringLiteral(" column"),
                      true, shown, mode);
        columns[size_t(i)] = shown;
    }
}

bool LoadAutoloadListFiles(QStringList *failures)
{
    QStringList own;
    QStringList &failed = failures ? *failures : own;
    const qsizetype before = failed.size();
    const QV5QuorvaneLemmatiser::TListTextOptions options =
        tool_command_dispatcher::listTextOptions();
    for (quint8 tool = 0; tool < VEDRIX5::ListToolCount; ++tool)
        for (int kind = 0; kind < VEDRIX5::ListKindCount; ++kind) {
            const QString file = VEDRIX5::GetLemmaMatchStopFilename(tool, kind);
            // Only a marked, named list is loaded, and its wanted flag follows the result, false
            // included.
            if (!autoload_list_files[tool][kind] || file.isEmpty())
                continue;
            const bool loaded =
                QV5QuorvaneLemmatiser::LoadedOne(tool, file, kind, nullptr, nullptr, options);
            VEDRIX5::SetLemmaMatchStopWanted(tool, kind, loaded);
            // A marked list that cannot be loaded (missing, a link to
            // nothing, a folder, no text) is named; the start goes on.
            if (!loaded)
                failed << failureLine(file, QV5QuorvaneLemmatiser::LoadProblem());
        }
    return failures ? failed.size() == before : reportAutoloadFailures(own);
}

bool LoadAutoloadedFiles()
{
    // Tags and lists report into one list, so the user gets at most one message for both.
    QStringList failures;
    LoadAutoloadTagLists(&failures);
    LoadAutoloadListFiles(&failures);
    return reportAutoloadFailures(failures);
}

}  // namespace inifileU
