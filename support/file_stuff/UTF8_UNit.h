#pragma once
// The UTF-8 signature and the check whether bytes are valid UTF-8.

#include <QByteArray>

namespace UTF8_UNit {

// The three bytes EF BB BF.
extern const unsigned char UTF8_signature[3];

// The signature as a 3-byte UTF-8 string.
QByteArray UTF8SignatureAsUTF8String();

// True when the bytes start with the signature; false for nullptr. Bytes are
// compared one by one and the comparison stops at the first difference, so a
// zero-terminated string shorter than three bytes is safe to pass.
bool IsUTF8SignatureA(const char *p);
bool IsUTF8SignatureA(const QByteArray &bytes);
// True when the first three 16-bit units are EF, BB, BF (a signature widened
// byte by byte); false for nullptr. Stops at the first difference too.
bool IsUTF8SignatureW(const char16_t *p);
bool IsUTF8Signature(unsigned char b0, unsigned char b1, unsigned char b2);

// Checks the bytes from the start up to and including the first multi-byte
// sequence. The result is false when that stretch is not valid UTF-8 (an
// overlong form, an encoded surrogate, a code point above U+10FFFF, a stray
// continuation byte or a sequence cut off by the end); allSingle tells that
// no multi-byte sequence was met (plain ASCII). A long text is therefore
// judged by its first non-ASCII character.
bool CheckedUTF(const char *s, qint64 length, bool &allSingle);
bool CheckedUTF(const QByteArray &s, bool &allSingle);

// The same check fed piece by piece, for a file read in blocks; a sequence
// may straddle two pieces. Once decided() the rest of the text is ignored;
// finish() marks the end of the text (a sequence still open there is cut
// off). valid() and allSingle() then answer as CheckedUTF does.
class TUTF8Check {
public:
    void add(const char *s, qint64 length);
    void finish();
    bool decided() const { return decided_; }
    bool valid() const { return valid_; }
    bool allSingle() const { return allSingle_; }

private:
    void decide(bool valid);

    unsigned char pending_[4] = {0, 0, 0, 0};  // an open multi-byte sequence
    int pendingLength_ = 0;
    bool decided_ = false;
    bool valid_ = true;
    bool allSingle_ = true;
};

}  // namespace UTF8_UNit
