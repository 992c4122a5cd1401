#pragma once
// Column-heading sets: the headings of one list type (captions, hints,
// widths, colours, alignment, number format, visibility), built from the
// standard headings or read from the user's customised headings file
// ("<list type name> customised.dat" in the user folder), which replaces the
// standard set when it exists.
//
// The file (little-endian): heading count, list type byte, minus the file
// version, heading count N, then N headings, each a 196-byte block and its
// hint and caption as wide strings. Every count and length is checked
// against the bytes left: a short or foreign file is refused with a message
// naming it, and the list keeps the headings it had. A save goes through a
// temporary file, so a failed save leaves the old file whole.

#include "Mykpsmall.h"
#include "Wdef_grid.h"
#include "qverror.h"

#include <QIODevice>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <stdexcept>

namespace headingsU {

// The file version written.
constexpr qint32 HeadingFileVersion = 4;
constexpr int HeadingBlockSize = 196;

// A customised headings file that cannot be opened or created.
class EHeadingsError : public EQvError {
public:
    explicit EHeadingsError(const QString &text);
};

// One heading, with the bytes of its stored block that no field names (kept
// as they were read).
class TGridHeaderHolder {
public:
    TGridHeaderHolder() = default;
    explicit TGridHeaderHolder(const Wdef::grid_head_type32 &heading) : data(heading) {}
    // Zeroed, visible, in the desktop's window-text and window colours.
    static std::unique_ptr<TGridHeaderHolder> CreateBlank();

    Wdef::grid_head_type32 data;
    std::array<quint8, HeadingBlockSize> block{};  // the stored block as read
};

class TGridHeaderList {
public:
    explicit TGridHeaderList(Wdef::list_type X = 0);
    ~TGridHeaderList();
    TGridHeaderList(const TGridHeaderList &) = delete;
    TGridHeaderList &operator=(const TGridHeaderList &) = delete;

    qint32 fQVVersion = 1;

    Wdef::list_type ListType() const { return flist_type; }
    // A different type clears the list.
    void SetListType(Wdef::list_type value);

    int Count() const { return int(FItems.size()); }
    void Clear();
    // The customised set when its file reads, else the standard set; true.
    // A customised file that cannot be opened is told through OnMessage.
    bool LoadStandardSet(Wdef::list_type listType);
    // Reads the customised file of the list type. A file that is not there,
    // cannot be opened or is larger than File_utils::SettingsFileMaxBytes
    // throws EHeadingsError; a damaged, short or foreign
    // one answers false (the message through OnMessage) and leaves the list
    // as it was.
    bool ReadCustomised(Wdef::list_type listType);
    // Writes the list as the customised file of the list type (through a
    // temporary file). A file that cannot be created throws EHeadingsError;
    // a failed write answers false (the message through OnMessage) and
    // keeps the old file.
    bool SaveAsCustomised(Wdef::list_type listType);
    // The file layout. Reading answers false on a short or foreign stream
    // (the reason in LastError) and then leaves the list as it was.
    bool ReadFromStream(QIODevice &stream);
    bool SaveToStream(QIODevice &stream);
    QString LastError() const { return FLastError; }

    void CopyFrom(const TGridHeaderList &Another);
    void AddOne(const Wdef::grid_head_type32 &heading);
    void Insert(int index, const Wdef::grid_head_type32 &heading);
    void Delete(int index);
    int LastVisibleColumn() const;
    int VisibleColumnCount() const;
    void EnsureColoursDiffer(int index);
    void CheckMIHeadings();
    QString ColumnTotalData(int aCol) const;

    // A copy; zeros (a default heading) when out of range.
    Wdef::grid_head_type32 GetHeading(int index) const;
    // Changes heading index in place (nothing when out of range).
    void SetHeading(int index, const Wdef::grid_head_type32 &heading);
    QString HeadingCaption(int index) const;
    std::array<float, 17> GetStatistics(int index) const;

    // The headings as the grid holds them, and back.
    Wdef::TGrid_header_array ToArray() const;
    void FromArray(Wdef::list_type listType, const Wdef::TGrid_header_array &headings);

    // Told when a customised file is refused or cannot be written.
    Mykpsmall::TMessageEvent OnMessage;

private:
    void appendStandard(Wdef::list_type listType);
    void report(const QString &fileName, const QString &reason);

    Wdef::list_type flist_type = 0;
    QList<TGridHeaderHolder *> FItems;
    QString FLastError;
};

// The last LoadStandardSet was served from the customised file.
extern bool customised_loaded;
// 50 minus the left collocate positions, 50 plus the right ones.
extern quint8 collocate_left;
extern quint8 collocate_right;
extern int numbered_columns;
// The folder of the customised headings files: the user folder, set by the
// program at start-up.
extern QString customised_folder;
// Used by every new list until its own OnMessage is set.
extern Mykpsmall::TMessageEvent DefaultMessageEvent;

// The customised headings file of a list type.
QString CustomisedFileName(Wdef::list_type listType);

// The caption of heading index of a list; empty out of range or without a list.
QString GetHeadingText(const TGridHeaderList *list, int index);
// A new list of the type with its standard (or customised) set and the
// extra columns of concordance-position and numbered lists.
std::unique_ptr<TGridHeaderList> CreateStandardHeaderList(Wdef::list_type listType);

// Texts of the headings.
inline const QString _QVWith = QStringLiteral("With");
inline const QString _QVRelation = QStringLiteral("Relation");
inline const QString _QVSearchWord = QStringLiteral("search word");
inline const QString _QVClickToSort = QStringLiteral("click to sort");
inline const QString _QVCentre = QStringLiteral("Centre");
inline const QString _QVL = QStringLiteral("L");
inline const QString _QVR = QStringLiteral("R");
inline const QString _QVNonNumerical = QStringLiteral("not numerical");

}  // namespace headingsU
