/*
 * Keeps an ordered list of the column headings of one list type and moves it between memory, the
 * grid's array form and the little-endian headings file. LoadStandardSet first tries the user's
 * customised file: ReadCustomised reads it into a separate list through ReadFromStream and copies
 * it in only when every check passes. Otherwise the standard headings from Base_headingsu are
 * used. The list owns each heading as a raw TGridHeaderHolder pointer that Clear frees. toBlock
 * and fromBlock turn a holder's named fields into its 196-byte block and back. Module globals set
 * by the program decide CreateStandardHeaderList's extra columns and the customised folder.
 */
#include "headingsU.h"

#include "Base_headingsu.h"
#include "File_utils.h"
#include "LeBytes.h"
#include "Myfilestreamu.h"
#include "Printutilities.h"
#include "Wdef_mini.h"
#include "qvresourcestrings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "qvsavefile.h"

#include <bit>
#include <cstring>
#include <vector>

namespace headingsU {

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

// Set again by every call of LoadStandardSet.
bool customised_loaded = false;
quint8 collocate_left = 0;
quint8 collocate_right = 0;
int numbered_columns = 0;
QString customised_folder;
// The constructor copies this into each new list, so a later change does not reach lists that
// already exist.
Mykpsmall::TMessageEvent DefaultMessageEvent;

namespace {

// Heading texts of old files standing for numbered and collocate-position
// columns.
constexpr qint32 NumberedColumnText = 505;
constexpr qint32 CollocatePositionText = 606;

// The labels of the 17 column statistics.
const char16_t *const TBaseDescriptivesStrings[17] = {
    u"count", u"sum", u"mean", u"median", u"mode", u"minimum", u"maximum", u"range",
    u"variance", u"standard deviation", u"standard error", u"skewness", u"kurtosis",
    u"first quartile", u"third quartile", u"interquartile range", u"coefficient of variation"};

// The stored block of a heading: its named fields over the bytes it was
// read with, little-endian through the suite's byte layer.
std::array<quint8, HeadingBlockSize> toBlock(const TGridHeaderHolder &h)
{
    // The block starts from the bytes the holder already has, and only the named offsets are
    // overwritten. Offsets no field names (3, 9-11, 21, 29-31, 34 and 112-195) therefore keep the
    // values read from the file.
    QByteArray bytes(reinterpret_cast<const char *>(h.block.data()), HeadingBlockSize);
    LeBytes::TLeWriter w(bytes, 0);
    const Wdef::grid_head_type32 &d = h.data;
    const auto at = [&w](qint64 offset, quint8 v) {
        w.Seek(offset);
        w.U8(v);
    };
    at(0, d.alignment);
    at(1, d.typeface);
    at(2, d.editable);
    // The threshold is narrowed to a float and stored as its IEEE bits in four bytes.
    w.U32At(4, std::bit_cast<quint32>(float(d.threshold)));
    at(8, d.decimals);
    w.U32At(12, d.text_colour);
    w.U32At(16, d.background_colour);
    at(20, d.change_case);
    at(22, d.numeric);
    at(23, d.visible);
    // Signed 16-bit values are stored as their bit patterns. fromBlock casts them back to qint16,
    // so -1 is written as 0xFFFF and read back as -1.
    w.U16At(24, quint16(d.owner_column));
    w.U16At(26, quint16(d.width_px));
    at(28, d.case_kind);
    at(32, d.word_wrap);
    at(33, d.customised);
    at(35, d.stored_version);
    w.U32At(36, quint32(d.help_context));
    w.U32At(40, quint32(d.text_number));
    for (int i = 0; i < 17; ++i)
        w.U32At(44 + 4 * i, std::bit_cast<quint32>(d.statistics[size_t(i)]));
    std::array<quint8, HeadingBlockSize> b;
    std::memcpy(b.data(), bytes.constData(), HeadingBlockSize);
    return b;
}

void fromBlock(TGridHeaderHolder &h)
{
    // Single-byte fields are taken straight from the array, and multi-byte ones through the
    // little-endian reader at fixed offsets.
    LeBytes::TLeReader r(QByteArrayView(h.block.data(), HeadingBlockSize));
    const std::array<quint8, HeadingBlockSize> &b = h.block;
    Wdef::grid_head_type32 &d = h.data;
    d.alignment = b[0];
    d.typeface = b[1];
    // Any nonzero byte counts as true.
    d.editable = b[2] != 0;
    d.threshold = std::bit_cast<float>(r.U32At(4));
    d.decimals = b[8];
    d.text_colour = r.U32At(12);
    d.background_colour = r.U32At(16);
    d.change_case = b[20] != 0;
    d.numeric = b[22] != 0;
    d.visible = b[23] != 0;
    d.owner_column = qint16(r.U16At(24));
    d.width_px = qint16(r.U16At(26));
    d.case_kind = b[28];
    d.word_wrap = b[32] != 0;
    d.customised = b[33] != 0;
    d.stored_version = b[35];
    d.help_context = qint32(r.U32At(36));
    d.text_number = qint32(r.U32At(40));
    for (int i = 0; i < 17; ++i)
        d.statistics[size_t(i)] = std::bit_cast<float>(r.U32At(44 + 4 * i));
}


}  // namespace

EHeadingsError::EHeadingsError(const QString &text) : EQvError(text) {}

std::unique_ptr<TGridHeaderHolder> TGridHeaderHolder::CreateBlank()
{
    auto h = std::make_unique<TGridHeaderHolder>();
    h->data = Wdef::grid_head_type32();
    h->data.alignment = 0;
    h->data.case_kind = 0;
    h->data.width_px = 0;
    h->data.visible = true;
    h->data.text_colour = Wdef_mini::MyColourToRGB(Wdef_mini::clWindowText);
    h->data.background_colour = Wdef_mini::MyColourToRGB(Wdef_mini::clWindow);
    return h;
}

// ---- the list -------------------------------------------------------------------

TGridHeaderList::TGridHeaderList(Wdef::list_type X) : OnMessage(DefaultMessageEvent), flist_type(X) {}

TGridHeaderList::~TGridHeaderList() { Clear(); }

void TGridHeaderList::SetListType(Wdef::list_type value)
{
    // Setting the type a list already has keeps its headings.
    if (value != flist_type)
        Clear();
    flist_type = value;
}

void TGridHeaderList::Clear()
{
    qDeleteAll(FItems);
    FItems.clear();
}

void TGridHeaderList::appendStandard(Wdef::list_type listType)
{
    // Both the standard count and the number of rows returned bound the loop, so the smaller of
    // the two wins.
    const int count = Base_headingsu::StandardHeadingCount(listType);
    const QList<Wdef::grid_head_type32> rows = Base_headingsu::StandardHeadings(listType);
    for (int i = 0; i < count && i < rows.size(); ++i)
        AddOne(rows[i]);
    // Runs over every heading in the list, not only those just appended.
    for (int i = 0; i < Count(); ++i)
        EnsureColoursDiffer(i);
}

bool TGridHeaderList::LoadStandardSet(Wdef::list_type listType)
{
    // The list is cleared first, so a refused customised file leaves the standard set, not the
    // headings the list had before.
    Clear();
    flist_type = listType;
    customised_loaded = false;
    const QString name = CustomisedFileName(listType);
    // QFileInfo::exists is false for a link to nothing, so isSymLink lets such a link be reported
    // rather than passed over without a word.
    if (QFileInfo::exists(name) || QFileInfo(name).isSymLink()) {
        // A file that cannot be opened (a folder, no permission, a link to
        // nothing) is told to the user like a damaged one; the standard
        // headings serve.
        try {
            // ReadCustomised reports a damaged file itself and answers false; it throws only when
            // the file cannot be read at all.
            customised_loaded = ReadCustomised(listType);
        } catch (const EHeadingsError &e) {
            FLastError = e.Text();
            if (OnMessage)
                OnMessage(e.Text() + QStringLiteral(".\r") + Text(RS::_QVStandardHeadingsUsed),
                          Text(RS::_QVWarning), Mykpsmall::MB_ICONEXCLAMATION);
        }
        // After a false answer or a caught exception, control falls through to the standard
        // headings.
        if (customised_loaded)
            return true;
    }
    appendStandard(listType);
    return true;
}

void TGridHeaderList::report(const QString &fileName, const QString &reason)
{
    // FLastError is kept even when no OnMessage handler is set.
    FLastError = fileName + Text(RS::_QVIsFaulty) + QStringLiteral(": ") + reason;
    if (OnMessage)
        OnMessage(FLastError, Text(RS::_QVWarning), Mykpsmall::MB_ICONEXCLAMATION);
}

bool TGridHeaderList::ReadCustomised(Wdef::list_type listType)
{
    const QString name = CustomisedFileName(listType);
    QByteArray bytes;
    // Starts as the not-there text, which ReadFileBytes may replace with its own reason.
    QString why = Text(RS::_QVNotThere);
    // Any outcome other than Read, including a file over the size limit, throws.
    if (File_utils::ReadFileBytes(name, File_utils::SettingsFileMaxBytes, bytes, &why) !=
        File_utils::TReadOutcome::Read)
        throw EHeadingsError(
            Text(RS::_QVHeadingsFileNotOpened).arg(name, why));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    // The file is read into a separate list, so a refused file leaves this list untouched.
    TGridHeaderList read(listType);
    if (!read.ReadFromStream(file)) {
        report(name, read.LastError());
        return false;
    }
    // A file whose type byte names another list type is refused, even though its name matches this
    // type.
    if (read.ListType() != listType) {
        report(name, Text(RS::_QVHeadingsOfAnotherListType)
                         .arg(QString::number(read.ListType()), QString::number(listType)));
        return false;
    }
    // CopyFrom copies the type and the headings but not the version, so the version is carried
    // over separately.
    CopyFrom(read);
    fQVVersion = read.fQVVersion;
    return true;
}

bool TGridHeaderList::SaveAsCustomised(Wdef::list_type listType)
{
    const QString name = CustomisedFileName(listType);
    qvplatform::TSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EHeadingsError(Text(RS::_QVHeadingsFileNotCreated).arg(name, file.errorString()));
    // SaveToStream writes flist_type, so the type is switched to listType for the write and then
    // restored; the list keeps its own type.
    const Wdef::list_type keep = flist_type;
    flist_type = listType;
    const bool written = SaveToStream(file);
    flist_type = keep;
    // cancelWriting drops the partly written file, so the existing customised file stays as it
    // was.
    if (!written || !file.commit()) {
        file.cancelWriting();
        report(name, Text(RS::_QVCouldNotBeWrittenBecause).arg(file.errorString()));
        return false;
    }
    return true;
}

bool TGridHeaderList::ReadFromStream(QIODevice &stream)
{
    FLastError.clear();
    Myfilestreamu::LeReader r(stream);
    // This leading count repeats the one read after the version and is skipped.
    r.i32();  // the first count is not used
    const quint8 listType = r.u8();
    const qint32 versionField = r.i32();
    // Wide enough for the negation of the smallest field.
    qint64 version = 0;
    // A field that is not negative marks an unversioned file. It is taken as the count with
    // version 0, which the version check below then refuses.
    qint32 count = versionField;
    if (versionField < 0) {
        // A field of -4, for example, gives version 4, and the count is the next field.
        version = -qint64(versionField);
        count = r.i32();
    }
    if (!r.ok()) {
        FLastError = Text(RS::_QVTooShortForHeadings);
        return false;
    }
    if (version > HeadingFileVersion) {
        FLastError = Text(RS::_QVUnknownHeadingsVersion).arg(version);
        return false;
    }
    // Versions 3 and below kept each heading in an older block layout,
    // whose fields this program does not know: read as today's blocks they
    // would give wrong columns.
    if (version < HeadingFileVersion) {
        FLastError = Text(RS::_QVOlderHeadingsVersion).arg(version);
        return false;
    }
    // A heading takes its block and the two string lengths at least.
    const qint64 smallest = HeadingBlockSize + 8;
    // Every heading needs at least 204 bytes, so 1000 bytes left allow at most 4 headings. This
    // keeps a huge count from reserving memory before any heading is read.
    if (count < 0 || count > r.remaining() / smallest) {
        FLastError = Text(RS::_QVTooManyHeadings)
                         .arg(QString::number(count), QString::number(r.remaining()));
        return false;
    }

    // Headings are gathered in owning pointers, so a failure partway frees them and leaves the
    // list unchanged.
    std::vector<std::unique_ptr<TGridHeaderHolder>> read;
    read.reserve(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        auto h = TGridHeaderHolder::CreateBlank();
        // Running out of data breaks the loop; the size check after it turns that into the
        // cut-short message.
        if (!r.raw(h->block.data(), HeadingBlockSize))
            break;
        fromBlock(*h);
        h->data.hint = r.wideString();
        h->data.caption = r.wideString();
        if (!r.ok())
            break;
        // The fifth heading of list type 13 is always read as not numeric, whatever the file
        // holds.
        if (listType == 13 && i == 4)
            h->data.numeric = false;
        read.push_back(std::move(h));
    }
    // The message names the heading that failed by its 1-based number.
    if (!r.ok() || qint32(read.size()) != count) {
        FLastError = Text(RS::_QVHeadingCutShort).arg(QString::number(read.size() + 1), QString::number(count));
        return false;
    }

    // The list is changed only after the whole file has read correctly.
    Clear();
    flist_type = listType;
    fQVVersion = qint32(version);
    // A file with fewer headings than the standard set is not used, and the standard set replaces
    // it. If the standard set has 10 headings and the file 8, the list gets the 10 standard ones
    // and the answer is still true.
    if (count < Base_headingsu::StandardHeadingCount(listType)) {
        appendStandard(listType);
        return true;
    }
    // release hands each holder to FItems, which frees it in Clear.
    for (auto &h : read)
        FItems.append(h.release());
    for (int i = 0; i < Count(); ++i)
        EnsureColoursDiffer(i);
    return true;
}

bool TGridHeaderList::SaveToStream(QIODevice &stream)
{
    // The version written is never below HeadingFileVersion.
    fQVVersion = std::max<qint32>(fQVVersion, HeadingFileVersion);
    Myfilestreamu::LeWriter w(stream);
    w.i32(Count());
    w.u8(quint8(flist_type));
    // The version is written negated, which is how ReadFromStream tells it apart from an
    // unversioned count.
    w.i32(-fQVVersion);
    w.i32(Count());
    for (TGridHeaderHolder *h : FItems) {
        // Each heading's stored_version is set to the file's version before its block is built.
        h->data.stored_version = quint8(fQVVersion);
        const std::array<quint8, HeadingBlockSize> block = toBlock(*h);
        w.raw(block.data(), HeadingBlockSize);
        w.wideString(h->data.hint);
        w.wideString(h->data.caption);
    }
    return w.ok();
}

void TGridHeaderList::CopyFrom(const TGridHeaderList &Another)
{
    // Copying a list onto itself would clear its items before reading them.
    if (&Another == this)
        return;
    Clear();
    flist_type = Another.flist_type;
    for (const TGridHeaderHolder *h : Another.FItems)
        FItems.append(new TGridHeaderHolder(*h));
}

void TGridHeaderList::AddOne(const Wdef::grid_head_type32 &heading)
{
    FItems.append(new TGridHeaderHolder(heading));
}

void TGridHeaderList::Insert(int index, const Wdef::grid_head_type32 &heading)
{
    // The index is clamped: -3 inserts at the front, and any index past the end appends.
    FItems.insert(std::clamp(index, 0, Count()), new TGridHeaderHolder(heading));
}

void TGridHeaderList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    delete FItems.takeAt(index);
}

