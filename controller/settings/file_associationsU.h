#pragma once
// The "File Associations" dialog: which of the suite's result extensions to
// associate with the controller, and whether to set or clear them.

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QCheckBox;

namespace file_associationsU {

class TFormFileAssociations : public QDialog {
    Q_OBJECT
public:
    explicit TFormFileAssociations(QWidget *parent = nullptr);

    QGroupBox *ElCheckGroup1 = nullptr;
    QGroupBox *ElRadioGroup1 = nullptr;
    QButtonGroup *ModeButtons = nullptr;  // 0 "Set any checked", 1 "Clear any checked"
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonHelp = nullptr;

    // The check items, one per extension of Wdef::QVFileExtensions.
    QList<QCheckBox *> Items() const;
    // True when "Set any checked" is chosen.
    bool SetMode() const;
    // The ticked extensions, each followed by ";".
    QString CheckedExtensions() const;

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TFormFileAssociations *FormFileAssociations;

}  // namespace file_associationsU
