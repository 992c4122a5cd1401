#pragma once
// What a workbook read from a file holds that this library does not keep,
// sheet by sheet: charts in a sheet, shapes that are neither pictures nor
// note boxes, pictures the drawing layer cannot place, conditional formats,
// links without a target (a text shown for a link, and no link), and
// sheets that are no worksheets (chart and module sheets, left out;
// macro sheets, kept as worksheets). A save leaves all of it out, so the
// reader tells its owner once, in the lines this gives.

#include "XLSRects.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace XLSNotHeld {

// The kind of a sheet, as its BOUNDSHEET record gives it.
enum TSheetKind : quint8 { skWorksheet = 0, skMacroSheet = 1, skChartSheet = 2, skModuleSheet = 6 };

class TNotHeld {
public:
    void SetSheetKind(int sheet, quint8 kind);
    // A chart or module sheet: nothing of it is read, and the workbook
    // leaves it out.
    bool LeftOut(int sheet) const;
    bool Empty() const;

    void AddChart(int sheet);
    void AddShape(int sheet);
    // An HLINK record with no target: its shown text alone (as LibreOffice
    // writes a link it was given no address for), which no cell link holds.
    void AddLinkWithoutTarget(int sheet);
    // Pictures the drawing layer met on a sheet and those it placed.
    void AddPictureSeen(int sheet);
    void AddPictureKept(int sheet);
    // The cell areas of a CONDFMT record's body (those a cut body holds).
    void AddConditionalFormat(int sheet, const QByteArray &body);

    // One line per sheet that holds anything, in sheet order, such as
    // sheet "Data": 2 charts, 1 shape, conditional formats on 11 cells
    // sheet "Chart1": a chart sheet, left out
    QStringList Lines(const std::function<QString(int)> &sheetName) const;

private:
    struct TSheet {
        quint8 Kind = skWorksheet;
        int Charts = 0;
        int Shapes = 0;
        int PicturesSeen = 0;
        int PicturesKept = 0;
        std::vector<XLSRects::TRangeRect> Formatted;
        int LinksWithoutTarget = 0;
    };
    TSheet &At(int sheet);
    std::vector<TSheet> FSheets;
};

// The cells the areas cover together, each counted once.
qint64 CellsCovered(std::vector<XLSRects::TRangeRect> areas);

}  // namespace XLSNotHeld
