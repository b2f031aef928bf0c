#pragma once

#include <QAbstractProxyModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class CsvTableModel;
Q_MOC_INCLUDE("statement/csv_table_model.h")

// The statement viewer's rows over a CsvTableModel: the rows that hold the filter text, in file
// order or sorted by one column, and the sum of each numeric column over them. The source model is
// left as it is (the column editor's preview shows the same model unsorted).
//
// A column is numeric when every filled data cell is a number cell, and reads as dates when every
// filled cell is a date of one order (see glance::readDate); it sorts by value then, else by text
// without regard to case. Empty cells sort last either way; equal cells keep their file order.
class StatementViewModel : public QAbstractProxyModel {
    Q_OBJECT
    QML_ELEMENT
    // The table shown.
    Q_PROPERTY(CsvTableModel *source READ source WRITE setSource NOTIFY sourceChanged REQUIRED)
    // Rows whose cells contain this text (any case) are shown; all rows when empty.
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    // The column sorted by, or -1 for the file's order.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY sortChanged)
    // True when sorted from the smallest; meaningless in file order.
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    // Per column, what a screen reader says for its heading: the heading, and how the rows are
    // sorted by it ("Amount, sorted ascending").
    Q_PROPERTY(QStringList headingNames READ headingNames NOTIFY sortChanged)
    // Per column, whether it is numeric (its cells and heading align to the end).
    Q_PROPERTY(QList<bool> numericColumns READ numericColumns NOTIFY sourceChanged)
    // The footer: rows shown and the sum of each numeric column over them.
    Q_PROPERTY(QString footerText READ footerText NOTIFY rowsChanged)
    Q_PROPERTY(int shownRows READ shownRows NOTIFY rowsChanged)

public:
    enum Role { NumericRole = Qt::UserRole + 1 };
    enum class ColumnKind : quint8 { Text, Number, Date };

    explicit StatementViewModel(QObject *parent = nullptr);

    [[nodiscard]] CsvTableModel *source() const { return m_source; }
    void setSource(CsvTableModel *source);
    [[nodiscard]] QString filterText() const { return m_filter; }
    void setFilterText(const QString &text);
    [[nodiscard]] int sortColumn() const { return m_sortColumn; }
    [[nodiscard]] bool sortAscending() const { return m_ascending; }
    [[nodiscard]] QStringList headingNames() const;
    [[nodiscard]] QList<bool> numericColumns() const;
    [[nodiscard]] QString footerText() const { return m_footer; }
    [[nodiscard]] int shownRows() const { return int(m_rows.size()); }
    // A text column's cells are read as dates the first time its kind is asked for.
    [[nodiscard]] ColumnKind columnKind(int column);

    // A click on a heading: the first sorts ascending by that column, the next descending, the
    // third goes back to the file's order.
    Q_INVOKABLE void sortBy(int column);
    // Back to the file's order.
    Q_INVOKABLE void clearSort();
    // The sum over the shown rows of a numeric column, as the footer shows it; "" for another column.
    Q_INVOKABLE [[nodiscard]] QString sumText(int column) const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    [[nodiscard]] QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void filterTextChanged();
    void sortChanged();
    void rowsChanged();

private:
    // The source's table changed: column kinds again, then the rows.
    void readSource();
    // Filters, sorts and sums again.
    void arrangeRows();
    // The same as one reset of the model.
    void rearrange();
    // Sorts the matching rows again, as one reset of the model; the footer stays.
    void reorder();
    // m_rows from m_matching, sorted by the sort column.
    void orderRows();
    [[nodiscard]] bool rowMatches(qsizetype row) const;
    void sortRows();
    void sumColumns();

    QPointer<CsvTableModel> m_source;
    QString m_filter;
    int m_sortColumn = -1;
    bool m_ascending = true;
    std::vector<ColumnKind> m_kinds;
    // Text columns whose cells may all be dates, not yet read as such (columnKind()).
    std::vector<bool> m_maybeDates;
    // Per numeric column: the most fractional digits of its cells (the sum is shown with as many).
    std::vector<int> m_decimals;
    // Source rows that hold the filter text, in file order.
    std::vector<int> m_matching;
    // Source rows shown, in the order shown.
    std::vector<int> m_rows;
    // Position in m_rows of each source row, -1 when filtered out.
    std::vector<int> m_shownAt;
    std::vector<double> m_sums;
    QString m_footer;
};
