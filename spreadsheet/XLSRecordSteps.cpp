#include "XLSRecordSteps.h"

#include "LeBytes.h"
#include "XLSRecordNumbers.h"

#include <algorithm>
#include <bitset>
#include <numeric>
#include <set>

namespace XLSRecordSteps {

namespace {

using namespace XLSRecordNumbers;

// The record numbers of BIFF8 below 0x0800, sorted, from the format's
// published record lists: the current enumeration of every record type of
// workbook globals, worksheets, macro and dialog sheets, charts and
// workspaces (PRINTSIZE 0x0033 of a chart among them), and the Excel 97
// list for the records of that time the newer one leaves out (EXTERNCOUNT,
// IMDATA, ADDIN, EDG, PUB, SUB, LHRECORD, LHNGRAPH, SOUND, COORDLIST, GCW,
// ADDMENU, DELMENU, RSTRING, UDDESC, TABIDCONF, XL5MODIFY, FILESHARING2).
// From 0x0800 to 0x08FF (records added later, 0x0800 to 0x08A7 and the
// Mac list records 0x08C1 to 0x08CA) and from 0x1000 to 0x10FF (chart
// records, 0x1001 to 0x1068) every number counts as one, so that a later
// record of those kinds is no damage either. Numbers the table held before
// it was checked against those lists, and that neither list names (0x00F3,
// 0x00FA, 0x0101, 0x0102, 0x0104 to 0x0108, 0x0155, 0x0156, 0x0166, 0x0199,
// 0x019A), stay in it: a workbook read without a word then still is, and
// all they cost is a damaged header of one of those numbers taken for a
// record.
constexpr quint16 Known[] = {
    0x0006, 0x000A, 0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015,
    0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x0022, 0x0023, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002F, 0x0031, 0x0033, 0x003C, 0x003D, 0x0040, 0x0041, 0x0042,
    0x004D, 0x0050, 0x0051, 0x0052, 0x0055, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0063, 0x007D, 0x007F, 0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086,
    0x0087, 0x0088, 0x0089, 0x008C, 0x008D, 0x0090, 0x0091, 0x0092, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x00A0, 0x00A1, 0x00A9, 0x00AB, 0x00AE,
    0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B4, 0x00B5, 0x00B6, 0x00B8, 0x00B9, 0x00BD, 0x00BE, 0x00C1,
    0x00C2, 0x00C3, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE,
    0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DC,
    0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E5, 0x00E9, 0x00EA, 0x00EB, 0x00EC,
    0x00ED, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9,
    0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106,
    0x0107, 0x0108, 0x0122, 0x0137, 0x0138, 0x013B, 0x013D, 0x013E, 0x013F, 0x0140, 0x014A, 0x014B,
    0x014D, 0x014E, 0x014F, 0x0150, 0x0151, 0x0152, 0x0153, 0x0154, 0x0155, 0x0156, 0x015F, 0x0160,
    0x0161, 0x0162, 0x0166, 0x0191, 0x0192, 0x0193, 0x0194, 0x0195, 0x0196, 0x0197, 0x0198, 0x0199,
    0x019A, 0x01A5, 0x01A9, 0x01AA, 0x01AB, 0x01AC, 0x01AD, 0x01AE, 0x01AF, 0x01B0, 0x01B1, 0x01B2,
    0x01B5, 0x01B6, 0x01B7, 0x01B8, 0x01B9, 0x01BA, 0x01BB, 0x01BC, 0x01BD, 0x01BE, 0x01C0, 0x01C1,
    0x01C2, 0x0200, 0x0201, 0x0203, 0x0204, 0x0205, 0x0207, 0x0208, 0x020B, 0x0221, 0x0225, 0x0236,
    0x023E, 0x027E, 0x0293, 0x0418, 0x041E, 0x043C, 0x04BC, 0x0809,
};

}  // namespace

bool KnownRecordNumber(quint16 num)
{
    // Asked for every record of a sheet: one bit per number below 0x1100.
    static const std::bitset<0x1100> known = [] {
        std::bitset<0x1100> bits;
        for (const quint16 n : Known)
            bits.set(n);
        for (int n = 0x0800; n <= 0x08FF; ++n)
            bits.set(size_t(n));
        for (int n = 0x1000; n <= 0x10FF; ++n)
            bits.set(size_t(n));
        return bits;
    }();
    return num < known.size() && known.test(num);
}

bool PlausibleHeader(quint16 num, quint16 size)
{
    if (size > MaxBody || !KnownRecordNumber(num))
        return false;
    switch (num) {
    case rnBLANK: return size == 6;
    case rnBOOLERR: return size == 8;
    case rnRK:
    case rnLABELSST: return size == 10;
    case rnNUMBER:
    case rnDIMENSIONS: return size == 14;
    case rnROW: return size == 16;
    case rnMULRK: return size >= 12 && (size - 6) % 6 == 0;
    case rnMULBLANK: return size >= 8 && size % 2 == 0;
    case rnFORMULA: return size >= 22;
    case rnBOF: return size >= 8 && size <= 20;
    case 0x00D7: return size >= 4 && size % 2 == 0;  // DBCELL
    default: return true;
    }
}

TRecordSteps::TRecordSteps(const QByteArray &bytes, qint64 base)
    : FBase(base), FRun(size_t(bytes.size()) + 1, 0)
{
    const qint64 n = bytes.size();
    FLastData = n;
    while (FLastData > 0 && bytes[FLastData - 1] == 0)
        --FLastData;
    LeBytes::TLeReader h(bytes);
    // From the end back, so that every record finds the run of the one
    // after it counted.
    for (qint64 x = n - 4; x >= 0; --x) {
        const quint16 num = h.U16At(x);
        const quint16 size = h.U16At(x + 2);
        quint8 run = 0;
        if (!PlausibleHeader(num, size))
            run = 0;
        else if (num == rnEOF && x + 4 >= FLastData)
            run = RunInStep;  // the substream ends here
        else if (x + 4 + size <= n)
            run = quint8(std::min(RunInStep, 1 + FRun[size_t(x + 4 + size)]));
        FRun[size_t(x)] = run;
    }
}

bool TRecordSteps::InStep(qint64 offset) const
{
    const qint64 x = offset - FBase;
    return x >= 0 && x < qint64(FRun.size()) && FRun[size_t(x)] >= RunInStep;
}

qint64 TRecordSteps::NextInStep(qint64 after) const
{
    for (qint64 x = std::max<qint64>(after - FBase + 1, 0); x < qint64(FRun.size()); ++x)
        if (FRun[size_t(x)] >= RunInStep)
            return FBase + x;
    return -1;
}

namespace {

// The BOFs that begin substreams (a chart's inside a sheet's begins none),
// following the record lengths from `from` on up to a header that can be
// no record's; appended to bofs. Returns where the walk stopped.
qint64 WalkSubstreams(qint64 from, qint64 streamSize, const THeaderAt &header, std::vector<qint64> &bofs)
{
    int depth = 0;
    qint64 at = from;
    quint16 num = 0, size = 0;
    while (at + 4 <= streamSize && header(at, num, size) && PlausibleHeader(num, size)) {
        if (num == rnBOF) {
            if (depth++ == 0)
                bofs.push_back(at);
        } else if (num == rnEOF) {
            depth = std::max(depth - 1, 0);
            // An EOF whose length lies: the next substream follows its
            // header.
            quint16 n = 0, z = 0;
            if (size != 0 && !(header(at + 4 + size, n, z) && PlausibleHeader(n, z)))
                size = 0;
        }
        at += 4 + size;
    }
    return at;
}

}  // namespace

int FirstPushedSheet(const std::vector<qint64> &said, qint64 globalsEnd)
{
    const auto first = std::min_element(said.cbegin(), said.cend());
    return first != said.cend() && *first > 0 && *first < globalsEnd ? int(first - said.cbegin()) : -1;
}

TSheetStarts FindSheetStarts(const std::vector<qint64> &said, qint64 globalsEnd, qint64 streamSize,
                             const THeaderAt &header)
{
    const size_t n = said.size();
    TSheetStarts found;
    found.Starts.assign(n, -1);
    found.How.assign(n, TSheetStarts::InSheetOrder);
    std::set<qint64> taken;
    quint16 num = 0, size = 0;
    for (size_t i = 0; i < n; ++i)
        if (said[i] >= globalsEnd && !taken.contains(said[i]) && header(said[i], num, size) && num == rnBOF) {
            found.Starts[i] = said[i];
            found.How[i] = TSheetStarts::AtOffset;
            taken.insert(said[i]);
        }
    if (taken.size() == n)
        return found;
    // The substreams the records themselves lead to: from the globals' end,
    // and where that walk stops at damage, on from the next BOF found at
    // its offset.
    std::vector<qint64> bofs;
    qint64 reached = WalkSubstreams(globalsEnd, streamSize, header, bofs);
    for (const qint64 at : taken)
        if (at >= reached)
            reached = WalkSubstreams(at, streamSize, header, bofs);
    // The first substream after `after` not taken, and before `before`.
    const auto nextSubstream = [&](qint64 after, qint64 before) -> qint64 {
        const auto it = std::upper_bound(bofs.cbegin(), bofs.cend(), after);
        return it != bofs.cend() && *it < before && !taken.contains(*it) ? *it : -1;
    };
    const auto take = [&](size_t i, qint64 at, TSheetStarts::THow how) {
        found.Starts[i] = at;
        found.How[i] = how;
        taken.insert(at);
    };
    // The sheets with an offset, in the order of their offsets: each one
    // stored after the one before. The sheet stored first may have its
    // offset in the globals, which then are longer than the offsets say.
    const int pushed = FirstPushedSheet(said, globalsEnd);
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (said[i] >= globalsEnd || int(i) == pushed)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return said[a] < said[b]; });
    // Per place in that order, the BOF of the next sheet found at its
    // offset (the sheets found on the way lie before it), else the end.
    std::vector<qint64> nextAtOffset(order.size() + 1, streamSize);
    for (size_t k = order.size(); k-- > 0;)
        nextAtOffset[k] = found.Starts[order[k]] >= 0 ? found.Starts[order[k]] : nextAtOffset[k + 1];
    // The last sheet found before, by offset: its records end where the
    // next begins, shifted as much as its own.
    qint64 afterStart = globalsEnd - 1, shift = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        if (found.Starts[i] < 0) {
            const qint64 before = nextAtOffset[k + 1];
            const qint64 shifted = said[i] + shift;
            if (std::binary_search(bofs.cbegin(), bofs.cend(), shifted) && !taken.contains(shifted))
                take(i, shifted, TSheetStarts::Shifted);
            else if (const qint64 at = nextSubstream(afterStart, before); at >= 0)
                take(i, at, TSheetStarts::AfterStoredBefore);
            else
                continue;  // found in the order of the sheets, or none
        }
        afterStart = found.Starts[i];
        shift = afterStart - said[i];
    }
    // The sheets whose offset says nothing, or led to no substream, in the
    // order of the sheets.
    for (size_t i = 0; i < n; ++i) {
        if (found.Starts[i] >= 0)
            continue;
        const qint64 at = nextSubstream(i > 0 ? found.Starts[i - 1] : globalsEnd - 1, streamSize);
        if (at < 0) {
            found.Missing = int(i);
            return found;
        }
        take(i, at, TSheetStarts::InSheetOrder);
    }
    return found;
}

