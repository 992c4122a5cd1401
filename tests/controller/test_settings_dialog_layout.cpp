// The small settings dialogs laid out for what they hold: titles shown
// whole, condition boxes wide enough to read a condition, the hints of the
// between dialog on view, and the print preview's margin spins clear of the
// page they describe.

#include "Mykpsmall.h"
#include "PrintSettingsU.h"
#include "Selbetw.h"
#include "Selwithn.h"
#include "VEDRIX5.h"
#include "file_associationsU.h"
#include "qvtest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

class DialogLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(3)) << VEDRIX5::LastError().toStdString();
        VEDRIX5::SetAllDefaults();
        const QString folder = qvtest::scratchDir() + QStringLiteral("/layout-user");
        QDir().mkpath(folder);
        VEDRIX5::SetUserReadWriteDir(folder);
    }
};

// The width a title bar needs for the title in bold, with some room for its
// buttons.
int titleNeeds(const QWidget &w)
{
    QFont bold = w.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(w.windowTitle()) + 100;
}

}  // namespace

TEST_F(DialogLayout, SelectionAndAssociationDialogsFitTheirTexts)
{
    Selwithn::TSelectWithinDlg within(nullptr);
    Selbetw::TSelectBetweenDlg between(nullptr);
    file_associationsU::TFormFileAssociations associations(nullptr);
    for (QDialog *d : std::initializer_list<QDialog *>{&within, &between, &associations}) {
        d->show();
        EXPECT_GE(d->width(), titleNeeds(*d)) << d->objectName().toStdString();
        // A condition of 30 characters can be read whole in every box.
        for (const QComboBox *box : d->findChildren<QComboBox *>()) {
            const int thirty = box->fontMetrics().horizontalAdvance(QString(30, u'n'));
            EXPECT_GE(box->width(), thirty) << box->objectName().toStdString();
        }
        d->close();
    }
    // The extensions are on view, each whole.
    associations.show();
    ASSERT_EQ(associations.Items().size(), 3);
    for (const QCheckBox *b : associations.Items()) {
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
}

// The dialog has no status bar, so the hints of the sets stand in it.
TEST_F(DialogLayout, BetweenDialogShowsItsSetHints)
{
    Selbetw::TSelectBetweenDlg between(nullptr);
    between.show();
    QStringList shown;
    for (const QLabel *label : between.findChildren<QLabel *>())
        if (label->isVisible())
            shown << label->text();
    for (const char *hint : {"set 1 case-sensitive, allows wildcards", "set 2 (as well as any in set 1)",
                             "set 3 (as well as any in set 2 & 1)", "set 4 (to be excluded)"})
        EXPECT_TRUE(shown.contains(QLatin1String(hint))) << hint;
}

// In either orientation, small or large, no margin spin covers the page
// outline (and the sample text inside it), and all stay in the preview.
TEST_F(DialogLayout, MarginSpinsStandClearOfThePage)
{
    PrintSettingsU::TFormPrintSettings dialog;
    dialog.show();
    const QSize smallest = dialog.size();
    for (const QSize size : {smallest, QSize(900, 700)}) {
        for (const int orientation : {0, 1}) {
            dialog.resize(size);
            dialog.OrientationButtons->button(orientation)->click();
            const QRect outline = dialog.ElPanelPageOutline->geometry();
            const QRect panel = dialog.PanelPageOrientation->rect();
            ASSERT_FALSE(outline.isEmpty());
            EXPECT_TRUE(panel.contains(outline));
            for (const QDoubleSpinBox *spin : {dialog.ELFloatSpinEditMarginTop, dialog.ElFloatSpinEditMarginBottom,
                                               dialog.ElFloatSpinEditMarginLeft, dialog.ELFloatSpinEditMarginRight}) {
                EXPECT_FALSE(spin->geometry().intersects(outline))
                    << spin->objectName().toStdString() << " at " << size.width() << "x" << size.height()
                    << " orientation " << orientation;
                EXPECT_TRUE(panel.contains(spin->geometry())) << spin->objectName().toStdString();
            }
        }
    }
    dialog.close();
}
