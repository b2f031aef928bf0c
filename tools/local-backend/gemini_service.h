#pragma once

#include "http_server.h"
#include "json_text.h"

#include <QString>

struct TestSwitches;

// The Gemini generative-language subset: POST /v1beta/models/<model>:streamGenerateContent
// (?alt=sse: server-sent events; otherwise a streamed JSON array) and :generateContent, keyed by
// the x-goog-api-key header. Replies come from the offline assistant (or the geminiReply
// switch), split into chunks sent with a delay between them; the geminiMode switch turns the
// answer into one of the service's failures.
class GeminiService {
public:
    GeminiService(QString apiKey, const TestSwitches &switches);

    void handle(const HttpRequest &request, const QString &path, HttpExchange *exchange) const;

    // Google's error body: {"error": {"code", "message", "status"}}.
    [[nodiscard]] static JsonReply googleError(int status, const QString &message, const QString &statusText);

private:
    QString m_apiKey;
    const TestSwitches &m_switches;
};
