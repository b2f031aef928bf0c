/*
 * Builds a test app, points its Supabase client at a running LocalBackend and then stores the
 * profile, all inside the constructor, so a test can ask the container for feeds straight away.
 * The free functions supply a checking-account profile and read query texts back from the
 * backend's request log.
 */
#include "catalogue_harness.h"

#include "app/app_container.h"
#include "backend/supabase_client.h"
#include "profile/info_notifier.h"
#include "profile_builder.h"

#include <QTest>
#include <QUrl>

CatalogueHarness::CatalogueHarness(const LocalBackend &backend, const InfoState &profile)
    : m_app(std::make_unique<TestApp>()) {
    SupabaseClient &client = m_app->services().supabase();
    client.setServiceAccount(backend.credentials().email, backend.credentials().password);
    bool done = false;
    client.initialize(backend.url(), backend.credentials().anonKey, SupabaseClientOptions{}, &container(),
                      [this, &done](Result<Done> r) {
                          m_ready = r.ok();
                          done = true;
                      });
    // The result arrives through a callback, so the event loop runs here for up to 5 seconds; a
    // timeout only warns, which leaves ready() false at that point.
    if (!QTest::qWaitFor([&done] { return done; }, 5000))
        qWarning("the backend client did not initialise");
    setProfile(profile);
}

void CatalogueHarness::setProfile(const InfoState &profile) const {
    container().infoProvider()->setState([profile](const InfoState &) { return profile; });
}

InfoState personalProfile() {
    return ProfileBuilder().hasBankAccount(true).bankAccountType(BankAccountType::checking);
}

QStringList loggedQueries(const LocalBackend &backend, const QString &path) {
    QStringList out;
    for (const QJsonObject &entry : backend.requests(path))
        if (entry.value(QStringLiteral("path")).toString() == path)
            out.append(QUrl::fromPercentEncoding(entry.value(QStringLiteral("query")).toString().toUtf8()));
    return out;
}
