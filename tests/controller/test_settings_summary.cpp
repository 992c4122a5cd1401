// Current Settings: each line shows the value of its own setting, also for
// settings that reached the shared state at start-up rather than through a
// settings page.

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "allsets.h"
#include "helper_boxes.h"
#include "inifileU.h"
#include "qvane_minimal.h"
#include "qvtest.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class CurrentSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
        VEDRIX5::SetAllDefaults();
        folder = qvtest::scratchDir() + QStringLiteral("/summary");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        VEDRIX5::SetUserReadWriteDir(folder);
    }
    // The line that begins with label, and the line after it.
    static QStringList lineAndNext(const QStringList &lines, const QString &label)
    {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].startsWith(label))
                return {lines[i], lines[i + 1]};
        return {};
    }
    QString folder;
};

}  // namespace

TEST_F(CurrentSettings, EveryMarkerShowsUnderItsOwnLabel)
{
    // Slot of the text settings, its text, the label it belongs under.
    const struct {
        int slot;
        const char *text;
        const char *label;
    } markers[] = {
        {14, "<s>", "start of sentence marker: "},   {15, "</s>", "end of sentence marker: "},
        {16, "<p>", "start of paragraph marker: "},  {17, "</p>", "end of paragraph marker: "},
        {18, "<h>", "start of heading marker: "},    {19, "</h>", "end of heading marker: "},
        {20, "<div>", "start of section marker: "},  {21, "</div>", "end of section marker: "},
    };
    for (const auto &m : markers)
        qvane_minimal::SetTextMarker(false, m.slot, QString::fromLatin1(m.text));
    allsets::TAllSettingsDlg summary;
    summary.ShowAllSettings();
    const QStringList lines = summary.AllLines();
    for (const auto &m : markers)
        EXPECT_TRUE(lines.contains(QString::fromLatin1(m.label) + QString::fromLatin1(m.text))) << m.label;

    // "auto" belongs to the end of sentence only.
    qvane_minimal::SetTextMarker(true, 15, QStringLiteral("auto"));
    qvane_minimal::SetTextMarker(true, 20, QStringLiteral("auto"));
    summary.ShowAllSettings();
    const QStringList again = summary.AllLines();
    EXPECT_TRUE(again.contains(QStringLiteral("end of sentence marker: auto")));
    EXPECT_TRUE(again.contains(QStringLiteral("start of section marker: ")));
    EXPECT_FALSE(again.contains(QStringLiteral("start of section marker: auto")));
}

// A tag file loaded at start-up is in use: the summary says so without the
// Tags page ever being opened.
TEST_F(CurrentSettings, TagListsLoadedAtStartUpShowAsActivated)
{
    TBoxes boxes;
    QString name = folder + QStringLiteral("/quorvane.ini");
    const auto write = [](const QString &file, const QString &text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qvtest::Utf16Bytes(text, false));
    };
    write(folder + QStringLiteral("/keep.txt"), QStringLiteral("<s>\r\n</s>\r\n"));
    write(folder + QStringLiteral("/entities.txt"), QStringLiteral("&eacute; #233\r\n"));
    write(name, QStringLiteral("[TAGS]\r\nfilename=keep.txt\r\nautoload tagfile=1\r\n"
                               "tags to translate filename=entities.txt\r\n"
                               "autoload tags to translate file=1\r\n"));
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeRead));
    ASSERT_TRUE(inifileU::LoadAutoloadTagLists());
    EXPECT_TRUE(VEDRIX5::GetTagsWanted());
    EXPECT_TRUE(VEDRIX5::GetTagsTranslateWanted());
    EXPECT_FALSE(VEDRIX5::GetTagsExcludeWanted()) << "not asked for at start-up";

    allsets::TAllSettingsDlg summary;
    summary.ShowAllSettings();
    const QStringList lines = summary.AllLines();
    EXPECT_EQ(lineAndNext(lines, QStringLiteral("filename: ")).value(1), QStringLiteral("activated: yes"));
    EXPECT_EQ(lineAndNext(lines, QStringLiteral("tags to translate filename: ")).value(1),
              QStringLiteral("activated: yes"));
}

// A list or the memo that takes the focus shows the window colour; the
// others keep the button colour.
TEST_F(CurrentSettings, TheListWithTheFocusShowsTheWindowColour)
{
    allsets::TAllSettingsDlg dialog;
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor button = QApplication::palette().color(QPalette::Button);
    ASSERT_NE(window, button);
    QWidget *boxes[] = {dialog.GeneralListBox, dialog.TallysetListBox, dialog.Memo1};
    for (QWidget *box : boxes)
        EXPECT_EQ(box->palette().color(QPalette::Base), button) << box->objectName().toStdString();
    for (QWidget *box : boxes) {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(box, &in);
        EXPECT_EQ(box->palette().color(QPalette::Base), window) << box->objectName().toStdString();
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
        EXPECT_EQ(box->palette().color(QPalette::Base), button) << box->objectName().toStdString();
    }
}

// The largest counts mean "as many as there are" and say so.
TEST_F(CurrentSettings, LargestCountsReadAsNoLimit)
{
    for (const qint32 wanted : {2147483647, 2147483646}) {
        VEDRIX5::SetDefaultConcLinesWanted(wanted);
        VEDRIX5::SetMaximumWordFrequency(2147483647);
        allsets::TAllSettingsDlg dialog;
        dialog.ShowAllSettings();
        const QString all = dialog.AllLines().join(u'\n');
        EXPECT_FALSE(all.contains(QStringLiteral("2147483646")) || all.contains(QStringLiteral("2147483647")) ||
                     all.contains(QStringLiteral("2,147,483,647")))
            << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("max. concordance entries wanted: no limit"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("word frequencies: 1-no limit"))) << all.toStdString();
    }
}
