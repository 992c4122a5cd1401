// The character checker's form driven offscreen, its counts checked against
// iconv with od and against unihist on a small corpus.

#include "GlyphTally.h"

#include "Mykpsmall.h"
#include "My_types.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"

#include "qvtest.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

using GlyphTally::TForm1;

namespace {

using Tally = std::map<int, quint64>;

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString requireTool(const char *program, const char *package)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (path.isEmpty())
        ADD_FAILURE() << program << " is missing: apt-get install " << package;
    return path;
}

// Runs a shell pipeline on fixed, test-made file names.
QByteArray pipeline(const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << command.toStdString() << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

// The UTF-16 units iconv makes of a file, tallied from od's words.
void addIconvTally(Tally &t, const QString &input, const char *from)
{
    const QByteArray words = pipeline(QStringLiteral("%1 | iconv -f %2 -t UTF-16LE | od -An -v -tu2")
                                          .arg(input, QLatin1String(from)));
    for (const QByteArray &w : words.simplified().split(' '))
        if (!w.isEmpty())
            ++t[w.toInt()];
}

// unihist's counts of the same text in UTF-8: "<share> <count> 0x<code> <char>".
void addUnihistTally(Tally &t, const QString &input, const char *from)
{
    const QByteArray out =
        pipeline(QStringLiteral("%1 | iconv -f %2 -t UTF-8 | unihist").arg(input, QLatin1String(from)));
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 3 && f[2].startsWith("0x"))
            t[f[2].mid(2).toInt(nullptr, 16)] += f[1].toULongLong();
    }
}

class Form : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(13));
        My_types::SetCurrentTool(13);
        VEDRIX5::SetUserReadWriteDir(qvtest::scratchDir() + QStringLiteral("/user"));
        Mykpsmall::MsgDlgHook = [](const QString &text, const QString &, unsigned) {
            messages << text;
            return int(Mykpsmall::mrOK);
        };
    }
    void SetUp() override { messages.clear(); }

    static Tally counted(const TForm1 &form)
    {
        Tally t;
        for (int c = 0; c < 65536; ++c)
            if (form.Counts().counts[size_t(c)])
                t[c] = form.Counts().counts[size_t(c)];
        return t;
    }
    static QStringList rows(const TForm1 &form)
    {
        QStringList r;
        for (int i = 0; i < form.LMDListBox1->count(); ++i)
            r << form.LMDListBox1->item(i)->text();
        return r;
    }
    static void analyse(TForm1 &form, const QString &name, bool subFolders = false)
    {
        form.ElFolderNameEdit1->setText(name);
        form.CheckBoxFolders->setChecked(subFolders);
        form.ButtonAnalyse->click();
    }

    static inline QStringList messages;
};

}  // namespace

