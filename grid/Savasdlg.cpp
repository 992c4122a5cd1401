#include "Savasdlg.h"

#include "Mykpsmall.h"
#include "My_string_functions.h"
#include "My_xml.h"
#include "Qvane_error_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MultiPurposeDrawgridU {

using namespace Wdef;

namespace {
constexpr int SaveAsHelp = 1360;
const char *const Filters[] = {"Text files (*.txt)", "XML files (*.xml)",
                               "Spreadsheets (*.xls)", "%1 files (*.%2)", "All files (*)"};
const char *const Captions[] = {"Save As plain text (%1)", "Save As XML (%1)",
                                "Save As spreadsheet (%1)", "Save As %1", "Save As"};

template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QString NoBlanks(const QString &s)
{
    QString t = s;
    return t.remove(u' ');
}
}  // namespace

QString TopXMLFor(list_type type, bool unicode)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<%2>")
        .arg(unicode ? QStringLiteral("UTF-16") : QStringLiteral("US-ASCII"),
             My_xml::LegalXMLElementTypeNamefromString(ListSignature(type)));
}

QString BottomXMLFor(list_type type)
{
    return u"</" + My_xml::LegalXMLElementTypeNamefromString(ListSignature(type)) + u'>';
}

TSaveAsTxtDlg::TSaveAsTxtDlg(QWidget *AOwner, int aOnSaveASCharacters,
                             const TCustomGridU::TGridRect &sel, int rowCount, int colCount,
                             int ATag, list_type AListType, const QString &Aheader)
    : QDialog(AOwner), flist_type(AListType), selection(sel), fRowCount(rowCount),
      fColCount(colCount)
{
    setObjectName(QStringLiteral("SaveAsTxtDlg"));
    setWindowTitle(QStringLiteral("Save As"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    PanelMain = Named(new QWidget(this), "PanelMain");
    auto *panel = new QHBoxLayout(PanelMain);
    layout->addWidget(PanelMain);

    auto rangeBox = [&](const char *name, const QString &title, QRadioButton *&all,
                        QRadioButton *&highlighted, QRadioButton *&specify, QLineEdit *&edit,
                        const char *n1, const char *n2, const char *n3, const char *n4) {
        auto *box = Named(new QGroupBox(title, PanelMain), name);
        auto *l = new QVBoxLayout(box);
        all = Named(new QRadioButton(QStringLiteral("all"), box), n1);
        highlighted = Named(new QRadioButton(QStringLiteral("selection"), box), n2);
        specify = Named(new QRadioButton(QStringLiteral("specify:"), box), n3);
        edit = Named(new QLineEdit(box), n4);
        for (QWidget *w : {static_cast<QWidget *>(all), static_cast<QWidget *>(highlighted),
                           static_cast<QWidget *>(specify), static_cast<QWidget *>(edit)})
            l->addWidget(w);
        all->setChecked(true);
        QRadioButton *typed = specify;
        connect(edit, &QLineEdit::textEdited, this, [typed] { typed->setChecked(true); });
        panel->addWidget(box);
        return box;
    };
    GroupBoxRows = rangeBox("GroupBoxRows", QStringLiteral("Rows"), RadioAllRows,
                            RadioHighlightedRows, RadioSpecifyRows, EditRowsToSave, "RadioAllRows",
                            "RadioHighlightedRows", "RadioSpecifyRows", "EditRowsToSave");
    GroupBoxColumns = rangeBox("GroupBoxColumns", QStringLiteral("Columns"), RadioAllCols,
                               RadioHighlightedCols, RadioSpecifyCols, EditColsToSave,
                               "RadioAllCols", "RadioHighlightedCols", "RadioSpecifyCols",
                               "EditColsToSave");

    GroupBoxFormat = Named(new QGroupBox(QStringLiteral("Format"), PanelMain), "GroupBoxFormat");
    auto *fl = new QVBoxLayout(GroupBoxFormat);
    CheckBoxWithNumbers = Named(new QCheckBox(QStringLiteral("include numbers")), "CheckBoxWithNumbers");
    CheckBoxHeadingsToo = Named(new QCheckBox(QStringLiteral("include headings")), "CheckBoxHeadingsToo");
    CheckBoxThousandsSeparator =
        Named(new QCheckBox(QStringLiteral("separate thousands")), "CheckBoxThousandsSeparator");
    for (QCheckBox *c : {CheckBoxWithNumbers, CheckBoxHeadingsToo, CheckBoxThousandsSeparator})
        c->setChecked(true);
    Label2 = Named(new QLabel(QStringLiteral("header:")), "Label2");
    ElComboBoxHeader = Named(new QComboBox, "ElComboBoxHeader");
    ElComboBoxHeader->setEditable(true);
    ElComboBoxHeader->setEditText(Aheader.left(80));
    connect(ElComboBoxHeader, &QComboBox::editTextChanged, this,
            [this](const QString &t) { fChoice.header = t; });
    ElGroupBoxColSeparator =
        Named(new QGroupBox(QStringLiteral("column separator")), "ElGroupBoxColSeparator");
    auto *sl = new QHBoxLayout(ElGroupBoxColSeparator);
    RadioTabSeparator = Named(new QRadioButton(QStringLiteral("tab")), "RadioTabSeparator");
    RadioNonTabSeparator = Named(new QRadioButton(QStringLiteral("specify:")), "RadioNonTabSeparator");
    EditColumnSeparator = Named(new QLineEdit, "EditColumnSeparator");
    sl->addWidget(RadioTabSeparator);
    sl->addWidget(RadioNonTabSeparator);
    sl->addWidget(EditColumnSeparator);
    RadioTabSeparator->setChecked(true);
    connect(RadioTabSeparator, &QRadioButton::toggled, this, [this] { SeparatorClick(); });
    connect(RadioNonTabSeparator, &QRadioButton::toggled, this, [this] { SeparatorClick(); });
    for (QWidget *w : {static_cast<QWidget *>(CheckBoxWithNumbers),
                       static_cast<QWidget *>(CheckBoxHeadingsToo), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(ElComboBoxHeader),
                       static_cast<QWidget *>(CheckBoxThousandsSeparator),
                       static_cast<QWidget *>(ElGroupBoxColSeparator)})
        fl->addWidget(w);
    panel->addWidget(GroupBoxFormat);

    auto *fileRow = new QHBoxLayout;
    ElFileNameFilter = Named(new QComboBox(this), "ElFileNameFilter");
    const QString own = DotlessDefaultExtFromListType(AListType);
    for (int i = 0; i < 5; ++i)
        ElFileNameFilter->addItem(i == 3 ? QString::fromLatin1(Filters[i]).arg(ListSignature(AListType), own)
                                         : QString::fromLatin1(Filters[i]));
    ElFileNameEdit1 = Named(new QLineEdit(this), "ElFileNameEdit1");
    ElFileNameBrowse = Named(new QPushButton(QStringLiteral("..."), this), "ElFileNameBrowse");
    fileRow->addWidget(ElFileNameEdit1, 1);
    fileRow->addWidget(ElFileNameBrowse);
    fileRow->addWidget(ElFileNameFilter);
    layout->addLayout(fileRow);
    connect(ElFileNameBrowse, &QPushButton::clicked, this, [this] {
        // Starts in the file's folder, or the tool's folder when there is no name yet.
        const QString start = ElFileNameEdit1->text().trimmed().isEmpty() ? default_folder_for_tool
                                                                          : ElFileNameEdit1->text();
        const QString name = QFileDialog::getSaveFileName(this, windowTitle(), start,
                                                          ElFileNameFilter->currentText());
        if (!name.isEmpty())
            ElFileNameEdit1->setText(name);
    });

    auto *spinRow = new QHBoxLayout;
    Label3 = Named(new QLabel(QStringLiteral("concordance\ncharacters"), this), "Label3");
    ElSpinEdit1 = Named(new QSpinBox(this), "ElSpinEdit1");
    ElSpinEdit1->setRange(10, 10000);
    ElSpinEdit1->setValue(aOnSaveASCharacters);
    spinRow->addWidget(Label3);
    spinRow->addWidget(ElSpinEdit1);
    spinRow->addStretch();
    layout->addLayout(spinRow);
    Label3->setVisible(AListType == lt_concordance);
    ElSpinEdit1->setVisible(AListType == lt_concordance);

    auto *buttons = new QDialogButtonBox(this);
    BtnOK = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "BtnOK");
    BtnCancel = Named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "BtnCancel");
    BtnHelp = Named(buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole), "BtnHelp");
    layout->addWidget(buttons);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] {
        if (Mykpsmall::ShowHelpContextProc)
            Mykpsmall::ShowHelpContextProc(SaveAsHelp);
    });

    fChoice.header = Aheader.left(80);
    int index = 0;
    switch (ATag) {
    case 1: index = 3; break;
    case 24: index = 1; break;
    case 28: index = 2; break;
    default: index = 0; break;
    }
    ElFileNameFilter->setCurrentIndex(index);
    connect(ElFileNameFilter, &QComboBox::currentIndexChanged, this, [this] { FormatChange(); });

    // On screen rows and columns count from 1; the number column is column 0.
    if (sel.Bottom > sel.Top) {
        RadioHighlightedRows->setChecked(true);
        RadioHighlightedCols->setChecked(true);
        EditRowsToSave->setText(QStringLiteral("%1-%2").arg(QString::number(sel.Top),
                                                            QString::number(sel.Bottom)));
        EditColsToSave->setText(QStringLiteral("%1-%2").arg(QString::number(sel.Left + 1),
                                                            QString::number(sel.Right + 1)));
    } else {
        EditRowsToSave->setText(QStringLiteral("1-%1").arg(rowCount - 1));
        EditColsToSave->setText(QStringLiteral("1-%1").arg(colCount));
    }
    ElFileNameEdit1->setText(saveas_filename);
    FormatChange();
    SeparatorClick();
}

