#pragma once
// The user's tag lists: tags to keep, tags (sections) to exclude, and
// character entities to translate. The controller reads them from the user's
// own tag files and hands them to the tools through fixed-name exchange
// files in the swap folder; the tools read those back into the same classes.
//
// Exchange file (little-endian): Int32 count, then the items.
//   kept or excluded tag: Byte tag_type, Int16 partner, Byte isMediaTag,
//     Int32 foreground, Int32 background, wide string tag, wide string
//     description;
//   entity: UInt16 short_form, UInt16 short_C1, wide string long_form.
// Wide strings are those of Myfilestreamu (Int32 count of UTF-16 units).

#include "qvresourcestrings.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

namespace myTagSwapLists {

enum TTag_OnOffUnique : quint8 {
    unique_tag = 0,
    on_tag = 1,
    off_tag = 2,
    on_middle_and_off_again_tag = 3
};

struct TStoredTagRec {
    quint8 tag_type = unique_tag;
    qint16 partner = -1;
    bool isMediaTag = false;
    qint32 foreground_colour = 0;
    qint32 background_colour = 0;
    QString tag;
    QString description;
    bool operator==(const TStoredTagRec &) const = default;
};

struct TTranslateTagRec {
    char16_t short_form = 0;
    quint16 short_C1 = 0;
    QString long_form;
    bool operator==(const TTranslateTagRec &) const = default;
};

// One item of a list; reads and writes itself in the exchange layout.
class TTagListObj {
public:
    virtual ~TTagListObj() = default;
    virtual bool ReadFromStream(QIODevice &stream) = 0;
    virtual bool SaveToStream(QIODevice &stream) const = 0;
};

class TTagWideStringItem : public TTagListObj {
public:
    TStoredTagRec data;
    bool ReadFromStream(QIODevice &stream) override;
    bool SaveToStream(QIODevice &stream) const override;
};

class TTranslateTagWideStringItem : public TTagListObj {
public:
    TTranslateTagRec data;
    bool ReadFromStream(QIODevice &stream) override;
    bool SaveToStream(QIODevice &stream) const override;
};

class TBaseSwapList {
public:
    TBaseSwapList(quint32 anLCID, quint16 aCodepage);
    virtual ~TBaseSwapList() = default;

    quint32 LCID() const { return fLCID; }
    quint16 Codepage() const { return fCodepage; }
    int Count() const { return int(fItems.size()); }
    void Clear() { fItems.clear(); }
    // Wrongly formed entries of the last user file read.
    int WrongFormatCount() const { return fWrong_Format_strs; }

    // Reads a user tag file (UTF-16 with a byte-order mark of either order,
    // UTF-8 signed or not, otherwise 8-bit text in the list's code page; see
    // qvcodepages::DecodeText) and appends its entries.
    // False when the file does not exist, cannot be read, is empty or is
    // larger than File_utils::SettingsFileMaxBytes; the reason is then in
    // ReadProblem.
    virtual bool ReadFromUserSpecifiedFile(const QString &fileName);
    QString ReadProblem() const { return fReadProblem; }
    // Parses one entry and appends it (or counts it as wrongly formed).
    virtual void AddEntryFromText(const QString &entry) = 0;
    // The exchange file: swap folder + the list's own name.
    virtual QString TempFilename() const = 0;

    // Writes the exchange file (replacing it); false when it cannot.
    bool SavedToTempfile() const;
    // Appends the items of the exchange file. A missing, short or foreign
    // file answers false and leaves the list as it was.
    bool LoadFromTempFile();

    // Counts a wrongly formed entry; the first five of a file are shown.
    void TryToFuss(const QString &entry);

protected:
    virtual std::unique_ptr<TTagListObj> CreateBlank() const = 0;
    bool ReadEntry(TTagListObj &item, QIODevice &stream) const { return item.ReadFromStream(stream); }
    bool SaveEntry(int index, QIODevice &stream) const { return fItems[index]->SaveToStream(stream); }
    // Lines of the file where the entry was found, for messages.
    int fCurrentLine = 0;

    quint32 fLCID;
    quint16 fCodepage;
    int fWrong_Format_strs = 0;
    // What the list's entries are, as its messages name them.
    const qvlocalizer::TResourceString *CurrentTagType = &qvresourcestrings::_QVTags;
    std::vector<std::unique_ptr<TTagListObj>> fItems;

private:
    void parseText(const QString &text);
    QString fReadProblem;
};

class TTagsToKeepList : public TBaseSwapList {
public:
    TTagsToKeepList(quint8 ATool, quint32 anLCID, quint16 aCodepage);
    bool ReadFromUserSpecifiedFile(const QString &fileName) override;
    void AddEntryFromText(const QString &entry) override;
    QString TempFilename() const override;

    int IndexOf(const TStoredTagRec &rec) const;
    // Pairs each opening tag with its closing tag: the same tag without
    // blanks, '*' and '/', one with a '/' and one without.
    void CheckTagPartners();
    TStoredTagRec GetTagRec(int index) const;
    void PutTagRec(int index, const TStoredTagRec &rec);
    void SetTagType(int index, TTag_OnOffUnique type);
    void SetPartner(int index, qint16 partner);
    qint16 GetPartner(int index) const;

protected:
    std::unique_ptr<TTagListObj> CreateBlank() const override;
    TStoredTagRec fTagHolder;
};

// Excluded sections: only tags holding a "/" are kept.
class TTagsToDeleteList : public TTagsToKeepList {
public:
    TTagsToDeleteList(quint8 ATool, quint32 anLCID, quint16 aCodepage);
    bool ReadFromUserSpecifiedFile(const QString &fileName) override;
    void AddEntryFromText(const QString &entry) override;
    QString TempFilename() const override;
};

class TTagsToTranslateList : public TBaseSwapList {
public:
    TTagsToTranslateList(quint8 ATool, quint32 anLCID, quint16 aCodepage);
    void AddEntryFromText(const QString &entry) override;
    QString TempFilename() const override;

    int IndexOf(const TTranslateTagRec &rec) const;
    TTranslateTagRec GetTagRec(int index) const;

protected:
    std::unique_ptr<TTagListObj> CreateBlank() const override;
    TTranslateTagRec fbasedata;
};

}  // namespace myTagSwapLists
