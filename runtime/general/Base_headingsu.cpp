/*
 * Gives each list type its standard column headings from a static table of captions, where a
 * leading '#' marks a numeric column. tableFor sends types 6, 7, 8, 9 and 23 to type 0's table.
 * StandardHeadings turns captions into heading rows through row. row gives each caption a text
 * number from allTexts, a registry built once that numbers every table caption in table order and
 * then the numerals 1 to 77. WideHStringFromN reads that registry back by number, and
 * StandardHeadingCount counts headings, including those of types that have no table.
 */
#include "Base_headingsu.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <vector>

namespace {

// List type 19 (fixed widths): the row number and 77 numbered columns.
constexpr int FixedWidthColumns = 78;

// The heading rows of the list types with a table of their own; a caption
// beginning with '#' is a numeric column (the '#' is not part of it).
struct TypeTable {
    // Compared with the result of tableSource, not with the requested list type.
    int listType;
    std::vector<const char16_t *> captions;
};


// This order fixes the text numbers: table 0 gives "N" 1, "Word" 2, "Freq." 3 and "%" 4. Type 1
// then adds "Key word" as 9, since its other repeated captions already have numbers.
const std::array<TypeTable, 18> tables = {{
    {0, {u"N", u"Word", u"#Freq.", u"#%", u"#Texts", u"#% texts", u"#Dispersion", u"Lemmas"}},
    {1, {u"N", u"Key word", u"#Freq.", u"#%", u"#Texts", u"#RC. Freq.", u"#RC. %", u"#Keyness",
         u"#P", u"Lemmas"}},
    {2, {u"N", u"Key word", u"#Texts", u"#% texts", u"#Freq.", u"#RC. Freq.", u"#Keyness",
         u"Lemmas"}},
    {3, {u"N", u"Key word", u"Associate", u"#Texts", u"#% texts", u"#Freq.", u"#Strength",
         u"Lemmas"}},
    {4, {u"N", u"Word", u"#Texts", u"#Freq.", u"#Total", u"#Freq. in text"}},
    {5, {u"N", u"Word", u"#Texts", u"#Total", u"#Total Left", u"#Total Right", u"#Freq.",
         u"#Collocate"}},
    {10, {u"N", u"Concordance", u"Set", u"Tag", u"#Word #", u"#Sent. #", u"#Sent. Pos.",
          u"#Para. #", u"#Para. Pos.", u"#Head. #", u"#Head. Pos.", u"#Sect. #", u"#Sect. Pos.",
          u"File", u"Date"}},
    {11, {u"N", u"Word", u"#Total", u"#Left", u"#Right", u"#Centre total", u"Set"}},
    {12, {u"N", u"Cluster", u"#Freq.", u"#Texts", u"#Length", u"Set", u"Related"}},
    {13, {u"N", u"File", u"#Words", u"#Hits", u"#per 1,000", u"Plot"}},
    {14, {u"N", u"Word", u"#Freq.", u"#Texts", u"#Dispersion", u"#Juilland D", u"#Carroll D2",
          u"#Gries DP", u"#Range", u"#Segments", u"#Min.", u"#Max."}},
    {15, {u"N", u"File", u"#Words", u"#Size", u"Date", u"Folder"}},
    {17, {u"N", u"Key key word"}},
    {18, {u"N", u"Word 1", u"Word 2", u"#Relation", u"#Freq."}},
    {21, {u"N", u"Word", u"#Relation"}},
    {22, {u"N", u"Text"}},
    {24, {u"N", u"Feature", u"#Value"}},
    {28, {u"N", u"File", u"#Bytes", u"#Tokens", u"#Types", u"#TTR", u"#STTR", u"#Sentences",
          u"#Mean (words)", u"#Paragraphs", u"#Headings", u"#Sections", u"#Word length",
          u"#1-letter words", u"#2-letter words"}},
}};

// The list type whose table a list type shows: the consistency lists, the
// wordlist statistics, the lemmas and the word index show the word list's.
int tableSource(int listType)
{
    // Type 16 maps to itself and has no entry in tables, so tableFor returns null for it.
    return listType == 6 || listType == 7 || listType == 8 || listType == 9 || listType == 23 ? 0
                                                                                            : listType;
}

const TypeTable *tableFor(int listType)
{
    const int source = tableSource(listType);
    for (const TypeTable &table : tables)
        if (table.listType == source)
            return &table;
    return nullptr;
}

// Every standard text once, numbered from 1 in table order; list type 19
// (fixed widths) adds its numbered columns.
struct Texts {
    QStringList texts;
    QHash<QString, int> numbers;

