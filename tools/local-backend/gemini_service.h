#pragma once

#include "http_server.h"
#include "json_text.h"

#include <QJsonArray>
#include <QString>

struct TestSwitches;

// The Gemini generative-language subset: POST /v1beta/models/<model>:streamGenerateContent
// (?alt=sse: server-sent events; otherwise a streamed JSON array) and :generateContent, and the
// model list GET /v1beta/models (paged: pageSize, pageToken, nextPageToken), all keyed by the
// x-goog-api-key header. Replies come from the offline assistant (or the geminiReply switch),
// split into chunks sent with a delay between them; the geminiMode switch turns the answer into
// one of the service's failures. A retired model (geminiRetiredModels), or a listed one that does
// not list generateContent, is answered 404 NOT_FOUND as the service does.
class GeminiService {
public:
    GeminiService(QString apiKey, const TestSwitches &switches);

    void handle(const HttpRequest &request, const QString &path, HttpExchange *exchange) const;

    // Google's error body: {"error": {"code", "message", "status"}}.
    [[nodiscard]] static JsonReply googleError(int status, const QString &message, const QString &statusText);

private:
    bool checkKey(const HttpRequest &request, HttpExchange *exchange) const;
    void listModels(const HttpRequest &request, HttpExchange *exchange) const;
    [[nodiscard]] const QJsonArray &models() const;
    // Whether a generate call for `model` (without "models/") is served.
    [[nodiscard]] bool offersGenerateContent(const QString &model) const;

    QString m_apiKey;
    const TestSwitches &m_switches;
};
