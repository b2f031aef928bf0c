/*
 * Turns two chained asynchronous steps, client initialisation and then password sign-in, into one
 * blocking call. Both callbacks report through a single optional flag, which the wait at the end
 * polls while events are processed.
 */
#include "backend_sign_in.h"

#include "app/app_services.h"
#include "backend/supabase_client.h"
#include "local_backend.h"

#include <QtTest>

#include <optional>

bool signInToLocalBackend(AppServices &services, const LocalBackend &backend) {
    SupabaseClient &client = services.supabase();
    std::optional<bool> signedIn;
    QObject context;
    client.initialize(backend.url(), backend.credentials().anonKey, SupabaseClientOptions{}, &context,
                      [&](Result<Done> initialized) {
                          if (!initialized.ok()) {
                              signedIn = false;
                              return;
                          }
                          client.signInWithPassword(backend.credentials().email,
                                                    backend.credentials().password, &context,
                                                    [&](Result<Done> r) { signedIn = r.ok(); });
                      });
    // An empty signedIn means no answer yet, so a timeout gives false without the optional being
    // dereferenced.
    return QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000) && *signedIn;
}
