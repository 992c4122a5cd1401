/*
 * Counts how often each UTF-16 code unit occurs in one file, in a folder's files (optionally with
 * sub-folders and zip members), or in the members of one chosen zip, and lists the counts in an
 * owner-drawn table. ButtonAnalyseClick resets every tally and list, checks the name through
 * checkInput, then sends each text to FileAndDirIterator1FoundFile, which opens it from disk or
 * through zip_ and passes a read callback to analyseText; that feeds analyser_, which adds into
 * counts_ and keeps the last text counted for the Source Text page. showResults then turns counts_
 * into list rows that hold only a text and a count, and fieldsOf derives every column from those
 * two and total_characters for drawing, column fitting and copying. The flags stopRequested_ and
 * closing_ are shared by the buttons, the close and the counting loop, which checks them between
 * files and yields to events while it reads.
 */
#include "GlyphTally.h"

#include "File_utils.h"
#include "Logging_utilities.h"
#include "MyClipboardU.h"
#include "Perusedir.h"
#include "Qvane_error_dlgs.h"
#include "ReadAndSaveIni.h"
#include "VEDRIX5.h"
#include "application_utilities.h"
#include "minimal_form_stuff.h"
#include "qvane_minimal.h"
#include "qvresourcestrings.h"
#include "tool_command_dispatcher.h"
#include "tool_data_module.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace GlyphTally {

using glyph_counter::TOutcome;
using glyph_counter::TTextKind;
using qvlocalizer::Text;
namespace RS = qvresourcestrings;

namespace {

// A row's count is kept as item data under this role beside its text, so sorting can move the text
// and count of a row together.
constexpr int kCountRole = Qt::UserRole;
// The smallest point size the list font takes, although the size box allows values down to 1.
constexpr int kMinFontSize = 8;
// kRed marks rows that are not codes or are codes below 32, and kBlue marks codes 128 through 256;
// ListBox1DrawItem uses both.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

// Every row made by showResults carries its count under kCountRole, so this reads a real count for
// each of them.
quint64 countOf(const QListWidgetItem *item) { return item->data(kCountRole).toULongLong(); }

// The longest line the Source Text page shows. The text layout of a line
// costs more than its length: a million characters without a blank or a
// line break kept the window from answering for 16 s.
constexpr qsizetype kShownLineLength = 1000;

// The characters that end a line for shownInLines; a CR LF pair is joined into one ending there.
bool endsLine(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The most lines the Source Text page is given: their layout costs some
// microseconds a line, whatever its length (100,000 short lines about half
// a second), besides the cost of the characters.
constexpr qsizetype kShownLines = 100000;

// How far a cut backs up to keep a character and its combining marks
// together; a longer run of marks is cut at the line's length, so that no
// text makes the cutting slow (a letter with a million marks).
constexpr qsizetype kMarkRunBackUp = 32;

// What the Source Text page shows of a text: its first kShownLines lines,
// where a line longer than kShownLineLength is cut after its last blank in
// the second half of that length, else at the length itself, never inside a
// surrogate pair and not before a combining mark unless the marks run on for
// more than kMarkRunBackUp units. Shorter lines stay as they are.
struct TShownText {
    // The shown text, with a '\n' added after each point where a long line was cut.
    QString lines;
    // showResults compares this with the whole text's length to decide whether to show the "text
    // cut" label.
    qsizetype units = 0;  // of the text that they hold
};

// Builds the page text line by line. Example: a line of 2500 units with no blank and no marks is
// scanned to start + 1000, finds no blank after start + 500, and is cut at 1000; the next piece is
// cut the same way, and the last 500 units are copied with their line ending, which gives three
// shown lines.
TShownText shownInLines(const QString &text)
{
    const qsizetype n = text.size();
    QString out;
    // Room for the whole text plus one added '\n' for each possible cut of kShownLineLength units.
    out.reserve(n + n / kShownLineLength + 1);
    qsizetype start = 0;
    // Each cut piece counts as a line toward kShownLines, so a very long line uses up the limit as
    // well.
    for (qsizetype lines = 0; start < n && lines < kShownLines; ++lines) {
        qsizetype end = start;
        // Stops at a line end, at the end of the text, or after kShownLineLength units, whichever
        // comes first.
        while (end < n && end - start < kShownLineLength && !endsLine(text[end]))
            ++end;
        // The line fits. It is copied with its ending, and CR LF is taken as a single ending so
        // that it does not produce an extra empty line.
        if (end == n || endsLine(text[end])) {
            const bool crLf = end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n';
            // When the text ends without a line end, end is n and min keeps next at n.
            const qsizetype next = std::min(n, end + (crLf ? 2 : 1));
            out += QStringView(text).mid(start, next - start);
            start = next;
            continue;
        }
        // The line is too long: end is start + kShownLineLength.
        qsizetype cut = end;
        // Looks back only through the second half of the length; cutting at k leaves the blank at
        // the end of the shown piece.
        for (qsizetype k = end; k > start + kShownLineLength / 2; --k)
            if (text[k - 1].isSpace()) {
                cut = k;
                break;
            }
        // No blank was found, so the cut backs up over low surrogates and marks to keep a pair, or
        // a base with its marks, in one piece.
        if (cut == end) {
            auto inside = [&](qsizetype k) { return text[k].isLowSurrogate() || text[k].isMark(); };
            // The floor is at least start + 1, so every piece holds at least one unit and the loop
            // always moves on.
            const qsizetype floor = std::max(start + 1, end - kMarkRunBackUp);
            while (cut > floor && inside(cut))
                --cut;
            // Even after backing up, the cut is inside a run of marks. Cutting at end keeps each
            // surrogate pair whole by moving back one unit when end holds a low surrogate.
            if (inside(cut))  // no boundary near: the length, whole surrogate pairs
                cut = text[end].isLowSurrogate() ? end - 1 : end;
        }
        out += QStringView(text).mid(start, cut - start);
        out += u'\n';
        // The next piece starts with what was cut off. The newline added above does not consume
        // any unit of the text.
        start = cut;
    }
    // start is the number of units taken from the text; it is less than n only when the line limit
    // stopped the loop.
    return {out, start};
}

// A code row's text: the code and a blank padded to 4 characters, then
// the character or its name. A lone surrogate shows its code only.
QString rowText(int code)
{
    // Example: code 65 gives "65 " padded to " 65 ", then the letter. Codes of four or more digits
    // stay longer than 4 characters, because rightJustified does not truncate.
    QString text = QString(QString::number(code) + u' ').rightJustified(4, u' ');
    switch (code) {
    case 9: return text + Text(RS::_QVTab);
    case 10: return text + Text(RS::_QVLineFeed);
    case 13: return text + Text(RS::_QVCarriageReturn);
    case 32: return text + Text(RS::_QVSpace);
    default:
        // Half of a surrogate pair cannot be drawn on its own, so the row carries its number only.
        if (QChar::isSurrogate(char32_t(code)))
            return text;
        // Every other code is shown as its own character.
        return text + QChar(char16_t(code));
    }
}

// A row split at the first blank after its leading blanks: code and text.
// The text is not trimmed: it may be a space-like character itself.
void splitRow(const QString &text, QString &codePart, QString &charText)
{
    // Skips the padding added by rowText. Example: " 65 A" gives code part "65" and text "A", and
    // "  9 Tab" gives "9" and the tab's name.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype blank = text.indexOf(u' ', i);
    codePart = blank < 0 ? text.mid(i) : text.mid(i, blank - i);
    // A row with no blank, such as a one-word Total row, has an empty text part; fieldsOf then
    // treats the whole row as text.
    charText = blank < 0 ? QString() : text.mid(blank + 1);
}

// The widths of the columns at start: Code, Character, Type, %, freq.
constexpr int kStartWidths[5] = {50, 100, 100, 50, 80};
// Room between the code and the Character column, and around the other texts.
constexpr int kCodeGap = 20, kPad = 2;

// Sends painting and row height to the form, so that the column layout is worked out in TForm1
// alone.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(const TForm1 *form) : QStyledItemDelegate(nullptr), form_(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // option.rect spans the whole row; the form splits it into columns from the header's
        // sections.
        form_->ListBox1DrawItem(*painter, option.rect, index.row(),
                                option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Only the height is used, since the list has a single column; it comes from the current
        // list font.
        return {100, form_->LMDListBox1MeasureItem()};
    }

private:
    // The form outlives the delegate, which is parented to the list the form owns.
    const TForm1 *form_;
};

}  // namespace

