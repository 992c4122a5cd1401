#include "UTF8_UNit.h"

#include "Mykpsmall.h"
#include "qvcodepages.h"

#include <algorithm>
#include <cstring>

namespace UTF8_UNit {

const unsigned char UTF8_signature[3] = {0xEF, 0xBB, 0xBF};

QByteArray UTF8SignatureAsUTF8String()
{
    return QByteArray(reinterpret_cast<const char *>(UTF8_signature), 3);
}

bool IsUTF8Signature(unsigned char b0, unsigned char b1, unsigned char b2)
{
    return b0 == UTF8_signature[0] && b1 == UTF8_signature[1] && b2 == UTF8_signature[2];
}

bool IsUTF8SignatureA(const char *p)
{
    return p && (unsigned char)p[0] == UTF8_signature[0] &&
           (unsigned char)p[1] == UTF8_signature[1] && (unsigned char)p[2] == UTF8_signature[2];
}

bool IsUTF8SignatureA(const QByteArray &bytes)
{
    return bytes.size() >= 3 && IsUTF8SignatureA(bytes.constData());
}

bool IsUTF8SignatureW(const char16_t *p)
{
    return p && p[0] == UTF8_signature[0] && p[1] == UTF8_signature[1] &&
           p[2] == UTF8_signature[2];
}

namespace {

// Length of the first run of bytes below 0x80, eight at a time.
qint64 asciiRun(const unsigned char *s, qint64 length)
{
    qint64 i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < length && s[i] < 0x80)
        ++i;
    return i;
}

// Bytes of the sequence a lead byte announces: 2 to 4, or 0 when no valid
// sequence starts with it. Whether the sequence is valid is the code page
// layer's one rule (qvcodepages::Utf8SequenceLength).
int sequenceLength(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

void TUTF8Check::decide(bool valid)
{
    decided_ = true;
    valid_ = valid;
    allSingle_ = !valid;  // a valid multi-byte sequence was met, or none
}

void TUTF8Check::add(const char *s, qint64 length)
{
    if (decided_ || !s || length <= 0)
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    if (pendingLength_ > 0) {
        // Complete the sequence begun in an earlier piece.
        const int need = sequenceLength(pending_[0]);
        const qint64 take = std::min<qint64>(need - pendingLength_, length);
        std::memcpy(pending_ + pendingLength_, p, size_t(take));
        pendingLength_ += int(take);
        if (pendingLength_ == need)
            decide(qvcodepages::Utf8SequenceLength(reinterpret_cast<const char *>(pending_), need) != 0);
        return;
    }
    // Scan in slices so the message loop gets its turn on long texts.
    constexpr qint64 kSlice = qint64(1) << 22;
    qint64 pos = 0;
    while (pos < length) {
        const qint64 sliceEnd = std::min(length, pos + kSlice);
        pos += asciiRun(p + pos, sliceEnd - pos);
        if (pos < sliceEnd) {
            const int need = sequenceLength(p[pos]);
            if (need == 0 || length - pos >= need) {
                decide(qvcodepages::Utf8SequenceLength(s + pos, length - pos) != 0);
            } else {
                pendingLength_ = int(length - pos);
                std::memcpy(pending_, p + pos, size_t(pendingLength_));
            }
            return;
        }
        Mykpsmall::MyYieldProcess();
    }
}

void TUTF8Check::finish()
{
    if (!decided_ && pendingLength_ > 0)
        decide(false);  // cut off by the end
}

bool CheckedUTF(const char *s, qint64 length, bool &allSingle)
{
    TUTF8Check check;
    check.add(s, length);
    check.finish();
    allSingle = check.allSingle();
    return check.valid();
}

bool CheckedUTF(const QByteArray &s, bool &allSingle)
{
    return CheckedUTF(s.constData(), s.size(), allSingle);
}

}  // namespace UTF8_UNit
