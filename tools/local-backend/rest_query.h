#pragma once

#include "catalogue.h"
#include "json_text.h"

#include <QByteArray>

#include <variant>

// PostgREST's error body: {"code", "details", "hint", "message"}; null details or hint are
// written as null.
[[nodiscard]] JsonReply postgrestError(int status, const QString &code, const QString &message,
                                       const QString &details = {}, const QString &hint = {});

// Reads the query string of GET /rest/v1/<table> the way PostgREST does, for the subset served
// here: select (* or a column list), filters col=[not.]op.value with eq, neq, gt, gte, lt, lte,
// is and cs (array containment, cs.{a,b}), order=col[.asc|.desc][.nullsfirst|.nullslast],...,
// limit and offset. The answer is either a checked read or PostgREST's error reply. Where a
// query has several faults, a syntax error wins over an unknown column, and both over a value
// the column's type does not accept, as in PostgREST (it parses, then plans, then runs).
[[nodiscard]] std::variant<CatalogueRead, JsonReply> parseTableRead(const CatalogueTable &table,
                                                                    const QByteArray &rawQuery);
