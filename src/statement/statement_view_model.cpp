#include "statement/statement_view_model.h"

#include <algorithm>

namespace {
const CsvTable &emptyTable() {
    static const CsvTable table;
    return table;
}

// One value of a row handed over as a list: null as absent, whole and real numbers as such,
// anything else as its text.
CsvValue toCell(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return CsvValue::integer(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return CsvValue::real(value.toDouble());
    default:
        return CsvValue::text(value.toString());
    }
}

CsvTable fromList(const QVariantList &rows) {
    CsvTable table;
    for (const QVariant &row : rows) {
        table.appendRow();
        for (const QVariant &cell : row.toList())
            table.append(toCell(cell));
    }
    return table;
}
} // namespace

const CsvTable &StatementViewModel::table() const {
    return m_source.metaType() == QMetaType::fromType<CsvTable>()
               ? *static_cast<const CsvTable *>(m_source.constData())
               : emptyTable();
}

void StatementViewModel::setStatement(const QVariant &statement) {
    beginResetModel();
    if (statement.metaType() == QMetaType::fromType<CsvTable>())
        m_source = statement;
    else
        m_source = QVariant::fromValue(fromList(statement.toList()));
    const CsvTable &rows = table();
    m_columns = 0;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        m_columns = std::max(m_columns, int(rows.rowLength(row)));
    m_widestRow.fill(-1, m_columns);
    QList<qsizetype> longest(m_columns, -1);
    for (qsizetype row = 1; row < rows.rowCount(); ++row) {
        for (qsizetype column = 0; column < rows.rowLength(row); ++column) {
            const qsizetype length = rows.textFormLength(row, column);
            if (length > longest[column]) {
                longest[column] = length;
                m_widestRow[column] = row;
            }
        }
    }
    endResetModel();
    emit statementChanged();
}

QString StatementViewModel::headerText(int column) const {
    const CsvTable &rows = table();
    if (rows.isEmpty() || column < 0 || column >= rows.rowLength(0))
        return {};
    return rows.textForm(0, column);
}

QString StatementViewModel::widestText(int column) const {
    if (column < 0 || column >= m_widestRow.size() || m_widestRow[column] < 0)
        return {};
    return table().textForm(m_widestRow[column], column);
}

int StatementViewModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || table().isEmpty() ? 0 : int(table().rowCount() - 1);
}

int StatementViewModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant StatementViewModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CsvTable &rows = table();
    const qsizetype row = index.row() + 1;
    if (index.column() >= rows.rowLength(row))
        return QString();
    return rows.textForm(row, index.column());
}

QVariant StatementViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    return section < m_columns ? QVariant(headerText(section)) : QVariant();
}

QHash<int, QByteArray> StatementViewModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}};
}
