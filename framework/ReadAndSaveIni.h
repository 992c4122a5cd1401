#pragma once
// Saves the state of every control of a form into an ini file and restores
// it the next time the form opens. Each control has a section named after
// its object name; what it stores depends on its kind:
//
//   QDateEdit / QDateTimeEdit   "text"        the date, ISO form
//   QCheckBox, named QRadioButton "checked"   0 or 1
//   QSpinBox                    "value"
//   QComboBox                   "[v0]".."[vN]" the items, "i" the index
//   QPlainTextEdit, QTextEdit   "[v0]".."[vN]" the lines
//   QFontComboBox, QDoubleSpinBox, QLineEdit   "text"
//   anything else               its children, walked the same way
//
// Password edits (a QLineEdit echoing as a password) are never written, nor
// restored: a password does not belong in a settings file. A QLineEdit whose
// "EditKind" property is "file" takes a stored file only when it exists (or
// else its folder when that exists); "folder" takes a stored name only when
// it names an existing folder or file.

#include "Inifileu2.h"

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace ReadAndSaveIni {

// The form-state ini: a memory ini file in UTF-16 whose saved form starts
// with four fixed header lines and an empty line.
class TMyIniFile : public Inifileu2::TMyMemIniFile {
public:
    using Inifileu2::TMyMemIniFile::TMyMemIniFile;

    // The values of a section, each the text after the first '=' of its
    // line, in file order. Only the "[v<i>]" keys count, so the "i" of a
    // combo box does not join its items.
    void ReadMultiString(const QString &section, QStringList &strings) const;
    // Erases the section, then writes string i under "[v<i>]".
    void WriteMultiString(const QString &section, const QStringList &strings);
    // A colour as red + green*256 + blue*65536: "r.g.b" (each modulo 256),
    // or a colour text ("$00BBGGRR", a decimal number, a colour name, a
    // leading '#' removed). Anything unreadable gives def.
    quint32 ReadColor(const QString &section, const QString &key, quint32 def) const;
    void WriteColor(const QString &section, const QString &key, quint32 colour);

    // Header lines first (each once), an empty line, then the sections.
    bool UpdateFile() override;
};

// The header lines of a saved form-state ini, in order.
QStringList HeaderLines();

enum TReadWriteMode { rwSave = 0, rwRestore = 1 };

// Walks the children of owner in their order (mode 1 restore, 0 save).
void ReadWriteComponents(QObject *owner, TMyIniFile &ini, int mode);

// A form-state file is far smaller than this; a larger one is neither read
// nor saved over.
constexpr qint64 MaxFormStateBytes = qint64(4) << 20;

// What keeps a form-state file from being read or saved.
enum class TFormStateFault {
    None,        // readable and writable, or not there and can be made
    NoFile,      // no file name (no user folder is known)
    NotAFile,    // a folder, or anything else that is no plain file
    TooLarge,    // more than MaxFormStateBytes
    Unreadable,  // cannot be opened for reading
    ReadOnly,    // can be read, but neither it nor its folder can be written
    NotText,     // read, but it is not text (random bytes, a binary file)
    Dangling,    // a link to nothing: a save would replace the link
    Empty,       // no byte at all: not a state the suite saved
};
TFormStateFault CheckFormStateFile(const QString &fileName);
// Why a fault keeps the state from being saved, as the user is told it.
QString FormStateFaultText(TFormStateFault fault);

// Restores every control of the form when the file exists and can be read
// (a read-only file can). Returns what was wrong with the file; the form
// keeps its controls as they are unless the fault is None or ReadOnly. A
// file that is no text is NotText: it is neither restored from nor saved
// over.
TFormStateFault ReadFormState(QWidget *form, const QString &fileName);
// Saves every control of the form (sections of controls that no longer
// exist stay); creates the file's folder (private to its owner). Controls
// whose object name is in leaveOut are not saved. False when the file has a
// fault or could not be written; nothing is then changed on disk.
bool SaveFormState(QWidget *form, const QString &fileName, const QStringList &leaveOut = {});

// The suite's scrambler for stored passwords: in place, byte j combined with
// key byte (j mod 17) by exclusive-or, except where the text byte equals the
// key byte or the result would be 26. Applying it twice restores the text.
void ScrambleText(QByteArray &text);

}  // namespace ReadAndSaveIni
