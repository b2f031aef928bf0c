#pragma once

#include "offers/offer_card_data.h"

#include <QAbstractListModel>
#include <QList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Offers as a list or carousel shows them, one row per offer and one role per shown field:
// offerId, title, subtitle, figureText, logoSource, link, tooltip (see OfferCardData). When a new
// list only adds rows at the end (a further page) the rows are inserted, so a view keeps its
// scroll position; rows whose offer stays are updated in place; any other change resets.
//
// A model made with a `more` callback pages: canFetchMore() is true while its source says more
// may be asked for, and fetchMore() asks once the debounce interval passed without another
// request (a view asks when its last item comes into view).
class OfferListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an offer feed or a screen")
    // Number of offers shown.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Time in ms a request for more waits for quiet before it is passed on (paging models only).
    Q_PROPERTY(int fetchMoreDebounce READ fetchMoreDebounce WRITE setFetchMoreDebounce NOTIFY
                   fetchMoreDebounceChanged)
public:
    enum Role {
        OfferIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        FigureTextRole,
        LogoSourceRole,
        LinkRole,
        TooltipRole
    };

    // Whether more may be asked for now, and the request itself.
    struct Paging {
        std::function<bool()> canAsk;
        std::function<void()> ask;
    };

    // `limit` < 0 shows every row; otherwise at most the first `limit` rows.
    explicit OfferListModel(QObject *parent = nullptr, int limit = -1, Paging paging = {});

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<OfferCardData> &rows() const { return m_rows; }
    [[nodiscard]] int fetchMoreDebounce() const { return m_debounce.interval(); }
    void setFetchMoreDebounce(int ms);

    // Replaces the rows (only the first `limit` are kept when the model has a limit).
    void setRows(const QList<OfferCardData> &rows);

signals:
    void countChanged();
    void fetchMoreDebounceChanged();

private:
    QList<OfferCardData> m_rows;
    int m_limit;
    Paging m_paging;
    QTimer m_debounce;
};
