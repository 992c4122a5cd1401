/*
 * Reads and writes the drawing data of a workbook, which holds stored pictures and the image and
 * note shapes placed on sheets. On writing, PrepareWriteMSOData must run first: it numbers each
 * shape per sheet through TMSOShapeMap. WriteMSODataGlobal then emits the drawing group with its
 * picture store, and WriteMSODataSheet emits each sheet's MSODRAWING, OBJ, TXO, CONTINUE and NOTE
 * records. On reading, records are fed in stream order: AddMSODrawingGroupData fills FBLIPs,
 * AddMSODrawingData starts shapes, AddDescribesObjectData confirms the pending shape through
 * FCurrentSpIsParsed, AddTextObjectData fills note text after FLastMSOOBJ names a note, and
 * AddCommentData finds notes in FCommentsByID. DeleteUnconfirmedShapes comes last, because it
 * clears that map.
 */
#include "XLSMsoDraw.h"

#include "XLSRecordNumbers.h"

#include "CFile.h"
#include "CFileFormat.h"
#include "XLSBase.h"
#include "XLSRects.h"

#include "LeBytes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace XLSMsoDraw {

using XLSBase::EXLSError;

namespace {

// How a picture is named in a message: its file, or "picture data".
QString pictureName(const QString &fileName)
{
    return fileName.isEmpty() ? QStringLiteral("picture data") : fileName;
}

// Record numbers of the sheet stream.
using namespace XLSRecordNumbers;
using XLSBase::MaxRecordBody;

// The class identifier of the note structure in a comment's OBJ record.
const unsigned char NoteGuid[16] = {0x38, 0x98, 0xEB, 0x79, 0x19, 0x2D, 0x92, 0x42,
                                    0xBE, 0x49, 0x77, 0x64, 0xE2, 0xC4, 0x18, 0xED};

// The first word packs the version into the low 4 bits and the instance into the upper 12, so
// version 2 with instance 0x04B gives 0x04B2. The length counts only the body after these 8 bytes.
void writeHeader(TEasyStream &s, quint16 version, quint16 instance, quint16 fbt, quint32 length)
{
    s.WriteWord(quint16((version & 0x0F) | (instance << 4)));
    s.WriteWord(fbt);
    s.WriteDWord(length);
}

// Each property entry is 6 bytes, a 2-byte id and a 4-byte value, so three properties make the
// 18-byte body used by the global option record.
void writeProp(TEasyStream &s, quint16 id, quint32 value)
{
    s.WriteWord(id);
    s.WriteDWord(value);
}

// The common part (ftCmo) that starts every OBJ record body.
void writeObjectHeader(TEasyStream &s, quint16 objectType, quint16 objectId, quint16 options)
{
    // The length 18 covers the three words written after it (6 bytes) and the 12 zero bytes.
    s.WriteWord(0x15);
    s.WriteWord(18);
    s.WriteWord(objectType);
    s.WriteWord(objectId);
    s.WriteWord(options);
    s.WriteBytes(QByteArray(12, '\0'));
}

// The size check comes before anything is written, so a refused body leaves no partial header in
// the stream; the body length must fit the 16-bit length field.
void writeRecord(TEasyStream &s, quint16 number, const QByteArray &body)
{
    // The last guard: the setters refuse what no record could hold.
    XLSBase::RequireRecordBody(number, body.size());
    s.WriteWord(number);
    s.WriteWord(quint16(body.size()));
    s.WriteBytes(body);
}

quint16 be16(const QByteArray &d, qint64 at)
{
    // Big-endian; the caller must make sure that at + 1 is inside d.
    return quint16((quint8(d[at]) << 8) | quint8(d[at + 1]));
}


// Width and height of a JPEG from its first frame header, walking the marker
// segments (markers inside segment data are never mistaken for one).
bool jpegSize(const QByteArray &d, int &width, int &height)
{
    // The first two bytes are taken to be the start marker and are not checked here.
    qint64 p = 2;  // after the start-of-image marker
    while (p + 4 <= d.size()) {
        if (quint8(d[p]) != 0xFF)
            return false;
        const quint8 marker = quint8(d[p + 1]);
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        // These markers stand alone, with no length field, so only the 2 marker bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2;
            continue;
        }
        // The segment length counts its own two bytes but not the marker, so the next marker sits
        // at p + 2 + len.
        const quint16 len = be16(d, p + 2);
        // Frame headers are the markers 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC. After the length
        // comes a precision byte at p + 4, then the height at p + 5 and the width at p + 7, which
        // is why p + 9 must lie within d.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                           marker != 0xCC;
        if (frame) {
            if (p + 9 > d.size())
                return false;
            height = be16(d, p + 5);
            width = be16(d, p + 7);
            return true;
        }
        // Reaching end-of-image or scan data without a frame means that no size can be found; a
        // length below 2 would stop p from moving past the segment.
        if (marker == 0xD9 || marker == 0xDA || len < 2)
            return false;
        p += 2 + len;
    }
    return false;
}

