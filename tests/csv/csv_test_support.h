#pragma once

#include "statement/csv_table.h"

#include <QStringList>

#include <initializer_list>

// Short cell constructors for test tables.
inline CsvValue T(const QString &text) {
    return CsvValue::text(text);
}
inline CsvValue I(qint64 value) {
    return CsvValue::integer(value);
}
inline CsvValue R(double value) {
    return CsvValue::real(value);
}
inline const CsvValue A;

inline CsvTable table(std::initializer_list<QList<CsvValue>> rows) {
    return CsvTable::fromRows(QList(rows));
}

// One line per row, cells in their diagnostic forms: compares exactly (kinds, texts, real bits through the
// shortest round-trip form) and reads well in a failure message.
inline QString describe(const CsvTable &table) {
    QStringList lines;
    for (const auto &row : table.toRows()) {
        QStringList cells;
        for (const auto &cell : row)
            cells << cell.toString();
        lines << QLatin1Char('[') + cells.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return lines.join(QLatin1Char('\n'));
}
