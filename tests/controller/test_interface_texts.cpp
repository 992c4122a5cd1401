// The texts the controller sets from code (message boxes, status lines, the
// media button's label) come in the interface language of a real language
// file, and in English without one.

#include "Mykpsmall.h"
#include "helper_fake_media_player.h"
#include "media_player.h"
#include "media_tab.h"
#include "qvane_error_dlgs_2.h"
#include "qvlocalizer.h"
#include "qvtest.h"
#include "settings_bindings.h"
#include "version_check.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using qvmediaplayer::TPlayState;

// German from a language file in a folder of its own; English again at the end.
class InterfaceTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = qvtest::scratchDir() + QStringLiteral("/interface-texts");
        QDir().mkpath(folder);
        QFile(folder + QStringLiteral("/quorvane.ntv.lng")).open(QIODevice::WriteOnly);
        QFile f(folder + QStringLiteral("/quorvane.deu.lng"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(
                    "[FormMain]\nButtonMediaPause=Anhalten\n"
                    "[ResourceStrings]\n_QVPlay=Abspielen\n_QVQuorvaneTools=Quorvane-Werkzeuge\n"
                    "_QVCantChooseZScoreForKWDBase=Kein z-Wert f\u00fcr eine "
                    "Schl\u00fcsselwortdatenbank.\n"
                    "_QVRegistryFileTypes=Diese Dateitypen \u00f6ffnet die Suite:\n"
                    "_QVLatestVersion=Neueste Version: %1\n"
                    "_QVMustBeAtMostNCharacters=%1: h\u00f6chstens %2 Zeichen\n")
                    .toUtf8());
        f.close();
        qvlocalizer::Localizer().Init(folder, QStringLiteral("quorvane"));
        ASSERT_TRUE(qvlocalizer::Localizer().SwitchToLocale(1031));
        Mykpsmall::MsgDlgHook = [this](const QString &text, const QString &caption, unsigned) {
            shown << caption + u'|' + text;
            return int(Mykpsmall::mrOK);
        };
    }
    void TearDown() override
    {
        Mykpsmall::MsgDlgHook = nullptr;
        qvlocalizer::Localizer().SwitchToLocale(qvlocalizer::NativeLocale);
    }
    QString folder;
    QStringList shown;
};

} // namespace

TEST_F(InterfaceTexts, MessageBoxesAndStatusTextsComeInTheLanguage)
{
    const struct {
        const char *what;
        std::function<QString()> show;
        QString expected;
    } cases[] = {
        {"a message box",
         [&] {
             qvane_error_dlgs_2::ZScoreNotForDatabase();
             return shown.value(0);
         },
         QStringLiteral(
             "Quorvane-Werkzeuge|Kein z-Wert f\u00fcr eine Schl\u00fcsselwortdatenbank.")},
        {"a question with a list",
         [&] {
             qvane_error_dlgs_2::ConfirmRegisterFileTypes(QStringLiteral(".qvw"));
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Diese Dateitypen \u00f6ffnet die Suite:\r.qvw")},
        {"the latest version",
         [] { return version_check::LatestVersionText(QStringLiteral("5.1")); },
         QStringLiteral("Neueste Version: 5.1")},
        {"a settings value refused",
         [] { return settings_bindings::TooLongError(QStringLiteral("Marker"), 5); },
         QStringLiteral("Marker: h\u00f6chstens 5 Zeichen")},
        // Not in the language file: the built-in English.
        {"a text the file leaves out",
         [&] {
             qvane_error_dlgs_2::FailedToAlterRegistry();
             return shown.value(0);
         },
         QStringLiteral("Quorvane-Werkzeuge|Failed to change the file associations.")},
    };
    for (const auto &c : cases) {
        shown.clear();
        EXPECT_EQ(c.show().toStdString(), c.expected.toStdString()) << c.what;
    }
}

// The button is relabelled while a recording plays: with the window's
// translation of "Pause", and "Play" from the language's texts.
TEST_F(InterfaceTexts, MediaButtonKeepsItsTranslationWhilePlaying)
{
    const QString file = folder + QStringLiteral("/talk.wav");
    QFile(file).open(QIODevice::WriteOnly);
    media_tab::TMediaTab tab;
    tab.setObjectName(QStringLiteral("FormMain"));
    tab.show();
    auto owned = std::make_unique<FakePlayer>();
    FakePlayer &player = *owned;
    tab.SetPlayer(std::move(owned));
    ASSERT_TRUE(tab.Play(file, 0, 0));
    ASSERT_EQ(player.State(), TPlayState::Playing);
    EXPECT_TRUE(qvtest::waitFor([&] {
        return tab.ButtonMediaPause->text() == QStringLiteral("Anhalten");
    })) << tab.ButtonMediaPause->text().toStdString();
    tab.ButtonMediaPause->click();
    EXPECT_EQ(tab.ButtonMediaPause->text(), QStringLiteral("Abspielen"));
}
