#pragma once

#include "profile/info.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppRouter;
class InfoNotifier;
class PreferencesNotifier;
Q_MOC_INCLUDE("navigation/router.h")
Q_MOC_INCLUDE("profile/info_notifier.h")
Q_MOC_INCLUDE("profile/preferences_notifier.h")

// One row of the profile summary: a label and the value shown beside it.
struct ProfileRow {
    QString label;
    // The value as shown; "N/A" when the profile field is absent.
    QString value;
    bool missing = false;

    [[nodiscard]] bool operator==(const ProfileRow &) const = default;
};

// What the settings screen shows and does: the profile summary rows (one list row each, roles
// `label`, `value`, `missing`), the statement row, the theme choice, and the screens it opens.
// Follows the profile and preferences holders, so the screen always shows their current values.
class SettingsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The profile holder the summary follows.
    Q_PROPERTY(InfoNotifier *info READ info WRITE setInfo NOTIFY infoChanged REQUIRED)
    // The preferences holder the theme choice reads and changes.
    Q_PROPERTY(PreferencesNotifier *preferences READ preferences WRITE setPreferences NOTIFY
                   preferencesChanged REQUIRED)
    // The navigation map the screen opens its pages through.
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged REQUIRED)
    // Whether the profile holds a stored statement ("View" instead of "Haven't uploaded yet").
    Q_PROPERTY(bool hasStatement READ hasStatement NOTIFY profileChanged)
    // Whether the stored statement holds a card number or an IBAN in full (one stored before the
    // column editor masked them, or imported with the full numbers kept): "Mask card numbers in the
    // stored statement" is offered.
    Q_PROPERTY(bool canMaskStatement READ canMaskStatement NOTIFY profileChanged)
    // Labels of the theme choices, in ThemeChoice order: "System", "Light", "Dark".
    Q_PROPERTY(QStringList themeChoices READ themeChoices CONSTANT)
    // Position of the chosen theme in themeChoices.
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY themeIndexChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ValueRole, MissingRole };

    explicit SettingsModel(QObject *parent = nullptr);

    // The summary of `profile`: "Name", "User Account Type", "Bank Account", then "Account Name"
    // and "Account Category" when the user has a bank account, else "Bank Account Type".
    [[nodiscard]] static QList<ProfileRow> profileRows(const InfoState &profile);

    [[nodiscard]] InfoNotifier *info() const;
    void setInfo(InfoNotifier *info);
    [[nodiscard]] PreferencesNotifier *preferences() const;
    void setPreferences(PreferencesNotifier *preferences);
    [[nodiscard]] AppRouter *router() const;
    void setRouter(AppRouter *router);

    [[nodiscard]] bool hasStatement() const { return m_profile.hasStatement(); }
    [[nodiscard]] bool canMaskStatement() const { return m_canMaskStatement; }
    [[nodiscard]] static QStringList themeChoices();
    [[nodiscard]] int themeIndex() const;

    // Opens the question pager over the home shell to edit the profile.
    Q_INVOKABLE void editProfile();
    // Opens the statement viewer, which reads the stored statement from the profile holder.
    // Nothing happens without a statement.
    Q_INVOKABLE void viewStatement();
    // Opens the month at a glance of the stored statement. Nothing happens without a statement.
    Q_INVOKABLE void viewGlance();
    // Opens the page that shows what the assistant is told about the user.
    Q_INVOKABLE void viewAssistantContext();
    // Stores the stored statement again with its card numbers and IBANs masked; every other cell
    // stays exactly as it was. Nothing happens when there is nothing to mask.
    Q_INVOKABLE void maskStatement();
    // Stores the theme at `index` of themeChoices; an index outside them (no choice) is ignored.
    Q_INVOKABLE void chooseTheme(int index);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void infoChanged();
    void preferencesChanged();
    void routerChanged();
    void profileChanged();
    void themeIndexChanged();

private:
    void updateProfile();
    void push(const QString &route);

    QPointer<InfoNotifier> m_info;
    QPointer<PreferencesNotifier> m_preferences;
    QPointer<AppRouter> m_router;
    InfoState m_profile;
    bool m_canMaskStatement = false;
    QList<ProfileRow> m_rows;
};
