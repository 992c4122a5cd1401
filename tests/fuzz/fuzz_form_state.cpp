// libFuzzer harness over the form-state ini files (a tool's own ini, such as
// the character checker's): any input must restore a form with one control
// of each kind the files hold, never crash. The colour values of such files
// are read too.
//
// Seeds: the form's state saved by our writer, once with values in every
// control and once as a fresh form leaves it.

#include "fuzz_common.h"

#include "ReadAndSaveIni.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include <memory>

namespace {

// A form with one control of each kind, some on a frame.
struct TForm {
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QCheckBox *check = add<QCheckBox>("CheckBox1");
    QRadioButton *radio = add<QRadioButton>("RadioButton1");
    QSpinBox *spin = add<QSpinBox>("SpinEdit1");
    QDoubleSpinBox *real = add<QDoubleSpinBox>("FloatEdit1");
    QComboBox *combo = add<QComboBox>("ComboBox1");
    QPlainTextEdit *memo = add<QPlainTextEdit>("Memo1");
    QTextEdit *rich = add<QTextEdit>("RichEdit1");
    QDateEdit *date = add<QDateEdit>("DateEdit1");
    QLineEdit *edit = add<QLineEdit>("Edit1");
    QLineEdit *fileEdit = add<QLineEdit>("FileNameEdit1");
    QLineEdit *folderEdit = add<QLineEdit>("FolderEdit1");
    QFrame *frame = add<QFrame>("Frame1");
    QCheckBox *onFrame = new QCheckBox(frame);

    TForm()
    {
        onFrame->setObjectName(QStringLiteral("CheckBoxOnFrame"));
        spin->setRange(0, 1000);
        fileEdit->setProperty("EditKind", QStringLiteral("file"));
        folderEdit->setProperty("EditKind", QStringLiteral("folder"));
    }
    // Back to the state of a new form, so a run does not depend on the
    // runs before it. The two memos need nothing: a restore always sets
    // their text.
    void Reset()
    {
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(check), static_cast<QAbstractButton *>(radio),
                                   static_cast<QAbstractButton *>(onFrame)})
            b->setChecked(false);
        spin->setValue(0);
        real->setValue(0);
        combo->clear();
        date->setDate(QDate(2000, 1, 1));
        for (QLineEdit *e : {edit, fileEdit, folderEdit})
            e->clear();
    }
    template <class T>
    T *add(const char *name)
    {
        auto *c = new T(w.get());
        c->setObjectName(QString::fromLatin1(name));
        return c;
    }
};

QString fileName() { return qvfuzz::Scratch() + QStringLiteral("/glyphtally.ini"); }

// Every control of f given a value, and the file saved from it with two
// colours; false when it cannot be saved.
bool saveFilled(TForm &f)
{
    f.check->setChecked(true);
    f.radio->setChecked(true);
    f.spin->setValue(42);
    f.real->setValue(2.5);
    f.combo->addItems({QStringLiteral("*.txt"), QStringLiteral("*.xml"), QStringLiteral("a]")});
    f.combo->setCurrentIndex(1);
    f.memo->setPlainText(QStringLiteral("first\nsecond=2\n[third]"));
    f.rich->setPlainText(QStringLiteral("ü ε"));
    f.date->setDate(QDate(2024, 2, 29));
    f.edit->setText(QStringLiteral("some text"));
    f.fileEdit->setText(fileName());
    f.folderEdit->setText(qvfuzz::Scratch());
    f.onFrame->setChecked(true);
    QFile::remove(fileName());
    ReadAndSaveIni::TMyIniFile colours(fileName());
    colours.WriteColor(QStringLiteral("Colours"), QStringLiteral("background"), 0x123456);
    colours.WriteString(QStringLiteral("Colours"), QStringLiteral("text"), QStringLiteral("$000000FF"));
    return colours.UpdateFile() && ReadAndSaveIni::SaveFormState(f.w.get(), fileName());
}

void writeSeeds(const QString &seeds)
{
    TForm blank;
    if (!ReadAndSaveIni::SaveFormState(blank.w.get(), fileName()))
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("form-blank.ini"));

    TForm f;
    if (!saveFilled(f))
        std::abort();
    qvfuzz::CopySeed(fileName(), seeds, QStringLiteral("form-filled.ini"));
}

// The file read once, as the restore reads it, into the form, and its
// values read as colours too.
void restore(TForm &form)
{
    form.Reset();
    ReadAndSaveIni::TMyIniFile ini(fileName());
    ReadAndSaveIni::ReadWriteComponents(form.w.get(), ini, ReadAndSaveIni::rwRestore);
    for (const QString &section : ini.ReadSections())
        for (const QString &key : ini.ReadSection(section))
            (void)ini.ReadColor(section, key, 0);
}

// One form for every run: making the controls would be most of the cost.
TForm &form()
{
    static TForm f;
    return f;
}

}  // namespace

// The font and glyph caches Qt fills as texts with new characters are laid
// out live as long as the process; the leak check would count them.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qvfuzz::Start(argc, argv, writeSeeds);
    // Qt's widgets keep filling caches (glyphs, text layouts) as inputs
    // bring new text, so nearly every new input would look like a leak and
    // be followed by a whole leak check, which costs ten times the run
    // itself. The check after each input is left out here; the one at the
    // end of the process still reports what the readers leak.
    qvfuzz::AddFlag(argc, argv, "-detect_leaks=0");
    // Characters the application font lacks are drawn as missing rather
    // than looked up in every other font, which would load them all.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoFontMerging);
    QApplication::setFont(font);
    // The form is made, and its fonts loaded by one restore of a filled
    // file, before the first input: that work is not the input's, and under
    // load it took longer than an input may.
    if (!saveFilled(form()))
        std::abort();
    restore(form());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!qvfuzz::WriteFile(fileName(), data, size))
        return 0;
    restore(form());
    return 0;
}
