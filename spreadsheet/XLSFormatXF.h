#pragma once
// The workbook's cell-format (XF) table and the body of the XF record.
// Cells, rows and columns refer to a format by its index in the table;
// equal formats share one index.

#include "XLSFormat.h"
#include "XLSHash.h"

#include <QByteArray>

namespace XLSFormatXF {

struct TXFData {
    quint16 FontIndex = 0;    // index in the font table
    quint16 FormatIndex = 0;  // position in the workbook's TFormatStrings
    XLSFormat::TCellHAlignment HAlign = XLSFormat::xlHAlignGeneral;
    XLSFormat::TCellVAlignment VAlign = XLSFormat::xlVAlignBottom;
    quint8 Rotation = 0;  // as stored in the file
    bool Wrap = false;
    XLSFormat::TXLPattern FillPattern = XLSFormat::xlPatternNone;
    XLSFormat::TXLColorIndex FgColor = XLSFormat::xlColorAutomatic;
    XLSFormat::TXLColorIndex BgColor = XLSFormat::xlColorBackground;
    bool Merge = false;
    quint8 Indent = 0;
    XLSFormat::TXLColorIndex LeftBorderColor = XLSFormat::xlColorBackground;
    XLSFormat::TXLColorIndex RightBorderColor = XLSFormat::xlColorBackground;
    XLSFormat::TXLColorIndex TopBorderColor = XLSFormat::xlColorBackground;
    XLSFormat::TXLColorIndex BottomBorderColor = XLSFormat::xlColorBackground;
    XLSFormat::TXLBorderStyle LeftBorderStyle = XLSFormat::bsNone;
    XLSFormat::TXLBorderStyle RightBorderStyle = XLSFormat::bsNone;
    XLSFormat::TXLBorderStyle TopBorderStyle = XLSFormat::bsNone;
    XLSFormat::TXLBorderStyle BottomBorderStyle = XLSFormat::bsNone;
    bool StyleXF = false;  // a style format rather than a cell format
    bool Locked = true;

    bool operator==(const TXFData &) const = default;
};

void InitDefaultXFData(TXFData &xf);
// True when nothing but font, alignment, rotation or colours differ from the
// default: no number format, wrap, merge, fill, indent or border, locked.
bool IsDefaultFormat(const TXFData &xf);

// The packed form of a format in the table, one field after the other.
QByteArray PackXFData(const TXFData &xf);
// The inverse; a record of the wrong size gives the default format.
TXFData UnpackXFData(const QByteArray &packed);

class TVirtualXFTable : public XLSHash::TVirtualRecordTable<TXFData, PackXFData, UnpackXFData> {
public:
    // Holds the default format at index 0.
    TVirtualXFTable();
    // FXFData refers to this table's own buffer: no copies.
    TVirtualXFTable(const TVirtualXFTable &) = delete;
    TVirtualXFTable &operator=(const TVirtualXFTable &) = delete;

    // Copies format i into the edit buffer and returns the buffer record to
    // be changed; an index outside the table gives the default format.
    TXFData &LoadXFToBuffer(qint64 index) { return LoadToBuffer(index); }
    // The index of the default format (the format of unformatted items).
    qint64 DefaultIndex() const { return FDefaultIndex; }
    // Finds the default format, adding it when missing, and makes its index
    // DefaultIndex (after a file was read into a cleared table).
    qint64 UpdateDefaultIndex();

    // The record being edited.
    TXFData &FXFData = FData;

private:
    QByteArray FDefaultBuffer;
    qint64 FDefaultIndex = 0;
};

// The 20-byte XF record body. The caller has already turned FontIndex into
// the file's font number and FormatIndex into the format's number.
QByteArray BuildXFRecord(const TXFData &xf);
// Reads an XF body (font and format numbers as in the file); one shorter
// than 20 bytes raises EXLSError EXLS_NOTENOUGHBUFFER.
TXFData ParseXFRecord(const QByteArray &body);

}  // namespace XLSFormatXF
