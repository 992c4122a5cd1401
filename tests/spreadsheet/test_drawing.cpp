// The drawing layer: picture store, shape identifiers, picture sizes, and
// the drawing records of a sheet read back.

#include "XLSBase.h"
#include "XLSMsoDraw.h"
#include "XLSWorkbook.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

#include "qvtest.h"

using namespace XLSMsoDraw;

namespace {

// Encodes a solid red w by h picture in the named Qt image format in memory, so the tests get real
// PNG, JPEG or BMP bytes without files.
QByteArray imageBytes(int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// Reads a little-endian 32-bit value at offset at. Each byte goes through quint8 first so that
// bytes of 0x80 or more do not sign-extend into the upper bits. For example, bytes 01 0C 00 00
// give 0x0C01 = 3073. The caller keeps at + 4 within the data.
quint32 dword(const QByteArray &d, qint64 at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 |
           quint32(quint8(d[at + 2])) << 16 | quint32(quint8(d[at + 3])) << 24;
}

// Splits sheet drawing output into records (number, body).
QList<QPair<quint16, QByteArray>> records(const QByteArray &d)
{
    QList<QPair<quint16, QByteArray>> out;
    // Each record has a 4-byte header: a 16-bit little-endian number, then a 16-bit body size. The
    // loop stops once fewer than 4 bytes remain. mid clips at the end of the data, so a size
    // running past the end yields a shorter body.
    for (qint64 at = 0; at + 4 <= d.size();) {
        const quint16 num = quint16(quint8(d[at]) | quint8(d[at + 1]) << 8);
        const quint16 size = quint16(quint8(d[at + 2]) | quint8(d[at + 3]) << 8);
        out.append({num, d.mid(at + 4, size)});
        at += 4 + size;
    }
    return out;
}

}  // namespace

TEST(DrawingTest, PictureKindsAndSizes)
{
    const struct {
        const char *format;
        quint8 kind;
    } kinds[] = {{"PNG", msoblipPNG}, {"JPG", msoblipJPEG}, {"BMP", msoblipDIB}};
    for (const auto &k : kinds) {
        TMSOData data;
        const TEasyStream stream(imageBytes(300, 200, k.format));
        // Only the first 10 bytes are passed, so each kind must be recognisable from its header
        // alone.
        EXPECT_EQ(DetectBLIPType(stream.Data().left(10)), k.kind) << k.format;
        // id starts at -1, so reading 0 afterwards shows that AddBLIPData set it. A fresh TMSOData
        // for each kind makes each picture the first store entry.
        int id = -1, w = 0, h = 0;
        data.AddBLIPData(QString(), &stream, id, w, h);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(w, 300) << k.format;
        EXPECT_EQ(h, 200) << k.format;
    }

    TMSOData data;
    int id, w, h;
    const TEasyStream text(QByteArray("this is no picture at all"));
    // Data of no known kind, and a JPEG whose frame header never comes.
    const TEasyStream cut(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00", 16));
    // Both inputs must throw EXLSError with EXLS_BADPICTURE and the same message. ADD_FAILURE runs
    // only if AddBLIPData returns normally. The JPEG literal holds zero bytes, so its length is
    // passed explicitly.
    for (const TEasyStream *bad : {&text, &cut}) {
        try {
            data.AddBLIPData(QString(), bad, id, w, h);
            ADD_FAILURE() << "accepted";
        } catch (const XLSBase::EXLSError &e) {
            EXPECT_EQ(e.ErrorCode(), XLSBase::EXLS_BADPICTURE);
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid picture: picture data."));
        }
    }
}

TEST(DrawingTest, EqualPicturesShareOneStoreEntry)
{
    const QString file = QDir(qvtest::scratchDir()).filePath(QStringLiteral("p.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(imageBytes(4, 4, "PNG"));
    f.close();

    TMSOData data;
    int a, b, c, w, h;
    // With a file name and no stream, the picture comes from the file. Adding the same file twice
    // gives one id, while the 5 by 5 picture from a stream gets another.
    data.AddBLIPData(file, nullptr, a, w, h);
    data.AddBLIPData(file, nullptr, b, w, h);
    const TEasyStream other(imageBytes(5, 5, "PNG"));
    data.AddBLIPData(QString(), &other, c, w, h);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    data.AddShapeImage(0, a, {});
    data.AddShapeImage(0, b, {});
    EXPECT_EQ(data.BLIPCount(), 2);
    EXPECT_EQ(data.GetBLIP(a)->RefCount, 2);
}

TEST(DrawingTest, ShapeIdentifiersAndGroupRecord)
{
    TMSOData data;
    data.AddShapeComment(0, 1, 1, QStringLiteral("a"), QStringLiteral("x"), {}, {});
    data.AddShapeComment(0, 2, 1, QStringLiteral("b"), QStringLiteral("x"), {}, {});
    data.AddShapeComment(2, 3, 1, QStringLiteral("c"), QStringLiteral("x"), {}, {});
    // PrepareWriteMSOData assigns the identifiers checked next. The values fit 1024 identifiers
    // per drawing plus the shape's place counted from 1, with the drawing number one above the
    // sheet index: sheet 0 gives 1025 and 1026, and sheet 2 gives 3 * 1024 + 1 = 3073. Sheet 1 has
    // no shapes, so its LastSPID is 0.
    data.PrepareWriteMSOData();
    EXPECT_EQ(data.GetShape(0)->SPID, 1025u);
    EXPECT_EQ(data.GetShape(1)->SPID, 1026u);
    EXPECT_EQ(data.GetShape(2)->SPID, 3073u);
    EXPECT_EQ(data.ShapeMap().LastSPID(1), 0u);
    EXPECT_EQ(data.ShapeMap().LastSPID(2), 3073u);

    TEasyStream global;
    data.WriteMSODataGlobal(global);
    const QByteArray g = global.Data();
    // The cluster list of the 0xF006 record follows its 16 fixed bytes.
    ASSERT_EQ(quint8(g[10]) | quint8(g[11]) << 8, 0xF006);
    EXPECT_EQ(dword(g, 12), 16u + 2 * 8);
    EXPECT_EQ(dword(g, 16), 3073u);
    // The list starts at 16 + 16 = 32 and holds one pair per drawing: the drawing number, then a
    // value one above that drawing's shape count here (2 shapes give 3, 1 shape gives 2).
    const quint32 pairs[] = {1, 3, 3, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dword(g, 32 + 4 * i), pairs[i]) << i;
}

TEST(DrawingTest, SheetRecordsReadBack)
{
    TMSOData written;
    int id, w, h;
    const TEasyStream png(imageBytes(3, 3, "PNG"));
    written.AddBLIPData(QString(), &png, id, w, h);
    TMSOClientAnchor anchor;
    anchor.ColumnFrom = 1;
    anchor.RowFrom = 2;
    anchor.ColumnTo = 4;
    anchor.RowToAddition = 128;
    written.AddShapeImage(0, id, anchor);
    // As UTF-16 the 5000 characters take 10000 bytes, beyond the 8224-byte body limit checked
    // below.
    const QString longText = QString(5000, QChar(0x03A9));  // continues over records
    written.AddShapeComment(0, 7, 3, longText, QStringLiteral("Ann"), {}, anchor);
    written.PrepareWriteMSOData();
    TEasyStream global;
    written.WriteMSODataGlobal(global);
    TEasyStream sheet;
    written.WriteMSODataSheet(sheet, 0);

    TMSOData read;
    read.AddMSODrawingGroupData(global.Data());
    int texts = 0;
    // The numbers are the BIFF8 MSODRAWING, OBJ, CONTINUE and NOTE records, and every body must
    // stay within 8224 bytes. Only the first two CONTINUE bodies go to AddTextObjectData, numbered
    // 1 and 2. Later ones are skipped, so the note's text is only the part held in the first text
    // record.
    for (const auto &[num, body] : records(sheet.Data())) {
        EXPECT_LE(body.size(), 8224);
        if (num == 0x00EC)
            read.AddMSODrawingData(0, body);
        else if (num == 0x005D)
            read.AddDescribesObjectData(body);
        else if (num == 0x003C && texts < 2)
            read.AddTextObjectData(body, ++texts);
        else if (num == 0x001C)
            read.AddCommentData(0, body);
    }
    read.DeleteUnconfirmedShapes();
    ASSERT_EQ(read.ShapesCount(), 2);
    EXPECT_EQ(read.BLIPCount(), 1);
    auto image = dynamic_cast<TMSOShapeImage *>(read.GetShape(0));
    ASSERT_NE(image, nullptr);
    // AddBLIPData gave 0 for this same picture when writing, while the reader numbers store
    // entries from 1.
    EXPECT_EQ(image->BLIPID, 1) << "one-based as read";
    EXPECT_EQ(image->Anchor.RowFrom, 2);
    EXPECT_EQ(image->Anchor.RowToAddition, 128);
    auto note = dynamic_cast<TMSOShapeComment *>(read.GetShape(1));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->LinkedToRow, 7);
    EXPECT_EQ(note->Author, QStringLiteral("Ann"));
    EXPECT_TRUE(longText.startsWith(note->Text)) << "the first text record";

    QByteArray orphan(12, '\0');
    orphan[6] = 99;  // object identifier of no comment
    EXPECT_THROW(read.AddCommentData(0, orphan), XLSBase::EXLSError);
}

TEST(DrawingTest, PicturesSaveAsFilesOfTheirKind)
{
    // A colour table moves the bits behind it: the saved file header must
    // say where they begin.
    QImage indexed(7, 5, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, (x + y) % 2);
    QImage plain(6, 4, QImage::Format_RGB32);
    plain.fill(Qt::darkGreen);
    plain.setPixel(1, 2, qRgb(9, 8, 7));
    const struct {
        QImage image;
        const char *format;
        const char *extension;
    } cases[] = {{indexed, "BMP", ".bmp"}, {plain, "BMP", ".bmp"}, {plain, "PNG", ".png"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extension);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(c.image.save(&buf, c.format));
        XLSWorkbook::TXLSImage picture(std::make_unique<TEasyStream>(bytes), 0, 0, -1, -1);
        const QString base = QDir(qvtest::scratchDir()).filePath(QStringLiteral("saved"));
        picture.SaveAs(base, true);
        QFile saved(base + QLatin1String(c.extension));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), bytes) << "a whole picture file is saved as it came";
        const QImage back(saved.fileName());
        ASSERT_FALSE(back.isNull());
        // Both sides are converted to RGB32, because the indexed source and the decoded file may
        // differ in pixel format while showing the same colours.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32),
                  c.image.convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_THROW(SaveBLIPDataToFile(QByteArray(51, '\0'),
                                    QDir(qvtest::scratchDir()).filePath(QStringLiteral("m.wmf")),
                                    msoblipWMF),
                 XLSBase::EXLSError);
}

TEST(DrawingTest, AnchorOffsetsRound)
{
    // Column offsets count 1024ths of the column width and row offsets 256ths of the row height.
    // So 512 / 1024 * 64 = 32 pixels, and 128 / 256 * 17 = 8.5 rounds to 9. Back the other way, 32
    // * 1024 / 64 = 512, and a zero-height row gives 0.
    EXPECT_EQ(ColumnOffsetToPixels(512, 64), 32);
    EXPECT_EQ(RowOffsetToPixels(128, 17), 9);
    EXPECT_EQ(PixelsToColumnOffset(32, 64), 512);
    EXPECT_EQ(PixelsToRowOffset(5, 0), 0);
}
