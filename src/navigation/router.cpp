/*
 * Keeps the stack of open screens and mirrors it into a list model. go() replaces the stack with a
 * route and its ancestors, push() adds one page and pop() drops one; each hands a complete new
 * stack to apply(). There, consecutive shell pages fold into one row, and
 * RootStackModel::setRows() edits only the part of the model that differs. Serials decide which
 * rows survive a navigation, and the change signals go out once stack and model agree.
 */
#include "navigation/router.h"

#include "core/logging.h"
#include "core/singleton_source.h"

namespace {
// Screens are files of the QML module; the views load them by absolute URL.
QString moduleUrl(const char *source) {
    return QStringLiteral("qrc:/Quorvane/") + QLatin1String(source);
}
} // namespace

int RootStackModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, meaning some row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RootStackModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return r.name;
    case PathRole:
        return r.path;
    case SourceRole:
        return r.source;
    case ExtraRole:
        return r.extra;
    case IsShellRole:
        return r.isShell;
    }
    return {};
}

QHash<int, QByteArray> RootStackModel::roleNames() const {
    return {{NameRole, "name"},
            {PathRole, "path"},
            {SourceRole, "source"},
            {ExtraRole, "extra"},
            {IsShellRole, "isShell"}};
}

// Rows are matched by serial, not by name, so the same screen opened twice counts as two rows.
// With old serials 4, 5, 6 and new 4, 5, 9, common is 2: row 2 is removed, then the new row 2 is
// inserted.
void RootStackModel::setRows(const QList<Row> &rows) {
    // Keep the common bottom of the stack; replace what lies above it.
    qsizetype common = 0;
    while (common < m_rows.size() && common < rows.size() && m_rows[common].serial == rows[common].serial)
        ++common;
    if (common < m_rows.size()) {
        beginRemoveRows({}, int(common), int(m_rows.size() - 1));
        m_rows.resize(common);
        endRemoveRows();
    }
    // Rows kept may show a new shell location.
    for (qsizetype i = 0; i < common; ++i) {
        if (m_rows[i].path != rows[i].path) {
            m_rows[i].path = rows[i].path;
            emit dataChanged(index(int(i)), index(int(i)), {PathRole});
        }
    }
    if (common < rows.size()) {
        beginInsertRows({}, int(common), int(rows.size() - 1));
        for (qsizetype i = common; i < rows.size(); ++i)
            m_rows.append(rows[i]);
        endInsertRows();
    }
}

// A callback that is set may already run during construction, so whatever it reads must be ready
// by then. The first go() also leaves one page on the stack, which pop() never removes.
AppRouter::AppRouter(std::function<bool()> isFilled, QObject *parent)
    : QObject(parent)
    , m_isFilled(std::move(isFilled)) {
    // The initial location is "/", redirected like any other visit.
    go(QStringLiteral("OnboardingPage"));
}

AppRouter *AppRouter::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<AppRouter>::forQml();
}

// Tests just the requested route. Ancestors that chainFor() adds are not redirected, so going to
// InfoPage still puts OnboardingPage beneath it. Without a callback nothing is redirected.
const RouteDef *AppRouter::redirect(const RouteDef *target) const {
    // Only "/" itself is redirected; /info and /info/csv_edit stay reachable to edit a profile.
    if (QLatin1String(target->fullPath) == QLatin1String("/") && m_isFilled && m_isFilled())
        return routeByPath(u"/insights");
    return target;
}

QList<AppRouter::Page> AppRouter::chainFor(const RouteDef *route, const QVariant &extra) {
    QList<Page> chain;
    // Climbs from the route to its top ancestor, prepending, so the result runs bottom to top.
    // CSVEditPage gives "/", "/info", "/info/csv_edit", and only the last gets the extra. Serials
    // are fresh on each call and serve for equality, not order: here the top page has the lowest.
    for (const RouteDef *r = route; r;
         r = *r->parentPath ? routeByPath(QString::fromLatin1(r->parentPath)) : nullptr)
        chain.prepend(Page{r, r == route ? extra : QVariant(), ++m_serial});
    return chain;
}

std::optional<AppRouter::Page> AppRouter::resolve(const char *operation, const QString &name,
                                                  const QVariant &extra) {
    const RouteDef *route = routeByName(name);
    if (!route) {
        qCWarning(lcRouter) << operation << ": no route named" << name;
        return std::nullopt;
    }
    if (route->needsExtra && !extra.isValid()) {
        qCWarning(lcRouter) << operation << ":" << name << "needs an extra object";
        return std::nullopt;
    }
    // The extra was checked against the route the caller named; if the redirect picks another
    // route, the extra is dropped.
    const RouteDef *target = redirect(route);
    return Page{target, target == route ? extra : QVariant(), ++m_serial};
}

