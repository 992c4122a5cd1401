// libFuzzer harness over opening a workbook from memory: any input must end
// in success or an EXLSError, within the fuzzer's time and memory limits.
//
// With QV_FUZZ_WRITE_SEEDS set to a folder, it first writes seed workbooks
// there (our writer's: values, formats, formulas, merges, names, links,
// comments, a picture, validations, and an encrypted one) and ends.

#include "XLSCellValidation.h"
#include "XLSFile.h"
#include "XLSWorkbook.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>

namespace {

void writeSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    XLSFile::TXLSFile f;
    XLSWorkbook::TSheet *s = f.Workbook()->Sheets()->GetSheet(0);
    XLSWorkbook::TCells *c = s->Cells();
    for (int r = 0; r < 40; ++r) {
        c->GetCell(quint16(r), 0)->SetValue(r * 1.25);
        c->GetCell(quint16(r), 1)->SetValue(QStringLiteral("text %1 ü ελ").arg(r % 7));
    }
    c->GetCell(0, 2)->SetFormula(QStringLiteral("SUM(A1:A40)*2"));
    c->GetCell(1, 2)->SetFormula(QStringLiteral("IF(A1>1,\"big\",\"small\")"));
    c->GetCell(2, 2)->SetValue(QDate(2020, 1, 31));
    c->GetCell(3, 2)->SetFontBold(true);
    c->GetCell(3, 2)->SetHyperlink(QStringLiteral("https://example.org/"));
    s->Ranges()->AddFromA1Ref(QStringLiteral("E1:F3"))->MergeCells();
    s->Ranges()->AddFromA1Ref(QStringLiteral("A1:A5"))->SetName(QStringLiteral("First"));
    s->CellComments()->GetComment(4, 4)->Assign(QStringLiteral("note"), QStringLiteral("me"), QByteArray(), true);
    s->CellValidations()->AddValidation(XLSCellValidation::cvtIsInteger, XLSCellValidation::cvoBetween,
                                        QStringLiteral("1"), QStringLiteral("9"), true, true, true,
                                        XLSCellValidation::cveStop, QString(), QString(), QString(),
                                        QString(), 0, 3, 7, 7);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    picture.save(&pngBuffer, "PNG");
    s->Images()->AddFromStream(XLSStream::TEasyStream(png), 0, 0, 8, 2);
    s->Freeze(1, 1);
    s->PageSetup()->PrintArea().AddRect(0, 9, 0, 3);
    f.Workbook()->Sheets()->Add(QStringLiteral("Second"))->Cells()->GetCell(5, 5)->SetValue(true);
    f.SaveAs(QDir(dir).filePath(QStringLiteral("ours.xls")));
    f.SaveAsProtected(QDir(dir).filePath(QStringLiteral("ours-encrypted.xls")), QStringLiteral("pw"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    const QString seeds = qEnvironmentVariable("QV_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    XLSFile::TXLSFile file;
    try {
        file.OpenProtectedStream(&buffer, QStringLiteral("pw"));
    } catch (const XLSBase::EXLSError &) {
    }
    return 0;
}
