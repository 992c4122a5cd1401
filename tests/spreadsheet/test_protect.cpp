// The password schemes: the 16-bit protection verifier against published
// values, RC4 against its published test vectors, and the RC4 file
// password checked both by us and by msoffcrypto.

#include "XLSBase.h"
#include "XLSProtect.h"
#include "qvtest.h"

#include <gtest/gtest.h>

using namespace XLSProtect;

TEST(XLSProtect, LegacyVerifierMatchesPublishedValues)
{
    // Values every spreadsheet program writes for these passwords.
    const struct {
        const char *password;
        quint16 verifier;
    } cases[] = {{"password", 0x83AF}, {"test", 0xCBEB}, {"", 0xCE4B}};
    for (const auto &c : cases)
        EXPECT_EQ(LegacyPasswordVerifier(c.password), c.verifier) << c.password;

    EXPECT_NO_THROW(LegacyPasswordVerifier(QByteArray(15, 'x')));
    try {
        LegacyPasswordVerifier(QByteArray(16, 'x'));
        ADD_FAILURE() << "16 characters accepted";
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADPASSWORD);
        EXPECT_STREQ(e.what(), "Sheet protection password must have 0-15 characters.");
    }
}

TEST(XLSProtect, RC4MatchesPublishedVectors)
{
    const struct {
        const char *key, *plain, *cipherHex;
    } cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                 {"Wiki", "pedia", "1021bf0420"},
                 {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"}};
    for (const auto &c : cases) {
        TRC4Key key;
        RC4Init(key, reinterpret_cast<const quint8 *>(c.key), int(strlen(c.key)));
        QByteArray out(int(strlen(c.plain)), '\0');
        // In two calls, so the keystream must continue between them.
        const int half = int(out.size()) / 2;
        RC4Crypt(key, reinterpret_cast<const quint8 *>(c.plain),
                 reinterpret_cast<quint8 *>(out.data()), half);
        RC4Crypt(key, reinterpret_cast<const quint8 *>(c.plain) + half,
                 reinterpret_cast<quint8 *>(out.data()) + half, out.size() - half);
        EXPECT_EQ(out.toHex(), QByteArray(c.cipherHex)) << c.key;
    }
    const TMD5Digest d = MD5("abc");
    EXPECT_EQ(DigestBytes(d).toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(DigestBytes(DigestFromBytes(DigestBytes(d))), DigestBytes(d));
}

TEST(XLSProtect, FilePasswordOpensOnlyWithItsPassword)
{
    const QString passwords[] = {QString(), QStringLiteral("café"), QStringLiteral("Ελληνικά"),
                                 QStringLiteral("123456789012345"), WriteProtectDefaultPassword};
    for (const QString &password : passwords) {
        SCOPED_TRACE(password.toStdString());
        QByteArray salt, verifier, hash, salt2, verifier2, hash2;
        TMD5Digest made, made2, found;
        MakeRC4FilePass(password, salt, verifier, hash, made);
        MakeRC4FilePass(password, salt2, verifier2, hash2, made2);
        ASSERT_EQ(salt.size(), 16);
        ASSERT_EQ(verifier.size(), 16);
        ASSERT_EQ(hash.size(), 16);
        EXPECT_NE(salt, salt2); // a new salt every time

        EXPECT_TRUE(VerifyRC4Password(password, salt, verifier, hash, found));
        EXPECT_EQ(DigestBytes(found), DigestBytes(made));
        EXPECT_TRUE(VerifyRC4Password(password, salt2, verifier2, hash2, found));
        EXPECT_EQ(DigestBytes(found), DigestBytes(made2));
        EXPECT_FALSE(VerifyRC4Password(password + u'x', salt, verifier, hash, found));
        if (!password.isEmpty()) {
            EXPECT_FALSE(VerifyRC4Password(QString(), salt, verifier, hash, found));
        }
        EXPECT_FALSE(VerifyRC4Password(password, salt2, verifier, hash, found));

        // The peer tool accepts our verifier for the password, and only it.
        const QString script =
            QStringLiteral("import sys\n"
                           "from msoffcrypto.method.rc4 import DocumentRC4\n"
                           "pw, s, v, h = sys.argv[1], *(bytes.fromhex(x) for x in sys.argv[2:5])\n"
                           "ok = DocumentRC4.verifypw(pw, s, v, h)\n"
                           "bad = DocumentRC4.verifypw(pw + 'x', s, v, h)\n"
                           "sys.exit(0 if ok and not bad else 1)\n");
        QString log;
        EXPECT_EQ(qvtest::runProgram(
                      qvtest::systemPython(),
                      {QStringLiteral("-c"), script, password, QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(verifier.toHex()), QString::fromLatin1(hash.toHex())},
                      &log),
                  0)
            << log.toStdString();
    }

    QByteArray salt, verifier, hash;
    TMD5Digest digest;
    try {
        MakeRC4FilePass(QStringLiteral("1234567890123456"), salt, verifier, hash, digest);
        ADD_FAILURE() << "16 characters accepted";
    } catch (const XLSBase::EXLSError &e) {
        EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADPASSWORD);
        EXPECT_STREQ(e.what(), "File protection password must have 0-15 characters.");
    }
    EXPECT_TRUE(salt.isEmpty());
}

TEST(XLSProtect, EveryBlockHasItsOwnKey)
{
    QByteArray salt, verifier, hash;
    TMD5Digest digest;
    MakeRC4FilePass(QStringLiteral("secret"), salt, verifier, hash, digest);
    quint8 zeros[RC4BlockSize] = {}, out0[RC4BlockSize], out1[RC4BlockSize], back[RC4BlockSize];
    EncryptBlock(zeros, out0, 0, digest);
    EncryptBlock(zeros, out1, 1, digest);
    EXPECT_NE(QByteArray(reinterpret_cast<char *>(out0), RC4BlockSize),
              QByteArray(reinterpret_cast<char *>(out1), RC4BlockSize));
    EncryptBlock(out1, back, 1, digest);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back), RC4BlockSize),
              QByteArray(reinterpret_cast<char *>(zeros), RC4BlockSize));
    // Block 0's key is the one the verifier was made with: its keystream
    // turns the encrypted verifier into the verifier.
    TRC4Key key = MakeBlockKey(0, digest);
    QByteArray plain(16, '\0');
    RC4Crypt(key, reinterpret_cast<const quint8 *>(verifier.constData()),
             reinterpret_cast<quint8 *>(plain.data()), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(quint8(plain[i]), quint8(verifier[i] ^ out0[i]));
}
