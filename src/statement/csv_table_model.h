#pragma once

#include "statement/csv_table.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A statement table for a table view: the first row labels the columns (horizontal header data) and
// every further row is one row of the view. Every cell shows its text form, so a real keeps a fractional
// digit and an absent cell reads "null". There is one column per header cell; a row shorter than the
// header shows empty cells at its end, and cells beyond the header's length are not shown.
class CsvTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    // The column labels: the header row's text forms, in order.
    Q_PROPERTY(QStringList headerTexts READ headerTexts NOTIFY tableChanged)

public:
    using QAbstractTableModel::QAbstractTableModel;

    [[nodiscard]] const CsvTable &table() const { return m_table; }
    void setTable(CsvTable table);

    // Reads a stored statement with the stored conventions (comma, double quote, LF) and shows it.
    Q_INVOKABLE void showStoredStatement(const QString &statementCsv);

    [[nodiscard]] QStringList headerTexts() const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void tableChanged();

private:
    CsvTable m_table;
};
