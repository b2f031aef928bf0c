/*
 * Turns the summary of a statement table into texts and bar lengths for display. A new source or a
 * change of its table leads to readTable(), which detects the columns afresh; the choose methods
 * adjust single columns instead. Both paths end in setColumns(), which stores the columns,
 * announces them and calls summarize() to rebuild the status and the two bar lists. Views read the
 * bars through GlanceBarList, a flat list model replaced as a whole on each update.
 */
#include "statement/statement_glance_model.h"

#include "profile/info_notifier.h"
#include "statement/csv_table_model.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

void GlanceBarList::setBars(QList<Bar> bars) {
    beginResetModel();
    m_bars = std::move(bars);
    endResetModel();
}

int GlanceBarList::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_bars.size());
}

QVariant GlanceBarList::data(const QModelIndex &index, int role) const {
    // Guards the access to m_bars below against an index that is invalid, out of range or from
    // another model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bar &bar = m_bars[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return bar.label;
    case InTextRole:
        return bar.inText;
    case OutTextRole:
        return bar.outText;
    case InShareRole:
        return bar.inShare;
    case OutShareRole:
        return bar.outShare;
    case SummaryRole:
        return bar.summary;
    default:
        return {};
    }
}

QHash<int, QByteArray> GlanceBarList::roleNames() const {
    return {{LabelRole, "label"},       {InTextRole, "inText"},     {OutTextRole, "outText"},
            {InShareRole, "inShare"},   {OutShareRole, "outShare"}, {SummaryRole, "summary"}};
}

StatementGlanceModel::StatementGlanceModel(QObject *parent)
    : QObject(parent), m_months(this), m_largestOut(this) {}

void StatementGlanceModel::setSource(CsvTableModel *source) {
    if (m_source == source)
        return;
    // Without this the previous source would go on triggering readTable() after it was replaced.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &CsvTableModel::tableChanged, this, &StatementGlanceModel::readTable);
    readTable();
    emit sourceChanged();
}

void StatementGlanceModel::readTable() {
    m_columnNames = m_source ? m_source->headerTexts() : QStringList();
    m_columns = {};
    // Runs for each new table, so columns chosen by hand give way to the detected ones. It is
    // called even when the columns come out equal, because the names and rows behind them may
    // differ.
    setColumns(glance::detectColumns(m_source ? m_source->table() : CsvTable()));
}

QStringList StatementGlanceModel::moneyOutChoices() const {
    // The extra first entry shifts the list by one: entry 0 means no column and entry n is column
    // n - 1, which chooseMoneyOutChoice() undoes.
    return QStringList{tr("None (signed amounts)")} + m_columnNames;
}

void StatementGlanceModel::chooseDateColumn(int column) {
    if (column < 0 || column >= m_columnNames.size())
        return;
    glance::Columns columns = m_columns;
    columns.date = column;
    if (columns != m_columns)
        setColumns(columns);
}

void StatementGlanceModel::chooseAmountColumn(int column) {
    if (column < 0 || column >= m_columnNames.size())
        return;
    glance::Columns columns = m_columns;
    columns.amount = column;
    // One column cannot serve as both, or each of its amounts would count as money in and money
    // out. The latest choice wins and the statement falls back to signed amounts.
    if (columns.moneyOut == column)
        columns.moneyOut = -1;
    if (columns != m_columns)
        setColumns(columns);
}

void StatementGlanceModel::chooseMoneyOutChoice(int choice) {
    // The money-out column cannot be the amount column itself.
    if (choice < 0 || choice > m_columnNames.size() || choice - 1 == m_columns.amount)
        return;
    glance::Columns columns = m_columns;
    columns.moneyOut = choice - 1;
    if (columns != m_columns)
        setColumns(columns);
}

void StatementGlanceModel::setColumns(const glance::Columns &columns) {
    m_columns = columns;
    // Emitted before summarize(), so a handler sees the new columns but still the old summary;
    // summaryChanged follows once the rest is rebuilt.
    emit columnsChanged();
    summarize();
}

QString StatementGlanceModel::formatCents(qint64 cents) {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const qint64 whole = cents / 100;
    const int fraction = int(std::abs(cents % 100));
    // The sign comes from `cents`, not `whole`, which is 0 for amounts under one unit: -5 gives
    // "-0.05", and -1234567 gives "-12,345.67".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return sign + locale.toString(std::abs(whole)) + u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QChar(u'0'));
}

void StatementGlanceModel::summarize() {
    const CsvTable empty;
    const CsvTable &table = m_source ? m_source->table() : empty;
    m_summary = glance::summarize(table, m_columns);
    // Leaves out the heading row; the lower bound keeps an empty table at 0 instead of -1.
    const qsizetype rows = std::max<qsizetype>(0, table.rowCount() - 1);
    if (table.isEmpty())
        m_status = tr("This statement has no rows.");
    else if (m_columns.date < 0)
        m_status = tr("No column of this statement reads as dates. Choose the date column.");
    else if (m_columns.amount < 0)
        m_status = tr("No column of this statement reads as amounts. Choose the amount column.");
    else if (m_summary.counted == 0)
        m_status = tr("No row has both a date and an amount in the chosen columns.");
    else
        m_status = tr("Counted %1 of %2 rows.").arg(m_summary.counted).arg(rows);

    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // Starts at 1 so that months with only zero amounts do not divide by zero. In and out of all
    // months share this scale: with a largest value of 200000, an out of 50000 gets a share of
    // 0.25.
    qint64 largest = 1;
    for (const glance::Month &month : m_summary.months)
        largest = std::max({largest, month.in, month.out});
    QList<GlanceBarList::Bar> months;
    for (const glance::Month &month : m_summary.months) {
        GlanceBarList::Bar bar;
        bar.label = locale.toString(QDate(month.year, month.month, 1), QStringLiteral("MMM yyyy"));
        bar.inText = formatCents(month.in);
        bar.outText = formatCents(month.out);
        bar.inShare = double(month.in) / double(largest);
        bar.outShare = double(month.out) / double(largest);
        bar.summary = tr("%1: money in %2, money out %3").arg(bar.label, bar.inText, bar.outText);
        months << bar;
    }
    m_months.setBars(std::move(months));

    // The list is sorted largest first, so its first entry sets the scale, separate from that of
    // the months.
    const qint64 most = m_summary.largestOut.isEmpty() ? 1 : std::max<qint64>(1, m_summary.largestOut[0].out);
    QList<GlanceBarList::Bar> spenders;
    for (const glance::Spender &spender : m_summary.largestOut) {
        GlanceBarList::Bar bar;
        bar.label = spender.description.isEmpty() ? tr("No description") : spender.description;
        bar.outText = formatCents(spender.out);
        bar.outShare = double(spender.out) / double(most);
        bar.summary = tr("%1: money out %2").arg(bar.label, bar.outText);
        spenders << bar;
    }
    m_largestOut.setBars(std::move(spenders));
    // Comes last, so handlers find the status and both lists already matching the new summary.
    emit summaryChanged();
}