// FormCreate runs after buildForm because it sets widgets that buildForm creates, such as the file
// mask box, the labels and the page control.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent), counts_(std::make_unique<glyph_counter::TCodeCounts>())
{
    buildForm();
    FormCreate();
}

// Saves the form state first, then unregisters the window handle registered in FormCreate.
TForm1::~TForm1()
{
    FormDestroy();
    if (qvane_minimal::own_main_window)
        qvplatform::UnregisterWindow(qvane_minimal::own_main_window);
}

// Builds the window in code. Each widget gets an object name, and the Memo's name is one of them:
// FormDestroy passes it to SaveFormState.
void TForm1::buildForm()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Glyph Tally"));
    setProperty("HelpContext", HelpContext);
    // Returns the widget so that creating and naming fit in one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto *top = new QVBoxLayout(this);

    auto *nameRow = new QHBoxLayout;
    LabelFiles = named(new QLabel(QStringLiteral("file(s)")), "LabelFiles");
    ElFolderNameEdit1 = named(new QLineEdit, "ElFolderNameEdit1");
    ElFolderNameEdit1->setProperty("EditKind", QStringLiteral("folder"));
    ButtonBrowse = named(new QToolButton, "ButtonBrowse");
    ButtonBrowse->setText(QStringLiteral("..."));
    // A click opens the File/Folder menu at once, with no separate arrow to press.
    ButtonBrowse->setPopupMode(QToolButton::InstantPopup);
    auto *browse = new QMenu(ButtonBrowse);
    // A chosen file or folder replaces the name in the box; cancelling returns an empty string and
    // leaves the name as it was.
    browse->addAction(QStringLiteral("File..."), this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), ElFolderNameEdit1->text());
        if (!f.isEmpty())
            ElFolderNameEdit1->setText(f);
    });
    browse->addAction(QStringLiteral("Folder..."), this, [this] {
        const QString f = QFileDialog::getExistingDirectory(this, QString(), ElFolderNameEdit1->text());
        if (!f.isEmpty())
            ElFolderNameEdit1->setText(f);
    });
    ButtonBrowse->setMenu(browse);
    nameRow->addWidget(LabelFiles);
    nameRow->addWidget(ElFolderNameEdit1, 1);
    nameRow->addWidget(ButtonBrowse);
    top->addLayout(nameRow);

    auto *actionRow = new QHBoxLayout;
    ElComboBoxFileSpecs = named(new QComboBox, "ElComboBoxFileSpecs");
    // Editable, so any mask can be typed; checkInput reads the current text for each run.
    ElComboBoxFileSpecs->setEditable(true);
    ElComboBoxFileSpecs->addItems({QStringLiteral("*.txt"), QStringLiteral("*.xml"),
                                   QStringLiteral("*.htm"), QStringLiteral("*.*")});
    CheckBoxZips = named(new QCheckBox(QStringLiteral(".zip files too")), "CheckBoxZips");
    CheckBoxZips->setChecked(true);
    CheckBoxFolders = named(new QCheckBox(QStringLiteral("sub-folders too")), "CheckBoxFolders");
    ButtonAnalyse = named(new QPushButton(QStringLiteral("Analyse")), "ButtonAnalyse");
    ButtonStop = named(new QPushButton(QStringLiteral("Stop")), "ButtonStop");
    ElPopupButtonCopy = named(new QPushButton(QStringLiteral("Copy")), "ElPopupButtonCopy");
    for (QWidget *w : std::initializer_list<QWidget *>{ElComboBoxFileSpecs, CheckBoxZips,
                                                       CheckBoxFolders, ButtonAnalyse, ButtonStop,
                                                       ElPopupButtonCopy})
        actionRow->addWidget(w);
    top->addLayout(actionRow);

    LabelResults = named(new QLabel, "LabelResults");
    LabelFileInfo = named(new QLabel, "LabelFileInfo");
    PCProgressBar1 = named(new QProgressBar, "PCProgressBar1");
    top->addWidget(LabelResults);
    top->addWidget(LabelFileInfo);
    top->addWidget(PCProgressBar1);

    PageControl1 = named(new QTabWidget, "PageControl1");
    TabSheetResults = named(new QWidget, "TabSheetResults");
    TabSheetSettings = named(new QWidget, "TabSheetSettings");
    TabSheetSource = named(new QWidget, "TabSheetSource");
    PageControl1->addTab(TabSheetResults, QStringLiteral("Results"));
    PageControl1->addTab(TabSheetSettings, QStringLiteral("Settings"));
    PageControl1->addTab(TabSheetSource, QStringLiteral("Source Text"));
    top->addWidget(PageControl1, 1);

    // Results: a header over an owner-drawn list.
    auto *results = new QVBoxLayout(TabSheetResults);
    // The model only supplies headings and their alignment; the rows themselves live in the
    // QListWidget.
    auto *headings = new QStandardItemModel(0, 5, this);
    // Numeric columns get right-aligned headings.
    const struct { const char *text; bool right; } sections[] = {
        {"Code", true}, {"Character", false}, {"Type", false}, {"%", true}, {"freq.", true},
    };
    for (int i = 0; i < 5; ++i) {
        headings->setHorizontalHeaderItem(i, new QStandardItem(QString::fromUtf8(sections[i].text)));
        headings->setHeaderData(i, Qt::Horizontal,
                                int((sections[i].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                                Qt::TextAlignmentRole);
    }
    LMDListBox1Header = named(new QHeaderView(Qt::Horizontal), "LMDListBox1Header");
    LMDListBox1Header->setModel(headings);
    // A click on a heading sorts the rows through LMDListBox1HeaderSectionClick.
    LMDListBox1Header->setSectionsClickable(true);
    // Without stretch, the sections keep the widths that fitColumns gives them.
    LMDListBox1Header->setStretchLastSection(false);
    for (int i = 0; i < 5; ++i)
        LMDListBox1Header->resizeSection(i, kStartWidths[i]);
    LMDListBox1 = named(new QListWidget, "LMDListBox1");
    LMDListBox1->setUniformItemSizes(true);
    // The delegate is created without a parent and then handed to the list, so it is deleted
    // together with the list.
    LMDListBox1->setItemDelegate(new RowDelegate(this));
    LMDListBox1->itemDelegate()->setParent(LMDListBox1);
    results->addWidget(LMDListBox1Header);
    results->addWidget(LMDListBox1, 1);
    connect(LMDListBox1Header, &QHeaderView::sectionClicked, this,
            &TForm1::LMDListBox1HeaderSectionClick);
    // Columns are drawn from the header's section positions, so a resized section needs the rows
    // repainted.
    connect(LMDListBox1Header, &QHeaderView::sectionResized, LMDListBox1->viewport(),
            qOverload<>(&QWidget::update));

    auto *settings = new QVBoxLayout(TabSheetSettings);
    ElFontComboBox1 = named(new QFontComboBox, "ElFontComboBox1");
    ElSpinEditFontSize = named(new QSpinBox, "ElSpinEditFontSize");
    // FontComboBoxChange raises any value below kMinFontSize.
    ElSpinEditFontSize->setRange(1, 72);
    ElSpinEditFontSize->setValue(10);
    auto *headerRow = new QHBoxLayout;
    LabelHeaderToCut = named(new QLabel(QStringLiteral("header to cut")), "LabelHeaderToCut");
    ElEditHeaderToCut = named(new QLineEdit, "ElEditHeaderToCut");
    headerRow->addWidget(LabelHeaderToCut);
    headerRow->addWidget(ElEditHeaderToCut, 1);
    ElCheckBoxCopyCharactersOnly =
        named(new QCheckBox(QStringLiteral("copy letter characters only")),
              "ElCheckBoxCopyCharactersOnly");
    ButtonHelp = named(new QPushButton(QStringLiteral("Help")), "ButtonHelp");
    ButtonHelp->setProperty("HelpContext", HelpContext);
    settings->addWidget(ElFontComboBox1);
    settings->addWidget(ElSpinEditFontSize);
    settings->addLayout(headerRow);
    settings->addWidget(ElCheckBoxCopyCharactersOnly);
    settings->addWidget(ButtonHelp);
    settings->addStretch(1);

    auto *source = new QVBoxLayout(TabSheetSource);
    LabelSourceText = named(new QLabel, "LabelSourceText");
    // Shown only when the text was longer than the page can hold.
    LabelSourceText->hide();
    Memo = named(new QPlainTextEdit, "Memo");
    Memo->setReadOnly(true);
    source->addWidget(LabelSourceText);
    source->addWidget(Memo);

    ElStatusBar1 = named(new QStatusBar, "ElStatusBar1");
    top->addWidget(ElStatusBar1);

    FileAndDirIterator1 = new MyFileHandling::TFileAndDirIterator(this);
    FileAndDirIterator1->setObjectName(QStringLiteral("FileAndDirIterator1"));
    // These defaults are set once here. checkInput overwrites ReadZipfiles and IncludeSubFolders
    // from the check boxes on every run.
    FileAndDirIterator1->AcceptHiddenFiles = false;
    FileAndDirIterator1->AcceptSystemFiles = false;
    FileAndDirIterator1->SortOrder = Perusedir::srsByName;
    FileAndDirIterator1->ReadZipfiles = true;
    FileAndDirIterator1->IncludeSubFolders = true;
    FileAndDirIterator1->TreatZipsLikeAnyOtherFile = false;
    FileAndDirIterator1->OnFoundDir = [this](const QString &d) { FileAndDirIterator1FoundDir(d); };
    // Damaged archives and unreadable folders are only collected here; reportProblems lists them
    // after the run.
    FileAndDirIterator1->OnZipProblem = [this](const QString &zip, const QString &problem) {
        damaged_zips << zip + QStringLiteral(" (") + problem + u')';
    };
    FileAndDirIterator1->OnFolderUnreadable = [this](const QString &folder, const QString &problem) {
        unreadable_folders << folder + QStringLiteral(" (") + problem + u')';
    };
    // Each file the iterator reaches is counted through FileAndDirIterator1FoundFile, the same
    // method used for a single file.
    FileAndDirIterator1->OnProcessingAFile = [this](const QString &n, const Perusedir::TMySearchRec &r) {
        FileAndDirIterator1FoundFile(n, r);
    };

    connect(ButtonAnalyse, &QPushButton::clicked, this, &TForm1::ButtonAnalyseClick);
    // Pressing Return in the name box starts a count, just as the Analyse button does.
    connect(ElFolderNameEdit1, &QLineEdit::returnPressed, this, &TForm1::ButtonAnalyseClick);
    // At the start Stop is disabled, and Copy is disabled because the list is empty.
    enableButtons(false);
    connect(ButtonStop, &QPushButton::clicked, this, &TForm1::ButtonStopClick);
    connect(ButtonHelp, &QPushButton::clicked, this, &TForm1::ButtonHelpClick);
    connect(ElPopupButtonCopy, &QPushButton::clicked, this, &TForm1::ElPopupButtonCopyClick);
    connect(ElFontComboBox1, &QFontComboBox::currentFontChanged, this, &TForm1::FontComboBoxChange);
    // Both font controls share one handler, which reads both of them each time.
    connect(ElSpinEditFontSize, &QSpinBox::valueChanged, this, &TForm1::FontComboBoxChange);
    resize(560, 640);
}

void TForm1::FormCreate()
{
    // The window is registered with a message callback; the destructor unregisters the handle kept
    // here.
    qvane_minimal::own_main_window =
        qvplatform::RegisterWindow(this, [this](qvplatform::TMessage &m) { onMessage(m); });
    application_utilities::ToolStartupHookup(nullptr, [this] { LanguageSwitched(); }, this, {});
    application_utilities::SetPrintHeader();
    minimal_form_stuff::ForceAllFonts(VEDRIX5::GetTextSettings()->current_language.font);
    minimal_form_stuff::KeepEveryWindowOnScreen();
    // The pop-up menu is hooked up only when the data module exists.
    if (tool_data_module::TDataModule2 *dm = tool_data_module::DataModule2()) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this,
                [dm](const QPoint &) { dm->PopupActionBar1->popup(QCursor::pos()); });
    }
    ElComboBoxFileSpecs->setCurrentIndex(0);
    readFormState();
    // Runs after readFormState, so the list takes whatever font and size the two controls hold
    // once the saved state has been read.
    FontComboBoxChange();
    // Sets the yield hook to handle pending Qt events.
    Mykpsmall::AYieldProcessProc = [] { QCoreApplication::processEvents(); };
    LabelResults->clear();
    LabelFileInfo->clear();
    PageControl1->setCurrentWidget(TabSheetResults);
}