int TGridHeaderList::LastVisibleColumn() const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[i]->data.visible)
            return i;
    // The answer is 0 both when heading 0 is the last visible one and when no heading is visible.
    return 0;
}

int TGridHeaderList::VisibleColumnCount() const
{
    int n = 0;
    for (const TGridHeaderHolder *h : FItems)
        n += h->data.visible ? 1 : 0;
    return n;
}

void TGridHeaderList::EnsureColoursDiffer(int index)
{
    if (index < 0 || index >= Count())
        return;
    Wdef::grid_head_type32 &d = FItems[index]->data;
    Wdef::ForceColoursToDiffer(d.text_colour, d.background_colour);
}

void TGridHeaderList::CheckMIHeadings()
{
    int relation = -1;
    for (int i = 0; i < Count(); ++i) {
        // If a "With" heading already exists the method changes nothing, so a second call inserts
        // nothing.
        if (FItems[i]->data.caption == _QVWith)
            return;
        if (FItems[i]->data.caption == _QVRelation)
            relation = i;
    }
    // Nothing is done unless there are more than four headings and one of them is "Relation".
    if (Count() <= 4 || relation < 0)
        return;
    // The new heading is copied from the "Relation" heading, so its colours, width and alignment
    // follow that heading.
    Wdef::grid_head_type32 with = FItems[relation]->data;
    with.numeric = false;
    with.threshold = 0;
    with.decimals = 0;
    with.caption = _QVWith;
    with.hint = _QVSearchWord;
    // It goes in at index 2 wherever "Relation" is, and each later heading moves one place right.
    Insert(2, with);
    // Every heading from index 3 on gets its own new index as owner_column.
    for (int i = 3; i < Count(); ++i)
        FItems[i]->data.owner_column = qint16(i);
    quint32 bits = 0xC479FFF0u;
    float threshold;
    // The bit pattern is copied into the float byte for byte, not converted as a number.
    std::memcpy(&threshold, &bits, sizeof threshold);
    FItems[3]->data.threshold = threshold;
    FItems[3]->data.decimals = 3;
}

