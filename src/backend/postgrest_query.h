#pragma once

#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <utility>

// Query parameters of a PostgREST table read, kept in the order they were added:
//   PostgrestQuery::selectAll().eq("offerCategory", "savings").orderDescNullsLast("offerAPY")
//       .page(0, 11)
// gives "select=*&offerCategory=eq.savings&order=offerAPY.desc.nullslast&offset=0&limit=11".
// Column names come from code and must be plain identifiers; values may hold any text: they are
// percent-encoded on the wire ("+" and "&" included) and quoted inside array literals as
// PostgREST requires, so a value can never add a parameter or an operator.
class PostgrestQuery {
public:
    // select=*
    [[nodiscard]] static PostgrestQuery selectAll();

    // column=eq.value
    PostgrestQuery &eq(const QString &column, const QString &value);
    // column=cs.{value,...}: the array column contains every value given.
    PostgrestQuery &contains(const QString &column, const QStringList &values);
    // order=column.desc.nullslast
    PostgrestQuery &orderDescNullsLast(const QString &column);
    // Adds column.asc as the next key of the order (order=a.desc.nullslast,column.asc): it
    // decides between rows the earlier keys leave tied. Needs an order before it.
    PostgrestQuery &thenAscending(const QString &column);
    // offset=o&limit=n: rows o to o + n - 1.
    PostgrestQuery &page(int offset, int limit);

    // The parameters, ready for SupabaseClient::selectRows.
    [[nodiscard]] QUrlQuery toUrlQuery() const;
    // Decoded "key=value&..." text, for logs and tests.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const QList<std::pair<QString, QString>> &items() const { return m_items; }

    // A PostgREST array literal: {a,b}; an element with a separator, brace, quote, backslash,
    // blank or nothing at all, or the word NULL, is double-quoted with \" and \\ escaped.
    [[nodiscard]] static QString arrayLiteral(const QStringList &values);

private:
    PostgrestQuery &add(const QString &key, const QString &value);

    QList<std::pair<QString, QString>> m_items;
};
