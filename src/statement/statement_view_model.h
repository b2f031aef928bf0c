#pragma once

#include "statement/csv_table.h"

#include <QAbstractTableModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The statement viewer's table. Its source is the statement as rows of cells: the first row
// labels the columns and every further row is one transaction, each cell shown as its text form
// (a real keeps a fractional digit, an absent cell reads "null").
//
// Rows may be shorter or longer than the header: a short row shows empty cells, and cells beyond
// the header's width show under blank column heads, so every stored cell is on screen. The table
// is read in place from the handed-over value: opening the viewer copies no cell.
class StatementViewModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    // The statement: a CsvTable, or a list of rows (lists of strings, numbers or nulls).
    Q_PROPERTY(QVariant statement READ statement WRITE setStatement NOTIFY statementChanged)
    // True when the statement has no row at all, not even a header.
    Q_PROPERTY(bool empty READ empty NOTIFY statementChanged)

public:
    using QAbstractTableModel::QAbstractTableModel;

    [[nodiscard]] QVariant statement() const { return m_source; }
    void setStatement(const QVariant &statement);
    [[nodiscard]] bool empty() const { return table().isEmpty(); }
    [[nodiscard]] const CsvTable &table() const;

    // The label of `column`: the header cell's text form, or "" beyond the header's width.
    Q_INVOKABLE [[nodiscard]] QString headerText(int column) const;
    // The longest text form among the data cells of `column` (by characters): what the column's
    // width is measured on, so it fits every row, not only the rows in view.
    Q_INVOKABLE [[nodiscard]] QString widestText(int column) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void statementChanged();

private:
    // Holds a CsvTable; a QVariant copy shares it rather than copying the cells.
    QVariant m_source;
    int m_columns = 0;
    // Per column: the row (in the table) of its longest data cell, or -1 when it has none.
    QList<qsizetype> m_widestRow;
};
