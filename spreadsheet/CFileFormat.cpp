/*
 * Reads a whole compound file from memory into a tree of TCFBEntry storages and streams, and lays
 * out such a tree as a new file. TParser::Run reads the header, the FAT, the directory and the
 * mini stream in that order, each step using fields the earlier ones set, then walks the directory
 * tree recursively from the root's child. The flags in FUsed, FMiniUsed and FSeen are shared by
 * every walk, so each sector, mini sector and directory entry can be claimed only once.
 * TBuilder::Run numbers the tree's nodes and appends TPiece runs in the order of their sector
 * numbers, ending with the FAT and DIFAT sectors. Write then emits the header and the pieces. Each
 * public function makes its own parser or builder.
 */
#include "CFileFormat.h"

#include "LeBytes.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>

namespace CFileFormat {

namespace {

// Special sector numbers and the empty directory pointer.
constexpr quint32 MAXREGSECT = 0xFFFFFFFA;
constexpr quint32 DIFSECT = 0xFFFFFFFC;
constexpr quint32 FATSECT = 0xFFFFFFFD;
constexpr quint32 ENDOFCHAIN = 0xFFFFFFFE;
constexpr quint32 FREESECT = 0xFFFFFFFF;
// Has the same value as FREESECT, but marks an absent left, right or child pointer of a directory
// entry rather than a sector.
constexpr quint32 NOSTREAM = 0xFFFFFFFF;

// The header can list this many FAT sector numbers itself; a larger FAT needs DIFAT sectors, each
// listing SectorSize / 4 - 1 more.
constexpr int HeaderDifatEntries = 109;
constexpr int DirEntrySize = 128;
constexpr int MiniSectorSize = 64;
// Files written always use 512-byte sectors, while the parser's FSectorSize follows the file being
// read.
constexpr int WriteSectorSize = int(SectorSize);
// How deep storages may nest in a file we read; the walk is recursive.
constexpr int MaxStorageDepth = 256;

// Directory entry object types.
constexpr quint8 TypeUnused = 0;
constexpr quint8 TypeStorage = 1;
constexpr quint8 TypeStream = 2;
constexpr quint8 TypeRoot = 5;

const char Signature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

[[noreturn]] void Fail(const char *what)
{
    throw ECFBFormatError(what);
}

// Rounds a quotient up for non-negative a and positive b, e.g. 1300 bytes over 512-byte sectors
// gives 3.
qint64 CeilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// ------------------------------------------------------------------ reading

class TParser {
public:
    // Holds a reference to file, which must outlive the parser and, with shareFileBytes, also the
    // stream data returned.
    TParser(const QByteArray &file, bool shareFileBytes) : FFile(file), FShare(shareFileBytes) {}
    TCFBEntry Run();

private:
    // The fields of one 128-byte directory entry that the parser uses; Offset lets EntryName read
    // the name back from FDirectory.
    struct TDirEntry {
        quint16 NameBytes = 0;
        quint8 Type = TypeUnused;
        quint32 Left = NOSTREAM, Right = NOSTREAM, Child = NOSTREAM;
        quint32 Start = ENDOFCHAIN;
        quint64 Size = 0;
        qint64 Offset = 0; // of the entry in FDirectory
    };

    void ReadHeader();
    void ReadFat();
    void ReadDirectory();
    void ReadMiniStream();
    QByteArray SectorBytes(quint32 sector) const;
    std::vector<quint32> Chain(quint32 start, const std::vector<quint32> &fat,
                               std::vector<bool> &used) const;
    QByteArray ChainData(const std::vector<quint32> &chain) const;
    QByteArray StreamData(const TDirEntry &entry);
    QString EntryName(const TDirEntry &entry) const;
    std::vector<quint32> Siblings(quint32 top);
    void FillStorage(TCFBEntry &storage, quint32 childTop, int depth);

