#pragma once
// Edits holding a file or folder name, with a browse button at their end
// that opens a file dialog in the edit's folder (or InitialDir) showing the
// view chosen by InitialDisplayOption (0 the desktop's default, 1 to 3 a
// list, 4 and above details).

#include <QLineEdit>

namespace settings_name_edits {

class TNameEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { File, Folder };
    TNameEdit(Kind kind, QWidget *parent = nullptr);

    QString InitialDir;
    int InitialDisplayOption = 0;
    // The file dialog's choices of file types, ";;" between them
    // ("Text files (*.txt)"); empty: every file.
    QString Filter;

    // Opens the dialog; a chosen name replaces the text.
    void Browse();

private:
    Kind kind;
};

class TElFileNameEdit : public TNameEdit {
    Q_OBJECT
public:
    explicit TElFileNameEdit(QWidget *parent = nullptr) : TNameEdit(Kind::File, parent) {}
};

class TElFolderNameEdit : public TNameEdit {
    Q_OBJECT
public:
    explicit TElFolderNameEdit(QWidget *parent = nullptr) : TNameEdit(Kind::Folder, parent) {}
};

}  // namespace settings_name_edits
