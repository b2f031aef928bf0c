#pragma once

#include "providers/supabase/offer_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What QML sees of an offer feed (handles `depositProvider`, `creditProvider`): flags of the
// feed's asynchronous value, the shown category, its paging and the offers of the current data.
// The typed state lives in the concrete feed (PaginatedAsyncNotifier).
class OfferFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application container")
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
    // Offers of the shown category from the current data only (empty while loading or failed).
    Q_PROPERTY(OfferListModel *offers READ offers CONSTANT)

public:
    explicit OfferFeed(QObject *parent = nullptr);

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
    [[nodiscard]] OfferListModel *offers() const { return m_offers; }

    // Shows the category with this value name (see the concrete feed's setCategory). False, and
    // nothing happens, when the name is not a category of this feed.
    Q_INVOKABLE bool setCategory(const QString &name);
    // Loads the next page of the shown category (see the concrete feed's fetchMore).
    Q_INVOKABLE void fetchMore() { fetchMoreRows(); }

signals:
    // Published on every new value of the feed.
    void stateChanged();

protected:
    struct View {
        bool loading = false;
        bool error = false;
        bool loadingNextPage = false;
        bool current = false;
        bool hasData = false;
        bool hasMore = false;
        int offset = 0;
        QString category;
        QString errorMessage;
    };
    // Publishes a new value: the flags, the current offers and stateChanged().
    void publish(View view, const QVariantList &currentOffers);

    virtual bool setCategoryNamed(const QString &name) = 0;
    virtual void fetchMoreRows() = 0;

private:
    View m_view;
    OfferListModel *m_offers;
};
