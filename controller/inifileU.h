#pragma once
// The settings file: the controller's persistent copy of the shared state.
// One routine reads (mode 1) or writes (mode 0) the whole file over one list
// of sections and keys, so that both directions stay symmetric.

#include "Inifileu2.h"
#include "Wdef.h"
#include "favourite_lang_unit.h"
#include "headingsU.h"

#include <QString>

#include <array>
#include <memory>
#include <type_traits>

namespace inifileU {

constexpr quint8 ModeWrite = 0;
constexpr quint8 ModeRead = 1;

// Filled from the "TAGS" and "GENERAL" sections, read by other units.
extern QString tag_file_name;
extern bool autoload_tag_file;
extern QString tags_to_exclude_file_name;
extern bool autoload_tags_to_exclude;
extern QString tags_to_translate_file_name;
extern bool autoload_tags_to_translate;
extern bool show_help_automatically;
// Whether a tool's list (tools 0 to 2, list kinds 0 to 3) loads at start-up,
// from the tool sections' automatic-loading keys.
extern bool autoload_list_files[3][4];
// The heading lists of the list types whose columns the tool sections name
// (0, 1 and 10; the other slots stay empty), made by CreateHeadingLists.
extern std::array<headingsU::TGridHeaderList *, 35> grid_header_lists;
void CreateHeadingLists();
void FreeHeadingLists();
// The user's languages and whether the last LoadLanguageChoices found them.
extern favourite_lang_unit::TFavouriteLangs *favourite_languages;
extern bool favourites_read_ok;

// Loads the user's languages from "language_choices.ini" in the user folder;
// the first main language goes to the shared state. False when the file is
// missing or cannot be used; the latter is named in a warning.
bool LoadLanguageChoices();

// Reads (mode 1) or writes (mode 0) every section. Reading a file that does
// not exist shows FailedToFind and answers false; nothing is read. A file
// that is there but cannot be read (TMyMemIniFile::ReadProblem) is named in
// a warning and answers false on reading (the defaults stay, the file is
// left alone); before writing over it the user is asked, and No answers
// false with nothing written. The
// name may change when the "NETWORK" section moves the settings to another
// folder. A write answers false when the file could not be written
// (read-only folder, full disk); the old file is then kept whole.
bool ReadWriteAllSettings(QString &settingsFileName, quint8 mode);

// Reads the tag files marked for automatic loading into their lists and
// hands them to the tools through the exchange files (at start-up, so the
// tools have them before the Tags page is ever opened). False when a marked
// file could not be read or its exchange file written; the others still
// load. Each such file is added to *failures ("<file>: <reason>"); without
// failures, all are named in one warning.
bool LoadAutoloadTagLists(QStringList *failures = nullptr);

// Moves the settings file into another folder: the ini in use becomes the
// one in that folder when it exists; otherwise the settings files are copied
// there and the open one stays in use. A folder whose name the shared state
// cannot hold (VEDRIX5::FolderNameCapacity) changes nothing.
void ChangeSettingsFile(std::unique_ptr<Inifileu2::TMyMemIniFile> &ini, QString &settingsFileName,
                        const QString &folder);

// Value routines: read the key into value (the default when it is missing)
// or write value, by mode. A path key is stored relative to the user folder.
void ReadWriteString(Inifileu2::TMyMemIniFile &ini, const QString &section, const QString &key,
                     const QString &def, QString &value, quint8 mode, bool isPath = false);
// For an int, a double or a bool (one routine; made in inifileU.cpp).
template <typename T>
void ReadWriteValue(Inifileu2::TMyMemIniFile &ini, const QString &section, const QString &key,
                    std::type_identity_t<T> def, T &value, quint8 mode);
// Written with at most digits decimals, always with a '.'.
void ReadWriteFormattedFloat(Inifileu2::TMyMemIniFile &ini, const QString &section,
                             const QString &key, double def, double &value, int digits,
                             quint8 mode);

// Two signed 16-bit numbers around a separator. TextToPair answers false
// (and changes nothing) when the text has no separator; a part that is not
// a whole number is 0, and the user is told.
QString PairToText(qint16 a, qint16 b, QChar separator);
bool TextToPair(const QString &text, QChar separator, qint16 &a, qint16 &b);

// A concordance sort as text: the names of the first key, then of the
// second when it differs from the first, then of the third when it differs
// from the second; and back (keys not named stay at 13 with flag 13).
QString SortKeysToText(const quint8 (&keys)[3]);
void TextToSortKeys(const QString &text, Wdef::conc_save_rec32 &record);

// The "show ... column" keys of a list type's optional columns (2 to 15)
// in its tool's section, read into or written from DefaultColumns.
void ReadWriteColumnChoices(int listType, Inifileu2::TMyMemIniFile &ini, quint8 mode);

// Loads the lists of the list-using tools marked for automatic loading
// (into the controller's lemmatiser; the tools load theirs on command).
// False when a marked list could not be loaded (missing, a link to nothing,
// a folder, not text); each such list goes to *failures with the reason, or
// without failures, all are named in one warning.
bool LoadAutoloadListFiles(QStringList *failures = nullptr);
// Both of the above at start-up: every file that could not be loaded is
// named, with its reason, in one warning. False when any failed.
bool LoadAutoloadedFiles();

// A folder or file name fit for use: empty answers false; otherwise its
// folder is created when missing (ForceFolder) and must exist.
bool UsableFolder(QString &folder, quint8 mode, bool ownersAlone = false);
bool UsableFileFolder(QString &fileName);
// An absolute folder made when missing, with the folders above it: as the
// umask leaves them (File_utils::ForceDirectories), a folder that may lie
// anywhere; with ownersAlone, its owner's alone
// (File_utils::ForcePrivateDirectories), a folder judged as the user folder
// is. False for a relative name and when it cannot be made.
bool ForceFolder(const QString &path, bool ownersAlone = false);

// The whole number between the first "(" and the first ")" after it; 0
// otherwise.
int NumberInBrackets(const QString &text);

}  // namespace inifileU
