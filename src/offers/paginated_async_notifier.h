#pragma once

#include "backend/postgrest_query.h"
#include "backend/supabase_client.h"
#include "core/async_value.h"
#include "core/enum_traits.h"
#include "core/logging.h"
#include "core/pagination.h"
#include "offers/carousel_offers.h"
#include "offers/offer_feed.h"
#include "profile/info_notifier.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <optional>

// The paged, per-category offer feed shared by DepositNotifier and CreditNotifier.
//
// Traits supply:
//   using State;                         // DepositState / CreditState (OfferFeedState)
//   static constexpr const char *table;  // backend table of the offers
//   static PostgrestQuery pageQuery(Category, SupabaseCustomerType, int offset);
//   using WatchKey; static WatchKey watchKey(const InfoState &);  // profile values watched
//   static Category initialCategory(const InfoState &);
//
// The value is an AsyncValue<State>. Build runs at construction and again whenever the watched
// profile values change. setCategory and fetchMore follow the published feed rules, with these
// guarantees on top:
//   - every request carries the build generation and a per-category token: a page that arrives
//     after a rebuild, or after a newer request for the same category, is dropped;
//   - a page always lands in the list of the category it was asked for; only the latest operation
//     (the "visible" one) turns the value back to data or to an error; an earlier page that
//     arrives after the user moved on is kept in its own category without changing what is shown,
//     and an earlier failure is only logged;
//   - a further page is appended only when it continues the list it was asked for;
//   - while a build runs, or when the data kept is from before a failed rebuild, its rows are not
//     mixed with new ones: fetchMore does nothing and setCategory starts the feed afresh.
template<class Traits> class PaginatedAsyncNotifier : public OfferFeed {
public:
    using State = typename Traits::State;
    using Category = typename State::Category;
    using Offer = typename State::Offer;
    using Rows = QList<Offer>;
    using RowsCallback = std::function<void(Result<Rows>)>;

    PaginatedAsyncNotifier(InfoNotifier &info, SupabaseClient &client, QObject *parent = nullptr)
        : OfferFeed(parent)
        , m_info(info)
        , m_client(client) {
        connect(&m_info, &InfoNotifier::stateChanged, this, [this] {
            if (Traits::watchKey(m_info.state()) != m_watched)
                build();
        });
        build();
    }

    // The feed's value.
    [[nodiscard]] const AsyncValue<State> &state() const { return m_value; }

    using OfferFeed::setCategory;
    // Shows `category`: from the rows held when it has a non-empty list (no request), otherwise
    // after loading its first page. Nothing happens without data or when it is already shown.
    void setCategory(Category category) {
        if (!m_value.hasValue() || m_building)
            return;
        if (m_dataGeneration != m_generation) {
            // The data kept is from before a failed rebuild: start afresh on this category.
            start(category);
            return;
        }
        const State &held = *m_value.valueOrPrevious();
        if (category == held.category)
            return;
        m_visibleToken = 0;
        const Rows *rows = held.offersMap().find(category);
        if (rows && !rows->isEmpty()) {
            setValue(AsyncValue<State>::data(held.showing(category)));
            return;
        }
        const State shown = held.showing(category);
        setValue(AsyncValue<State>::data(shown));
        loadFirstPage(shown);
    }

    [[nodiscard]] QString fallbackCategory() const override { return enumName(Category{}); }

protected:
    // One page of `category` at `offset` for the profile's customer type, read at call time. The
    // rows are decoded in the order received; one row that does not decode fails the page, and
    // so does a profile without a customer type (no request is sent then).
    void fetchPage(Category category, int offset, RowsCallback done) {
        const std::optional<SupabaseCustomerType> customer = m_info.state().accountType;
        if (!customer) {
            done(Failure{QStringLiteral("The profile has no customer type, so no offers can be read."),
                         QStringLiteral("no_account_type")});
            return;
        }
        const PostgrestQuery query = Traits::pageQuery(category, *customer, offset);
        m_client.selectRows(QString::fromLatin1(Traits::table), query.toUrlQuery(), this,
                            [done = std::move(done)](Result<QJsonArray> result) {
                                if (!result.ok()) {
                                    done(result.failure());
                                    return;
                                }
                                done(decodeRows(result.value()));
                            });
    }

    bool setCategoryNamed(const QString &name) override {
        const auto category = enumFromName<Category>(name);
        if (!category) {
            qCWarning(lcFeeds).noquote() << Traits::table << "feed: no category named" << name;
            return false;
        }
        setCategory(*category);
        return true;
    }

    // Appends the page after the shown one to the shown category. Nothing happens without data or
    // when no more rows follow.
    void fetchMoreRows() override {
        if (!m_value.hasValue() || m_building || m_dataGeneration != m_generation)
            return;
        const State &held = *m_value.valueOrPrevious();
        if (!held.hasMore)
            return;
        const Category category = held.category;
        const int offset = held.offset + offerPageStep;
        setValue(AsyncPaginating(held));
        const quint64 token = issueToken(category);
        m_visibleToken = token;
        if (!held.offersMap().contains(category)) {
            landPage(m_generation, token, category, offset,
                     Failure{QStringLiteral("No offers are held for this category yet."),
                             QStringLiteral("no_list")});
            return;
        }
        fetchPage(category, offset,
                  [this, generation = m_generation, token, category, offset](Result<Rows> rows) {
                      landPage(generation, token, category, offset, std::move(rows));
                  });
    }

    void retryFailed() override {
        if (!m_value.hasError())
            return;
        if (!m_value.hasValue() || m_dataGeneration != m_generation) {
            build();
            return;
        }
        if (m_failedFurtherPage) {
            fetchMoreRows();
            return;
        }
        loadFirstPage(*m_value.valueOrPrevious());
    }

private:
    // Turns the value to loading (keeping `shown`) and loads the first page of its category.
    void loadFirstPage(const State &shown) {
        setValue(AsyncValue<State>::loading(shown));
        const Category category = shown.category;
        const quint64 token = issueToken(category);
        m_visibleToken = token;
        fetchPage(category, 0, [this, generation = m_generation, token, category](Result<Rows> rows) {
            landPage(generation, token, category, 0, std::move(rows));
        });
    }

    static Result<Rows> decodeRows(const QJsonArray &array) {
        Rows rows;
        rows.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array[i].isObject())
                return Failure{QStringLiteral("Row %1 of the page is not an object.").arg(i),
                               QStringLiteral("decode")};
            auto offer = Offer::fromJson(array[i].toObject());
            if (!offer.ok()) {
                Failure f = offer.failure();
                f.message = QStringLiteral("Row %1 of the page: %2").arg(i).arg(f.message);
                return f;
            }
            rows.append(std::move(offer.value()));
        }
        return rows;
    }

    // Build: watches the profile values and loads the first page of the initial category.
    void build() {
        m_watched = Traits::watchKey(m_info.state());
        start(Traits::initialCategory(m_info.state()));
    }

    // Drops everything loaded (the value keeps it as earlier data while loading) and loads the
    // first page of `category` as a new generation.
    void start(Category category) {
        ++m_generation;
        m_latestTokens.clear();
        m_cardRows.clear();
        m_visibleToken = 0;
        m_building = true;
        setValue(m_value.toLoading());
        fetchPage(category, 0, [this, generation = m_generation, category](Result<Rows> rows) {
            if (generation != m_generation)
                return;
            m_building = false;
            if (!rows.ok()) {
                report(rows.failure());
                setValue(m_value.toError(rows.failure()));
                return;
            }
            m_dataGeneration = generation;
            const PaginatedState paging{0, pageHasMore(rows.value().size())};
            State fresh;
            fresh.category = category;
            setValue(AsyncValue<State>::data(fresh.withPage(category, rows.value(), paging, false)));
        });
    }

    quint64 issueToken(Category category) {
        const quint64 token = ++m_nextToken;
        m_latestTokens.insert(int(category), token);
        return token;
    }

    // A page of `category` at `offset` arrived (offset 0: a first page replacing the list;
    // otherwise a further page continuing it).
    void landPage(quint64 generation, quint64 token, Category category, int offset, Result<Rows> rows) {
        if (generation != m_generation || m_latestTokens.value(int(category)) != token)
            return;
        m_latestTokens.remove(int(category));
        const bool visible = token == m_visibleToken;
        if (visible)
            m_visibleToken = 0;
        if (!rows.ok()) {
            report(rows.failure());
            if (visible) {
                m_failedFurtherPage = offset > 0;
                setValue(m_value.toError(rows.failure()));
            }
            return;
        }
        const State &held = *m_value.valueOrPrevious();
        const bool append = offset > 0;
        const bool continues = !append || (held.offersMap().contains(category) &&
                                           held.pages.value(category).offset == offset - offerPageStep);
        State next = held;
        if (continues) {
            // Paging follows the rows received; only rows already listed are left out.
            const PaginatedState paging{offset, pageHasMore(rows.value().size())};
            next = held.withPage(category,
                                 append ? unlisted(held.offersMap().value(category), rows.value(), category)
                                        : rows.value(),
                                 paging, append);
        }
        if (visible)
            setValue(AsyncValue<State>::data(std::move(next)));
        else
            setValue(withData(m_value, std::move(next)));
    }

    // The rows of a further `page` that `listed` does not hold yet. A listing whose order is
    // total never repeats a row, but the backend's rows can change between two pages; a row shown
    // twice would be one offer counted twice, so it is dropped and the log says so.
    static Rows unlisted(const Rows &listed, Rows page, Category category) {
        QSet<QString> ids;
        ids.reserve(listed.size());
        for (const Offer &offer : listed)
            ids.insert(offer.id);
        const qsizetype received = page.size();
        page.removeIf([&](const Offer &offer) { return ids.contains(offer.id); });
        if (page.size() != received)
            qCWarning(lcFeeds).noquote() << "page of" << enumName(category) << "repeated"
                                         << received - page.size() << "listed offer(s); left out";
        return page;
    }

    // `value` of the same kind, holding `data`.
    static AsyncValue<State> withData(const AsyncValue<State> &value, State data) {
        switch (value.kind()) {
        case AsyncValue<State>::Kind::Loading:
            return AsyncValue<State>::loading(std::move(data));
        case AsyncValue<State>::Kind::Error:
            return AsyncValue<State>::error(value.failure(), std::move(data));
        case AsyncValue<State>::Kind::Data:
            break;
        }
        return value.isLoadingNextPage() ? AsyncPaginating(std::move(data))
                                         : AsyncValue<State>::data(std::move(data));
    }

    void report(const Failure &failure) const {
        qCWarning(lcFeeds).noquote() << Traits::table << "feed: a page failed:" << failure.httpStatus
                                     << failure.code << failure.message;
    }

    void setValue(AsyncValue<State> value) {
        if (value == m_value)
            return;
        m_value = std::move(value);
        View view;
        view.loading = m_value.isLoading();
        view.error = m_value.hasError();
        view.errorMessage = view.error ? m_value.failure().message : QString();
        view.loadingNextPage = m_value.isLoadingNextPage();
        view.current = m_value.isData();
        view.hasData = m_value.hasValue();
        QList<OfferCardData> current;
        std::optional<QList<OfferCardData>> heldOffers;
        if (const auto &held = m_value.valueOrPrevious()) {
            view.category = enumName(held->category);
            view.hasMore = held->hasMore;
            view.offset = held->offset;
            if (m_value.isData())
                current = cardRows(held->category, held->offers());
            QList<std::pair<Category, QList<OfferCardData>>> lists;
            for (const auto &[category, offers] : held->offersMap())
                lists.append({category, cardRows(category, offers)});
            heldOffers = distinctOffers(lists);
        }
        publish(std::move(view), current, heldOffers);
    }

    // Card rows of `category`'s offers: composed once per list and reused while it is unchanged
    // (a further page composes only its new rows).
    QList<OfferCardData> cardRows(Category category, const Rows &offers) {
        QList<OfferCardData> &rows = m_cardRows[int(category)];
        if (rows.size() > offers.size())
            rows.clear();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id != offers.at(i).id) {
                rows.clear();
                break;
            }
        }
        for (qsizetype i = rows.size(); i < offers.size(); ++i)
            rows.append(offerCardData(offers.at(i)));
        return rows;
    }

    InfoNotifier &m_info;
    SupabaseClient &m_client;
    // Card rows per category (by value index), extended as pages arrive.
    QHash<int, QList<OfferCardData>> m_cardRows;
    // The last visible failure was a further page (retry asks for it again).
    bool m_failedFurtherPage = false;
    AsyncValue<State> m_value;
    std::optional<typename Traits::WatchKey> m_watched;
    // Bumped by every (re)build; requests of older generations are dropped.
    quint64 m_generation = 0;
    // Generation the held data was built in; differs from m_generation after a failed rebuild.
    quint64 m_dataGeneration = 0;
    // A build's first page is on its way.
    bool m_building = false;
    quint64 m_nextToken = 0;
    // Latest request per category (by value index); an older one's rows are dropped.
    QHash<int, quint64> m_latestTokens;
    // The request whose outcome decides the value's kind; 0 when none.
    quint64 m_visibleToken = 0;
};
