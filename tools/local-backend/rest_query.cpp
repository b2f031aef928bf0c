/*
 * Turns the raw query string of a table read into a CatalogueRead, or into an error reply in
 * PostgREST's shape. parseTableRead() splits and decodes the pairs and hands each to the parser
 * for its name; these resolve column names to indexes, fill the shared CatalogueRead and record
 * failures in a shared Errors. Parsing goes on after a failure, because a later pair may hold an
 * error that takes precedence. The read may be half filled by then, so it is returned only when no
 * error was recorded.
 */
#include "rest_query.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The first error found at each stage; the earliest stage wins (see parseTableRead).
struct Errors {
    std::optional<JsonReply> syntax;
    std::optional<JsonReply> column;
    std::optional<JsonReply> value;

    // Later errors for the same slot are dropped, so within a stage the order of the query
    // decides.
    static void keep(std::optional<JsonReply> &slot, JsonReply reply) {
        if (!slot)
            slot = std::move(reply);
    }
    // With an unknown column in the first pair and a malformed limit in the second, the reply is
    // about the limit, because syntax outranks column.
    [[nodiscard]] std::optional<JsonReply> first() const { return syntax ? syntax : column ? column : value; }
};

// Query strings are decoded as PostgREST's HTTP layer does: '+' is a space, then %XX escapes.
QString decode(QByteArray part) {
    // The plus signs must go first: done after the unescaping, this would also turn an escaped
    // %2B, meant as a real plus, into a space.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

QString quoteChar(const QString &text, qsizetype pos) {
    return pos < text.size() ? u'"' + text.mid(pos, 1) + u'"' : QStringLiteral("end of input");
}

// `pos` counts from 0 and the reported column from 1. For limit=1x, `pos` is 1, so the message
// says column 2 and the details say: unexpected "x" expecting digit. A `pos` at or past the end
// reads "end of input".
JsonReply parseError(const QString &what, const QString &text, qsizetype pos, const QString &expecting) {
    return postgrestError(
        400, QStringLiteral("PGRST100"),
        QStringLiteral("\"failed to parse %1 (%2)\" (line 1, column %3)").arg(what, text).arg(pos + 1),
        QStringLiteral("unexpected %1 expecting %2").arg(quoteChar(text, pos), expecting));
}

JsonReply unknownColumn(const CatalogueTable &table, const QString &column) {
    return postgrestError(400, QStringLiteral("42703"),
                          QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

JsonReply invalidInput(ColumnType type, const QString &text) {
    // PostgreSQL has a separate SQLSTATE for malformed dates and times; the other types share the
    // general one for bad text input.
    const QString code = type == ColumnType::Timestamptz ? QStringLiteral("22007") : QStringLiteral("22P02");
    return postgrestError(
        400, code,
        QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(postgresTypeName(type), text));
}

JsonReply notSupportedHere(const QString &what) {
    return postgrestError(501, QStringLiteral("PGRST127"),
                          QStringLiteral("%1 is not supported by the local backend").arg(what));
}

// PostgreSQL's text[] input: {a,b,"c d",NULL}. Multi-dimensional arrays are not accepted.
std::optional<QJsonArray> parseArrayLiteral(const QString &text) {
    const QString s = text.trimmed();
    if (!s.startsWith(u'{') || !s.endsWith(u'}') || s.size() < 2)
        return std::nullopt;
    QJsonArray out;
    const QString inner = s.mid(1, s.size() - 2);
    // "{}" and "{ }" are empty arrays. This must be settled before the loop, which demands an
    // element on each pass.
    if (inner.trimmed().isEmpty())
        return out;
    qsizetype i = 0;
    while (true) {
        // Each pass reads one element and then needs the end or a comma. After a trailing comma,
        // as in "{a,}", the next pass finds an empty unquoted element and rejects the text.
        while (i < inner.size() && inner[i].isSpace())
            ++i;
        QString element;
        bool quoted = false;
        if (i < inner.size() && inner[i] == u'"') {
            quoted = true;
            ++i;
            bool closed = false;
            while (i < inner.size()) {
                const QChar c = inner[i++];
                // A backslash makes the next character literal, so an escaped quote does not close
                // the element.
                if (c == u'\\' && i < inner.size()) {
                    element += inner[i++];
                } else if (c == u'"') {
                    closed = true;
                    break;
                } else {
                    element += c;
                }
            }
            if (!closed)
                return std::nullopt;
            while (i < inner.size() && inner[i].isSpace())
                ++i;
        } else {
            while (i < inner.size() && inner[i] != u',') {
                const QChar c = inner[i++];
                // Bare braces are refused here, which is what rejects nested arrays such as
                // "{{a},{b}}".
                if (c == u'{' || c == u'}' || c == u'"')
                    return std::nullopt;
                if (c == u'\\' && i < inner.size())
                    element += inner[i++];
                else
                    element += c;
            }
            // Only unquoted elements are trimmed and must not be empty; a quoted one keeps its
            // spaces and may be "".
            element = element.trimmed();
            if (element.isEmpty())
                return std::nullopt;
        }
        // Only a bare NULL is a null: {a,"NULL",null} becomes ["a","NULL",null].
        if (!quoted && element.compare(u"NULL", Qt::CaseInsensitive) == 0)
            out.append(QJsonValue::Null);
        else
            out.append(element);
        if (i >= inner.size())
            return out;
        if (inner[i] != u',')
            return std::nullopt;
        ++i;
    }
}

JsonReply malformedArray(const QString &text) {
    return postgrestError(400, QStringLiteral("22P02"),
                          QStringLiteral("malformed array literal: \"%1\"").arg(text),
                          QStringLiteral("Array value must start with \"{\" or dimension information."));
}

// A comparison value of the column's type, or the error PostgreSQL would give for it.
std::variant<QVariant, JsonReply> typedValue(ColumnType type, const QString &text) {
    bool ok = false;
    switch (type) {
    case ColumnType::Text:
        // Text is compared exactly as sent, while the other types trim the operand first.
        return QVariant(text);
    case ColumnType::Float8: {
        const double d = text.trimmed().toDouble(&ok);
        return ok ? std::variant<QVariant, JsonReply>(QVariant(d)) : invalidInput(type, text);
    }
    case ColumnType::Int8: {
        // The conversion also fails for numbers outside the 64-bit range, which get the same error
        // as letters.
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? std::variant<QVariant, JsonReply>(QVariant(n)) : invalidInput(type, text);
    }
    case ColumnType::Bool: {
        const QString t = text.trimmed().toLower();
        // Booleans leave here as the integers 1 and 0, not as bool values, whichever spelling the
        // request used.
        for (const char *yes : {"t", "true", "yes", "on", "1"}) {
            if (t == QLatin1String(yes))
                return QVariant(1LL);
        }
        for (const char *no : {"f", "false", "no", "off", "0"}) {
            if (t == QLatin1String(no))
                return QVariant(0LL);
        }
        return invalidInput(type, text);
    }
    case ColumnType::Timestamptz: {
        // Parsing only checks the format. The condition carries the trimmed text as sent, with no
        // conversion to a common time zone or notation.
        const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        return parsed.isValid() ? std::variant<QVariant, JsonReply>(QVariant(text.trimmed()))
                                : invalidInput(type, text);
    }
    case ColumnType::TextArray: {
        const auto array = parseArrayLiteral(text);
        if (!array)
            return malformedArray(text);
        // Arrays are compared in their compact JSON form, so {a,b} is passed on as ["a","b"].
        return QVariant(QString::fromUtf8(JsonText::compact(*array)));
    }
    case ColumnType::Jsonb:
        break;
    }
    return notSupportedHere(QStringLiteral("Comparing a jsonb column"));
}

const QString operatorExpectation = QStringLiteral("\"not\" or operator (eq, gt, ...)");

// Parses one column filter of the form [not.]operator.operand. The checks run in the order syntax,
// column, value, and the first failure returns, so one filter records at most one error and adds a
// condition only when all checks pass.
void parseFilter(const CatalogueTable &table, const QString &name, const QString &value, CatalogueRead &read,
                 Errors &errors) {
    CatalogueCondition condition;
    qsizetype pos = 0;
    if (value.startsWith(u"not.")) {
        condition.negated = true;
        pos = 4;
    }
    // Only the first dot after the optional "not." separates, so the operand may hold dots:
    // "not.gte.2.5" gives the operator "gte" and the operand "2.5".
    const qsizetype dot = value.indexOf(u'.', pos);
    const QString op = value.mid(pos, dot < 0 ? -1 : dot - pos);
    static const QList<std::pair<QString, CatalogueCondition::Op>> comparisons{
        {QStringLiteral("eq"), CatalogueCondition::Op::Eq},
        {QStringLiteral("neq"), CatalogueCondition::Op::Neq},
        {QStringLiteral("gt"), CatalogueCondition::Op::Gt},
        {QStringLiteral("gte"), CatalogueCondition::Op::Gte},
        {QStringLiteral("lt"), CatalogueCondition::Op::Lt},
        {QStringLiteral("lte"), CatalogueCondition::Op::Lte},
        {QStringLiteral("cs"), CatalogueCondition::Op::Contains},
    };
    std::optional<CatalogueCondition::Op> found;
    for (const auto &[opName, opValue] : comparisons) {
        if (op == opName)
            found = opValue;
    }
    const bool isOp = op == u"is";
    if (dot < 0 || (!found && !isOp)) {
        // A known operator without a dot, as in "eq", is reported at the end of the input, where
        // the dot is missing. Otherwise the position is where the operator starts: column 1 for
        // "foo.1", column 5 for "not.foo.1".
        Errors::keep(errors.syntax,
                     parseError(QStringLiteral("filter"), value,
                                dot < 0 && (found || isOp) ? value.size() : pos, operatorExpectation));
        return;
    }
    const QString operand = value.mid(dot + 1);
    if (isOp) {
        const QString o = operand.toLower();
        if (o == u"null" || o == u"unknown") {
            condition.op = CatalogueCondition::Op::IsNull;
        } else if (o == u"not_null") {
            condition.op = CatalogueCondition::Op::IsNull;
            // Flipped rather than set, so that a leading "not." cancels out: "not.is.not_null"
            // ends as a plain IsNull.
            condition.negated = !condition.negated;
        } else if (o == u"true") {
            condition.op = CatalogueCondition::Op::IsTrue;
        } else if (o == u"false") {
            condition.op = CatalogueCondition::Op::IsFalse;
        } else {
            Errors::keep(errors.syntax,
                         parseError(QStringLiteral("filter"), value, dot + 1,
                                    QStringLiteral("null or trilean value (unknown, true, false)")));
            return;
        }
    } else {
        condition.op = *found;
    }

    condition.column = table.columnIndex(name);
    if (condition.column < 0) {
        Errors::keep(errors.column, unknownColumn(table, name));
        return;
    }
    // The "is" tests are complete with their operator alone, so they skip the type checks and
    // leave the condition's value unset.
    if (!isOp) {
        const ColumnType type = table.columns[condition.column].type;
        const bool arrayColumn = type == ColumnType::TextArray;
        // Containment needs an array column. A jsonb column gets a 501, as this backend does not
        // offer it there; for other types the reply is PostgreSQL's own "operator does not exist".
        if (condition.op == CatalogueCondition::Op::Contains && !arrayColumn) {
            if (type == ColumnType::Jsonb) {
                Errors::keep(errors.value, notSupportedHere(QStringLiteral("Containment on a jsonb column")));
                return;
            }
            Errors::keep(
                errors.value,
                postgrestError(
                    404, QStringLiteral("42883"),
                    QStringLiteral("operator does not exist: %1 @> unknown").arg(postgresTypeName(type)),
                    QString(),
                    QStringLiteral("No operator matches the given name and argument types. You "
                                   "might need to add explicit type casts.")));
            return;
        }
        // Arrays are passed on as JSON text, and of the comparisons only equality, inequality and
        // containment are accepted for them.
        if (arrayColumn && condition.op != CatalogueCondition::Op::Contains &&
            condition.op != CatalogueCondition::Op::Eq && condition.op != CatalogueCondition::Op::Neq) {
            Errors::keep(errors.value,
                         notSupportedHere(QStringLiteral("Ordering comparison of an array column")));
            return;
        }
        auto typed = typedValue(type, operand);
        if (auto *reply = std::get_if<JsonReply>(&typed)) {
            Errors::keep(errors.value, *reply);
            return;
        }
        condition.value = std::get<QVariant>(typed);
    }
    read.conditions << condition;
}

// Parses the comma-separated sort terms, each a column with optional direction and null placement.
// The positions `termStart` and `partStart` exist for the error column: in "a.asc,b.foo" the
// second term starts at 6 and its modifier at 8, so column 9 is reported.
void parseOrder(const CatalogueTable &table, const QString &value, CatalogueRead &read, Errors &errors) {
    const QString expecting = QStringLiteral("\"asc\", \"desc\", \"nullsfirst\" or \"nullslast\"");
    // A repeated order parameter replaces the earlier one instead of adding to it.
    read.order.clear();
    qsizetype termStart = 0;
    for (const QString &term : value.split(u',')) {
        const QStringList parts = term.split(u'.');
        if (parts[0].trimmed().isEmpty()) {
            Errors::keep(errors.syntax, parseError(QStringLiteral("order"), value, termStart,
                                                   QStringLiteral("field name (* or [a..z0..9_$])")));
            return;
        }
        CatalogueOrder order;
        bool directionSeen = false;
        bool nullsSeen = false;
        qsizetype partStart = termStart + parts[0].size() + 1;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &m = parts[i];
            // The direction may come once and only before the null placement, so
            // "a.desc.nullslast" passes while "a.nullslast.desc" and "a.asc.desc" are syntax
            // errors.
            if (!directionSeen && !nullsSeen && (m == u"asc" || m == u"desc")) {
                directionSeen = true;
                order.descending = m == u"desc";
            } else if (!nullsSeen && (m == u"nullsfirst" || m == u"nullslast")) {
                nullsSeen = true;
                order.nullsFirst = m == u"nullsfirst";
            } else {
                Errors::keep(errors.syntax, parseError(QStringLiteral("order"), value, partStart, expecting));
                return;
            }
            partStart += m.size() + 1;
        }
        // PostgreSQL's default: nulls sort as if larger than every value.
        if (!nullsSeen)
            order.nullsFirst = order.descending;
        // An unknown column does not end the loop, since a later term may still have a syntax
        // error, which outranks it.
        order.column = table.columnIndex(parts[0].trimmed());
        if (order.column < 0)
            Errors::keep(errors.column, unknownColumn(table, parts[0].trimmed()));
        else
            read.order << order;
        termStart += term.size() + 1;
    }
}

void parseSelect(const CatalogueTable &table, const QString &value, CatalogueRead &read, Errors &errors) {
    // As with order, the last select parameter wins.
    read.select.clear();
    qsizetype pos = 0;
    for (const QString &item : value.split(u',')) {
        const QString name = item.trimmed();
        // These characters belong to PostgREST's aliases, casts, embedded resources and JSON
        // paths. None of these are handled, so they are refused as syntax errors instead of being
        // looked up as column names.
        const qsizetype bad = name.indexOf(QRegularExpression(QStringLiteral("[()!:>-]")));
        if (bad >= 0 || (name.isEmpty() && value.trimmed().size() > 0)) {
            // `bad` is an offset into the trimmed name, so the item's leading spaces are added
            // back. In "id, a(b)" the item starts at 3, the name one further and the bracket one
            // after that: position 5, column 6.
            Errors::keep(errors.syntax, parseError(QStringLiteral("select parameter"), value,
                                                   pos + (bad >= 0 ? item.indexOf(name) + bad : 0),
                                                   QStringLiteral("field name (* or [a..z0..9_$])")));
            return;
        }
        // An empty name gets this far only when the whole value is blank, so "select=" means all
        // columns, whereas "a,,b" has already failed above.
        if (name == u"*" || name.isEmpty()) {
            for (int i = 0; i < table.columns.size(); ++i)
                read.select << i;
        } else if (const int index = table.columnIndex(name); index >= 0) {
            // Repeats are kept: "*,id" lists the index of id twice.
            read.select << index;
        } else {
            Errors::keep(errors.column, unknownColumn(table, name));
        }
        pos += item.size() + 1;
    }
}

// Reads a limit or offset, which must consist of digits alone: a sign, a space or an empty value
// is refused. On failure it records a syntax error and returns nothing, so the caller leaves the
// read's value as it was. For "12a" the error is at column 3.
std::optional<qint64> parseCount(const QString &what, const QString &value, Errors &errors) {
    bool ok = !value.isEmpty();
    for (const QChar c : value)
        ok = ok && c.isDigit();
    // Digits alone do not make it valid: `ok` is set again here and turns false when the number
    // does not fit 64 bits.
    const qint64 n = ok ? value.toLongLong(&ok) : 0;
    if (!ok) {
        qsizetype pos = 0;
        while (pos < value.size() && value[pos].isDigit())
            ++pos;
        Errors::keep(errors.syntax,
                     parseError(what + QStringLiteral(" parameter"), value, pos, QStringLiteral("digit")));
        return std::nullopt;
    }
    return n;
}

} // namespace

// Writes the four members in all cases. A null `details` or `hint` becomes a JSON null, while an
// empty but non-null string stays a string, so callers pass QString() to leave one out.
JsonReply postgrestError(int status, const QString &code, const QString &message, const QString &details,
                         const QString &hint) {
    return {status, JsonText::ObjectWriter()
                        .raw(u"code", JsonText::string(code))
                        .raw(u"details", details.isNull() ? QByteArray("null") : JsonText::string(details))
                        .raw(u"hint", hint.isNull() ? QByteArray("null") : JsonText::string(hint))
                        .raw(u"message", JsonText::string(message))
                        .text()};
}

std::variant<CatalogueRead, JsonReply> parseTableRead(const CatalogueTable &table,
                                                      const QByteArray &rawQuery) {
    CatalogueRead read;
    // The read keeps a pointer to the table, so the table must outlive the returned value.
    read.table = &table;
    Errors errors;
    bool selected = false;
    // Splitting comes before decoding; the other way round, an escaped %26 or %3D inside a value
    // would be taken for a separator.
    for (const QByteArray &pair : rawQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QString name = decode(eq < 0 ? pair : pair.left(eq));
        // Only the first '=' separates, so a value may contain more of them. A pair without one
        // has an empty value, which is a syntax error for a filter or a count but selects all
        // columns for "select".
        const QString value = eq < 0 ? QString() : decode(pair.mid(eq + 1));
        if (name == u"select") {
            parseSelect(table, value, read, errors);
            selected = true;
        } else if (name == u"order") {
            parseOrder(table, value, read, errors);
        } else if (name == u"limit") {
            if (const auto n = parseCount(QStringLiteral("limit"), value, errors))
                read.limit = *n;
        } else if (name == u"offset") {
            if (const auto n = parseCount(QStringLiteral("offset"), value, errors))
                read.offset = *n;
        } else if (name == u"or" || name == u"and") {
            // Recorded as a value error, so a syntax or column error elsewhere in the query is
            // reported instead.
            Errors::keep(errors.value, notSupportedHere(QStringLiteral("A logic tree (and/or)")));
        } else {
            // Every other name is taken as a column. Repeated names add up, so "n=gt.1&n=lt.5"
            // gives two conditions.
            parseFilter(table, name, value, read, errors);
        }
    }
    if (const auto error = errors.first())
        return *error;
    // Without a select parameter the read returns all columns, in the table's order.
    if (!selected) {
        for (int i = 0; i < table.columns.size(); ++i)
            read.select << i;
    }
    return read;
}