QString TGridHeaderList::ColumnTotalData(int aCol) const
{
    if (aCol < 0 || aCol >= Count())
        return {};
    const Wdef::grid_head_type32 &d = FItems[aCol]->data;
    // A column that is not numeric gets a fixed text instead of statistics.
    if (!d.numeric)
        return _QVNonNumerical;
    QStringList parts;
    // Numbers use the default locale's decimal mark and two decimals, for example "mean = 3.14";
    // the 17 parts are joined with "; ".
    const QLocale locale;
    for (int i = 0; i < 17; ++i)
        parts << QString::fromUtf16(TBaseDescriptivesStrings[i]) + QStringLiteral(" = ") +
                     locale.toString(double(d.statistics[size_t(i)]), 'f', 2);
    return parts.join(QStringLiteral("; "));
}

Wdef::grid_head_type32 TGridHeaderList::GetHeading(int index) const
{
    // Out of range, the fields are set explicitly, and the heading is not visible.
    if (index < 0 || index >= Count()) {
        Wdef::grid_head_type32 zero;
        zero.alignment = 0;
        zero.background_colour = 0;
        zero.visible = false;
        zero.width_px = 0;
        zero.case_kind = 0;
        return zero;
    }
    return FItems[index]->data;
}

void TGridHeaderList::SetHeading(int index, const Wdef::grid_head_type32 &heading)
{
    if (index >= 0 && index < Count())
        FItems[index]->data = heading;
}

