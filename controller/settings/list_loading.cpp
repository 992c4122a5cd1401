#include "list_loading.h"

#include "Generalruntime2const.h"
#include "Mykpsmall.h"
#include "QV5QuorvaneLemmatiser.h"
#include "Wingenok.h"
#include "grid_hourglass.h"
#include "quorvane_settings_form_displayU.h"
#include "tool_command_dispatcher.h"

namespace list_loading {

using Generalruntime2const::_QVClearCaption;

QString CountClearCaption(qint64 count)
{
    return u'(' + Wingenok::IntToDecStr(count) + QStringLiteral(") ") + _QVClearCaption;
}

bool OffersClear(const QString &caption) { return caption.contains(_QVClearCaption); }

bool LoadListWithProgress(int tool, const QString &file, int kind, const std::function<void(int)> &started)
{
    using quorvane_settings_form_displayU::FormSettings;
    const auto progress = [](int n) {
        if (FormSettings)
            FormSettings->ProgressN(n);
        else
            Mykpsmall::MyYieldProcess();
    };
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

}  // namespace list_loading
