/*
 * Sends conversations to the service as streaming requests and finds another model when the one in
 * use is refused. startStream() leads to send(), which checks the key and address, has the body
 * written on a worker thread and attaches the network reply to the stream. A refusal of the model
 * leads to recover(), which parks the stream in m_waiting while the model list is fetched;
 * listed() then resends the parked streams or fails them. The chats started here share m_model,
 * m_origin and m_replacement, so a replacement found for one serves the others.
 */
#include "assistant/gemini_model.h"

#include "assistant/gemini_chat.h"
#include "assistant/gemini_failure.h"
#include "assistant/gemini_model_list.h"
#include "assistant/gemini_stream.h"
#include "core/http_service.h"
#include "core/json_text.h"
#include "core/logging.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>

namespace {
// The request body: {"contents": [{"parts": [{"text": ...}, ...], "role": ...}, ...]}. Written
// straight from the texts: a long conversation goes out without a JSON document built of it.
QByteArray requestBody(const Conversation &contents) {
    // The comma goes before each element except the first, so none is left trailing. One user
    // entry with the text Hi gives {"contents":[{"parts":[{"text":"Hi"}],"role":"user"}]}, and an
    // empty conversation gives {"contents":[]}.
    QByteArray body = "{\"contents\":[";
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const ConversationEntry &entry = contents.at(i);
        body += i == 0 ? "{\"parts\":[" : ",{\"parts\":[";
        for (qsizetype j = 0; j < entry.parts.size(); ++j) {
            body += j == 0 ? "{\"text\":" : ",{\"text\":";
            appendJsonString(body, entry.parts.at(j));
            body += '}';
        }
        body += "],\"role\":";
        appendJsonString(body, entry.role);
        body += '}';
    }
    body += "]}";
    return body;
}
} // namespace

