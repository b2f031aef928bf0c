#include "assistant/gemini_model.h"

#include "assistant/gemini_chat.h"
#include "assistant/gemini_stream.h"
#include "core/http_service.h"
#include "core/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

GeminiModel::GeminiModel(QNetworkAccessManager *network, QString apiKey, QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_apiKey(std::move(apiKey))
    , m_baseUrl(std::move(baseUrl)) {}

QUrl GeminiModel::streamUrl() const {
    QUrl url = m_baseUrl;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1beta/") + QLatin1String(modelName) +
                QStringLiteral(":streamGenerateContent"));
    url.setQuery(QStringLiteral("alt=sse"));
    return url;
}

GeminiChat *GeminiModel::startChat(Conversation history, QObject *parent) {
    return new GeminiChat(*this, std::move(history), parent);
}

void GeminiModel::startStream(const Conversation &contents, GeminiStream *stream) {
    if (m_apiKey.isEmpty()) {
        stream->failSoon(
            Failure{QStringLiteral("The assistant is not configured: QUORVANE_GEMINI_API_KEY is empty."),
                    QStringLiteral("no_api_key"), 0});
        return;
    }
    if (!HttpService::isAllowedServiceUrl(m_baseUrl)) {
        stream->failSoon(Failure{QStringLiteral("The assistant's address must be an https address "
                                                "(QUORVANE_GEMINI_BASE_URL)."),
                                 QStringLiteral("insecure_url"), 0});
        return;
    }
    QJsonArray wireContents;
    for (const ConversationEntry &entry : contents)
        wireContents.append(entry.toJson());
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("contents"), wireContents}}).toJson(QJsonDocument::Compact);

    QNetworkRequest request(streamUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("x-goog-api-key", m_apiKey.toUtf8());
    qCDebug(lcAssistant) << "streaming a reply from" << HttpService::loggable(request.url()) << "with"
                         << contents.size() << "entries";
    stream->attach(m_network->post(request, body), m_chunkDeadlineMs, m_totalDeadlineMs, m_apiKey);
}
