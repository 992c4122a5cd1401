/*
 * Checks that SaveFormState writes the controls of the Form into a UTF-16 file with a header, and
 * that ReadFormState puts the values back into a fresh form, including a check box nested on a
 * frame. A second test writes entries directly through TMyIniFile. It shows that values a control
 * cannot take, a missing file and unknown sections leave controls and sections unchanged. The
 * third test covers colour parsing and ScrambleText. Form builds the same named controls each
 * time, so the sections saved from one instance match the controls of the next.
 */
#include "ReadAndSaveIni.h"

#include "qvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace ReadAndSaveIni;

namespace {

// A form with one control of each kind; a check box and an edit sit on a
// frame, found through the walk.
struct Form {
    // The parent widget owns every control made by add, so destroying the form frees them all. w
    // is declared first because members initialise in declaration order, and the add calls below
    // need it to exist.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    QCheckBox *check = add<QCheckBox>("CheckBox1");
    QSpinBox *spin = add<QSpinBox>("SpinEdit1");
    QComboBox *combo = add<QComboBox>("ComboBox1");
    QPlainTextEdit *memo = add<QPlainTextEdit>("Memo1");
    QLineEdit *edit = add<QLineEdit>("Edit1");
    QLineEdit *password = add<QLineEdit>("EditPassword");
    QLineEdit *fileEdit = add<QLineEdit>("FileNameEdit1");
    QFrame *frame = add<QFrame>("Frame1");
    // It is created on the frame, not through add, so its name is set in the constructor instead.
    QCheckBox *onFrame = new QCheckBox(frame);

    Form()
    {
        onFrame->setObjectName(QStringLiteral("CheckBoxOnFrame"));
        spin->setRange(0, 1000);
        // Password echo mode is what the first test relies on to keep both this text and its
        // section out of the saved file.
        password->setEchoMode(QLineEdit::Password);
        // The EditKind property marks this edit as holding a file name. When the named file is
        // gone, reading keeps only its folder if that folder exists, and otherwise leaves the edit
        // alone.
        fileEdit->setProperty("EditKind", QStringLiteral("file"));
    }
    template <class T> T *add(const char *name)
    {
        auto *c = new T(w.get());
        c->setObjectName(QString::fromLatin1(name));
        return c;
    }
};

// The second test creates this forms folder itself before writing through TMyIniFile.
QString iniPath(const char *name) { return qvtest::scratchDir() + u"/forms/" + QLatin1String(name); }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Gives an empty array if the file cannot be opened, so a missing file fails the byte order
    // mark check instead of aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fileText(const QString &path)
{
    const QByteArray b = fileBytes(path);
    // Skips the two-byte UTF-16LE byte order mark and reads the rest as QChars. For example, 10
    // bytes give 4 characters, and an odd trailing byte is dropped by the division.
    return QString(reinterpret_cast<const QChar *>(b.constData() + 2), (b.size() - 2) / 2);
}

}  // namespace

