/*
 * Stores the values of a form's controls in a TMyIniFile and puts them back. walk visits the
 * widget children of an owner in order and hands each named one to readWriteOne. readWriteOne
 * reads or writes the keys for the control's kind and returns false for kinds it does not know, so
 * their children are walked instead. ReadFormState and SaveFormState first run CheckFormStateFile
 * and refuse a file the ini reader reports a problem with. SaveFormState writes through
 * UpdateFile, which puts the header lines before the sections.
 */
#include "ReadAndSaveIni.h"

#include "File_utils.h"
#include "qvresourcestrings.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

namespace ReadAndSaveIni {

namespace {

const QString kItemIndex = QStringLiteral("i");
const QString kText = QStringLiteral("text");

QString itemKey(int i) { return QStringLiteral("[v%1]").arg(i); }

bool isItemKey(const QString &key)
{
    // Only the "[v" … "]" frame is checked, not that a number stands inside it; "[v]" itself is
    // too short to count.
    return key.size() > 3 && key.startsWith(QStringLiteral("[v")) && key.endsWith(u']');
}

// A float spin edit takes a stored text of at most this many characters
// (the length of the text of 2147483646).
constexpr int kMaxFloatText = 10;

void restoreLineEdit(QLineEdit *edit, const QString &value)
{
    // Any EditKind other than "file" or "folder", or none at all, takes the stored text as it is.
    const QString kind = edit->property("EditKind").toString();
    if (kind == u"file") {
        // Example: a stored "/a/b.txt" whose file is gone while "/a" exists gives "/a/" with a
        // trailing delimiter; when neither exists, the edit keeps its text.
        if (File_utils::DriveAndFileExist(value))
            edit->setText(value);
        else if (!value.isEmpty() && File_utils::DriveAndFolderExist(QFileInfo(value).absolutePath()))
            edit->setText(File_utils::IncludeTrailingPathDelimiter(QFileInfo(value).absolutePath()));
    } else if (kind == u"folder") {
        if (File_utils::DriveAndFolderExist(value) || File_utils::DriveAndFileExist(value))
            edit->setText(value);
    } else {
        edit->setText(value);
    }
}

bool isPasswordEdit(const QLineEdit *edit)
{
    return edit->echoMode() == QLineEdit::Password ||
           edit->echoMode() == QLineEdit::PasswordEchoOnEdit;
}

// One control; false when it is none of the kinds above (walk its children).
bool readWriteOne(QObject *c, TMyIniFile &ini, bool restore)
{
    const QString s = c->objectName();
    // The order of the casts matters: QFontComboBox is tested before QComboBox, from which it
    // derives. Of a date-time edit, only the date is kept, and a stored text that is not an ISO
    // date leaves the edit unchanged.
    if (auto *d = qobject_cast<QDateTimeEdit *>(c)) {
        if (restore) {
            const QDate date = QDate::fromString(ini.ReadString(s, kText, QString()), Qt::ISODate);
            if (date.isValid())
                d->setDate(date);
        } else {
            ini.WriteString(s, kText, d->date().toString(Qt::ISODate));
        }
    } else if (auto *b = qobject_cast<QCheckBox *>(c)) {
        if (restore)
            b->setChecked(ini.ReadBool(s, QStringLiteral("checked"), false));
        else
            ini.WriteBool(s, QStringLiteral("checked"), b->isChecked());
    } else if (auto *sp = qobject_cast<QSpinBox *>(c)) {
        // A missing key restores 0, which the spin box clamps into its range.
        if (restore)
            sp->setValue(ini.ReadInteger(s, QStringLiteral("value"), 0));
        else
            ini.WriteInteger(s, QStringLiteral("value"), sp->value());
    } else if (auto *r = qobject_cast<QRadioButton *>(c)) {
        if (s.isEmpty())
            return true;
        if (restore)
            r->setChecked(ini.ReadBool(s, QStringLiteral("checked"), false));
        else
            ini.WriteBool(s, QStringLiteral("checked"), r->isChecked());
    } else if (auto *f = qobject_cast<QFontComboBox *>(c)) {
        if (restore) {
            const QString family = ini.ReadString(s, kText, QString());
            if (!family.isEmpty())
                f->setCurrentFont(QFont(family));
        } else {
            ini.WriteString(s, kText, f->currentFont().family());
        }
    } else if (auto *cb = qobject_cast<QComboBox *>(c)) {
        if (restore) {
            QStringList items;
            ini.ReadMultiString(s, items);
            // Items are replaced only when the section exists, so a box never saved keeps its
            // built-in items. An existing section without "[v]" keys empties the box.
            if (ini.SectionExists(s)) {
                cb->clear();
                cb->addItems(items);
            }
            // Example: a stored i of 5 with 3 items is ignored and the box keeps whatever index
            // adding the items gave it.
            const int i = ini.ReadInteger(s, kItemIndex, -1);
            if (i >= 0 && i < cb->count())
                cb->setCurrentIndex(i);
            else if (cb->isEditable() && i == -1 && ini.SectionExists(s))
                cb->setCurrentIndex(-1);  // stored empty: adding items must not fill it
        } else {
            // An editable combo box keeps its history: the text goes first.
            if (cb->isEditable() && !cb->currentText().isEmpty() &&
                cb->findText(cb->currentText()) < 0) {
                // The typed text joins the list at the top only when it is not already an item;
                // the index then points at it, so 0 is stored.
                cb->insertItem(0, cb->currentText());
                cb->setCurrentIndex(0);
            }
            QStringList items;
            for (int i = 0; i < cb->count(); ++i)
                items << cb->itemText(i);
            ini.WriteMultiString(s, items);
            // An editable box the user emptied is stored empty, whatever
            // item it showed before.
            const bool emptied = cb->isEditable() && cb->currentText().isEmpty();
            ini.WriteInteger(s, kItemIndex, emptied ? -1 : cb->currentIndex());
        }
    } else if (qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QTextEdit *>(c)) {
        // A memo: its lines as a multi-string section.
        QStringList lines;
        if (restore) {
            ini.ReadMultiString(s, lines);
            // The "plainText" property serves both memo classes. An absent section gives an empty
            // text and clears the memo.
            c->setProperty("plainText", lines.join(u'\n'));
        } else {
            const QString text = c->property("plainText").toString();
            // An empty memo is stored as no items rather than one empty line. A trailing newline
            // survives, because "a\n" splits into "a" and "".
            if (!text.isEmpty())
                lines = text.split(u'\n');
            ini.WriteMultiString(s, lines);
        }
    } else if (auto *ds = qobject_cast<QDoubleSpinBox *>(c)) {
        if (restore) {
            const QString value = ini.ReadString(s, kText, QString());
            bool ok = false;
            // The C locale is used on both sides, so the decimal point does not depend on the
            // system. "12.5" is taken; "1234567.891" parses but is longer than kMaxFloatText, so
            // the spin box keeps its value.
            const double v = QLocale::c().toDouble(value, &ok);
            if (ok && value.size() <= kMaxFloatText)
                ds->setValue(v);
        } else {
            ini.WriteString(s, kText, QLocale::c().toString(ds->value()));
        }
    } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
        // A password edit counts as handled, so it is neither stored nor walked into.
        if (isPasswordEdit(e))
            return true;
        if (restore)
            restoreLineEdit(e, ini.ReadString(s, kText, QString()));
        else
            ini.WriteString(s, kText, e->text());
    } else {
        return false;
    }
    return true;
}

void walk(QObject *owner, TMyIniFile &ini, bool restore, const QStringList &leaveOut)
{
    for (QObject *c : owner->children()) {
        // Children that are not widgets, such as layouts and timers, are skipped.
        if (!c->isWidgetType())
            continue;
        // A left-out control's children are skipped with it.
        if (leaveOut.contains(c->objectName()))
            continue;
        // A control without a name has no section; only its children count.
        if (c->objectName().isEmpty() || !readWriteOne(c, ini, restore))
            walk(c, ini, restore, leaveOut);
    }
}

}  // namespace

