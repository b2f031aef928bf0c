#pragma once

#include "offers/offer_list_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// How many offers the rankings page shows as cards before "See all".
inline constexpr int topOfferCount = 2;

// What QML sees of an offer feed (`Deposits.feed`, `Credits.feed`): flags of the feed's
// asynchronous value, the shown category, its paging and the offers as card lists (one
// OfferListModel each for the rankings cards, the full list and the insights strip). The typed
// state lives in the concrete feed (PaginatedAsyncNotifier).
class OfferFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
public:
    // Kind of the feed's value: loading (first load, rebuild, first page of a newly chosen
    // category), data, data whose next page is loading, or an error.
    enum class Status { Loading, Data, Paginating, Error };
    Q_ENUM(Status)

private:
    // Kind of the value.
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // The value is loading: a first load, a rebuild or the first page of a newly chosen category.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // The value is an error (earlier data may still be kept).
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // Readable text of the error; empty without error.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // The value is data and its next page is loading.
    Q_PROPERTY(bool isLoadingNextPage READ isLoadingNextPage NOTIFY stateChanged)
    // The value is data (a next page may be loading).
    Q_PROPERTY(bool hasCurrentData READ hasCurrentData NOTIFY stateChanged)
    // The feed holds data: current data, or data kept by a loading or error value.
    Q_PROPERTY(bool hasData READ hasData NOTIFY stateChanged)
    // Value name of the category of the feed's data (kept data included); empty without data.
    Q_PROPERTY(QString category READ category NOTIFY stateChanged)
    // Value name of the category of the current data; empty while loading, failed or without data.
    Q_PROPERTY(QString currentCategory READ currentCategory NOTIFY stateChanged)
    // More rows may follow in the shown category (false without data).
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    // The value is data and no more rows follow in its category: an endless list stops asking.
    Q_PROPERTY(bool exhausted READ exhausted NOTIFY stateChanged)
    // First row of the last page loaded for the shown category.
    Q_PROPERTY(int offset READ offset NOTIFY stateChanged)
    // Loading flag of an endless list: a load or a further page is on its way.
    Q_PROPERTY(bool pageLoading READ pageLoading NOTIFY stateChanged)
    // The current data holds no offer of the shown category, and nothing is loading or failed:
    // an endless list shows its empty view.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
    // Value name of the category chips fall back to when neither the feed nor the category list
    // names one ("checking", "best").
    Q_PROPERTY(QString fallbackCategory READ fallbackCategory CONSTANT)
    // Offers of the shown category from the current data only (empty while loading or failed).
    Q_PROPERTY(OfferListModel *offers READ offers CONSTANT)
    // The first topOfferCount of them: the cards of the rankings page.
    Q_PROPERTY(OfferListModel *topOffers READ topOffers CONSTANT)
    // The same offers as `offers` for an endless list: asking this model for more (fetchMore)
    // loads the next page, debounced, and only while no load, further page or error is pending
    // and more rows may follow.
    Q_PROPERTY(OfferListModel *pagedOffers READ pagedOffers CONSTANT)
    // Every offer the feed holds, for the insights strip: category after category in the order
    // loaded, an offer listed in several categories once (see distinctOffers). Follows the data
    // the feed holds (kept data included) and is kept while it holds none; a further page or
    // category adds rows at the end.
    Q_PROPERTY(OfferListModel *allOffers READ allOffers CONSTANT)

public:
    explicit OfferFeed(QObject *parent = nullptr);

    [[nodiscard]] Status status() const;
    [[nodiscard]] bool isLoading() const { return m_view.loading; }
    [[nodiscard]] bool hasError() const { return m_view.error; }
    [[nodiscard]] QString errorMessage() const { return m_view.errorMessage; }
    [[nodiscard]] bool isLoadingNextPage() const { return m_view.loadingNextPage; }
    [[nodiscard]] bool hasCurrentData() const { return m_view.current; }
    [[nodiscard]] bool hasData() const { return m_view.hasData; }
    [[nodiscard]] QString category() const { return m_view.category; }
    [[nodiscard]] QString currentCategory() const { return m_view.current ? m_view.category : QString(); }
    [[nodiscard]] bool hasMore() const { return m_view.hasMore; }
    [[nodiscard]] bool exhausted() const { return m_view.current && !m_view.hasMore; }
    [[nodiscard]] int offset() const { return m_view.offset; }
    [[nodiscard]] bool pageLoading() const { return m_view.loading || m_view.loadingNextPage; }
    [[nodiscard]] bool isEmpty() const {
        return m_view.current && !m_view.loadingNextPage && m_offers->count() == 0;
    }
    [[nodiscard]] virtual QString fallbackCategory() const = 0;
    [[nodiscard]] OfferListModel *offers() const { return m_offers; }
    [[nodiscard]] OfferListModel *topOffers() const { return m_topOffers; }
    [[nodiscard]] OfferListModel *pagedOffers() const { return m_pagedOffers; }
    [[nodiscard]] OfferListModel *allOffers() const { return m_allOffers; }

    // Shows the category with this value name (see the concrete feed's setCategory). False, and
    // nothing happens, when the name is not a category of this feed.
    Q_INVOKABLE bool setCategory(const QString &name);
    // Loads the next page of the shown category (see the concrete feed's fetchMore).
    Q_INVOKABLE void fetchMore() { fetchMoreRows(); }
    // After a failure, runs the failed load again: the first load (or rebuild), the first page
    // of the shown category, or the further page. Nothing happens without an error.
    Q_INVOKABLE void retry() { retryFailed(); }

signals:
    // Published on every new value of the feed.
    void stateChanged();

protected:
    struct View {
        bool loading = true; // a feed starts with its first load

        bool error = false;
        bool loadingNextPage = false;
        bool current = false;
        bool hasData = false;
        bool hasMore = false;
        int offset = 0;
        QString category;
        QString errorMessage;
    };
    // Publishes a new value: the flags, the current offers, every offer held (nothing keeps the
    // rows shown) and stateChanged().
    void publish(View view, const QList<OfferCardData> &currentOffers,
                 const std::optional<QList<OfferCardData>> &heldOffers);

    virtual bool setCategoryNamed(const QString &name) = 0;
    virtual void fetchMoreRows() = 0;
    virtual void retryFailed() = 0;

private:
    View m_view;
    OfferListModel *m_offers;
    OfferListModel *m_topOffers;
    OfferListModel *m_pagedOffers;
    OfferListModel *m_allOffers;
};
