#pragma once
// Media files fetched over HTTP, remembered in "downloaded_media_files.txt"
// (UTF-8, so that every address is kept as it is) so that an address is
// fetched only once.
//
// A download goes to a temporary file that takes its final name only when a
// 2xx answer delivered the whole body; a failure leaves no file and records
// nothing. The local name is the address made safe for a file name; it
// carries a short hash of the address where it would pass 255 bytes or where
// another address of the list already has a file of that name, so two
// addresses never share a file.

#include "standard_stringlists.h"

#include <QString>

#include <functional>

namespace media_downloads {

class TDownLoadsList : public standard_stringlists::TStandardStringlist {
public:
    TDownLoadsList();

    // Appends "file -> URL"; marks the list modified.
    void Add(const QString &file, const QString &url);
    // The local file of the first line for exactly this URL, or empty.
    QString AlreadyDownloaded(const QString &url) const;
    // Whether a line names this local file for another URL.
    bool FileTakenByAnotherURL(const QString &file, const QString &url) const;
    // Deletes the first line for this URL when it has no file part.
    void RemoveFilelessURL(const QString &url);
    // Loads the list; lines whose file is gone keep only their URL. A file
    // that earlier lines name for other URLs too (a list written by an older
    // version, which gave "c.d" and "c-d" one name) holds what was fetched
    // last: the last line keeps it, the others keep only their URL, to be
    // fetched again.
    void LoadFromFile(const QString &fileName) override;
    // At start: the list of folder, which becomes SaveFolder. A list that is
    // there but cannot be read is named, and no save of the session writes
    // over it.
    void LoadFromFolder(const QString &folder);
    // Writes the list into SaveFolder when it was modified.
    bool SaveIfModified();

    static QString FileFromURL(const QString &line);
    static QString URLFromFile(const QString &line);
};

// The program's download list.
TDownLoadsList &DownLoadsList();
// At the program's end: the download list saved when it was modified; a
// failure is named as every save the program makes on its own is
// (Qvane_error_dlgs::FailedToSaveUnasked: once for a folder deleted since
// the start).
void SaveDownLoadsListAtEnd();

QString SafeFileNameText(const QString &text);
QString URLExtension(const QString &url);
// The local name of a URL: its text without "http://" made safe for a file
// name, then its extension (".htm" when none). A name that would pass 255
// bytes is cut and carries a short hash of the whole URL.
QString LocalFileNameForURL(const QString &url);
// The same name with the hash, whatever its length.
QString HashedFileNameForURL(const QString &url);

// The bar that shows a download: reset, range, position, hide; stopped
// answers whether the user asked the download to stop; clock, when set,
// gives the milliseconds the idle time-out is measured in.
struct TDownloadProgress {
    std::function<void(qint64 position, qint64 maximum)> show;
    std::function<void()> hide;
    std::function<bool()> stopped;
    std::function<qint64()> clock;
};

// Whether a media request names a web address (http or https, or an
// address beginning "www."); anything else is a local path.
bool IsWebAddress(const QString &name);

// Fetches url into the list's folder (or finds it in the list); true with
// local set to the file on success. The transfer ends when nothing arrives
// for timeoutMs (a slow download that keeps arriving goes on), or when it
// would not fit in the folder's free space. False at once when called while
// another download runs. On failure *why (when given) says what went wrong.
bool DownloadURL(QString &local, const QString &url, const TDownloadProgress &bar = {},
                 int timeoutMs = 120000, QString *why = nullptr);

}  // namespace media_downloads
