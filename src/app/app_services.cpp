#include "app/app_services.h"

#include "collections/env.h"
#include "services/gemini/gemini_model.h"
#include "services/http/http_service.h"
#include "services/store/store_service.h"
#include "services/supabase/key_value_storage.h"
#include "services/supabase/supabase_client.h"
#include "utils/error_reporter.h"

AppServices::AppServices(Config config, QObject *parent)
    : QObject(parent)
    , m_storeDirectory(std::move(config.storeDirectory))
    , m_store(std::make_unique<StoreService>())
    , m_secrets(config.secrets ? std::move(config.secrets)
                               : std::make_unique<KeychainKeyValueStorage>(QStringLiteral("Quorvane")))
    , m_http(new HttpService(this))
    , m_supabase(new SupabaseClient(*m_http, *m_secrets, this))
    , m_errors(new ErrorReporter(this)) {}

GeminiModel &AppServices::gemini() {
    if (!m_gemini)
        m_gemini =
            new GeminiModel(m_http->accessManager(), Env::geminiApiKey(), QUrl(Env::geminiBaseUrl()), this);
    return *m_gemini;
}

AppServices::~AppServices() {
    // The backend client's pending callbacks may touch the secret storage: end them first.
    delete m_supabase;
}
