#include "app/app_services.h"

#include "assistant/gemini_model.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/env.h"
#include "core/error_reporter.h"
#include "core/http_service.h"
#include "core/store_service.h"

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