void TForm1::FormDestroy()
{
    // A fault found only now is logged: no box may hold up the close.
    const QString iniName = qvane_minimal::ToolIniFileName();
    if (!ReadAndSaveIni::SaveFormState(this, iniName, {Memo->objectName()}))
        Logging_utilities::LogIfKeeping(QStringLiteral("form state not saved to ") + iniName);
    application_utilities::LogToolClosing();
}

void TForm1::readFormState()
{
    const QString iniName = qvane_minimal::ToolIniFileName();
    // Save temporaries left beside the ini file are removed before reading, and only when there is
    // an ini name.
    if (!iniName.isEmpty())
        File_utils::RemoveSaveTemporaries(QFileInfo(iniName).absolutePath(),
                                          {QFileInfo(iniName).fileName()});
    // Without a folder for the file the start has said why.
    const ReadAndSaveIni::TFormStateFault fault = ReadAndSaveIni::ReadFormState(this, iniName);
    // A missing ini file is the usual first start and is not reported; only other faults open a
    // box.
    if (fault != ReadAndSaveIni::TFormStateFault::None && fault != ReadAndSaveIni::TFormStateFault::NoFile)
        Qvane_error_dlgs::FormStateCannotBeSaved(iniName, ReadAndSaveIni::FormStateFaultText(fault));
}

