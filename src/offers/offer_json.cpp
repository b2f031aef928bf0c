/*
 * Writes offer records as JSON and reads backend rows with type checks. Writing visits each
 * member's variant: one path builds text in list order, the other fills a QJsonObject. Reading
 * passes through typed(), which looks a field up, checks its JSON type and records a failure; the
 * public readers turn its result into a C++ value or a default. The stored failure is shared by
 * all reads: once it is set, later fields are not looked up, so the order of reads decides which
 * problem is reported.
 */
#include "offers/offer_json.h"

#include "core/json_text.h"

#include <QJsonArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
// Merges lambdas into one callable so that std::visit picks a branch by the held type. A new
// alternative needs a lambda of exactly its type, since an implicit conversion could otherwise
// select another branch.
template<class... F> struct Overloaded : F... { using F::operator()...; };

// Appends to `out`, so one buffer serves the whole record. The finite test comes before realText
// because that would give NaN or Infinity, which are not JSON.
void appendJsonValue(QByteArray &out, const OfferJsonValue &value) {
    std::visit(
        Overloaded{
            [&](std::nullptr_t) { out += "null"; },
            [&](bool b) { out += b ? "true" : "false"; },
            [&](qint64 i) { out += QByteArray::number(i); },
            [&](double d) { out += std::isfinite(d) ? realText(d).toLatin1() : QByteArrayLiteral("null"); },
            [&](const QString &s) { appendJsonString(out, s); },
            [&](const QStringList &list) {
                out += '[';
                for (qsizetype i = 0; i < list.size(); ++i) {
                    if (i)
                        out += ',';
                    appendJsonString(out, list[i]);
                }
                out += ']';
            },
            [&](const QList<SupabaseCreditRewardRate> &rates) {
                // The objects are spelled out so that `name` stays before `value`, both as JSON
                // strings: [{"name":"a","value":"b"}]. An empty list gives [].
                out += '[';
                for (qsizetype i = 0; i < rates.size(); ++i) {
                    if (i)
                        out += ',';
                    out += "{\"name\":";
                    appendJsonString(out, rates[i].name);
                    out += ",\"value\":";
                    appendJsonString(out, rates[i].value);
                    out += '}';
                }
                out += ']';
            },
        },
        value);
}

// Rates take their keys from their own toJson(), not from the literals in appendJsonValue, so a
// key renamed in one place does not follow in the other.
QJsonValue toJsonValue(const OfferJsonValue &value) {
    return std::visit(
        Overloaded{
            [](std::nullptr_t) { return QJsonValue(QJsonValue::Null); },
            [](bool b) { return QJsonValue(b); },
            [](qint64 i) { return QJsonValue(i); },
            [](double d) { return QJsonValue(d); },
            [](const QString &s) { return QJsonValue(s); },
            [](const QStringList &list) { return QJsonValue(QJsonArray::fromStringList(list)); },
            [](const QList<SupabaseCreditRewardRate> &rates) {
                QJsonArray array;
                for (const auto &rate : rates)
                    array.append(rate.toJson());
                return QJsonValue(array);
            },
        },
        value);
}

// The result completes messages such as "must be a text, not null". Undefined leaves the switch
// and ends as "nothing".
QString typeNameOf(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}
} // namespace

// A key that occurs twice is written twice here, while offerJsonObject keeps the last value.
QByteArray offerJsonText(const OfferJson &json) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < json.size(); ++i) {
        if (i)
            out += ',';
        appendJsonString(out, json[i].key);
        out += ':';
        appendJsonValue(out, json[i].value);
    }
    out += '}';
    return out;
}

QJsonObject offerJsonObject(const OfferJson &json) {
    QJsonObject object;
    for (const auto &member : json)
        object.insert(member.key, toJsonValue(member.value));
    return object;
}

// Without a precision, to_chars picks the shortest digits that round-trip, and the fixed format
// rules out an exponent. Whole numbers come without a point, so 100 arrives as "100" and leaves as
// "100.0".
QString realText(double value) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN")
               : value > 0       ? QStringLiteral("Infinity")
                                 : QStringLiteral("-Infinity");
    // Large enough for any double in fixed form: the largest has 309 digits, and the tiniest need
    // fewer than 400 characters. to_chars writes no terminator, so the length comes from `end`.
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    Q_ASSERT(error == std::errc());
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// ---- OfferRowReader

OfferRowReader::OfferRowReader(const QJsonObject &row, const char *recordName)
    : m_row(row)
    , m_record(recordName) {}

QString OfferRowReader::quoted(const QString &text) {
    constexpr qsizetype limit = 40;
    return u'"' + (text.size() > limit ? text.left(limit) + QStringLiteral("...") : text) + u'"';
}

// Keeps the first failure; later calls change nothing.
void OfferRowReader::fail(const char *key, const QString &problem) {
    if (m_failure)
        return;
    // One arg() call fills all three places in a single pass, so a "%1" inside text quoted from
    // the row is not substituted again.
    m_failure = Failure{
        QStringLiteral("%1: field \"%2\" %3.").arg(QLatin1String(m_record), QLatin1String(key), problem),
        QStringLiteral("decode")};
}

