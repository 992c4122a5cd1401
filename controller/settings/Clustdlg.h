#pragma once
// "Cluster Settings": the sizes, minimum frequency, case sensitivity and
// horizons of the word clusters Siftline computes from a concordance. The
// controls are bound to the Siftline settings record: shown from and stored
// to the same fields; OK refuses a bad value naming it and stores nothing.

#include "settings_bindings.h"

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace Clustdlg {

constexpr int HelpContextClusters = 2000;
constexpr int MaxClusterHorizon = 25;

class TClusterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TClusterDlg(QWidget *parent = nullptr);
    ~TClusterDlg() override;

    QSpinBox *ElSpinEditNInCluster1 = nullptr, *ElSpinEditNInCluster2 = nullptr,
             *ElSpinEditMinFreq = nullptr;
    QCheckBox *CaseSensCheckBox = nullptr;
    QListWidget *ClustSpanLLB = nullptr, *ClustSpanRLB = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonHelp = nullptr;

    const settings_bindings::SettingsBindings &Bindings() const { return bindings; }

    // Every control from the record.
    void FormShow();
    // Checks every control, then stores them ("to" never below "from") and
    // closes; a bad value is named and the dialog stays open.
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    settings_bindings::SettingsBindings bindings;
};

// Made on first use; lives until the program ends.
extern TClusterDlg *ClusterDlg;

}  // namespace Clustdlg