    const QByteArray &FFile;
    bool FShare;
    int FMajor = 3;
    qint64 FSectorSize = 512;
    // Counts the sectors after the header, including a short last one; every sector number read is
    // checked against it.
    quint32 FSectorCount = 0;
    quint32 FFatCount = 0, FFirstDir = 0, FFirstMiniFat = 0, FMiniFatCount = 0;
    quint32 FFirstDifat = 0, FDifatCount = 0;
    std::vector<quint32> FFat, FMiniFat;
    // One flag per sector, per mini sector and per directory entry, set once a chain or tree walk
    // takes it, so nothing can be claimed twice and every walk ends.
    std::vector<bool> FUsed, FMiniUsed, FSeen;
    QByteArray FDirectory, FMiniStream;
    std::vector<TDirEntry> FDir;
};

// The order matters: the FAT needs the sector count from the header, the directory chain needs the
// FAT, and the mini stream and mini FAT need the root entry.
TCFBEntry TParser::Run()
{
    ReadHeader();
    ReadFat();
    ReadDirectory();
    ReadMiniStream();
    TCFBEntry root;
    root.Name = QStringLiteral("Root Entry");
    root.IsStorage = true;
    // Marking the root as seen makes any sibling or child pointer back to entry 0 fail as a loop.
    FSeen.assign(FDir.size(), false);
    FSeen[0] = true;
    FillStorage(root, FDir[0].Child, 0);
    return root;
}

void TParser::ReadHeader()
{
    // A header fills 512 bytes, the size of the smallest sector.
    if (FFile.size() < 512)
        Fail("the file is shorter than a compound file header");
    LeBytes::TLeReader h(FFile);
    if (!std::equal(Signature, Signature + 8, FFile.constData()))
        Fail("the file has no compound file signature");
    FMajor = h.U16At(0x1A);
    const quint16 shift = h.U16At(0x1E);
    if (h.U16At(0x1C) != 0xFFFE)
        Fail("wrong byte order mark");
    // The shift is a power of two: 9 gives 512 and 12 gives 4096, and only these pairings with
    // major versions 3 and 4 are accepted.
    if (FMajor == 3 && shift == 9)
        FSectorSize = 512;
    else if (FMajor == 4 && shift == 12)
        FSectorSize = 4096;
    else
        Fail("unknown version or sector size");
    // The mini sector shift must be 6 (64 bytes) and the cutoff must equal MiniStreamCutoff,
    // because StreamData and the builder rely on both.
    if (h.U16At(0x20) != 6 || h.U32At(0x38) != quint32(MiniStreamCutoff))
        Fail("unknown mini sector size or mini stream cutoff");
    FFatCount = h.U32At(0x2C);
    FFirstDir = h.U32At(0x30);
    FFirstMiniFat = h.U32At(0x3C);
    FMiniFatCount = h.U32At(0x40);
    FFirstDifat = h.U32At(0x44);
    FDifatCount = h.U32At(0x48);
    // The header takes the first sector; a short last sector reads as zeros.
    const qint64 rest = FFile.size() - FSectorSize;
    // For a 2000-byte file with 512-byte sectors, rest is 1488 and count is 3, with the third
    // sector short by 48 bytes.
    const qint64 count = rest > 0 ? CeilDiv(rest, FSectorSize) : 0;
    if (count > qint64(MAXREGSECT))
        Fail("file too large");
    FSectorCount = quint32(count);
    // FUsed is indexed by sector number, so its size bounds every FAT chain.
    FUsed.assign(FSectorCount, false);
}

QByteArray TParser::SectorBytes(quint32 sector) const
{
    // Sector n starts after the header sector, at (n + 1) * FSectorSize; sector 2 of a version 3
    // file starts at 1536.
    const qint64 offset = (qint64(sector) + 1) * FSectorSize;
    QByteArray bytes = FFile.mid(offset, FSectorSize);
    if (bytes.size() < FSectorSize)
        bytes.append(FSectorSize - bytes.size(), '\0');
    return bytes;
}

void TParser::ReadFat()
{
    // Checked before any FAT sector number is read, which also bounds the reserve below by the
    // file's size.
    if (FFatCount > FSectorCount)
        Fail("more FAT sectors than sectors in the file");
    std::vector<quint32> fatSectors;
    fatSectors.reserve(FFatCount);
    LeBytes::TLeReader h(FFile);
    // At most 109 numbers come from the header, and fewer when FFatCount is smaller.
    for (int i = 0; i < HeaderDifatEntries && fatSectors.size() < FFatCount; ++i)
        fatSectors.push_back(h.U32At(0x4C + 4 * i));
    // Further FAT sector numbers come from the chain of DIFAT sectors, each
    // ending in the number of the next one.
    quint32 next = FFirstDifat;
    // With 512-byte sectors, each DIFAT sector holds 127 FAT sector numbers and then the number of
    // the next DIFAT sector in its last four bytes.
    const int perDifat = int(FSectorSize / 4) - 1;
    while (fatSectors.size() < FFatCount) {
        // A DIFAT sector outside the file or met before stops the walk with an error, so a looping
        // chain cannot run forever.
        if (next >= FSectorCount || FUsed[next])
            Fail("the DIFAT chain is broken");
        FUsed[next] = true;
        const QByteArray s = SectorBytes(next);
        for (int i = 0; i < perDifat && fatSectors.size() < FFatCount; ++i)
            fatSectors.push_back(LeBytes::TLeReader(s).U32At(4 * i));
        next = LeBytes::TLeReader(s).U32At(4 * perDifat);
    }
    FFat.reserve(size_t(FFatCount) * size_t(FSectorSize / 4));
    // Each FAT sector supplies FSectorSize / 4 entries in order, so FFat[n] describes sector n.
    for (quint32 sector : fatSectors) {
        if (sector >= FSectorCount || FUsed[sector])
            Fail("a FAT sector lies outside the file or is used twice");
        FUsed[sector] = true;
        const QByteArray s = SectorBytes(sector);
        LeBytes::TLeReader r(s);
        for (qint64 i = 0; i < FSectorSize / 4; ++i)
            FFat.push_back(r.U32());
    }
}

// The sectors of a chain. Every step is checked: a sector outside the file
// or the table, or one already taken by this or another chain, is damage.
// The marks in used bound every walk by the number of sectors.
std::vector<quint32> TParser::Chain(quint32 start, const std::vector<quint32> &fat,
                                    std::vector<bool> &used) const
{
    std::vector<quint32> chain;
    // The step to fat[s] runs only after the body has checked s against both vectors.
    for (quint32 s = start; s != ENDOFCHAIN; s = fat[s]) {
        if (s >= used.size() || s >= fat.size())
            Fail("a sector chain leaves the file");
        if (used[s])
            Fail("a sector chain loops or shares a sector");
        used[s] = true;
        chain.push_back(s);
    }
    return chain;
}

QByteArray TParser::ChainData(const std::vector<quint32> &chain) const
{
    // Sectors past the end of a cut file read as zeros.
    QByteArray data(qint64(chain.size()) * FSectorSize, '\0');
    char *to = data.data();
    for (quint32 s : chain) {
        const qint64 offset = (qint64(s) + 1) * FSectorSize;
        // have is 0 when a sector starts past the file's end and less than a sector for a cut last
        // sector, which leaves the rest of data zero.
        const qint64 have = std::max<qint64>(0, std::min(FSectorSize, FFile.size() - offset));
        std::memcpy(to, FFile.constData() + offset, size_t(have));
        to += FSectorSize;
    }
    return data;
}

void TParser::ReadDirectory()
{
    // The directory chain marks its sectors in FUsed like every other FAT chain.
    FDirectory = ChainData(Chain(FFirstDir, FFat, FUsed));
    // A trailing part shorter than 128 bytes is ignored; a 512-byte sector holds four entries.
    const qint64 count = FDirectory.size() / DirEntrySize;
    if (count == 0)
        Fail("the file has no directory");
    FDir.resize(count);
    for (qint64 i = 0; i < count; ++i) {
        TDirEntry &e = FDir[i];
        e.Offset = i * DirEntrySize;
        // From offset 64 on come the name length, the type, one skipped byte, the left, right and
        // child pointers, 36 skipped bytes, then the start at 116 and the size at 120.
        LeBytes::TLeReader p(FDirectory, e.Offset + 64);
        e.NameBytes = p.U16();
        e.Type = p.U8();
        p.Skip(1);
        e.Left = p.U32();
        e.Right = p.U32();
        e.Child = p.U32();
        p.Skip(36);
        e.Start = p.U32();
        e.Size = p.U64();
        // Old writers left garbage in the high half of the size of version 3
        // files, whose streams cannot exceed 4 GB anyway.
        if (FMajor == 3)
            e.Size &= 0xFFFFFFFFu;
    }
    if (FDir[0].Type != TypeRoot)
        Fail("the first directory entry is not the root");
}

void TParser::ReadMiniStream()
{
    // The root entry's start and size describe the mini stream, which is stored in FAT sectors.
    const TDirEntry &root = FDir[0];
    if (root.Size > 0) {
        // Checked before the chain walk, so a huge size fails before anything is allocated.
        if (root.Size > quint64(FSectorCount) * quint64(FSectorSize))
            Fail("the mini stream is larger than the file");
        const std::vector<quint32> chain = Chain(root.Start, FFat, FUsed);
        if (quint64(chain.size()) * quint64(FSectorSize) < root.Size)
            Fail("the mini stream is shorter than its size");
        FMiniStream = ChainData(chain).left(qint64(root.Size));
    }
    if (FMiniFatCount > 0 && FFirstMiniFat != ENDOFCHAIN) {
        // Every four bytes of the chain become one mini FAT entry, and the entries number the mini
        // sectors from 0.
        const QByteArray table = ChainData(Chain(FFirstMiniFat, FFat, FUsed));
        FMiniFat.reserve(table.size() / 4);
        for (qint64 i = 0; i + 4 <= table.size(); i += 4)
            FMiniFat.push_back(LeBytes::TLeReader(table).U32At(i));
    }
    // Only whole 64-byte mini sectors of the mini stream can belong to a chain, because FMiniUsed
    // bounds them.
    FMiniUsed.assign(FMiniStream.size() / MiniSectorSize, false);
}

// Sizes below the cutoff are read from the mini stream and others from FAT sectors, the same split
// the builder uses.
QByteArray TParser::StreamData(const TDirEntry &entry)
{
    const qint64 size = qint64(entry.Size);
    if (size == 0)
        return QByteArray();
    if (size < MiniStreamCutoff) {
        // Rejects a size the mini stream cannot hold before any chain is walked.
        if (size > FMiniStream.size())
            Fail("a stream is larger than the mini stream");
        const std::vector<quint32> chain = Chain(entry.Start, FMiniFat, FMiniUsed);
        if (qint64(chain.size()) * MiniSectorSize < size)
            Fail("a stream is shorter than its size");
        QByteArray data;
        data.reserve(size);
        // The last mini sector gives only the bytes still missing; 100 bytes take 64 from the
        // first sector and 36 from the second.
        for (quint32 s : chain) {
            if (data.size() >= size)
                break;
            data.append(FMiniStream.constData() + qint64(s) * MiniSectorSize,
                        std::min<qint64>(MiniSectorSize, size - data.size()));
        }
        return data;
    }
    if (quint64(size) > quint64(FSectorCount) * quint64(FSectorSize))
        Fail("a stream is larger than the file");
    const std::vector<quint32> chain = Chain(entry.Start, FFat, FUsed);
    if (qint64(chain.size()) * FSectorSize < size)
        Fail("a stream is shorter than its size");
    const qint64 offset = (qint64(chain.front()) + 1) * FSectorSize;
    // Data is shared only when the sector numbers are consecutive and all lie inside the file:
    // chain 5, 6, 7 holding 1300 bytes starts at 3072 and needs a file of at least 4372 bytes. Any
    // other stream is copied.
    if (FShare && offset + size <= FFile.size() &&
        std::adjacent_find(chain.begin(), chain.end(),
                           [](quint32 a, quint32 b) { return b != a + 1; }) == chain.end())
        return QByteArray::fromRawData(FFile.constData() + offset, size);
    QByteArray data = ChainData(chain);
    data.truncate(size);
    return data;
}

QString TParser::EntryName(const TDirEntry &entry) const
{
    // NameBytes counts the terminating zero, so 4 to 64 bytes give 1 to 31 units; 18 bytes give a
    // name of 8 units.
    if (entry.NameBytes < 4 || entry.NameBytes > 64 || entry.NameBytes % 2 != 0)
        Fail("a directory entry has a bad name length");
    return LeBytes::TLeReader(FDirectory, entry.Offset).Utf16(entry.NameBytes / 2 - 1);
}

// The entries of one sibling tree in order (left, node, right), walked with
// an explicit stack; an entry met twice is damage.
std::vector<quint32> TParser::Siblings(quint32 top)
{
    std::vector<quint32> order, stack;
    quint32 cur = top;
    // This is an in-order walk: it goes left as far as it can, pushing each entry, then takes the
    // top entry and continues with its right subtree.
    while (cur != NOSTREAM || !stack.empty()) {
        while (cur != NOSTREAM) {
            if (cur >= FDir.size())
                Fail("a directory pointer leaves the directory");
            if (FSeen[cur])
                Fail("the directory tree loops or shares an entry");
            // FSeen is shared by all walks, so an entry reached from two storages fails as well.
            FSeen[cur] = true;
            stack.push_back(cur);
            cur = FDir[cur].Left;
        }
        cur = stack.back();
        stack.pop_back();
        order.push_back(cur);
        cur = FDir[cur].Right;
    }
    return order;
}

void TParser::FillStorage(TCFBEntry &storage, quint32 childTop, int depth)
{
    // depth counts storage levels below the root; deeper nesting ends in an error before the
    // recursion can exhaust the stack.
    if (depth > MaxStorageDepth)
        Fail("storages are nested too deep");
    for (quint32 id : Siblings(childTop)) {
        const TDirEntry &e = FDir[id];
        if (e.Type == TypeUnused || e.Type == TypeRoot)
            Fail("the directory tree holds an unused or second root entry");
        // Entries of other types are left out of the tree, and their children are not walked.
        if (e.Type != TypeStorage && e.Type != TypeStream)
            continue;
        TCFBEntry item;
        item.Name = EntryName(e);
        item.IsStorage = e.Type == TypeStorage;
        if (item.IsStorage)
            FillStorage(item, e.Child, depth + 1);
        else
            item.Data = StreamData(e);
        storage.Children.push_back(std::move(item));
    }
}

// ------------------------------------------------------------------ writing

class TBuilder {
public:
    // Lays out the file: the header and the sectors in order.
    void Run(const TCFBEntry &root);
    // Writes the file laid out; false when the device refused a write.
    // With the stream written already, the device stands after it: the
    // rest follows, and the header goes to the file's start.
    bool Write(QIODevice &device, bool streamWritten = false) const;
    // Returns the byte count Write produces: the header plus every piece with its padding,
    // including stream sectors already written.
    qint64 Size() const;

private:
    // One directory entry to write; index 0 is the root, and index n becomes entry n of the
    // directory.
    struct TNode {
        const TCFBEntry *Entry = nullptr;
        quint32 Left = NOSTREAM, Right = NOSTREAM, Child = NOSTREAM;
        bool Black = true;
        quint32 Start = ENDOFCHAIN;
        quint64 Size = 0;
    };
    // A run of whole sectors: bytes of the builder's own or the data of a
    // stream of the tree (written from where it lies, never copied), then
    // zeros up to the sector's end.
    struct TPiece {
        QByteArray Own;
        const QByteArray *Shared = nullptr;
        qint64 Padding = 0;
        // The sectors of a stream written to the device already.
        qint64 Written = 0;
        // Returns a view of the tree's stream when Shared is set, else of Own.
        QByteArrayView Bytes() const { return Shared ? QByteArrayView(*Shared) : QByteArrayView(Own); }
    };