GeminiModel::GeminiModel(QNetworkAccessManager *network, QString apiKey, QUrl baseUrl, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_http(new HttpService(network, this))
    , m_apiKey(std::move(apiKey))
    , m_baseUrl(std::move(baseUrl)) {}

QUrl GeminiModel::streamUrl() const {
    QUrl url = m_baseUrl;
    QString path = url.path();
    // Avoids a double slash: a base path of "/proxy/" continues as "/proxy/v1beta/models/", and a
    // bare "/" as "/v1beta/models/".
    if (path.endsWith(u'/'))
        path.chop(1);
    // A model name set by the user stays inside its path segment whatever it holds.
    const QString model = QString::fromLatin1(QUrl::toPercentEncoding(GeminiModelRule::bareName(m_model)));
    url.setPath(path + QStringLiteral("/v1beta/models/") + model + QStringLiteral(":streamGenerateContent"));
    url.setQuery(QStringLiteral("alt=sse"));
    return url;
}

void GeminiModel::setConfiguredModel(const QString &name) {
    m_model = GeminiModelRule::fullName(name.trimmed());
    m_origin = Origin::Configured;
    // Forgets an earlier replacement. From here on the Configured origin makes adoptReplacement()
    // report a refusal rather than choose another model for the user.
    m_replacement.reset();
    emit modelChanged();
}

void GeminiModel::useReplacement(const GeminiModelChoice &choice) {
    m_model = choice.name;
    // With this origin a replacement that is refused in its turn can be replaced again.
    m_origin = Origin::Replacement;
    m_replacement = choice;
    emit modelChanged();
}

GeminiChat *GeminiModel::startChat(Conversation history, QObject *parent) {
    return new GeminiChat(*this, std::move(history), parent);
}

void GeminiModel::startStream(const Conversation &contents, GeminiStream *stream) {
    send(contents, stream, true);
}

// mayRecover is true for requests from startStream(). The resends in recover() and listed() pass
// false and so set no recovery handler here.
void GeminiModel::send(const Conversation &contents, GeminiStream *stream, bool mayRecover) {
    if (m_apiKey.isEmpty()) {
        stream->failSoon(
            Failure{QStringLiteral("The assistant is not configured: QUORVANE_GEMINI_API_KEY is empty."),
                    QStringLiteral("no_api_key"), 0});
        return;
    }
    // Checked before the request is built, so the key is not put into a request to an address that
    // is not allowed.
    if (!HttpService::isAllowedServiceUrl(m_baseUrl)) {
        stream->failSoon(Failure{QStringLiteral("The assistant's address must be an https address "
                                                "(QUORVANE_GEMINI_BASE_URL)."),
                                 QStringLiteral("insecure_url"), 0});
        return;
    }
    if (mayRecover) {
        // Copied now because m_model may have changed by the time the refusal arrives; recover()
        // compares the two.
        const QString model = m_model;
        stream->setRecovery([this, contents, stream, model](const Failure &failure) {
            // Other failures, including a 404 with a different code, are left to the stream by
            // returning false.
            if (failure.httpStatus != 404 || failure.code != QLatin1String("NOT_FOUND"))
                return false;
            recover(contents, stream, model);
            return true;
        });
    }
    QNetworkRequest request(streamUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("x-goog-api-key", m_apiKey.toUtf8());
    qCDebug(lcAssistant) << "streaming a reply from" << HttpService::loggable(request.url()) << "with"
                         << contents.size() << "entries";
    // The body of a long conversation takes a while to write: it is written on a worker thread, and
    // the request goes out from here once it is ready (unless the stream was dropped meanwhile).
    auto promise = std::make_shared<QPromise<QByteArray>>();
    // With the stream as context the continuation runs in the stream's thread, and not at all once
    // the stream is deleted. The model has no such tie, hence the QPointer check.
    promise->future().then(stream, [self = QPointer(this), stream, request](const QByteArray &body) {
        if (self && stream->state() == GeminiStream::State::Waiting)
            stream->attach(self->m_network->post(request, body), self->m_chunkDeadlineMs,
                           self->m_totalDeadlineMs, self->m_apiKey);
    });
    // The task holds its own copy of the conversation, so the worker does not depend on the
    // caller's list.
    QThreadPool::globalInstance()->start([promise, contents] {
        promise->start();
        promise->addResult(requestBody(contents));
        promise->finish();
    });
}

void GeminiModel::recover(const Conversation &contents, GeminiStream *stream, const QString &refusedModel) {
    qCInfo(lcAssistant).noquote() << "the service does not offer" << refusedModel;
    if (refusedModel != m_model) {
        // A replacement came into use while this request was on its way: it goes on with that.
        send(contents, stream, false);
        return;
    }
    // Added before the m_listing test, so that a second refusal during a fetch only joins the
    // queue. Two chats refused at about the same time cause one fetch, and both are served by
    // listed().
    m_waiting.append(Waiting{stream, contents});
    if (m_listing)
        return;
    m_listing = true;
    GeminiModelList::fetch(*m_http, m_baseUrl, m_apiKey, this,
                           [this, refusedModel](const Result<QList<GeminiListedModel>> &models) {
                               listed(models, refusedModel);
                           });
}

void GeminiModel::listed(const Result<QList<GeminiListedModel>> &models, const QString &refusedModel) {
    m_listing = false;
    // Flag and queue are cleared before any stream is told, so a refusal that arrives from then on
    // starts a fresh listing and does not alter the list being walked.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    const std::optional<Failure> failure = adoptReplacement(models, refusedModel);
    for (const Waiting &request : waiting) {
        if (!request.stream)
            continue; // cancelled meanwhile
        if (failure) {
            request.stream->failSoon(*failure);
            continue;
        }
        // m_replacement is set here: adoptReplacement() returns no failure only after
        // useReplacement() has filled it.
        request.stream->announceModelChange(m_replacement->shownName());
        send(request.contents, request.stream, false);
    }
}

std::optional<Failure> GeminiModel::adoptReplacement(const Result<QList<GeminiListedModel>> &models,
                                                     const QString &refusedModel) {
    const QString refused = GeminiModelRule::bareName(refusedModel);
    if (!models.ok()) {
        qCWarning(lcAssistant).noquote() << "the model list could not be read:" << models.failure().message;
        // The cause of the list failure is worded first and placed inside the longer message,
        // which inPlainWords() later passes on unchanged because of its code.
        const QString cause = GeminiFailure::inPlainWords(models.failure());
        const QString text =
            m_origin == Origin::Configured
                ? tr("The model set in QUORVANE_GEMINI_MODEL, %1, is not offered by the assistant's service, "
                     "and the service's list of models could not be read. %2")
                      .arg(refused, cause)
                : tr("The model the assistant was set up with is no longer offered, and the list of the "
                     "models the service offers could not be read. %1")
                      .arg(cause);
        return Failure{text, QString::fromLatin1(GeminiFailure::modelListFailed),
                       models.failure().httpStatus};
    }
    // A model the user set is not swapped silently; the message names the models on offer so that
    // the user can choose.
    if (m_origin == Origin::Configured) {
        const QStringList offered = GeminiModelRule::generateContentNames(models.value());
        qCWarning(lcAssistant).noquote()
            << "the model set in QUORVANE_GEMINI_MODEL is not offered:" << refused;
        return Failure{tr("The model set in QUORVANE_GEMINI_MODEL, %1, is not offered by the assistant's "
                          "service. It offers: %2.")
                           .arg(refused, offered.isEmpty() ? tr("no model that answers questions")
                                                           : offered.join(QStringLiteral(", "))),
                       QString::fromLatin1(GeminiFailure::modelNotOffered), 404};
    }
    const std::optional<GeminiListedModel> pick =
        GeminiModelRule::chooseReplacement(models.value(), refusedModel);
    if (!pick) {
        qCWarning(lcAssistant).noquote() << "no listed model can stand in for" << refused;
        return Failure{tr("The model the assistant was set up with is no longer offered, and the service "
                          "offers no model that can take its place."),
                       QString::fromLatin1(GeminiFailure::noReplacementModel), 404};
    }
    // Keeps the refused name and the time in UTC beside the new model, so listeners can tell what
    // was replaced and when.
    const GeminiModelChoice choice{pick->name, pick->displayName, refusedModel,
                                   QDateTime::currentDateTimeUtc()};
    qCInfo(lcAssistant).noquote() << "the assistant now uses" << choice.name << "in place of" << refusedModel;
    // Takes effect before replacementChosen goes out, so its listeners already find the new model
    // in use.
    useReplacement(choice);
    emit replacementChosen(choice);
    return std::nullopt;
}
