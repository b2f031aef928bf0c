#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The column editor's check list: one row per header cell, in file order, with the cell's text form (`title`),
// whether its column is kept, and why it started unticked (`reason`, "" for most columns). A change of the kept columns updates only the rows whose mark changed.
class CsvColumnListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the column editor")
public:
    enum Role { TitleRole = Qt::UserRole + 1, SelectedRole, ReasonRole };

    using QAbstractListModel::QAbstractListModel;

    // New header cells, every mark and reason as given (no reasons: none for any column).
    void reset(const QStringList &texts, const QList<bool> &selected, const QStringList &reasons = {});
    // New marks for the same header cells.
    void setSelected(const QList<bool> &selected);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_texts;
    // Invariant: as long as m_texts.
    QStringList m_reasons;
    // Invariant: as long as m_texts.
    QList<bool> m_selected;
};
