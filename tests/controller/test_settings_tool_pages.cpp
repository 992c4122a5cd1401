// The Tags and Lists pages and the relationship choices driven offscreen:
// each control stored in its shared field (a table), a bad entry refused by
// name, the settings file judged by python, lists loaded on the Lists page
// reaching a real tool and unloaded on Clear, tag files turned into exchange
// files that an independent reader parses, and the custom tag sets.

#include "../framework/testtool/testtool_harness.h"
#include "File_utils.h"
#include "Lemmastopmatchtypes.h"
#include "List_settingsU.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Shellvar.h"
#include "Tag_settingsU.h"
#include "VEDRIX5.h"
#include "components_and_ControlsU.h"
#include "helper_boxes.h"
#include "helper_german_interface.h"
#include "helper_settings_controls.h"
#include "helper_settings_ini.h"
#include "helper_yield_clock.h"
#include "index_settings.h"
#include "inifileU.h"
#include "mutual_info_choicesF.h"
#include "myTagSwapLists.h"
#include "qvdeadkeys.h"
#include "qvlocalizer.h"
#include "settings_name_edits.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using List_settingsU::TFormListSettings;
using Tag_settingsU::TFormTagSettings;
namespace L = QV5QuorvaneLemmatiser;
using namespace settings_controls;

namespace {

QString userFolder() { return qvtest::scratchDir() + QStringLiteral("/user"); }

QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = userFolder() + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Closes the next modal window (the list message) as soon as it shows.
void closeNextModal(int tries = 2000)
{
    QTimer::singleShot(0, [tries] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
        else if (tries > 0)
            closeNextModal(tries - 1);
    });
}

// Closes every modal window that shows until *done.
void closeModalsUntil(std::shared_ptr<bool> done)
{
    QTimer::singleShot(0, [done] {
        if (*done)
            return;
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
        closeModalsUntil(done);
    });
}

class ToolPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(userFolder());
        VEDRIX5::SetUserReadWriteDir(userFolder());
        for (int kind = 0; kind < 4; ++kind)
            for (int tool = 0; tool < 3; ++tool)
                L::ClearOne(tool, kind);
        Lemmastopmatchtypes::TakeFileReloads();
        // The slow stop-list warning is a dialog of its own: answered from
        // the event loop whenever it is up, and counted.
        QObject::connect(&slowListAnswerer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->windowTitle() == QStringLiteral("Stop List")) {
                ++slowListWarnings;
                dialog->accept();
            }
        });
        slowListAnswerer.start(0);
    }
    TBoxes messages{Mykpsmall::mrYes};
    QTimer slowListAnswerer;
    int slowListWarnings = 0;
};

// Sets each control of the table, then reads each field back.
void setControls(QWidget *page, const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        QObject *c = page->findChild<QObject *>(QLatin1String(row.control));
        ASSERT_NE(c, nullptr) << row.control;
        setControl(c, row.value);
    }
}

void checkTable(settings_page::SettingsPage &page, const std::vector<Row> &rows)
{
    setControls(&page, rows);
    QString error;
    ASSERT_TRUE(page.ValidatePage(error)) << error.toStdString();
    page.EffectChanges();
    for (const Row &row : rows)
        EXPECT_EQ(row.field(), row.expected) << row.control;
    // Shown again from the same fields.
    page.DefaultSettings();
    for (const Row &row : rows) {
        if (auto *e = page.findChild<QLineEdit *>(QLatin1String(row.control))) {
            EXPECT_EQ(e->text(), row.value.trimmed()) << row.control;
        }
    }
}

