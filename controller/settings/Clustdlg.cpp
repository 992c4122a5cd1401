/*
 * Builds the cluster dialog and binds each control to a field of the concordance save record that
 * VEDRIX5::GetConcSaveRec returns, using one SettingsBindings object. Each getter and setter
 * reaches the record through conc() when it runs, so the dialog always reads and writes the record
 * current at that moment, not a copy taken at construction. Showing the dialog loads every control
 * from the record. OK validates every binding first, then lifts "to" up to "from", stores through
 * the same bindings and accepts.
 */
#include "Clustdlg.h"

#include "Mykpsmall.h"
#include "VEDRIX5.h"
#include "qvresourcestrings.h"
#include "settings_controls.h"
#include "settings_dialog_parts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace Clustdlg {

using namespace settings_controls;

// The one shared instance; the destructor clears it only when it names the dialog being destroyed.
TClusterDlg *ClusterDlg = nullptr;

namespace {

// Every binding lambda goes through this accessor, so the record is looked up on each read and
// write rather than held.
Wdef::conc_save_rec32 &conc() { return *VEDRIX5::GetConcSaveRec(); }

}  // namespace

TClusterDlg::TClusterDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ClusterDlg"));
    setWindowTitle(QStringLiteral("Cluster Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *sizes = new QHBoxLayout;
    ElSpinEditNInCluster1 = NewSpin(this, "ElSpinEditNInCluster1");
    ElSpinEditNInCluster2 = NewSpin(this, "ElSpinEditNInCluster2");
    sizes->addWidget(ElSpinEditNInCluster1);
    sizes->addWidget(new QLabel(QStringLiteral("to"), this));
    sizes->addWidget(ElSpinEditNInCluster2);
    form->addRow(QStringLiteral("Words in Cluster"), sizes);
    ElSpinEditMinFreq = NewSpin(this, "ElSpinEditMinFreq");
    form->addRow(QStringLiteral("Minimum Frequency"), ElSpinEditMinFreq);
    CaseSensCheckBox =
        NewCheck(this, "CaseSensCheckBox", QStringLiteral("Case Sensitive"),
                 &qvresourcestrings::_QVHintIfCheckedDistinguishesBetweenBookAndBook);
    form->addRow(CaseSensCheckBox);
    auto *horizons = new QHBoxLayout;
    ClustSpanLLB = NewList(this, "ClustSpanLLB");
    ClustSpanRLB = NewList(this, "ClustSpanRLB");
    // Rows run from 0 to MaxClusterHorizon inclusive, 26 in each list, so a row's index equals its
    // horizon. BindIndex relies on that: the row "3L" loads from and stores the value 3.
    for (int i = 0; i <= MaxClusterHorizon; ++i) {
        ClustSpanLLB->addItem(QString::number(i) + u'L');
        ClustSpanRLB->addItem(QString::number(i) + u'R');
    }
    horizons->addWidget(ClustSpanLLB);
    horizons->addWidget(ClustSpanRLB);
    form->addRow(QStringLiteral("Horizons"), horizons);
    layout->addLayout(form);
    layout->addLayout(settings_dialog_parts::OkHelpRow(this, HelpContextClusters, ButtonOK, ButtonHelp));
    // OK checks before it closes.
    connect(ButtonOK, &QPushButton::clicked, this, &TClusterDlg::ButtonOKClick);

    // The record's fields are 16 bits wide: the ranges stay inside them.
    constexpr qint64 maxU16 = std::numeric_limits<quint16>::max();
    // "From" is limited to 2..8 and "to" to 2..12. Each is checked alone, so from 7 and to 3 both
    // pass; ButtonOKClick then raises "to" to 7 before storing.
    bindings.BindInt(ElSpinEditNInCluster1, QStringLiteral("Words in cluster from"), 2, 8,
                     [] { return conc().cluster_size_from; },
                     [](qint64 v) { conc().cluster_size_from = quint16(v); });
    bindings.BindInt(ElSpinEditNInCluster2, QStringLiteral("Words in cluster to"), 2, 12,
                     [] { return conc().cluster_size_to; },
                     [](qint64 v) { conc().cluster_size_to = quint16(v); });
    // maxU16 is 65535, so a validated value always fits the quint16 the setter casts it to.
    bindings.BindInt(ElSpinEditMinFreq, QStringLiteral("Cluster minimum frequency"), 1, maxU16,
                     [] { return conc().cluster_min_frequency; },
                     [](qint64 v) { conc().cluster_min_frequency = quint16(v); });
    bindings.BindCheck(CaseSensCheckBox, QStringLiteral("Cluster case sensitive"),
                       [] { return conc().cluster_case_sensitive != 0; },
                       [](bool v) { conc().cluster_case_sensitive = v ? 1 : 0; });
    // The qint16 cast is exact because the row index is at most 25.
    bindings.BindIndex(ClustSpanLLB, QStringLiteral("Cluster left horizon"),
                       [] { return int(conc().cluster_horizon_left); },
                       [](int v) { conc().cluster_horizon_left = qint16(v); });
    bindings.BindIndex(ClustSpanRLB, QStringLiteral("Cluster right horizon"),
                       [] { return int(conc().cluster_horizon_right); },
                       [](int v) { conc().cluster_horizon_right = qint16(v); });
}

// Comparing first means destroying a second instance leaves the pointer to the live one untouched.
TClusterDlg::~TClusterDlg()
{
    if (ClusterDlg == this)
        ClusterDlg = nullptr;
}

void TClusterDlg::showEvent(QShowEvent *event)
{
    // The controls are loaded from the record on every show, so a reopened dialog drops edits left
    // from a cancelled visit.
    FormShow();
    QDialog::showEvent(event);
}

void TClusterDlg::FormShow() { bindings.Load(); }

// Validation runs before anything is written, so a bad field leaves the whole record unchanged and
// the dialog open with the error shown.
void TClusterDlg::ButtonOKClick()
{
    QString error;
    if (!bindings.Validate(error)) {
        Mykpsmall::MyPMsgDlg(error, windowTitle(), Mykpsmall::MB_OK | Mykpsmall::MB_ICONEXCLAMATION);
        return;
    }
    // This runs after validation, so "from" is at most 8, and copying it into "to" stays inside
    // 2..12. The store that follows writes the raised value.
    if (ElSpinEditNInCluster2->value() < ElSpinEditNInCluster1->value())
        ElSpinEditNInCluster2->setValue(ElSpinEditNInCluster1->value());
    bindings.Store();
    accept();
}

}  // namespace Clustdlg