// Where the pixel bits of a device-independent bitmap behind a 14-byte file
// header begin: after the info header, its colour masks and its colour table.
quint32 dibBitsOffset(const QByteArray &d)
{
    constexpr qint64 fileHeader = 14;
    // With fewer than 30 bytes, or with an unknown header size, the result is 54, which is the
    // 14-byte file header plus a 40-byte info header.
    if (d.size() < fileHeader + 16)
        return 54;
    LeBytes::TLeReader r(d);
    const quint32 infoSize = r.U32At(fileHeader);
    if (infoSize == 12) {  // the old core header: 3-byte colour entries
        const int bits = r.U16At(fileHeader + 10);
        // A core header keeps the bit count at its offset 10, and its colour entries are 3 bytes
        // each. For 8 bits: 14 + 12 + (3 << 8) = 794.
        return quint32(fileHeader + 12 + (bits <= 8 ? 3 << bits : 0));
    }
    if (infoSize < 40 || d.size() < fileHeader + 40)
        return 54;
    const int bits = r.U16At(fileHeader + 14);
    const quint32 compression = r.U32At(fileHeader + 16);
    const quint32 used = r.U32At(fileHeader + 32);
    // A used-colour count of 0 means a full table for 8 bits or fewer. With a 40-byte header, 8
    // bits, no compression and 0 used colours: 14 + 40 + 0 + 4 × 256 = 1078.
    const quint32 colours = used != 0 ? std::min<quint32>(used, 256) : (bits <= 8 ? 1u << bits : 0);
    quint32 masks = 0;
    // Masks are added only after a 40-byte header, because larger headers hold them inside:
    // compression 3 adds three 4-byte masks and compression 6 adds four.
    if (infoSize == 40 && compression == 3)
        masks = 12;
    else if (infoSize == 40 && compression == 6)
        masks = 16;
    return quint32(fileHeader) + infoSize + masks + 4 * colours;
}

// The content length of a comment's shape container: shape, properties,
// anchor, client data, and the text box record that follows in its own
// MSODRAWING record.
constexpr quint32 CommentContentLength = 16 + (8 + 54) + 26 + 8 + 8;

QByteArray imageNameBytes(const TMSOBLIP *blip)
{
    // The name bytes are followed by two zero bytes; this total length is what the shape's
    // property 0xC105 records and what its content length counts.
    QByteArray name = XLSBase::WideToBytes(blip ? blip->FileName : QString());
    name.append(2, '\0');
    return name;
}

}  // namespace

// ------------------------------------------------------------ conversions

int ColumnOffsetToPixels(int offset, int widthPx)
{
    // Column offsets are in 1024ths of the column width, and row offsets are in 256ths of the row
    // height. An offset of 512 in a 64-pixel column gives 32 pixels.
    return int(std::lround(double(offset) * widthPx / 1024.0));
}

int RowOffsetToPixels(int offset, int heightPx)
{
    return int(std::lround(double(offset) * heightPx / 256.0));
}

int PixelsToColumnOffset(int pixels, int widthPx)
{
    // A width of zero gives 0 instead of dividing by zero. 10 pixels of a 20-pixel row gives
    // lround(10 × 256 / 20) = 128.
    return widthPx == 0 ? 0 : int(std::lround(double(pixels) * 1024.0 / widthPx));
}

int PixelsToRowOffset(int pixels, int heightPx)
{
    return heightPx == 0 ? 0 : int(std::lround(double(pixels) * 256.0 / heightPx));
}

QString NoteCellName(int row, int column)
{
    // Row and column are 0-based and are shown 1-based, so row 0 gives a name ending in "1"; a
    // column outside the valid range falls back to the numeric form.
    if (XLSBase::IsValidColumn(column))
        return XLSRects::ColumnToLetters(column) + QString::number(row + 1);
    return QStringLiteral("row %1, column %2").arg(QString::number(row + 1), QString::number(column + 1));
}

quint8 DetectBLIPType(const QByteArray &head)
{
    // Recognises the 10-byte prefix that ParseBSE puts before stored metafiles: eight 0xFF bytes,
    // the kind (2 or 3), then 0xFF. The kind byte is returned as the type.
    if (head.size() >= 10) {
        bool marker = true;
        for (int i = 0; i < 8; ++i)
            marker = marker && quint8(head[i]) == 0xFF;
        if (marker && quint8(head[9]) == 0xFF && (head[8] == 2 || head[8] == 3))
            return quint8(head[8]);
    }
    if (head.mid(1, 3) == "PNG")
        return msoblipPNG;
    // JFIF files and the equally common Exif ones both begin with the
    // start-of-image marker.
    if (head.mid(6, 4) == "JFIF" || head.startsWith("\xFF\xD8\xFF"))
        return msoblipJPEG;
    if (head.startsWith("BM"))
        return msoblipDIB;
    return msoblipERROR;
}

void SaveBLIPDataToFile(const QByteArray &data, const QString &fileName, quint8 kind)
{
    QByteArray out;
    // Metafile data must be at least 52 bytes; its first 52 are dropped. EMF output gets a fixed
    // 10-byte prefix before the remaining bytes.
    if (kind == msoblipEMF || kind == msoblipWMF) {
        if (data.size() < 52)
            throw EXLSError(XLSBase::EXLS_INVALIDDRAWING);
        if (kind == msoblipEMF)
            out.append("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);
        out.append(data.mid(52));
    } else if (kind == msoblipDIB) {
        // The file header: the file size, and where the bits begin (54 only
        // for a plain info header without a colour table).
        out = data;
        // Data from AddBLIPData lost its file header, and ParseBSE puts back "BM" and zeros. This
        // fills the file size at bytes 2–5 and the bits offset at bytes 10–13, little-endian, one
        // byte at a time.
        if (out.size() >= 14) {
            const quint32 size = quint32(out.size());
            const quint32 bits = dibBitsOffset(out);
            for (int i = 0; i < 4; ++i) {
                out[2 + i] = char((size >> (8 * i)) & 0xFF);
                out[10 + i] = char((bits >> (8 * i)) & 0xFF);
            }
        }
    } else {
        out = data;
    }
    // QSaveFile replaces the target only on commit, so any failed step throws and leaves an
    // existing file untouched.
    CFile::RequireSaveTarget(fileName, CFile::ECFILE_CREATE_DOCFILE);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || !LeBytes::WriteAll(f, out) || !f.flush() || !f.commit())
        throw XLSBase::EXLSError::CreateFmt(
            XLSBase::EXLS_FILEIO,
            QStringLiteral("Can not write the picture file %1: %2").arg(fileName, f.errorString()));
}

