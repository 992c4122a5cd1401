#include "file_comparer.h"

#include "MyFileStuffConst.h"
#include "Mykpsmall.h"
#include "file_stuff_errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace file_comparer {

using namespace MyFileStuffConst;

namespace {

constexpr qint64 kBlock = 102400;

// Bytes a buffered reader hands out one at a time, skipping line ends.
class LineEndSkippingReader
{
public:
    explicit LineEndSkippingReader(QFile &file) : file_(file), buffer_(size_t(1) << 16) {}

    // The next byte that is not 0x00, 0x0A or 0x0D; false at the end.
    bool next(unsigned char &byte)
    {
        for (;;) {
            if (pos_ == end_) {
                end_ = file_.read(buffer_.data(), qint64(buffer_.size()));
                if (end_ < 0)
                    throw EFileStuffError(QString::fromLatin1(sCannotRead) + file_.fileName());
                pos_ = 0;
                if (end_ == 0)
                    return false;
                Mykpsmall::MyYieldProcess();
            }
            byte = static_cast<unsigned char>(buffer_[size_t(pos_++)]);
            if (byte != 0x00 && byte != 0x0A && byte != 0x0D)
                return true;
        }
    }

private:
    QFile &file_;
    std::vector<char> buffer_;
    qint64 pos_ = 0, end_ = 0;
};

// 100 x part / whole; below 100 whenever part is short of whole, however
// close (a float would round 99.9999999 up to 100 and call it a match).
float percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0.0f;
    if (part >= whole)
        return 100.0f;
    const float p = float(std::max(0.0, double(part) * 100.0 / double(whole)));
    return std::min(p, std::nextafter(100.0f, 0.0f));
}

}  // namespace

float TFileComparer::PercentMatching(bool ignoreLineEnds)
{
    // The comparison yields; one asked for meanwhile would overwrite the
    // running one's results.
    Mykpsmall::TReentryGuard guard(comparing_);
    if (!guard.entered())
        return 0.0f;
    const float percent = compare(ignoreLineEnds);
    if (!SilentComparison && OnMessage && QFileInfo::exists(File1) && QFileInfo::exists(File2)) {
        if (fContentsMatch)
            OnMessage(File1 + QString::fromLatin1(sMatches) + File2,
                      QString::fromLatin1(sComparison), Mykpsmall::MB_ICONINFORMATION);
        else
            OnMessage(File1 + QString::fromLatin1(sDoesntMatch) + File2,
                      QString::fromLatin1(sComparison), Mykpsmall::MB_ICONEXCLAMATION);
    }
    return percent;
}

float TFileComparer::compare(bool ignoreLineEnds)
{
    fAttributesMatch = fDatesMatch = fSizesMatch = fContentsMatch = false;
    CRLFs_were_ignored = false;
    const QFileInfo info1(File1), info2(File2);
    if (!info1.isFile() || !info2.isFile())
        return 0.0f;
    fAttributesMatch = info1.permissions() == info2.permissions();
    fDatesMatch = info1.lastModified() == info2.lastModified();
    QFile f1(File1), f2(File2);
    if (!f1.open(QIODevice::ReadOnly))
        throw EFileStuffError(QString::fromLatin1(sCannotRead) + File1);
    if (!f2.open(QIODevice::ReadOnly))
        throw EFileStuffError(QString::fromLatin1(sCannotRead) + File2);
    const qint64 size1 = f1.size(), size2 = f2.size();
    fSizesMatch = size1 == size2;
    const qint64 m = std::min(size1, size2);
    if (m == 0) {
        // Two empty files match; an empty one matches nothing else.
        fContentsMatch = fSizesMatch;
        return fSizesMatch ? 100.0f : 0.0f;
    }

    // The percentages are of the longer file: 100 means the same contents,
    // so a file that is only the start of the other stays below 100.
    const qint64 longer = std::max(size1, size2);

    // Block pass: compare from the start up to the first difference.
    std::vector<char> a(size_t(std::min(m, kBlock))), b(a.size());
    qint64 matching = 0;
    for (qint64 start = 0; start < m; start += kBlock) {
        Mykpsmall::MyYieldProcess();
        if (OnCheckProgress)
            OnCheckProgress(int(std::lround(double(start) * 100.0 / double(size2))));
        const qint64 length = std::min(kBlock, m - start);
        if (f1.read(a.data(), length) != length)
            throw EFileStuffError(QString::fromLatin1(sCannotRead) + File1);
        if (f2.read(b.data(), length) != length)
            throw EFileStuffError(QString::fromLatin1(sCannotRead) + File2);
        const auto diff = std::mismatch(a.begin(), a.begin() + length, b.begin());
        matching += diff.first - a.begin();
        if (diff.first != a.begin() + length)
            break;
    }
    float percent = percentOf(matching, longer);

    if (percent < 100.0f && ignoreLineEnds) {
        // Line-end pass: walk both files skipping 0x00, 0x0A and 0x0D; the
        // bytes that count are the others, matched up to the first
        // difference out of the longer file's count.
        CRLFs_were_ignored = true;
        f1.seek(0);
        f2.seek(0);
        LineEndSkippingReader r1(f1), r2(f2);
        unsigned char c1 = 0, c2 = 0;
        qint64 same = 0;
        bool more1 = r1.next(c1), more2 = r2.next(c2);
        while (more1 && more2 && c1 == c2) {
            ++same;
            more1 = r1.next(c1);
            more2 = r2.next(c2);
        }
        qint64 count1 = same + (more1 ? 1 : 0), count2 = same + (more2 ? 1 : 0);
        while (more1 && (more1 = r1.next(c1)))
            ++count1;
        while (more2 && (more2 = r2.next(c2)))
            ++count2;
        const qint64 counted = std::max(count1, count2);
        percent = counted == same ? 100.0f : percentOf(same, counted);
    }
    fContentsMatch = percent >= 100.0f;
    return percent;
}

}  // namespace file_comparer
