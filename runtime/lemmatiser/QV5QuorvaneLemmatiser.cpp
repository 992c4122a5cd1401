/*
 * Loads word lists from text files and keeps one list of each kind per tool until it is reloaded
 * or cleared. LoadedOne reads and decodes the file, splits it into lines and skips blank lines and
 * lines opening with //. It keeps each remaining line as an entry or, for lemma lists, passes it
 * to TLemmaListBuilder. It reports progress through the caller's callbacks, stops once CancelOne
 * flags the tool, and leaves its reason for LoadProblem.
 */
#include "QV5QuorvaneLemmatiser.h"

#include "qvcodepages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>


#include "File_utils.h"
#include "My_string_functions.h"
#include "Mykpsmall.h"
#include "qvresourcestrings.h"

#include <array>
#include <optional>
#include <memory>

namespace QV5QuorvaneLemmatiser {

namespace {

constexpr int ProgressIntervalMs = 50;
constexpr int ProgressCheckLines = 256;

// One slot per tool: a list for each kind, and the flag CancelOne raises while that tool's load
// runs.
struct ToolLists {
    std::array<std::unique_ptr<TLoadedList>, ListKindCount> lists;
    bool cancelled = false;
};
std::array<ToolLists, MaxTool + 1> &store()
{
    static std::array<ToolLists, MaxTool + 1> s;
    return s;
}

bool inRange(int tool, int kind)
{
    return tool >= 0 && tool <= MaxTool && kind >= 0 && kind < ListKindCount;
}

// Why the last LoadedOne answered false.
QString loadProblem;

}  // namespace

// True when lower-casing would not change the word.
static bool isLowerCase(QStringView word)
{
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u < 0x80 ? (u >= u'A' && u <= u'Z') : (!c.isSurrogate() && c.toLower() != c))
            return false;
    }
    return true;
}

// Fills a lemma list from the lines of its text.
class TLemmaListBuilder {
public:
    // The text is moved into the list first because the words kept are views into it, and they
    // would dangle if they pointed into the caller's string.
    TLemmaListBuilder(TLoadedList &list, QString text) : list(list) { list.text = std::move(text); }
    void Reserve(qsizetype lines)
    {
        list.firstWord.reserve(size_t(lines));
        list.words.reserve(size_t(lines) * 4);
        list.lemmaOf.reserve(lines * 4);
    }
    const QString &Text() const { return list.text; }

    // "head -> form, form" or "head form form": forms are separated by
    // commas, tabs or blanks.
    void AddLine(QStringView line)
    {
        // For "go -> went, gone" the head is "go", trimmed before the arrow, and the forms after
        // it are went and gone. For "be is are" the head ends at the first blank: be, then is and
        // are.
        const int lemma = list.LemmaCount();
        list.firstWord.push_back(qint32(list.words.size()));
        const qsizetype arrow = line.indexOf(u"->");
        qsizetype from;
        if (arrow >= 0) {
            addWord(line.left(arrow).trimmed(), lemma);
            from = arrow + 2;
        } else {
            const qsizetype blank = line.indexOf(u' ');
            addWord(blank >= 0 ? line.left(blank) : line, lemma);
            from = blank >= 0 ? blank + 1 : line.size();
        }
        const auto separator = [](QChar c) { return c == u',' || c == u'\t' || c == u' '; };
        for (qsizetype i = from; i < line.size();) {
            while (i < line.size() && separator(line[i]))
                ++i;
            const qsizetype start = i;
            while (i < line.size() && !separator(line[i]))
                ++i;
            if (i > start)
                addWord(line.mid(start, i - start), lemma);
        }
    }

private:
    // Every word goes to words in order, so a lemma's words run from its firstWord to the next
    // lemma's, head first. A word with upper case is keyed by a lower-cased copy kept in
    // lowerWords, so lookups ignore case.
    void addWord(QStringView word, int lemma)
    {
        list.words.push_back(word);
        if (isLowerCase(word)) {
            list.lemmaOf.insert(word, lemma);
        } else {
            list.lowerWords.push_back(word.toString().toLower());
            list.lemmaOf.insert(QStringView(list.lowerWords.back()), lemma);
        }
    }
    TLoadedList &list;
};

QString TLoadedList::Head(int i) const
{
    return i >= 0 && i < LemmaCount() ? words[size_t(firstWord[size_t(i)])].toString() : QString();
}

QStringList TLoadedList::Forms(int i) const
{
    QStringList forms;
    if (i < 0 || i >= LemmaCount())
        return forms;
    // The last lemma's forms end at the end of words; the head, the first of its words, is
    // skipped.
    const size_t end = i + 1 < LemmaCount() ? size_t(firstWord[size_t(i) + 1]) : words.size();
    for (size_t w = size_t(firstWord[size_t(i)]) + 1; w < end; ++w)
        forms << words[w].toString();
    return forms;
}

