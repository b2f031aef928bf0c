/*
 * Gives QML tests a thin layer over one TestApp and a shared local backend. Calls that look up or
 * drive controls go to the ui helpers, profile calls go through the app's container and store, and
 * request calls go to the backend, with JSON converted to variants that QML can read. The app does
 * not exist until rebuild() has run, so the profile and failure calls need it first. The backend
 * is held by reference, must outlive the harness, and is left as it is by rebuild().
 */
#include "screen_harness.h"

#include "app/app_container.h"
#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/store_service.h"
#include "local_backend.h"
#include "profile/info.h"
#include "profile/info_notifier.h"
#include "profile/info_record.h"
#include "profile_builder.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// Accepts a window or an item, since QML tests hold either; a window is searched from its content
// item. Null or another type of object gives null.
QQuickItem *rootItem(QObject *root) {
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return window->contentItem();
    return qobject_cast<QQuickItem *>(root);
}
} // namespace

ScreenHarness::ScreenHarness(LocalBackend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend) {}

// Defined here because unique_ptr needs the complete TestApp to delete it, and the header only
// forward-declares that class.
ScreenHarness::~ScreenHarness() = default;

void ScreenHarness::rebuild() {
    // The old app is destroyed before the new one is built; assignment alone would build the new
    // one first, so two would briefly coexist.
    m_app.reset();
    m_app = std::make_unique<TestApp>();
}

QQuickItem *ScreenHarness::findByName(QObject *root, const QString &name) const {
    return ui::findByName(rootItem(root), name);
}

QQuickItem *ScreenHarness::findByObjectName(QObject *root, const QString &objectName) const {
    return ui::findByObjectName(rootItem(root), objectName);
}

QVariantList ScreenHarness::findAllByName(QObject *root, const QString &name) const {
    QVariantList out;
    // Each item is wrapped in a QVariant because QML receives the result as a plain list.
    for (QQuickItem *item : ui::findAllByName(rootItem(root), name))
        out << QVariant::fromValue(item);
    return out;
}

bool ScreenHarness::press(QQuickItem *item) const {
    return ui::press(item);
}

void ScreenHarness::keyClick(QObject *target, int key, int modifiers) const {
    QQuickWindow *window = qobject_cast<QQuickWindow *>(target);
    // An item overrides the result of the window cast; an item that is in no scene has no window
    // and ends in the warning below.
    if (auto *item = qobject_cast<QQuickItem *>(target))
        window = item->window();
    if (!window) {
        qWarning() << "keyClick: no window for" << target;
        return;
    }
    QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

QStringList ScreenHarness::actionNames(QQuickItem *item) const {
    return ui::actionNames(item);
}

void ScreenHarness::setProfile(const QString &fixture) {
    // Stays default-constructed for "new", the one accepted name that no branch fills in.
    InfoState state;
    if (fixture == QLatin1String("asset")) {
        state = ProfileBuilder();
    } else if (fixture == QLatin1String("liability")) {
        state = ProfileBuilder().bankAccounts(BankAccounts::liability);
    } else if (fixture == QLatin1String("statement")) {
        state = ProfileBuilder()
                    .hasBankAccount(true)
                    .bankAccountType(BankAccountType::checking)
                    .accountName(QStringLiteral("Everyday"))
                    .statementCsv(QStringLiteral("Date,Amount\n2024-01-02,12.5\n2024-01-03,-40"));
    } else if (fixture != QLatin1String("new")) {
        qWarning() << "unknown profile fixture" << fixture;
        // An unknown name leaves the current profile in place.
        return;
    }
    // The previous state is ignored, so nothing from an earlier fixture carries over.
    m_app->container().infoProvider()->setState([&](const InfoState &) { return state; });
}

QVariantMap ScreenHarness::storedProfile() const {
    // Reads the stored record instead of the notifier's state, so a test sees what was really
    // saved.
    const auto record = m_app->services().store().get(CollectionLayout::infoState(), 0);
    return record ? infoStateFromStored(*record).toJson().toVariantMap() : QVariantMap();
}

void ScreenHarness::reportFailure(const QString &detail, const QString &notice) {
    m_app->services().errors().report(lcUi(), detail, notice);
}

void ScreenHarness::markLog() {
    m_backend.markLog();
}

QVariantList ScreenHarness::requests(const QString &pathPrefix) const {
    QVariantList out;
    for (const QJsonObject &entry : m_backend.requests(pathPrefix))
        out << entry.toVariantMap();
    return out;
}

bool ScreenHarness::backendControl(const QVariantMap &settings) {
    return m_backend.control(QJsonObject::fromVariantMap(settings));
}