void TForm1::onMessage(qvplatform::TMessage &message)
{
    if (message.Msg == qvplatform::WM_BRING_TO_FRONT) {
        // showNormal restores a minimised window before it is raised and activated.
        showNormal();
        raise();
        activateWindow();
        return;
    }
    qvane_minimal::TToolCommand command;
    // Other messages, and commands that fail to decode, are ignored.
    if (message.Msg != qvane_minimal::WM_TOOL_COMMAND ||
        !qvane_minimal::DecodeToolCommand(message, command))
        return;
    if (command.code == qvane_minimal::cmdInterfaceLanguageChanged) {
        // The switch happens only when the chosen language differs from the current one, so
        // repeated notices do nothing.
        if (VEDRIX5::GetChosenLanguageInterface() != qvlocalizer::Localizer().CurrentLocale())
            application_utilities::SwitchToChosenLanguage();
    } else if (command.code == qvane_minimal::cmdClose) {
        // The count under way stops first; the framework closes the program.
        ButtonStopClick();
        tool_command_dispatcher::ObeyToolCommand(command);
    }
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rows' columns depend on the width, so the list is repainted.
    LMDListBox1->viewport()->update();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The window goes, and so does the count under way: it stops after the
    // block it is reading, not at the end of the text, and the program can
    // end.
    closing_ = true;
    // closing_ is set before the stop, so the callback in analyseText returns true and the text
    // being read stops as well.
    ButtonStopClick();
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The heading row as tall as its text (a scroll area's minimum is taller).
    LMDListBox1Header->setFixedHeight(LMDListBox1Header->sizeHint().height());
    // Applies the font again once the window is shown.
    FontComboBoxChange();
}

void TForm1::LanguageSwitched()
{
    // Rebuilds the rows and labels so that names such as Tab, Enter and Total appear in the new
    // language; before any analysis there is nothing to rebuild.
    if (analysed_)
        showResults();
}

// ---- analysis --------------------------------------------------------------------------

bool TForm1::checkInput(QString &name, bool &isFolder)
{
    // The check boxes are copied into the iterator on every run, since the user may have changed
    // them since the last one.
    FileAndDirIterator1->ReadZipfiles = CheckBoxZips->isChecked();
    FileAndDirIterator1->IncludeSubFolders = CheckBoxFolders->isChecked();
    name = ElFolderNameEdit1->text().trimmed();
    // An empty name returns without a message and leaves the old results in place.
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    if (!info.exists()) {
        // The old results do not stay under a name they do not belong to.
        clearResults();
        Mykpsmall::MyPMsgDlg(Text(RS::_QVFileOrFolderMissing).arg(name), windowTitle(),
                             Mykpsmall::MB_ICONEXCLAMATION);
        return false;
    }
    isFolder = info.isDir();
    PageControl1->setCurrentWidget(TabSheetResults);
    // Only a folder uses the file mask; a file named directly is counted whatever its extension.
    if (isFolder) {
        FileAndDirIterator1->HeadDir = name;
        FileAndDirIterator1->FileMask = ElComboBoxFileSpecs->currentText();
    }
    return true;
}

void TForm1::ButtonAnalyseClick()
{
    // A second click or Return during a count, which can arrive while events are being processed,
    // returns at once.
    Mykpsmall::TReentryGuard guard(analysing_);
    if (!guard.entered())
        return;
    QString name;
    bool isFolder = false;
    if (!checkInput(name, isFolder))
        return;
    // All tallies and problem lists are reset, so the results and the report cover this run only.
    counts_->Clear();
    last_text.clear();
    last_text_units = 0;
    files_processed = UTF8_Texts = unicode_texts = unicode_reversed_texts = 0;
    total_characters = 0;
    for (QStringList *list : {&empty_files, &unreadable_files, &skipped_files, &invalid_names,
                              &encrypted_members, &large_members, &damaged_zips, &not_plain_files,
                              &unreadable_folders, &links_left_out})
        list->clear();
    // closing_ is reset as well, so a new run is not stopped by a flag left from an earlier close
    // request.
    stopRequested_ = closing_ = false;

    // The early returns above come before this override, so each override set here is matched by
    // the restore at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    enableButtons(true);
    ElStatusBar1->clearMessage();
    PCProgressBar1->setValue(0);
    LabelResults->setText(QStringLiteral("..."));
    // Repaints now so that "..." is visible before the long work begins.
    repaint();
    if (isFolder) {
        // The first pass only finds and counts the files, which gives the progress bar its
        // maximum; the second pass reads them, unless Stop came during the first pass.
        FileAndDirIterator1->IterateFindingFiles();
        invalid_names = FileAndDirIterator1->SkippedNames;
        not_plain_files << FileAndDirIterator1->LeftOutFiles;
        links_left_out = FileAndDirIterator1->LeftOutLinks;
        const qint64 found = FileAndDirIterator1->TotalFiles;
        LabelResults->setText(QLocale().toString(found));
        // The maximum is clamped to INT_MAX, the largest value a QProgressBar accepts.
        PCProgressBar1->setMaximum(int(std::min<qint64>(found, INT_MAX)));
        if (!stopRequested_)
            FileAndDirIterator1->ProcessAllFilesFound();
    } else if (CheckBoxZips->isChecked() && Perusedir::IsZipName(name)) {
        analyseArchive(name);
    } else {
        // A file chosen alone is analysed alone, never taken as a mask.
        LabelResults->setText(QLocale().toString(1));
        PCProgressBar1->setMaximum(1);
        Perusedir::TMySearchRec rec;
        rec.Name = QFileInfo(name).fileName();
        FileAndDirIterator1FoundFile(name, rec);
    }
    // Closes whatever zip_ still has open, on every path.
    zip_.CloseAll();
    // A finished count shows a full bar; a stopped one where it stopped.
    if (!stopRequested_)
        PCProgressBar1->setValue(PCProgressBar1->maximum());
    ElStatusBar1->clearMessage();
    showResults();
    enableButtons(false);
    QApplication::restoreOverrideCursor();
    // The problem box is skipped when the window is closing, so nothing holds up the close.
    if (!closing_)
        reportProblems();
}

void TForm1::enableButtons(bool counting)
{
    ButtonAnalyse->setEnabled(!counting);
    ButtonStop->setEnabled(counting);
    // Copy needs results, so it also stays off after a run that produced no rows.
    ElPopupButtonCopy->setEnabled(!counting && LMDListBox1->count() > 0);
}

// A chosen archive is walked as a folder is: its members are the texts.
void TForm1::analyseArchive(const QString &name)
{
    // Reads the archive's member list with masks that accept every member, together with the
    // iterator's zip mask.
    Perusedir::TPeruseDir reader(QStringLiteral("*.*"), QStringLiteral("*.*"),
                                 FileAndDirIterator1->ZipMask, {}, {}, true, false, false, false);
    const QList<Perusedir::TMySearchRec> members = reader.ReadZip(QFileInfo(name).absoluteFilePath());
    LabelResults->setText(QLocale().toString(members.size()));
    // The bar maximum is clamped the same way as for a folder.
    PCProgressBar1->setMaximum(int(std::min<qsizetype>(members.size(), INT_MAX)));
    for (const Perusedir::TMySearchRec &rec : members) {
        // Stop is checked between members, so a member already under way is finished.
        if (stopRequested_)
            break;
        // The name "archive/member" is the one used in the problem lists.
        FileAndDirIterator1FoundFile(rec.ZipFileName + u'/' + rec.Name, rec);
    }
}

// The text under way is counted to its end and no other is begun, so the
// counts shown are those of the texts they are said to be based on.
void TForm1::ButtonStopClick()
{
    // FileAndDirIterator1FoundFile, analyseArchive and ButtonAnalyseClick all read this flag; the
    // iterator is also told to stop its own walk.
    stopRequested_ = true;
    FileAndDirIterator1->Stop();
}

void TForm1::ButtonHelpClick()
{
    // Does nothing when no help handler is set.
    if (Mykpsmall::ShowHelpContextProc)
        Mykpsmall::ShowHelpContextProc(HelpContext);
}

void TForm1::FileAndDirIterator1FoundDir(const QString &dirName)
{
    ElStatusBar1->showMessage(dirName);
}

// A null list means that outcome is not recorded for this source, which is how an empty zip member
// is passed over.
bool TForm1::analyseText(const glyph_counter::TReadProc &read, QStringList *emptyList,
                         QStringList *failedList, const QString &name)
{
    // The callback yields to events and returns closing_, so only a close stops a text midway;
    // Stop waits for the text to end.
    const TOutcome outcome = analyser_.Analyse(read, ElEditHeaderToCut->text(), *counts_, [this] {
        Mykpsmall::MyYieldProcess();
        return closing_;
    });
    switch (outcome) {
    case TOutcome::Empty:
        if (emptyList)
            *emptyList << name;
        return false;
    case TOutcome::Failed:
        if (failedList)
            *failedList << name;
        return false;
    case TOutcome::Skipped:
        skipped_files << name;
        return false;
    case TOutcome::Counted:
    // A text stopped at the close still counts as processed, because its counts were already
    // added.
    case TOutcome::Stopped:  // only as the window closes
        break;
    }
    switch (analyser_.Kind()) {
    case TTextKind::Utf8: ++UTF8_Texts; break;
    // A big-endian text is counted both as UTF-16 and as reversed, and showResults subtracts one
    // from the other.
    case TTextKind::Utf16BE: ++unicode_reversed_texts; [[fallthrough]];
    case TTextKind::Utf16LE: ++unicode_texts; break;
    case TTextKind::Ansi: break;
    }
    // Each counted text replaces the last one, so the Source Text page shows the last text
    // counted.
    analyser_.TakeShown(last_text);
    last_text_units = analyser_.Units();
    ++files_processed;
    return true;
}

void TForm1::FileAndDirIterator1FoundFile(const QString &name, const Perusedir::TMySearchRec &rec)
{
    // After Stop, every further file is passed over without being opened.
    if (stopRequested_)
        return;
    // ZipEntry is one-based and 0 for an ordinary file, hence the minus one.
    if (rec.ZipEntry > 0) {
        // A member that yields no data is passed over silently.
        const QString shown = rec.ZipFileName + u'/' + rec.Name;
        using text_sources::TMemberOpen;
        // An archive that is no longer a file counts as Failed without any attempt to open it.
        switch (QFileInfo(rec.ZipFileName).isFile() ? zip_.Open(rec.ZipFileName, rec.ZipEntry - 1)
                                                    : TMemberOpen::Failed) {
        case TMemberOpen::Opened:
            analyseText([this](char *b, qint64 n) { return zip_.Read(b, n); }, nullptr,
                        &unreadable_files, shown);
            break;
        case TMemberOpen::Encrypted: encrypted_members << shown; break;
        case TMemberOpen::TooLarge: large_members << shown; break;
        case TMemberOpen::Failed: unreadable_files << shown; break;
        }
    } else if (const QFileInfo info(name); info.exists() && !info.isFile() && !info.isDir()) {
        not_plain_files << name;  // a pipe or a device would never end
    } else if (QFileInfo(name).isFile()) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            unreadable_files << name;
        else
            analyseText([&file](char *b, qint64 n) { return file.read(b, n); }, &empty_files,
                        &unreadable_files, name);
    }
    // The bar shows the texts counted, not the files seen, so passed-over files do not move it; a
    // finished run fills it afterwards.
    PCProgressBar1->setValue(int(std::min<quint64>(files_processed, INT_MAX)));
    Mykpsmall::MyYieldProcess();
}

