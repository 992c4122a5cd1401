#include "XLSReaderData.h"

#include "XLSBase.h"


namespace XLSReader {

using XLSBase::EXLSError;

QString RecordName(int recNum)
{
    struct TName {
        int Num;
        const char *Name;
    };
    static const TName names[] = {
        {0x0006, "FORMULA"},    {0x000A, "EOF"},         {0x0013, "PASSWORD"},
        {0x0014, "HEADER"},     {0x0015, "FOOTER"},      {0x0017, "EXTERNSHEET"},
        {0x0018, "NAME"},       {0x001C, "NOTE"},        {0x0022, "DATEMODE"},
        {0x0023, "EXTERNNAME"}, {0x0026, "LEFTMARGIN"},  {0x0027, "RIGHTMARGIN"},
        {0x0028, "TOPMARGIN"},  {0x0029, "BOTTOMMARGIN"}, {0x002A, "PRINTHEADERS"},
        {0x002B, "PRINTGRIDLINES"}, {0x002F, "FILEPASS"}, {0x0031, "FONT"},
        {0x003C, "CONTINUE"},   {0x0041, "PANE"},        {0x0059, "XCT"},
        {0x005A, "CRN"},        {0x005D, "OBJ"},
        {0x007D, "COLINFO"},    {0x0081, "WSBOOL"},      {0x0083, "HCENTER"},
        {0x0084, "VCENTER"},    {0x0085, "BOUNDSHEET"},  {0x0092, "PALETTE"},
        {0x009B, "FILTERMODE"}, {0x009D, "AUTOFILTERINFO"}, {0x009E, "AUTOFILTER"},
        {0x00A0, "SCL"},        {0x00A1, "SETUP"},       {0x00BD, "MULRK"},
        {0x00BE, "MULBLANK"},   {0x00D6, "RSTRING"},     {0x00E0, "XF"},
        {0x00E5, "MERGEDCELLS"},
        {0x00EB, "MSODRAWINGGROUP"}, {0x00EC, "MSODRAWING"}, {0x00FC, "SST"},
        {0x00FD, "LABELSST"},   {0x01AE, "SUPBOOK"},     {0x01B6, "TXO"},
        {0x01B8, "HLINK"},      {0x01BE, "DV"},          {0x0201, "BLANK"},
        {0x0203, "NUMBER"},     {0x0204, "LABEL"},       {0x0205, "BOOLERR"},
        {0x0207, "STRING"},     {0x0208, "ROW"},         {0x023E, "WINDOW2"},
        {0x027E, "RK"},         {0x041E, "FORMAT"},      {0x04BC, "SHRFMLA"},
        {0x0800, "HLINKTOOLTIP"}, {0x0809, "BOF"},        {0x0867, "FEATHEADR"},
    };
    const QString number = QStringLiteral("0x%1").arg(recNum, 4, 16, QLatin1Char('0')).toUpper()
                               .replace(QLatin1String("0X"), QLatin1String("0x"));
    for (const TName &n : names)
        if (n.Num == recNum)
            return QStringLiteral("%1 (%2)").arg(QLatin1String(n.Name), number);
    return number;
}

QString CharsToWide(const QByteArray &bytes, bool wide)
{
    // A lone surrogate, which no program reads back, becomes U+FFFD.
    return wide ? XLSBase::WithoutLoneSurrogates(XLSBase::BytesToWide(bytes)) : QString::fromLatin1(bytes);
}

TRecordData::TRecordData(int recNum, const QByteArray &body, qint64 from)
    : FRecNum(recNum)
{
    FFirst = body;
    FReader = LeBytes::TLeReader(FFirst, std::min<qint64>(from, body.size()));
}

void TRecordData::Fail(const QString &what) const
{
    throw EXLSError::CreateFmt(XLSBase::EXLS_INVALIDRECORD,
                               RecordName(FRecNum) + QStringLiteral(": ") + what);
}

bool TRecordData::NextPiece()
{
    if (FPiece >= FMore.size())
        return false;
    FReader = LeBytes::TLeReader(FMore[FPiece]);
    FMoreLeft -= FMore[FPiece].size();
    ++FPiece;
    return true;
}

LeBytes::TLeReader TRecordData::Fixed(int n)
{
    for (int i = 0; i < n; ++i) {
        while (LeftInPiece() == 0)
            if (!NextPiece())
                Fail(QStringLiteral("the record ends before its fields"));
        FFixed[i] = char(FReader.U8());
    }
    return LeBytes::TLeReader(QByteArrayView(FFixed, n));
}

QByteArray TRecordData::Bytes(qint64 n)
{
    if (n < 0 || n > LeftInPiece())
        Fail(QStringLiteral("%1 bytes needed, %2 left").arg(QString::number(n), QString::number(LeftInPiece())));
    return FReader.Take(n);
}

QByteArray TRecordData::Rest()
{
    return Bytes(LeftInPiece());
}

void TRecordData::Skip(qint64 n)
{
    if (n < 0 || n > Left())
        Fail(QStringLiteral("%1 bytes to skip, %2 left").arg(QString::number(n), QString::number(Left())));
    while (n > 0) {
        while (LeftInPiece() == 0)
            NextPiece();
        const qint64 step = std::min(n, LeftInPiece());
        FReader.Skip(step);
        n -= step;
    }
}

void TRecordData::Chars(quint32 count, quint8 flags, QByteArray &bytes, bool &wide)
{
    bytes.clear();
    wide = false;
    bool pieceWide = flags & 0x01;
    quint32 remaining = count;
    while (remaining > 0) {
        if (LeftInPiece() == 0) {
            if (!NextPiece())
                Fail(QStringLiteral("a text runs past the end of its record"));
            pieceWide = Byte() & 0x01;
            continue;
        }
        const int unit = pieceWide ? 2 : 1;
        const qint64 n = std::min<qint64>(remaining, LeftInPiece() / unit);
        if (n == 0)
            Fail(QStringLiteral("a character is cut at the end of a record"));
        QByteArray piece = Bytes(n * unit);
        if (pieceWide && !wide) {
            bytes = XLSBase::AnsiToWideBytes(bytes);
            wide = true;
        } else if (!pieceWide && wide) {
            piece = XLSBase::AnsiToWideBytes(piece);
        }
        bytes += piece;
        remaining -= quint32(n);
    }
}

QString TRecordData::String16()
{
    const quint16 count = Word();
    if (count == 0)
        return QString();
    const quint8 flags = Byte();
    QByteArray bytes;
    bool wide = false;
    Chars(count, flags, bytes, wide);
    return CharsToWide(bytes, wide);
}

QString TRecordData::String8()
{
    const quint8 count = Byte();
    const quint8 flags = Byte();
    QByteArray bytes;
    bool wide = false;
    Chars(count, flags, bytes, wide);
    return CharsToWide(bytes, wide);
}

}  // namespace XLSReader
