/*
 * Builds a ruler settings dialog: a spin box for the number of divisions, three colour boxes and a
 * list of five owner-drawn preview rows. Every change to the spin box or a colour box ends in
 * ColorBoxPlotChange, which repaints the list's viewport. Each row then reads the controls back
 * through Choices while it draws, so the preview keeps no copy of its own and always shows what
 * the controls hold. SetChoices and Choices move a TRulerAndPlotColoursRec into and out of the
 * controls.
 */
#include "ruler_choicesU.h"

#include "ColourListbox.h"
#include "Wdef_mini.h"
#include "owner_draw_delegate.h"
#include "settings_dialog_parts.h"

#include <QFormLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace ruler_choicesU {

TRulerChoicesDlg *RulerChoicesDlg = nullptr;

namespace {

constexpr int PreviewRows = 5;
constexpr int HelpContext = 1260;

}  // namespace

TRulerChoicesDlg::TRulerChoicesDlg(QWidget *parent)
    : QDialog(parent), preview_random(QRandomGenerator::global()->generate())
{
    setObjectName(QStringLiteral("RulerChoicesDlg"));
    setWindowTitle(QStringLiteral("Ruler settings"));
    ElSpinEdit1 = new QSpinBox(this);
    ElSpinEdit1->setObjectName(QStringLiteral("ElSpinEdit1"));
    // The lowest value is 2, but the preview still guards against zero divisions with std::max.
    ElSpinEdit1->setRange(2, 1000);
    ElSpinEdit1->setValue(8);
    ColorBoxPlot = new ColourListbox::TColorBox(this);
    ColorBoxPlot->setObjectName(QStringLiteral("ColorBoxPlot"));
    ColorBoxMargin = new ColourListbox::TColorBox(this);
    ColorBoxMargin->setObjectName(QStringLiteral("ColorBoxMargin"));
    ColorBoxRuler = new ColourListbox::TColorBox(this);
    ColorBoxRuler->setObjectName(QStringLiteral("ColorBoxRuler"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The delegate hands every row to ListBox1DrawItem; the lambda ignores its last bool argument.
    ListBox1->setItemDelegate(new owner_draw_delegate::TOwnerDrawDelegate(
        this, 18, [this](QPainter *p, int row, const QRect &r, bool) { ListBox1DrawItem(p, row, r); }));
    // With no selection, no highlight is painted over the preview rows.
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    // The rows carry no text; only their number matters, since each one is drawn from the current
    // choices.
    for (int i = 0; i < PreviewRows; ++i)
        ListBox1->addItem(QString());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Number of divisions"), ElSpinEdit1);
    form->addRow(QStringLiteral("Plot colour"), ColorBoxPlot);
    form->addRow(QStringLiteral("Edge colour"), ColorBoxMargin);
    form->addRow(QStringLiteral("Ruler colour"), ColorBoxRuler);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ListBox1);
    // OkHelpRow must set ButtonOK before the connect below uses it.
    layout->addLayout(settings_dialog_parts::OkHelpRow(this, HelpContext, ButtonOK, ButtonHelp));

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    // All four controls lead to the same repaint, so any change refreshes every preview row.
    connect(ElSpinEdit1, &QSpinBox::valueChanged, this, &TRulerChoicesDlg::ColorBoxPlotChange);
    for (auto *box : {ColorBoxPlot, ColorBoxMargin, ColorBoxRuler})
        connect(box, &QComboBox::currentIndexChanged, this, &TRulerChoicesDlg::ColorBoxPlotChange);
    // Paints the preview once with the starting values.
    FormCreate();
}

TRulerChoicesDlg::~TRulerChoicesDlg()
{
    // The global pointer is cleared only when it names this dialog, so it never points at a dialog
    // that is gone.
    if (RulerChoicesDlg == this)
        RulerChoicesDlg = nullptr;
}

void TRulerChoicesDlg::FormCreate() { ColorBoxPlotChange(); }

// QSpinBox clamps into 2..1000, so a record with 0 divisions shows 2. Each setter fires its change
// signal, which repaints the preview.
void TRulerChoicesDlg::SetChoices(const Wdef::TRulerAndPlotColoursRec &rec)
{
    ElSpinEdit1->setValue(rec.divisions);
    ColorBoxPlot->SetSelected(rec.plot_colour);
    ColorBoxRuler->SetSelected(rec.ruler_colour);
    ColorBoxMargin->SetSelected(rec.frame_colour);
}

Wdef::TRulerAndPlotColoursRec TRulerChoicesDlg::Choices() const
{
    Wdef::TRulerAndPlotColoursRec rec;
    rec.divisions = ElSpinEdit1->value();
    rec.plot_colour = ColorBoxPlot->Selected();
    rec.ruler_colour = ColorBoxRuler->Selected();
    // The edge colour comes from the box labelled Edge colour, ColorBoxMargin.
    rec.frame_colour = ColorBoxMargin->Selected();
    return rec;
}

void TRulerChoicesDlg::ListBox1DrawItem(QPainter *painter, int index, const QRect &rect)
{
    (void)index;
    const Wdef::TRulerAndPlotColoursRec rec = Choices();
    painter->save();
    painter->fillRect(rect, Qt::white);
    const int width = ListBox1->viewport()->width();
    // The 6 pixels are the 3-pixel edge margins on each side. Example: a viewport 206 wide with 8
    // divisions gives step 200 / 8 = 25, so ruler lines fall at left + 25, 50, and so on up to
    // 200.
    const double step = double(width - 6) / std::max(1, rec.divisions);
    painter->setPen(Wdef_mini::MyColourToQColor(rec.ruler_colour));
    for (int k = 1; k <= rec.divisions; ++k) {
        const int x = rect.left() + int(std::lround(k * step));
        painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    painter->setPen(Wdef_mini::MyColourToQColor(rec.frame_colour));
    painter->drawLine(rect.left() + 3, rect.top(), rect.left() + 3, rect.bottom());
    painter->drawLine(rect.right() - 3, rect.top(), rect.right() - 3, rect.bottom());
    painter->setPen(Wdef_mini::MyColourToQColor(rec.plot_colour));
    // width > 7 keeps the bound width - 6 at 2 or more. Up to 7 marks are drawn, and marks at x 3
    // or less are skipped. The generator advances on every paint, so each repaint moves the marks.
    for (int i = 0; i < 7 && width > 7; ++i) {
        const int x = int(preview_random.bounded(width - 6));  // 0 .. width - 7
        if (x > 3)
            painter->drawLine(rect.left() + x, rect.top(), rect.left() + x, rect.bottom());
    }
    painter->restore();
}

void TRulerChoicesDlg::ColorBoxPlotChange()
{
    // The repaint is queued; the event loop draws it at once.
    ListBox1->viewport()->update();
}

}  // namespace ruler_choicesU