void TForm1::reportProblems() const
{
    QStringList parts;
    // Each non-empty list adds its heading with the count, then up to 10 names on their own lines,
    // then "..." if more remain. Example: 12 empty files give the heading with 12, ten names, and
    // "...".
    auto add = [&parts](const QStringList &names, const QString &what) {
        if (names.isEmpty())
            return;
        QString part = what.arg(names.size());
        for (int i = 0; i < std::min<qsizetype>(names.size(), 10); ++i)
            part += u'\r' + names[i];
        if (names.size() > 10)
            part += QStringLiteral("\r...");
        parts << part;
    };
    add(empty_files, Text(RS::_QVEmptyFiles));
    add(unreadable_files, Text(RS::_QVUnreadableFiles));
    add(skipped_files, Text(RS::_QVSkippedFiles));
    add(invalid_names, Text(RS::_QVInvalidNames));
    add(encrypted_members, Text(RS::_QVEncryptedMembers));
    // %1 is put back as "%1", so add can fill it with the count; %2 becomes the member limit in
    // GiB (bytes shifted right by 30).
    add(large_members,
        Text(RS::_QVLargeMembers)
            .arg(QStringLiteral("%1"), QString::number(text_sources::MaxZipMemberBytes >> 30)));
    add(damaged_zips, Text(RS::_QVDamagedZips));
    add(not_plain_files, Text(RS::_QVNotPlainFiles));
    add(unreadable_folders, Text(RS::_QVUnreadableFolders));
    add(links_left_out, Text(RS::_QVLinksLeftOut));
    // All problems go into one box, and there is no box when every list is empty.
    if (!parts.isEmpty())
        Mykpsmall::MyPMsgDlg(parts.join(QStringLiteral("\r\r")), windowTitle(),
                             Mykpsmall::MB_ICONINFORMATION);
}