// ---- TMyIniFile ------------------------------------------------------------------

void TMyIniFile::ReadMultiString(const QString &section, QStringList &strings) const
{
    // The list is cleared first, so an absent section gives an empty list.
    strings.clear();
    for (const QString &line : ReadSectionValues(section)) {
        // The key is the text before the first '=', so a value may itself hold '='.
        const qsizetype eq = line.indexOf(u'=');
        if (isItemKey(line.left(eq)))
            strings << line.mid(eq + 1);
    }
}

void TMyIniFile::WriteMultiString(const QString &section, const QStringList &strings)
{
    // Erasing first keeps a shorter list from leaving stale keys behind. Five items saved and then
    // two would otherwise leave [v2]..[v4] to come back on restore.
    EraseSection(section);
    for (int i = 0; i < strings.size(); ++i)
        WriteString(section, itemKey(i), strings[i]);
}

quint32 TMyIniFile::ReadColor(const QString &section, const QString &key, quint32 def) const
{
    QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    // Example: "255.128.0" gives 255 | 128<<8 = 33023. Each part is masked, so "300" counts as 44
    // and "-1" as 255.
    if (text.contains(u'.')) {
        const QStringList parts = text.split(u'.');
        if (parts.size() != 3)
            return def;
        quint32 rgb[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int v = parts[i].trimmed().toInt(&ok);
            if (!ok)
                return def;
            rgb[i] = quint32(v) & 0xFF;
        }
        return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    }
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    bool ok = false;
    // After an optional '#', a '$' marks hexadecimal and anything else is tried as decimal. The
    // value is cut to 32 bits.
    const qint64 v = text.startsWith(u'$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok);
    if (ok)
        return quint32(v);
    // A colour name packs its channels in the same red-lowest order; alpha is dropped.
    const QColor named = QColor::fromString(text);
    if (!named.isValid())
        return def;
    return quint32(named.red()) | (quint32(named.green()) << 8) | (quint32(named.blue()) << 16);
}

void TMyIniFile::WriteColor(const QString &section, const QString &key, quint32 colour)
{
    // Writes '$' and eight upper-case hex digits, e.g. 33023 becomes "$000080FF", which ReadColor
    // reads back through its '$' branch.
    WriteString(section, key, QStringLiteral("$%1").arg(colour, 8, 16, QChar(u'0')).toUpper());
}

QStringList HeaderLines()
{
    return {QStringLiteral("Automatically generated file. DO NOT MODIFY!!!"),
            QStringLiteral("A program by Pellavin created this settings file."),
            QStringLiteral("; Delete it if you want."),
            QStringLiteral("; Modify it at your own risk!")};
}

bool TMyIniFile::UpdateFile()
{
    QStringList lines = GetStrings();
    lines.prepend(QString());
    const QStringList header = HeaderLines();
    // The header is prepended from its last line, so it ends up in its own order. A line already
    // anywhere in the file is not added again, so repeated saves do not pile up headers.
    for (auto it = header.crbegin(); it != header.crend(); ++it)
        if (!lines.contains(*it))
            lines.prepend(*it);
    return SaveLines(lines);
}

// ---- forms ---------------------------------------------------------------------------

void ReadWriteComponents(QObject *owner, TMyIniFile &ini, int mode)
{
    // Any mode other than rwRestore saves.
    walk(owner, ini, mode == rwRestore, {});
}

TFormStateFault CheckFormStateFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return TFormStateFault::NoFile;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // exists() follows a link, so a link to nothing does not exist yet still reports
        // isSymLink.
        if (info.isSymLink())
            return TFormStateFault::Dangling;
        // Made at the save, in a folder that is writable or yet to be made.
        const QFileInfo folder(info.absolutePath());
        // A missing folder gives None, since SaveFormState makes it. A folder path that is a plain
        // file or cannot be written gives ReadOnly.
        return folder.exists() && (!folder.isDir() || !folder.isWritable()) ? TFormStateFault::ReadOnly
                                                                           : TFormStateFault::None;
    }
    if (!info.isFile())
        return TFormStateFault::NotAFile;
    // Size and emptiness are judged before the file is opened, so an oversized file is never
    // opened.
    if (info.size() > MaxFormStateBytes)
        return TFormStateFault::TooLarge;
    if (info.size() == 0)
        return TFormStateFault::Empty;
    // The open test catches a file that reports itself readable yet cannot be opened.
    if (!info.isReadable() || !QFile(fileName).open(QIODevice::ReadOnly))
        return TFormStateFault::Unreadable;
    // Both the file and its folder must be writable.
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return TFormStateFault::ReadOnly;
    return TFormStateFault::None;
}

