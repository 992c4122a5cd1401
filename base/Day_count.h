#pragma once
// The suite's one form of a date: a double counting days since 1899-12-30
// 00:00 local time, the fraction being the time of day. File times become
// this count in local time.

#include <QDateTime>
#include <QString>

namespace Day_count {

double DateTimeToDayCount(const QDateTime &dateTime);
// An invalid date-time for a count beyond the years Qt knows.
QDateTime DayCountToDateTime(double days);
// A file time given as milliseconds since 1970-01-01 UTC.
double FileTimeToDayCount(qint64 msecsSinceEpoch);
// The last change of a file; 0 when it cannot be found.
double FileAgeAsDayCount(const QString &fileName);

}  // namespace Day_count
