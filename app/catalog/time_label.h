#pragma once
// The one way the application writes a time of day: 12-hour clock, "9 AM", "1:25 PM".
#include <QString>

// Minutes after midnight → "9 AM", "9:50 AM", "12 PM". The end of the day (1440 to 1499) reads
// as the small hours ("12 AM", "12:30 AM"), not as noon. No locale is consulted: digits are ASCII
// and the suffix is never translated.
QString timeLabel(qint64 minutes);
