/*
 * Drives the Load/Clear buttons of list files. The offered action is kept in a dynamic property
 * beside the caption, and PressLoadButton reads it to either clear the list or check, load, show
 * and record a new one. LoadListWithProgress wraps the lemmatiser's load in an hourglass cursor.
 * It sends the line counts to the caller's routines and only yields when none is given.
 */
#include "list_loading.h"

#include "File_utils.h"
#include "Lemmastopmatchtypes.h"
#include "Mykpsmall.h"
#include "My_types.h"
#include "Qvane_error_dlgs.h"
#include "QV5QuorvaneLemmatiser.h"
#include "VEDRIX5.h"
#include "Wingenok.h"
#include "Wmessage.h"
#include "grid_hourglass.h"
#include "inifile_Consts.h"
#include "qvresourcestrings.h"
#include "tool_command_dispatcher.h"

#include <QPushButton>

namespace RS = qvresourcestrings;
using qvlocalizer::Text;

namespace list_loading {

namespace {

// Read back by OffersClear. A button never given an offer reads false, so a press loads.
const char *const kOffersClearProperty = "offersClear";

void ShowOffer(QPushButton *button, bool clear, const QString &caption)
{
    button->setProperty(kOffersClearProperty, clear);
    button->setText(caption);
}

}  // namespace

void OfferLoad(QPushButton *button) { ShowOffer(button, false, Text(RS::_QVLoadCaption)); }

void OfferClear(QPushButton *button, qint64 count)
{
    // For a count of 1234 the caption is IntToDecStr's digits in brackets, then a space, then the
    // localised Clear text.
    ShowOffer(button, true, u'(' + Wingenok::IntToDecStr(count) + QStringLiteral(") ") + Text(RS::_QVClearCaption));
}

void OfferClear(QPushButton *button) { ShowOffer(button, true, Text(RS::_QVClearCaption)); }

bool OffersClear(const QPushButton *button) { return button->property(kOffersClearProperty).toBool(); }

QString ListFileField(int tool, int kind)
{
    // Both indexes are checked against the key tables, so an unknown tool or kind gives an empty
    // name instead of an out-of-range read.
    const bool known = tool >= 0 && tool < int(inifile_Consts::tool_key_names.size()) && kind >= 0 &&
                       kind < int(inifile_Consts::list_file_keys.size());
    return known ? QString::fromUtf16(inifile_Consts::tool_key_names[size_t(tool)]) + u' ' +
                       QString::fromUtf16(inifile_Consts::list_file_keys[size_t(kind)])
                 : QString();
}

bool LoadListWithProgress(int tool, const QString &file, int kind, const std::function<void(int)> &started,
                          const std::function<void(int)> &shown)
{
    // The same step routine takes the line count at the start and the lines read at each later
    // step.
    const auto progress = [&shown](int n) {
        if (shown)
            shown(n);
        else
            Mykpsmall::MyYieldProcess();
    };
    // The hourglass lives until the function returns, so it covers the whole load.
    grid_hourglass::THourglass hourglass;
    return QV5QuorvaneLemmatiser::LoadedOne(
        tool, file, kind,
        [&](int lines, const QString &) {
            if (started)
                started(lines);
            progress(lines);
        },
        progress, tool_command_dispatcher::listTextOptions());
}

TPress PressLoadButton(QPushButton *button, int tool, int kind, const QString &file,
                       const std::function<void(int)> &started, const std::function<void(int)> &progress)
{
    // One static flag is shared by every button, page and dialog, so a press during another load
    // returns Busy and changes nothing.
    static Mykpsmall::TReentryFlag busy;
    Mykpsmall::TReentryGuard guard(busy);
    if (!guard.entered())
        return TPress::Busy;
    if (OffersClear(button)) {
        OfferLoad(button);
        // The kind is marked cleared before the lemmatiser lets its list go.
        Lemmastopmatchtypes::file_reload[size_t(kind)] = Lemmastopmatchtypes::ReloadCleared;
        QV5QuorvaneLemmatiser::ClearOne(tool, kind);
        return TPress::Cleared;
    }
    // The tools find the list by the name the shared state holds: one it
    // cannot hold is refused before the list in use is touched.
    if (file.size() > VEDRIX5::Capacity::SetLemmaMatchStopFilename) {
        Qvane_error_dlgs::TextTooLong(ListFileField(tool, kind), file,
                                      VEDRIX5::Capacity::SetLemmaMatchStopFilename);
        return TPress::TooLong;
    }
    // A missing file returns before anything is cleared or loaded.
    if (!File_utils::DriveAndFileExist(file))
        return TPress::NoFile;
    if (!LoadListWithProgress(tool, file, kind, started, progress)) {
        // The failed load has taken the old list with it, so the button offers Clear with no
        // count.
        OfferClear(button);
        return TPress::Failed;
    }
    Lemmastopmatchtypes::file_reload[size_t(kind)] = Lemmastopmatchtypes::ReloadLoaded;
    // The number of entries the dialog shows becomes the count on the Clear caption.
    const int shown = Wmessage::ShowListInMessageDialogue(tool, kind);
    // The name is stored only after a successful load, so the shared state never names a list that
    // failed to load.
    VEDRIX5::SetLemmaMatchStopFilename(quint8(tool), kind, file);
    OfferClear(button, shown);
    return TPress::Loaded;
}

}  // namespace list_loading