bool AppRouter::go(const QString &name, const QVariant &extra) {
    const auto page = resolve("go", name, extra);
    if (page)
        apply(chainFor(page->route, page->extra));
    return page.has_value();
}

bool AppRouter::push(const QString &name, const QVariant &extra) {
    const auto page = resolve("push", name, extra);
    if (page) {
        // Work on a copy: apply() still needs the old m_stack to tell whether the location
        // changed.
        QList<Page> stack = m_stack;
        stack.append(*page);
        apply(std::move(stack));
    }
    return page.has_value();
}

bool AppRouter::pop() {
    if (!canPop())
        return false;
    QList<Page> stack = m_stack;
    stack.removeLast();
    apply(std::move(stack));
    return true;
}

QVariantList AppRouter::navItemList() {
    QVariantList list;
    for (const NavItem &item : navItems())
        list << QVariantMap{{QStringLiteral("icon"), QLatin1String(item.icon)},
                            {QStringLiteral("activeIcon"), QLatin1String(item.activeIcon)},
                            {QStringLiteral("name"), QLatin1String(item.name)},
                            {QStringLiteral("path"), QLatin1String(item.path)},
                            {QStringLiteral("title"), QLatin1String(item.title)}};
    return list;
}

bool AppRouter::goToNavItem(int index) {
    const auto items = navItems();
    if (index < 0 || index >= int(items.size()))
        return false;
    // Choosing the entry already selected also goes through go(), so screens opened above it
    // close.
    return go(QLatin1String(items[size_t(index)].name));
}

// The old locations must be read before m_stack is replaced, or neither signal would fire.
void AppRouter::apply(QList<Page> stack) {
    const QString oldLocation = location();
    const QString oldShell = shellLocation();
    m_stack = std::move(stack);

    QList<RootStackModel::Row> rows;
    for (const Page &p : m_stack) {
        if (p.route->navigator == NavigatorKey::Shell) {
            // The merged row keeps the first shell page's serial and takes the path of the latest
            // one. A root page in between starts a new shell row.
            if (!rows.isEmpty() && rows.last().isShell) {
                rows.last().path = QLatin1String(p.route->fullPath);
                continue;
            }
            rows.append({QStringLiteral("HomeShell"),
                         QLatin1String(p.route->fullPath),
                         moduleUrl("navigation/HomeShell.qml"),
                         {},
                         true,
                         p.serial});
            continue;
        }
        rows.append({QLatin1String(p.route->name), QLatin1String(p.route->fullPath),
                     moduleUrl(p.route->source), p.extra, false, p.serial});
    }
    // A shell row stays the same shell while only its screen changes.
    const auto &old = m_model.rows();
    // Example: going from /rankings (serial 2) to /insights (serial 4) gives the new row serial 2,
    // so setRows() keeps it and reports only a new path. Matching stops at the first real
    // difference, because rows above it are replaced anyway. Pages in m_stack keep their own
    // serials, so this is repeated on each call.
    for (qsizetype i = 0; i < rows.size() && i < old.size(); ++i) {
        if (rows[i].isShell && old[i].isShell)
            rows[i].serial = old[i].serial;
        else if (rows[i].serial != old[i].serial)
            break;
    }
    m_model.setRows(rows);

    if (location() != oldLocation) {
        qCInfo(lcRouter).noquote() << "location" << location();
        emit locationChanged();
    }
    // Pushing CreditsExpandedPage over RankingsPage changes the location but not the shell's, so
    // the shell's screen is not reloaded.
    if (shellLocation() != oldShell)
        emit shellChanged();
}

QString AppRouter::location() const {
    // The stack is empty only until the first apply(); reading "/" then means that opening
    // OnboardingPage at start counts as no change.
    return m_stack.isEmpty() ? QStringLiteral("/") : QLatin1String(m_stack.last().route->fullPath);
}

QString AppRouter::shellLocation() const {
    // The shell shows the topmost shell screen; a root screen pushed from a shell screen (an
    // expanded list) keeps the shell's entry selected by its own path.
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (it->route->navigator == NavigatorKey::Shell)
            return QLatin1String(it->route->fullPath);
    return {};
}

QString AppRouter::shellRoute() const {
    // With no shell page open the location is empty and matches no route, hence the null check.
    const RouteDef *r = routeByPath(shellLocation());
    return r ? QLatin1String(r->name) : QString();
}

QString AppRouter::shellSource() const {
    const RouteDef *r = routeByPath(shellLocation());
    return r ? moduleUrl(r->source) : QString();
}

int AppRouter::selectedNavIndex() const {
    return selectedNavItem(shellLocation());
}

QStringList AppRouter::stackNames() const {
    QStringList names;
    for (const Page &p : m_stack)
        names << QLatin1String(p.route->name);
    // Shell pages are not merged here: RankingsPage with SettingsPage pushed on it gives two names
    // but one model row.
    return names;
}