QString yes(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

TEST_F(ToolPages, EveryControlIsStoredInItsField)
{
    TFormTagSettings tags;
    checkTable(tags, {
        {"ElSpinEditTagSpan", "350", [] { return QString::number(VEDRIX5::GetIgnoreTagsSpan()); }, "350"},
        {"TagsIgnoreUnicodeEdit", "[*]",
         [] { return Wdef::IgnoreTag_TypeToString(*VEDRIX5::GetTextSettings()); }, "[*]"},
        {"TagsIgnoreUnicodeEdit", "[*]",
         [] { return yes(VEDRIX5::GetTextSettings()->ignore_tags_activated); }, "1"},
        {"DocHeaderEndsUnicodeEdit", "</teiHeader>",
         [] { return VEDRIX5::GetEndOfTextHeader(); }, "</teiHeader>"},
        {"DocHeaderEndsUnicodeEdit", "</teiHeader>",
         [] { return yes(VEDRIX5::GetEndOfTextHeaderProcessing()); }, "1"},
    });

    TFormListSettings lists;
    checkTable(lists, {
        {"ElCheckBoxContinuousStoplist", "1",
         [] { return yes(VEDRIX5::GetContinuousStopListProcessing(0)); }, "1"},
        {"ElCheckBoxSubtractStoplistWordLengths", "1",
         [] { return yes(VEDRIX5::GetStopListSubtractWordLengths(0)); }, "1"},
        {"RadioTemplate2", "1", [] { return QString::number(VEDRIX5::GetMatchBasis(2)); }, "1"},
        {"ElEditTemplate2", "*ing", [] { return VEDRIX5::GetMatchFiftyWidechar(2); }, "*ing"},
        {"RadioAction0_3", "1", [] { return QString::number(VEDRIX5::GetMatchActionWanted(0)); }, "3"},
        {"RadioAction1_1", "1", [] { return QString::number(VEDRIX5::GetMatchActionWanted(1)); }, "1"},
    });
    EXPECT_TRUE(lists.TemplateEdit(2)->isEnabled()) << "the template basis enables the template";
    EXPECT_FALSE(lists.LoadButton(6)->isEnabled()) << "and disables the match file's Load";
    EXPECT_EQ(slowListWarnings, 1) << "continuous stop lists are slow: said once";

    mutual_info_choicesF::TFormMIChoices choices;
    choices.show();
    const std::vector<Row> rows = {
        {"ElComboBoxIndexStopAt", "4", [] { return QString::number(index_settings::GetStopAtChoice()); }, "4"},
        {"ElCheckBoxToRightOnly", "1",
         [] { return QString::number(VEDRIX5::GetWordlistIndexSettings().both_sides); }, "0"},
        {"CheckBoxOmitNumbers", "1",
         [] { return QString::number(VEDRIX5::GetWordlistIndexSettings().omit_numbers); }, "1"},
        {"ElSpinEditSpan", "6", [] { return QString::number(VEDRIX5::GetWordlistIndexSettings().span); }, "6"},
        {"ElFloatSpinEditMI_Z", "-3.5",
         [] { return QString::number(VEDRIX5::GetWordlistIndexSettings().min_z); }, "-3.5"},
        {"ElRadioButtonOR", "1",
         [] { return QString::number(VEDRIX5::GetWordlistIndexSettings().require_any); }, "1"},
    };
    setControls(&choices, rows);
    choices.ButtonOKClick();
    EXPECT_EQ(choices.result(), QDialog::Accepted);
    for (const Row &row : rows)
        EXPECT_EQ(row.field(), row.expected) << row.control;
    // The stop-at choice is the same in all its places.
    EXPECT_EQ(VEDRIX5::GetWordlistIndexSettings().stop_at_copy, 4);
    EXPECT_EQ(VEDRIX5::GetConcSaveRec()->stop_at, 4);
}

TEST_F(ToolPages, BadEntryNamesItsFieldAndNothingIsApplied)
{
    TFormTagSettings tags;
    const qint32 span = VEDRIX5::GetIgnoreTagsSpan();
    tags.ElSpinEditTagSpan->setValue(span == 500 ? 600 : 500);
    tags.TagsIgnoreUnicodeEdit->setText(QStringLiteral("<abcdefghijk>"));  // 13 units: more than the field holds
    QString error;
    EXPECT_FALSE(tags.ValidatePage(error));
    EXPECT_TRUE(error.contains(QStringLiteral("Mark-up to ignore"))) << error.toStdString();
    EXPECT_EQ(VEDRIX5::GetIgnoreTagsSpan(), span);

    // The relationship choices stay open on a missing word file, and the
    // message names the file (or, with none named, where one is missing).
    mutual_info_choicesF::TFormMIChoices choices;
    choices.show();
    choices.ElRadioButtonPLainTextFile->setChecked(true);
    const QString missing = userFolder() + QStringLiteral("/missing.txt");
    for (const auto &[name, named] : {std::pair{missing, missing},
                                      std::pair{QString(), QStringLiteral("specific words from plain text file")}}) {
        choices.ElFileNameEditPlainTextFile->setText(name);
        const auto before = VEDRIX5::GetWordlistIndexSettings().span;
        choices.ElSpinEditSpan->setValue(before == 2 ? 7 : 2);
        messages.texts.clear();
        choices.ButtonOKClick();
        EXPECT_NE(choices.result(), QDialog::Accepted);
        EXPECT_EQ(VEDRIX5::GetWordlistIndexSettings().span, before);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Failed to find")));
        EXPECT_TRUE(messages.texts[0].contains(named)) << messages.texts[0].toStdString();
    }
}

TEST_F(ToolPages, SettingsFileHoldsWhatThePagesStored)
{
    TFormTagSettings tags;
    TFormListSettings lists;
    tags.ElSpinEditTagSpan->setValue(420);
    tags.TagsIgnoreUnicodeEdit->setText(QStringLiteral("{*}"));
    tags.DocHeaderEndsUnicodeEdit->setText(QStringLiteral("</head>"));
    const QString stop = writeFile(QStringLiteral("stop.txt"), "the\n");
    lists.FileEdit(1)->setText(stop);  // Siftline's stop list
    lists.ElCheckBoxContinuousStoplist->setChecked(false);
    lists.ElCheckBoxSubtractStoplistWordLengths->setChecked(true);
    QString error;
    ASSERT_TRUE(tags.ValidatePage(error) && lists.ValidatePage(error)) << error.toStdString();
    tags.EffectChanges();
    lists.EffectChanges();
    QString name = userFolder() + QStringLiteral("/quorvane.ini");
    ASSERT_TRUE(inifileU::ReadWriteAllSettings(name, inifileU::ModeWrite));
    const QString stored = File_utils::UserFolderInFilename(userFolder(), stop, true);
    EXPECT_EQ(settings_ini_judge::configparserDisagreements({
                  {name, QStringLiteral("TAGS"), QStringLiteral("tag search span"), QStringLiteral("420")},
                  {name, QStringLiteral("TAGS"), QStringLiteral("tags to ignore"), QStringLiteral("{*}")},
                  {name, QStringLiteral("TAGS"), QStringLiteral("HTML/XML/SGML header end"), QStringLiteral("</head>")},
                  {name, QStringLiteral("SIFTLINE"), QStringLiteral("stop list file"), stored},
                  {name, QStringLiteral("TALLYSET"), QStringLiteral("continuous stoplist processing"), QStringLiteral("0")},
                  {name, QStringLiteral("TALLYSET"), QStringLiteral("subtract stoplist word frequencies"), QStringLiteral("1")},
              }),
              QString());
}

TEST_F(ToolPages, ListsLoadedOnThePageReachATheToolAndLeaveOnClear)
{
    testtool::Harness harness;
    VEDRIX5::SetUserReadWriteDir(userFolder());
    Shellvar::CreateToolWindowLists();
    const QString report = qvtest::scratchDir() + QStringLiteral("/lists.txt");
    QFile::remove(report);
    qputenv("QV_TESTTOOL_LISTS_FILE", report.toLocal8Bit());
    const qvplatform::HWND tool = harness.Launch(My_types_mini::tt_tallyset);
    qunsetenv("QV_TESTTOOL_LISTS_FILE");
    ASSERT_NE(tool, 0u);
    Shellvar::program_tool_windows[My_types_mini::tt_tallyset]->AddAWindow(tool);

    // What the main window does after OK: each decided load or unload.
    const auto settingsOK = [] {
        const std::array<int, 4> reload = Lemmastopmatchtypes::TakeFileReloads();
        for (int kind = 0; kind < 4; ++kind)
            if (reload[size_t(kind)])
                Shellvar::BroadcastToolCommand(quint16(qvane_minimal::cmdLoadLemmaList + 2 * kind +
                                                       (reload[size_t(kind)] == 2 ? 1 : 0)));
    };
    const auto reported = [&](const QString &line) -> ::testing::AssertionResult {
        QString text;
        if (testtool::Harness::WaitFor([&] {
                QFile f(report);
                text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                return text.split(u'\n').contains(line);
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the tool reported:\n" << text.toStdString();
    };

    TFormListSettings lists;
    lists.FileEdit(7)->setText(writeFile(QStringLiteral("stop words.txt"), "the\r\na\r\n// a comment\r\nof\r\nand\r\n"));
    lists.FileEdit(8)->setText(writeFile(QStringLiteral("lemmas.txt"), "go -> goes, went\nbe -> is, are\n"));
    for (const int tag : {7, 8}) {
        closeNextModal();
        lists.ButtonLoadClick(tag);
    }
    EXPECT_EQ(lists.LoadButton(7)->text(), QStringLiteral("(4) Clear"));
    EXPECT_EQ(lists.LoadButton(8)->text(), QStringLiteral("(2) Clear"));
    EXPECT_EQ(VEDRIX5::GetLemmaMatchStopFilename(0, L::lkStop), lists.FileEdit(7)->text());
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopWanted(0, L::lkLemma));
    EXPECT_EQ(lists.fLemmasMatchStopNInFile, 3) << "the lemma file's lines";
    settingsOK();
    EXPECT_TRUE(reported(QStringLiteral("0 2 go,be")));
    EXPECT_TRUE(reported(QStringLiteral("2 4 the,a,of")));

    lists.ButtonLoadClick(7);  // now "Clear"
    EXPECT_EQ(lists.LoadButton(7)->text(), QStringLiteral("Load"));
    EXPECT_EQ(L::StopListWordsCount(0), 0);
    EXPECT_FALSE(VEDRIX5::GetLemmaMatchStopWanted(0, L::lkStop));
    EXPECT_EQ(VEDRIX5::GetLemmaMatchStopFilename(0, L::lkStop), lists.FileEdit(7)->text())
        << "clearing keeps the file name";
    QFile::remove(report);
    settingsOK();
    EXPECT_TRUE(reported(QStringLiteral("2 0 ")));
    EXPECT_TRUE(reported(QStringLiteral("0 2 go,be"))) << "the lemma list stays";

    // An empty edit acts on the button's own list: nothing to load, and a
    // loaded list of that kind is cleared, not another tool's.
    lists.FileEdit(8)->clear();
    lists.ButtonLoadClick(8);
    EXPECT_EQ(lists.LoadButton(8)->text(), QStringLiteral("Load"));
    EXPECT_EQ(L::LemmaHeadWordsCount(0), 0);
    EXPECT_EQ(Lemmastopmatchtypes::TakeFileReloads()[L::lkLemma], 2);
    lists.ButtonLoadClick(8);
    EXPECT_EQ(lists.LoadButton(8)->text(), QStringLiteral("Load")) << "an empty edit loads nothing";
}

// A list file whose name is longer than the shared state holds is refused
// where it is chosen, by name and limit, and the list in use stays with its
// name: by Load, and for the stop list named by its edit, at OK.
TEST_F(ToolPages, ListFileNameTooLongIsRefusedWhereItIsChosen)
{
    TFormListSettings lists;
    const QString lemmas = writeFile(QStringLiteral("lemmas.txt"), "go -> goes, went\nbe -> is, are\n");
    lists.FileEdit(8)->setText(lemmas);
    closeNextModal();
    lists.ButtonLoadClick(8);
    ASSERT_EQ(L::LemmaHeadWordsCount(0), 2);

    QString deep = userFolder();
    while (deep.size() <= VEDRIX5::Capacity::SetLemmaMatchStopFilename)
        deep += u'/' + QString(200, u'l');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::copy(lemmas, deep + QStringLiteral("/lemmas.txt"));
    lists.ButtonLoadClick(8);  // "Clear", then Load another file
    lists.FileEdit(8)->setText(deep + QStringLiteral("/lemmas.txt"));
    messages.texts.clear();
    const auto pressed = std::make_shared<bool>(false);
    closeModalsUntil(pressed);  // the list a wrong load would show
    lists.ButtonLoadClick(8);
    *pressed = true;
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Tallyset lemma match list file")))
        << messages.texts[0].toStdString();
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("at most 1024"))) << messages.texts[0].toStdString();
    EXPECT_EQ(L::LemmaHeadWordsCount(0), 0);
    EXPECT_EQ(VEDRIX5::GetLemmaMatchStopFilename(0, L::lkLemma), lemmas);
    EXPECT_FALSE(VEDRIX5::GetLemmaMatchStopWanted(0, L::lkLemma));
    EXPECT_EQ(lists.LoadButton(8)->text(), QStringLiteral("Load"));

    lists.FileEdit(8)->setText(lemmas);
    lists.FileEdit(7)->setText(deep + QStringLiteral("/lemmas.txt"));
    QString error;
    EXPECT_FALSE(lists.ValidatePage(error));
    EXPECT_TRUE(error.contains(QStringLiteral("Tallyset stop list file"))) << error.toStdString();
    QDir(userFolder() + u'/' + QString(200, u'l')).removeRecursively();
}

// A press of a Load button yields only while it holds its guard: a press
// that comes in through any of its yields is turned away, and none clears
// the list the first press loaded.
TEST_F(ToolPages, PressThroughALoadsYieldsIsTurnedAway)
{
    TFormListSettings lists;
    lists.FileEdit(7)->setText(writeFile(QStringLiteral("stop words.txt"), "the\r\na\r\n"));
    const Mykpsmall::TYieldProc normal = Mykpsmall::AYieldProcessProc;
    bool inside = false;
    int presses = 0;
    Mykpsmall::AYieldProcessProc = [&] {
        normal();
        if (!inside) {
            inside = true;
            ++presses;
            lists.ButtonLoadClick(7);
            inside = false;
        }
    };
    {
        // Every yield of the load runs a pass, and so a press, however fast
        // the load.
        TEveryYieldAPass everyYield;
        closeNextModal();
        lists.ButtonLoadClick(7);
    }
    Mykpsmall::AYieldProcessProc = normal;
    EXPECT_GT(presses, 0);
    EXPECT_EQ(lists.LoadButton(7)->text(), QStringLiteral("(2) Clear"));
    EXPECT_EQ(L::StopListWordsCount(0), 2);
    EXPECT_TRUE(VEDRIX5::GetLemmaMatchStopWanted(0, L::lkStop));
}

// The relation choices load and clear their list as the List page does its
// lists, and one press runs at a time across both: a press on the dialog
// while the page's load still shows its list is turned away.
TEST_F(ToolPages, RelationListLoadsAndClearsAndOnePressRunsAtATime)
{
    for (const int kind : {L::lkStop, L::lkRelation})
        L::ClearOne(0, kind);
    mutual_info_choicesF::TFormMIChoices choices;
    choices.ElFileNameEditPlainTextFile->setText(writeFile(QStringLiteral("relations.txt"), "strong tea\nheavy rain\n"));
    QPushButton *load = choices.ElPopupButtonTextFileLoad;
    TFormListSettings lists;
    lists.FileEdit(7)->setText(writeFile(QStringLiteral("stop words.txt"), "the\r\na\r\n"));
    QString captionMeanwhile;
    std::function<void(int)> pressMeanwhile = [&](int tries) {
        QTimer::singleShot(0, [&, tries] {
            QWidget *shown = QApplication::activeModalWidget();
            if (!shown && tries > 0)
                return pressMeanwhile(tries - 1);
            closeNextModal();  // a press let through would show its list
            load->click();
            captionMeanwhile = load->text();
            if (shown)
                shown->close();
        });
    };
    pressMeanwhile(2000);
    lists.ButtonLoadClick(7);
    EXPECT_EQ(lists.LoadButton(7)->text(), QStringLiteral("(2) Clear"));
    EXPECT_EQ(captionMeanwhile, QStringLiteral("Load"));
    EXPECT_EQ(L::LoadedList(0, L::lkRelation), nullptr);

    closeNextModal();
    load->click();
    EXPECT_EQ(load->text(), QStringLiteral("(2) Clear"));
    ASSERT_NE(L::LoadedList(0, L::lkRelation), nullptr);
    EXPECT_EQ(L::LoadedList(0, L::lkRelation)->entries.size(), 2);
    EXPECT_EQ(VEDRIX5::GetLemmaMatchStopFilename(0, L::lkRelation), choices.ElFileNameEditPlainTextFile->text());
    EXPECT_TRUE(choices.ElRadioButtonPLainTextFile->isChecked());
    load->click();
    EXPECT_EQ(load->text(), QStringLiteral("Load"));
    EXPECT_EQ(L::LoadedList(0, L::lkRelation), nullptr);
    EXPECT_EQ(Lemmastopmatchtypes::TakeFileReloads()[L::lkRelation], 2);
}

// What a Load button does next is kept beside its caption, not read back
// from it: a list loaded before a switch of the interface language is
// cleared by the next press, on each of the three places with such buttons.
TEST_F(ToolPages, ListLoadedBeforeALanguageSwitchIsClearedByTheNextPress)
{
    const qvtest::TGermanInterface german(QStringLiteral("load-clear-languages"),
                                          "[ResourceStrings]\n_QVLoadCaption=Laden\n_QVClearCaption=Leeren\n");

    TFormListSettings lists;
    lists.FileEdit(7)->setText(writeFile(QStringLiteral("stop words.txt"), "the\r\na\r\n"));
    mutual_info_choicesF::TFormMIChoices choices;
    choices.ElFileNameEditPlainTextFile->setText(writeFile(QStringLiteral("relations.txt"), "strong tea\n"));
    TFormTagSettings tags;
    tags.ElFileNameEditTagInclude->setText(writeFile(QStringLiteral("keep.tag"), "<p>\r\n"));
    const struct {
        const char *where;
        QPushButton *button;
        std::function<void()> press;
        std::function<bool()> loaded;
    } cases[] = {
        {"the Lists page", lists.LoadButton(7), [&] { lists.ButtonLoadClick(7); },
         [] { return L::StopListWordsCount(0) > 0; }},
        {"the relation choices", choices.ElPopupButtonTextFileLoad, [&] { choices.ElPopupButtonTextFileLoad->click(); },
         [] { return L::LoadedList(0, L::lkRelation) != nullptr; }},
        {"the Tags page", tags.ButtonTagFileLoad, [&] { tags.LoadClick(Tag_settingsU::tlInclude); },
         [&] { return tags.TagList(Tag_settingsU::tlInclude) != nullptr; }},
    };
    for (const auto &c : cases) {
        closeNextModal();
        c.press();
        ASSERT_TRUE(c.loaded()) << c.where;
        ASSERT_TRUE(c.button->text().endsWith(QStringLiteral(") Clear"))) << c.where;
    }
    ASSERT_TRUE(german.Switch());
    for (const auto &c : cases) {
        closeNextModal();  // a press that loaded again would show its list
        c.press();
        EXPECT_FALSE(c.loaded()) << c.where;
        EXPECT_EQ(c.button->text(), QStringLiteral("Laden")) << c.where;
    }
}

TEST_F(ToolPages, TagFilesBecomeExchangeFilesAnIndependentReaderParses)
{
    TFormTagSettings tags;
    tags.ElFileNameEditTagInclude->setText(
        writeFile(QStringLiteral("keep.tag"), qvtest::Utf16Bytes(QStringLiteral("<p>,</p>\r\n<b> /description \"bold\"\r\n"), false)));
    tags.ElFilenameEditTagTranslate->setText(writeFile(QStringLiteral("entities.tag"), "&eacute; #233\r\n"));
    VEDRIX5::SetTagsWanted(false);
    for (const int kind : {int(Tag_settingsU::tlInclude), int(Tag_settingsU::tlTranslate)}) {
        closeNextModal();
        tags.LoadClick(kind);
    }
    EXPECT_EQ(tags.ButtonTagFileLoad->text(), QStringLiteral("(3) Clear"));
    EXPECT_EQ(tags.ButtonTagTranslateLoad->text(), QStringLiteral("(1) Clear"));
    EXPECT_TRUE(VEDRIX5::GetTagsWanted());
    EXPECT_TRUE(VEDRIX5::GetTagModified());
    EXPECT_EQ(inifileU::tag_file_name, tags.ElFileNameEditTagInclude->text());
    QString out;
    ASSERT_EQ(qvtest::runProgram(qvtest::systemPython(),
                                 {QStringLiteral("-c"), qvtest::TagExchangeReaderScript(),
                                  tags.TagList(Tag_settingsU::tlInclude)->TempFilename(),
                                  tags.TagList(Tag_settingsU::tlTranslate)->TempFilename()},
                                 &out),
              0)
        << out.toStdString();
    EXPECT_EQ(out, QStringLiteral("<p>/1/1/0/|</p>/2/0/0/|<b>/0/-1/0/bold|&eacute;=é"));

    // A missing file does nothing.
    tags.ElFileNameEditTagExclude->setText(userFolder() + QStringLiteral("/missing.tag"));
    const int said = int(messages.texts.size());
    tags.LoadClick(Tag_settingsU::tlExclude);
    EXPECT_EQ(tags.ElPopupButtonTagFileExcludeLoad->text(), QStringLiteral("Load"));
    EXPECT_EQ(tags.TagList(Tag_settingsU::tlExclude), nullptr);
    EXPECT_EQ(int(messages.texts.size()), said);

    // A list whose exchange file cannot be written is reported, and the
    // list in use, its exchange file and its button stay as they were.
    const QString exchange = tags.TagList(Tag_settingsU::tlInclude)->TempFilename();
    QFile f(exchange);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    tags.LoadClick(Tag_settingsU::tlInclude);  // clears
    EXPECT_EQ(tags.ButtonTagFileLoad->text(), QStringLiteral("Load"));
    EXPECT_FALSE(VEDRIX5::GetTagsWanted());
    const QString blocked = userFolder() + QStringLiteral("/blocked.tag");
    writeFile(QStringLiteral("blocked.tag"), "<q>\r\n");
    tags.ElFileNameEditTagExclude->setText(blocked);
    const QString excludeExchange =
        myTagSwapLists::TTagsToDeleteList(My_types_mini::tt_controller, 0x0409, 1252).TempFilename();
    QFile::remove(excludeExchange);
    ASSERT_TRUE(QDir().mkpath(excludeExchange));  // a folder where the file should go
    tags.LoadClick(Tag_settingsU::tlExclude);
    QDir(excludeExchange).removeRecursively();
    EXPECT_EQ(tags.ElPopupButtonTagFileExcludeLoad->text(), QStringLiteral("Load"));
    EXPECT_EQ(tags.TagList(Tag_settingsU::tlExclude), nullptr);
    EXPECT_EQ(int(messages.texts.size()), said + 1) << "the failure is reported";
    EXPECT_NE(inifileU::tags_to_exclude_file_name, blocked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the include list's exchange file is untouched";
}

// The custom tag settings file is text of unknown encoding: UTF-16 or UTF-8
// by its signature, UTF-8 without one, else the 8-bit code page.
TEST_F(ToolPages, CustomTagSetsFileInAnyEncoding)
{
    const QString text = QStringLiteral("<0><label>Caf\u00e9 \u2013 notes</label><tag_file>a.tag</tag_file></0>");
    const QString latin = QStringLiteral("<0><label>Caf\u00e9 notes</label></0>");
    const struct { const char *what; QByteArray bytes; QString label; } cases[] = {
        {"UTF-16LE", qvtest::Utf16Bytes(text, false), QStringLiteral("Caf\u00e9 \u2013 notes")},
        {"UTF-8 signed", "\xEF\xBB\xBF" + text.toUtf8(), QStringLiteral("Caf\u00e9 \u2013 notes")},
        {"UTF-8", text.toUtf8(), QStringLiteral("Caf\u00e9 \u2013 notes")},
        {"cp1252", latin.toLatin1(), QStringLiteral("Caf\u00e9 notes")},
    };
    for (const auto &c : cases) {
        writeFile(QStringLiteral("custom_tag_settings.txt"), c.bytes);
        TFormTagSettings tags;
        tags.DefaultSettings();
        ASSERT_EQ(tags.ComboBoxCustomTagSettings->count(), 1) << c.what;
        EXPECT_EQ(tags.ComboBoxCustomTagSettings->itemText(0), c.label) << c.what;
    }
    QFile::remove(userFolder() + QStringLiteral("/custom_tag_settings.txt"));
}

// A file past the settings files' limit, or a link to nothing, is not
// read: the built-in sets are offered, and the file is named once however
// often the page is loaded.
TEST_F(ToolPages, CustomTagSetsFileThatCannotBeReadIsNamedOnce)
{
    const QString file = userFolder() + QStringLiteral("/custom_tag_settings.txt");
    const struct {
        const char *what;
        std::function<void()> plant;
        const char *why;
    } cases[] = {
        {"too large", [] {
             writeFile(QStringLiteral("custom_tag_settings.txt"),
                       "<0><label>Mine</label></0>" + QByteArray(File_utils::SettingsFileMaxBytes, ' '));
         }, "larger than"},
        {"a link to nothing", [&] { QFile::link(file + QStringLiteral(".gone"), file); }, "link to nothing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        c.plant();
        messages.texts.clear();
        TFormTagSettings tags;
        tags.DefaultSettings();
        tags.DefaultSettings();
        EXPECT_EQ(tags.ComboBoxCustomTagSettings->count(), Tag_settingsU::BuiltInCustomTagSets().size());
        EXPECT_NE(tags.ComboBoxCustomTagSettings->itemText(0), QStringLiteral("Mine"));
        ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(u'|').toStdString();
        EXPECT_TRUE(messages.texts[0].contains(file)) << messages.texts[0].toStdString();
        EXPECT_TRUE(messages.texts[0].contains(QLatin1String(c.why))) << messages.texts[0].toStdString();
    }
    QFile::remove(file);
}

// The user's own dead keys are read when a page opens: a file that cannot
// be used is named once, however many pages open, and the built-in list
// stays.
TEST_F(ToolPages, CustomisedDeadKeysThatCannotBeReadAreNamedOnce)
{
    const QString file = components_and_ControlsU::DeadKeysFileName();
    writeFile(QFileInfo(file).fileName(), "not a dead key list\n");
    VEDRIX5::SetDeadKeyListCustomised(true);
    QWidget form;
    components_and_ControlsU::ApplyInputSettings(&form);
    components_and_ControlsU::ApplyInputSettings(&form);
    VEDRIX5::SetDeadKeyListCustomised(false);
    QFile::remove(file);
    ASSERT_EQ(messages.texts.size(), 1) << messages.texts.join(u'|').toStdString();
    EXPECT_TRUE(messages.texts[0].contains(file)) << messages.texts[0].toStdString();
    EXPECT_EQ(qvplatform::GlobalDeadCharList().Items(), qvplatform::TElDeadCharList::BuiltIn());
}

TEST(CustomTagSets, FileSetsAndNamesInsideTheUserFolder)
{
    int def = -2;
    const QList<Tag_settingsU::TCustomTag> sets = Tag_settingsU::ParseCustomTagSettings(
        QStringLiteral("<0><label> Mine </label><tag_file>mine.tag</tag_file></0>"
                       "<1><ignore_string>label</ignore_string></1>"  // the word only inside a value
                       "<3><label>Three</label><default>false</default><header_string>&lt;/h&gt;</header_string></3>"
                       "<21><label>Never</label></21>"),
        def);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0][Tag_settingsU::tct_prompt], QStringLiteral("Mine"));
    EXPECT_EQ(sets[0][Tag_settingsU::tct_tag_file], QStringLiteral("mine.tag"));
    EXPECT_EQ(sets[1][Tag_settingsU::tct_prompt], QStringLiteral("Three"));
    EXPECT_EQ(def, 1) << "a default element, whatever its value, makes the set the default";
    EXPECT_EQ(Tag_settingsU::BuiltInCustomTagSets().size(), 3);

    const QString folder = QStringLiteral("/home/u/qvane5");
    const struct {
        const char *name;
        const char *expected;
    } names[] = {
        {"HTML.tag", "/home/u/qvane5/HTML.tag"},
        {"sub/../BNC.tag", "/home/u/qvane5/BNC.tag"},
        {"../elsewhere.tag", ""},
        {"sub/../../../etc/passwd", ""},
        {"/etc/passwd", "/home/u/qvane5/etc/passwd"},
        {"", ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(Tag_settingsU::FileInUserFolder(folder, QString::fromUtf8(n.name)), QString::fromUtf8(n.expected))
            << n.name;
}