QString TGridHeaderList::HeadingCaption(int index) const
{
    return index >= 0 && index < Count() ? FItems[index]->data.caption : QString();
}

std::array<float, 17> TGridHeaderList::GetStatistics(int index) const
{
    return index >= 0 && index < Count() ? FItems[index]->data.statistics
                                         : std::array<float, 17>{};
}

Wdef::TGrid_header_array TGridHeaderList::ToArray() const
{
    Wdef::TGrid_header_array out;
    out.reserve(Count());
    for (const TGridHeaderHolder *h : FItems)
        out << h->data;
    return out;
}

void TGridHeaderList::FromArray(Wdef::list_type listType, const Wdef::TGrid_header_array &headings)
{
    // The existing headings are replaced, while OnMessage and fQVVersion stay as they were.
    Clear();
    flist_type = listType;
    for (const Wdef::grid_head_type32 &h : headings)
        AddOne(h);
}

// ---- unit routines ----------------------------------------------------------------

QString CustomisedFileName(Wdef::list_type listType)
{
    // The name is the folder with a trailing delimiter, then the list type's name, then "
    // customised.dat".
    return File_utils::IncludeTrailingPathDelimiter(customised_folder) +
           Base_headingsu::list_type_as_string(listType) + QStringLiteral(" customised.dat");
}

