/*
 * Handles passwords for workbook files: a 15-bit verifier for sheet protection, and RC4 encryption
 * keyed through MD5 for the whole file. MakeRC4FilePass, on write, and VerifyRC4Password, on read,
 * both derive a key digest from the password and a 16-byte salt. That digest then feeds
 * MakeBlockKey and EncryptBlock, which derive a separate RC4 key for each block from its number. A
 * TRC4Key carries its state from one RC4Crypt call to the next, so consecutive calls continue one
 * keystream. Buffers that held bytes derived from the password are overwritten once they have been
 * used.
 */
#include "XLSProtect.h"

#include "LeBytes.h"
#include "XLSBase.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <stdexcept>
#include <utility>

namespace XLSProtect {

namespace {

// This counts UTF-16 units for file passwords and bytes for the sheet verifier.
constexpr int MaxPasswordLength = 15;
constexpr int SaltSize = 16;
// Bytes of the password hash and of the key digest that feed the next step.
constexpr int TruncatedHashSize = 5;
constexpr int SaltRepeats = 16;

// Overwrites a buffer that held password material.
void Wipe(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

// The key digest of a password and salt: MD5 of 16 repetitions of the first
// 5 bytes of MD5(password as UTF-16LE) followed by the salt.
TMD5Digest KeyDigest(const QString &password, const QByteArray &salt)
{
    QByteArray units = LeBytes::Utf16Bytes(password);
    QByteArray passwordHash = QCryptographicHash::hash(units, QCryptographicHash::Md5);
    Wipe(units);
    QByteArray buffer;
    // 16 groups of 5 + 16 bytes, 336 bytes in all.
    buffer.reserve(SaltRepeats * (TruncatedHashSize + SaltSize));
    for (int i = 0; i < SaltRepeats; ++i) {
        buffer.append(passwordHash.constData(), TruncatedHashSize);
        // left takes at most 16 bytes, so a longer salt adds no more than that to each group.
        buffer.append(salt.left(SaltSize));
    }
    Wipe(passwordHash);
    const TMD5Digest digest = MD5(buffer);
    Wipe(buffer);
    return digest;
}

void CheckFilePassword(const QString &password)
{
    // An empty password passes this check.
    if (password.size() > MaxPasswordLength)
        throw XLSBase::EXLSError(XLSBase::EXLS_BADPASSWORD,
                                 QStringLiteral("File protection password must have 0-15 characters."));
}

} // namespace

// ------------------------------------------------------------ primitives

TMD5Digest MD5(const QByteArray &data)
{
    // The 16 hash bytes become four little-endian words.
    return DigestFromBytes(QCryptographicHash::hash(data, QCryptographicHash::Md5));
}

QByteArray DigestBytes(const TMD5Digest &digest)
{
    // This is the inverse of DigestFromBytes, so the round trip gives back the 16 MD5 bytes in
    // order.
    QByteArray bytes;
    LeBytes::TLeWriter w(bytes);
    w.U32(digest.A);
    w.U32(digest.B);
    w.U32(digest.C);
    w.U32(digest.D);
    return bytes;
}

TMD5Digest DigestFromBytes(const QByteArray &bytes)
{
    TMD5Digest digest;
    // Under 16 bytes the digest stays default-constructed.
    if (bytes.size() < 16)
        return digest;
    LeBytes::TLeReader r(bytes);
    digest.A = r.U32();
    digest.B = r.U32();
    digest.C = r.U32();
    digest.D = r.U32();
    return digest;
}

void RC4Init(TRC4Key &key, const quint8 *keyBytes, int keyLength)
{
    for (int i = 0; i < 256; ++i)
        key.State[i] = quint8(i);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        // keyLength must be above 0, since it is the divisor; shorter keys repeat across the 256
        // steps.
        j = quint8(j + key.State[i] + keyBytes[i % keyLength]);
        std::swap(key.State[i], key.State[j]);
    }
    // Resetting the counters starts the keystream from its first byte.
    key.x = 0;
    key.y = 0;
}

void RC4Crypt(TRC4Key &key, const quint8 *input, quint8 *output, qint64 count)
{
    // The counters are written back at the end, so the next call continues the same keystream.
    quint8 x = key.x, y = key.y;
    for (qint64 i = 0; i < count; ++i) {
        x = quint8(x + 1);
        y = quint8(y + key.State[x]);
        std::swap(key.State[x], key.State[y]);
        // Each input byte is read before its output byte is written, so input and output may be
        // the same buffer.
        output[i] = input[i] ^ key.State[quint8(key.State[x] + key.State[y])];
    }
    key.x = x;
    key.y = y;
}

// ------------------------------------------------------------ protection

quint16 LegacyPasswordVerifier(const QByteArray &password)
{
    if (password.size() > MaxPasswordLength)
        throw XLSBase::EXLSError(XLSBase::EXLS_BADPASSWORD,
                                 QStringLiteral("Sheet protection password must have 0-15 characters."));
    // The bytes are taken from last to first, the length last of all; each
    // step rotates the 15-bit value left by one and XORs the byte in.
    quint16 verifier = 0;
    auto step = [&verifier](quint8 byte) {
        // The carry is bit 14; for example, 0x4001 becomes 0x0003 before the byte is XORed in.
        const quint16 carry = (verifier & 0x4000) ? 1 : 0;
        verifier = quint16((((verifier << 1) & 0x7FFF) | carry) ^ byte);
    };
    // Works on raw bytes, so the caller decides how the characters are encoded.
    for (qsizetype i = password.size() - 1; i >= 0; --i)
        step(quint8(password.at(i)));
    step(quint8(password.size()));
    return quint16(verifier ^ 0xCE4B);
}

void MakeRC4FilePass(const QString &password, QByteArray &salt, QByteArray &encryptedVerifier,
                     QByteArray &encryptedVerifierHash, TMD5Digest &digest)
{
    CheckFilePassword(password);
    // Four 32-bit words make the 16 salt bytes.
    quint32 random[SaltSize / 4];
    QRandomGenerator::system()->fillRange(random);
    salt = QByteArray(reinterpret_cast<const char *>(random), SaltSize);
    digest = KeyDigest(password, salt);
    // The random bytes serve unchanged as the encrypted verifier; the
    // verifier is their decryption, and its hash is encrypted with the
    // keystream that follows.
    encryptedVerifier = salt;
    TRC4Key key = MakeBlockKey(0, digest);
    QByteArray verifier(SaltSize, '\0');
    RC4Crypt(key, reinterpret_cast<const quint8 *>(encryptedVerifier.constData()),
             reinterpret_cast<quint8 *>(verifier.data()), SaltSize);
    // The MD5 result is 16 bytes and is encrypted in place, continuing the block 0 keystream after
    // the verifier.
    encryptedVerifierHash = QCryptographicHash::hash(verifier, QCryptographicHash::Md5);
    RC4Crypt(key, reinterpret_cast<const quint8 *>(encryptedVerifierHash.constData()),
             reinterpret_cast<quint8 *>(encryptedVerifierHash.data()), SaltSize);
    Wipe(verifier);
}

bool VerifyRC4Password(const QString &password, const QByteArray &salt,
                       const QByteArray &encryptedVerifier, const QByteArray &encryptedVerifierHash,
                       TMD5Digest &digest)
{
    // Overlong passwords or short fields fail before any key is derived, leaving digest untouched.
    if (password.size() > MaxPasswordLength || salt.size() < SaltSize ||
        encryptedVerifier.size() < SaltSize || encryptedVerifierHash.size() < SaltSize)
        return false;
    const TMD5Digest candidate = KeyDigest(password, salt);
    TRC4Key key = MakeBlockKey(0, candidate);
    QByteArray verifier(SaltSize, '\0'), hash(SaltSize, '\0');
    RC4Crypt(key, reinterpret_cast<const quint8 *>(encryptedVerifier.constData()),
             reinterpret_cast<quint8 *>(verifier.data()), SaltSize);
    // The same key continues, so keystream bytes 0-15 decrypt the verifier and bytes 16-31 decrypt
    // the hash, the same order used when writing.
    RC4Crypt(key, reinterpret_cast<const quint8 *>(encryptedVerifierHash.constData()),
             reinterpret_cast<quint8 *>(hash.data()), SaltSize);
    const bool ok = QCryptographicHash::hash(verifier, QCryptographicHash::Md5) == hash;
    Wipe(verifier);
    Wipe(hash);
    // digest is written only when the password matches.
    if (ok)
        digest = candidate;
    return ok;
}

TRC4Key MakeBlockKey(quint32 blockNum, const TMD5Digest &digest)
{
    // The first 5 digest bytes and the 4-byte little-endian block number make 9 bytes of key
    // material.
    QByteArray material = DigestBytes(digest).left(TruncatedHashSize);
    LeBytes::TLeWriter(material).U32(blockNum);
    QByteArray blockKey = QCryptographicHash::hash(material, QCryptographicHash::Md5);
    TRC4Key key;
    // The 16-byte MD5 result is the RC4 key.
    RC4Init(key, reinterpret_cast<const quint8 *>(blockKey.constData()), int(blockKey.size()));
    Wipe(material);
    Wipe(blockKey);
    return key;
}

void EncryptBlock(const quint8 *input, quint8 *output, quint32 blockNum, const TMD5Digest &digest)
{
    TRC4Key key = MakeBlockKey(blockNum, digest);
    // Each block gets a fresh key from its number, and because RC4 only XORs, the same call also
    // decrypts.
    RC4Crypt(key, input, output, RC4BlockSize);
}

} // namespace XLSProtect
