#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The offers a list or carousel shows, one row per offer. Each row's `offer` role holds the
// record (a supabaseDeposit or supabaseCredit value). When a new list only adds rows at the end
// (a further page), the rows are inserted so a view keeps its scroll position; any other change
// resets the model.
class OfferListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an offer feed")
    // Number of offers.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { OfferRole = Qt::UserRole + 1, OfferIdRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_offers.size()); }
    // The record at `row`, or an invalid value.
    Q_INVOKABLE QVariant get(int row) const;

    // Replaces the rows with `offers` (records wrapped in QVariants, each with an "id" property).
    void setOffers(const QVariantList &offers);

signals:
    void countChanged();

private:
    QVariantList m_offers;
};
