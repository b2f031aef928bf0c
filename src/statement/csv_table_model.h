#pragma once

#include "statement/csv_table.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class InfoNotifier;
Q_MOC_INCLUDE("profile/info_notifier.h")

// A statement table for a table view: the column editor's preview and the statement viewer. The first
// row labels the columns (horizontal header data) and every further row is one row of the view. Every
// cell shows its text form, so a real keeps a fractional digit and an absent cell reads "null".
//
// Rows may be shorter or longer than the header: a short row shows empty cells, and cells beyond the
// header's width show under blank column heads, so every cell of the table is on screen.
//
// The table comes from C++ (setTable), or from a profile holder: given one, the model shows its stored
// statement and follows it.
class CsvTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ELEMENT
    // The column labels: the header row's text forms, in order.
    Q_PROPERTY(QStringList headerTexts READ headerTexts NOTIFY tableChanged)
    // True when the table has no row at all, not even a header.
    Q_PROPERTY(bool empty READ empty NOTIFY tableChanged)
    // The profile holder whose stored statement is shown; none by default.
    Q_PROPERTY(InfoNotifier *profile READ profile WRITE setProfile NOTIFY profileChanged)

public:
    using QAbstractTableModel::QAbstractTableModel;

    [[nodiscard]] const CsvTable &table() const { return m_table; }
    void setTable(CsvTable table);

    [[nodiscard]] InfoNotifier *profile() const { return m_profile; }
    void setProfile(InfoNotifier *profile);

    [[nodiscard]] QStringList headerTexts() const;
    [[nodiscard]] bool empty() const { return m_table.isEmpty(); }
    // The label of `column`: the header cell's text form, or "" beyond the header's width.
    Q_INVOKABLE [[nodiscard]] QString headerText(int column) const;
    // The longest text form among the data cells of `column` (by characters): what the column's width
    // is measured on, so it fits every row, not only the rows in view.
    Q_INVOKABLE [[nodiscard]] QString widestText(int column) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void tableChanged();
    void profileChanged();

private:
    // Reads the profile's stored statement, when it changed, with the stored conventions.
    void showStoredStatement();

    CsvTable m_table;
    int m_columns = 0;
    // Per column: the row (in the table) of its longest data cell, or -1 when it has none.
    QList<qsizetype> m_widestRow;
    QPointer<InfoNotifier> m_profile;
    // The statement text the table was read from (the profile's), to read it again only on a change.
    std::optional<QString> m_statement;
};
