#pragma once

#include "navigation/routes.h"

#include <QAbstractListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The screens open on the root navigator, bottom to top. Consecutive shell screens are one
// "HomeShell" row whose current screen is AppRouter::shellSource. Rows change one by one, so a
// view keeps the screens below a push alive.
class RootStackModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the router")
public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, SourceRole, ExtraRole, IsShellRole };
    struct Row {
        QString name;   // route name, or "HomeShell"
        QString path;   // full path (the shell row: the path of its current screen)
        QString source; // QML file, relative to the module
        QVariant extra;
        bool isShell = false;
        quint64 serial = 0; // identity of the opening
    };

    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};

// The navigation map (QML singleton `Navigation`): go, push with an extra, pop, and the one
// redirect that takes a complete profile from "/" to "/insights". Plain C++; QML renders
// rootStack and shellSource, and the home shell's bar from navItems.
class AppRouter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigation)
    QML_SINGLETON
    // Full path of the screen on top.
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // Screens on the root navigator.
    Q_PROPERTY(RootStackModel *rootStack READ rootStack CONSTANT)
    // Route name and QML file of the shell navigator's current screen ("" when no shell is open).
    Q_PROPERTY(QString shellRoute READ shellRoute NOTIFY shellChanged)
    Q_PROPERTY(QString shellSource READ shellSource NOTIFY shellChanged)
    // Index in navItems of the shell entry selected by the shell's location, or -1.
    Q_PROPERTY(int selectedNavIndex READ selectedNavIndex NOTIFY shellChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    // The home shell's entries: [{icon, activeIcon, name, path, title}].
    Q_PROPERTY(QVariantList navItems READ navItemList CONSTANT)

public:
    // `isFilled` is read at the moment of each navigation that reaches "/".
    explicit AppRouter(std::function<bool()> isFilled, QObject *parent = nullptr);
    // The router of the current run (see SingletonSource).
    static AppRouter *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString location() const;
    [[nodiscard]] RootStackModel *rootStack() { return &m_model; }
    [[nodiscard]] QString shellRoute() const;
    [[nodiscard]] QString shellSource() const;
    [[nodiscard]] QString shellLocation() const;
    [[nodiscard]] int selectedNavIndex() const;
    [[nodiscard]] bool canPop() const { return m_stack.size() > 1; }
    [[nodiscard]] static QVariantList navItemList();

    // The location becomes the route's full path; screens not part of it are removed.
    Q_INVOKABLE bool go(const QString &name, const QVariant &extra = {});
    // Opens the route on top of the current screen, on its own navigator.
    Q_INVOKABLE bool push(const QString &name, const QVariant &extra = {});
    // Closes the top screen when there is one below it.
    Q_INVOKABLE bool pop();
    // Goes to navItems()[index].
    Q_INVOKABLE bool goToNavItem(int index);

    // Route names of the whole stack, bottom to top (shell screens included).
    [[nodiscard]] QStringList stackNames() const;

signals:
    void locationChanged();
    void shellChanged();

private:
    struct Page {
        const RouteDef *route;
        QVariant extra;
        quint64 serial;
    };
    [[nodiscard]] const RouteDef *redirect(const RouteDef *target) const;
    // The page a go or push opens (after the redirect), or nothing for an unknown route or a
    // missing extra object.
    [[nodiscard]] std::optional<Page> resolve(const char *operation, const QString &name,
                                              const QVariant &extra);
    [[nodiscard]] QList<Page> chainFor(const RouteDef *route, const QVariant &extra);
    void apply(QList<Page> stack);

    std::function<bool()> m_isFilled;
    QList<Page> m_stack;
    RootStackModel m_model;
    quint64 m_serial = 0;
};