// -------------------------------------------------------------- shape map

void TMSOShapeMap::AddShape(TMSOShape *AShape)
{
    // Sheets between the old size and this one get empty clusters. The SPID is sheet × 1024 + 1024
    // + n, where n is the 1-based position in the sheet's list. The third shape of sheet 0 gets
    // 1027, and the first shape of sheet 2 gets 3073. The ObjectID given by AddShape* is replaced
    // by n.
    const int sheet = AShape->SheetIndex;
    if (sheet >= int(FSheetClusters.size()))
        FSheetClusters.resize(size_t(sheet) + 1);
    auto &list = FSheetClusters[size_t(sheet)];
    list.push_back(AShape);
    const int n = int(list.size());
    AShape->SPID = quint32(sheet) * 1024 + 1024 + quint32(n);
    AShape->ObjectID = n;
    if (AShape->SPID > FMaxSPID)
        FMaxSPID = AShape->SPID;
    if (sheet > FMaxSheetIndex)
        FMaxSheetIndex = sheet;
}

quint32 TMSOShapeMap::LastSPID(int sheet) const
{
    const auto &list = SheetShapes(sheet);
    // Same formula as AddShape for the sheet's last shape; an empty sheet gives 0.
    return list.empty() ? 0 : quint32(list.size()) + quint32(sheet) * 1024 + 1024;
}

const std::vector<TMSOShape *> &TMSOShapeMap::SheetShapes(int sheet) const
{
    // A static empty list keeps the returned reference valid for a sheet outside the range.
    static const std::vector<TMSOShape *> none;
    if (sheet < 0 || sheet >= int(FSheetClusters.size()))
        return none;
    return FSheetClusters[size_t(sheet)];
}

int TMSOShapeMap::ClustersCount() const
{
    int n = 0;
    for (const auto &c : FSheetClusters)
        n += c.empty() ? 0 : 1;
    return n;
}

void TMSOShapeMap::Clear()
{
    FSheetClusters.clear();
    FMaxSPID = 0;
    // -1 makes the cluster loop in WriteMSODataGlobal write nothing.
    FMaxSheetIndex = -1;
}

// ---------------------------------------------------------------- TMSOData

void TMSOData::AddBLIPData(const QString &AFileName, const TEasyStream *AImageData, int &BLIPID,
                           int &OriginalWidthPx, int &OriginalHeightPx)
{
    QByteArray src;
    // A non-empty file name wins over AImageData. With neither, src stays empty, no type is
    // detected, and the call throws.
    if (!AFileName.isEmpty()) {
        QFile f(AFileName);
        if (!f.open(QIODevice::ReadOnly))
            throw XLSBase::EXLSError::CreateFmt(
                XLSBase::EXLS_FILEIO,
                QStringLiteral("Can not open the picture file %1: %2").arg(AFileName, f.errorString()));
        src = f.readAll();
    } else if (AImageData) {
        src = AImageData->Data();
    }
    const quint8 kind = DetectBLIPType(src.left(10));
    if (kind == msoblipERROR)
        throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_BADPICTURE, pictureName(AFileName));

    QByteArray data;
    int width = 1;
    int height = 1;
    switch (kind) {
    case msoblipPNG:
        if (src.size() < 24)
            throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_BADPICTURE, pictureName(AFileName));
        // The PNG header stores width and height as 32-bit big-endian values at 16 and 20; only
        // their low 16 bits, at 18 and 22, are read.
        width = be16(src, 18);
        height = be16(src, 22);
        data = src;
        break;
    case msoblipDIB:
        // 26 bytes are the 14-byte file header plus the first 12 of the info header. The picture
        // is kept without the file header, and width and height are made positive because the
        // height may be negative.
        if (src.size() < 26)
            throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_BADPICTURE, pictureName(AFileName));
        data = src.mid(14);
        width = std::abs(qint32(LeBytes::TLeReader(data).U32At(4)));
        height = std::abs(qint32(LeBytes::TLeReader(data).U32At(8)));
        break;
    case msoblipJPEG:
        if (!jpegSize(src, width, height))
            throw XLSBase::EXLSError::CreateFmt(XLSBase::EXLS_BADPICTURE, pictureName(AFileName));
        data = src;
        break;
    default:  // metafiles keep their stored form
        data = src;
        break;
    }

    // An existing picture is reused when the file name matches, or, for unnamed data, when another
    // unnamed picture has the same bytes. Its index and stored size are returned, and nothing new
    // is added.
    for (size_t i = 0; i < FBLIPs.size(); ++i) {
        const TMSOBLIP *b = FBLIPs[i].get();
        const bool same = !AFileName.isEmpty()
                              ? b->FileName == AFileName
                              : b->FileName.isEmpty() && b->ImageData().Data() == data;
        if (same) {
            BLIPID = int(i);
            OriginalWidthPx = b->OriginalWidthPx;
            OriginalHeightPx = b->OriginalHeightPx;
            return;
        }
    }
    auto blip = std::make_unique<TMSOBLIP>();
    blip->FileName = AFileName;
    blip->BLIPType = kind;
    blip->OriginalWidthPx = width;
    blip->OriginalHeightPx = height;
    blip->ImageData().LoadFromBytes(data);
    // BLIPID is the 0-based index in FBLIPs; a shape's property 0x4104 stores it plus one.
    blip->BLIPID = int(FBLIPs.size());
    FBLIPs.push_back(std::move(blip));
    BLIPID = int(FBLIPs.size()) - 1;
    OriginalWidthPx = width;
    OriginalHeightPx = height;
}

