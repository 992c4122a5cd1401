#pragma once
// The character checker's main form: counts every UTF-16 code unit of a
// text file, or of the matching files of a folder (optionally its
// sub-folders and zip members), lists each code with its character, type,
// share and frequency, sorts the list and copies it.

#include "Mykpsmall.h"
#include "TFileAndDirIterator.h"
#include "glyph_counter.h"
#include "qvmessages.h"
#include "text_sources.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPainter;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace GlyphTally {

// Columns of the result list.
enum TColumn { colCode, colCharacter, colType, colShare, colFreq };

// The help context of the form.
constexpr int HelpContext = 5410;

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, named as the form-state ini and the language files know them.
    QLabel *LabelFiles = nullptr;
    QLineEdit *ElFolderNameEdit1 = nullptr;
    QToolButton *ButtonBrowse = nullptr;
    QComboBox *ElComboBoxFileSpecs = nullptr;
    QCheckBox *CheckBoxZips = nullptr, *CheckBoxFolders = nullptr;
    QPushButton *ButtonAnalyse = nullptr, *ButtonStop = nullptr, *ElPopupButtonCopy = nullptr;
    QLabel *LabelResults = nullptr, *LabelFileInfo = nullptr;
    QProgressBar *PCProgressBar1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetResults = nullptr, *TabSheetSettings = nullptr, *TabSheetSource = nullptr;
    QHeaderView *LMDListBox1Header = nullptr;
    QListWidget *LMDListBox1 = nullptr;
    QFontComboBox *ElFontComboBox1 = nullptr;
    QSpinBox *ElSpinEditFontSize = nullptr;
    QLabel *LabelHeaderToCut = nullptr;
    QLineEdit *ElEditHeaderToCut = nullptr;
    QCheckBox *ElCheckBoxCopyCharactersOnly = nullptr;
    QPushButton *ButtonHelp = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QLabel *LabelSourceText = nullptr;  // how much of the text Memo shows, when not all
    QStatusBar *ElStatusBar1 = nullptr;
    MyFileHandling::TFileAndDirIterator *FileAndDirIterator1 = nullptr;

    // Handlers.
    void ButtonAnalyseClick();
    void ButtonStopClick();
    void ButtonHelpClick();
    void FileAndDirIterator1FoundDir(const QString &dirName);
    void FileAndDirIterator1FoundFile(const QString &name, const Perusedir::TMySearchRec &rec);
    void ListBox1DrawItem(QPainter &painter, const QRect &rect, int row, bool selected) const;
    int LMDListBox1MeasureItem() const;
    void LMDListBox1HeaderSectionClick(int section);
    void ElPopupButtonCopyClick();
    void FontComboBoxChange();
    void LanguageSwitched();

    // What the copy puts on the clipboard.
    QString CopyText() const;

    // Results of the last analysis.
    const glyph_counter::TCodeCounts &Counts() const { return *counts_; }
    quint64 files_processed = 0, UTF8_Texts = 0, unicode_texts = 0, unicode_reversed_texts = 0;
    quint64 total_characters = 0;
    // The last text's first TTextAnalyser::MaxShownUnits units, and how
    // many it has.
    QString last_text;
    qint64 last_text_units = 0;
    // Texts not counted, by reason (empty, unreadable, not text).
    QStringList empty_files, unreadable_files, skipped_files;
    // Left out, by reason: names that are not valid UTF-8, encrypted or
    // too large zip members, damaged archives ("name (why)"), and names of
    // pipes, devices and the like; folders that cannot be read ("name
    // (why)") and links to folders outside the chosen folder.
    QStringList invalid_names, encrypted_members, large_members, damaged_zips, not_plain_files;
    QStringList unreadable_folders, links_left_out;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void FormCreate();
    void FormDestroy();
    // Restores the form from its form-state file, saying when that file
    // cannot be read or saved.
    void readFormState();
    void onMessage(qvplatform::TMessage &message);
    bool analyseText(const glyph_counter::TReadProc &read, QStringList *emptyList,
                     QStringList *failedList, const QString &name);
    void showResults();
    void clearResults();
    // Every column as wide as its widest value, and no narrower than at start.
    void fitColumns();
    // Stop only while a count runs, Copy only when there are rows to copy.
    void enableButtons(bool counting);
    // What a row shows, column by column: the code (empty for the Enter and
    // Total rows), the character or name, the type, the share and the count
    // in the suite's number format.
    struct TRowFields {
        bool isCode = false;
        int code = -1;
        QString codeText, character, type, share, count;
    };
    TRowFields fieldsOf(const QListWidgetItem *item) const;
    void reportProblems() const;
    bool checkInput(QString &name, bool &isFolder);
    void analyseArchive(const QString &name);

    std::unique_ptr<glyph_counter::TCodeCounts> counts_;
    glyph_counter::TTextAnalyser analyser_;
    text_sources::TZipMemberReader zip_;
    bool stopRequested_ = false;
    bool closing_ = false;  // the window was closed: a count under way ends quietly
    bool analysed_ = false;
    Mykpsmall::TReentryFlag analysing_;
};

}  // namespace GlyphTally