    // A known text keeps its number. A new one is appended and numbered by the new list size, so
    // text n sits at texts[n - 1].
    int numberOf(const QString &text)
    {
        auto it = numbers.constFind(text);
        if (it != numbers.cend())
            return *it;
        texts << text;
        numbers.insert(text, int(texts.size()));
        return int(texts.size());
    }
};

Texts &allTexts()
{
    // Built on the first call only; every later call returns the same registry.
    static Texts t = [] {
        Texts r;
        for (const TypeTable &table : tables)
            for (const char16_t *c : table.captions)
                r.numberOf(QString::fromUtf16(c[0] == u'#' ? c + 1 : c));
        for (int i = 1; i < FixedWidthColumns; ++i)
            r.numberOf(QString::number(i));
        return r;
    }();
    return t;
}

Wdef::grid_head_type32 row(const QString &caption, bool numeric)
{
    Wdef::grid_head_type32 h;
    h.caption = h.hint = caption;
    // A caption not yet registered is appended here and takes the next number.
    h.text_number = allTexts().numberOf(caption);
    h.numeric = numeric;
    h.alignment = numeric ? Wdef::al_right : Wdef::al_left;
    // Numeric columns are right-aligned with two decimals; the others are left-aligned with none.
    h.decimals = numeric ? 2 : 0;
    h.width_px = caption == u"N" ? 40 : 80;
    return h;
}

}  // namespace

namespace Base_headingsu {

int StandardHeadingCount(Wdef::list_type listType)
{
    if (listType < 0 || listType >= ListTypeCount)
        return 0;
    // 78 headings: the row number "N" plus the numbered columns 1 to 77.
    if (listType == 19)
        return FixedWidthColumns;
    // Type 7, for example, uses type 0's table and counts 8.
    if (const TypeTable *table = tableFor(listType))
        return int(table->captions.size());
    // The list types without a table: the row number (list type 29 keeps
    // one more).
    return listType == 29 ? 2 : 1;
}

QList<Wdef::grid_head_type32> StandardHeadings(Wdef::list_type listType)
{
    QList<Wdef::grid_head_type32> out;
    // Only "N" is numeric here; the columns 1 to 77 are text.
    if (listType == 19) {
        out << row(QStringLiteral("N"), true);
        for (int i = 1; i < FixedWidthColumns; ++i)
            out << row(QString::number(i), false);
        return out;
    }
    if (const TypeTable *table = tableFor(listType))
        for (const char16_t *c : table->captions)
            out << (c[0] == u'#' ? row(QString::fromUtf16(c + 1), true)
                                 : row(QString::fromUtf16(c), false));
    return out;
}

QString list_type_as_string(Wdef::list_type listType)
{
    // Indexed by list type, with one name for each of the 35 types 0 to 34.
    static const char16_t *const names[ListTypeCount] = {
        u"wordlist", u"keywords", u"keywords database", u"associates", u"clumps",
        u"collocates", u"detailed consistency", u"consistency", u"wordlist statistics",
        u"lemmas", u"concordance", u"patterns", u"clusters", u"plots", u"dispersion",
        u"filenames", u"links", u"key key words", u"relationships", u"fixed widths",
        u"index", u"mutual information", u"text list", u"word index", u"features",
        u"list type 25", u"list type 26", u"list type 27", u"text characteristics",
        u"list type 29", u"list type 30", u"list type 31", u"list type 32", u"list type 33",
        u"list type 34"};
    // Values outside 0 to 34 get a generic "list type N" name instead of indexing past the array.
    return listType >= 0 && listType < ListTypeCount
               ? QString::fromUtf16(names[listType])
               : QStringLiteral("list type %1").arg(listType);
}

}  // namespace Base_headingsu

namespace Base_heading_consts {

QString WideHStringFromN(int n)
{
    const QStringList &texts = allTexts().texts;
    // Numbers start at 1; 0, negative numbers or numbers past the last text give an empty string.
    return n >= 1 && n <= texts.size() ? texts[n - 1] : QString();
}

}  // namespace Base_heading_consts
