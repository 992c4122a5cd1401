#pragma once
// A string list whose file has a fixed first line, a header and comment
// lines: comments and blank lines are dropped on reading.

#include "File_utils.h"

#include <QString>
#include <QStringList>

namespace standard_stringlists {

// The text-line files of the runtime units.
using File_utils::LoadTextLines;
using File_utils::SaveTextLines;
using File_utils::TTextEncoding;

class TStandardStringlist : public QStringList {
public:
    QString SaveFolder;
    QString SaveFilename;
    QString Header;
    bool Modified = false;
    // How SaveToFile writes the lines.
    TTextEncoding SaveEncoding = TTextEncoding::SystemCodePage;

    // Loads the file's lines without blank lines and lines beginning with
    // ";" or "["; a missing file changes nothing.
    virtual void LoadFromFile(const QString &fileName);
    // Writes "; QUORVANE TOOLS", the header, then the lines, in UTF-8 with
    // its signature; an empty list writes nothing. False when the file
    // could not be written.
    bool SaveToFile(const QString &fileName) const;
    static QString StandardSyntaxAdvice();

    virtual ~TStandardStringlist() = default;
};

}  // namespace standard_stringlists
