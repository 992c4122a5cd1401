#pragma once
// The drawing layer of a workbook: the picture store of the workbook
// (MSODRAWINGGROUP) and, per sheet, one shape per picture or comment box with
// the OBJ, TXO, CONTINUE and NOTE records that belong to it. TMSOData builds
// these records when a workbook is written and collects shapes from them when
// one is read. Drawing records nest: each has an 8-byte header (version in
// bits 0-3 and instance in bits 4-15 of a word, the record type, a 32-bit
// length); types 0xF000-0xF005 are containers.

#include "XLSStream.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace XLSMsoDraw {

using XLSStream::TEasyStream;

// Picture kinds of the store.
enum : quint8 {
    msoblipERROR = 0,
    msoblipEMF = 2,
    msoblipWMF = 3,
    msoblipJPEG = 5,
    msoblipPNG = 6,
    msoblipDIB = 7,
};

// The position of a shape: two cells with offsets inside them, in 1/1024 of
// the column width and 1/256 of the row height.
struct TMSOClientAnchor {
    qint32 ColumnFrom = 0;
    qint32 ColumnFromAddition = 0;
    qint32 RowFrom = 0;
    qint32 RowFromAddition = 0;
    qint32 ColumnTo = 0;
    qint32 ColumnToAddition = 0;
    qint32 RowTo = 0;
    qint32 RowToAddition = 0;
};

struct TMSORecordHeader {
    quint16 Version = 0;
    quint16 Instance = 0;
    quint16 FBT = 0;
    quint32 Length = 0;
};

// One stored picture.
class TMSOBLIP {
public:
    TEasyStream &ImageData() { return FImageData; }
    const TEasyStream &ImageData() const { return FImageData; }

    QString FileName;
    qint64 RefCount = 0;
    int OriginalWidthPx = 0;
    int OriginalHeightPx = 0;
    quint8 BLIPType = msoblipERROR;
    int BLIPID = 0;
    bool IsEmpty = false;

private:
    TEasyStream FImageData;
};

class TMSOShape {
public:
    virtual ~TMSOShape() = default;

    int SheetIndex = 0;
    TMSOClientAnchor Anchor;
    int ObjectID = -1;
    quint32 SPID = 0;
};

// A picture shape. BLIPID is the zero-based store position for shapes added
// in memory and the one-based picture number for shapes read from a file.
class TMSOShapeImage : public TMSOShape {
public:
    int BLIPID = 0;
};

class TMSOShapeComment : public TMSOShape {
public:
    // Read from a file: -1 until a NOTE record names the cell.
    int LinkedToRow = 0;
    int LinkedToColumn = 0;
    QString Text;
    QString Author;
    // Text-object formatting runs (8 bytes each) when writing; as read when
    // reading.
    QByteArray RichFormat;
    // Shown on the sheet at all times (the NOTE record's flag 0x0002 and
    // the box shape's hidden flag clear), not only while its cell is
    // pointed at.
    bool Shown = false;
};

// The shapes of every sheet and their identifiers.
class TMSOShapeMap {
public:
    // Appends the shape to its sheet's list; SPID = sheet x 1024 + 1024 + n
    // and ObjectID = n, n counting the sheet's shapes from 1.
    void AddShape(TMSOShape *AShape);
    // n of the sheet's last shape + sheet x 1024 + 1024; 0 without shapes.
    quint32 LastSPID(int sheet) const;
    // The shapes of a sheet (empty beyond the last sheet with shapes).
    const std::vector<TMSOShape *> &SheetShapes(int sheet) const;
    quint32 MaxSPID() const { return FMaxSPID; }
    int MaxSheetIndex() const { return FMaxSheetIndex; }
    // Sheets with at least one shape.
    int ClustersCount() const;
    void Clear();

private:
    std::vector<std::vector<TMSOShape *>> FSheetClusters;
    quint32 FMaxSPID = 0;
    int FMaxSheetIndex = -1;
};

class TMSOData {
public:
    TMSOData() = default;
    TMSOData(const TMSOData &) = delete;
    TMSOData &operator=(const TMSOData &) = delete;

