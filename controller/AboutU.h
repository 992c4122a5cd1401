#pragma once
// The about box ("Version & Memory"): the suite's version and build date,
// the user, the machine's memory, and a suggestion to update an old build.

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;

namespace AboutU {

// The version of the running program (the one built into it).
QString RunningVersion();
// The version built into the program ("5.0.0").
QString FileVersion();
// The build date of the program.
QDate CompilationDate();
// The login name of the user.
QString PcUserName();
// An update is suggested when the build is more than 60 days old.
bool BuildTooOld(qint64 daysSinceBuild);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *Version = nullptr, *LabelOS = nullptr, *ElLabel1 = nullptr,
           *LabelUserValue = nullptr, *LabelRamValue = nullptr, *LabelFreeValue = nullptr,
           *LabelUsedValue = nullptr, *CreditLabel = nullptr;
    QPushButton *ElPopupButtonOK = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *crashQuorvane1 = nullptr;
    QString compile_date;

    // Today's date; tests set it to see the update suggestion.
    QDate today = QDate::currentDate();

    // Fills the version and memory figures (each time the box is activated).
    void FormActivate();
    void ButtonOKClick() { close(); }
    void crashQuorvane1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormShow();
};

// The program's about box, made at start-up.
extern TAboutBox *AboutBox;

}  // namespace AboutU
