#pragma once
// Small lists the user types into a plain text file (UTF-16 with a
// byte-order mark, UTF-8 signed or not, or 8-bit text in the system code
// page, told apart by qvcodepages::DecodeText): the text is split
// into entries at line ends and commas, comments starting with ';' run to
// the end of their line, and every other entry goes to the subclass, which
// keeps it when it is well formed.

#include <QIODevice>
#include <QString>

#include <stdexcept>

namespace simple_user_entry_fileU {

// A user entry file that could not be read.
class ESimpleUserTextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSimpleUserTextFileReader {
public:
    virtual ~TSimpleUserTextFileReader() = default;

    // False when the file does not exist; otherwise LoadedFromStream
    // decides. The file is read as File_utils::ReadFileBytes reads it (a
    // regular file of at most File_utils::SettingsFileMaxBytes); one it
    // refuses, or a read error, raises ESimpleUserTextFileError naming the
    // file and why.
    virtual bool LoadedFromFile(const QString &fileName);
    // False for a stream of 0 or 1 bytes; true otherwise, whatever it holds.
    // A read error, or a stream longer than File_utils::SettingsFileMaxBytes
    // (read no further), raises ESimpleUserTextFileError
    // ("TSimpleUserTextFileReader.LoadedFromStream").
    bool LoadedFromStream(QIODevice &stream);

protected:
    // Called for every trimmed, non-empty entry that is not a comment.
    virtual void AddIfFormatOK(const QString &entry) = 0;

private:
    void split(const QString &text, bool wide);
};

}  // namespace simple_user_entry_fileU
