#pragma once
// A modal message that shows a caption and a coloured, optionally numbered
// list; and the count and first entries of a loaded list shown in it.

#include <QDialog>

#include <memory>

class QListWidget;
class QPushButton;

namespace unicode_displayU {
class TColourWideStringList;
}

namespace Wmessage {

class TWMessageDialogue : public QDialog {
    Q_OBJECT
public:
    explicit TWMessageDialogue(QWidget *parent = nullptr);
    ~TWMessageDialogue() override;

    QPushButton *ButtonOK = nullptr, *ButtonHelp = nullptr;
    QListWidget *ListBox1 = nullptr;
    std::unique_ptr<unicode_displayU::TColourWideStringList> colourstrings;
    int HelpContext = 0;

    // Help context, whether the list shows, the caption, numbering; empties
    // the list.
    void SetParams(int helpContext, bool listVisible, const QString &caption, bool withNumbers);
    // One line in its colours (-1: the list's default).
    void AddToListbox(const QString &text, qint32 foreground, qint32 background);
    QStringList Lines() const;

    void ButtonHelpClick();
};

extern TWMessageDialogue *WMessageDialogue;

void EnsureMessageDialogue();

// Shows how many entries of a list kind (0 lemma, 1 match, 2 stop,
// 3 relation) the tool holds and the first 50 of them ("etc." after them
// when there are more); nothing is shown when there are none. Returns the
// count.
int ShowListInMessageDialogue(int tool, int kind);

}  // namespace Wmessage