QString FormStateFaultText(TFormStateFault fault)
{
    namespace RS = qvresourcestrings;
    using qvlocalizer::Text;
    switch (fault) {
    case TFormStateFault::None: break;
    case TFormStateFault::NoFile: return Text(RS::_QVNoUserFolderKnown);
    case TFormStateFault::NotAFile: return Text(RS::_QVNotAFile);
    // Shifting by 20 gives whole megabytes: 4 for the present limit.
    case TFormStateFault::TooLarge: return Text(RS::_QVLargerThanNMB).arg(MaxFormStateBytes >> 20);
    case TFormStateFault::Unreadable: return Text(RS::_QVCannotBeRead);
    case TFormStateFault::ReadOnly: return Text(RS::_QVIsReadOnly);
    case TFormStateFault::NotText: return Text(RS::_QVNotText);
    case TFormStateFault::Dangling: return Text(RS::_QVIsALinkToNothing);
    case TFormStateFault::Empty: return Text(RS::_QVIsEmpty);
    }
    return {};
}

TFormStateFault ReadFormState(QWidget *form, const QString &fileName)
{
    const TFormStateFault fault = CheckFormStateFile(fileName);
    // A read-only file is still restored from. DriveAndFileExist leaves out the None case of a
    // file that is not there yet.
    if ((fault == TFormStateFault::None || fault == TFormStateFault::ReadOnly) &&
        File_utils::DriveAndFileExist(fileName)) {
        TMyIniFile ini(fileName);
        // NotText is returned before the walk, so the form keeps its controls.
        if (!ini.ReadProblem().isEmpty())
            return TFormStateFault::NotText;
        walk(form, ini, true, {});
    }
    return fault;
}

