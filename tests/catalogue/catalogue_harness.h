#pragma once

#include "local_backend.h"
#include "profile/info.h"
#include "test_app.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class AppContainer;

// A container whose backend client points at a running local backend, with `profile` stored
// before any feed is made.
class CatalogueHarness {
public:
    CatalogueHarness(const LocalBackend &backend, const InfoState &profile);

    // Whether the backend client was initialised.
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] AppContainer &container() const { return m_app->container(); }
    // Replaces the stored profile (the feeds watch it).
    void setProfile(const InfoState &profile) const;

private:
    std::unique_ptr<TestApp> m_app;
    bool m_ready = false;
};

// A personal profile whose account is a checking account.
[[nodiscard]] InfoState personalProfile();

// The decoded query texts of the logged requests to `path` ("/rest/v1/Deposit").
[[nodiscard]] QStringList loggedQueries(const LocalBackend &backend, const QString &path);
