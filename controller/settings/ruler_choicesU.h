#pragma once
// The "Ruler settings" dialog: number of divisions and the plot, edge and
// ruler colours of the ruler and dispersion plots, with a preview.

#include "Wdef_grid.h"

#include <QDialog>
#include <QRandomGenerator>

class QListWidget;
class QPainter;
class QPushButton;
class QSpinBox;

namespace ColourListbox {
class TColorBox;
}

namespace ruler_choicesU {

class TRulerChoicesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRulerChoicesDlg(QWidget *parent = nullptr);
    ~TRulerChoicesDlg() override;

    QSpinBox *ElSpinEdit1;
    ColourListbox::TColorBox *ColorBoxPlot;
    ColourListbox::TColorBox *ColorBoxMargin;
    ColourListbox::TColorBox *ColorBoxRuler;
    QListWidget *ListBox1;
    QPushButton *ButtonOK;
    QPushButton *ButtonHelp;

    // The controls from a record, and a record from the controls.
    void SetChoices(const Wdef::TRulerAndPlotColoursRec &rec);
    Wdef::TRulerAndPlotColoursRec Choices() const;

    // Restarts the preview's random plot marks from a seed (tests fix it).
    void SeedPreview(quint32 seed) { preview_random.seed(seed); }

    // Draws one preview row into rect.
    void ListBox1DrawItem(QPainter *painter, int index, const QRect &rect);
    void ColorBoxPlotChange();

private:
    void FormCreate();
    QRandomGenerator preview_random;
};

// The dialog, made on first use (nullptr until then and after it is gone).
extern TRulerChoicesDlg *RulerChoicesDlg;

}  // namespace ruler_choicesU
