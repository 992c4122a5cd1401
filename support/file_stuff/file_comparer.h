#pragma once
// TFileComparer compares two files: whether their attributes, dates, sizes
// and contents match, and what percentage of the longer file matches the
// other from the start, optionally ignoring line ends.

#include "Mykpsmall.h"

#include <QObject>
#include <QString>

#include <functional>

namespace file_comparer {

using TOnCheckingFilechunkEvent = std::function<void(int percent)>;

class TFileComparer : public QObject
{
public:
    explicit TFileComparer(QObject *owner = nullptr) : QObject(owner) {}

    QString File1, File2;
    bool SilentComparison = false;
    bool AttributesMatch() const { return fAttributesMatch; }
    bool DatesMatch() const { return fDatesMatch; }
    bool SizesMatch() const { return fSizesMatch; }
    // The contents match when the percentage is 100: every byte, or every
    // byte other than line ends when they were ignored.
    bool ContentsMatch() const { return fContentsMatch; }
    TOnCheckingFilechunkEvent OnCheckProgress;
    // The verdict, unless SilentComparison: "<File1> matches <File2>"
    // (information icon) or "<File1> doesn't match <File2>" (warning icon),
    // caption "Comparison". Not fired when a file is missing.
    Mykpsmall::TMessageEvent OnMessage;
    // Whether the last percentage came from the pass that skips line ends.
    bool CRLFs_were_ignored = false;

    // Percentage (0 to 100) of the longer file that matches the other from
    // the start: 100 only for the same contents, below 100 for a file that
    // is the start of the other. With ignoreLineEnds, when the plain
    // comparison falls short, bytes 0x00, 0x0A and 0x0D are skipped on both
    // sides and the other bytes are counted instead. Two empty files
    // match (100); an empty and a non-empty file give 0. A missing file gives
    // 0 without a message, and so does a call made while a comparison of
    // this comparer runs. Read failures raise EFileStuffError.
    float PercentMatching(bool ignoreLineEnds);
    float PercentMatching() { return PercentMatching(true); }

private:
    float compare(bool ignoreLineEnds);

    bool fAttributesMatch = false, fDatesMatch = false, fSizesMatch = false,
         fContentsMatch = false;
    Mykpsmall::TReentryFlag comparing_;
};

}  // namespace file_comparer