TEST_F(Form, CorpusCountsMatchIconvAndUnihist)
{
    const QString iconv = requireTool("iconv", "libc-bin");
    const QString unihist = requireTool("unihist", "uniutils");
    const QString zip = requireTool("zip", "zip");
    ASSERT_FALSE(iconv.isEmpty() || unihist.isEmpty() || zip.isEmpty());

    const QString dir = qvtest::scratchDir() + QStringLiteral("/corpus");
    const QString mixed = QStringLiteral("Caf\u00E9 \u0416\u0438\u0437\u043D\u044C \"q\" #1\r\n\u65E5\u672C\t\u00BD\n");
    write(dir + QStringLiteral("/a_utf8.txt"), "\xEF\xBB\xBF" + mixed.toUtf8());
    write(dir + QStringLiteral("/b_utf16le.txt"), qvtest::Utf16Bytes(mixed, false));
    write(dir + QStringLiteral("/c_utf16be.txt"), qvtest::Utf16Bytes(QStringLiteral("A big-endian \u0391\u03B2\r\n"), true));
    write(dir + QStringLiteral("/d_cp1252.txt"), QByteArray("na\xEFve \x80 \x93quoted\x94\r\n"));
    write(dir + QStringLiteral("/e_empty.txt"), QByteArray());
    write(dir + QStringLiteral("/sub/f_sub.txt"), QByteArray("sub-folder text\r\n"));
    write(dir + QStringLiteral("/m1.txt"), "\xEF\xBB\xBF" + QStringLiteral("zip one \u00FC\n").toUtf8());
    write(dir + QStringLiteral("/m2.txt"), QByteArray("zip two\n"));
    pipeline(QStringLiteral("cd '%1' && zip -q g_two.zip m1.txt m2.txt && rm m1.txt m2.txt").arg(dir));

    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.*"));
    form.CheckBoxZips->setChecked(true);
    analyse(form, dir, true);

    // Every text but the empty one, the zip's two members included.
    EXPECT_EQ(form.files_processed, 7u);
    EXPECT_EQ(form.UTF8_Texts, 2u);
    EXPECT_EQ(form.unicode_texts, 2u);
    EXPECT_EQ(form.unicode_reversed_texts, 1u);
    EXPECT_EQ(form.LabelFileInfo->text(),
              QStringLiteral("Ansi: 3; Unicode: 1; Unicode big-endian: 1; UTF-8: 2"));
    ASSERT_EQ(messages.size(), 1);  // one summary for the empty file
    EXPECT_TRUE(messages[0].contains(QStringLiteral("e_empty.txt")));

    Tally byIconv, byUnihist;
    const struct { const char *input, *from; } judged[] = {
        {"cat a_utf8.txt", "UTF-8"},   {"cat b_utf16le.txt", "UTF-16"},
        {"cat c_utf16be.txt", "UTF-16"}, {"cat d_cp1252.txt", "CP1252"},
        {"cat sub/f_sub.txt", "CP1252"}, {"unzip -p g_two.zip m1.txt", "UTF-8"},
        {"unzip -p g_two.zip m2.txt", "CP1252"},
    };
    for (const auto &j : judged) {
        const QString input = QStringLiteral("cd '%1' && %2").arg(dir, QLatin1String(j.input));
        addIconvTally(byIconv, input, j.from);
        addUnihistTally(byUnihist, input, j.from);
    }
    EXPECT_EQ(counted(form), byIconv);
    // unihist reads UTF-8, where a signature is no character.
    Tally ours = counted(form);
    byUnihist[0xFEFF] = ours[0xFEFF];
    EXPECT_EQ(ours, byUnihist);
    EXPECT_EQ(form.Counts().enters, 5u);
}

