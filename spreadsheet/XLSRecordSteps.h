#pragma once
// Where the records of a workbook stream stand, judged from their headers
// alone (headers stay plain in an encrypted stream). A record whose length
// lies puts every header after it out of step: the reader uses this to
// notice that and to pick the reading up where the records run in step
// again.

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace XLSRecordSteps {

// The longest body a BIFF8 record has.
constexpr int MaxBody = 8224;

// Whether num is the number of a record of a BIFF8 workbook stream (chart
// and later records included).
bool KnownRecordNumber(quint16 num);
// Whether num and size can be the header of a record in step: a known
// number and a body no longer than a record holds, of the size its fields
// take for the cell records whose size is fixed.
bool PlausibleHeader(quint16 num, quint16 size);

// The offsets of one substream's bytes from which the records run in step:
// a plausible header whose record ends where the next plausible one
// begins, for RunInStep records on, or up to an EOF after which only zero
// bytes follow to the substream's end.
class TRecordSteps {
public:
    static constexpr int RunInStep = 8;

    // bytes are the substream's, bytes[0] at stream offset base.
    TRecordSteps(const QByteArray &bytes, qint64 base);

    bool InStep(qint64 offset) const;
    // The first offset after `after` from which the records run in step,
    // or -1.
    qint64 NextInStep(qint64 after) const;
    // Whether the substream holds only zero bytes from offset on.
    bool OnlyZerosFrom(qint64 offset) const { return offset >= FBase + FLastData; }

private:
    qint64 FBase;
    qint64 FLastData = 0;  // relative: the end of the last non-zero byte
    std::vector<quint8> FRun;  // per offset: records in step, up to RunInStep
};

// Where each sheet's substream begins, its BOUNDSHEET offsets (said, per
// sheet) matched to the BOFs of the stream by offset, never by order: a
// BOF at the offset said; else at the offset shifted as much as that of
// the sheet stored before it (whose records lost or gained bytes); else
// the first substream after that sheet's, before the next sheet's found.
// The globals are what is stored before the first sheet: when they are
// longer than the offsets say (a record of them written twice), the
// offset of the sheet with the lowest offset lies inside them, and it
// takes the first substream after them (FirstPushedSheet). Any other
// offset into the globals (some writers leave it 0) says nothing, and a
// sheet whose offset says nothing or leads to no substream (it lies past
// the end of the stream) takes the first substream after the sheet before
// it in the order of the sheets, when no other sheet has taken it.
// Starts[i] is -1 for a sheet none is found for, and Missing the first of
// them.
struct TSheetStarts {
    enum THow { AtOffset, Shifted, AfterStoredBefore, InSheetOrder };
    std::vector<qint64> Starts;
    std::vector<THow> How;
    int Missing = -1;
};
// The header at an offset of the stream: false where there is none.
using THeaderAt = std::function<bool(qint64 at, quint16 &num, quint16 &size)>;
TSheetStarts FindSheetStarts(const std::vector<qint64> &said, qint64 globalsEnd, qint64 streamSize,
                             const THeaderAt &header);
// The sheet with the lowest offset when that offset lies inside the
// globals past their beginning, else -1.
int FirstPushedSheet(const std::vector<qint64> &said, qint64 globalsEnd);

// A sheet found elsewhere than its offset says. Found by its offset, by
// other bytes than the sheet stored before it: the records stored before
// it (of sheet Before, or the globals when -1) are Bytes longer (or, below
// 0, shorter) than the BOUNDSHEET offsets say. InSheetOrder: its offset led
// to no substream, and it was found as the first substream after sheet
// Before (the globals when -1) in the order of the sheets. A sheet found at
// its offset did not move and is not listed.
struct TSheetShift {
    int Sheet = -1;
    int Before = -1;
    qint64 Bytes = 0;
    bool InSheetOrder = false;
};
std::vector<TSheetShift> SheetShifts(const std::vector<qint64> &said, const TSheetStarts &found, qint64 globalsEnd);

}  // namespace XLSRecordSteps
