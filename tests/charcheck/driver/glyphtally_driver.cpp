// A Qt input plugin that the process tests load into the real glyphtally
// (QT_QPA_GENERIC_PLUGINS=glyphtallydriver) to act as its user: it names
// the file to analyse, clicks Analyse, and either closes the window while
// the count runs or when it is done. When the program is about to quit it
// writes what the window shows: the two labels, then every row of the list
// as "text<TAB>count".
//
// Environment: GLYPHTALLY_DRIVE_FILE (the file or folder), GLYPHTALLY_DRIVE_OUT
// (where the report goes), GLYPHTALLY_DRIVE_CLOSE=counting|done.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

class Driver : public QObject {
public:
    Driver()
    {
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start(5);
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { report(); });
    }

private:
    template <class T> T *child(const char *name) const
    {
        return form_ ? form_->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    void step()
    {
        if (!form_) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"Form1" && w->isVisible())
                    form_ = w;
            if (!form_)
                return;
            child<QLineEdit>("ElFolderNameEdit1")->setText(env("GLYPHTALLY_DRIVE_FILE"));
            child<QCheckBox>("CheckBoxZips")->setChecked(true);
            child<QCheckBox>("CheckBoxFolders")->setChecked(false);
            auto *analyse = child<QAbstractButton>("ButtonAnalyse");
            // Runs after the form's own handler, that is once the count is over.
            connect(analyse, &QAbstractButton::clicked, this, [this] {
                if (env("GLYPHTALLY_DRIVE_CLOSE") == u"done")
                    form_->close();
            });
            QMetaObject::invokeMethod(analyse, &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
        // The ticks go on inside the count, which yields to the event loop;
        // the hourglass shows while it runs.
        if (env("GLYPHTALLY_DRIVE_CLOSE") == u"counting" && form_->isVisible() &&
            QApplication::overrideCursor())
            form_->close();
    }

    void report() const
    {
        QFile out(env("GLYPHTALLY_DRIVE_OUT"));
        if (!form_ || !out.open(QIODevice::WriteOnly))
            return;
        QString text = child<QLabel>("LabelResults")->text() + u'\n' +
                       child<QLabel>("LabelFileInfo")->text() + u'\n';
        const auto *list = child<QListWidget>("LMDListBox1");
        for (int i = 0; i < list->count(); ++i)
            text += list->item(i)->text() + u'\t' +
                    QString::number(list->item(i)->data(Qt::UserRole).toULongLong()) + u'\n';
        out.write(text.toUtf8());
    }

    QTimer tick_;
    QPointer<QWidget> form_;
};

}  // namespace

class GlyphTallyDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "glyphtally_driver.json")
public:
    QObject *create(const QString &, const QString &) override { return new Driver; }
};

#include "glyphtally_driver.moc"
