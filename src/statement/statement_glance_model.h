#pragma once

#include "statement/statement_glance.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>


class CsvTableModel;
Q_MOC_INCLUDE("statement/csv_table_model.h")

// Bars of the month at a glance: one row per month (or per description), with its money in and
// out as text and as a share of the largest figure of the list (0..1), for bar lengths.
class GlanceBarList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the month at a glance")
public:
    enum Role { LabelRole = Qt::UserRole + 1, InTextRole, OutTextRole, InShareRole, OutShareRole, SummaryRole };

    struct Bar {
        QString label;
        QString inText;
        QString outText;
        double inShare = 0;
        double outShare = 0;
        // What a screen reader says for the bar: its label and figures.
        QString summary;
    };

    using QAbstractListModel::QAbstractListModel;

    void setBars(QList<Bar> bars);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QList<Bar> m_bars;
};

// The month at a glance of the stored statement: money in and out per month and the five
// descriptions with the most money out, from the date and amount columns it detects or the user
// chooses. Everything is computed here, from the stored statement a CsvTableModel shows; nothing is sent.
class StatementGlanceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The table summed (one that follows the profile's stored statement); its first row the headings.
    Q_PROPERTY(CsvTableModel *source READ source WRITE setSource NOTIFY sourceChanged REQUIRED)
    // The statement's column headings, for the column choices.
    Q_PROPERTY(QStringList columnNames READ columnNames NOTIFY columnsChanged)
    // Chosen columns: positions in columnNames, -1 for none.
    Q_PROPERTY(int dateColumn READ dateColumn NOTIFY columnsChanged)
    Q_PROPERTY(int amountColumn READ amountColumn NOTIFY columnsChanged)
    // The debit column of a debit/credit pair (the amount column is then the credit); -1 when
    // the amount column is signed.
    Q_PROPERTY(int moneyOutColumn READ moneyOutColumn NOTIFY columnsChanged)
    // Choices of the money-out column: "None (signed amounts)" and then columnNames.
    Q_PROPERTY(QStringList moneyOutChoices READ moneyOutChoices NOTIFY columnsChanged)
    Q_PROPERTY(GlanceBarList *months READ months CONSTANT)
    Q_PROPERTY(GlanceBarList *largestOut READ largestOut CONSTANT)
    // What the summary counted ("Counted 198 of 200 rows."), or why there is nothing to show.
    Q_PROPERTY(QString status READ status NOTIFY summaryChanged)
    // True when at least one month was counted.
    Q_PROPERTY(bool hasMonths READ hasMonths NOTIFY summaryChanged)

public:
    explicit StatementGlanceModel(QObject *parent = nullptr);

    [[nodiscard]] CsvTableModel *source() const { return m_source; }
    void setSource(CsvTableModel *source);

    [[nodiscard]] QStringList columnNames() const { return m_columnNames; }
    [[nodiscard]] int dateColumn() const { return int(m_columns.date); }
    [[nodiscard]] int amountColumn() const { return int(m_columns.amount); }
    [[nodiscard]] int moneyOutColumn() const { return int(m_columns.moneyOut); }
    [[nodiscard]] QStringList moneyOutChoices() const;
    [[nodiscard]] GlanceBarList *months() { return &m_months; }
    [[nodiscard]] GlanceBarList *largestOut() { return &m_largestOut; }
    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] bool hasMonths() const { return m_summary.counted > 0; }
    [[nodiscard]] const glance::Summary &summary() const { return m_summary; }

    // The user's column choices; a position outside the columns is ignored. The money-out choice
    // is a position in moneyOutChoices (0: none).
    Q_INVOKABLE void chooseDateColumn(int column);
    Q_INVOKABLE void chooseAmountColumn(int column);
    Q_INVOKABLE void chooseMoneyOutChoice(int choice);

    // An amount in cents as the page shows it: "1,234.50".
    [[nodiscard]] static QString formatCents(qint64 cents);

signals:
    void sourceChanged();
    void columnsChanged();
    void summaryChanged();

private:
    void readTable();
    void setColumns(const glance::Columns &columns);
    void summarize();

    QPointer<CsvTableModel> m_source;
    QStringList m_columnNames;
    glance::Columns m_columns;
    glance::Summary m_summary;
    QString m_status;
    GlanceBarList m_months;
    GlanceBarList m_largestOut;
};
