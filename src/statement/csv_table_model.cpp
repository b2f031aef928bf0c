/*
 * Presents a profile's stored statement as a flat Qt table: table row 0 is the header, and model
 * row r is table row r + 1. A state change in the profile leads to showStoredStatement(), which
 * parses the text only if it differs and hands the result to setTable(). That replaces the table
 * and its cached column count and widest rows within one model reset, and the read functions
 * answer from them.
 */
#include "statement/csv_table_model.h"

#include "profile/info_notifier.h"
#include "statement/csv_number.h"
#include "statement/csv_service.h"

#include <algorithm>

void CsvTableModel::setTable(CsvTable table) {
    // An equal table causes no reset and no tableChanged, so views keep their state.
    if (table == m_table)
        return;
    beginResetModel();
    m_table = std::move(table);
    m_columns = 0;
    for (qsizetype row = 0; row < m_table.rowCount(); ++row)
        m_columns = std::max(m_columns, int(m_table.rowLength(row)));
    // -1 marks a column without a cell below the header.
    m_widestRow.fill(-1, m_columns);
    // Starting at -1 lets even an empty text, of length 0, count as a column's longest.
    QList<qsizetype> longest(m_columns, -1);
    for (qsizetype row = 1; row < m_table.rowCount(); ++row) {
        for (qsizetype column = 0; column < m_table.rowLength(row); ++column) {
            // A real is formatted only when it may be longer than the column's longest so far.
            const qsizetype length =
                m_table.kind(row, column) == CsvCellKind::Real
                    ? csvnumber::realTextLengthAbove(m_table.real(row, column), int(longest[column]))
                    : m_table.textFormLength(row, column);
            // The first of equally long cells wins: lengths 3, 5, 5 in rows 1 to 3 select row 2.
            if (length > longest[column]) {
                longest[column] = length;
                m_widestRow[column] = row;
            }
        }
    }
    endResetModel();
    emit tableChanged();
}

void CsvTableModel::setProfile(InfoNotifier *profile) {
    if (m_profile == profile)
        return;
    // Without this, changes in the former profile would still refresh the model.
    if (m_profile)
        disconnect(m_profile, nullptr, this, nullptr);
    m_profile = profile;
    if (m_profile)
        connect(m_profile, &InfoNotifier::stateChanged, this, &CsvTableModel::showStoredStatement);
    // Loads the current state at once, since the connection reports later changes only. No profile
    // gives an empty table.
    showStoredStatement();
    emit profileChanged();
}

void CsvTableModel::showStoredStatement() {
    std::optional<QString> statement = m_profile ? m_profile->state().statementCsv : std::nullopt;
    if (statement == m_statement)
        return;
    m_statement = std::move(statement);
    // A stored statement always has the writer's conventions, so it is read with them rather than
    // guessed again (a stored "Baker's" must not turn the apostrophe into a quote).
    setTable(m_statement ? CSVService::instance().convertStoredToList(*m_statement) : CsvTable());
}

QStringList CsvTableModel::headerTexts() const {
    QStringList texts;
    const qsizetype length = m_table.isEmpty() ? 0 : m_table.rowLength(0);
    for (qsizetype column = 0; column < length; ++column)
        texts << m_table.textForm(0, column);
    return texts;
}

QString CsvTableModel::headerText(int column) const {
    if (m_table.isEmpty() || column < 0 || column >= m_table.rowLength(0))
        return {};
    return m_table.textForm(0, column);
}

QString CsvTableModel::widestText(int column) const {
    if (column < 0 || column >= m_widestRow.size() || m_widestRow[column] < 0)
        return {};
    return m_table.textForm(m_widestRow[column], column);
}

int CsvTableModel::rowCount(const QModelIndex &parent) const {
    // The header is not counted, and the empty check keeps an empty table from giving -1.
    return parent.isValid() || m_table.isEmpty() ? 0 : int(m_table.rowCount() - 1);
}

int CsvTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant CsvTableModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const qsizetype row = index.row() + 1;
    // A row shorter than the widest shows blank here, while an absent cell within the row shows
    // "null".
    if (index.column() >= m_table.rowLength(row))
        return QString();
    return m_table.textForm(row, index.column());
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Vertical)
        return section < rowCount() ? QVariant(section + 1) : QVariant();
    // Columns beyond a short header row get an empty title.
    return section < m_columns ? QVariant(headerText(section)) : QVariant();
}

QHash<int, QByteArray> CsvTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}};
}
