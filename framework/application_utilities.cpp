#include "application_utilities.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "My_types.h"
#include "Mykpsmall.h"
#include "Printutilities.h"
#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "control_texts.h"
#include "customise_menuU.h"
#include "fixed_text.h"
#include "headingsU.h"
#include "qvane_minimal.h"
#include "qvnamedmutex.h"
#include "qvpaths.h"
#include "qvreadfile.h"
#include "qvresourcestrings.h"
#include "tool_data_module.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabWidget>

#include <cstdio>
#include <functional>

namespace application_utilities {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

QString user_read_write_folder;

using Logging_utilities::LogIfKeeping;

namespace {

constexpr int kChinese = 4;
QList<QPointer<QWidget>> translated_forms;
const char *kBuiltInCaption = "qvBuiltInCaption";

quint8 tool() { return My_types_mini::current_tool_var; }

QString programName()
{
    const QString name = My_types::GetShortToolFilename(tool());
    return name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                          : name;
}

const char *kLastCaption = "qvLastTranslatedCaption";
const char *kTranslatedForm = "qvTranslatedForm";

QString captionOf(QObject *o)
{
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return {};
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return w->isWindow() ? w->windowTitle() : QString();
}

void setCaption(QObject *o, const QString &text)
{
    if (auto *a = qobject_cast<QAction *>(o)) {
        a->setText(text);
        return;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return;
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(text);
    else if (w->isWindow())
        w->setWindowTitle(text);
}

// The caption for the current language, or current when it should stay:
// the built-in caption (kept on first use) comes back only where the
// caption is still the one this routine put there, so a caption the
// program has since set itself (a count, a file name) is left alone unless
// the language names a text for it.
QString captionFor(QObject *form, QObject *o, const QString &current)
{
    if (!o->property(kBuiltInCaption).isValid()) {
        o->setProperty(kBuiltInCaption, current);
        o->setProperty(kLastCaption, current);
    }
    const QString text = qvlocalizer::Localizer().FormCaption(form->objectName(), o->objectName());
    if (!text.isEmpty())
        return text;
    return current == o->property(kLastCaption).toString() ? o->property(kBuiltInCaption).toString()
                                                           : current;
}

void translateOne(QObject *form, QObject *o, const QString &current,
                  const std::function<void(const QString &)> &set)
{
    const QString text = captionFor(form, o, current);
    o->setProperty(kLastCaption, text);
    if (text != current)
        set(text);
}

// The form a control belongs to: its nearest ancestor (or itself) that is
// translated as a form of its own.
QObject *owningForm(QObject *o)
{
    for (QObject *p = o; p; p = p->parent())
        if (p->property(kTranslatedForm).toBool())
            return p;
    return nullptr;
}

// A language file that cannot be used is named; the interface stays in
// the language it is in.
void tellLanguageFileUnusable(const QString &file, const QString &why)
{
    const qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    Qvane_error_dlgs::CannotUseFile(
        file, why,
        Text(RS::_QVInterfaceStaysIn)
            .arg(localizer.LanguageName(localizer.IndexOfLocale(localizer.CurrentLocale()))));
}

void translate(QWidget *form)
{
    // A page's caption stands in its tab (the tab belongs to the form that
    // holds the tabs, even where the page is a form of its own).
    QSet<QWidget *> pages;
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>()) {
        if (owningForm(tabs) != form)
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget *page = tabs->widget(i); !page->objectName().isEmpty()) {
                pages.insert(page);
                translateOne(form, page, tabs->tabText(i),
                             [tabs, i](const QString &t) { tabs->setTabText(i, t); });
            }
    }
    QList<QObject *> controls;
    controls << form;
    for (QWidget *w : form->findChildren<QWidget *>())
        controls << w;
    for (QAction *a : form->findChildren<QAction *>())
        controls << a;
    for (QObject *o : std::as_const(controls)) {
        auto *w = qobject_cast<QWidget *>(o);
        if (o->objectName().isEmpty() || (w && pages.contains(w)))
            continue;
        if (o != form && owningForm(o) != form)
            continue;  // a form of its own inside this one
        // Only what shows a caption of its own.
        if (w && !qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) &&
            !qobject_cast<QGroupBox *>(w) && !w->isWindow())
            continue;
        if (auto *a = qobject_cast<QAction *>(o); a && a->isSeparator())
            continue;
        translateOne(form, o, captionOf(o), [o](const QString &t) { setCaption(o, t); });
    }
    control_texts::Retranslate(form);
}

}  // namespace