void TMSOData::AddShapeImage(int ASheetIndex, int BLIPID, const TMSOClientAnchor &AAnchor)
{
    auto shape = std::make_unique<TMSOShapeImage>();
    shape->SheetIndex = ASheetIndex;
    shape->BLIPID = BLIPID;
    shape->Anchor = AAnchor;
    // This ObjectID lasts only until PrepareWriteMSOData, where AddShape replaces it. The
    // reference count, written into the picture's store entry, grows only for a valid picture
    // index.
    shape->ObjectID = int(FShapes.size());
    if (BLIPID >= 0 && BLIPID < BLIPCount())
        ++FBLIPs[size_t(BLIPID)]->RefCount;
    FShapes.push_back(std::move(shape));
}

void TMSOData::AddShapeComment(int ASheetIndex, int LinkedToRow, int LinkedToColumn,
                               const QString &Text, const QString &Author,
                               const QByteArray &RichFormat, const TMSOClientAnchor &AAnchor,
                               bool AShown)
{
    auto shape = std::make_unique<TMSOShapeComment>();
    shape->SheetIndex = ASheetIndex;
    shape->LinkedToRow = LinkedToRow;
    shape->LinkedToColumn = LinkedToColumn;
    shape->Text = Text;
    shape->Author = Author;
    shape->RichFormat = RichFormat;
    shape->Anchor = AAnchor;
    shape->Shown = AShown;
    shape->ObjectID = int(FShapes.size());
    FShapes.push_back(std::move(shape));
}

void TMSOData::PrepareWriteMSOData()
{
    // The map is rebuilt from FShapes each time, so the SPIDs and object numbers follow the
    // current shape order.
    FShapeMap.Clear();
    for (auto &s : FShapes)
        FShapeMap.AddShape(s.get());
}

void TMSOData::WriteMSODataGlobal(TEasyStream &AStream) const
{
    // With no shapes nothing is written, even when pictures are stored.
    if (FShapes.empty())
        return;
    const int clusters = FShapeMap.ClustersCount();

    // The picture store, built first for its length.
    TEasyStream store;
    for (const auto &b : FBLIPs) {
        const qint64 dataSize = b->ImageData().Size();
        const bool metafile = b->BLIPType == msoblipEMF || b->BLIPType == msoblipWMF;
        // For bitmaps the picture record holds 16 zero bytes, one 0xFF byte and the data, and its
        // 8-byte header is also counted, so data + 25. Metafiles add only that header: data + 8. A
        // 1000-byte PNG gives blipSize 1025 and a store entry length of 36 + 1025 = 1061.
        const quint32 blipSize = quint32(dataSize + (metafile ? 8 : 25));
        writeHeader(store, 2, b->BLIPType, 0xF007, 36 + blipSize);
        // These fields add up to the 36 bytes counted in the entry length: 1 + 1 + 16 + 2 + 4 × 4.
        store.WriteByte(b->BLIPType);
        store.WriteByte(b->BLIPType);
        store.WriteBytes(QByteArray(16, '\0'));
        store.WriteWord(0x00FF);
        store.WriteDWord(blipSize);
        store.WriteDWord(quint32(b->RefCount));
        store.WriteDWord(0);
        store.WriteDWord(0);
        quint16 instance = 0;
        switch (b->BLIPType) {
        case msoblipEMF: instance = 0x3D4; break;
        case msoblipWMF: instance = 0x216; break;
        case msoblipJPEG: instance = 0x46A; break;
        case msoblipPNG: instance = 0x6E0; break;
        default: instance = 0x7A8; break;
        }
        // The record type is 0xF018 plus the picture type, and its length leaves out its own
        // 8-byte header.
        writeHeader(store, 0, instance, quint16(0xF018 + b->BLIPType), blipSize - 8);
        if (!metafile) {
            store.WriteBytes(QByteArray(16, '\0'));
            store.WriteByte(0xFF);
        }
        store.WriteBytes(b->ImageData().Data());
    }

    // The total is the group record, the store container if there are pictures, the 3-property
    // option record (8 + 18) and the 4-value record (8 + 16). For two sheets with shapes and no
    // pictures: dggLength 32 and total 40 + 0 + 26 + 24 = 90.
    const quint32 dggLength = 16 + 8 * quint32(clusters);
    const quint32 storeLength = FBLIPs.empty() ? 0 : quint32(8 + store.Size());
    const quint32 total = (8 + dggLength) + storeLength + (8 + 18) + (8 + 16);

    writeHeader(AStream, 15, 0, 0xF000, total);
    writeHeader(AStream, 0, 0, 0xF006, dggLength);
    AStream.WriteDWord(FShapeMap.MaxSPID());
    AStream.WriteDWord(quint32(clusters) + 1);
    AStream.WriteDWord(quint32(clusters + ShapesCount()));
    AStream.WriteDWord(1);
    // One pair per sheet with shapes, in sheet order: sheet + 1 and shape count + 1. This matches
    // the 8 × clusters bytes counted in dggLength.
    for (int sheet = 0; sheet <= FShapeMap.MaxSheetIndex(); ++sheet) {
        const auto &list = FShapeMap.SheetShapes(sheet);
        if (list.empty())
            continue;
        AStream.WriteDWord(quint32(sheet) + 1);
        AStream.WriteDWord(quint32(list.size()) + 1);
    }
    if (!FBLIPs.empty()) {
        // The store container's instance is the number of pictures.
        writeHeader(AStream, 15, quint16(FBLIPs.size()), 0xF001, quint32(store.Size()));
        AStream.WriteBytes(store.Data());
    }
    writeHeader(AStream, 3, 3, 0xF00B, 18);
    writeProp(AStream, 0x00BF, 0x00080008);
    writeProp(AStream, 0x0181, 0x08000041);
    writeProp(AStream, 0x01C0, 0x08000040);
    writeHeader(AStream, 0, 4, 0xF11E, 16);
    AStream.WriteDWord(0x0800000D);
    AStream.WriteDWord(0x0800000C);
    AStream.WriteDWord(0x08000017);
    AStream.WriteDWord(0x100000F7);
}

