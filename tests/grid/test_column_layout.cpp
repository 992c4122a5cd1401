// The column layout dialog driven offscreen: moving, hiding and formatting
// columns with the grid following every change, undoing them, adding and
// deleting a computed column through the calculator, and saving the layout
// as the customised heading set and reading it back.

#include "helper_owner.h"

#include "Base_headingsu.h"
#include "Columns.h"
#include "Mykpsmall.h"
#include "Wdef_columns.h"
#include "headingsU.h"
#include "helper_boxes.h"
#include "minimal_form_stuff.h"
#include "qvlocalizer.h"
#include "helper_german_interface.h"
#include "qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace MultiPurposeDrawgridU;
using namespace Wdef;
using Columns::TFormColumns;

namespace {

QStringList Captions(const TGrid_header_array &h)
{
    QStringList out;
    for (const grid_head_type32 &g : h)
        out.append(g.caption);
    return out;
}

// A grid whose owner keeps the headings the dialog sends it.
struct TFixture {
    TMultiOutputGrid grid;
    TSyntheticOwner owner{grid, 20};
    QList<TGrid_header_array> sent;
    TBoxes boxes{Mykpsmall::mrYes};

    TFixture()
    {
        owner.headers[2].numeric = true;
        grid.OnGridHeadersChanged = [this](TMultiOutputGrid *, const TGrid_header_array &h) {
            sent.append(h);
            owner.headers = h;
        };
        grid.SetColCount(int(owner.headers.size()));
        grid.SetupHeaderOriginalColumns();
    }
    ~TFixture()
    {
        delete Columns::FormLayout;
    }
    TFormColumns *Open()
    {
        grid.Layout();
        EXPECT_NE(Columns::FormLayout, nullptr);
        EXPECT_TRUE(Columns::FormLayout->isVisible());
        return Columns::FormLayout;
    }
};

TEST(ColumnLayout, MovingColumnsUpdatesTheGridAndRestoreUndoesItThere)
{
    TFixture f;
    TFormColumns *form = f.Open();
    form->SelectHeadings({2});
    form->UpDown1Click(true);
    ASSERT_EQ(f.sent.size(), 1);
    EXPECT_EQ(Captions(f.sent.last()),
              (QStringList{"N", "Freq.", "Word", "Concordance", "Plot"}));
    EXPECT_EQ(form->CurrentHeading(), 1);  // the moved heading stays selected

    // Heading 1 never goes up into place 0; the last never goes down.
    form->UpDown1Click(true);
    form->SelectHeadings({4});
    form->UpDown1Click(false);
    EXPECT_EQ(f.sent.size(), 1);
    // Two selected: the arrows are off.
    form->SelectHeadings({1, 2});
    EXPECT_FALSE(form->UpDown1->isEnabled());
    form->SelectHeadings({2});
    EXPECT_TRUE(form->UpDown1->isEnabled());

    // Restore: the grid gets the headings it had, though the dialog's
    // original ones were never sent.
    form->ButtonRestorePreviousClick();
    ASSERT_EQ(f.sent.size(), 2);
    EXPECT_EQ(Captions(f.sent.last()), (QStringList{"N", "Word", "Freq.", "Concordance", "Plot"}));
    // A change and its undoing each reach the grid.
    form->SelectHeadings({1});
    form->ShowHideClick(false);
    form->ShowHideClick(true);
    ASSERT_EQ(f.sent.size(), 4);
    EXPECT_TRUE(f.sent.last()[1].visible);
}

// The dialog's texts set from code come in the interface language: the
// title of the box that changes a heading, and the hints.
TEST(ColumnLayout, TextsComeInTheInterfaceLanguage)
{
    const qvtest::TGermanInterface german(QStringLiteral("layout-languages"),
                                          "[ResourceStrings]\n_QVChangeHeading=\xC3\x9C"
                                          "berschrift \xC3\xA4ndern\n"
                                          "_QVHintDoubleClickToEditTheHeadings=Doppelklick bearbeitet die \xC3\x9C"
                                          "berschriften\n");
    ASSERT_TRUE(german.Switch());
    TFixture f;
    TFormColumns *form = f.Open();
    EXPECT_EQ(form->ListBoxHeadings->toolTip(),
              QStringLiteral("Doppelklick bearbeitet die \u00dcberschriften"));
    form->SelectHeadings({1});
    QString title;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->reject();
    });
    form->ListBoxHeadingsDblClick();
    EXPECT_EQ(title, QStringLiteral("\u00dcberschrift \u00e4ndern"));
}

