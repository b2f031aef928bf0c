/*
 * Keeps the list of onboarding sections in step with the profile's bank-account answer and decides
 * which page to move to. A profile change reaches updateSections, which edits the rows and then
 * announces the new count and progress. Page moves run in a loop with the view: nextPage, back and
 * settle end in turnRequested, and the position changes only when the view reports it through
 * setPosition.
 */
#include "onboarding/info_pager.h"

#include "core/watched_input.h"
#include "navigation/router.h"
#include "profile/info_notifier.h"

#include <cmath>

InfoPager::InfoPager(QObject *parent)
    : QAbstractListModel(parent)
    , m_sections(sectionsFor(std::nullopt)) {}

QStringList InfoPager::sectionsFor(std::optional<bool> hasBankAccount) {
    QStringList sections{QStringLiteral("InfoPageNameSection"), QStringLiteral("InfoPageAccountTypeSection"),
                         QStringLiteral("InfoPageBankAccountSection")};
    // Compares the optional itself with true and false: an unanswered std::nullopt equals neither,
    // so only the three opening sections remain. Testing it as a plain condition would ask whether
    // there is an answer, not what it is.
    if (hasBankAccount == true)
        sections << QStringLiteral("InfoPageCreateAccountSection")
                 << QStringLiteral("InfoPageSelectBankAccountSection");
    else if (hasBankAccount == false)
        sections << QStringLiteral("InfoPageFindBankSection");
    return sections;
}

void InfoPager::setProfile(InfoNotifier *profile) {
    if (!setWatchedInput(m_profile, profile, this, &InfoNotifier::stateChanged, &InfoPager::updateSections))
        return;
    // The sections are brought up to date before profileChanged, so its listeners already find the
    // rows of the new profile.
    updateSections();
    emit profileChanged();
}

void InfoPager::setRouter(AppRouter *router) {
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

// Replaces only the rows that differ. Going from "Yes" to "No", the first three sections match:
// rows 3 to 4 are removed and row 3 is inserted. From no answer to "Yes" nothing is removed and
// rows 3 to 4 are inserted.
void InfoPager::updateSections() {
    const std::optional<bool> answer = m_profile ? m_profile->state().hasBankAccount : std::nullopt;
    if (answer == m_answer)
        return;
    m_answer = answer;
    const QStringList sections = sectionsFor(answer);
    // Sections both lists share at their start stay, so the pager keeps its place.
    qsizetype shared = 0;
    while (shared < sections.size() && shared < m_sections.size() && sections[shared] == m_sections[shared])
        ++shared;
    if (shared < m_sections.size()) {
        // The model protocol wants the list changed between the begin and end calls, with the
        // first and last row both included.
        beginRemoveRows({}, int(shared), int(m_sections.size() - 1));
        m_sections.resize(shared);
        endRemoveRows();
    }
    if (shared < sections.size()) {
        beginInsertRows({}, int(shared), int(sections.size() - 1));
        m_sections = sections;
        endInsertRows();
    }
    emit countChanged();
    emit progressChanged();
    // A shorter list can leave the position past its end: at index 4 of five sections, a change to
    // four asks for page 3.
    if (currentIndex() >= count())
        turnTo(count() - 1);
}

void InfoPager::setPosition(qreal position) {
    // qFuzzyCompare is unreliable when a value is 0, the position of the first page, so both sides
    // are shifted by 1.
    if (qFuzzyCompare(position + 1, m_position + 1))
        return;
    m_position = position;
    emit positionChanged();
    emit progressChanged();
}

int InfoPager::currentIndex() const {
    return int(std::lround(m_position));
}

// At position 0 this is 1/3 with three sections and 1/5 with five, so it changes with the count as
// well as with the position. The division is sound because sectionsFor gives at least three
// sections.
qreal InfoPager::progress() const {
    return std::clamp((m_position + 1) / qreal(count()), qreal(0), qreal(1));
}

void InfoPager::turnTo(int index) {
    emit turnRequested(std::clamp(index, 0, count() - 1));
}

void InfoPager::nextPage() {
    if (currentIndex() + 1 < count())
        turnTo(currentIndex() + 1);
}

void InfoPager::back() {
    if (currentIndex() == 0) {
        if (m_router && m_router->canPop())
            m_router->pop();
        return;
    }
    turnTo(currentIndex() - 1);
}

// Starting at 1, a drag of -1.5 pages would lead to -0.5 and is held at 0.
qreal InfoPager::dragPosition(qreal startPosition, qreal pageDelta) const {
    return std::clamp(startPosition + pageDelta, qreal(0), qreal(count() - 1));
}

void InfoPager::settle(qreal position, qreal velocity) {
    // Pages per second beyond which a flick turns the page whatever the distance dragged.
    constexpr qreal flickVelocity = 0.5;
    // A flick is measured from where the drag ended: forward at 1.2 goes to 2, backward at 1.8
    // goes to 1. Slow drags round, so 1.2 returns to 1. turnTo clamps results beyond either end.
    if (velocity > flickVelocity)
        turnTo(int(std::floor(position)) + 1);
    else if (velocity < -flickVelocity)
        turnTo(int(std::ceil(position)) - 1);
    else
        turnTo(int(std::lround(position)));
}

int InfoPager::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant InfoPager::data(const QModelIndex &index, int role) const {
    if (role != SectionRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_sections[index.row()];
}

QHash<int, QByteArray> InfoPager::roleNames() const {
    return {{SectionRole, "section"}};
}
