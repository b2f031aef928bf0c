/*
 * Derives what an offer screen and the rankings page show from the objects set on them. Each
 * setter passes its input to setWatchedInput() and, when that returns true, announces the new
 * input and calls refresh(). For an offer screen refresh() updates the chip model and emits
 * changed(), while the other values are worked out again on each read. User actions go the other
 * way, through choose() and retry() to the feed.
 */
#include "rankings/offer_tab_model.h"

#include "core/watched_input.h"
#include "offers/offer_categories.h"
#include "offers/offer_feed.h"
#include "profile/info_notifier.h"

int CategoryChipModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_chips.size());
}

QVariant CategoryChipModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OfferCategoryInfo &chip = m_chips.at(index.row());
    switch (role) {
    case KeyRole:
        return chip.name;
    case LabelRole:
        return chip.label;
    case IconTextRole:
        return chip.iconText;
    case SelectedRole:
        return chip.name == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryChipModel::roleNames() const {
    return {{KeyRole, QByteArrayLiteral("key")},
            {LabelRole, QByteArrayLiteral("label")},
            {IconTextRole, QByteArrayLiteral("iconText")},
            {SelectedRole, QByteArrayLiteral("selected")}};
}

int CategoryChipModel::indexOf(const QString &key) const {
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        if (m_chips.at(i).name == key)
            return int(i);
    return -1;
}

void CategoryChipModel::setChips(const QList<OfferCategoryInfo> &chips, const QString &selected) {
    // A new list takes its selection along inside the reset, so views that read the rows again at
    // its end find the matching selected chip.
    if (chips != m_chips) {
        beginResetModel();
        m_chips = chips;
        m_selected = selected;
        endResetModel();
        return;
    }
    if (selected == m_selected)
        return;
    // The old row has to be looked up before m_selected is overwritten. With chips A, B, C, moving
    // from A to C announces rows 0 and 2 only; a key without a chip gives -1 and is skipped.
    const int before = indexOf(m_selected);
    m_selected = selected;
    const int after = indexOf(m_selected);
    for (const int row : {before, after})
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
}

OfferTabModel::OfferTabModel(QObject *parent)
    : QObject(parent) {}

void OfferTabModel::setFeed(OfferFeed *feed) {
    if (!setWatchedInput(m_feed, feed, this, &OfferFeed::stateChanged, &OfferTabModel::refresh))
        return;
    emit feedChanged();
    refresh();
}

void OfferTabModel::setCategories(OfferCategories *categories) {
    if (!setWatchedInput(m_categories, categories, this, &OfferCategories::stateChanged,
                         &OfferTabModel::refresh))
        return;
    emit categoriesChanged();
    refresh();
}

QList<OfferCategoryInfo> OfferTabModel::distinctCategories() const {
    QList<OfferCategoryInfo> out;
    // The result is empty both without a category list and while it holds no data, so
    // selectedCategory() then moves on to the feed's fallback.
    if (!m_categories || !m_categories->hasData())
        return out;
    for (const QVariant &v : m_categories->distinctCategories())
        out.append(v.value<OfferCategoryInfo>());
    return out;
}

bool OfferTabModel::chipsShown() const {
    return m_categories && m_categories->hasData();
}

QString OfferTabModel::selectedCategory() const {
    if (m_feed && !m_feed->currentCategory().isEmpty())
        return m_feed->currentCategory();
    const QList<OfferCategoryInfo> listed = distinctCategories();
    if (!listed.isEmpty())
        return listed.first().name;
    return m_feed ? m_feed->fallbackCategory() : QString();
}

bool OfferTabModel::showsSeeAll() const {
    // With exactly topOfferCount offers the answer is false, as nothing is left beyond the top
    // cards.
    return m_feed && m_feed->offers()->count() > topOfferCount;
}

bool OfferTabModel::showsFailure() const {
    return m_feed && m_feed->hasError();
}

void OfferTabModel::choose(const QString &key) {
    if (!m_feed || key == selectedCategory())
        return;
    m_feed->setCategory(key);
}

void OfferTabModel::retry() {
    if (m_feed)
        m_feed->retry();
}

void OfferTabModel::refresh() {
    // The chips must be updated before changed() is emitted: selectedIndex() searches m_chips, and
    // a handler would otherwise get an index into the old list.
    m_chips.setChips(distinctCategories(), selectedCategory());
    emit changed();
}

void RankingsPageModel::setInfo(InfoNotifier *info) {
    if (!setWatchedInput(m_info, info, this, &InfoNotifier::stateChanged, &RankingsPageModel::refresh))
        return;
    emit infoChanged();
    refresh();
}

void RankingsPageModel::refresh() {
    Content content = Content::Unanswered;
    // A missing notifier and a missing answer both leave Unanswered; an answer other than asset
    // selects Credits.
    if (m_info && m_info->state().bankAccounts)
        content = *m_info->state().bankAccounts == BankAccounts::asset ? Content::Deposits : Content::Credits;
    // Profile changes that leave the content the same end here, so the page is not told to switch
    // for them.
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
}
