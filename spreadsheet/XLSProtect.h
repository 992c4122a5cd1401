#pragma once
// The two password schemes of the workbook format: the 16-bit verifier of
// sheet and workbook protection, and the RC4 encryption of whole workbooks
// (MD5 key derivation from the password and a 16-byte salt, a fresh RC4 key
// for every 1024-byte block of the workbook stream).
//
// Passwords are used only while a call runs; copies made of them here are
// wiped before returning. Nothing here logs them.

#include <QByteArray>
#include <QString>

namespace XLSProtect {

// An MD5 result as the four state words; the 16-byte digest is the four
// words little-endian in this order.
struct TMD5Digest {
    quint32 A = 0, B = 0, C = 0, D = 0;
};

// An RC4 state; x and y are kept so that a keystream continues from call to
// call.
struct TRC4Key {
    quint8 State[256] = {};
    quint8 x = 0, y = 0;
};

// The password the format uses when a workbook is write-protected without
// a password of the user's: files encrypted with it open without asking.
// It is part of the published file format, not a secret.
inline const QString WriteProtectDefaultPassword = QStringLiteral("VelvetSweatshop");

// The block size of the workbook stream's encryption.
constexpr int RC4BlockSize = 1024;

// ------------------------------------------------------------ primitives

TMD5Digest MD5(const QByteArray &data);
QByteArray DigestBytes(const TMD5Digest &digest);
TMD5Digest DigestFromBytes(const QByteArray &bytes); // the first 16 bytes

void RC4Init(TRC4Key &key, const quint8 *keyBytes, int keyLength);
// XORs count bytes with the continuing keystream; input and output may be
// the same buffer.
void RC4Crypt(TRC4Key &key, const quint8 *input, quint8 *output, qint64 count);

// ------------------------------------------------------------ protection

// The 16-bit verifier of sheet and workbook protection. A password of more
// than 15 bytes raises EXLSError (EXLS_BADPASSWORD).
quint16 LegacyPasswordVerifier(const QByteArray &password);

// A new FILEPASS for password: random salt, encrypted verifier and
// encrypted verifier hash (16 bytes each), and the key digest the stream is
// encrypted with. A password of more than 15 characters raises EXLSError
// (EXLS_BADPASSWORD).
void MakeRC4FilePass(const QString &password, QByteArray &salt, QByteArray &encryptedVerifier,
                     QByteArray &encryptedVerifierHash, TMD5Digest &digest);

// True when password opens a file with this salt and verifier; digest then
// holds the key digest.
bool VerifyRC4Password(const QString &password, const QByteArray &salt,
                       const QByteArray &encryptedVerifier, const QByteArray &encryptedVerifierHash,
                       TMD5Digest &digest);

// The RC4 state of block blockNum (counted from the start of the stream).
TRC4Key MakeBlockKey(quint32 blockNum, const TMD5Digest &digest);
// Enciphers (or, the same, deciphers) 1024 bytes of block blockNum.
void EncryptBlock(const quint8 *input, quint8 *output, quint32 blockNum, const TMD5Digest &digest);

} // namespace XLSProtect