// ---- results -----------------------------------------------------------------------------

void TForm1::showResults()
{
    // Marks results as present, so a language or font change rebuilds or refits them.
    analysed_ = true;
    LMDListBox1->clear();
    // A text longer than the page holds is said to be so.
    const TShownText shown = shownInLines(last_text);
    Memo->setPlainText(shown.lines);
    // The label appears only when fewer units were shown than the last text holds.
    const bool cut = last_text_units > shown.units;
    LabelSourceText->setText(
        cut ? Text(RS::_QVSourceTextCut)
                  .arg(QLocale().toString(qint64(shown.units)), QLocale().toString(last_text_units))
            : QString());
    LabelSourceText->setVisible(cut);
    total_characters = counts_->Total();

    const QString ansi = Text(RS::_QVAnsi), unicode = Text(RS::_QVUnicode),
                  bigEndian = Text(RS::_QVUnicodeBigEndian), utf8 = Text(RS::_QVUTF8);
    // Exactly one text was counted, so at most one kind counter is set and it picks the label.
    // This also holds when only one file of a folder could be counted.
    if (files_processed == 1) {
        QString info = ansi;
        if (unicode_texts)
            info = unicode;
        if (unicode_reversed_texts)
            info = bigEndian;
        if (UTF8_Texts)
            info = utf8;
        LabelFileInfo->setText(info);
        LabelResults->setText(ElFolderNameEdit1->text());
    } else {
        QStringList parts;
        // Big-endian texts are inside unicode_texts, so they are not subtracted twice. Example: 10
        // texts, 3 UTF-16 of which 1 is big-endian, and 2 UTF-8 give Ansi 5, Unicode 2, big-endian
        // 1, UTF-8 2.
        const quint64 ansiTexts = files_processed - unicode_texts - UTF8_Texts;
        if (ansiTexts > 0)
            parts << ansi + QStringLiteral(": ") + QLocale().toString(ansiTexts);
        if (unicode_reversed_texts > 0)
            parts << unicode + QStringLiteral(": ") +
                         QLocale().toString(unicode_texts - unicode_reversed_texts)
                  << bigEndian + QStringLiteral(": ") + QLocale().toString(unicode_reversed_texts);
        else if (unicode_texts > 0)
            parts << unicode + QStringLiteral(": ") + QLocale().toString(unicode_texts);
        if (UTF8_Texts > 0)
            parts << utf8 + QStringLiteral(": ") + QLocale().toString(UTF8_Texts);
        LabelFileInfo->setText(parts.join(QStringLiteral("; ")));
        // Zero processed texts also come here, giving "based on 0".
        LabelResults->setText(Text(RS::_QVBasedOnNmanyFiles)
                                  .arg(QLocale().toString(double(files_processed), 'f', 0)));
    }

    auto addRow = [this](const QString &text, quint64 count) {
        auto *item = new QListWidgetItem(text);
        item->setData(kCountRole, QVariant::fromValue<qulonglong>(count));
        LMDListBox1->addItem(item);
    };
    // Updates are off while up to 65536 rows are added, and turned back on after the columns are
    // fitted.
    LMDListBox1->setUpdatesEnabled(false);
    for (int code = 0; code < 65536; ++code) {
        const quint64 n = counts_->counts[size_t(code)];
        // CR, the digits and the capital letters always get a row, even with a count of 0; such
        // rows are drawn grey.
        const bool always = code == 13 || (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z');
        if (n > 0 || always)
            addRow(rowText(code), n);
        // The Enter row follows the CR row, with counts_->enters as its count.
        if (code == 13)
            addRow(Text(RS::_QVEnter), counts_->enters);
    }
    // The Total row comes last.
    addRow(Text(RS::_QVTotal), total_characters);
    fitColumns();
    LMDListBox1->setUpdatesEnabled(true);
}

void TForm1::clearResults()
{
    analysed_ = false;
    LMDListBox1->clear();
    Memo->clear();
    LabelSourceText->hide();
    LabelResults->clear();
    LabelFileInfo->clear();
    PCProgressBar1->setValue(0);
    // With the list empty, this disables Copy.
    enableButtons(false);
}

void TForm1::fitColumns()
{
    const QFontMetrics fm(LMDListBox1->font());
    int widths[5];
    for (int c = 0; c < 5; ++c) {
        // The heading itself, with the room the header's style gives it.
        const QString heading = LMDListBox1Header->model()->headerData(c, Qt::Horizontal).toString();
        // Each column is at least its starting width and at least its heading width plus 12
        // pixels.
        widths[c] = std::max(kStartWidths[c],
                             LMDListBox1Header->fontMetrics().horizontalAdvance(heading) + 6 * kPad);
    }
    // A column only grows, up to the widest text plus its room; empty fields leave it unchanged.
    auto fit = [&fm, &widths](int c, const QString &text, int room) {
        if (!text.isEmpty())
            widths[c] = std::max(widths[c], fm.horizontalAdvance(text) + room);
    };
    for (int i = 0; i < LMDListBox1->count(); ++i) {
        const TRowFields f = fieldsOf(LMDListBox1->item(i));
        // The code is drawn right-aligned, ending kCodeGap before the Character column, so its
        // column needs that gap too.
        fit(colCode, f.codeText, kCodeGap + kPad);
        fit(colCharacter, f.character, 2 * kPad);
        fit(colType, f.type, 2 * kPad);
        fit(colShare, f.share, 2 * kPad);
        fit(colFreq, f.count, 2 * kPad);
    }
    for (int c = 0; c < 5; ++c)
        LMDListBox1Header->resizeSection(c, widths[c]);
}

int TForm1::LMDListBox1MeasureItem() const
{
    // The height of a sample with an ascender, a descender and a capital, plus 2 pixels.
    return QFontMetrics(LMDListBox1->font()).boundingRect(QStringLiteral("&jK")).height() + 2;
}

TForm1::TRowFields TForm1::fieldsOf(const QListWidgetItem *item) const
{
    // Example: " 65 A" with count 7 and total 100 gives code 65, codeText "65", character "A",
    // type Letter, share "7.00%" and count "7".
    TRowFields f;
    const QString text = item->text();
    const quint64 count = countOf(item);
    QString codePart;
    splitRow(text, codePart, f.character);
    f.code = codePart.toInt(&f.isCode);
    if (f.isCode)
        f.codeText = codePart;
    else
        f.character = text;  // the Enter and Total rows stand where the names do
    // Only a single character gets a type; names such as Tab, and surrogates shown as bare
    // numbers, get none.
    if (f.isCode && f.character.size() == 1) {
        const QChar c = f.character[0];
        if (c.isLetter())
            f.type = Text(RS::_QVLetter);
        else if (c.isDigit())
            f.type = Text(RS::_QVDigit);
        else if (c.isPunct())
            f.type = Text(RS::_QVPunctuation);
    }
    // Codes below 32, the Enter row and the Total row get no share; a share under 0.01% is left
    // blank.
    if (f.isCode && f.code >= 32 && total_characters > 0) {
        const double share = double(count) * 100.0 / double(total_characters);
        if (share >= 0.01)
            f.share = QLocale().toString(share, 'f', 2) + u'%';
    }
    // A count of 0 leaves the freq. field blank.
    if (count > 0)
        f.count = QLocale().toString(qulonglong(count));
    return f;
}

void TForm1::ListBox1DrawItem(QPainter &painter, const QRect &rect, int row, bool selected) const
{
    const QListWidgetItem *item = LMDListBox1->item(row);
    // The row may no longer exist when a paint arrives.
    if (!item)
        return;
    const QPalette &pal = LMDListBox1->palette();
    // The font and pen set here are restored for the view's later painting.
    painter.save();
    painter.setFont(LMDListBox1->font());
    painter.fillRect(rect, selected ? pal.highlight() : pal.base());
    const TRowFields f = fieldsOf(item);

    // Priority: selected, then zero count in grey, then non-code or control rows in red, then
    // codes 128 to 256 in blue.
    QColor colour = pal.text().color();
    if (selected)
        colour = pal.highlightedText().color();
    else if (countOf(item) == 0)
        colour = pal.color(QPalette::Disabled, QPalette::Text);
    else if (!f.isCode || f.code < 32)
        colour = kRed;
    else if (f.code >= 128 && f.code <= 256)
        colour = kBlue;
    painter.setPen(colour);

    const QHeaderView *h = LMDListBox1Header;
    // Sections are placed from the header's viewport positions, so the rows follow any scrolling
    // of the header.
    auto column = [&](int c) {
        return QRect(rect.left() + h->sectionViewportPosition(c), rect.top(), h->sectionSize(c),
                     rect.height());
    };
    const QRect charColumn = column(colCharacter);
    const QRect freqColumn = column(colFreq);
    const int middle = Qt::AlignVCenter;
    // The code is right-aligned in the space from the row's left edge to kCodeGap before the
    // Character column.
    painter.drawText(QRect(rect.left(), rect.top(), charColumn.left() - kCodeGap - rect.left(),
                           rect.height()),
                     Qt::AlignRight | middle, f.codeText);
    painter.drawText(charColumn.adjusted(kPad, 0, 0, 0), Qt::AlignLeft | middle, f.character);
    painter.drawText(column(colType).adjusted(kPad, 0, 0, 0), Qt::AlignLeft | middle, f.type);
    // The share is right-aligned to end kPad before the freq. column, so it may use space to the
    // left of the % section.
    painter.drawText(QRect(rect.left(), rect.top(), freqColumn.left() - kPad - rect.left(),
                           rect.height()),
                     Qt::AlignRight | middle, f.share);
    painter.drawText(freqColumn.adjusted(0, 0, -kPad, 0), Qt::AlignRight | middle, f.count);
    painter.restore();
}

void TForm1::LMDListBox1HeaderSectionClick(int section)
{
    // Only texts and counts move; the existing items are refilled in place.
    struct Row {
        QString text;
        quint64 count;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(LMDListBox1->count()));
    for (int i = 0; i < LMDListBox1->count(); ++i)
        rows.push_back({LMDListBox1->item(i)->text(), countOf(LMDListBox1->item(i))});
    // % and freq. sort by count, highest first. The other headings sort by row text, where the
    // padding to 4 puts codes of up to three digits in numeric order. The sort is stable, so equal
    // keys keep their previous order.
    if (section == colShare || section == colFreq)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row &a, const Row &b) { return a.count > b.count; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row &a, const Row &b) { return a.text < b.text; });
    for (int i = 0; i < LMDListBox1->count(); ++i) {
        QListWidgetItem *item = LMDListBox1->item(i);
        item->setText(rows[size_t(i)].text);
        item->setData(kCountRole, QVariant::fromValue<qulonglong>(rows[size_t(i)].count));
    }
    // Returns to the top so the first sorted rows are visible.
    LMDListBox1->scrollToTop();
}

