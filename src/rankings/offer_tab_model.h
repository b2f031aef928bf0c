#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "offers/models.h"

class OfferFeed;
class OfferCategories;
class InfoNotifier;
Q_MOC_INCLUDE("offers/offer_feed.h")
Q_MOC_INCLUDE("offers/offer_categories.h")
Q_MOC_INCLUDE("profile/info_notifier.h")

// The category chips of an offer screen, one row per distinct category in list order, with one
// role per shown field: key (the category's value name), label, iconText and selected.
class CategoryChipModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by an OfferTabModel")
public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, IconTextRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Replaces the chips (a change of the list resets; a change of the selection only updates).
    void setChips(const QList<OfferCategoryInfo> &chips, const QString &selected);
    [[nodiscard]] int indexOf(const QString &key) const;
    // Key of chip `row`; empty out of range.
    Q_INVOKABLE [[nodiscard]] QString keyAt(int row) const {
        return row >= 0 && row < m_chips.size() ? m_chips.at(row).name : QString();
    }

private:
    QList<OfferCategoryInfo> m_chips;
    QString m_selected;
};

// What an offer screen (the rankings tabs and the expanded lists) shows of its feed and category
// list: the chips and which is selected, the top cards and "See all", the failure line. Made by
// the screen and gone with it.
class OfferTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The feed shown (Deposits.feed or Credits.feed).
    Q_PROPERTY(OfferFeed *feed READ feed WRITE setFeed NOTIFY feedChanged REQUIRED)
    // Its category list (Deposits.categories or Credits.categories).
    Q_PROPERTY(
        OfferCategories *categories READ categories WRITE setCategories NOTIFY categoriesChanged REQUIRED)
    // The chips; shown only while the category list holds data.
    Q_PROPERTY(CategoryChipModel *chips READ chips CONSTANT)
    Q_PROPERTY(bool chipsShown READ chipsShown NOTIFY changed)
    // Value name of the selected chip: the category of the feed's current data; without current
    // data the first category listed; with an empty list as well the feed's fallback.
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY changed)
    // Index of the selected chip in `chips`, or -1.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // More offers than the top cards are held: "See all" shows.
    Q_PROPERTY(bool showsSeeAll READ showsSeeAll NOTIFY changed)
    // The feed failed: the screen says so and offers "Try again".
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY changed)
public:
    explicit OfferTabModel(QObject *parent = nullptr);

    [[nodiscard]] OfferFeed *feed() const { return m_feed; }
    void setFeed(OfferFeed *feed);
    [[nodiscard]] OfferCategories *categories() const { return m_categories; }
    void setCategories(OfferCategories *categories);
    [[nodiscard]] CategoryChipModel *chips() { return &m_chips; }
    [[nodiscard]] bool chipsShown() const;
    [[nodiscard]] QString selectedCategory() const;
    [[nodiscard]] int selectedIndex() const { return m_chips.indexOf(selectedCategory()); }
    [[nodiscard]] bool showsSeeAll() const;
    [[nodiscard]] bool showsFailure() const;

    // A chip was chosen: shows its category unless it is the selected one already.
    Q_INVOKABLE void choose(const QString &key);
    // "Try again": runs the feed's failed load again.
    Q_INVOKABLE void retry();

signals:
    void feedChanged();
    void categoriesChanged();
    void changed();

private:
    void refresh();
    [[nodiscard]] QList<OfferCategoryInfo> distinctCategories() const;

    QPointer<OfferFeed> m_feed;
    QPointer<OfferCategories> m_categories;
    CategoryChipModel m_chips;
};

// Which content the rankings page shows: deposits for an asset account, credit cards for a
// liability, and a pointer to the profile questions while the answer is missing.
class RankingsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    enum class Content { Unanswered, Deposits, Credits };
    Q_ENUM(Content)

private:
    // The profile holder (Profile).
    Q_PROPERTY(InfoNotifier *info READ info WRITE setInfo NOTIFY infoChanged REQUIRED)
    // Content for the profile's bankAccounts; follows every change of it at once.
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)

public:
    using QObject::QObject;
    [[nodiscard]] InfoNotifier *info() const { return m_info; }
    void setInfo(InfoNotifier *info);
    [[nodiscard]] Content content() const { return m_content; }

signals:
    void infoChanged();
    void contentChanged();

private:
    void refresh();

    QPointer<InfoNotifier> m_info;
    Content m_content = Content::Unanswered;
};
