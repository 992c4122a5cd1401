#pragma once
// "Current Settings": a read-only overview of the settings that matter most,
// grouped by area, and the text of the settings file itself. Rebuilt from
// the shared state every time it is activated; it changes nothing and never
// shows a password.

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace allsets {

// Line kinds.
QString YesNoLine(const QString &label, bool flag);
QString OnOffLine(const QString &label, bool flag);
QString ValueLine(const QString &label, const QString &value);

class TAllSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAllSettingsDlg(QWidget *parent = nullptr);

    QListWidget *GeneralListBox = nullptr, *TextCharacteristicsListBox = nullptr, *TagsListBox = nullptr,
                *ProminorListBox = nullptr, *SiftlineListBox = nullptr, *TallysetListBox = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    void ShowAllSettings();
    // Every line of the six lists and the memo, for a look over all of it.
    QStringList AllLines() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    // A list or the memo shows the window colour while it has the focus, the
    // button colour otherwise: where the keys go is seen at a glance.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TAllSettingsDlg *AllSettingsDlg;

// Makes the window on first use, then shows it and brings it forward.
void ShowCurrentSettings();

}  // namespace allsets
