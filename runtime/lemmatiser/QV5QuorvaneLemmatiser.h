#pragma once
// Lemma, match, stop and relation lists of the tools: read from the user's
// list files, held per tool and kind until cleared. Loading reports its
// start and its progress (at most every 50 ms) to the caller's callbacks and
// can be cancelled from the progress callback.

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace QV5QuorvaneLemmatiser {

enum ListKind : int { lkLemma = 0, lkMatch = 1, lkStop = 2, lkRelation = 3 };
constexpr int ListKindCount = 4;
constexpr int MaxTool = 21;
// The start callback's name is cut to this many UTF-16 units.
constexpr int ListNameLength = 100;

// Called once before the lines are read: how many lines the file holds and
// the list's name.
using TListLoadStarted = std::function<void(int lines, const QString &name)>;
// Called while reading, at most every 50 ms, and after the last line: the
// number of lines read so far.
using TListLoadProgress = std::function<void(int line)>;

// What the caller's language settings say about reading a list.
struct TListTextOptions {
    int codePage = 0;          // the list's code page for text without a signature (0: the ANSI one)
    quint32 locale = 0;        // locale identifier of the language
    QString lowerAccents;      // accented letters of the language, lower case
    QString upperAccents;      // and upper case
};

// One loaded list. A lemma list ("head -> form, form, ..." a line) keeps the
// text of its file and finds its words in it, so that a list of hundreds of
// thousands of lemmas costs no string of its own per word.
class TLoadedList {
public:
    QString filename;
    QStringList entries;  // match, stop, relation: one entry per line

    int LemmaCount() const { return int(firstWord.size()); }
    // The head word of lemma i and the forms that count as it.
    QString Head(int i) const;
    QStringList Forms(int i) const;
    // The lemma of which word (any letter case) is the head or a form; -1
    // when none.
    int LemmaOf(QStringView word) const;

private:
    friend class TLemmaListBuilder;
    QString text;                     // the file's text: the words are in it
    std::vector<QStringView> words;   // lemma i: words[firstWord[i]] is its head, its forms follow
    std::vector<qint32> firstWord;
    std::deque<QString> lowerWords;   // lower-case keys of the words holding capitals
    QHash<QStringView, int> lemmaOf;  // lower-cased head or form -> lemma
};

// Reads file as the list of that kind for tool, replacing what the tool held
// of that kind. Text is read as File_utils::ReadTextFile reads it (at most
// WordListMaxBytes; control characters refuse it), 8-bit text in
// options.codePage. Blank lines and lines starting with "//"
// are skipped. False (the old list is cleared) when the file cannot be read,
// holds no entry, the tool or kind is out of range, or the load was
// cancelled (CancelOne) during a progress callback. A load asked for while
// one runs (from the event loop its progress callback runs) answers false
// and changes nothing.
bool LoadedOne(int tool, const QString &file, int kind, const TListLoadStarted &started,
               const TListLoadProgress &progress, const TListTextOptions &options);
// Why the last LoadedOne answered false ("it is a folder, not a file", "it
// holds no entry", ...); empty after a load that succeeded.
QString LoadProblem();
// Forgets the list of that kind of tool.
void ClearOne(int tool, int kind);
// Makes the load running for tool stop at its next step.
void CancelOne(int tool, int options);
// The list held for tool and kind, nullptr when none.
const TLoadedList *LoadedList(int tool, int kind);

// How many entries the tool holds: stop-list words, match-list words, lemma
// head words (0 when none is loaded or the tool is out of range).
int StopListWordsCount(int tool);
int MatchListWordsCount(int tool);
int LemmaHeadWordsCount(int tool);

}  // namespace QV5QuorvaneLemmatiser
