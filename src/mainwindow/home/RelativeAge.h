#pragma once
// How long ago a record was written, in words of the UI language ("5 分钟前",
// "3 hours ago"), by ICU's relative date formatter: the largest whole unit from
// minutes to years; under a minute "now". A date after `now` reads forward
// ("in 2 minutes"). Any thread.
#include <QDateTime>
#include <QString>

namespace RelativeAge {
QString text(const QDateTime& date, const QDateTime& now, const QString& uiLanguage);
} // namespace RelativeAge
