#pragma once
// A string list whose file has a fixed first line, a header and comment
// lines: comments and blank lines are dropped on reading.

#include <QString>
#include <QStringList>

namespace standard_stringlists {

// Lines of a text file in the system code page (a byte-order mark is
// honoured); false when the file cannot be read.
bool LoadTextLines(const QString &fileName, QStringList &lines);
// How SaveTextLines encodes the text.
enum class TTextEncoding { SystemCodePage, Utf8WithSignature };
// Writes lines (CR LF) through a temporary file renamed over the target;
// false, leaving any old file, when that fails. Text that only the suite
// reads back goes in UTF-8 with a signature, so that no name is lost.
bool SaveTextLines(const QString &fileName, const QStringList &lines,
                   TTextEncoding encoding = TTextEncoding::SystemCodePage);

class TStandardStringlist : public QStringList {
public:
    QString SaveFolder;
    QString SaveFilename;
    QString Header;
    bool Modified = false;

    // Loads the file's lines without blank lines and lines beginning with
    // ";" or "["; a missing file changes nothing.
    virtual void LoadFromFile(const QString &fileName);
    // Writes "; QUORVANE TOOLS", the header, then the lines; an empty list
    // writes nothing. False when the file could not be written.
    bool SaveToFile(const QString &fileName) const;
    static QString StandardSyntaxAdvice();

    virtual ~TStandardStringlist() = default;
};

}  // namespace standard_stringlists
