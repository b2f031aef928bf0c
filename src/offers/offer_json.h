#pragma once

#include "core/enum_traits.h"
#include "core/iso_date_time.h"
#include "core/result.h"
#include "offers/supabase_credit_reward_rate.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The JSON form of an offer record, kept in field order (QJsonObject would sort the keys).
//
// Each member's value keeps its type, because the form is written out in two notations:
//   - JSON text (offerJsonText), used for round trips and diagnostics;
//   - the assistant's plain map notation, which writes a real always with its fractional digits
//     ("100.0") and reward rates in their record text form.
// Types: null (a nullable field that is null; never left out), bool, qint64 (only a deposit's
// estimatedEarning), double (every other number), QString (texts, enumeration texts such as
// "savings", createdAt as IsoDateTime::toIsoString()), QStringList (text lists and a credit
// offer's categories), and the reward-rate records themselves.
using OfferJsonValue =
    std::variant<std::nullptr_t, bool, qint64, double, QString, QStringList, QList<SupabaseCreditRewardRate>>;

struct OfferJsonMember {
    QString key;
    OfferJsonValue value;

    [[nodiscard]] bool operator==(const OfferJsonMember &) const = default;
};

// Members in the record's field order.
using OfferJson = QList<OfferJsonMember>;

// A nullable field's member value: the value, or null.
template<class T> [[nodiscard]] OfferJsonValue nullableJson(const std::optional<T> &value) {
    return value ? OfferJsonValue(*value) : OfferJsonValue(nullptr);
}

// Compact JSON text with the members in order, UTF-8. Reals keep a fractional part ("100.0");
// a real that is not finite, which JSON cannot hold, is written as null.
[[nodiscard]] QByteArray offerJsonText(const OfferJson &json);
// The same members as a QJsonObject (keys sorted).
[[nodiscard]] QJsonObject offerJsonObject(const OfferJson &json);

// Shortest text that reads back as the same double, in ordinary decimal notation (never an
// exponent), with at least one fractional digit: 4.5 -> "4.5", 100 -> "100.0", -0.0 -> "-0.0".
[[nodiscard]] QString realText(double value);

// Reads the fields of one backend row in order. The first problem is kept and every later read
// returns a default value, so a decoder reads all fields and checks failed() once at the end.
// Failure messages name the record and the field; they quote a bad category, customer-type or
// date text (cut to 40 characters), never other values.
class OfferRowReader {
public:
    OfferRowReader(const QJsonObject &row, const char *recordName);

    [[nodiscard]] QString text(const char *key);
    [[nodiscard]] std::optional<QString> nullableText(const char *key);
    [[nodiscard]] bool boolean(const char *key);
    // Integer or real.
    [[nodiscard]] double real(const char *key);
    [[nodiscard]] std::optional<double> nullableReal(const char *key);
    // Any number, truncated toward zero; a value beyond the 64-bit range fails.
    [[nodiscard]] qint64 truncatedInteger(const char *key);
    [[nodiscard]] IsoDateTime dateTime(const char *key);
    // Absent or null gives std::nullopt; otherwise an array of strings.
    [[nodiscard]] std::optional<QStringList> nullableTextList(const char *key);
    // Absent or null gives an empty list; otherwise an array of value names of E.
    template<class E> [[nodiscard]] QList<E> enumListOrEmpty(const char *key);
    // A required value name of E, matched exactly.
    template<class E> [[nodiscard]] E enumValue(const char *key);
    [[nodiscard]] QList<SupabaseCreditRewardRate> rewardRates(const char *key);