int MainControllerRunning()
{
    return qvplatform::NamedMutex::Exists(qvane_minimal::SuiteMutexName) ? 1 : 0;
}

void ReportStartupProblem(const QString &text, unsigned flags)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(QString(text).replace(u'\r', u'\n')));
    Mykpsmall::MyPMsgDlg(text, Qvane_error_dlgs::Caption(), flags);
}

bool AttachSharedState(quint8 tool)
{
    if (!VEDRIX5::SetupVedrixSharing(tool)) {
        ReportStartupProblem(VEDRIX5::LastError(), Mykpsmall::MB_ICONHAND);
        return false;
    }
    if (!VEDRIX5::LastNotice().isEmpty())
        ReportStartupProblem(VEDRIX5::LastNotice(), Mykpsmall::MB_ICONEXCLAMATION);
    return true;
}

void EnsureControllerRunning()
{
    // A controller stops at once in a default folder another user can reach
    // into: judged here first, so that the tool says why without starting
    // one and waiting for it.
    QString why;
    if (MainControllerRunning() == 0 &&
        qvane_minimal::TrustedDefaultUserFolder(qvplatform::DefaultUserFolder(), &why))
        qvane_minimal::LaunchTool(My_types_mini::tt_controller, QString(), false);
    // Without a folder of the user's own, the tool saves nothing and says so,
    // and how the default folder can be made to serve.
    if (qvane_minimal::ToolUserFolder(&why).isEmpty()) {
        const QString folder = qvplatform::DefaultUserFolder();
        Qvane_error_dlgs::CannotUseFile(folder, why,
                                        Text(RS::_QVToolSavesNothing) + qvane_minimal::WaysOutOfRefusedFolder(folder));
    }
}

void TellRefusedHeadingsToUser()
{
    headingsU::DefaultMessageEvent = [](const QString &text, const QString &caption,
                                        unsigned flags) {
        return Mykpsmall::MyPMsgDlg(text, caption, flags);
    };
}

void ToolStartupHookup(QMenuBar *menu, TLanguageSwitched callback, QWidget *form,
                       TMenuClickHandler handler)
{
    ReadLoggingState();
    TellRefusedHeadingsToUser();
    qvane_minimal::RegisterToolWindow();
    user_read_write_folder = VEDRIX5::GetUserReadWriteDir();
    headingsU::customised_folder = user_read_write_folder;
    CheckToolLocalisation(std::move(callback), form);
    if (handler && menu) {
        if (tool_data_module::TDataModule2 *dm = tool_data_module::DataModule2())
            customise_menuU::ApplyShortCutsToMenu(menu, *dm->CustomisableMenuItems);
        ApplyMenuTagsToMenu(menu, handler);
    }
}

void CheckToolLocalisation(TLanguageSwitched callback, QWidget *form)
{
    tool_data_module::TDataModule2 *dm = tool_data_module::DataModule2();
    if (!dm)
        dm = new tool_data_module::TDataModule2(QCoreApplication::instance());
    dm->CheckLocalisation(qvane_minimal::InterfacesFolder(), qvane_minimal::NativeLanguageFileName(),
                          std::move(callback));
    if (form)
        TranslateForm(form);
    const qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    const int chosen = VEDRIX5::GetChosenLanguageInterface();
    if (chosen != 0 && qvlocalizer::PrimaryLanguage(localizer.CurrentLocale()) !=
                           qvlocalizer::PrimaryLanguage(chosen))
        SwitchToChosenLanguage();
}

void SwitchToChosenLanguage()
{
    const int chosen = VEDRIX5::GetChosenLanguageInterface();
    // Without the native language file the program stays untranslated, and
    // says nothing.
    if (chosen == 0 || qvlocalizer::Localizer().LanguageCount() == 0)
        return;
    // A language whose file could not be read was named: it is not tried
    // again under its primary language. One with no file at all, not even
    // for its primary language, is named once too.
    if (SwitchToLocale(chosen) == -1 &&
        SwitchToLocale(qvlocalizer::PrimaryLanguage(chosen)) == -1) {
        const QString file = qvlocalizer::Localizer().LanguageFileNameFor(chosen);
        tellLanguageFileUnusable(file, qvplatform::MissingFileReason(file));
    }
}