void TSaveAsTxtDlg::FormatChange()
{
    chosen_format = save_as_format_type(std::max(0, ElFileNameFilter->currentIndex()));
    fChoice.format = chosen_format;
    const QString ext = DefaultExtFromSaveASFormat(chosen_format, flist_type);
    const QString name = ElFileNameEdit1->text().trimmed();
    if (!name.isEmpty() && chosen_format != 4) {
        const QFileInfo f(name);
        const QString base = f.completeBaseName() + ext;
        ElFileNameEdit1->setText(f.path() == u'.' && !name.startsWith(u'.') ? base
                                                                            : f.path() + u'/' + base);
    }
    PanelMain->setEnabled(chosen_format != 3);
    const QString caption = QString::fromLatin1(Captions[chosen_format]);
    setWindowTitle(chosen_format == 4 ? caption : caption.arg(ext.mid(1, 3)));
    SeparatorClick();
}

void TSaveAsTxtDlg::SeparatorClick()
{
    if (RadioTabSeparator->isChecked())
        txt_column_separator = QStringLiteral("\t");
    else if (!EditColumnSeparator->text().isEmpty())
        txt_column_separator = EditColumnSeparator->text();
    const bool text = chosen_format == 0;
    RadioNonTabSeparator->setEnabled(text);
    EditColumnSeparator->setEnabled(text);
}

