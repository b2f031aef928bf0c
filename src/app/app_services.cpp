/*
 * Wires the process-wide services together and makes the generative-model handle on demand. The
 * backend client works on the HTTP service and the secret storage, so both exist before it is
 * built and it goes before they do. The model handle links the store and the error reporter: a
 * remembered choice is read when the handle is made, and a later replacement is written back
 * through a signal.
 */
#include "app/app_services.h"

#include "assistant/gemini_model.h"
#include "backend/key_value_storage.h"
#include "backend/supabase_client.h"
#include "core/env.h"
#include "core/error_reporter.h"
#include "core/http_service.h"
#include "core/logging.h"
#include "core/store_service.h"

namespace {
// The replacement model an earlier run chose, if the store holds one.
std::optional<GeminiModelChoice> rememberedModelChoice(const StoreService &store) {
    // With a closed store this gives no choice, so the model handle keeps its default.
    if (!store.isOpen())
        return std::nullopt;
    try {
        const std::optional<StoredRecord> record = store.get(CollectionLayout::assistantModelChoice(), 0);
        return record ? GeminiModelChoice::fromStored(*record) : std::nullopt;
    } catch (const StoreError &e) {
        qCWarning(lcAssistant) << "the assistant's remembered model could not be read:" << e.what();
        return std::nullopt;
    }
}
} // namespace

// The members are built in the order the header declares them, so m_http and m_secrets are ready
// when m_supabase takes references to them.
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
    // The choice of model is made once. If the first call comes before the store is open, the
    // remembered replacement is not used later in the run either, because later calls return here.
    if (m_gemini)
        return *m_gemini;
    m_gemini =
        new GeminiModel(m_http->accessManager(), Env::geminiApiKey(), QUrl(Env::geminiBaseUrl()), this);
    // A model the user set comes first; else a replacement an earlier run chose; else the default.
    if (!Env::geminiModel().isEmpty())
        m_gemini->setConfiguredModel(Env::geminiModel());
    else if (const std::optional<GeminiModelChoice> choice = rememberedModelChoice(*m_store))
        m_gemini->useReplacement(*choice);
    // Connected after the remembered choice was applied, so this handler sees only choices made
    // from here on.
    connect(m_gemini, &GeminiModel::replacementChosen, this, [this](const GeminiModelChoice &choice) {
        // A StoreError must not leave the slot, since Qt does not support exceptions passing
        // through signal delivery.
        try {
            m_store->put(CollectionLayout::assistantModelChoice(), choice.toStored());
        } catch (const StoreError &e) {
            m_errors->report(lcAssistant(),
                             QStringLiteral("remembering the assistant's model failed: ") +
                                 QString::fromUtf8(e.what()),
                             tr("The assistant's new model could not be remembered; it is used until the app "
                                "closes."));
        }
    });
    return *m_gemini;
}

// The client is also a child of this object, but children are deleted only after the members, when
// m_secrets would already be gone. Deleting it here also takes it off the child list, so it is not
// deleted twice.
AppServices::~AppServices() {
    // The backend client's pending callbacks may touch the secret storage: end them first.
    delete m_supabase;
}
