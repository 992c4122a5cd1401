// The character checker's form driven offscreen, its counts checked against
// iconv with od and against unihist on a small corpus.

#include "GlyphTally.h"

#include "Mykpsmall.h"
#include "My_types.h"
#include "VEDRIX5.h"
#include "qvane_minimal.h"

#include "helper_yield_clock.h"
#include "qvtest.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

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
    // Every copied row has the same fields: code, character or name, type,
    // share, count.
    form.LMDListBox1HeaderSectionClick(GlyphTally::colFreq);
    form.ElPopupButtonCopyClick();
    const QString all = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(all.startsWith(QStringLiteral("98\tb\tletter\t27.27%\t3\r\n32\tspace\t\t18.18%\t2\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("\r\n34\tquotes\tpunctuation\t9.09%\t1\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("\r\n13\tcarriage return\t\t\t1\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("\r\n65\tA\tletter\t\t0\r\n")));
    EXPECT_FALSE(all.contains(QStringLiteral("Total")));
    EXPECT_FALSE(all.contains(QStringLiteral("Enter")));
    EXPECT_EQ(messages.size(), 1);  // the clipboard has the text

    form.ElCheckBoxCopyCharactersOnly->setChecked(true);
    form.ElPopupButtonCopyClick();
    QString letters = QStringLiteral("98\tb\tletter\t27.27%\t3\r\n97\ta\tletter\t9.09%\t1\r\n"
                                     "1000\t\u03E8\tletter\t9.09%\t1\r\n233\t\u00E9\tletter\t9.09%\t1\r\n");
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters += QStringLiteral("%1\t%2\tletter\t\t0\r\n").arg(QString::number(int(c)), QString(QChar(c)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), letters);

    // A lone surrogate is listed by its code alone and copied without it.
    write(file, qvtest::Utf16Bytes(QString(QChar(0xDC00)) + u'x', false));
    analyse(form, file);
    EXPECT_TRUE(rows(form).contains(QStringLiteral("56320 ")));
    form.ElCheckBoxCopyCharactersOnly->setChecked(false);
    form.ElPopupButtonCopyClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("\r\n56320\t\t\t50.00%\t1\r\n")));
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

    // A name that is neither a file nor a folder is named as missing, and
    // the old results go.
    messages.clear();
    analyse(form, dir + QStringLiteral("/none.txt"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(dir + QStringLiteral("/none.txt")));
    EXPECT_EQ(form.LMDListBox1->count(), 0);
    EXPECT_TRUE(form.LabelResults->text().isEmpty());
    EXPECT_TRUE(form.LabelFileInfo->text().isEmpty());
    EXPECT_FALSE(form.ElPopupButtonCopy->isEnabled());
}

// Stop pressed inside the first of two large texts: that text is counted to
// its end, the second is not begun, and the counts are those of the one text
// the result is said to be based on. The press comes at a known yield of the
// count, however fast the machine counts.
TEST_F(Form, StopFinishesTheTextUnderWayAndTheCountsAgreeWithTheFiles)
{
    const QString dir = qvtest::scratchDir() + QStringLiteral("/large");
    constexpr qint64 size = 16 * glyph_counter::TTextAnalyser::BlockSize;
    for (const char *name : {"/a.txt", "/b.txt"})
        write(dir + QLatin1String(name), QByteArray(size, 'y'));
    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.txt"));
    int passes = 0;
    quint64 textsWhenPressed = 0;
    const Mykpsmall::TYieldProc normal = Mykpsmall::AYieldProcessProc;
    Mykpsmall::AYieldProcessProc = [&] {
        if (++passes == 12) {
            textsWhenPressed = form.files_processed;
            form.ButtonStop->click();
        }
        QCoreApplication::processEvents();
    };
    {
        const TEveryYieldAPass everyYield;
        analyse(form, dir);
    }
    Mykpsmall::AYieldProcessProc = normal;
    ASSERT_GE(passes, 12);
    EXPECT_EQ(textsWhenPressed, 0u);
    EXPECT_EQ(form.files_processed, 1u);
    EXPECT_EQ(form.Counts().counts['y'], form.files_processed * quint64(size));
    EXPECT_EQ(form.total_characters, quint64(size));
    EXPECT_EQ(form.PCProgressBar1->value(), 1);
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

TEST_F(Form, SpaceLikeCharactersKeepEveryField)
{
    // Characters a whitespace trim would swallow, and the named control codes.
    const QString text = QStringLiteral("a\u000B\u000C\u00A0\u2028\u2029\u3000\t\n");
    const QString file = qvtest::scratchDir() + QStringLiteral("/spaces.txt");
    write(file, "\xEF\xBB\xBF" + text.toUtf8());
    TForm1 form;
    analyse(form, file);
    form.ElPopupButtonCopyClick();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_EQ(line.split(u'\t').size(), 5) << line.toStdString();
    for (const char16_t c : {u'\u000B', u'\u000C', u'\u00A0', u'\u2028', u'\u2029', u'\u3000'}) {
        const QString start = QString::number(int(c)) + u'\t' + QChar(c) + u'\t';
        EXPECT_EQ(lines.filter(start).size(), 1) << int(c);
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("10\tline feed\t\t\t1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("9\ttab\t\t\t1")));
}

TEST_F(Form, UnsignedUtf8IsCountedAsUtf8)
{
    const QString dir = qvtest::scratchDir() + QStringLiteral("/unsigned");
    const QString russian = QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440\n");
    write(dir + QStringLiteral("/ru.txt"), russian.toUtf8());
    write(dir + QStringLiteral("/zh.txt"), QStringLiteral("\u4E2D\u6587\u6587\u672C\n").toUtf8());
    write(dir + QStringLiteral("/latin1.txt"), QByteArray("caf\xE9\n"));
    write(dir + QStringLiteral("/ascii.txt"), QByteArray("plain\n"));
    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.txt"));
    analyse(form, dir + QStringLiteral("/ru.txt"));
    EXPECT_EQ(form.LabelFileInfo->text(), QStringLiteral("UTF-8"));
    EXPECT_EQ(form.Memo->toPlainText(), russian);
    EXPECT_EQ(form.Counts().counts[0x0438], 2u);
    EXPECT_EQ(form.Counts().counts[0xD0], 0u);  // no "Ð" of a byte-wise reading

    analyse(form, dir);
    EXPECT_EQ(form.files_processed, 4u);
    EXPECT_EQ(form.LabelFileInfo->text(), QStringLiteral("Ansi: 2; UTF-8: 2"));
    EXPECT_EQ(form.Counts().counts[0x6587], 2u);
    EXPECT_EQ(form.Counts().counts[0xE9], 1u);  // é of the 8-bit text
}

TEST_F(Form, ColumnsFitTheirWidestValues)
{
    const QString file = qvtest::scratchDir() + QStringLiteral("/wide.txt");
    write(file, QByteArray(123456, 'w') + "xy");
    TForm1 form;
    form.ElSpinEditFontSize->setValue(30);
    analyse(form, file);
    const QFontMetrics fm(form.LMDListBox1->font());
    const QHeaderView *h = form.LMDListBox1Header;
    const QString count = QLocale().toString(123456);
    const QString share = QLocale().toString(123456 * 100.0 / 123458, 'f', 2) + u'%';
    EXPECT_GE(h->sectionSize(GlyphTally::colFreq), fm.horizontalAdvance(count) + 2);
    EXPECT_GE(h->sectionSize(GlyphTally::colShare), fm.horizontalAdvance(share) + 2);
    EXPECT_GE(h->sectionSize(GlyphTally::colCharacter), fm.horizontalAdvance(QStringLiteral("carriage return")));
    // The heading row is as tall as its text needs, however tall the window.
    form.resize(900, 900);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(h->height(), h->sizeHint().height());
}

TEST_F(Form, ButtonsEnterKeyBarAndStatusFollowTheCount)
{
    const QString dir = qvtest::scratchDir() + QStringLiteral("/small");
    write(dir + QStringLiteral("/one.txt"), QByteArray("one\r\n"));
    write(dir + QStringLiteral("/two.txt"), QByteArray("two\r\n"));
    TForm1 form;
    form.ElComboBoxFileSpecs->setCurrentText(QStringLiteral("*.txt"));
    EXPECT_FALSE(form.ButtonStop->isEnabled());
    EXPECT_FALSE(form.ElPopupButtonCopy->isEnabled());

    // Enter in the file box starts the count; Stop is enabled while it runs.
    bool stopEnabledWhileCounting = false;
    const Mykpsmall::TYieldProc normal = Mykpsmall::AYieldProcessProc;
    Mykpsmall::AYieldProcessProc = [&] { stopEnabledWhileCounting |= form.ButtonStop->isEnabled(); };
    form.ElFolderNameEdit1->setText(dir);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    {
        const TEveryYieldAPass everyYield;
        QCoreApplication::sendEvent(form.ElFolderNameEdit1, &enter);
    }
    Mykpsmall::AYieldProcessProc = normal;
    EXPECT_EQ(form.files_processed, 2u);
    EXPECT_TRUE(stopEnabledWhileCounting);
    EXPECT_FALSE(form.ButtonStop->isEnabled());
    EXPECT_TRUE(form.ElPopupButtonCopy->isEnabled());
    // A finished count shows a full bar and no folder left over.
    EXPECT_EQ(form.PCProgressBar1->value(), form.PCProgressBar1->maximum());
    EXPECT_TRUE(form.ElStatusBar1->currentMessage().isEmpty());

    // The Enter row stands where the names do, not at the left edge.
    const int row = rows(form).indexOf(QStringLiteral("Enter"));
    ASSERT_GE(row, 0);
    QImage image(400, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        form.ListBox1DrawItem(painter, image.rect(), row, false);
    }
    const QRgb base = image.pixel(0, 0);
    int left = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != base)
                left = std::min(left, x);
    EXPECT_GE(left, form.LMDListBox1Header->sectionPosition(GlyphTally::colCharacter));
}

// Source Text shows the whole of a text the page can hold, its last line
// included; of a longer one, or one of more lines, it shows the first part
// and says how much of how much.
TEST_F(Form, SourceTextShowsTheWholeTextOrSaysHowMuchOfIt)
{
    const qint64 page = glyph_counter::TTextAnalyser::MaxShownUnits;
    const QString words = QStringLiteral("word ").repeated(39) + u'\n', ab = QStringLiteral("ab\n");
    const struct {
        const char *what;
        QByteArray signature;
        QString line;
        qint64 units;  // of the text, the signature's U+FEFF included
        qint64 shown;  // of them on the page
    } cases[] = {
        {"UTF-8 past 524,288 characters", "\xEF\xBB\xBF", words, 600000, 600000},
        {"8-bit text as long as the page holds", "", words, page, page},
        {"8-bit text longer than the page holds", "", words, page + 1000, page},
        {"more lines than the page holds", "", ab, 150000 * 3, 100000 * 3},
    };
    for (const auto &c : cases) {
        const qint64 lead = c.signature.isEmpty() ? 0 : 1;
        QString text = c.line.repeated((c.units - lead) / c.line.size() + 1);
        text.truncate(c.units - lead);
        const QString file = qvtest::scratchDir() + QStringLiteral("/source.txt");
        write(file, c.signature + text.toUtf8());
        if (lead)
            text.prepend(QChar(0xFEFF));
        TForm1 form;
        analyse(form, file);
        EXPECT_EQ(form.last_text_units, c.units) << c.what;
        const QString shown = form.Memo->toPlainText();
        EXPECT_TRUE(shown == text.left(c.shown)) << c.what << ": " << shown.size() << " shown";
        const bool whole = c.shown == c.units;
        EXPECT_EQ(form.LabelSourceText->isHidden(), whole) << c.what;
        if (!whole) {
            EXPECT_EQ(form.LabelSourceText->text(),
                      QStringLiteral("Only the first %1 of the text's %2 characters are shown.")
                          .arg(QLocale().toString(c.shown), QLocale().toString(c.units)))
                << c.what;
        }
    }
}

// Source Text shows a text of very long lines cut into lines the window can
// lay out at once: an event posted as the user turns to that page is
// handled while the text comes on screen, and the page holds the text, cut
// only after a blank where the line has one, and never inside a character.
TEST_F(Form, SourceTextOfVeryLongLinesLeavesTheWindowAnswering)
{
    // cutEvery: every line but the last holds that many units (0: not checked).
    const struct {
        const char *what;
        QString line;
        qsizetype cutEvery;
    } cases[] = {
        {"letters without a blank", QString(1000000, u'a'), 0},
        {"words", QStringLiteral("abcdefg ").repeated(60000), 0},
        {"characters beyond the BMP", QStringLiteral("\U0001F600").repeated(300000), 0},
        {"a letter with endless combining marks", u'a' + QString(999999, QChar(0x0301)), 1000},
    };
    for (const auto &c : cases) {
        const QString file = qvtest::scratchDir() + QStringLiteral("/longline.txt");
        write(file, QByteArray("\xEF\xBB\xBF") + c.line.toUtf8());
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        analyse(form, file);
        form.PageControl1->setCurrentWidget(form.TabSheetSource);
        // Posted behind the page's repaint: handled once the text is laid out.
        struct TAnswer : QObject {
            bool handled = false;
            bool event(QEvent *e) override
            {
                handled = handled || e->type() == QEvent::User;
                return QObject::event(e);
            }
        } answer;
        QCoreApplication::postEvent(&answer, new QEvent(QEvent::User), Qt::LowEventPriority - 1);
        EXPECT_TRUE(qvtest::waitFor([&] { return answer.handled; })) << c.what;

        const QStringList lines = form.Memo->toPlainText().split(u'\n');
        EXPECT_EQ(lines.join(QString()), form.last_text) << c.what;
        EXPECT_GT(form.last_text.size(), 100000) << c.what;
        if (c.cutEvery > 0) {
            EXPECT_EQ(lines.size(), (form.last_text.size() + c.cutEvery - 1) / c.cutEvery) << c.what;
            EXPECT_EQ(lines.front().size(), c.cutEvery) << c.what;
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            ASSERT_LE(lines[i].size(), 1000) << c.what << " line " << i;
            ASSERT_FALSE(!lines[i].isEmpty() && lines[i].front().isLowSurrogate()) << c.what << " " << i;
            if (c.line.contains(u' ') && i + 1 < lines.size()) {
                ASSERT_TRUE(lines[i].endsWith(u' ')) << c.what << " line " << i;
            }
        }
    }
}
