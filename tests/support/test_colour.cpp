// Colour names, "r,g,b" texts, the colour-and-typeface text, and the tables.

#include "colour_consts.h"
#include "colour_utils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

using namespace colour_utils;
using colour_consts::RGBColour;

TEST(Colour, TextToColour)
{
    // Each case pairs an input text with the value ColourStrToLongint must return; both unreadable
    // texts, one with only two numbers and one an unknown name, must give 0.
    struct Case { QString text; quint32 colour; };
    const Case cases[] = {
        {"light gray", RGBColour(192, 192, 192)},
        {"Light Grey", RGBColour(192, 192, 192)},
        {"10,20,30", RGBColour(10, 20, 30)},
        {"LIME", RGBColour(0, 255, 0)},
        {"V. Dark Blue", RGBColour(0, 0, 102)},
        {"256,-1,$10", RGBColour(0, 255, 16)},  // each number keeps its low byte
        {"10,20", 0},
        {"no colour", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColourStrToLongint(c.text), c.colour) << qPrintable(c.text);
}

// A library routine must not need a GUI application: a process with only a
// QCoreApplication (a converter, a service) parses colour texts too, the
// desktop's colours then being the fixed ones. The test runs its own
// program again in that form.
TEST(Colour, TextsParseInAProcessWithoutAGuiApplication)
{
    // Only the child run has this variable set. It first proves no QGuiApplication exists, then
    // parses a colour name and a desktop-colour name and formats navy. Returning here ends the
    // child's single test.
    if (qgetenv("QV_TEST_CORE_APPLICATION") == "1") {
        ASSERT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
        EXPECT_EQ(ColourStrToLongint(QStringLiteral("Light Grey")), RGBColour(192, 192, 192));
        EXPECT_EQ(ColourStrToLongint(QStringLiteral("button colour")), RGBColour(240, 240, 240));
        EXPECT_EQ(LongintToColourStr(RGBColour(0, 0, 128)), QStringLiteral("Navy"));
        return;
    }
    // The parent starts this same executable with the variable added and a gtest filter that
    // selects only this test, so the child takes the branch above.
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_TEST_CORE_APPLICATION"), QStringLiteral("1"));
    self.setProcessEnvironment(env);
    // Merged channels put stdout and stderr in one stream, so the whole gtest report can be
    // searched and printed when a check fails.
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=Colour.TextsParseInAProcessWithoutAGuiApplication")});
    // A one-minute limit: a child that hangs fails this assert instead of stalling the run.
    ASSERT_TRUE(self.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(self.readAll());
    EXPECT_EQ(self.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(self.exitCode(), 0) << out.toStdString();
    // An exit code of 0 alone is not enough, because a filter that matched no test also exits with
    // 0; the report must show exactly one passed test.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST(Colour, ColourToText)
{
    EXPECT_EQ(LongintToColourStr(RGBColour(128, 128, 128)), "Grey");
    EXPECT_EQ(LongintToColourStr(RGBColour(192, 192, 192)), "Light Grey");
    // 86,52,18 has no name, so the text falls back to the "r,g,b" form.
    EXPECT_EQ(LongintToColourStr(RGBColour(86, 52, 18)), "86,52,18");
    // Unlike LongintToColourStr, NameFromColour gives an empty string for an unnamed colour rather
    // than its numbers.
    EXPECT_EQ(NameFromColour(RGBColour(1, 2, 3)), "");
    quint32 c = 0;
    // ColourFromName writes c through the reference and returns whether the name was found; "GRAY"
    // and "GREY" both resolve.
    EXPECT_TRUE(ColourFromName("DARK GRAY", c));
    EXPECT_EQ(c, RGBColour(128, 128, 128));
    EXPECT_FALSE(ColourFromName("dark grey", c));  // capitals expected
}

TEST(Colour, TypefaceTextRoundTrip)
{
    // Foreground, background and style flags are formatted as "fore on back; typeface:" followed
    // by the style words run together.
    const QString text = TranslateFromColour(RGBColour(255, 0, 0), RGBColour(255, 255, 255),
                                             tfBold | tfUnderline);
    EXPECT_EQ(text, "Red on White; typeface:boldunderline");
    // A background of 0 is written as Black, and no style flags leave nothing after "typeface:".
    EXPECT_EQ(TranslateFromColour(RGBColour(1, 2, 3), 0, 0), "1,2,3 on Black; typeface:");

    Wdef_mini::colour_and_typeface_rec rec{};
    // The extra 0x01 bit must survive every call below, while the named styles are replaced by the
    // ones the text lists.
    rec.typefaces[4] = tfItalics | 0x01;  // italics is switched off by the text
    TranslateToColour(rec, 4, text);
    EXPECT_EQ(rec.colours[4][0], RGBColour(255, 0, 0));
    EXPECT_EQ(rec.colours[4][1], RGBColour(255, 255, 255));
    EXPECT_EQ(rec.typefaces[4], tfBold | tfUnderline | 0x01);

    // No "typeface:" part: the styles stay as they were.
    TranslateToColour(rec, 4, "  10,20,30 ON navy ");
    EXPECT_EQ(rec.colours[4][0], RGBColour(10, 20, 30));
    EXPECT_EQ(rec.colours[4][1], RGBColour(0, 0, 128));
    EXPECT_EQ(rec.typefaces[4], tfBold | tfUnderline | 0x01);

    // A colour that cannot be read is left alone; so is an index outside.
    TranslateToColour(rec, 4, "nonsense on 1,2; typeface:strikeout italics");
    EXPECT_EQ(rec.colours[4][0], RGBColour(10, 20, 30));
    EXPECT_EQ(rec.colours[4][1], RGBColour(0, 0, 128));
    EXPECT_EQ(rec.typefaces[4], tfStrikeout | tfItalics | 0x01);
    // The copy is taken before a call whose index equals the count, one past the last slot; memcmp
    // then shows that no byte of the record changed.
    const auto before = rec;
    TranslateToColour(rec, Wdef_mini::ColourElementCount, "Red on Red; typeface:bold");
    EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0);
}

TEST(Colour, SystemButtonColourComesFirst)
{
    // The palette is saved here and restored at the end so later tests see the desktop colours
    // again.
    const QPalette saved = QGuiApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Active, QPalette::Button, QColor(192, 192, 192));
    QGuiApplication::setPalette(p);
    // With the Button role set to 192,192,192, the desktop name takes precedence over "Light
    // Grey", which the same value gives in ColourToText.
    EXPECT_EQ(NameFromColour(RGBColour(192, 192, 192)), "Button Colour");
    QGuiApplication::setPalette(saved);
}

TEST(Colour, Tables)
{
    using namespace colour_consts;
    EXPECT_EQ(Standard_Colours[Cream].name, "Cream");
    EXPECT_EQ(Standard_Colours[MoneyGreen].name, "Dollar Green");
    EXPECT_EQ(LightColours.count(), 12u);
    EXPECT_TRUE(WindowsColours.test(WindowCaption) && !WindowsColours.test(Black));

    // Copying into a set counts distinct values, so a size of 214 means the table holds no
    // duplicate.
    const std::set<quint32> web(web_safe_colours.begin(), web_safe_colours.end());
    EXPECT_EQ(web.size(), 214u);
    EXPECT_FALSE(web.count(RGBColour(102, 51, 102)) || web.count(RGBColour(51, 51, 153)));
    // Red changes fastest, then blue, then green.
    EXPECT_EQ(web_safe_colours[1], RGBColour(51, 0, 0));
    EXPECT_EQ(web_safe_colours[6], RGBColour(0, 0, 51));
    EXPECT_EQ(web_safe_colours[213], RGBColour(255, 255, 255));
    EXPECT_EQ(web_safe_13_best[12], RGBColour(153, 255, 255));

    // The callback gets each colour's id and English text and returns the name to show; here only
    // the id for red is given another name.
    LoadStandardColourNames([](const QString &id, const QString &english) {
        return id == "_QVRed" ? QStringLiteral("Rouge") : english;
    });
    quint32 c = 0;
    EXPECT_EQ(LongintToColourStr(RGBColour(255, 0, 0)), "Rouge");
    // English names are still understood.
    EXPECT_TRUE(ColourFromName("RED", c) && ColourFromName("ROUGE", c));
    // Passing nullptr restores the English names, so later tests do not see "Rouge".
    LoadStandardColourNames(nullptr);
    EXPECT_EQ(LongintToColourStr(RGBColour(255, 0, 0)), "Red");
}
