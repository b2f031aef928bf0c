#include "statement/csv_table_model.h"

#include "statement/csv_service.h"

void CsvTableModel::setTable(CsvTable table) {
    if (table == m_table)
        return;
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
    emit tableChanged();
}

void CsvTableModel::showStoredStatement(const QString &statementCsv) {
    setTable(CSVService::instance().convertStoredToList(statementCsv));
}

QStringList CsvTableModel::headerTexts() const {
    QStringList texts;
    for (int column = 0; column < columnCount(); ++column)
        texts << m_table.textForm(0, column);
    return texts;
}

int CsvTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || m_table.isEmpty() ? 0 : int(m_table.rowCount() - 1);
}

int CsvTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() || m_table.isEmpty() ? 0 : int(m_table.rowLength(0));
}

QVariant CsvTableModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const qsizetype row = index.row() + 1;
    if (index.column() >= m_table.rowLength(row))
        return QString();
    return m_table.textForm(row, index.column());
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    return section < columnCount() ? QVariant(m_table.textForm(0, section)) : QVariant();
}

QHash<int, QByteArray> CsvTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}};
}
