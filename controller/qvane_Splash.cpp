/*
 * Builds the frameless start-up window that stays on top of other windows, and adds each step's
 * text, numbered, to one word-wrapped label. SplashLine passes a text on only while the global
 * SplashForm is set, so callers need not check it.
 */
#include "qvane_Splash.h"

#include "Mykpsmall.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qvane_Splash {

// Set and cleared outside this file; SplashLine reads it to decide whether there is a window to
// write to.
TSplashForm *SplashForm = nullptr;

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Quorvane Tools"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    title->setFont(f);
    layout->addWidget(title);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    resize(420, 160);
    // It stays above every window, so a box shown while the program starts
    // would open under it.
    Mykpsmall::StepAsideForBoxes(this);
}

void TSplashForm::AddString(const QString &s)
{
    // The counter starts at zero, so the first step reads "1:". Every step is added to the same
    // label, set off by three blanks.
    ++n;
    Label1->setText(Label1->text() + QString::number(n) + u':' + s + QStringLiteral("   "));
    repaint();
}

void SplashLine(const QString &s)
{
    if (SplashForm)
        SplashForm->AddString(s);
}

}  // namespace qvane_Splash