bool TSaveAsTxtDlg::WantedFrom(QRadioButton *all, QRadioButton *highlighted, QLineEdit *edit,
                               int low, int high, int count, QList<bool> &wanted) const
{
    wanted = QList<bool>(count, false);
    if (all->isChecked()) {
        for (int i = 1; i < count; ++i)
            wanted[i] = true;
    } else if (highlighted->isChecked()) {
        for (int i = std::max(1, low); i <= std::min(high, count - 1); ++i)
            wanted[i] = true;
    } else {
        return My_string_functions::ConvertStringToRangeOfBoolean(edit->text(), wanted);
    }
    return true;
}

void TSaveAsTxtDlg::BtnOKClick()
{
    FormatChange();
    SaveAsTextCharacters = ElSpinEdit1->value();
    fChoice.header = SubStrClearedFromString(ElComboBoxHeader->currentText(),
                                             QStringLiteral("<page number>"));
    EditRowsToSave->setText(NoBlanks(EditRowsToSave->text()));
    EditColsToSave->setText(NoBlanks(EditColsToSave->text()));
    if (!WantedFrom(RadioAllRows, RadioHighlightedRows, EditRowsToSave, selection.Top,
                    selection.Bottom, fRowCount, fChoice.rows_wanted))
        return;
    fChoice.rows_wanted[0] = false;
    // Columns are typed 1-based: column n on screen is grid column n - 1.
    QList<bool> typed;
    if (!WantedFrom(RadioAllCols, RadioHighlightedCols, EditColsToSave, selection.Left + 1,
                    selection.Right + 1, fColCount + 1, typed))
        return;
    fChoice.cols_wanted = QList<bool>(fColCount, false);
    for (int c = 1; c < fColCount; ++c)
        fChoice.cols_wanted[c] = RadioAllCols->isChecked() || typed.value(c + 1);
    fChoice.with_numbers = CheckBoxWithNumbers->isChecked();
    fChoice.cols_wanted[0] = fChoice.with_numbers;
    fChoice.with_headings = CheckBoxHeadingsToo->isChecked();
    fChoice.separate_thousands = CheckBoxThousandsSeparator->isChecked();
    saveas_filename = ElFileNameEdit1->text().trimmed();
    fChoice.filename = saveas_filename;
    if (saveas_filename.isEmpty()) {
        Qvane_error_dlgs::ProvideAFilenameOrCancel();
        return;
    }
    if (RadioNonTabSeparator->isChecked() && !EditColumnSeparator->text().isEmpty())
        txt_column_separator = EditColumnSeparator->text();
    if (QFileInfo::exists(saveas_filename) &&
        !Qvane_error_dlgs::OKtoOverwriteWithBackup(saveas_filename))
        return;
    accept();
}

}  // namespace MultiPurposeDrawgridU