int TLoadedList::LemmaOf(QStringView word) const
{
    // Lower-cased as the keys were, so any case of a form finds its lemma; the answer is -1 when
    // none does.
    if (isLowerCase(word))
        return lemmaOf.value(word, -1);
    const QString lower = word.toString().toLower();
    return lemmaOf.value(QStringView(lower), -1);
}

bool LoadedOne(int tool, const QString &file, int kind, const TListLoadStarted &started,
               const TListLoadProgress &progress, const TListTextOptions &options)
{
    if (!inRange(tool, kind))
        return false;
    // The progress callback runs the event loop: a second load asked for
    // meanwhile is turned away rather than pulling the lists from under
    // this one.
    static Mykpsmall::TReentryFlag loading;
    Mykpsmall::TReentryGuard guard(loading);
    if (!guard.entered())
        return false;
    ToolLists &lists = store()[size_t(tool)];
    // The old list of this kind is dropped first, so it is gone even when this load fails or is
    // cancelled.
    lists.lists[size_t(kind)].reset();
    // A cancel from before this load does not stop it.
    lists.cancelled = false;
    loadProblem = File_utils::MissingFileReason(file);
    QString decoded;
    if (File_utils::ReadTextFile(file, File_utils::WordListMaxBytes, decoded, &loadProblem,
                                 options.codePage > 0 ? options.codePage : qvcodepages::CP_ACP) !=
        File_utils::TReadOutcome::Read)
        return false;
    // From here on, a false answer other than for an empty list means the load was cancelled.
    loadProblem = qvlocalizer::Text(qvresourcestrings::_QVLoadingStopped);
    auto list = std::make_unique<TLoadedList>();
    list->filename = file;
    std::optional<TLemmaListBuilder> lemmas;
    if (kind == lkLemma)
        lemmas.emplace(*list, std::move(decoded));
    // Lines are views into this text; plain entries are copied out, as decoded does not outlive
    // the call.
    const QString &text = lemmas ? lemmas->Text() : decoded;
    const QList<QStringView> lines = My_string_functions::SplitLines(text);
    if (started)
        started(int(lines.size()), QFileInfo(file).fileName().left(ListNameLength));
    if (lemmas)
        lemmas->Reserve(lines.size());
    else
        list->entries.reserve(lines.size());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(u"//")) {
            if (lemmas)
                lemmas->AddLine(line);
            else
                list->entries << line.toString();
        }
        // The clock is read once every ProgressCheckLines lines, not per line.
        if (progress && i % ProgressCheckLines == ProgressCheckLines - 1 &&
            clock.elapsed() >= ProgressIntervalMs) {
            // Reports come only at multiples of 256 lines, once 50 ms have passed since the last
            // report: i 255 reports 256 lines done.
            clock.restart();
            progress(i + 1);
            if (lists.cancelled)
                return false;
        }
    }
    // A last report at the full count, even for a file too short to be reported above.
    if (progress) {
        progress(int(lines.size()));
        if (lists.cancelled)
            return false;
    }
    // A file of only blank and // lines answers false.
    if (list->entries.isEmpty() && list->LemmaCount() == 0) {
        loadProblem = qvlocalizer::Text(qvresourcestrings::_QVHoldsNoEntry);
        return false;
    }
    loadProblem.clear();
    lists.lists[size_t(kind)] = std::move(list);
    return true;
}

QString LoadProblem() { return loadProblem; }

void ClearOne(int tool, int kind)
{
    if (inRange(tool, kind))
        store()[size_t(tool)].lists[size_t(kind)].reset();
}

void CancelOne(int tool, int /*options*/)
{
    if (inRange(tool, 0))
        store()[size_t(tool)].cancelled = true;
}

const TLoadedList *LoadedList(int tool, int kind)
{
    return inRange(tool, kind) ? store()[size_t(tool)].lists[size_t(kind)].get() : nullptr;
}

namespace {
int entryCount(int tool, int kind)
{
    const TLoadedList *list = LoadedList(tool, kind);
    if (!list)
        return 0;
    // A lemma list counts its head words, any other list its lines.
    return int(kind == lkLemma ? list->LemmaCount() : list->entries.size());
}
}  // namespace

int StopListWordsCount(int tool) { return entryCount(tool, lkStop); }
int MatchListWordsCount(int tool) { return entryCount(tool, lkMatch); }
int LemmaHeadWordsCount(int tool) { return entryCount(tool, lkLemma); }

}  // namespace QV5QuorvaneLemmatiser
