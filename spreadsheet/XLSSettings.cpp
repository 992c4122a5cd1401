/*
 * One shared default settings object, built on first call and never changed.
 */
#include "XLSSettings.h"

namespace XLSSettings {

const TWorkbookSettings &DefaultSettings()
{
    static const TWorkbookSettings settings;
    return settings;
}

}  // namespace XLSSettings
