#include "components_and_ControlsU.h"

#include "Qvane_error_dlgs.h"
#include "VEDRIX5.h"
#include "qvdeadkeys.h"
#include "qvresourcestrings.h"
#include "settings_name_edits.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <cstdlib>

namespace components_and_ControlsU {

namespace {

void setStyleName(QWidget *w, const QString &name)
{
    if (w->property(StyleProperty).toString() == name)
        return;
    w->setProperty(StyleProperty, name);
    // A style sheet matches properties when the widget is polished.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// A control and all its children as advanced: short names (empty included)
// take the level style, longer ones stay.
void styleAdvancedTree(QWidget *w, const QString &level)
{
    if (StyleNameOf(w).size() < 5)
        setStyleName(w, level);
    for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        styleAdvancedTree(child, level);
}

bool isAdvanced(const QWidget *w)
{
    const QString name = StyleNameOf(w);
    return !name.isEmpty() && name != BasicStyle;
}

QColor greyedTextColour(const QPalette &palette)
{
    // The text of a disabled control, as the desktop greys it; where that
    // hardly stands apart from the window colour (palettes made from one
    // colour darken it below a dark window), halfway between the text and
    // the window colour. (The "mid" shade is a frame shade: in a dark palette
    // it is the window's colour, nearly.)
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    const QColor disabled = palette.color(QPalette::Disabled, QPalette::WindowText);
    const auto gap = [&](const QColor &c) { return std::abs(c.lightness() - window.lightness()); };
    if (3 * gap(disabled) >= gap(text))
        return disabled;
    return QColor((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                  (text.blue() + window.blue()) / 2);
}

// Gives the watched window the style sheet of the palette in use whenever
// the palette changes.
class TStylesFollowPalette : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
            auto *window = static_cast<QWidget *>(watched);
            const QString sheet = SettingStyleSheet(QApplication::palette(window));
            if (window->styleSheet() != sheet)
                window->setStyleSheet(sheet);
        }
        return false;
    }
};

}  // namespace

QString LevelStyle()
{
    return VEDRIX5::GetSettingsSimple() ? AdvancedNotInUseStyle : AdvancedInUseStyle;
}

QString SettingStyleSheet(const QPalette &palette)
{
    const QColor greyed = greyedTextColour(palette);
    return QStringLiteral("*[qvStyleName=\".advanced_not_in_use\"] { color: rgba(%1, %2, %3, %4); }\n"
                          "*[qvStyleName=\".advanced_in_use\"] { color: palette(text); }\n")
        .arg(QString::number(greyed.red()), QString::number(greyed.green()), QString::number(greyed.blue()),
             QString::number(greyed.alpha()));
}

void MarkAdvanced(QWidget *control)
{
    // A short name: ApplyFormStyles turns it into the level style.
    control->setProperty(StyleProperty, QStringLiteral(".adv"));
}

QString StyleNameOf(const QWidget *control)
{
    return control->property(StyleProperty).toString();
}

void LoadSettingStyles(QWidget *window)
{
    window->setStyleSheet(SettingStyleSheet(QApplication::palette(window)));
    // A palette the desktop changes while the window lives (a switch to a
    // dark one) greys the advanced controls anew.
    window->installEventFilter(new TStylesFollowPalette(window));
}

void ApplyFormStyles(QWidget *form)
{
    const QString level = LevelStyle();
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    // Advanced trees first, so that their children are not taken for basic.
    for (QWidget *w : all)
        if (isAdvanced(w))
            styleAdvancedTree(w, level);
    for (QWidget *w : all)
        if (StyleNameOf(w).isEmpty())
            setStyleName(w, BasicStyle);
}

void ApplyInterfaceLevel(QWidget *form)
{
    const QString level = LevelStyle();
    QList<QWidget *> all = form->findChildren<QWidget *>();
    all.prepend(form);
    for (QWidget *w : all)
        if (StyleNameOf(w).startsWith(level.left(2)))
            setStyleName(w, level);
}

QString DeadKeysFileName()
{
    return QDir(VEDRIX5::GetUserReadWriteDir()).filePath(QStringLiteral("customised deadkeys.dat"));
}

void ApplyInputSettings(QWidget *form)
{
    // The user's own dead keys, once loaded; a failed load is tried again by
    // the next form, and its fault named once. Keyboard layouts are the
    // desktop's: none is switched.
    static bool deadKeysLoaded = false;
    static QString namedFault;
    if (VEDRIX5::GetDeadKeyListCustomised() && !deadKeysLoaded) {
        const QString file = DeadKeysFileName();
        QString why;
        deadKeysLoaded = qvplatform::GlobalDeadCharList().ReadFromFile(file, &why);
        if (!deadKeysLoaded && namedFault != file + why) {
            namedFault = file + why;
            Qvane_error_dlgs::CannotUseFile(file, why,
                                            qvlocalizer::Text(qvresourcestrings::_QVBuiltInDeadKeysUsed));
        }
    }
    const int view = VEDRIX5::GetOpenAndSaveDialogOption();
    for (settings_name_edits::TNameEdit *edit : form->findChildren<settings_name_edits::TNameEdit *>())
        edit->InitialDisplayOption = view;
}

}  // namespace components_and_ControlsU
