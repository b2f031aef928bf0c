/*
 * Turns the profile held by an InfoNotifier into label and value rows for a QML list, and passes
 * theme, masking and navigation requests on to the objects it was given. Profile changes arrive at
 * updateProfile, which compares them with the cached m_profile, rebuilds the rows through
 * profileRows and announces the rows that differ. Requests go the other way: maskStatement and
 * chooseTheme write to the notifiers and leave the cached rows alone, as those change only in
 * updateProfile. The inputs are QPointers that may be null, so they are checked before use.
 */
#include "settings/settings_model.h"

#include "core/string_extensions.h"
#include "core/watched_input.h"
#include "navigation/router.h"
#include "profile/info_notifier.h"
#include "profile/preferences_notifier.h"
#include "statement/sensitive_cells.h"

namespace {
// The position is the theme index that QML sees, so this order has to match the labels in
// themeChoices entry for entry; index 1 is Light in both.
const ThemeChoice kThemeOrder[] = {ThemeChoice::System, ThemeChoice::Light, ThemeChoice::Dark};

// The missing flag separates an absent field from a stored text that happens to read "N/A"; a
// field that is present but empty gives an empty value with missing false.
ProfileRow row(const QString &label, const std::optional<QString> &value) {
    return value ? ProfileRow{label, *value, false} : ProfileRow{label, SettingsModel::tr("N/A"), true};
}

// The stored text of an enumeration value, capitalised ("asset" shows as "Asset").
template<class E> std::optional<QString> capitalized(const std::optional<E> &value) {
    if (!value)
        return std::nullopt;
    return StringExtensions::capitalize(enumLabel(*value));
}
} // namespace

SettingsModel::SettingsModel(QObject *parent)
    : QAbstractListModel(parent) {}

QList<ProfileRow> SettingsModel::profileRows(const InfoState &profile) {
    QList<ProfileRow> rows{
        row(tr("Name"), profile.name),
        row(tr("User Account Type"), capitalized(profile.accountType)),
        row(tr("Bank Account"), capitalized(profile.bankAccounts)),
    };
    // An absent hasBankAccount counts as no, giving four rows; a yes gives five. The different
    // labels make updateProfile reset the list when the answer changes.
    if (profile.hasBankAccount.value_or(false)) {
        rows << row(tr("Account Name"), profile.accountName);
        // The display label as stored, not capitalised ("Accumulated depletion").
        rows << row(tr("Account Category"), profile.bankAccountTypeLevel5
                                                ? std::optional(enumLabel(*profile.bankAccountTypeLevel5))
                                                : std::nullopt);
    } else {
        rows << row(tr("Bank Account Type"), capitalized(profile.bankAccountType));
    }
    return rows;
}

InfoNotifier *SettingsModel::info() const {
    return m_info;
}

PreferencesNotifier *SettingsModel::preferences() const {
    return m_preferences;
}

AppRouter *SettingsModel::router() const {
    return m_router;
}

void SettingsModel::setInfo(InfoNotifier *info) {
    // A false result ends the setter before any signal. Otherwise the rows are rebuilt before
    // infoChanged goes out, so its listeners already find the new profile's data, or the default
    // profile's when info is null.
    if (!setWatchedInput(m_info, info, this, &InfoNotifier::stateChanged, &SettingsModel::updateProfile))
        return;
    updateProfile();
    emit infoChanged();
}

void SettingsModel::setPreferences(PreferencesNotifier *preferences) {
    if (!setWatchedInput(m_preferences, preferences, this, &PreferencesNotifier::themeModeChanged,
                         &SettingsModel::themeIndexChanged))
        return;
    emit preferencesChanged();
    // A new holder can carry another theme without themeModeChanged firing, so the index is
    // announced here as well.
    emit themeIndexChanged();
}

void SettingsModel::setRouter(AppRouter *router) {
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void SettingsModel::updateProfile() {
    const InfoState profile = m_info ? m_info->state() : InfoState();
    // Empty rows mean the first run: even a default profile equal to m_profile must then go on, or
    // the list would stay without its "N/A" rows.
    if (profile == m_profile && !m_rows.isEmpty())
        return;
    // Scanning is limited to a changed statement or the first run. Only the count is wanted, so
    // the masked copy is dropped. The comparison must precede the assignment to m_profile, which
    // would make both sides equal.
    if (profile.statementCsv != m_profile.statementCsv || m_rows.isEmpty()) {
        qsizetype unmasked = 0;
        if (profile.statementCsv)
            (void)sensitivecells::maskStored(*profile.statementCsv, &unmasked);
        m_canMaskStatement = unmasked > 0;
    }
    m_profile = profile;
    QList<ProfileRow> rows = profileRows(m_profile);

    // The same rows with other values change in place; another set of rows replaces the list.
    bool sameLabels = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameLabels && i < rows.size(); ++i)
        sameLabels = rows[i].label == m_rows[i].label;
    if (sameLabels) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)), {ValueRole, MissingRole});
        }
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    emit profileChanged();
}

QStringList SettingsModel::themeChoices() {
    return {tr("System"), tr("Light"), tr("Dark")};
}

// Without a preferences holder this reports System, index 0, which is also the fallback for a mode
// not in kThemeOrder.
int SettingsModel::themeIndex() const {
    const ThemeChoice mode = m_preferences ? m_preferences->themeMode() : ThemeChoice::System;
    for (int i = 0; i < int(std::size(kThemeOrder)); ++i)
        if (kThemeOrder[i] == mode)
            return i;
    return 0;
}

// Emits nothing itself: themeIndexChanged follows from the holder's themeModeChanged, connected in
// setPreferences.
void SettingsModel::chooseTheme(int index) {
    if (!m_preferences || index < 0 || index >= int(std::size(kThemeOrder)))
        return;
    m_preferences->setThemeMode(kThemeOrder[index]);
}

void SettingsModel::maskStatement() {
    if (!m_info || !m_info->state().statementCsv)
        return;
    qsizetype masked = 0;
    const QString statement = sensitivecells::maskStored(*m_info->state().statementCsv, &masked);
    if (masked == 0)
        return;
    m_info->setState([&](const InfoState &state) {
        return state.copyWith([&](InfoState &copy) { copy.statementCsv = statement; });
    });
}

void SettingsModel::editProfile() {
    push(QStringLiteral("InfoPage"));
}

void SettingsModel::viewStatement() {
    if (!m_info || !m_info->state().statementCsv)
        return;
    push(QStringLiteral("CSVViewPage"));
}

void SettingsModel::viewGlance() {
    if (!m_info || !m_info->state().statementCsv)
        return;
    push(QStringLiteral("StatementGlancePage"));
}

void SettingsModel::viewAssistantContext() {
    push(QStringLiteral("AssistantContextPage"));
}

void SettingsModel::push(const QString &route) {
    if (m_router)
        m_router->push(route);
}

int SettingsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProfileRow &r = m_rows[index.row()];
    switch (role) {
    case LabelRole:
        return r.label;
    case ValueRole:
        return r.value;
    case MissingRole:
        return r.missing;
    }
    return {};
}

QHash<int, QByteArray> SettingsModel::roleNames() const {
    return {{LabelRole, "label"}, {ValueRole, "value"}, {MissingRole, "missing"}};
}
