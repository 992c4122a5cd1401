#pragma once
// The options and callbacks of batch processing, shared by the tool's
// units. The callbacks do nothing until a tool sets its own.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace batch_procs {

// The zip library's end-of-file event: the file just written.
using TEndZipFileEvent = std::function<void(const QString &fileName)>;
using TNotifyFilenameAndMaxN =
    std::function<void(const QString &batchFileName, const QString &processName, qint64 maxN)>;
using TNotifyBatchProgress = std::function<void(qint64 n)>;

struct TBatchProceduresRec {
    std::int32_t mode = 0;
    std::array<std::uint8_t, 104> spare{};  // reserved
    std::uint32_t files_saved = 0;
    TEndZipFileEvent OnEndZip;
    TNotifyFilenameAndMaxN OnBatchFileNameAndMaxN;
    TNotifyBatchProgress OnProgressing;
    QString FolderAddonName, BatchRootFolder, ZipShortFilename;
    bool ZipToStream = false;
    bool Computations_In_Place_Not_temp_dir = false;
    bool Delete_Results_After_Zipping = false;
    bool Zip_Too = false;
};

// The handlers the callbacks start with: they do nothing.
class TDummy {
public:
    void Mary(const QString &) {}
    void Fred(const QString &, const QString &, qint64) {}
    void Jim(qint64) {}
};

// The one record, its events bound to the do-nothing handlers.
TBatchProceduresRec &BatchProcedures();

}  // namespace batch_procs