TEST(ColumnLayout, HidingFormattingAndAThresholdThatIsNotANumber)
{
    TFixture f;
    f.owner.headers[1].width_px = 80;
    TFormColumns *form = f.Open();
    form->SelectHeadings({1});
    form->HideRadio->click();
    EXPECT_FALSE(f.owner.headers[1].visible);
    EXPECT_EQ(f.owner.headers[1].width_px, -80);
    form->RadioButtonInches->click();
    form->ElFloatSpinEditWidth->setValue(1.5);  // hidden: the width stays negative
    EXPECT_EQ(f.owner.headers[1].width_px, -144);
    form->ShowRadio->click();
    EXPECT_TRUE(f.owner.headers[1].visible);
    EXPECT_EQ(f.owner.headers[1].width_px, 144);
    form->RadioButtonCentimetres->click();
    EXPECT_NEAR(form->ElFloatSpinEditWidth->value(), 3.81, 0.005);

    form->BoldCheckBox->click();
    form->ToolButtonJustRight->click();
    EXPECT_EQ(f.owner.headers[1].typeface, tf_bold);
    EXPECT_EQ(f.owner.headers[1].alignment, al_right);
    // "decimal" leaves a plot column's alignment alone.
    form->SelectHeadings({4});
    form->AlignmentClick(al_decimal);
    EXPECT_EQ(f.owner.headers[4].alignment, al_plot);

    // The numeric column: decimals and threshold; a threshold that is not
    // a number is refused with a message naming the field.
    form->SelectHeadings({2});
    EXPECT_TRUE(form->GroupBoxDecimals->isEnabled());
    form->ElSpinEditDecimals->setValue(3);
    EXPECT_EQ(f.owner.headers[2].decimals, 3);
    form->ElComboBoxOnlyIf->setEditText(QStringLiteral("2.5"));
    form->ElComboBoxOnlyIfChange();
    EXPECT_DOUBLE_EQ(f.owner.headers[2].threshold, 2.5);
    form->ElComboBoxOnlyIf->setEditText(QStringLiteral("lots"));
    form->ElComboBoxOnlyIfChange();
    EXPECT_DOUBLE_EQ(f.owner.headers[2].threshold, 2.5);
    ASSERT_FALSE(f.boxes.texts.isEmpty());
    EXPECT_TRUE(f.boxes.texts.last().contains(QStringLiteral("threshold")));
    EXPECT_TRUE(f.boxes.texts.last().contains(QStringLiteral("lots")));
    form->SelectHeadings({1});
    EXPECT_FALSE(form->GroupBoxDecimals->isEnabled());
}

TEST(ColumnLayout, PrecedenceBracketsKeepUnarySigns)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"2+3*4", "2+(3*4)"},
        {"2*3+4", "2*3+4"},
        {"2+3*-4", "2+(3*-4)"},
        {"1 - 2 / 4", "1 -( 2 / 4)"},
        {"1+2*3*4", "1+(2*3*4)"},
        {"1+2\u00D73-4\u00F72", "1+(2\u00D73)-(4\u00F72)"},
        {"(1+2)*3", "(1+2)*3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Columns::InsertPrecedenceBrackets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(Columns::BracketBalance(QStringLiteral("(1+2")), 1);
    EXPECT_EQ(Columns::BracketBalance(QStringLiteral("[(1)]")), 0);
}

TEST(ColumnLayout, CalculatorAddsAComputedColumnAndDeleteTakesItAway)
{
    TFixture f;
    QStringList tried;
    f.grid.OnNewColumnToTry = [&](TMultiOutputGrid *, const QString &formula) {
        tried.append(formula);
        return true;
    };
    f.grid.OnNewColumnWanted = [&](TMultiOutputGrid *g) {
        grid_head_type32 h;
        h.caption = tried.last();
        h.computed = h.numeric = true;
        h.owner_column = qint16(f.owner.headers.size());
        f.owner.headers.append(h);
        g->SetColCount(int(f.owner.headers.size()));
    };

    // Unbalanced: an error, nothing tried.
    TFormColumns *form = f.Open();
    form->SetFormula(QStringLiteral("(1+2"));
    form->ButtonComputeOKClick();
    EXPECT_TRUE(tried.isEmpty());
    EXPECT_TRUE(f.boxes.texts.last().contains(QStringLiteral("(1+2")));

    // A heading dragged to the formula box carries the piece it inserts.
    form->ListBoxCalculatorHeadings->setCurrentRow(0);
    form->CheckBoxCumulative->setChecked(true);
    const QModelIndex first = form->ListBoxCalculatorHeadings->model()->index(0, 0);
    std::unique_ptr<QMimeData> dragged(form->ListBoxCalculatorHeadings->model()->mimeData({first}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), QStringLiteral(" colC(\"Freq.\") "));
    form->CheckBoxCumulative->setChecked(false);

    // The modal calculator: pieces from the lists and keys, then OK with
    // the brackets accepted.
    QTimer::singleShot(0, [&] {
        TFormColumns *calc = Columns::FormLayout;
        EXPECT_EQ(calc->PageControl1->currentWidget(), calc->TabSheetCompute);
        EXPECT_FALSE(calc->TabSheetLayout->isEnabled());
        calc->ListBoxCalculatorHeadings->setCurrentRow(0);
        calc->ListBoxCalculatorHeadingsDblClick();
        calc->CalculatorButtonClick(calc->Nplus);
        calc->CalculatorButtonClick(calc->N[3]);
        calc->CalculatorButtonClick(calc->Ntimes);
        calc->CalculatorButtonClick(calc->N[4]);
        calc->ButtonComputeOK->click();
    });
    f.grid.NewColumnToCompute();
    ASSERT_EQ(tried.size(), 1);
    EXPECT_EQ(tried[0], QStringLiteral(" col(\"Freq.\") +(3\u00D74)"));
    ASSERT_EQ(f.owner.headers.size(), 6);

    // Delete it again from the layout page.
    form = f.Open();
    form->SelectHeadings({5});
    EXPECT_TRUE(form->SpeedButtonDeleteComputed->isVisibleTo(form));
    Wdef::UpdateParser = false;
    const int before = int(f.sent.size());
    form->SpeedButtonDeleteComputedClick();
    EXPECT_EQ(f.owner.headers.size(), 5);
    EXPECT_EQ(int(f.sent.size()), before + 1);
    EXPECT_TRUE(Wdef::UpdateParser);
    EXPECT_EQ(form->Formula(), tried[0]);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetCompute);
}

