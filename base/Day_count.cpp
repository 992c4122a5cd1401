/*
 * Turns a QDateTime into a fractional day count from 1899-12-30 and back again. File times are
 * first put into local time and then counted the same way.
 */
#include "Day_count.h"

#include <QFileInfo>

#include <cmath>

namespace Day_count {

namespace {
constexpr qint64 kMsPerDay = 86400000;
const QDate kDayZero(1899, 12, 30);
}  // namespace

double DateTimeToDayCount(const QDateTime &dateTime)
{
    return double(kDayZero.daysTo(dateTime.date())) +
           double(dateTime.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime DayCountToDateTime(double days)
{
    // The bound keeps days times 86400000 well inside qint64 for llround.
    if (!std::isfinite(days) || std::fabs(days) > 1e9)
        return {};
    const qint64 ms = std::llround(days * double(kMsPerDay));
    // Negative counts go back in days but forward in time of day, as the
    // platform's day count does.
    const qint64 whole = ms / kMsPerDay;
    // Division truncates toward zero: -1.25 gives ms -108000000, whole -1 and part 21600000, which
    // is 1899-12-29 06:00.
    const qint64 part = std::llabs(ms % kMsPerDay);
    return QDateTime(kDayZero.addDays(whole), QTime::fromMSecsSinceStartOfDay(int(part)));
}

double FileTimeToDayCount(qint64 msecsSinceEpoch)
{
    return DateTimeToDayCount(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toLocalTime());
}

double FileAgeAsDayCount(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.exists() ? DateTimeToDayCount(info.lastModified().toLocalTime()) : 0.0;
}

}  // namespace Day_count