std::vector<TSheetShift> SheetShifts(const std::vector<qint64> &said, const TSheetStarts &found, qint64 globalsEnd)
{
    // In the order the stream holds the sheets, a sheet found by its offset
    // but away from it, against the shift of the last sheet before it found
    // by its offset (0 after the globals). A sheet found at its offset did
    // not move and is not told, nor is one shifted as the one before it.
    const std::vector<qint64> &starts = found.Starts;
    std::vector<size_t> stored(starts.size());
    std::iota(stored.begin(), stored.end(), size_t(0));
    std::erase_if(stored, [&](size_t i) { return starts[i] < 0; });
    std::sort(stored.begin(), stored.end(), [&](size_t a, size_t b) { return starts[a] < starts[b]; });
    const int pushed = FirstPushedSheet(said, globalsEnd);
    std::vector<TSheetShift> shifts;
    qint64 learned = 0;
    for (size_t k = 0; k < stored.size(); ++k) {
        const size_t i = stored[k];
        const int before = k > 0 ? int(stored[k - 1]) : -1;
        const bool says = said[i] >= globalsEnd || int(i) == pushed;
        if (found.How[i] == TSheetStarts::InSheetOrder) {
            // Its offset led to no substream: found after the sheet before
            // it in the order of the sheets.
            if (says)
                shifts.push_back({int(i), int(i) - 1, 0, true});
            continue;
        }
        const qint64 shift = starts[i] - said[i];
        if (shift != 0 && shift != learned)
            shifts.push_back({int(i), before, shift - learned, false});
        learned = shift;
    }
    return shifts;
}

}  // namespace XLSRecordSteps
