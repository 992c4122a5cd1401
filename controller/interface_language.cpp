#include "interface_language.h"

#include "application_utilities.h"
#include "qvresourcestrings.h"
#include "settings_page.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace interface_language {

namespace {

// A window (not a menu, tooltip or other popup) or a settings page.
bool isForm(const QWidget *w)
{
    if (qobject_cast<const settings_page::SettingsPage *>(w))
        return true;
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

class TFormWatcher : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->objectName().isEmpty() && isForm(w) &&
                !application_utilities::IsTranslatedForm(w))
                application_utilities::TranslateForm(w);
        }
        return false;
    }
};

}  // namespace

void TranslateEveryForm(QWidget *mainForm)
{
    static TFormWatcher *watcher = nullptr;
    if (!watcher) {
        watcher = new TFormWatcher;
        watcher->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }
    application_utilities::TranslateForm(mainForm);
    // Forms made before this and shown already.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty() && isForm(w) &&
            !application_utilities::IsTranslatedForm(w))
            application_utilities::TranslateForm(w);
}

void ShowProgramName(QWidget *mainForm)
{
    const QString name = qvlocalizer::Text(qvresourcestrings::_QVQuorvaneTools);
    QGuiApplication::setApplicationDisplayName(name);
    mainForm->setWindowTitle(name);
    // A window the desktop shows already takes the new name with its title
    // set again.
    for (QWindow *w : QGuiApplication::topLevelWindows())
        w->setTitle(w->title());
}

}  // namespace interface_language
