/*
 * Splits "short|long" hints at the first bar: ShortHint keeps the text before it and LongHint the
 * text after it, both trimmed, and a hint without a bar gives the whole text to both. The splitter
 * filters every event the application dispatches. For a widget whose tool tip contains a bar, it
 * fills in the status tip on mouse entry and replaces the tool tip popup with the short part.
 * InstallHintSplitter makes the application object its parent and installs it.
 */
#include "hint_text.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace hint_text {

QString ShortHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // "Open|Opens a file" gives "Open" here and "Opens a file" from LongHint; with "a|b|c", the
    // long part is "b|c".
    return (bar < 0 ? hint : hint.left(bar)).trimmed();
}

QString LongHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}

namespace {

class THintSplitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events for objects that are not widgets pass through untouched.
        if (!watched->isWidgetType())
            return false;
        auto *control = static_cast<QWidget *>(watched);
        const QString hint = control->toolTip();
        // Tool tips without a bar are left to Qt's usual handling.
        if (!hint.contains(u'|'))
            return false;
        if (event->type() == QEvent::Enter && control->statusTip().isEmpty()) {
            // Read by the status bar of the window (a status tip event).
            control->setStatusTip(LongHint(hint));
        } else if (event->type() == QEvent::ToolTip) {
            const QString tip = ShortHint(hint);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, control);
            // Returning true stops Qt from also showing the whole unsplit text.
            return true;
        }
        return false;
    }
};

}  // namespace

void InstallHintSplitter()
{
    static QPointer<QObject> installed;
    // The QPointer goes null if the application object is destroyed, so a later application gets a
    // new splitter. With no application object, nothing is installed.
    if (installed || !QCoreApplication::instance())
        return;
    // With the application as its parent, the splitter is deleted along with the application.
    installed = new THintSplitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

}  // namespace hint_text
