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
            ++consumed_;
            if (byte != 0x00 && byte != 0x0A && byte != 0x0D)
                return true;
        }
    }
    // Bytes read so far, the last one handed out included.
    qint64 consumed() const { return consumed_; }

private:
    QFile &file_;
    std::vector<char> buffer_;
    qint64 pos_ = 0, end_ = 0, consumed_ = 0;
};

float percentOf(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0.0f;
    return float(std::clamp(double(part) * 100.0 / double(whole), 0.0, 100.0));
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
    float percent = percentOf(matching, m);

    if (percent < 100.0f && ignoreLineEnds) {
        // Line-end pass: walk both files skipping 0x00, 0x0A and 0x0D.
        CRLFs_were_ignored = true;
        f1.seek(0);
        f2.seek(0);
        LineEndSkippingReader r1(f1), r2(f2);
        unsigned char c1 = 0, c2 = 0;
        for (;;) {
            const bool more1 = r1.next(c1);
            const bool more2 = r2.next(c2);
            if (!more1 || !more2) {
                percent = 100.0f;
                break;
            }
            if (c1 != c2) {
                percent = percentOf(r1.consumed() - 1, m);
                break;
            }
        }
    }
    fContentsMatch = percent >= 100.0f && fSizesMatch;
    return percent;
}

}  // namespace file_comparer