bool SaveFormState(QWidget *form, const QString &fileName, const QStringList &leaveOut)
{
    // Any fault refuses the save, ReadOnly included.
    if (CheckFormStateFile(fileName) != TFormStateFault::None)
        return false;
    TMyIniFile ini(fileName);
    // What is not text is not the suite's to replace by the form's state.
    if (!ini.ReadProblem().isEmpty())
        return false;
    // The folder is made only after both checks pass, just before writing.
    File_utils::ForcePrivateDirectories(QFileInfo(fileName).absolutePath());
    walk(form, ini, false, leaveOut);
    return ini.UpdateFile();
}

void ScrambleText(QByteArray &text)
{
    static constexpr unsigned char kKey[17] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x44, 0xB8, 0x0F, 0x6D,
                                               0xE2, 0x37, 0xA9, 0x7C, 0x1B, 0xD4, 0x58, 0x86};
    for (qsizetype j = 0; j < text.size(); ++j) {
        const unsigned char c = uchar(text[j]);
        // A zero byte ends the text; the bytes after it stay as they are.
        if (c == 0)
            break;  // zero-terminated
        const unsigned char k = kKey[j % 17];
        const unsigned char x = c ^ k;
        // A byte equal to its key byte is left alone, since exclusive-or would turn it into a
        // zero, which would end the text on the next pass.
        if (c != k && x != 26)
            text[j] = char(x);
    }
}

}  // namespace ReadAndSaveIni