TEST_F(Form, ListSortsAndCopies)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/small.txt");
    write(file, "\xEF\xBB\xBF" + QStringLiteral("ab\u00E9 b\"b# \u03E8\r\n").toUtf8());
    TForm1 form;
    analyse(form, file, true);
    EXPECT_EQ(form.files_processed, 1u);
    EXPECT_EQ(form.LabelFileInfo->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(form.LabelResults->text(), file);

    const QStringList list = rows(form);
    // Digits and capitals always, small letters only when present; Enter
    // right after code 13; Total last.
    EXPECT_EQ(list.indexOf(QStringLiteral(" 13 carriage return")) + 1, list.indexOf(QStringLiteral("Enter")));
    EXPECT_TRUE(list.contains(QStringLiteral(" 48 0")));
    EXPECT_TRUE(list.contains(QStringLiteral(" 90 Z")));
    EXPECT_FALSE(list.contains(QStringLiteral("99 c")));
    EXPECT_EQ(list.last(), QStringLiteral("Total"));
    EXPECT_EQ(form.total_characters, 11u);  // a b é space b " b # space Ϩ FEFF, less CR LF

    form.LMDListBox1HeaderSectionClick(GlyphTally::colFreq);
    EXPECT_EQ(rows(form).first(), QStringLiteral("Total"));
    EXPECT_EQ(rows(form).at(1), QStringLiteral(" 98 b"));
    form.LMDListBox1HeaderSectionClick(GlyphTally::colCode);
    EXPECT_LT(rows(form).indexOf(QStringLiteral(" 32 space")), rows(form).indexOf(QStringLiteral("1000 \u03E8")));

    // Equal counts keep the order they had: here the text order of "Code".
    form.LMDListBox1HeaderSectionClick(GlyphTally::colFreq);
    form.ElPopupButtonCopyClick();
    const QString all = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(all.startsWith(QStringLiteral("98\tb\t3\r\n32\tspace\t2\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("34\tquotes\t1\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("13\tcarriage\treturn\t1\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("65\tA\t0\r\n")));
    EXPECT_FALSE(all.contains(QStringLiteral("Total")));
    EXPECT_FALSE(all.contains(QStringLiteral("Enter")));
    EXPECT_EQ(messages.size(), 1);  // the clipboard has the text

    form.ElCheckBoxCopyCharactersOnly->setChecked(true);
    form.ElPopupButtonCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("98\tb\t3\r\n97\ta\t1\r\n1000\t\u03E8\t1\r\n233\t\u00E9\t1\r\n"
                             "65\tA\t0\r\n66\tB\t0\r\n67\tC\t0\r\n68\tD\t0\r\n69\tE\t0\r\n70\tF\t0\r\n"
                             "71\tG\t0\r\n72\tH\t0\r\n73\tI\t0\r\n74\tJ\t0\r\n75\tK\t0\r\n76\tL\t0\r\n"
                             "77\tM\t0\r\n78\tN\t0\r\n79\tO\t0\r\n80\tP\t0\r\n81\tQ\t0\r\n82\tR\t0\r\n"
                             "83\tS\t0\r\n84\tT\t0\r\n85\tU\t0\r\n86\tV\t0\r\n87\tW\t0\r\n88\tX\t0\r\n"
                             "89\tY\t0\r\n90\tZ\t0\r\n"));

    // A lone surrogate is listed by its code alone and copied without it.
    write(file, qvtest::Utf16Bytes(QString(QChar(0xDC00)) + u'x', false));
    analyse(form, file);
    EXPECT_TRUE(rows(form).contains(QStringLiteral("56320 ")));
    form.ElCheckBoxCopyCharactersOnly->setChecked(false);
    form.ElPopupButtonCopyClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\r\n56320\t1\r\n")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QChar(0xDC00)));

    form.ElSpinEditFontSize->setValue(6);
    EXPECT_EQ(form.LMDListBox1->font().pointSize(), 8);
}

TEST_F(Form, ChosenFileIsAnalysedAloneAndSkippedTextsAreReported)
{
    const QString dir = qvtest::scratchDir() + QStringLiteral("/alone");
    write(dir + QStringLiteral("/x.txt"), QByteArray("only me"));
    write(dir + QStringLiteral("/[x].txt"), QByteArray("not me"));
    write(dir + QStringLiteral("/sub/x.txt"), QByteArray("nor me"));
    write(dir + QStringLiteral("/bin.txt"), QByteArray("a\0b", 3));
    TForm1 form;
    analyse(form, dir + QStringLiteral("/x.txt"), true);
    EXPECT_EQ(form.files_processed, 1u);
    EXPECT_EQ(form.Counts().counts['o'], 1u);
    EXPECT_TRUE(messages.isEmpty());

    analyse(form, dir + QStringLiteral("/bin.txt"));
    EXPECT_EQ(form.files_processed, 0u);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bin.txt")));
    EXPECT_EQ(rows(form).last(), QStringLiteral("Total"));

    // A name that is neither a file nor a folder does nothing.
    messages.clear();
    analyse(form, dir + QStringLiteral("/none.txt"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Form, StopEndsTheCountInsideALargeFile)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/large.txt");
    write(file, QByteArray(64 << 20, 'y'));
    TForm1 form;
    // The user presses Stop while the count runs.
    int passes = 0;
    const Mykpsmall::TYieldProc normal = Mykpsmall::AYieldProcessProc;
    Mykpsmall::AYieldProcessProc = [&] {
        if (++passes == 3)
            form.ButtonStop->click();
        QCoreApplication::processEvents();
    };
    analyse(form, file);
    Mykpsmall::ResetYieldThrottle();
    Mykpsmall::AYieldProcessProc = normal;
    const quint64 ys = form.Counts().counts['y'];
    EXPECT_GT(ys, 0u);
    EXPECT_LT(ys, quint64(64) << 20);
    EXPECT_EQ(form.files_processed, 1u);
    EXPECT_EQ(form.total_characters, ys);
    EXPECT_EQ(rows(form).last(), QStringLiteral("Total"));
}

TEST_F(Form, StateIsKeptInTheToolIni)
{
    {
        TForm1 form;
        form.ElEditHeaderToCut->setText(QStringLiteral("<body>"));
        form.CheckBoxFolders->setChecked(true);
        form.ElComboBoxFileSpecs->setCurrentIndex(2);
    }
    const QString ini = qvane_minimal::ToolIniFileName();
    EXPECT_TRUE(ini.endsWith(QStringLiteral("/user/glyphtally.ini")));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                    (bytes.size() - 2) / 2)
                     .contains(QStringLiteral("[Memo]")));
    TForm1 again;
    EXPECT_EQ(again.ElEditHeaderToCut->text(), QStringLiteral("<body>"));
    EXPECT_TRUE(again.CheckBoxFolders->isChecked());
    EXPECT_EQ(again.ElComboBoxFileSpecs->currentText(), QStringLiteral("*.htm"));
}
