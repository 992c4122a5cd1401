#pragma once
// The one bounded read of a file the suite takes from the user's folders:
// only a regular file, never more than a limit, so that a huge file, a link
// to a device or a pipe cannot keep a program from starting. The runtime
// units offer it as File_utils::ReadFileBytes; it lives here so that the
// stand-ins (the localizer's language files) read the same way.

#include <QByteArray>
#include <QString>

namespace qvplatform {

// Limits of the files the suite reads at start, far above any real one: a
// file past them is refused with a message naming it, never read for long.
constexpr qint64 SettingsFileMaxBytes = 8 * 1024 * 1024;  // ini, form-state, tag, history and language files
constexpr qint64 WordListMaxBytes = 64 * 1024 * 1024;     // word lists: lemma, stop, match, chosen texts
constexpr qsizetype TextLineMaxChars = 64 * 1024;

// Why a name leads to no file: "it is a link to nothing (<target>)" for a
// dangling link, else "it is not there".
QString MissingFileReason(const QString &fileName);

// How a bounded read ended. Missing: nothing is there. Refused: something is
// there that cannot be used (a folder, a link to nothing, no permission,
// too large, not text); the reason, in words that follow the file's name,
// goes to *why.
enum class TReadOutcome { Read, Missing, Refused };
// The bytes of a regular file of at most maxBytes.
TReadOutcome ReadFileBytes(const QString &fileName, qint64 maxBytes, QByteArray &bytes,
                           QString *why = nullptr);

}  // namespace qvplatform