QString GetHeadingText(const TGridHeaderList *list, int index)
{
    return list ? list->HeadingCaption(index) : QString();
}

std::unique_ptr<TGridHeaderList> CreateStandardHeaderList(Wdef::list_type listType)
{
    auto list = std::make_unique<TGridHeaderList>(listType);
    list->LoadStandardSet(listType);
    // List type 4 gets one extra heading per numbered column, copied from heading 5 and captioned
    // "1", "2" and so on. The width is computed with integer division first: at 96 pixels per
    // inch, 96 / 4 * 3 = 72.
    if (listType == 4 && list->Count() > 5) {
        Wdef::grid_head_type32 templ = list->GetHeading(5);
        templ.help_context = 2760;
        templ.numeric = true;
        templ.visible = true;
        templ.width_px = qint16(Printutilities::ScreenPixelsPerInch / 4 * 3);
        for (int i = 1; i <= numbered_columns; ++i) {
            Wdef::grid_head_type32 h = templ;
            h.caption = QString::number(i);
            list->AddOne(h);
        }
        // From index 5 on, every heading's owner_column becomes its own index, the appended ones
        // included.
        for (int i = 5; i < list->Count(); ++i) {
            Wdef::grid_head_type32 h = list->GetHeading(i);
            h.owner_column = qint16(i);
            list->SetHeading(i, h);
        }
    } else if (listType == 5 && list->Count() > 7) {
        Wdef::grid_head_type32 templ = list->GetHeading(7);
        templ.help_context = 2150;
        templ.hint = _QVClickToSort;
        templ.change_case = true;
        auto copy = [&](const QString &caption) {
            Wdef::grid_head_type32 h = templ;
            h.caption = caption;
            return h;
        };
        // Each left heading is inserted at index 8, pushing the earlier ones right. With
        // collocate_left at 47, the result is L3, L2, L1 at indexes 8-10.
        if (collocate_left < 50)
            for (int i = 1; i <= 50 - collocate_left; ++i)
                list->Insert(8, copy(_QVL + QString::number(i)));
        // "Centre" is appended at the end, and the right headings follow it. With collocate_right
        // at 52, they are R1 and R2.
        list->AddOne(copy(_QVCentre));
        if (collocate_right > 50)
            for (int i = 1; i <= collocate_right - 50; ++i)
                list->AddOne(copy(_QVR + QString::number(i)));
        // From index 7 on, every heading's owner_column becomes its own index.
        for (int i = 7; i < list->Count(); ++i) {
            Wdef::grid_head_type32 h = list->GetHeading(i);
            h.owner_column = qint16(i);
            list->SetHeading(i, h);
        }
    }
    // Last, every heading gets the window-text colour, heading 0 the button-face background and
    // all others the window background. This overrides the colours of any customised file.
    const quint32 text = Wdef_mini::MyColourToRGB(Wdef_mini::clWindowText);
    for (int i = 0; i < list->Count(); ++i) {
        Wdef::grid_head_type32 h = list->GetHeading(i);
        h.text_colour = text;
        h.background_colour =
            Wdef_mini::MyColourToRGB(i == 0 ? Wdef_mini::clBtnFace : Wdef_mini::clWindow);
        list->SetHeading(i, h);
    }
    return list;
}

}  // namespace headingsU
