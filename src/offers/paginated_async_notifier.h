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

#include <algorithm>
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
        m_listedIds.clear();
        m_held = {};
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
            Rows page = rows.value();
            if (append) {
                QSet<QString> &ids = listedIds(category, held.offersMap().value(category));
                page = unlisted(ids, std::move(page), category);
                for (const Offer &offer : page)
                    ids.insert(offer.id);
            } else {
                m_listedIds.remove(int(category));
            }
            next = held.withPage(category, page, paging, append);
        }
        if (visible)
            setValue(AsyncValue<State>::data(std::move(next)));
        else
            setValue(withData(m_value, std::move(next)));
    }

    // The ids of `listed`, the list of `category`: kept from page to page, made afresh when they
    // do not match it.
    QSet<QString> &listedIds(Category category, const Rows &listed) {
        QSet<QString> &ids = m_listedIds[int(category)];
        if (ids.size() != listed.size()) {
            ids.clear();
            ids.reserve(listed.size());
            for (const Offer &offer : listed)
                ids.insert(offer.id);
        }
        return ids;
    }

    // The rows of a further `page` whose ids are not among `listed` yet. A listing whose order is
    // total never repeats a row, but the backend's rows can change between two pages; a row shown
    // twice would be one offer counted twice, so it is dropped and the log says so.
    static Rows unlisted(const QSet<QString> &listed, Rows page, Category category) {
        const qsizetype received = page.size();
        page.removeIf([&](const Offer &offer) { return listed.contains(offer.id); });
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
        const QList<OfferCardData> *current = &m_noRows;
        const QList<OfferCardData> *heldOffers = nullptr;
        if (const auto &held = m_value.valueOrPrevious()) {
            view.category = enumName(held->category);
            view.hasMore = held->hasMore;
            view.offset = held->offset;
            for (const auto &[category, offers] : held->offersMap())
                cardRows(category, offers);
            if (m_value.isData())
                current = &cardRows(held->category, held->offers());
            heldOffers = &heldCards(*held);
        }
        publish(std::move(view), *current, heldOffers ? std::optional(*heldOffers) : std::nullopt);
    }

    // Card rows of `category`'s offers: composed once per list and reused while it is unchanged
    // (a further page composes only its new rows). Nothing else keeps a copy of the list, so a
    // page appends to it in place.
    const QList<OfferCardData> &cardRows(Category category, const Rows &offers) {
        QList<OfferCardData> &rows = m_cardRows[int(category)];
        const auto sameOffer = [](const OfferCardData &row, const Offer &offer) { return sameText(row.id, offer.id); };
        if (rows.size() > offers.size() || !std::equal(rows.begin(), rows.end(), offers.begin(), sameOffer)) {
            rows.clear();
            m_held = {}; // the held list no longer extends what it was made from
        }
        for (qsizetype i = rows.size(); i < offers.size(); ++i)
            rows.append(offerCardData(offers.at(i)));
        return rows;
    }

    // Every held offer once, as distinctOffers lists them (category after category in the map's
    // order). When the lists only grew at the end (a further page of the last category read, or a
    // new category), only the new rows are looked at; any other change lists them afresh.
    const QList<OfferCardData> &heldCards(const State &held) {
        const auto &map = held.offersMap();
        qsizetype part = 0;
        bool extends = true;
        for (const auto &[category, offers] : map) {
            if (part >= m_held.parts.size())
                break;
            const auto [listed, taken] = m_held.parts.at(part);
            const qsizetype size = m_cardRows.value(int(category)).size();
            const bool last = part == m_held.parts.size() - 1;
            if (listed != category || size < taken || (!last && size != taken)) {
                extends = false;
                break;
            }
            ++part;
        }
        if (!extends || part < m_held.parts.size())
            m_held = {};
        part = 0;
        for (const auto &[category, offers] : map) {
            const QList<OfferCardData> &rows = *m_cardRows.constFind(int(category));
            qsizetype from = 0;
            if (part < m_held.parts.size())
                from = m_held.parts.at(part).second;
            else
                m_held.parts.append({category, 0});
            for (qsizetype i = from; i < rows.size(); ++i) {
                if (!m_held.ids.contains(rows.at(i).id)) {
                    m_held.ids.insert(rows.at(i).id);
                    m_held.rows.append(rows.at(i));
                }
            }
            m_held.parts[part].second = rows.size();
            ++part;
        }
        return m_held.rows;
    }

    InfoNotifier &m_info;
    SupabaseClient &m_client;
    // Card rows per category (by value index), extended as pages arrive.
    QHash<int, QList<OfferCardData>> m_cardRows;
    const QList<OfferCardData> m_noRows;
    // Ids of each category's list (by value index), extended as further pages arrive.
    QHash<int, QSet<QString>> m_listedIds;
    // The held offers as the insights strip lists them, the ids among them and how many card
    // rows of each category (in the map's order) they were made from.
    struct HeldCards {
        QList<OfferCardData> rows;
        QSet<QString> ids;
        QList<std::pair<Category, qsizetype>> parts;
    } m_held;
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
