/*
 * Holds the logic behind the onboarding questions: it checks an answer, writes it to the profile
 * and asks the pager for the next page. Writes go through QuestionSection::store, and what the
 * view shows is read back from the profile's state, which stays the single record of the answers.
 * Profile changes come back as answersChanged, from which CategoryQuestion derives the narrower
 * categoryChanged that refills the account-type list. CategoryQuestion also fixes the confirm
 * sequence, while its two subclasses supply typeChosen and proceed.
 */
#include "onboarding/profile_questions.h"

#include "core/error_reporter.h"
#include "core/watched_input.h"
#include "navigation/router.h"
#include "onboarding/info_pager.h"
#include "profile/info_notifier.h"

void QuestionSection::setProfile(InfoNotifier *profile) {
    if (!setWatchedInput(m_profile, profile, this, &InfoNotifier::stateChanged,
                         &QuestionSection::answersChanged))
        return;
    emit profileChanged();
    // A different profile means different answers even though no state has changed, so the signal
    // is sent by hand here.
    emit answersChanged();
}

// Applies the change to a copy of the state and hands the copy to setState, so the current state
// is not edited in place. Returns false without a profile, otherwise what setState returns.
bool QuestionSection::store(const std::function<void(InfoState &)> &change) {
    if (!m_profile)
        return false;
    return m_profile->setState([&](const InfoState &state) { return state.copyWith(change); });
}

void QuestionSection::nextPage() {
    if (m_pager)
        m_pager->nextPage();
}

void QuestionSection::notify(const QString &notice) {
    if (m_notices)
        m_notices->notify(notice);
}

QString NameQuestion::storedName() const {
    return m_profile ? m_profile->state().name.value_or(QString()) : QString();
}

bool NameQuestion::confirm(const QString &text) {
    const QString error = text.isEmpty() ? tr("Please enter your name") : QString();
    // Signals only when the message differs, so repeated failed attempts stay quiet, and a valid
    // name clears an earlier message.
    if (error != m_errorText) {
        m_errorText = error;
        emit errorTextChanged();
    }
    if (!error.isEmpty())
        return false;
    store([&](InfoState &state) { state.name = text; });
    nextPage();
    return true;
}

bool AnswerButtons::chooseAccountType(const QString &valueName) {
    // A name that matches no customer type leaves the profile and the page as they are.
    const auto type = enumFromName<SupabaseCustomerType>(valueName);
    if (!type)
        return false;
    store([&](InfoState &state) { state.accountType = type; });
    nextPage();
    return true;
}

// Clears the answers that belong to the opposite choice, in the same store call as the answer
// itself, so the record does not mix both paths.
void AnswerButtons::answerBankAccount(bool hasBankAccount) {
    store([&](InfoState &state) {
        state.hasBankAccount = hasBankAccount;
        if (hasBankAccount) {
            state.bankAccountType.reset();
        } else {
            state.bankAccountTypeLevel5.reset();
            state.accountName.reset();
            state.statementCsv.reset();
        }
    });
    // Must follow the store. While unanswered, the pager has three sections and this question is
    // the last, where nextPage does nothing; the answer is what adds the sections to move to.
    nextPage();
}

void AccountTypeListModel::setCategory(std::optional<BankAccounts> category) {
    if (category == m_category)
        return;
    beginResetModel();
    m_category = category;
    m_values.clear();
    // Without a category the list stays empty. The types keep the order of the enum table, on
    // which CreateAccountQuestion::accountTypeIndex relies when it counts rows.
    if (category) {
        for (const auto &entry : EnumTraits<BankAccountTypeLevel5>::entries())
            if (categoryOf(entry.value) == *category)
                m_values.append(entry.value);
    }
    endResetModel();
}

std::optional<BankAccountTypeLevel5> AccountTypeListModel::valueAt(int row) const {
    if (row < 0 || row >= m_values.size())
        return std::nullopt;
    return m_values[row];
}

// Gives -1 both for no value and for a type outside the current category.
int AccountTypeListModel::rowOf(std::optional<BankAccountTypeLevel5> value) const {
    return value ? int(m_values.indexOf(*value)) : -1;
}

int AccountTypeListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant AccountTypeListModel::data(const QModelIndex &index, int role) const {
    if (role != LabelRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return enumLabel(m_values[index.row()]);
}

QHash<int, QByteArray> AccountTypeListModel::roleNames() const {
    return {{LabelRole, "label"}};
}

CategoryQuestion::CategoryQuestion(QObject *parent)
    : QuestionSection(parent) {
    // answersChanged fires for any change of the profile, such as a new name. Comparing with the
    // last announced category keeps categoryChanged, and the list reset behind it, to real
    // changes.
    connect(this, &QuestionSection::answersChanged, this, [this] {
        if (category() != m_notifiedCategory) {
            m_notifiedCategory = category();
            emit categoryChanged();
        }
    });
}

// The enum's number doubles as the index, with -1 for no answer. chooseCategory casts the index
// back, so the enum values must run from 0 without gaps.
int CategoryQuestion::category() const {
    const auto stored = m_profile ? m_profile->state().bankAccounts : std::nullopt;
    return stored ? int(*stored) : -1;
}

void CategoryQuestion::chooseCategory(int category) {
    if (category < 0 || category >= int(enumCount<BankAccounts>()))
        return;
    store([&](InfoState &state) { state.bankAccounts = BankAccounts(category); });
}

// Shared by both category questions: the notice appears and nothing moves on until a category is
// stored and the subclass's typeChosen agrees.
bool CategoryQuestion::confirm() {
    if (category() < 0 || !typeChosen()) {
        notify(tr("Please select both options"));
        return false;
    }
    proceed();
    return true;
}

CreateAccountQuestion::CreateAccountQuestion(QObject *parent)
    : CategoryQuestion(parent) {
    connect(this, &CategoryQuestion::categoryChanged, this,
            [this] { m_types.setCategory(m_profile ? m_profile->state().bankAccounts : std::nullopt); });
}

// Worked out from the stored record alone: QML re-reads this as soon as the profile changes, possibly
// before accountTypes follows the new category.
int CreateAccountQuestion::accountTypeIndex() const {
    if (!m_profile)
        return -1;
    const InfoState &state = m_profile->state();
    // After a change of category the stored type may still belong to the old one; it then has no
    // row in the list and counts as not selected.
    if (!state.bankAccounts || !state.bankAccountTypeLevel5 ||
        categoryOf(*state.bankAccountTypeLevel5) != *state.bankAccounts)
        return -1;
    int row = 0;
    // Counts only types of the stored category, giving the row setCategory would give them. If the
    // table's categories run A, B, A, A and the fourth entry is stored, the first and third are
    // counted and the result is 2.
    for (const auto &entry : EnumTraits<BankAccountTypeLevel5>::entries()) {
        if (entry.value == *state.bankAccountTypeLevel5)
            return row;
        if (categoryOf(entry.value) == *state.bankAccounts)
            ++row;
    }
    return -1;
}

QString CreateAccountQuestion::accountTypeLabel() const {
    // An index of 0 or more also proves that the profile and the stored type exist, which makes
    // the dereference valid.
    return accountTypeIndex() < 0 ? QString() : enumLabel(*m_profile->state().bankAccountTypeLevel5);
}

// The row refers to the filtered list in m_types, not to the whole enum table; a row outside it is
// ignored.
void CreateAccountQuestion::chooseAccountType(int row) {
    const auto value = m_types.valueAt(row);
    if (!value)
        return;
    store([&](InfoState &state) { state.bankAccountTypeLevel5 = value; });
}

bool CreateAccountQuestion::typeChosen() const {
    return m_profile && m_profile->state().bankAccountTypeLevel5.has_value();
}

void CreateAccountQuestion::proceed() {
    nextPage();
}

// Builds the labels from the enum names by capitalising the first letter, so the names must not be
// empty. Their order is that of the table, and bankAccountTypeLabel picks from it by enum number,
// so numbers and table positions have to agree.
QStringList FindBankQuestion::bankAccountTypes() {
    QStringList names;
    for (const auto &entry : EnumTraits<BankAccountType>::entries()) {
        QString name = QString::fromLatin1(entry.name);
        name[0] = name[0].toUpper();
        names << name;
    }
    return names;
}

int FindBankQuestion::bankAccountTypeIndex() const {
    const auto stored = m_profile ? m_profile->state().bankAccountType : std::nullopt;
    return stored ? int(*stored) : -1;
}

QString FindBankQuestion::bankAccountTypeLabel() const {
    const int row = bankAccountTypeIndex();
    return row < 0 ? QString() : bankAccountTypes().at(row);
}

void FindBankQuestion::chooseBankAccountType(int row) {
    // Rejects rows outside the enum before the cast, including the -1 that stands for no
    // selection.
    if (row < 0 || row >= int(enumCount<BankAccountType>()))
        return;
    store([&](InfoState &state) { state.bankAccountType = BankAccountType(row); });
}

bool FindBankQuestion::typeChosen() const {
    return bankAccountTypeIndex() >= 0;
}

// Besides asking the pager for the next page, this sends the router to OnboardingPage; without a
// router only the page request remains.
void FindBankQuestion::proceed() {
    nextPage();
    if (m_router)
        m_router->go(QStringLiteral("OnboardingPage"));
}