// Returns nothing in three cases: an earlier failure, a missing required field (recorded as a
// failure) and a missing optional one (no failure).
std::optional<QJsonValue> OfferRowReader::field(const char *key, bool required) {
    if (m_failure)
        return std::nullopt;
    const auto it = m_row.constFind(QLatin1String(key));
    if (it == m_row.constEnd()) {
        if (required)
            fail(key, QStringLiteral("is missing"));
        return std::nullopt;
    }
    return it.value();
}

std::optional<QString> OfferRowReader::stringOf(const QJsonValue &value, const char *key,
                                                const char *expected) {
    if (!value.isString()) {
        fail(key, QStringLiteral("must be %1, not %2").arg(QLatin1String(expected), typeNameOf(value)));
        return std::nullopt;
    }
    return value.toString();
}

// Null in a field that is not nullable is not filtered out early; it reaches the type check and
// fails as "must be a text, not null".
std::optional<QJsonValue> OfferRowReader::typed(const char *key, bool nullable,
                                                bool (QJsonValue::*is)() const, const char *expected) {
    const auto value = field(key, !nullable);
    if (!value || (nullable && value->isNull()))
        return std::nullopt;
    if (!((*value).*is)()) {
        fail(key, QStringLiteral("must be %1%2, not %3")
                      .arg(QLatin1String(expected), nullable ? QStringLiteral(" or null") : QString(),
                           typeNameOf(*value)));
        return std::nullopt;
    }
    return value;
}

// The empty string stands for a failed read as well as for an empty text; only failed() tells them
// apart.
QString OfferRowReader::text(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isString, "a text");
    return value ? value->toString() : QString();
}

std::optional<QString> OfferRowReader::nullableText(const char *key) {
    const auto value = typed(key, true, &QJsonValue::isString, "a text");
    return value ? std::optional(value->toString()) : std::nullopt;
}

bool OfferRowReader::boolean(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isBool, "a boolean");
    return value && value->toBool();
}

double OfferRowReader::real(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isDouble, "a number");
    return value ? value->toDouble() : 0;
}

std::optional<double> OfferRowReader::nullableReal(const char *key) {
    const auto value = typed(key, true, &QJsonValue::isDouble, "a number");
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

qint64 OfferRowReader::truncatedInteger(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isDouble, "a number");
    if (!value)
        return 0;
    // An integer held exactly (beyond 2^53 as well) is read as it is.
    constexpr qint64 notInteger = std::numeric_limits<qint64>::min();
    // The sentinel is itself a valid qint64. A field holding -2^63 falls through, passes the range
    // test below and is still returned correctly.
    if (const qint64 exact = value->toInteger(notInteger); exact != notInteger)
        return exact;
    const double truncated = std::trunc(value->toDouble());
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
        // The negated test above also sends NaN here, since every comparison with it is false.
        fail(key, QStringLiteral("is beyond the range of a whole number"));
        return 0;
    }
    return qint64(truncated);
}

IsoDateTime OfferRowReader::dateTime(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isString, "an ISO 8601 text");
    if (!value)
        return {};
    const auto parsed = IsoDateTime::parse(value->toString());
    if (!parsed) {
        fail(key, QStringLiteral("is %1, which is not an ISO 8601 date-time").arg(quoted(value->toString())));
        return {};
    }
    return *parsed;
}

// One item that is not a string discards the whole list, so a caller never receives part of it.
std::optional<QStringList> OfferRowReader::nullableTextList(const char *key) {
    const auto value = typed(key, true, &QJsonValue::isArray, "an array of texts");
    if (!value)
        return std::nullopt;
    QStringList out;
    for (const QJsonValue item : value->toArray()) {
        const auto s = stringOf(item, key, "an array of texts");
        if (!s)
            return std::nullopt;
        out.append(*s);
    }
    return out;
}

// Unlike nullableTextList, a missing or null field is a failure here. An empty array is accepted
// and gives an empty list.
QList<SupabaseCreditRewardRate> OfferRowReader::rewardRates(const char *key) {
    const auto value = typed(key, false, &QJsonValue::isArray, "an array of objects");
    if (!value)
        return {};
    QList<SupabaseCreditRewardRate> out;
    const QJsonArray items = value->toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].isObject()) {
            fail(key, QStringLiteral("must be an array of objects, not of %1").arg(typeNameOf(items[i])));
            return {};
        }
        auto rate = SupabaseCreditRewardRate::fromJson(items[i].toObject());
        if (!rate.ok()) {
            // The nested message loses its final period because fail() adds one of its own.
            QString inner = rate.failure().message;
            if (inner.endsWith(u'.'))
                inner.chop(1);
            // The index counts from 0. It is filled in before the nested message, so percent signs
            // in that message are left as they are.
            fail(key, QStringLiteral("item %1: %2").arg(i).arg(inner));
            return {};
        }
        out.append(std::move(rate.value()));
    }
    return out;
}
