// A Qt input plugin that the process tests load into the real controller
// (QT_QPA_GENERIC_PLUGINS=quorvanedriver) to look at its windows as a user
// sees them and to use the Interface language menu. Once the main window
// shows, it writes what it shows, switches to the other language on offer
// and writes again, switches back and writes again, then opens Choose Texts
// and writes its caption. Each report is a line
// "<when>|<Main tab caption>|<Choose Texts menu item>|<checked language>|<languages>",
// each followed by "texts|<when>|<user label's second line>|<menu titles>|
// <Tallyset button>|<media Pause button>", the last
// "chooser|<Choose Texts window title>". The whole file is written
// at the end (beside it first, then renamed).
//
// Environment: QUORVANE_DRIVE_OUT (where the report goes; without it none
// of the above is done). With QUORVANE_DRIVE_ANSWER_BOXES set, every
// message box is answered as it shows: No where it offers No, else its
// first button. With QUORVANE_DRIVE_ANSWER_BOXES_WHEN naming a file, the
// same once that file exists (the user answers when the test says).
// QUORVANE_DRIVE_ANSWER_WITH ("Yes", "Cancel") names the button pressed
// instead where a box offers it.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace {

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

class Driver : public QObject {
public:
    Driver()
    {
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start(5);
    }

private:
    QList<QAction *> languages() const
    {
        auto *interface = form_->findChild<QAction *>(QStringLiteral("Interface1"));
        return interface && interface->menu() ? interface->menu()->actions() : QList<QAction *>();
    }

    void record(const QString &when)
    {
        auto *tabs = form_->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        auto *main = form_->findChild<QWidget *>(QStringLiteral("TabSheetMain"));
        auto *choose = form_->findChild<QAction *>(QStringLiteral("MIChooseTexts"));
        QString checked;
        QStringList names;
        for (QAction *a : languages()) {
            names << a->text();
            if (a->isChecked())
                checked = a->text();
        }
        lines_ << QStringList{when, tabs->tabText(tabs->indexOf(main)), choose->text(), checked,
                              names.join(u';')}
                      .join(u'|');
        // The texts set from code and the menu titles.
        auto text = [this](const char *name) {
            auto *w = form_->findChild<QAbstractButton *>(QString::fromLatin1(name));
            return w ? w->text() : QString();
        };
        auto *user = form_->findChild<QLabel *>(QStringLiteral("UnicodeLabelUserName"));
        QStringList titles;
        for (QAction *a : form_->findChild<QMenuBar *>()->actions())
            titles << a->text();
        lines_ << QStringList{QStringLiteral("texts"),
                              when,
                              user ? user->text().section(QStringLiteral("\r\n"), 1) : QString(),
                              titles.join(u';'),
                              text("ElGraphicButtonTallyset"),
                              text("ButtonMediaPause")}
                      .join(u'|');
    }

    void answerBoxes()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || box->buttons().isEmpty())
                continue;
            QAbstractButton *chosen = box->button(answerWith_);
            if (!chosen)
                chosen = box->button(QMessageBox::No);
            (chosen ? chosen : box->buttons().first())->click();
        }
    }

    void step()
    {
        if (answer_ || (!answerWhen_.isEmpty() && QFile::exists(answerWhen_)))
            answerBoxes();
        if (!script_)
            return;
        if (!form_) {
            form_ = visibleWindow(QStringLiteral("FormMain"));
            if (!form_ || languages().size() < 2) {
                form_ = nullptr;
                return;
            }
            record(QStringLiteral("start"));
            QAction *first = nullptr;
            for (QAction *a : languages())
                if (a->isChecked())
                    first = a;
            for (QAction *a : languages())
                if (!a->isChecked()) {
                    a->trigger();
                    break;
                }
            record(QStringLiteral("switched"));
            if (first)
                first->trigger();
            record(QStringLiteral("back"));
            form_->findChild<QAction *>(QStringLiteral("MIChooseTexts"))->trigger();
            return;
        }
        if (QWidget *chooser = visibleWindow(QStringLiteral("FormChooseTexts"))) {
            tick_.stop();
            lines_ << QStringLiteral("chooser|") + chooser->windowTitle();
            const QString out = qEnvironmentVariable("QUORVANE_DRIVE_OUT");
            QFile f(out + QStringLiteral(".part"));
            if (f.open(QIODevice::WriteOnly)) {
                f.write((lines_.join(u'\n') + u'\n').toUtf8());
                f.close();
                QFile::rename(f.fileName(), out);
            }
        }
    }

    const bool answer_ = qEnvironmentVariableIsSet("QUORVANE_DRIVE_ANSWER_BOXES");
    const QString answerWhen_ = qEnvironmentVariable("QUORVANE_DRIVE_ANSWER_BOXES_WHEN");
    const QMessageBox::StandardButton answerWith_ =
        qEnvironmentVariable("QUORVANE_DRIVE_ANSWER_WITH") == u"Yes"      ? QMessageBox::Yes
        : qEnvironmentVariable("QUORVANE_DRIVE_ANSWER_WITH") == u"Cancel" ? QMessageBox::Cancel
                                                                          : QMessageBox::NoButton;
    const bool script_ = qEnvironmentVariableIsSet("QUORVANE_DRIVE_OUT");
    QTimer tick_;
    QPointer<QWidget> form_;
    QStringList lines_;
};

}  // namespace

class QuorvaneDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "quorvane_driver.json")
public:
    QObject *create(const QString &, const QString &) override { return new Driver; }
};

#include "quorvane_driver.moc"
