#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ErrorReporter;
class GeminiModel;
class HttpService;
class KeyValueStorage;
class StoreService;
class SupabaseClient;

// The process-wide services: local store, HTTP, backend client, secret storage and the error
// reporter. Built once by start-up (or by a test with a temporary store and in-memory secrets).
class AppServices : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString storeDirectory;                   // empty: the user's documents directory
        std::unique_ptr<KeyValueStorage> secrets; // null: the OS credential store
    };
    explicit AppServices(Config config, QObject *parent = nullptr);
    ~AppServices() override;

    [[nodiscard]] StoreService &store() const { return *m_store; }
    [[nodiscard]] HttpService &http() const { return *m_http; }
    [[nodiscard]] SupabaseClient &supabase() const { return *m_supabase; }
    [[nodiscard]] ErrorReporter &errors() const { return *m_errors; }
    // The generative-model handle `gemini`: made on the first call (with Env's key, base address
    // and model, or the replacement model remembered in the store), then the same object for the
    // rest of the run. A replacement it chooses is remembered in the store.
    [[nodiscard]] GeminiModel &gemini();
    [[nodiscard]] const QString &storeDirectory() const { return m_storeDirectory; }

private:
    QString m_storeDirectory;
    std::unique_ptr<StoreService> m_store;
    std::unique_ptr<KeyValueStorage> m_secrets;
    HttpService *m_http;
    SupabaseClient *m_supabase;
    ErrorReporter *m_errors;
    GeminiModel *m_gemini = nullptr;
};
