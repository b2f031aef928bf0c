#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// A date-time with microsecond precision, as the backend's ISO 8601 texts carry it (QDateTime
// holds milliseconds only). A text with a zone designator ("Z", "+02:00") is held as UTC; one
// without is a local wall-clock time and is written back without a designator.
class IsoDateTime {
public:
    IsoDateTime() = default;

    // Accepts "2024-05-01T09:30:00.123456Z", "2024-05-01 09:30:00+02:00", "2024-05-01T09:30",
    // "20240501T093000Z", "2024-05-01" and the like. Fraction digits beyond the sixth are cut off.
    // Out-of-range fields (month 13, 25 o'clock) are rejected. std::nullopt when not ISO 8601.
    [[nodiscard]] static std::optional<IsoDateTime> parse(QStringView text);
    // A UTC instant.
    [[nodiscard]] static IsoDateTime fromUtcMicroseconds(qint64 microsecondsSinceEpoch);

    // Microseconds since 1970-01-01T00:00:00 (UTC, or on the local wall clock when !isUtc()).
    [[nodiscard]] qint64 microseconds() const { return m_micros; }
    [[nodiscard]] bool isUtc() const { return m_utc; }
    // Millisecond precision (the microseconds within the millisecond are dropped).
    [[nodiscard]] QDateTime toDateTime() const;

    // "2024-05-01T07:30:00.123Z"; the microsecond digits follow the milliseconds only when they
    // are not zero ("2024-05-01T07:30:00.123456Z"). This format must not change: it is the
    // offers' JSON form.
    [[nodiscard]] QString toIsoString() const;

    [[nodiscard]] bool operator==(const IsoDateTime &) const = default;

private:
    IsoDateTime(qint64 micros, bool utc)
        : m_micros(micros)
        , m_utc(utc) {}

    qint64 m_micros = 0;
    bool m_utc = true;
};

[[nodiscard]] size_t qHash(const IsoDateTime &value, size_t seed = 0);