void TMSOData::WriteMSODataSheet(TEasyStream &AStream, int ASheetIndex) const
{
    // One MSODRAWING record is written per shape. The first also opens the sheet's drawing and
    // group containers, whose lengths already cover every later shape, so all lengths are worked
    // out before writing.
    const auto &shapes = FShapeMap.SheetShapes(ASheetIndex);
    if (shapes.empty())
        return;

    auto imageName = [this](const TMSOShapeImage *img) {
        const TMSOBLIP *blip = img->BLIPID >= 0 && img->BLIPID < BLIPCount()
                                   ? FBLIPs[size_t(img->BLIPID)].get()
                                   : nullptr;
        return imageNameBytes(blip);
    };
    auto contentLength = [&](const TMSOShape *s) -> quint32 {
        if (auto img = dynamic_cast<const TMSOShapeImage *>(s))
            return 16 + (8 + 12 + quint32(imageName(img).size())) + 26 + 8;
        return CommentContentLength;
    };

    quint32 shapesTotal = 0;
    for (const TMSOShape *s : shapes)
        shapesTotal += 8 + contentLength(s);
    // 48 is the group shape's container header plus its group record (8 + 16) and shape record (8
    // + 8). drawingLength adds the 16-byte drawing record and the group's 8-byte header. One image
    // with content 80 gives groupLength 136 and drawingLength 160.
    const quint32 groupLength = 48 + shapesTotal;
    const quint32 drawingLength = 16 + 8 + groupLength;
    QList<const TMSOShapeComment *> comments;

    for (size_t i = 0; i < shapes.size(); ++i) {
        const TMSOShape *shape = shapes[i];
        TEasyStream d;
        if (i == 0) {
            writeHeader(d, 15, 0, 0xF002, drawingLength);
            writeHeader(d, 0, 1, 0xF008, 8);
            d.WriteDWord(quint32(ShapesCount()) + 1);
            d.WriteDWord(FShapeMap.LastSPID(ASheetIndex));
            writeHeader(d, 15, 0, 0xF003, groupLength);
            writeHeader(d, 15, 0, 0xF004, 40);
            writeHeader(d, 1, 0, 0xF009, 16);
            d.WriteBytes(QByteArray(16, '\0'));
            writeHeader(d, 2, 0, 0xF00A, 8);
            // The sheet's SPID base, (sheet + 1) × 1024, the same base AddShape uses.
            d.WriteDWord(quint32(ASheetIndex + 1) * 1024);
            d.WriteDWord(5);
        }
        writeHeader(d, 15, 0, 0xF004, contentLength(shape));
        // The anchor record is a flag word followed by eight words, 18 bytes, the same order
        // AddMSODrawingData reads back. An empty client data record follows it.
        auto writeAnchor = [&d, shape] {
            writeHeader(d, 0, 0, 0xF010, 18);
            const TMSOClientAnchor &a = shape->Anchor;
            d.WriteWord(2);
            for (qint32 v : {a.ColumnFrom, a.ColumnFromAddition, a.RowFrom, a.RowFromAddition,
                             a.ColumnTo, a.ColumnToAddition, a.RowTo, a.RowToAddition})
                d.WriteWord(quint16(v));
            writeHeader(d, 0, 0, 0xF011, 0);
        };

        if (auto img = dynamic_cast<const TMSOShapeImage *>(shape)) {
            const QByteArray name = imageName(img);
            // Instance 0x04B is what AddMSODrawingData reads back as an image shape. The picture
            // property holds BLIPID + 1, and DeleteUnconfirmedShapes turns it back into an index
            // by subtracting one.
            writeHeader(d, 2, 0x04B, 0xF00A, 8);
            d.WriteDWord(shape->SPID);
            d.WriteDWord(0x0A00);
            writeHeader(d, 3, 2, 0xF00B, 12 + quint32(name.size()));
            writeProp(d, 0x4104, quint32(img->BLIPID + 1));
            writeProp(d, 0xC105, quint32(name.size()));
            d.WriteBytes(name);
            writeAnchor();
            writeRecord(AStream, rnMSODRAWING, d.Data());

            TEasyStream obj;
            // Object type 8 is one of the two types AddDescribesObjectData accepts; the other, 25,
            // is written for notes.
            writeObjectHeader(obj, 8, quint16(shape->ObjectID), 0x6011);
            obj.WriteWord(0x07);
            obj.WriteWord(2);
            obj.WriteWord(0xFFFF);
            obj.WriteWord(0x08);
            obj.WriteWord(2);
            obj.WriteWord(0x0001);
            obj.WriteDWord(0);
            writeRecord(AStream, rnOBJ, obj.Data());
            continue;
        }

        // Every shape that is not an image is written as a note here.
        auto note = static_cast<const TMSOShapeComment *>(shape);
        comments.append(note);
        writeHeader(d, 2, 0x0CA, 0xF00A, 8);
        d.WriteDWord(shape->SPID);
        d.WriteDWord(0x0A00);
        writeHeader(d, 3, 9, 0xF00B, 54);
        writeProp(d, 0x0080, 0x00ED1AE8);
        writeProp(d, 0x00BF, 0x00080008);
        writeProp(d, 0x0158, 0);
        writeProp(d, 0x0181, 0x08000050);
        writeProp(d, 0x0183, 0x08000050);
        writeProp(d, 0x01BF, 0x00110010);
        writeProp(d, 0x0201, 0);
        writeProp(d, 0x023F, 0x00030003);
        // The box's hidden flag (0x0002) is set unless the note is shown.
        writeProp(d, 0x03BF, note->Shown ? 0x000A0000 : 0x000A0002);
        writeAnchor();
        writeRecord(AStream, rnMSODRAWING, d.Data());

        TEasyStream obj;
        writeObjectHeader(obj, 25, quint16(shape->ObjectID), 0x4011);
        // The note sub-record is 22 bytes: the 16-byte identifier and 6 more bytes.
        obj.WriteWord(0x0D);
        obj.WriteWord(22);
        obj.WriteBytes(NoteGuid, 16);
        obj.WriteBytes(QByteArray("\x00\x00\x10\x00\x00\x00", 6));
        obj.WriteDWord(0);
        writeRecord(AStream, rnOBJ, obj.Data());

        TEasyStream textBox;
        // This empty text box record is the extra 8 bytes counted in CommentContentLength.
        writeHeader(textBox, 0, 0, 0xF00D, 0);
        writeRecord(AStream, rnMSODRAWING, textBox.Data());

        // A text needs its formatting runs; without any, one run of the
        // default font covers it.
        QByteArray runs = note->RichFormat;
        // The default block for a two-character text is 4 + 4 + 2 + 6 = 16 bytes, with the text
        // length in its third field.
        if (!note->Text.isEmpty() && runs.isEmpty()) {
            TEasyStream r;
            r.WriteDWord(0);
            r.WriteDWord(0);
            r.WriteWord(quint16(note->Text.size()));
            r.WriteBytes(QByteArray(6, '\0'));
            runs = r.Data();
        }
        TEasyStream txo;
        txo.WriteWord(0x0212);
        txo.WriteWord(0);
        txo.WriteBytes(QByteArray(6, '\0'));
        // The text length is in characters and the runs length is in bytes.
        txo.WriteWord(quint16(note->Text.size()));
        txo.WriteWord(quint16(runs.size()));
        txo.WriteDWord(0);
        writeRecord(AStream, rnTXO, txo.Data());
        if (!note->Text.isEmpty()) {
            // Long texts continue over several records, each beginning with
            // the flag byte and holding whole characters.
            const QByteArray text = XLSBase::WideToBytes(note->Text);
            for (qint64 at = 0; at < text.size();) {
                // One body byte is kept for the flag, and rounding down to even never splits a
                // two-byte character. A 3-character text gives 6 bytes, which go out in one 7-byte
                // record.
                const qint64 piece = qMin<qint64>(text.size() - at, (MaxRecordBody - 1) & ~1);
                writeRecord(AStream, rnCONTINUE, QByteArray(1, '\x01') + text.mid(at, piece));
                at += piece;
            }
            // The runs follow the text in their own record; an empty text writes neither.
            writeRecord(AStream, rnCONTINUE, runs);
        }
    }

    // NOTE records come after all the sheet's shapes. Each links a cell to the ObjectID that
    // AddShape gave the box, which is what AddCommentData looks up.
    for (const TMSOShapeComment *note : comments) {
        TEasyStream n;
        n.WriteWord(quint16(note->LinkedToRow));
        n.WriteWord(quint16(note->LinkedToColumn));
        n.WriteWord(note->Shown ? 0x0002 : 0);
        n.WriteWord(quint16(note->ObjectID));
        // The author length is in characters; flag 0x01 marks two-byte characters, so
        // AddCommentData reads back 2 × length bytes.
        n.WriteWord(quint16(note->Author.size()));
        n.WriteByte(0x01);
        n.WriteBytes(XLSBase::WideToBytes(note->Author));
        n.WriteByte(0);  // one unused byte closes the record
        writeRecord(AStream, rnNOTE, n.Data());
    }
}

