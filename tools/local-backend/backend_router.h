#pragma once

#include "auth_service.h"
#include "gemini_service.h"
#include "http_server.h"
#include "test_switches.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class Catalogue;
class RequestLog;

// The credentials the server accepts.
struct BackendCredentials {
    QString anonKey;
    QString email;
    QString password;
    QString geminiKey;
};

// Routes each request to the service that answers it and writes the request log.
//   /_control/config                       test switches (loopback only, not logged)
//   /auth/v1/token, /auth/v1/user, /auth/v1/logout
//   /rest/v1/<table>                       catalogue reads
//   /v1beta/models/<model>:streamGenerateContent
class BackendRouter : public QObject {
    Q_OBJECT
public:
    BackendRouter(BackendCredentials credentials, const Catalogue &catalogue, QObject *parent = nullptr);

    void setRequestLog(RequestLog *log) { m_log = log; }
    void handle(const HttpRequest &request, HttpExchange *exchange);

private:
    void handleControl(const HttpRequest &request, HttpExchange *exchange);
    void handleAuth(const HttpRequest &request, HttpExchange *exchange);
    void handleRest(const HttpRequest &request, HttpExchange *exchange);
    [[nodiscard]] JsonReply tableRead(const HttpRequest &request, const QString &tableName,
                                      HttpHeaders *headers);

    // Answers after `delayMs`; the answer is dropped when the connection closed meanwhile.
    static void respondAfter(HttpExchange *exchange, int delayMs, const JsonReply &reply,
                             const HttpHeaders &headers = {});
    // Supabase's gateway check of the "apikey" header; false when it already answered.
    bool checkApiKey(const HttpRequest &request, HttpExchange *exchange) const;
    [[nodiscard]] QJsonObject logEntry(const HttpRequest &request) const;

    BackendCredentials m_credentials;
    const Catalogue &m_catalogue;
    TestSwitches m_switches;
    AuthService m_auth;
    GeminiService m_gemini;
    RequestLog *m_log = nullptr;
};