    int BLIPCount() const { return int(FBLIPs.size()); }
    TMSOBLIP *GetBLIP(int index) const { return FBLIPs.at(size_t(index)).get(); }
    int ShapesCount() const { return int(FShapes.size()); }
    TMSOShape *GetShape(int index) const { return FShapes.at(size_t(index)).get(); }
    const TMSOShapeMap &ShapeMap() const { return FShapeMap; }

    // Stores a picture from the named file or, with an empty name, from
    // AImageData (read from its start). An equal picture already stored is
    // reused. Raises EXLSError: EXLS_BADPICTURE, naming the file, for data
    // of no known kind or a JPEG without a frame header; EXLS_FILEIO for an
    // unreadable file.
    void AddBLIPData(const QString &AFileName, const TEasyStream *AImageData, int &BLIPID,
                     int &OriginalWidthPx, int &OriginalHeightPx);
    void AddShapeImage(int ASheetIndex, int BLIPID, const TMSOClientAnchor &AAnchor);
    void AddShapeComment(int ASheetIndex, int LinkedToRow, int LinkedToColumn, const QString &Text,
                         const QString &Author, const QByteArray &RichFormat,
                         const TMSOClientAnchor &AAnchor, bool AShown = false);

    // Adds every shape to the shape map, in shape order.
    void PrepareWriteMSOData();
    // The body of the MSODRAWINGGROUP record (nothing without shapes).
    void WriteMSODataGlobal(TEasyStream &AStream) const;
    // The complete drawing records of a sheet, record headers included.
    void WriteMSODataSheet(TEasyStream &AStream, int ASheetIndex) const;

    // Reading, record by record, then DeleteUnconfirmedShapes. A record
    // that does not parse raises EXLSError EXLS_INVALIDDRAWING and costs
    // only the shape it belongs to: reading goes on with the next record.
    void AddMSODrawingGroupData(const QByteArray &AData);
    void AddMSODrawingData(int ASheetIndex, const QByteArray &AData);
    void AddDescribesObjectData(const QByteArray &AData);
    // The CONTINUE records after a TXO: number 1 the text (a flags byte, 1
    // for UTF-16LE or 0 for Latin-1, then the characters), 2 the runs.
    void AddTextObjectData(const QByteArray &AData, int ANumber);
    // A NOTE naming an object that is no note box of the sheet raises
    // EXLS_INVALIDDRAWING, naming the note's cell and the object.
    void AddCommentData(int ASheetIndex, const QByteArray &AData);
    void DeleteUnconfirmedShapes();

private:
    bool ReadHeader(TEasyStream &s);
    void ParseBSE(TEasyStream &s);
    TMSOShapeComment *CommentByObjectID(int sheet, int objectID) const;

    std::vector<std::unique_ptr<TMSOBLIP>> FBLIPs;
    std::vector<std::unique_ptr<TMSOShape>> FShapes;
    TMSOShapeMap FShapeMap;
    // The note boxes read, by sheet (high 32 bits) and object identifier,
    // so that each NOTE finds its box in one step.
    QHash<quint64, TMSOShapeComment *> FCommentsByID;
    TMSORecordHeader FRecord;
    int FCurrentSheetIndex = 0;
    // The object type of the last OBJ record that described a shape; -1
    // when it described none.
    int FLastMSOOBJ = -1;
    // A shape was begun and no OBJ record has described it yet.
    bool FCurrentSpIsParsed = false;
};

// Anchor offsets and pixels, rounded; 0 for a width or height of 0.
int ColumnOffsetToPixels(int offset, int widthPx);
int RowOffsetToPixels(int offset, int heightPx);
int PixelsToColumnOffset(int pixels, int widthPx);
int PixelsToRowOffset(int pixels, int heightPx);

// A note's cell as messages name it: "B8", or by row and column (from 1)
// past the last column.
QString NoteCellName(int row, int column);

// The picture kind of data from its first 10 bytes (0 when unknown).
quint8 DetectBLIPType(const QByteArray &head);

// Writes stored picture data as a picture file of its kind; raises
// EXLSError EXLS_INVALIDDRAWING for metafile data under 52 bytes.
void SaveBLIPDataToFile(const QByteArray &data, const QString &fileName, quint8 kind);

}  // namespace XLSMsoDraw