// ----------------------------------------------------------------- reading

bool TMSOData::ReadHeader(TEasyStream &s)
{
    quint16 verInst = 0;
    // The inverse of writeHeader: 8 bytes are needed, then the version comes from the low 4 bits
    // and the instance from the upper 12.
    if (s.ReadableSize() < 8 || !s.ReadWord(verInst) || !s.ReadWord(FRecord.FBT) ||
        !s.ReadDWord(FRecord.Length))
        return false;
    FRecord.Version = verInst & 0x0F;
    FRecord.Instance = verInst >> 4;
    return true;
}

void TMSOData::ParseBSE(TEasyStream &s)
{
    // The end comes from the header, and the position is set to it at the end whatever was read,
    // so a short or odd entry cannot shift the next record.
    const qint64 end = s.Position() + FRecord.Length;
    const quint16 kind = FRecord.Instance;
    quint32 size = 0;
    quint8 nameLength = 0;
    // The skips walk the same 36-byte layout that WriteMSODataGlobal writes: the size at offset 20
    // and the name length at 33. A name takes 2 × length + 2 bytes.
    s.SkipBytes(20);
    s.ReadDWord(size);
    s.SkipBytes(9);
    s.ReadByte(nameLength);
    s.SkipBytes(2);
    if (nameLength > 0)
        s.SkipBytes(2 * qint64(nameLength) + 2);
    auto blip = std::make_unique<TMSOBLIP>();
    blip->BLIPType = quint8(kind);
    const bool metafile = kind == msoblipEMF || kind == msoblipWMF;
    if (size == 0) {
        // A size of 0 marks an empty entry; DeleteUnconfirmedShapes drops image shapes that point
        // at one.
        blip->IsEmpty = true;
    } else {
        // Skips the picture record's 8-byte header and, for bitmaps, its 17 further bytes,
        // mirroring the write side.
        s.SkipBytes(metafile ? 8 : 25);
        // The data runs to the entry's end or the stream's end, whichever is first, and is never
        // negative.
        const qint64 dataSize = qMax<qint64>(0, qMin<qint64>(end, s.Size()) - s.Position());
        QByteArray data;
        s.ReadString(data, dataSize);
        QByteArray head;
        // Metafiles get the 10-byte prefix that DetectBLIPType recognises. DIBs get a 14-byte
        // header of "BM" and zeros, whose size and offset fields SaveBLIPDataToFile fills in.
        if (metafile) {
            head = QByteArray(8, '\xFF');
            head.append(char(kind));
            head.append('\xFF');
        } else if (kind == msoblipDIB) {
            head = QByteArray("BM") + QByteArray(12, '\0');
        }
        blip->ImageData().LoadFromBytes(head + data);
    }
    blip->BLIPID = int(FBLIPs.size());
    FBLIPs.push_back(std::move(blip));
    s.SetPosition(end);
}