int SwitchToLocale(int locale)
{
    qvlocalizer::TKLocalizerOnFly &localizer = qvlocalizer::Localizer();
    // A primary language alone stands for any locale of that language.
    int index = localizer.IndexOfLocale(locale);
    if (index < 0 && locale > 0 && locale == qvlocalizer::PrimaryLanguage(locale)) {
        const QList<int> locales = localizer.Locales();
        for (int i = 0; i < locales.size() && index < 0; ++i)
            if (qvlocalizer::PrimaryLanguage(locales[i]) == locale)
                index = i;
    }
    if (index >= 0) {
        if (!localizer.SwitchToLocale(localizer.Locales()[index])) {
            // A file that cannot be read (a huge one, a link to a device) is
            // named; the interface stays in the language it is in.
            const qvlocalizer::TKLocalizerOnFly::TReadProblem problem = localizer.ReadProblem();
            if (!problem.fileName.isEmpty())
                tellLanguageFileUnusable(problem.fileName, problem.why);
            return -2;
        }
        for (const QPointer<QWidget> &form : std::as_const(translated_forms))
            if (form)
                translate(form);
        ApplyInterfaceTypefaceForLanguage();
        SetHelpFileForLanguage(locale);
    }
    return index;
}

void SetHelpFileForLanguage(int locale)
{
    const QString own = QStringLiteral("%1/quorvane_%2.chm")
                            .arg(qvane_minimal::InterfacesFolder(),
                                 QString::number(qvlocalizer::PrimaryLanguage(locale)));
    const QString help =
        File_utils::DriveAndFileExist(own) ? own
                       : File_utils::IncludeTrailingPathDelimiter(VEDRIX5::GetUserReadWriteDir()) +
                             programName() + QStringLiteral(".chm");
    VEDRIX5::SetHelpfilename(help);
    qApp->setProperty("HelpFile", VEDRIX5::GetHelpfilename());
    LogIfKeeping(QStringLiteral("help file is ") + help);
}

void ApplyInterfaceTypefaceForLanguage()
{
    if (qvlocalizer::PrimaryLanguage(VEDRIX5::GetChosenLanguageInterface()) != kChinese)
        return;
    Wdef::fixed_character_format_rec32 &font = VEDRIX5::GetTextSettings()->current_language.font;
    font.charset = 1;  // the platform's default charset
    fixed_text::Write(font.name, int(std::size(font.name)), QStringLiteral("Tahoma"));
}

void ReadLoggingState()
{
    const QString file = VEDRIX5::GetLogFilename();
    Logging_utilities::SetLogFilename(file);
    Logging_utilities::keeping_log =
        VEDRIX5::GetLogging() && !file.isEmpty() && File_utils::DriveAndFileExist(file);
}

void SetPrintHeader()
{
    // The shared page setup is the tool's own: every grid the tool makes
    // prints with it (it reaches the printer as pages are computed).
    Printutilities::GlobalPrinterSettings = VEDRIX5::GetPrinterSettings();
    // The print routines put the date where "<date>" stands.
    Printutilities::SetHeader(My_types::Tool_Name(tool()) + QStringLiteral(" <date>"));
    qApp->setProperty("HelpFile", VEDRIX5::GetHelpfilename());
}

void LogToolClosing()
{
    LogIfKeeping(QStringLiteral("********** closing ") + My_types::Tool_Name(tool()));
}

void ApplyMenuTags(QAction *item, const TMenuClickHandler &handler)
{
    const int tag = customise_menuU::MenuItemTag(item);
    if (tag >= 0)
        item->setChecked(VEDRIX5::GetMenuTagBoolean(tag));  // only a checkable item shows it
    if (tag >= 0 && !item->menu()) {
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        QObject::connect(item, &QAction::triggered, item, [item, handler] { handler(item); });
    }
    if (QMenu *sub = item->menu())
        for (QAction *child : sub->actions())
            ApplyMenuTags(child, handler);
}

void ApplyMenuTagsToMenu(QMenuBar *menu, const TMenuClickHandler &handler)
{
    for (QAction *top : menu->actions())
        ApplyMenuTags(top, handler);
}

void TranslateForm(QWidget *form)
{
    translated_forms.removeAll(QPointer<QWidget>());
    if (!translated_forms.contains(form))
        translated_forms.append(form);
    form->setProperty(kTranslatedForm, true);
    translate(form);
}

bool IsTranslatedForm(const QWidget *form) { return form->property(kTranslatedForm).toBool(); }

}  // namespace application_utilities