TEST(FormStateIni, SavesEveryControlAndRestoresIt)
{
    const QString path = iniPath("tool.ini");
    const QString kept = qvtest::scratchDir() + QStringLiteral("/kept.txt");
    // Creates an empty file so the path saved from fileEdit exists at save time. It is removed
    // before reading to show what happens to a vanished file.
    QFile(kept).open(QIODevice::WriteOnly);
    {
        Form f;
        f.check->setChecked(true);
        f.spin->setValue(42);
        // The third item ends with a closing bracket, showing that item text shaped like section
        // syntax survives the [vN]= key format.
        f.combo->addItems({QStringLiteral("*.txt"), QStringLiteral("*.xml"), QStringLiteral("a]")});
        f.combo->setCurrentIndex(1);
        f.memo->setPlainText(QStringLiteral("first\nsecond"));
        f.edit->setText(QStringLiteral("some text"));
        f.password->setText(QStringLiteral("s3cret-pass"));
        f.fileEdit->setText(kept);
        f.onFrame->setChecked(true);
        ASSERT_TRUE(SaveFormState(f.w.get(), path));
        // The second save must update the file in place, which the count of the first header line
        // below checks.
        ASSERT_TRUE(SaveFormState(f.w.get(), path));  // twice: header once
    }
    const QByteArray bytes = fileBytes(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = fileText(path);
    // With lines split on CRLF, the first four must equal HeaderLines() and the fifth must be
    // empty, a blank line after the header.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(0, 4), HeaderLines());
    EXPECT_EQ(lines.value(4), QString());
    EXPECT_EQ(text.count(HeaderLines()[0]), 1);
    // A combo section lists each item under [v0], [v1] and so on, then the current index under i.
    EXPECT_TRUE(text.contains(
        QStringLiteral("[ComboBox1]\r\n[v0]=*.txt\r\n[v1]=*.xml\r\n[v2]=a]\r\ni=1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[CheckBoxOnFrame]\r\nchecked=1")));
    EXPECT_FALSE(text.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(text.contains(QStringLiteral("EditPassword")));

    QFile::remove(kept);  // its folder stays
    Form g;
    // Text typed before the read must survive, because the file holds nothing for the password
    // edit.
    g.password->setText(QStringLiteral("typed"));
    ReadFormState(g.w.get(), path);
    EXPECT_TRUE(g.check->isChecked());
    EXPECT_EQ(g.spin->value(), 42);
    EXPECT_EQ(g.combo->count(), 3);
    EXPECT_EQ(g.combo->itemText(2), QStringLiteral("a]"));
    EXPECT_EQ(g.combo->currentIndex(), 1);
    EXPECT_EQ(g.memo->toPlainText(), QStringLiteral("first\nsecond"));
    EXPECT_EQ(g.edit->text(), QStringLiteral("some text"));
    EXPECT_EQ(g.password->text(), QStringLiteral("typed"));
    // kept.txt was deleted, so the edit gets only its folder with a trailing slash.
    EXPECT_EQ(g.fileEdit->text(), qvtest::scratchDir() + u'/');
    EXPECT_TRUE(g.onFrame->isChecked());
}

TEST(FormStateIni, ValuesThatDoNotFitLeaveControlsAlone)
{
    const QString path = iniPath("bad.ini");
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The block ends the ini object's life before ReadFormState opens the same file.
        TMyIniFile ini(path);
        ini.WriteMultiString(QStringLiteral("ComboBox1"),
                             {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        ini.WriteInteger(QStringLiteral("ComboBox1"), QStringLiteral("i"), 7);
        ini.WriteString(QStringLiteral("FileNameEdit1"), QStringLiteral("text"),
                        QStringLiteral("/no/such/folder/file.txt"));
        ini.WriteString(QStringLiteral("Unknown"), QStringLiteral("text"), QStringLiteral("x"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    Form f;
    f.fileEdit->setText(QStringLiteral("before"));
    ReadFormState(f.w.get(), path);
    EXPECT_EQ(f.combo->count(), 3);
    EXPECT_EQ(f.combo->currentIndex(), 0);  // index 7 of 3 items is not taken
    EXPECT_EQ(f.fileEdit->text(), QStringLiteral("before"));

    // Restoring from a file that does not exist changes nothing.
    f.check->setChecked(true);
    ReadFormState(f.w.get(), iniPath("missing.ini"));
    EXPECT_TRUE(f.check->isChecked());
    // Sections of controls that no longer exist stay on the next save.
    ASSERT_TRUE(SaveFormState(f.w.get(), path));
    EXPECT_TRUE(TMyIniFile(path).SectionExists(QStringLiteral("Unknown")));
}

TEST(FormStateIni, ColoursAndScrambling)
{
    TMyIniFile ini(iniPath("colours.ini"));
    // Each text is read with the default 0xABCDEF. A dotted triple puts its first part in the
    // lowest byte, and parts wrap at 256: 256.1.258 gives 0x020100. $ marks hex, # marks decimal
    // and "red" gives 0x0000FF. A malformed triple or empty text yields the default.
    const struct { const char *text; quint32 colour; } cases[] = {
        {"255.0.0", 0x0000FF},  {"256.1.258", 0x020100}, {"$00FF8000", 0xFF8000},
        {"#123", 123},          {"red", 0x0000FF},       {"1.x.3", 0xABCDEF},
        {"", 0xABCDEF},
    };
    for (const auto &c : cases) {
        ini.WriteString(QStringLiteral("c"), QStringLiteral("k"), QString::fromLatin1(c.text));
        EXPECT_EQ(ini.ReadColor(QStringLiteral("c"), QStringLiteral("k"), 0xABCDEF), c.colour) << c.text;
    }
    ini.WriteColor(QStringLiteral("c"), QStringLiteral("k"), 0x00336699);
    EXPECT_EQ(ini.ReadColor(QStringLiteral("c"), QStringLiteral("k"), 0), 0x00336699u);

    QByteArray secret("my password 123");
    const QByteArray plain = secret;
    // Applying ScrambleText twice restores the input, so the same call both scrambles and
    // unscrambles.
    ScrambleText(secret);
    EXPECT_NE(secret, plain);
    ScrambleText(secret);
    EXPECT_EQ(secret, plain);
}
