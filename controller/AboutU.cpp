/*
 * Builds the "Version & Memory" dialog in code and fills its labels with the version, build date,
 * platform, user and memory figures. The labels are refreshed each time the dialog is shown or
 * activated, so they follow the interface language. On show, it suggests an update when the build
 * date lies more than 60 days back. A context menu offers a deliberate crash, which tries out the
 * crash reporter.
 */
#include "AboutU.h"

#include "Int64Memory.h"
#include "My_string_functions.h"
#include "Mykpsmall.h"
#include "Qvane_error_dlgs.h"
#include "Wdef.h"
#include "myVersionInfo.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace AboutU {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

TAboutBox *AboutBox = nullptr;

QString FileVersion() { return myVersionInfo::VersionString(); }

QString RunningVersion() { return FileVersion(); }

QDate CompilationDate()
{
    // __DATE__ pads a one-digit day with a space, which leaves two spaces after the month.
    // simplified() collapses them so that "MMM d yyyy" parses, and the C locale keeps English
    // month names whatever the system locale is.
    return QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
}

QString PcUserName() { return qvane_minimal::WindowsUserName(); }

// The comparison is strict: a build exactly 60 days old still passes.
bool BuildTooOld(qint64 daysSinceBuild) { return daysSinceBuild > 60; }

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Version & Memory"));
    auto *layout = new QVBoxLayout(this);
    // Each call creates a label, names it and appends it to the layout, so the labels stand on
    // screen in the order of the calls below.
    auto label = [&](QLabel *&l, const char *name) {
        l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
    };
    label(ElLabel1, "ElLabel1");
    label(Version, "Version");
    label(LabelOS, "LabelOS");
    label(LabelUserValue, "LabelUserValue");
    label(LabelRamValue, "LabelRamValue");
    label(LabelFreeValue, "LabelFreeValue");
    label(LabelUsedValue, "LabelUsedValue");
    label(CreditLabel, "CreditLabel");
    CreditLabel->setText(QStringLiteral("<a href=\"https://www.qt.io/\">Built with Qt</a>"));
    CreditLabel->setOpenExternalLinks(true);
    ElPopupButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ElPopupButtonOK->setObjectName(QStringLiteral("ElPopupButtonOK"));
    layout->addWidget(ElPopupButtonOK);
    connect(ElPopupButtonOK, &QPushButton::clicked, this, &TAboutBox::ButtonOKClick);
    PopupMenu1 = new QMenu(this);
    crashQuorvane1 = PopupMenu1->addAction(QStringLiteral("crash Quorvane"));
    crashQuorvane1->setObjectName(QStringLiteral("crashQuorvane1"));
    connect(crashQuorvane1, &QAction::triggered, this, &TAboutBox::crashQuorvane1Click);

    // FormCreate
    ElLabel1->setText(QStringLiteral("Quorvane Tools ") + FileVersion());
    // The date is formatted once, in the C locale, so the month name stays English after a change
    // of language.
    compile_date = QLocale::c().toString(CompilationDate(), QStringLiteral("d MMMM yyyy"));
}

void TAboutBox::FormShow()
{
    // When the clock stands before the build date, days is negative and no update is suggested.
    const qint64 days = CompilationDate().daysTo(today);
    if (BuildTooOld(days))
        Qvane_error_dlgs::SuggestYouUpdateYourVersion(days);
}

void TAboutBox::FormActivate()
{
    // Set at every activation, so the texts follow the interface language.
    Version->setText(Text(RS::_QVVersionAndCompileDate).arg(RunningVersion(), compile_date));
    LabelOS->setText(Text(RS::_QVForLinux));
    LabelUserValue->setText(Text(RS::_QVPCUser).arg(PcUserName()));
    Int64Memory::TMemoryStatusEx status;
    // When the memory status cannot be read, the three memory labels keep whatever text they had
    // before.
    if (Int64Memory::GetMemoryStatus64(status)) {
        using My_string_functions::ValueToByteStr;
        LabelRamValue->setText(Text(RS::_QVRAM).arg(ValueToByteStr(status.ullTotalPhys)));
        LabelFreeValue->setText(Text(RS::_QVFree).arg(ValueToByteStr(status.ullAvailPhys)));
        LabelUsedValue->setText(Text(RS::_QVUsed).arg(status.dwMemoryLoad));
    }
    ElPopupButtonOK->setFocus();
}

void TAboutBox::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // FormShow runs first, so any update suggestion comes before the labels are filled.
    FormShow();
    FormActivate();
}

bool TAboutBox::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    // The title bar shows the whole title, also once it is translated.
    if (e->type() == QEvent::WindowTitleChange)
        setMinimumWidth(Mykpsmall::TitleBarWidth(font(), windowTitle()));
    return QDialog::event(e);
}

void TAboutBox::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu opens at the point where the event occurred, and popup returns without waiting for
    // a choice.
    PopupMenu1->popup(e->globalPos());
}

void TAboutBox::crashQuorvane1Click()
{
    // Lets the crash reporter and its log lines be tried.
    Wdef::CauseAPointerCrash();
}

}  // namespace AboutU
