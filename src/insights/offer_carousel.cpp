#include "insights/offer_carousel.h"

#include "core/watched_input.h"
#include "offers/carousel_offers.h"
#include "offers/carousel_selection.h"
#include "offers/credit_notifier.h"
#include "offers/deposit_notifier.h"
#include "offers/offer_categories.h"

namespace {
// The cards of the feed's distinct offers; nothing without data.
template<class Notifier> std::optional<QList<OfferCardData>> cardsOf(OfferFeed *feed) {
    const auto *notifier = dynamic_cast<Notifier *>(feed);
    if (!notifier || !notifier->state().hasValue())
        return std::nullopt;
    QList<OfferCardData> cards;
    for (const auto &offer : distinctOffers(notifier->state().valueOrPrevious()->offersMap()))
        cards.append(offerCardData(offer));
    return cards;
}

bool sameOffers(const QList<OfferCardData> &a, const QList<OfferCardData> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const OfferCardData &x, const OfferCardData &y) { return x.id == y.id; });
}
} // namespace

OfferCarousel::OfferCarousel(QObject *parent)
    : QAbstractListModel(parent) {}

int OfferCarousel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant OfferCarousel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const OfferCardData &card = m_rows.at(index.row());
    switch (role) {
    case OfferIdRole:
        return card.id;
    case TitleRole:
        return card.title;
    case SubtitleRole:
        return card.subtitle;
    case FigureTextRole:
        return card.figureText;
    case LogoSourceRole:
        return card.logoSource;
    case LinkRole:
        return card.link;
    case TooltipRole:
        return card.tooltip;
    default:
        return {};
    }
}

QHash<int, QByteArray> OfferCarousel::roleNames() const {
    return {{OfferIdRole, "offerId"},       {TitleRole, "title"},           {SubtitleRole, "subtitle"},
            {FigureTextRole, "figureText"}, {LogoSourceRole, "logoSource"}, {LinkRole, "link"},
            {TooltipRole, "tooltip"}};
}

void OfferCarousel::setFeed(OfferFeed *feed) {
    if (!setWatchedInput(m_feed, feed, this, &OfferFeed::stateChanged, &OfferCarousel::rebuild))
        return;
    rebuild();
    emit feedChanged();
}

void OfferCarousel::setCategories(OfferCategories *categories) {
    if (m_categories == categories)
        return;
    m_categories = categories;
    emit categoriesChanged();
}

void OfferCarousel::setSelection(SelectedOfferIndex *selection) {
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void OfferCarousel::setAutoPlay(AutoPlayNotifier *autoPlay) {
    if (m_autoPlay == autoPlay)
        return;
    m_autoPlay = autoPlay;
    emit autoPlayChanged();
}

void OfferCarousel::setAutoPlayInterval(int interval) {
    if (m_autoPlayInterval == interval)
        return;
    m_autoPlayInterval = interval;
    emit autoPlayIntervalChanged();
}

void OfferCarousel::rebuild() {
    auto fresh = cardsOf<DepositNotifier>(m_feed);
    if (!fresh)
        fresh = cardsOf<CreditNotifier>(m_feed);
    if (!fresh)
        return; // no data: keep what is shown
    QList<OfferCardData> &cards = *fresh;
    if (cards == m_rows)
        return;
    const qsizetype oldCount = m_rows.size();
    if (sameOffers(cards, m_rows)) {
        m_rows = std::move(cards);
        emit dataChanged(index(0), index(count() - 1));
        return;
    }
    if (oldCount > 0 && cards.size() > oldCount && cards.first(oldCount) == m_rows) {
        beginInsertRows({}, int(oldCount), int(cards.size() - 1));
        m_rows = std::move(cards);
        endInsertRows();
        emit countChanged();
        return;
    }
    const int kept = m_selection ? m_selection->value() : 0;
    beginResetModel();
    m_rows = std::move(cards);
    endResetModel();
    emit countChanged();
    if (!m_rows.isEmpty())
        emit restoreRequested(std::clamp(kept, 0, count() - 1));
}

int OfferCarousel::autoPlayTarget(int current) {
    m_timerTarget = count() > 0 ? (current + 1) % count() : 0;
    return m_timerTarget;
}

int OfferCarousel::userStep(int current, int step) {
    m_keyTarget = count() > 0 ? std::clamp(current + step, 0, count() - 1) : 0;
    if (m_keyTarget == current && m_autoPlay)
        m_autoPlay->stop(); // a key press at either end is still a turn by the user
    return m_keyTarget;
}

void OfferCarousel::setUserMoving(bool moving) {
    m_userMoving = moving;
}

void OfferCarousel::pageShown(int position) {
    Cause cause = Cause::Program;
    if (m_userMoving || position == m_keyTarget)
        cause = Cause::User;
    else if (position == m_timerTarget)
        cause = Cause::Timer;
    m_keyTarget = -1;
    m_timerTarget = -1;
    pageChanged(position, cause);
}

void OfferCarousel::pageChanged(int position, Cause cause) {
    if (cause == Cause::User && m_autoPlay)
        m_autoPlay->stop();
    if (m_selection)
        m_selection->setValue(position);
    if (!m_feed || position + 1 != count())
        return;
    if (m_feed->hasMore()) {
        if (!m_feed->isLoadingNextPage())
            m_feed->fetchMore();
        return;
    }
    if (const auto next = nextCategory(availableCategories(), m_feed->category()))
        m_feed->setCategory(*next);
}

QStringList OfferCarousel::availableCategories() const {
    QStringList names;
    if (!m_categories)
        return names;
    for (const QVariant &category : m_categories->categories())
        names.append(category.value<OfferCategoryInfo>().name);
    return names;
}

qreal OfferCarousel::stripHeight(qreal stripWidth, qreal windowWidth, qreal devicePixelRatio) {
    const qreal ratio = (windowWidth - 20) / (65 + devicePixelRatio);
    return ratio > 0 ? stripWidth / ratio : 0;
}

std::optional<QString> OfferCarousel::nextCategory(const QStringList &available, const QString &current) {
    const qsizetype at = available.indexOf(current);
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at + 1; i < available.size(); ++i) {
        if (available.at(i) != current)
            return available.at(i);
    }
    return std::nullopt;
}
