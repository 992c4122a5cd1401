#include "QV5QuorvaneLemmatiser.h"

#include "qvcodepages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <memory>

namespace QV5QuorvaneLemmatiser {

namespace {

constexpr int ProgressIntervalMs = 50;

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

QString decode(const QByteArray &bytes, int codePage)
{
    const auto sig = [&](std::initializer_list<unsigned char> s) {
        if (bytes.size() < qsizetype(s.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : s)
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        return true;
    };
    if (sig({0xEF, 0xBB, 0xBF}))
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    if (sig({0xFF, 0xFE}))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (sig({0xFE, 0xFF}))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // UTF-16 without a signature, as the platform's test recognises it.
    if (qvcodepages::IsTextUnicode(bytes.constData(), bytes.size()))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    return qvcodepages::ToUnicode(bytes, codePage > 0 ? codePage : qvcodepages::CP_ACP);
}

// "head -> form, form" or "head form form": the head and its forms.
TLemma parseLemma(const QString &line)
{
    TLemma lemma;
    const qsizetype arrow = line.indexOf(QStringLiteral("->"));
    const QString head = arrow >= 0 ? line.left(arrow) : line.section(u' ', 0, 0);
    const QString rest = arrow >= 0 ? line.mid(arrow + 2) : line.section(u' ', 1);
    lemma.head = head.trimmed();
    for (const QString &form : rest.split(QRegularExpression(QStringLiteral("[,\\t ]+")), Qt::SkipEmptyParts))
        lemma.forms << form.trimmed();
    return lemma;
}

}  // namespace

bool LoadedOne(int tool, const QString &file, int kind, const TListLoadStarted &started,
               const TListLoadProgress &progress, const TListTextOptions &options)
{
    if (!inRange(tool, kind))
        return false;
    ToolLists &lists = store()[size_t(tool)];
    lists.lists[size_t(kind)].reset();
    lists.cancelled = false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = decode(f.readAll(), options.codePage).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (started)
        started(int(lines.size()), QFileInfo(file).fileName().left(ListNameLength));
    auto list = std::make_unique<TLoadedList>();
    list->filename = file;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("//"))) {
            if (kind == lkLemma) {
                TLemma lemma = parseLemma(line);
                const int at = int(list->lemmas.size());
                list->lemmaOf.insert(lemma.head.toLower(), at);
                for (const QString &form : lemma.forms)
                    list->lemmaOf.insert(form.toLower(), at);
                list->lemmas << std::move(lemma);
            } else {
                list->entries << line;
            }
        }
        if (progress && clock.elapsed() >= ProgressIntervalMs) {
            clock.restart();
            progress(i + 1);
            if (lists.cancelled)
                return false;
        }
    }
    if (progress) {
        progress(int(lines.size()));
        if (lists.cancelled)
            return false;
    }
    if (list->entries.isEmpty() && list->lemmas.isEmpty())
        return false;
    lists.lists[size_t(kind)] = std::move(list);
    return true;
}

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
    return int(kind == lkLemma ? list->lemmas.size() : list->entries.size());
}
}  // namespace

int StopListWordsCount(int tool) { return entryCount(tool, lkStop); }
int MatchListWordsCount(int tool) { return entryCount(tool, lkMatch); }
int LemmaHeadWordsCount(int tool) { return entryCount(tool, lkLemma); }

}  // namespace QV5QuorvaneLemmatiser