    void AddChildren(quint32 parent);
    quint32 SiblingTree(quint32 lo, quint32 hi, int depth, int redDepth);
    // Appends a chain of count sectors to fat; its start.
    static quint32 Chain(qint64 count, std::vector<quint32> &fat);
    // Appends data as a chain of mini sectors to area and fat; its start.
    static quint32 AppendChain(const QByteArray &data, qint64 sectorSize, QByteArray &area,
                               std::vector<quint32> &fat);
    // Appends data as a chain of file sectors; its start.
    quint32 AppendSectors(const QByteArray &data, bool shared, std::vector<quint32> &fat,
                          qint64 written = -1);
    QByteArray DirectoryBytes() const;
    void Finish(std::vector<quint32> &fat, quint32 firstDir, quint32 firstMiniFat,
                quint32 miniFatCount);

    // Nodes point to entries of root's tree, so that tree must stay unchanged until Write has
    // finished.
    std::vector<TNode> FNodes;
    QByteArray FHeader;
    // The pieces in sector order: each piece's sectors are numbered right after those of the
    // pieces before it.
    std::vector<TPiece> FPieces;
};

// Children get consecutive ids in name order; their sibling tree is built by
// halving, which keeps every leaf on the last two levels, so colouring the
// deepest level red (below a black parent) makes a valid red-black tree.
void TBuilder::AddChildren(quint32 parent)
{
    std::vector<const TCFBEntry *> children;
    for (const TCFBEntry &c : FNodes[parent].Entry->Children)
        children.push_back(&c);
    if (children.empty())
        return;
    std::sort(children.begin(), children.end(), [](const TCFBEntry *a, const TCFBEntry *b) {
        return CompareNames(a->Name, b->Name) < 0;
    });
    const quint32 first = quint32(FNodes.size());
    for (const TCFBEntry *c : children) {
        TNode n;
        n.Entry = c;
        FNodes.push_back(n);
    }
    const quint32 last = quint32(FNodes.size()) - 1;
    // height is floor(log2 n) of the child count, the depth of the halving tree's last level: 2
    // children give 1, 7 give 2 and 8 give 3.
    int height = 0;
    while ((size_t(2) << height) <= children.size())
        ++height;
    FNodes[parent].Child = SiblingTree(first, last, 0, height);
    // Grandchildren are numbered after all their siblings, so the children of each storage form
    // one run of consecutive ids.
    for (quint32 id = first; id <= last; ++id)
        if (FNodes[id].Entry->IsStorage)
            AddChildren(id);
}

quint32 TBuilder::SiblingTree(quint32 lo, quint32 hi, int depth, int redDepth)
{
    if (lo > hi || hi == NOSTREAM)
        return NOSTREAM;
    const quint32 mid = lo + (hi - lo) / 2;
    // Only nodes at redDepth are red, and never the top; with 3 children the middle one is black
    // and both ends are red.
    FNodes[mid].Black = !(depth == redDepth && depth > 0);
    FNodes[mid].Left = mid > lo ? SiblingTree(lo, mid - 1, depth + 1, redDepth) : NOSTREAM;
    FNodes[mid].Right = SiblingTree(mid + 1, hi, depth + 1, redDepth);
    return mid;
}

quint32 TBuilder::Chain(qint64 count, std::vector<quint32> &fat)
{
    // Numbers are the fat's next indices, so a chain is consecutive: 3 sectors appended to a
    // 10-entry fat give entries 11, 12, ENDOFCHAIN and start 10.
    if (count == 0)
        return ENDOFCHAIN;
    const quint32 start = quint32(fat.size());
    for (qint64 i = 1; i < count; ++i)
        fat.push_back(start + quint32(i));
    fat.push_back(ENDOFCHAIN);
    return start;
}

quint32 TBuilder::AppendChain(const QByteArray &data, qint64 sectorSize, QByteArray &area,
                              std::vector<quint32> &fat)
{
    // The data is padded to whole mini sectors; 100 bytes take two 64-byte sectors plus 28 zero
    // bytes.
    const qint64 count = CeilDiv(data.size(), sectorSize);
    const quint32 start = Chain(count, fat);
    if (count == 0)
        return start;
    area.append(data);
    area.append(count * sectorSize - data.size(), '\0');
    return start;
}

quint32 TBuilder::AppendSectors(const QByteArray &data, bool shared, std::vector<quint32> &fat,
                                qint64 written)
{
    // With written >= 0 the piece only reserves the sectors of a stream already on the device.
    // Shared data is referred to, not copied, so it must outlive Write.
    const qint64 count = CeilDiv(written >= 0 ? written : data.size(), WriteSectorSize);
    const quint32 start = Chain(count, fat);
    if (count == 0)
        return start;
    TPiece &piece = FPieces.emplace_back();
    if (written >= 0)
        piece.Written = count * WriteSectorSize;
    else if (shared)
        piece.Shared = &data;
    else
        piece.Own = data;
    // 1300 bytes take 3 sectors and 236 bytes of padding.
    piece.Padding = written >= 0 ? 0 : count * WriteSectorSize - data.size();
    return start;
}

QByteArray TBuilder::DirectoryBytes() const
{
    // Four entries fit in a sector; unused entries at the end of the last sector get NOSTREAM
    // pointers and zeros elsewhere, so their type reads as unused.
    const qint64 perSector = WriteSectorSize / DirEntrySize;
    QByteArray dir(CeilDiv(qint64(FNodes.size()), perSector) * WriteSectorSize, '\0');
    for (qint64 i = 0; i < dir.size() / DirEntrySize; ++i) {
        const qint64 at = i * DirEntrySize;
        LeBytes::TLeWriter p(dir, at + 68);
        if (i >= qint64(FNodes.size())) {
            p.U32(NOSTREAM);
            p.U32(NOSTREAM);
            p.U32(NOSTREAM);
            continue;
        }
        const TNode &n = FNodes[i];
        // The root is always written as Root Entry, whatever root's own Name holds.
        const QString name = i == 0 ? QStringLiteral("Root Entry") : n.Entry->Name;
        p.Seek(at);
        p.Utf16(name);
        p.Seek(at + 64);
        // The length counts the terminating zero in bytes: 8 units give 18, which is what the
        // parser expects.
        p.U16(quint16((name.size() + 1) * 2));
        p.U8(i == 0 ? TypeRoot : n.Entry->IsStorage ? TypeStorage : TypeStream);
        // Byte 67 is 1 for a black node and 0 for a red one; the parser skips this byte.
        p.U8(n.Black ? 1 : 0);
        p.U32(n.Left);
        p.U32(n.Right);
        p.U32(n.Child);
        const bool storage = i != 0 && n.Entry->IsStorage;
        p.Seek(at + 116);
        // Storages store 0 for start and size, while the root stores the mini stream's chain.
        p.U32(storage ? 0 : n.Start);
        p.U64(storage ? 0 : n.Size);
    }
    return dir;
}

void TBuilder::Run(const TCFBEntry &root)
{
    TNode top;
    top.Entry = &root;
    FNodes.push_back(top);
    AddChildren(0);

    // Large streams are laid out where they lie; small ones go into the
    // mini stream.
    std::vector<quint32> fat, miniFat;
    QByteArray mini;
    for (size_t i = 1; i < FNodes.size(); ++i) {
        TNode &n = FNodes[i];
        if (n.Entry->IsStorage)
            continue;
        // A stream already on the device takes its size from WrittenSize, since its Data is empty.
        n.Size = quint64(n.Entry->WrittenSize >= 0 ? n.Entry->WrittenSize : n.Entry->Data.size());
        if (qint64(n.Size) >= MiniStreamCutoff)
            n.Start = AppendSectors(n.Entry->Data, true, fat, n.Entry->WrittenSize);
        else
            n.Start = AppendChain(n.Entry->Data, MiniSectorSize, mini, miniFat);
    }
    // The root's size is the padded mini stream, a multiple of 64 bytes; an empty one gets no
    // sectors and start ENDOFCHAIN.
    FNodes[0].Size = quint64(mini.size());
    FNodes[0].Start = AppendSectors(mini, false, fat);

    quint32 firstMiniFat = ENDOFCHAIN, miniFatCount = 0;
    if (!miniFat.empty()) {
        // The table is padded to whole sectors with 0xFF bytes, which read as FREESECT entries.
        QByteArray table(CeilDiv(qint64(miniFat.size()) * 4, WriteSectorSize) * WriteSectorSize,
                         '\xFF');
        LeBytes::TLeWriter w(table, 0);
        for (quint32 v : miniFat)
            w.U32(v);
        miniFatCount = quint32(table.size() / WriteSectorSize);
        firstMiniFat = AppendSectors(table, false, fat);
    }
    const quint32 firstDir = AppendSectors(DirectoryBytes(), false, fat);
    Finish(fat, firstDir, firstMiniFat, miniFatCount);
}

// Appends the FAT and DIFAT sectors to the file and fills in its header.
void TBuilder::Finish(std::vector<quint32> &fat, quint32 firstDir, quint32 firstMiniFat,
                      quint32 miniFatCount)
{
    // FAT and DIFAT sectors must be listed in the FAT themselves, so their counts are iterated
    // until they stop changing: 1000 data sectors need 8 FAT sectors, and 1008 sectors still fit
    // in 8.
    const qint64 perFat = WriteSectorSize / 4;
    const qint64 perDifat = perFat - 1;
    const qint64 dataSectors = qint64(fat.size());
    qint64 fatCount = 0, difatCount = 0;
    for (;;) {
        const qint64 f = CeilDiv(dataSectors + fatCount + difatCount, perFat);
        // DIFAT sectors are needed only for FAT sectors beyond the 109 that the header lists, and
        // each one lists 127 more.
        const qint64 x = f > HeaderDifatEntries ? CeilDiv(f - HeaderDifatEntries, perDifat) : 0;
        if (f == fatCount && x == difatCount)
            break;
        fatCount = f;
        difatCount = x;
    }
    const quint32 firstFat = quint32(dataSectors);
    const quint32 firstDifat = quint32(dataSectors + fatCount);
    for (qint64 i = 0; i < fatCount; ++i)
        fat.push_back(FATSECT);
    for (qint64 i = 0; i < difatCount; ++i)
        fat.push_back(DIFSECT);
    // Pads the last FAT sector with free entries.
    fat.resize(fatCount * perFat, FREESECT);

    FHeader = QByteArray(WriteSectorSize, '\0');
    LeBytes::TLeWriter h(FHeader, 0);
    h.Bytes(Signature, 8);
    h.U16At(0x18, 0x003E);
    // These are the fields ReadHeader checks: version 3, the byte order mark, sector shift 9 and
    // mini sector shift 6.
    h.U16At(0x1A, 3);
    h.U16At(0x1C, 0xFFFE);
    h.U16At(0x1E, 9);
    h.U16At(0x20, 6);
    h.U32At(0x2C, quint32(fatCount));
    h.U32At(0x30, firstDir);
    h.U32At(0x38, quint32(MiniStreamCutoff));
    h.U32At(0x3C, firstMiniFat);
    h.U32At(0x40, miniFatCount);
    h.U32At(0x44, difatCount > 0 ? firstDifat : ENDOFCHAIN);
    h.U32At(0x48, quint32(difatCount));
    // The header lists up to 109 FAT sectors and fills the remaining slots with FREESECT.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        h.U32At(0x4C + 4 * i, i < fatCount ? firstFat + quint32(i) : FREESECT);

    // FAT and DIFAT sectors form the last piece, in the order the fat numbers them.
    QByteArray &tables = FPieces.emplace_back().Own;
    tables.reserve((fatCount + difatCount) * WriteSectorSize);
    LeBytes::TLeWriter w(tables);
    for (qint64 s = 0; s < fatCount; ++s)
        for (qint64 i = 0; i < perFat; ++i)
            w.U32(fat[s * perFat + i]);
    qint64 listed = HeaderDifatEntries;
    // DIFAT sectors continue the FAT sector list from index 109, and each ends with the next DIFAT
    // sector's number, or ENDOFCHAIN for the last one.
    for (qint64 s = 0; s < difatCount; ++s) {
        for (qint64 i = 0; i < perDifat; ++i, ++listed)
            w.U32(listed < fatCount ? firstFat + quint32(listed) : FREESECT);
        w.U32(s + 1 < difatCount ? firstDifat + quint32(s + 1) : ENDOFCHAIN);
    }
}

qint64 TBuilder::Size() const
{
    qint64 size = FHeader.size();
    for (const TPiece &p : FPieces)
        size += p.Written + p.Bytes().size() + p.Padding;
    return size;
}

bool TBuilder::Write(QIODevice &device, bool streamWritten) const
{
    // Padding is always less than one sector, so this block covers it.
    static const char zeros[WriteSectorSize] = {};
    if (!streamWritten && !LeBytes::WriteAll(device, FHeader))
        return false;
    for (const TPiece &p : FPieces) {
        // A piece of already written sectors is skipped; without streamWritten its bytes cannot be
        // produced, so Write fails.
        if (p.Written > 0) {
            if (!streamWritten)
                return false;  // its bytes are not here
            continue;
        }
        const QByteArrayView bytes = p.Bytes();
        if (!LeBytes::WriteAll(device, bytes) ||
            !LeBytes::WriteAll(device, QByteArrayView(zeros, p.Padding)))
            return false;
    }
    // The rest has been appended after the stream, and the header now goes into the sector left
    // free at the file's start.
    if (streamWritten)
        return device.seek(0) && LeBytes::WriteAll(device, FHeader);
    return true;
}

} // namespace

TCFBEntry ParseCompoundFile(const QByteArray &file, bool shareFileBytes)
{
    return TParser(file, shareFileBytes).Run();
}

QByteArray BuildCompoundFile(const TCFBEntry &root)
{
    TBuilder builder;
    builder.Run(root);
    QByteArray file;
    // The size is computed before writing, so the buffer is allocated once.
    file.reserve(builder.Size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    builder.Write(buffer);
    return file;
}

bool WriteCompoundFile(const TCFBEntry &root, QIODevice &device)
{
    TBuilder builder;
    builder.Run(root);
    return builder.Write(device);
}

bool FinishCompoundFile(const TCFBEntry &root, QIODevice &device)
{
    TBuilder builder;
    builder.Run(root);
    return builder.Write(device, true);
}

int CompareNames(const QString &a, const QString &b)
{
    // Length decides first, so b sorts before AB; only names of equal length compare by
    // upper-cased units, so abc and ABC are the same name.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t ua = a.at(i).toUpper().unicode();
        const char16_t ub = b.at(i).toUpper().unicode();
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return 0;
}

bool IsValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    // A zero unit is refused as well as the four separators.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == u'\0')
            return false;
    return true;
}

} // namespace CFileFormat
