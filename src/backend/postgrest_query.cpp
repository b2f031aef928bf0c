/*
 * Builds the parameters of a PostgREST read as an ordered list of decoded key and value pairs. The
 * builder methods append to the list and return the object for chaining, while thenAscending()
 * extends an order entry that is already there. Array elements are quoted when they are added, but
 * percent-encoding waits until toUrlQuery(), so toString() gives readable text that is not meant
 * for a URL.
 */
#include "backend/postgrest_query.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
bool isIdentifier(const QString &column) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(column).hasMatch();
}

QString quotedElement(const QString &value) {
    static const QRegularExpression special(QStringLiteral(R"([,{}"\\\s()])"));
    // PostgreSQL reads a bare null in any letter case as a null element, so the word is quoted to
    // stay text; an empty element needs quotes to be seen at all.
    if (!value.isEmpty() && !value.contains(special) &&
        value.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
        return value;
    QString escaped = value;
    // Backslashes are doubled first; the other order would double the ones added before quotes.
    // For example, a"b becomes "a\"b".
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}
} // namespace

PostgrestQuery PostgrestQuery::selectAll() {
    PostgrestQuery query;
    query.add(QStringLiteral("select"), QStringLiteral("*"));
    return query;
}

PostgrestQuery &PostgrestQuery::add(const QString &key, const QString &value) {
    m_items.append({key, value});
    return *this;
}

PostgrestQuery &PostgrestQuery::eq(const QString &column, const QString &value) {
    Q_ASSERT(isIdentifier(column));
    return add(column, QStringLiteral("eq.") + value);
}

PostgrestQuery &PostgrestQuery::contains(const QString &column, const QStringList &values) {
    Q_ASSERT(isIdentifier(column));
    return add(column, QStringLiteral("cs.") + arrayLiteral(values));
}

PostgrestQuery &PostgrestQuery::orderDescNullsLast(const QString &column) {
    Q_ASSERT(isIdentifier(column));
    return add(QStringLiteral("order"), column + QStringLiteral(".desc.nullslast"));
}

PostgrestQuery &PostgrestQuery::thenAscending(const QString &column) {
    Q_ASSERT(isIdentifier(column));
    // The search runs from the back, so with several order entries the one added last takes the
    // key.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (it->first == u"order") {
            it->second += u',' + column + QStringLiteral(".asc");
            return *this;
        }
    }
    Q_ASSERT_X(false, "PostgrestQuery::thenAscending", "no order to add a key to");
    // Where assertions are compiled out, the key starts an order of its own.
    return add(QStringLiteral("order"), column + QStringLiteral(".asc"));
}

PostgrestQuery &PostgrestQuery::page(int offset, int limit) {
    add(QStringLiteral("offset"), QString::number(offset));
    return add(QStringLiteral("limit"), QString::number(limit));
}

QString PostgrestQuery::arrayLiteral(const QStringList &values) {
    QStringList elements;
    for (const QString &v : values)
        elements.append(quotedElement(v));
    return u'{' + elements.join(u',') + u'}';
}

QUrlQuery PostgrestQuery::toUrlQuery() const {
    // Everything but unreserved characters and the few PostgREST syntax characters is
    // percent-encoded, so "+", "&", "=" and "#" in a value stay part of that value.
    static const QByteArray keep = "*.,{}()";
    QStringList pairs;
    for (const auto &[key, value] : m_items)
        pairs.append(
            QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value, keep)));
    QUrlQuery query;
    // The pairs are encoded before this call because QUrlQuery leaves a plus sign as it is, and
    // servers commonly read that as a space. The value eq.a+b arrives here as eq.a%2Bb.
    query.setQuery(pairs.join(u'&'));
    return query;
}

QString PostgrestQuery::toString() const {
    QStringList pairs;
    for (const auto &[key, value] : m_items)
        pairs.append(key + u'=' + value);
    return pairs.join(u'&');
}