void TMSOData::AddMSODrawingGroupData(const QByteArray &AData)
{
    TEasyStream s(AData);
    // A container is entered by reading on after its header without skipping its length, so its
    // children come next; a header needs at least 8 bytes.
    while (s.ReadableSize() > 7 && ReadHeader(s)) {
        if (FRecord.FBT >= 0xF000 && FRecord.FBT <= 0xF005)
            continue;  // enter the container
        if (FRecord.FBT == 0xF007)
            ParseBSE(s);
        else
            s.SkipBytes(FRecord.Length);
    }
}

void TMSOData::AddMSODrawingData(int ASheetIndex, const QByteArray &AData)
{
    // Each shape record starts a new shape with ObjectID -1, which stays so until an OBJ record
    // confirms it.
    FCurrentSheetIndex = ASheetIndex;
    TEasyStream s(AData);
    while (s.ReadableSize() > 7 && ReadHeader(s)) {
        const qint64 next = s.Position() + FRecord.Length;
        if (FRecord.FBT >= 0xF000 && FRecord.FBT <= 0xF005)
            continue;
        if (FRecord.FBT == 0xF00A) {
            std::unique_ptr<TMSOShape> shape;
            // These instances match what WriteMSODataSheet writes for notes and images; any other
            // instance gives a plain TMSOShape, which DeleteUnconfirmedShapes later removes.
            if (FRecord.Instance == 0x0CA) {
                auto note = std::make_unique<TMSOShapeComment>();
                note->LinkedToRow = -1;
                shape = std::move(note);
            } else if (FRecord.Instance == 0x04B)
                shape = std::make_unique<TMSOShapeImage>();
            else
                shape = std::make_unique<TMSOShape>();
            shape->SheetIndex = ASheetIndex;
            shape->ObjectID = -1;
            quint32 spid = 0;
            if (s.ReadDWord(spid))
                shape->SPID = spid;
            FShapes.push_back(std::move(shape));
            FCurrentSpIsParsed = true;
        } else if (FRecord.FBT == 0xF00B && FCurrentSpIsParsed) {
            auto img = dynamic_cast<TMSOShapeImage *>(FShapes.back().get());
            // Only image shapes read properties. The instance is the number of 6-byte entries, and
            // data after them is skipped by SetPosition(next).
            for (quint32 i = 0; img && i < FRecord.Instance; ++i) {
                quint16 id = 0;
                quint32 value = 0;
                if (!s.ReadWord(id) || !s.ReadDWord(value))
                    break;
                // The picture's number in the store. Some writers leave out
                // the flag (0x4000) that marks the value as such a number;
                // for this property it can be nothing else.
                if ((id & 0x3FFF) == 0x0104 && !(id & 0x8000))
                    img->BLIPID = int(value);
            }
        } else if (FRecord.FBT == 0xF010) {
            // An anchor with no shape begun before it is invalid.
            if (FShapes.empty() || !FCurrentSpIsParsed)
                throw EXLSError(XLSBase::EXLS_INVALIDDRAWING);
            quint16 v[9];
            // Nine words are needed. The first is a flag word that is not kept; the other eight
            // fill the anchor in the order writeAnchor uses.
            bool whole = FRecord.Length >= 18;
            for (quint16 &w : v)
                whole = whole && s.ReadWord(w);
            // A shape whose place cannot be read is left out, and no OBJ
            // record after it describes another.
            if (!whole) {
                FShapes.pop_back();
                FCurrentSpIsParsed = false;
                throw EXLSError(XLSBase::EXLS_INVALIDDRAWING);
            }
            FShapes.back()->Anchor = {v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
        }
        s.SetPosition(next);
    }
}

void TMSOData::AddDescribesObjectData(const QByteArray &AData)
{
    TEasyStream s(AData);
    quint16 type = 0;
    quint16 length = 0;
    // OBJ sub-records are type and length pairs. Only the 0x15 one is read, and type 0 ends the
    // list.
    while (s.ReadWord(type) && s.ReadWord(length)) {
        const qint64 next = s.Position() + length;
        if (type == 0x15) {
            quint16 objType = 0;
            quint16 id = 0;
            s.ReadWord(objType);
            s.ReadWord(id);
            // An OBJ describes the shape begun before it, once; a shape of
            // another type stays unconfirmed and is left out.
            FLastMSOOBJ = FCurrentSpIsParsed ? objType : -1;
            if (FCurrentSpIsParsed && (objType == 25 || objType == 8)) {
                TMSOShape *shape = FShapes.back().get();
                shape->ObjectID = id;
                if (auto note = dynamic_cast<TMSOShapeComment *>(shape); note && objType == 25)
                    FCommentsByID.insert(quint64(quint32(note->SheetIndex)) << 32 | id, note);
            }
            // Cleared after every 0x15 sub-record, so a later OBJ cannot confirm the same shape
            // again.
            FCurrentSpIsParsed = false;
        }
        if (type == 0)
            break;
        s.SetPosition(next);
    }
}

void TMSOData::AddTextObjectData(const QByteArray &AData, int ANumber)
{
    // Acts only when the last OBJ was a note and the last shape is a note.
    if (FLastMSOOBJ != 25 || FShapes.empty())
        return;
    auto note = dynamic_cast<TMSOShapeComment *>(FShapes.back().get());
    if (!note)
        return;
    // Data number 1 holds the text after a flag byte whose bit 0 marks two-byte characters. Any
    // other number replaces RichFormat with that data.
    if (ANumber == 1) {
        if (AData.isEmpty())
            return;
        const QByteArray chars = AData.mid(1);
        note->Text = AData[0] & 1 ? XLSBase::BytesToWide(chars) : QString::fromLatin1(chars);
    } else {
        note->RichFormat = AData;
    }
}

TMSOShapeComment *TMSOData::CommentByObjectID(int sheet, int objectID) const
{
    // Uses the same sheet and id key as AddDescribesObjectData; an unknown pair gives nullptr.
    return FCommentsByID.value(quint64(quint32(sheet)) << 32 | quint32(objectID), nullptr);
}

void TMSOData::AddCommentData(int ASheetIndex, const QByteArray &AData)
{
    // Four words and the author length word make the 10 bytes; the author is read only when its
    // length and flag can be read.
    if (AData.size() < 10)
        throw EXLSError(XLSBase::EXLS_INVALIDDRAWING);
    TEasyStream s(AData);
    quint16 row = 0, column = 0, options = 0, id = 0, length = 0;
    quint8 flag = 0;
    s.ReadWord(row);
    s.ReadWord(column);
    s.ReadWord(options);
    s.ReadWord(id);
    TMSOShapeComment *note = CommentByObjectID(ASheetIndex, id);
    // A NOTE that names no registered note box throws, and no note is changed.
    if (!note)
        throw EXLSError::CreateWithText(
            XLSBase::EXLS_INVALIDDRAWING,
            QStringLiteral("The note on %1 names object %2, which is no note box of the sheet; the "
                           "note is left out.")
                .arg(NoteCellName(row, column), QString::number(id)));
    note->LinkedToRow = row;
    note->LinkedToColumn = column;
    // Bit 0x0002 is the shown flag, as WriteMSODataSheet writes it.
    note->Shown = options & 0x0002;
    if (s.ReadWord(length) && s.ReadByte(flag)) {
        QByteArray chars;
        // The length is in characters: 2 bytes each when bit 0 of the flag is set, else 1.
        s.ReadString(chars, flag & 1 ? 2 * qint64(length) : length);
        note->Author = flag & 1 ? XLSBase::BytesToWide(chars) : QString::fromLatin1(chars);
    }
}

void TMSOData::DeleteUnconfirmedShapes()
{
    // The map holds pointers into FShapes, which the erase below may free, so it is emptied first;
    // notes can no longer be found afterwards. Shapes with ObjectID -1 are removed, and so are
    // images whose 1-based picture number is 0, beyond the count, or names an empty entry (BLIPID
    // 1 checks FBLIPs[0]). Any shape that is neither image nor note is removed too.
    FCommentsByID.clear();
    std::erase_if(FShapes, [this](const std::unique_ptr<TMSOShape> &s) {
        if (s->ObjectID == -1)
            return true;
        if (auto img = dynamic_cast<const TMSOShapeImage *>(s.get()))
            return img->BLIPID <= 0 || img->BLIPID > BLIPCount() ||
                   FBLIPs[size_t(img->BLIPID - 1)]->IsEmpty;
        return dynamic_cast<const TMSOShapeComment *>(s.get()) == nullptr;
    });
}

}  // namespace XLSMsoDraw
