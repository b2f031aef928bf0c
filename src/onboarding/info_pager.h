#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppRouter;
class InfoNotifier;

Q_MOC_INCLUDE("navigation/router.h")
Q_MOC_INCLUDE("profile/info_notifier.h")

// The question pager's logic: which sections it shows (one row per section, named by its QML type), where
// it stands, how far the progress bar reaches, and where "next", "back" and a swipe lead. The view reports
// its scroll position (fractional while a page moves) and turns pages when asked through turnRequested.
class InfoPager : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The profile whose bank-account answer picks the sections.
    Q_PROPERTY(InfoNotifier *profile READ profile WRITE setProfile NOTIFY profileChanged REQUIRED)
    // Leaves the pager when back is pressed on the first section and a screen lies below.
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged REQUIRED)
    // Number of sections: 3 before the bank-account answer, 5 after "Yes", 4 after "No".
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Scroll position in pages, written by the view; 0 before it has one.
    Q_PROPERTY(qreal position READ position WRITE setPosition NOTIFY positionChanged)
    // The section shown: the position rounded.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY positionChanged)
    // (position + 1) / count, between 0 and 1.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    enum Role { SectionRole = Qt::UserRole + 1 };

    // Duration of a page turn, in milliseconds (eased in and out).
    static constexpr int turnDuration = 300;

    explicit InfoPager(QObject *parent = nullptr);

    // The sections for a bank-account answer, in order.
    [[nodiscard]] static QStringList sectionsFor(std::optional<bool> hasBankAccount);

    [[nodiscard]] InfoNotifier *profile() const { return m_profile; }
    void setProfile(InfoNotifier *profile);
    [[nodiscard]] AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    [[nodiscard]] int count() const { return int(m_sections.size()); }
    [[nodiscard]] qreal position() const { return m_position; }
    void setPosition(qreal position);
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] qreal progress() const;

    // Turns to the page after the current one (none after the last).
    Q_INVOKABLE void nextPage();
    // On the first section with a screen below: leaves the pager. Otherwise turns to the previous page
    // (none before the first).
    Q_INVOKABLE void back();
    // Where a touch drag of `pageDelta` pages (positive: towards later sections) from `startPosition`
    // puts the pager, kept within the first and last section.
    [[nodiscard]] Q_INVOKABLE qreal dragPosition(qreal startPosition, qreal pageDelta) const;
    // A touch drag ended at `position` with `velocity` (pages per second, positive towards later
    // sections): a quick flick turns one page its way, otherwise the nearest page wins.
    Q_INVOKABLE void settle(qreal position, qreal velocity);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void profileChanged();
    void routerChanged();
    void countChanged();
    void positionChanged();
    void progressChanged();
    // The view animates to page `index` (turnDuration, ease in and out).
    void turnRequested(int index);

private:
    void updateSections();
    void turnTo(int index);

    QPointer<InfoNotifier> m_profile;
    QPointer<AppRouter> m_router;
    // Invariant: sectionsFor(m_answer).
    QStringList m_sections;
    std::optional<bool> m_answer;
    qreal m_position = 0;
};
