#pragma once
// Checked reads over the body of a record and the CONTINUE records that
// carry it on, through the byte layer of the runtime units. Every read is checked against the bytes left; a read past
// the end raises EXLSError naming the record. Text continued in another
// record starts there with a fresh flags byte (8-bit or UTF-16). 8-bit
// text of this format is UTF-16 with its high bytes left out (Latin-1),
// whatever the workbook's code page.

#include "LeBytes.h"
#include "XLSBase.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace XLSReader {

class TRecordData {
public:
    // The body of record recNum from byte from on.
    TRecordData(int recNum, const QByteArray &body, qint64 from = 0);

    // Appends the body of a CONTINUE record.
    void AddContinue(const QByteArray &body)
    {
        FMore.push_back(body);
        FMoreLeft += body.size();
    }

    // Bytes left in the current record, and in every record together.
    qint64 LeftInPiece() const { return FReader.Remaining(); }
    qint64 Left() const { return LeftInPiece() + FMoreLeft; }
    bool AtEnd() const { return Left() == 0; }

    // Within the current record the reads take the short way.
    quint8 Byte() { return FReader.Has(1) ? FReader.U8() : Fixed(1).U8(); }
    quint16 Word() { return FReader.Has(2) ? FReader.U16() : Fixed(2).U16(); }
    quint32 DWord() { return FReader.Has(4) ? FReader.U32() : Fixed(4).U32(); }
    double Double() { return FReader.Has(8) ? FReader.F64() : Fixed(8).F64(); }
    // n bytes of the current record (they do not run on into the next).
    QByteArray Bytes(qint64 n);
    // The rest of the current record.
    QByteArray Rest();
    // Skips n bytes, across record ends.
    void Skip(qint64 n);

    // count characters whose first piece has the given flags byte; a piece
    // in the next record begins with its own flags byte. wide tells whether
    // the result is UTF-16LE bytes (once one piece is UTF-16, the 8-bit
    // pieces are widened) or 8-bit text.
    void Chars(quint32 count, quint8 flags, QByteArray &bytes, bool &wide);
    // A string with a 16-bit (or 8-bit) character count and a flags byte,
    // without rich-text runs, as a wide string.
    QString String16();
    QString String8();

    // Raises EXLSError naming the record and what is wrong.
    [[noreturn]] void Fail(const QString &what) const;

private:
    bool NextPiece();
    // n bytes (at most 8), across record ends.
    LeBytes::TLeReader Fixed(int n);

    int FRecNum;
    // The record's own body, then its CONTINUE records.
    QByteArray FFirst;
    std::vector<QByteArray> FMore;
    size_t FPiece = 0;  // 0 the body, i the CONTINUE FMore[i - 1]
    // The bytes of the CONTINUE records not yet begun, kept as they change:
    // a record with many of them would otherwise be summed on every read.
    qint64 FMoreLeft = 0;
    LeBytes::TLeReader FReader;
    char FFixed[8] = {};
};

// "NAME (0x0018)" for the records the reader knows, else the number.
QString RecordName(int recNum);

// The characters Chars gave as a wide string: UTF-16LE bytes, or 8-bit
// (Latin-1) ones.
QString CharsToWide(const QByteArray &bytes, bool wide);

}  // namespace XLSReader
