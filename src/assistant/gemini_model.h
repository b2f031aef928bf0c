#pragma once

#include "assistant/conversation_entry.h"
#include "assistant/gemini_model_choice.h"
#include "core/result.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class GeminiChat;
class GeminiStream;
class HttpService;
class QNetworkAccessManager;

// Handle of the generative model. It starts with the model "models/gemini-1.5-pro-latest", or
// with the one the user set (QUORVANE_GEMINI_MODEL), or with a replacement chosen on an earlier
// run. Made with the API key and the service's base address; requests carry no generation
// settings, no safety settings and no system instruction. The address must be https (plain http
// only for this computer), and redirects are not followed. The key travels only in the
// x-goog-api-key header: never in the address, never in a log line or an error message.
//
// When the service answers a request with 404 NOT_FOUND, the model is no longer offered. Then the
// handle lists the service's models and, unless the user set the model, picks a replacement by
// GeminiModelRule, uses it from then on (replacementChosen) and sends the refused request again,
// once, with the same contents; its stream announces the change (GeminiStream::modelChanged)
// before the reply. A model the user set is never replaced: the request fails with a message that
// names the models the service offers.
class GeminiModel : public QObject {
    Q_OBJECT
public:
    static constexpr const char *defaultModelName = "models/gemini-1.5-pro-latest";
    static constexpr int defaultChunkDeadlineMs = 60000;
    static constexpr int defaultTotalDeadlineMs = 5 * 60 * 1000;

    // Where the model in use came from.
    enum class Origin { Default, Configured, Replacement };

    GeminiModel(QNetworkAccessManager *network, QString apiKey, QUrl baseUrl, QObject *parent = nullptr);

    // {base}/v1beta/{model in use}:streamGenerateContent?alt=sse
    [[nodiscard]] QUrl streamUrl() const;
    [[nodiscard]] bool hasApiKey() const { return !m_apiKey.isEmpty(); }

    // The model in use, "models/...".
    [[nodiscard]] const QString &modelName() const { return m_model; }
    [[nodiscard]] Origin origin() const { return m_origin; }
    // The replacement in use (origin Replacement).
    [[nodiscard]] const std::optional<GeminiModelChoice> &replacement() const { return m_replacement; }

    // Uses `name` ("x" or "models/x"), set by the user, for every request; it is never replaced.
    void setConfiguredModel(const QString &name);
    // Uses a replacement chosen earlier instead of the default model.
    void useReplacement(const GeminiModelChoice &choice);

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

signals:
    // The model in use changed.
    void modelChanged();
    // The service no longer offers the model in use; `choice` stands in for it from now on.
    void replacementChosen(const GeminiModelChoice &choice);

private:
    struct Waiting {
        QPointer<GeminiStream> stream;
        Conversation contents;
    };
    // `mayRecover`: a 404 NOT_FOUND leads to the model list instead of failing the stream.
    void send(const Conversation &contents, GeminiStream *stream, bool mayRecover);
    void recover(const Conversation &contents, GeminiStream *stream, const QString &refusedModel);
    void listed(const Result<QList<GeminiListedModel>> &models, const QString &refusedModel);
    // The failure a waiting request ends with when no replacement goes on with it; nothing when
    // `models` brought one into use.
    [[nodiscard]] std::optional<Failure> adoptReplacement(const Result<QList<GeminiListedModel>> &models,
                                                          const QString &refusedModel);

    QNetworkAccessManager *m_network;
    HttpService *m_http;
    QString m_apiKey;
    QUrl m_baseUrl;
    QString m_model = QString::fromLatin1(defaultModelName);
    Origin m_origin = Origin::Default;
    std::optional<GeminiModelChoice> m_replacement;
    QList<Waiting> m_waiting; // requests refused for their model, waiting for the model list
    bool m_listing = false;
    int m_chunkDeadlineMs = defaultChunkDeadlineMs;
    int m_totalDeadlineMs = defaultTotalDeadlineMs;
};
