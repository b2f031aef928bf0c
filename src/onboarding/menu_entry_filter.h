#pragma once

#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The entries of a drop-down that hold every word typed in its filter field, in their own order:
// "cred" keeps "Credit Card" and "Line of Credit"; "card cred" keeps "Credit Card". Case is ignored.
// The entries are an item model read by one role (a drop-down's `textRole`), or a list of texts.
class MenuEntryFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    // The drop-down's model: an item model, or a list of texts.
    Q_PROPERTY(QVariant entries READ entries WRITE setEntries NOTIFY entriesChanged)
    // The role of an item model that holds the labels; "" for its display role.
    Q_PROPERTY(QString labelRole READ labelRole WRITE setLabelRole NOTIFY labelRoleChanged)
    // What the user typed.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Entries kept.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 100, SourceRowRole };

    explicit MenuEntryFilter(QObject *parent = nullptr);

    [[nodiscard]] QVariant entries() const { return m_entries; }
    void setEntries(const QVariant &entries);
    [[nodiscard]] QString labelRole() const { return m_labelRole; }
    void setLabelRole(const QString &role);
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] int count() const { return rowCount(); }

    // The kept entry at `row` as a row of the drop-down's model; -1 outside the entries kept.
    Q_INVOKABLE [[nodiscard]] int sourceRow(int row) const;
    // Where the drop-down's entry `sourceRow` is among those kept; -1 when filtered out.
    Q_INVOKABLE [[nodiscard]] int rowOfSource(int sourceRow) const;

    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void entriesChanged();
    void labelRoleChanged();
    void textChanged();
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    [[nodiscard]] QString labelOf(int sourceRow) const;
    void findLabelRole();

    QVariant m_entries;
    QString m_labelRole;
    int m_labelRoleId = Qt::DisplayRole;
    QString m_text;
    QStringList m_words;
    QStringListModel m_texts;
};
