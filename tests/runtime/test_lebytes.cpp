// The one little-endian byte layer: values round-trip byte-exact, a short
// read takes nothing and says where, the writer overwrites, extends and
// fills gaps with zeros.

#include "LeBytes.h"

#include <gtest/gtest.h>

using LeBytes::TLeReader;
using LeBytes::TLeWriter;

TEST(LeBytes, ValuesRoundTripInLittleEndianOrder)
{
    QByteArray bytes;
    TLeWriter w(bytes);
    w.U8(0x01);
    w.U16(0x0302);
    w.U32(0x07060504);
    w.U64(0x0F0E0D0C0B0A0908ull);
    w.F64(-2.5);
    w.Utf16(u"A\U0001F600");
    EXPECT_EQ(bytes.left(15), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"));
    EXPECT_EQ(bytes.right(6), QByteArray("A\0\x3d\xd8\x00\xde", 6));

    TLeReader r(bytes);
    EXPECT_EQ(r.U8(), 0x01);
    EXPECT_EQ(r.U16(), 0x0302);
    EXPECT_EQ(r.U32(), 0x07060504u);
    EXPECT_EQ(r.U64(), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(r.F64(), -2.5);
    EXPECT_EQ(r.Utf16(3), QStringLiteral("A\U0001F600"));
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0);
}

TEST(LeBytes, AShortReadTakesNothingAndTheFailureSticksWithItsOffset)
{
    const QByteArray bytes("\x01\x02\x03", 3);
    TLeReader r(bytes);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // only one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.FailedAt(), 2);
    EXPECT_EQ(r.Position(), 2);
    EXPECT_EQ(r.U8(), 3);  // what fits is still read, the flag stays
    EXPECT_FALSE(r.Ok());

    // Counts larger than what is left allocate nothing.
    TLeReader big(bytes);
    EXPECT_TRUE(big.Take(1ll << 40).isEmpty());
    EXPECT_TRUE(big.Utf16(1ll << 40).isEmpty());
    EXPECT_EQ(big.U32At(-1 + 3), 0u);
    EXPECT_FALSE(big.Ok());
    EXPECT_EQ(big.Position(), 0);
}

TEST(LeBytes, WriterOverwritesExtendsAndFillsGapsWithZeros)
{
    QByteArray bytes("abcd");
    TLeWriter w(bytes, 1);
    w.U16(0x5958);  // "XY" over "bc"
    EXPECT_EQ(bytes, QByteArray("aXYd"));
    w.Seek(6);
    w.U8('z');
    EXPECT_EQ(bytes, QByteArray("aXYd\0\0z", 7));
    w.U32At(0, 0x34333231);
    EXPECT_EQ(bytes, QByteArray("1234\0\0z", 7));
    EXPECT_EQ(w.Position(), 7);
}