QString TForm1::CopyText() const
{
    // Every code row with the same fields: code, character or name, type,
    // share and count (in decimal), so that the columns line up wherever
    // the text is pasted.
    QString out;
    const bool lettersOnly = ElCheckBoxCopyCharactersOnly->isChecked();
    for (int i = 0; i < LMDListBox1->count(); ++i) {
        const QListWidgetItem *item = LMDListBox1->item(i);
        const TRowFields f = fieldsOf(item);
        if (!f.isCode)
            continue;  // the Enter and Total rows
        // Letters only means single-character letters above code 32.
        if (lettersOnly && !(f.character.size() == 1 && f.code > 32 && f.character[0].isLetter()))
            continue;
        QString character = f.character;
        // A double quote is written as the word "quotes".
        character.replace(u'"', QStringLiteral("quotes"));
        // Fields are joined by tabs, and each row ends in CR LF; the count is plain decimal with
        // no grouping, while the share keeps the locale's format.
        out += QStringList{f.codeText, character, f.type, f.share, QString::number(countOf(item))}
                   .join(u'\t') +
               QStringLiteral("\r\n");
    }
    return out;
}

void TForm1::ElPopupButtonCopyClick()
{
    // There is nothing to copy before an analysis.
    if (LMDListBox1->count() == 0)
        return;
    MyClipboardU::CopyTextToClipboard(CopyText());
    Mykpsmall::MyPMsgDlg(Text(RS::_QVClipboardHasText), windowTitle(),
                         Mykpsmall::MB_ICONINFORMATION);
}

void TForm1::FontComboBoxChange()
{
    QFont font = LMDListBox1->font();
    // The size is never below kMinFontSize, and the family comes from the font box.
    font.setPointSize(std::max(kMinFontSize, ElSpinEditFontSize->value()));
    font.setFamily(ElFontComboBox1->currentFont().family());
    LMDListBox1->setFont(font);
    // Before any analysis there are no columns to fit or rows to resize.
    if (analysed_) {
        fitColumns();
        // Row heights follow the font.
        LMDListBox1->setUniformItemSizes(false);
        LMDListBox1->setUniformItemSizes(true);
        LMDListBox1->viewport()->update();
    }
}

}  // namespace GlyphTally