TEST(ColumnLayout, SavedAsTheCustomisedSetAndReadBack)
{
    TFixture f;
    headingsU::customised_folder = qvtest::scratchDir();
    f.grid.Set_ListType(0);
    // The standard word-list set (a customised file holds at least as many).
    f.owner.headers = Base_headingsu::StandardHeadings(0).mid(0, Base_headingsu::StandardHeadingCount(0));
    for (int i = 0; i < f.owner.headers.size(); ++i)
        f.owner.headers[i].owner_column = qint16(i);
    const QStringList standard = Captions(f.owner.headers);
    QStringList changed = standard;
    changed.swapItemsAt(2, 3);
    changed[2] = QStringLiteral("Lines");
    f.grid.OnSaveCustomisedHeadings = [](QObject *sender) {
        auto *form = static_cast<TFormColumns *>(sender);
        headingsU::TGridHeaderList list;
        list.FromArray(form->fList_type, form->Headings);
        return list.SaveAsCustomised(form->fList_type);
    };
    TFormColumns *form = f.Open();
    form->SelectHeadings({3});
    form->UpDown1Click(true);
    form->ChangeHeading(QStringLiteral("Lines"));
    form->SelectHeadings({1});
    form->HideRadio->click();
    f.boxes.texts.clear();
    form->ButtonSaveClick();
    const QString file = headingsU::CustomisedFileName(0);
    ASSERT_EQ(f.boxes.texts.size(), 2) << f.boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(f.boxes.texts[1].contains(file)) << f.boxes.texts[1].toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));

    headingsU::TGridHeaderList back;
    ASSERT_TRUE(back.ReadCustomised(0));
    const TGrid_header_array read = back.ToArray();
    EXPECT_EQ(Captions(read), changed);
    EXPECT_FALSE(read[1].visible);
    EXPECT_LT(read[1].width_px, 0);
    EXPECT_TRUE(read[2].customised);
    EXPECT_EQ(read[3].numeric, f.sent.first()[3].numeric);

    // Restore offers to delete the file, and the grid gets its old headings.
    form->ButtonRestorePreviousClick();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Captions(f.owner.headers), standard);

    // A failed save says so, naming the file.
    f.grid.OnSaveCustomisedHeadings = [](QObject *) { return false; };
    delete Columns::FormLayout;
    form = f.Open();
    f.boxes.texts.clear();
    form->ButtonSaveClick();
    ASSERT_EQ(f.boxes.texts.size(), 2);
    EXPECT_TRUE(f.boxes.texts[1].contains(file));
    EXPECT_FALSE(QFileInfo::exists(file));
}

}  // namespace

// The dialog opens within the screen (here narrower than its pages), and
// what its pages hold beyond the screen's edge scrolls into view.
TEST(ColumnLayout, DialogFitsTheScreenItOpensOnAndScrolls)
{
    TFixture f;
    f.grid.window()->setGeometry(QRect(QPoint(20, 20), QSize(300, 200)));
    f.grid.window()->show();
    TFormColumns *dlg = f.Open();
    const QRect area = minimal_form_stuff::WorkAreaFor(dlg);
    ASSERT_GT(dlg->PageControl1->sizeHint().width(), area.width()) << "a screen narrower than the pages";
    EXPECT_TRUE(area.contains(dlg->frameGeometry())) << "the whole dialog on the screen";
    auto *scroll = qobject_cast<QScrollArea *>(dlg->PageControl1->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    // The control furthest to the right and the one furthest down come into
    // view inside the dialog.
    QWidget *far[2] = {nullptr, nullptr};
    for (QWidget *w : dlg->TabSheetLayout->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(dlg->TabSheetLayout, QPoint(0, 0)), w->size());
        if (!far[0] || r.right() > QRect(far[0]->mapTo(dlg->TabSheetLayout, QPoint(0, 0)), far[0]->size()).right())
            far[0] = w;
        if (!far[1] || r.bottom() > QRect(far[1]->mapTo(dlg->TabSheetLayout, QPoint(0, 0)), far[1]->size()).bottom())
            far[1] = w;
    }
    for (QWidget *w : far) {
        ASSERT_NE(w, nullptr);
        scroll->ensureWidgetVisible(w, 0, 0);
        const QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << w->objectName().toStdString();
    }
}
