#pragma once

#include "assistant/conversation_entry.h"

#include <QObject>
#include <QUrl>

class GeminiChat;
class GeminiStream;
class QNetworkAccessManager;

// Handle of the generative model "models/gemini-1.5-pro-latest". Made with the API key and the
// service's base address; requests carry no generation settings, no safety settings and no
// system instruction. The address must be https (plain http only for this computer), and
// redirects are not followed. The key travels only in the x-goog-api-key header: never in the address,
// never in a log line or an error message.
class GeminiModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char *modelName = "models/gemini-1.5-pro-latest";
    static constexpr int defaultChunkDeadlineMs = 60000;
    static constexpr int defaultTotalDeadlineMs = 5 * 60 * 1000;

    GeminiModel(QNetworkAccessManager *network, QString apiKey, QUrl baseUrl, QObject *parent = nullptr);

    // {base}/v1beta/models/gemini-1.5-pro-latest:streamGenerateContent?alt=sse
    [[nodiscard]] QUrl streamUrl() const;
    [[nodiscard]] bool hasApiKey() const { return !m_apiKey.isEmpty(); }

    // Time allowed for the first bytes of a reply and between two reads of it.
    [[nodiscard]] int chunkDeadlineMs() const { return m_chunkDeadlineMs; }
    void setChunkDeadlineMs(int ms) { m_chunkDeadlineMs = ms; }
    // Time allowed for a whole reply, however steadily its bytes arrive.
    [[nodiscard]] int totalDeadlineMs() const { return m_totalDeadlineMs; }
    void setTotalDeadlineMs(int ms) { m_totalDeadlineMs = ms; }

    // A chat whose history starts as `history`.
    [[nodiscard]] GeminiChat *startChat(Conversation history, QObject *parent = nullptr);

    // Sends {"contents": contents} and reads the reply into `stream`, which must be waiting.
    void startStream(const Conversation &contents, GeminiStream *stream);

private:
    QNetworkAccessManager *m_network;
    QString m_apiKey;
    QUrl m_baseUrl;
    int m_chunkDeadlineMs = defaultChunkDeadlineMs;
    int m_totalDeadlineMs = defaultTotalDeadlineMs;
};