    [[nodiscard]] bool failed() const { return m_failure.has_value(); }
    [[nodiscard]] Failure failure() const { return m_failure.value_or(Failure{}); }

private:
    // The field's value, or nothing (and a failure) when it is missing and `required`.
    [[nodiscard]] std::optional<QJsonValue> field(const char *key, bool required);
    // The field's value when present and `is` holds for it. Absent, or null when `nullable`, gives
    // nothing; absent when not `nullable`, or of another type, gives nothing and a failure.
    [[nodiscard]] std::optional<QJsonValue> typed(const char *key, bool nullable,
                                                  bool (QJsonValue::*is)() const, const char *expected);
    void fail(const char *key, const QString &problem);
    // "\"Savings\"", cut to 40 characters.
    [[nodiscard]] static QString quoted(const QString &text);
    [[nodiscard]] std::optional<QString> stringOf(const QJsonValue &value, const char *key,
                                                  const char *expected);

    const QJsonObject &m_row;
    const char *m_record;
    std::optional<Failure> m_failure;
};

template<class E> QList<E> OfferRowReader::enumListOrEmpty(const char *key) {
    const auto value = typed(key, true, &QJsonValue::isArray, "an array of texts");
    if (!value)
        return {};
    QList<E> out;
    for (const QJsonValue item : value->toArray()) {
        const auto name = stringOf(item, key, "an array of texts");
        if (!name)
            return {};
        const auto parsed = enumFromName<E>(*name);
        if (!parsed) {
            fail(key, QStringLiteral("holds %1, which is not a %2 value")
                          .arg(quoted(*name), QLatin1String(EnumTraits<E>::typeName)));
            return {};
        }
        out.append(*parsed);
    }
    return out;
}

template<class E> E OfferRowReader::enumValue(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isString, "a text");
    if (!value)
        return E{};
    const QString name = value->toString();
    const auto parsed = enumFromName<E>(name);
    if (!parsed) {
        fail(key, QStringLiteral("is %1, which is not a %2 value")
                      .arg(quoted(name), QLatin1String(EnumTraits<E>::typeName)));
        return E{};
    }
    return *parsed;
}

// ---- Text form of records: "Name(field: value, field: value)"

// A value as the records' text form writes it: texts as they are, null as "null", reals as
// realText, enumeration values as "Type.value", lists as "[a, b]".
[[nodiscard]] inline QString recordValueText(const QString &value) {
    return value;
}
[[nodiscard]] inline QString recordValueText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
[[nodiscard]] inline QString recordValueText(qint64 value) {
    return QString::number(value);
}
[[nodiscard]] inline QString recordValueText(double value) {
    return realText(value);
}
[[nodiscard]] inline QString recordValueText(const IsoDateTime &value) {
    return value.toIsoString();
}
[[nodiscard]] inline QString recordValueText(const SupabaseCreditRewardRate &value) {
    return value.toString();
}
template<class E>
requires std::is_enum_v<E>
[[nodiscard]] QString recordValueText(E value) {
    return enumText(value);
}
template<class T> [[nodiscard]] QString recordValueText(const QList<T> &values) {
    QStringList parts;
    for (const auto &v : values)
        parts.append(recordValueText(v));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}
template<class T> [[nodiscard]] QString recordValueText(const std::optional<T> &value) {
    return value ? recordValueText(*value) : QStringLiteral("null");
}

class RecordTextBuilder {
public:
    explicit RecordTextBuilder(const char *recordName)
        : m_text(QLatin1String(recordName) + u'(') {}
    template<class T> RecordTextBuilder &field(const char *name, const T &value) {
        if (m_fields++)
            m_text += QStringLiteral(", ");
        m_text += QLatin1String(name) + QStringLiteral(": ") + recordValueText(value);
        return *this;
    }
    [[nodiscard]] QString text() const { return m_text + u')'; }

private:
    QString m_text;
    int m_fields = 0;
};

// ---- Hashing helpers for the records' qHash

template<class T> [[nodiscard]] size_t qHashOptional(const std::optional<T> &value, size_t seed) {
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9u;
}
template<class E> [[nodiscard]] size_t qHashEnumList(const QList<E> &values, size_t seed) {
    for (const E v : values)
        seed = qHash(static_cast<std::underlying_type_t<E>>(v), seed);
    return seed;
}
