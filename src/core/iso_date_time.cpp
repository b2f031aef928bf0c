/*
 * Converts between ISO 8601 text and a single count of microseconds plus a UTC flag. parse()
 * matches the text, checks the ranges and folds any offset into the count, so the original offset
 * is not kept. The output methods split the count again with floorDiv(), which keeps times before
 * 1970 right.
 */
#include "core/iso_date_time.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <chrono>

namespace {
using namespace std::chrono;

constexpr qint64 microsPerSecond = 1'000'000;
constexpr qint64 microsPerDay = 86'400 * microsPerSecond;

// Date, optional time, optional fraction, optional zone; separators may be left out.
const QRegularExpression &isoPattern() {
    // Groups 1 to 3 are the date, 4 to 7 the time and fraction, 8 the whole zone, and 9 to 11 its
    // sign, hours and minutes. A zone can only follow a time.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

// Rounds towards minus infinity where plain division rounds towards zero: -1500 by 1000 gives -2,
// not -1.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

std::optional<IsoDateTime> IsoDateTime::parse(QStringView text) {
    const QRegularExpressionMatch m = isoPattern().match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // A group that took no part in the match reads as 0, so a bare date means midnight.
    const auto number = [&m](int group) { return m.capturedView(group).toInt(); };

    const year_month_day date{year(number(1)), month(unsigned(number(2))), day(unsigned(number(3)))};
    // Also rejects days the month does not have, such as 30 February.
    if (!date.ok())
        return std::nullopt;
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    qint64 fraction = 0;
    if (const QStringView digits = m.capturedView(7); !digits.isEmpty()) {
        // Padded on the right to microseconds: "5" becomes 500000, and "1234567" is cut to 123456.
        const QString six = digits.left(6).toString().leftJustified(6, u'0');
        fraction = six.toLongLong();
    }

    qint64 micros = qint64(sys_days(date).time_since_epoch().count()) * microsPerDay +
                    ((qint64(hour) * 60 + minute) * 60 + second) * microsPerSecond + fraction;

    const bool zoned = m.capturedLength(8) > 0;
    if (m.capturedLength(9) > 0) {
        const int offsetHours = number(10);
        const int offsetMinutes = number(11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const qint64 offset = (qint64(offsetHours) * 60 + offsetMinutes) * 60 * microsPerSecond;
        // Local time minus its offset is UTC: 09:30+02:00 becomes 07:30.
        micros += m.capturedView(9) == u'-' ? offset : -offset;
    }
    return IsoDateTime(micros, zoned);
}

IsoDateTime IsoDateTime::fromUtcMicroseconds(qint64 microsecondsSinceEpoch) {
    return IsoDateTime(microsecondsSinceEpoch, true);
}

QDateTime IsoDateTime::toDateTime() const {
    const qint64 ms = floorDiv(m_micros, 1000);
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // Wall-clock fields, then read on the local clock.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // Rebuilding from date and time keeps the clock reading and lets Qt apply the host's own
    // offset.
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

QString IsoDateTime::toIsoString() const {
    const qint64 days = floorDiv(m_micros, microsPerDay);
    // Never negative, thanks to the floored day: -1 microsecond is day -1 with 86399999999 left,
    // so 1969-12-31T23:59:59.999999.
    const qint64 inDay = m_micros - days * microsPerDay;
    const year_month_day date{sys_days(std::chrono::days(days))};
    const int y = int(date.year());

    const auto pad = [](qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); };
    QString out;
    if (y >= -9999 && y <= 9999)
        out = (y < 0 ? QStringLiteral("-") : QString()) + pad(std::abs(y), 4);
    else
        out = (y < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::abs(y), 6);
    const qint64 seconds = inDay / microsPerSecond;
    const qint64 fraction = inDay % microsPerSecond;
    out += u'-' + pad(unsigned(date.month()), 2) + u'-' + pad(unsigned(date.day()), 2) + u'T' +
           pad(seconds / 3600, 2) + u':' + pad(seconds / 60 % 60, 2) + u':' + pad(seconds % 60, 2) + u'.' +
           pad(fraction / 1000, 3);
    if (fraction % 1000 != 0)
        out += pad(fraction % 1000, 3);
    if (m_utc)
        out += u'Z';
    return out;
}

// Uses both fields that equality compares, so equal values hash alike.
size_t qHash(const IsoDateTime &value, size_t seed) {
    return qHashMulti(seed, value.microseconds(), value.isUtc());
}
