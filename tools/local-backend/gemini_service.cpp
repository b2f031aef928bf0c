/*
 * Answers requests of the Gemini API locally: the paged model list and content generation, either
 * in one piece or as a stream. handle() routes a request and checks its key, model and body before
 * the switches choose a canned error or a kind of answer. The answer is first built as a list of
 * complete JSON events, then, for a stream, turned into timed steps that play() writes to the
 * exchange. Failures go through googleError(), so they share one body format.
 */
#include "gemini_service.h"

#include "model_catalogue.h"
#include "offline_assistant.h"
#include "test_switches.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>
#include <optional>

namespace {

// One step of a scripted answer: after `delayMs`, write `data`, or end or drop the stream.
struct StreamStep {
    // End closes the stream in the regular way, while Drop aborts the connection to imitate a lost
    // one.
    enum class Action { Write, End, Drop };
    int delayMs = 0;
    Action action = Action::Write;
    QByteArray data;
};

// Plays the steps one after another. Every timer is bound to the exchange, so nothing runs once
// the client has gone.
void play(HttpExchange *exchange, QList<StreamStep> steps, qsizetype index = 0) {
    // Running past the last step ends the chain. A finished exchange is tested before each step,
    // because the client may leave between two of them.
    if (index >= steps.size() || exchange->isDone())
        return;
    // The step and the list are copied into the lambda, since a timer may run it long after this
    // call and its caller have returned.
    const StreamStep step = steps[index];
    const auto run = [exchange, steps, index, step] {
        switch (step.action) {
        case StreamStep::Action::Write:
            exchange->writeChunk(step.data);
            // The next step is scheduled only after this write, so one timer is pending at a time
            // and delays count from the previous step. End and Drop do not continue, and any steps
            // after them would be ignored.
            play(exchange, steps, index + 1);
            break;
        case StreamStep::Action::End:
            exchange->endStream();
            break;
        case StreamStep::Action::Drop:
            exchange->abort();
            break;
        }
    };
    // A step without delay runs at once inside this call, so a stream without delays is complete
    // when play() returns.
    if (step.delayMs <= 0)
        run();
    else
        QTimer::singleShot(step.delayMs, exchange, run);
}

// Estimates one token per four UTF-16 units, rounded up: 0 gives 0, 4 gives 1 and 5 gives 2.
int tokensFor(qsizetype characters) {
    return static_cast<int>(std::ceil(static_cast<double>(characters) / 4.0));
}

// The total is derived here from the two parts, so the three counts cannot disagree.
QByteArray usage(int promptTokens, int replyTokens) {
    return JsonText::ObjectWriter()
        .raw(u"promptTokenCount", QByteArray::number(promptTokens))
        .raw(u"candidatesTokenCount", QByteArray::number(replyTokens))
        .raw(u"totalTokenCount", QByteArray::number(promptTokens + replyTokens))
        .text();
}

// The category equal to flagged is rated HIGH and the others NEGLIGIBLE. A name that is not in the
// list leaves them all NEGLIGIBLE.
QByteArray safetyRatings(const QString &flagged) {
    QByteArray out = "[";
    const QStringList categories{
        QStringLiteral("HARM_CATEGORY_SEXUALLY_EXPLICIT"), QStringLiteral("HARM_CATEGORY_HATE_SPEECH"),
        QStringLiteral("HARM_CATEGORY_HARASSMENT"), QStringLiteral("HARM_CATEGORY_DANGEROUS_CONTENT")};
    for (const QString &category : categories) {
        // A size of one means only the opening bracket is there, so no comma is due yet.
        if (out.size() > 1)
            out += ',';
        out += JsonText::ObjectWriter()
                   .raw(u"category", JsonText::string(category))
                   .raw(u"probability", JsonText::string(category == flagged ? u"HIGH" : u"NEGLIGIBLE"))
                   .text();
    }
    return out + ']';
}

// One chunk of a reply: {"candidates":[{"content":{"parts":[{"text":…}],"role":"model"},
// ["finishReason":…,]"index":0}],"usageMetadata":{…},"modelVersion":…}. A null `text` leaves
// the content out, as the service does for a chunk that only ends the reply.
QByteArray candidateChunk(const QString &text, const QString &finishReason, const QByteArray &usageJson,
                          const QString &modelVersion) {
    JsonText::ObjectWriter candidate;
    // Tests for null, not for empty: QString() omits the content, while an empty but non-null text
    // still produces a part.
    if (!text.isNull()) {
        const QByteArray parts =
            '[' + JsonText::ObjectWriter().raw(u"text", JsonText::string(text)).text() + ']';
        candidate.raw(
            u"content",
            JsonText::ObjectWriter().raw(u"parts", parts).raw(u"role", JsonText::string(u"model")).text());
    }
    // An empty reason is omitted, which marks a chunk that others will follow.
    if (!finishReason.isEmpty())
        candidate.raw(u"finishReason", JsonText::string(finishReason));
    candidate.raw(u"index", "0");
    if (finishReason == u"SAFETY")
        candidate.raw(u"safetyRatings", safetyRatings(QStringLiteral("HARM_CATEGORY_HARASSMENT")));
    if (finishReason == u"RECITATION")
        candidate.raw(
            u"citationMetadata",
            R"({"citationSources":[{"startIndex":0,"endIndex":120,"uri":"https://example.com/source"}]})");
    return JsonText::ObjectWriter()
        .raw(u"candidates", '[' + candidate.text() + ']')
        .raw(u"usageMetadata", usageJson)
        .raw(u"modelVersion", JsonText::string(modelVersion))
        .text();
}

// The request's failures the service reports before generating anything, or an empty text.
QString invalidContents(const QJsonValue &contents) {
    // Checks run in document order and the first failure is returned, with the zero-based
    // positions of the entry and part in its text. The caller sends that text as the message of a
    // 400 answer.
    if (!contents.isArray() || contents.toArray().isEmpty())
        return QStringLiteral("* GenerateContentRequest.contents: contents is not specified\n");
    const QJsonArray entries = contents.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        const QString role = entry.value(QStringLiteral("role")).toString();
        // A missing role is accepted. A role that is present but not a string reads as empty and
        // is refused.
        if (entry.contains(QStringLiteral("role")) && role != u"user" && role != u"model")
            return QStringLiteral("Please use a valid role: user, model.");
        // toArray() gives an empty array for a missing member and for one of another type, so both
        // end in the same message.
        const QJsonArray parts = entry.value(QStringLiteral("parts")).toArray();
        if (parts.isEmpty())
            return QStringLiteral(
                       "* GenerateContentRequest.contents[%1].parts: contents.parts must not be empty.\n")
                .arg(i);
        for (qsizetype p = 0; p < parts.size(); ++p) {
            // Only text parts pass; a part holding another kind of data has no text member and is
            // refused.
            const QJsonValue text = parts[p].toObject().value(QStringLiteral("text"));
            if (!text.isString() || text.toString().isEmpty())
                return QStringLiteral(
                           "* GenerateContentRequest.contents[%1].parts[%2].data: required oneof field "
                           "'data' must have one initialized field\n")
                    .arg(i)
                    .arg(p);
        }
    }
    return {};
}

// The service's error answer a mode ("http400", ...) stands for; none for other modes.
std::optional<JsonReply> httpModeError(const QString &mode) {
    static const QList<std::tuple<QString, int, QString, QString>> httpModes{
        {QStringLiteral("http400"), 400, QStringLiteral("Request contains an invalid argument."),
         QStringLiteral("INVALID_ARGUMENT")},
        {QStringLiteral("http403"), 403, QStringLiteral("The caller does not have permission"),
         QStringLiteral("PERMISSION_DENIED")},
        {QStringLiteral("http429"), 429, QStringLiteral("Resource has been exhausted (e.g. check quota)."),
         QStringLiteral("RESOURCE_EXHAUSTED")},
        {QStringLiteral("http500"), 500,
         QStringLiteral("An internal error has occurred. Please retry or report in "
                        "https://developers.generativeai.google/guide/troubleshooting"),
         QStringLiteral("INTERNAL")},
        {QStringLiteral("http503"), 503, QStringLiteral("The model is overloaded. Please try again later."),
         QStringLiteral("UNAVAILABLE")},
    };
    // The mode must match a name exactly. Anything else, http404 included, gives nullopt, and the
    // caller carries on as if no error had been chosen.
    for (const auto &[name, status, message, statusText] : httpModes) {
        if (mode == name)
            return GeminiService::googleError(status, message, statusText);
    }
    return std::nullopt;
}

// Page tokens are opaque to clients; here they carry the offset of the page they start.
QString pageToken(qsizetype offset) {
    // Offset 50 is encoded as b2Zmc2V0OjUw. The URL alphabet without padding lets the token go
    // into a query string unescaped.
    return QString::fromLatin1(("offset:" + QByteArray::number(offset))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<qsizetype> offsetOf(const QString &token) {
    // Without the abort option stray characters would be skipped, and a damaged token might still
    // decode to some offset.
    const auto decoded = QByteArray::fromBase64Encoding(
        token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !decoded.decoded.startsWith("offset:"))
        return std::nullopt;
    bool ok = false;
    // Seven is the length of the prefix "offset:". With nothing after it the conversion fails, so
    // the token is refused.
    const qsizetype offset = decoded.decoded.mid(7).toLongLong(&ok);
    // A negative offset would start the page before the first model. One beyond the end is
    // accepted and gives an empty page.
    if (!ok || offset < 0)
        return std::nullopt;
    return offset;
}

} // namespace

GeminiService::GeminiService(QString apiKey, const TestSwitches &switches)
    : m_apiKey(std::move(apiKey))
    , m_switches(switches) {}

// Wraps the fields as {"error":{"code":404,"message":…,"status":"NOT_FOUND"}} and also returns the
// status, so the HTTP code and the one in the body agree.
JsonReply GeminiService::googleError(int status, const QString &message, const QString &statusText) {
    const QByteArray error = JsonText::ObjectWriter()
                                 .raw(u"code", QByteArray::number(status))
                                 .raw(u"message", JsonText::string(message))
                                 .raw(u"status", JsonText::string(statusText))
                                 .text();
    return {status, JsonText::ObjectWriter().raw(u"error", error).text()};
}

// The key is accepted from the header only: a key in a URL ends up in logs. False when the
// request was answered with the service's error.
bool GeminiService::checkKey(const HttpRequest &request, HttpExchange *exchange) const {
    // A missing header and a wrong key are told apart: the first gives 403, the second 400. A
    // caller must stop when this returns false, because the exchange has already been answered.
    if (!request.hasHeader("x-goog-api-key")) {
        const JsonReply reply = googleError(
            403,
            QStringLiteral("Method doesn't allow unregistered callers (callers without established "
                           "identity). Please use API Key or other form of API consumer identity to call "
                           "this API."),
            QStringLiteral("PERMISSION_DENIED"));
        exchange->respondJson(reply.status, reply.body);
        return false;
    }
    if (QString::fromUtf8(request.header("x-goog-api-key")) != m_apiKey) {
        const JsonReply reply =
            googleError(400, QStringLiteral("API key not valid. Please pass a valid API key."),
                        QStringLiteral("INVALID_ARGUMENT"));
        exchange->respondJson(reply.status, reply.body);
        return false;
    }
    return true;
}

// A list set through the switches replaces the default one entirely, even if it is empty.
const QJsonArray &GeminiService::models() const {
    return m_switches.geminiModels ? *m_switches.geminiModels : ModelCatalogue::defaultModels();
}

// The retired names are checked first, so such a model is refused even if the list still offers
// it. For a listed model the first matching entry decides, and an entry without supported methods
// counts as not offering generation.
bool GeminiService::offersGenerateContent(const QString &model) const {
    if (m_switches.geminiRetiredModels.contains(model))
        return false;
    for (const QJsonValue entry : models()) {
        const QJsonObject listed = entry.toObject();
        if (ModelCatalogue::bareName(listed.value(QStringLiteral("name")).toString()) == model)
            return listed.value(QStringLiteral("supportedGenerationMethods"))
                .toArray()
                .contains(QStringLiteral("generateContent"));
    }
    return true; // a model this stand-in does not list: answered like any other
}

// The order of checks decides which error a faulty request gets: route, key, model, JSON syntax,
// contents, and last the switched mode. Each failure answers the exchange and returns, so exactly
// one answer is given.
void GeminiService::handle(const HttpRequest &request, const QString &path, HttpExchange *exchange) const {
    const auto fail = [exchange](const JsonReply &reply) { exchange->respondJson(reply.status, reply.body); };
    if (path == u"/v1beta/models" && request.method == "GET") {
        if (checkKey(request, exchange))
            listModels(request, exchange);
        return;
    }
    // The first group stops at a colon or slash, so /v1beta/models/abc:generateContent yields the
    // model abc and the method generateContent. Being static, the expression is compiled once.
    static const QRegularExpression route(
        QStringLiteral("^/v1beta/models/([^/:]+):(streamGenerateContent|generateContent)$"));
    const QRegularExpressionMatch match = route.match(path);
    // A known path with the wrong method ends here too, with the same 404 as an unknown path.
    if (!match.hasMatch() || request.method != "POST") {
        fail(
            googleError(404, QStringLiteral("Requested entity was not found."), QStringLiteral("NOT_FOUND")));
        return;
    }
    if (!checkKey(request, exchange))
        return;
    const QString model = match.captured(1);
    if (!offersGenerateContent(model)) {
        fail(googleError(
            404,
            QStringLiteral("models/%1 is not found for API version v1beta, or is not supported for "
                           "generateContent. Call ListModels to see the list of available models "
                           "and their supported methods.")
                .arg(model),
            QStringLiteral("NOT_FOUND")));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    // Covers both text that does not parse and valid JSON whose top level is not an object.
    if (!doc.isObject()) {
        fail(googleError(400,
                         QStringLiteral("Invalid JSON payload received. %1.").arg(parseError.errorString()),
                         QStringLiteral("INVALID_ARGUMENT")));
        return;
    }
    const QJsonValue contentsValue = doc.object().value(QStringLiteral("contents"));
    if (const QString invalid = invalidContents(contentsValue); !invalid.isEmpty()) {
        fail(googleError(400, invalid, QStringLiteral("INVALID_ARGUMENT")));
        return;
    }

    const QString mode = m_switches.geminiMode;
    // Placed after the checks of the request, so a malformed request gets its own error even if
    // the switches ask for http500.
    if (const std::optional<JsonReply> error = httpModeError(mode)) {
        fail(*error);
        return;
    }

    const QJsonArray contents = contentsValue.toArray();
    qsizetype promptCharacters = 0;
    // Counts the text of the whole conversation, the earlier model turns included, since the
    // prompt consists of all entries.
    for (const QJsonValue entry : contents) {
        for (const QJsonValue part : entry.toObject().value(QStringLiteral("parts")).toArray())
            promptCharacters += part.toObject().value(QStringLiteral("text")).toString().size();
    }
    const int promptTokens = tokensFor(promptCharacters);
    const QString reply = m_switches.geminiReply.isEmpty() ? offlineReply(contents) : m_switches.geminiReply;
    // The branches below that call addPiece(0) rely on at least one piece being there.
    const QStringList pieces = splitIntoChunks(reply, m_switches.geminiChunks);

    // The events of the answer, each a complete JSON value.
    QList<QByteArray> events;
    bool drop = false;
    qsizetype sent = 0;
    // The reply count is cumulative, as sent grows before usage() is computed. Two pieces of six
    // characters report 2 and then 3 tokens, the latter from 12 characters, and not 2 each.
    const auto addPiece = [&](qsizetype i, const QString &finishReason) {
        sent += pieces[i].size();
        events << candidateChunk(pieces[i], finishReason, usage(promptTokens, tokensFor(sent)), model);
    };
    // A blocked prompt produces one event without candidates and with no reply tokens, because
    // nothing was generated.
    if (mode == u"blocked") {
        events << JsonText::ObjectWriter()
                      .raw(u"promptFeedback",
                           JsonText::ObjectWriter()
                               .raw(u"blockReason", JsonText::string(u"SAFETY"))
                               .raw(u"safetyRatings",
                                    safetyRatings(QStringLiteral("HARM_CATEGORY_HARASSMENT")))
                               .text())
                      .raw(u"usageMetadata", usage(promptTokens, 0))
                      .raw(u"modelVersion", JsonText::string(model))
                      .text();
    } else if (mode == u"safety" || mode == u"recitation") {
        // Some text goes out first, then a chunk without content that carries only the reason. A
        // client therefore has to cope with a reply that is cut off after it began.
        addPiece(0, QString());
        events << candidateChunk(QString(),
                                 mode == u"safety" ? QStringLiteral("SAFETY") : QStringLiteral("RECITATION"),
                                 usage(promptTokens, tokensFor(sent)), model);
    } else if (mode == u"malformed") {
        addPiece(0, QString());
        // Broken on purpose, to show a client an event that arrives whole but does not parse.
        events << QByteArray("{not json");
    } else if (mode == u"drop") {
        // Only the first piece is sent, without a finish reason; the flag later replaces the
        // regular end of the stream with an abort.
        addPiece(0, QString());
        drop = true;
    } else {
        // Takes normal, stall and any mode not named above. Only the last piece carries STOP, so a
        // single piece is both first and last.
        for (qsizetype i = 0; i < pieces.size(); ++i)
            addPiece(i, i + 1 == pieces.size() ? QStringLiteral("STOP") : QString());
    }

    const bool streamed = match.captured(2) == u"streamGenerateContent";
    if (!streamed) {
        // generateContent answers once, with the whole reply in one candidate.
        if (mode == u"normal")
            exchange->respondJson(200, candidateChunk(reply, QStringLiteral("STOP"),
                                                      usage(promptTokens, tokensFor(reply.size())), model));
        else
            exchange->respondJson(200, events.last());
        return;
    }

    // Without alt=sse the same events are sent as the items of one JSON array, which is only
    // complete when the stream ends.
    const bool sse =
        QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("alt")) == u"sse";
    // Any setting other than lf gives CRLF, so a client's parser can be tried with both line
    // endings.
    const QByteArray lineEnd = m_switches.geminiLineEnding == u"lf" ? QByteArray("\n") : QByteArray("\r\n");
    QList<StreamStep> steps;
    for (qsizetype i = 0; i < events.size(); ++i) {
        int delay = i == 0 ? 0 : m_switches.geminiChunkDelayMs;
        // The stall replaces the usual delay before the second event only, so it shows just when
        // the reply has at least two pieces.
        if (i == 1 && mode == u"stall")
            delay = m_switches.geminiStallMs;
        // Server-sent events ("data: …" and a blank line), or the items of one JSON array.
        const QByteArray frame = sse ? "data: " + events[i] + lineEnd + lineEnd
                                     : (i == 0 ? QByteArray("[") : ',' + lineEnd) + events[i];
        steps << StreamStep{delay, StreamStep::Action::Write, frame};
    }
    // A dropped stream gets neither the closing bracket nor an End step, so the client sees it
    // break off in the middle.
    if (drop) {
        steps << StreamStep{m_switches.geminiChunkDelayMs, StreamStep::Action::Drop, {}};
    } else {
        if (!sse)
            steps << StreamStep{0, StreamStep::Action::Write, "]"};
        steps << StreamStep{0, StreamStep::Action::End, {}};
    }
    // Must come before play(), because the first event has no delay and is written during that
    // call.
    exchange->beginStream(200, sse ? "text/event-stream" : "application/json; charset=UTF-8");
    play(exchange, steps);
}

// Expects the key to have been checked by handle(). Its failures follow geminiListMode, which is
// separate from geminiMode, so listing can fail while generation works, and the other way round.
void GeminiService::listModels(const HttpRequest &request, HttpExchange *exchange) const {
    const auto fail = [exchange](const JsonReply &reply) { exchange->respondJson(reply.status, reply.body); };
    if (m_switches.geminiListMode == u"drop") {
        // Aborts before any status or header is sent, so the client gets no HTTP answer at all.
        exchange->abort();
        return;
    }
    if (const std::optional<JsonReply> error = httpModeError(m_switches.geminiListMode)) {
        fail(*error);
        return;
    }
    const QUrlQuery query(QString::fromUtf8(request.query));
    int pageSize = m_switches.geminiModelsPageSize;
    if (query.hasQueryItem(QStringLiteral("pageSize"))) {
        bool ok = false;
        const int asked = query.queryItemValue(QStringLiteral("pageSize")).toInt(&ok);
        // Text that is not a number, an empty value and a negative number are all refused, not
        // replaced by the default.
        if (!ok || asked < 0) {
            fail(googleError(400, QStringLiteral("Invalid value for pageSize."),
                             QStringLiteral("INVALID_ARGUMENT")));
            return;
        }
        // Larger requests are cut to the limit without an error: 5000 gives pages of 1000.
        if (asked > 0)
            pageSize = std::min(asked, 1000); // 0 asks for the default
    }
    qsizetype offset = 0;
    // Fully decoded so that a token the client percent-encoded still matches. Without a token the
    // result is empty and the list starts at the beginning.
    const QString token = query.queryItemValue(QStringLiteral("pageToken"), QUrl::FullyDecoded);
    if (!token.isEmpty()) {
        const std::optional<qsizetype> start = offsetOf(token);
        if (!start) {
            fail(googleError(400, QStringLiteral("Invalid page token."), QStringLiteral("INVALID_ARGUMENT")));
            return;
        }
        offset = *start;
    }
    const QJsonArray &all = models();
    QByteArray page = "[";
    // The upper bound is clipped to the list. Five models in pages of two start at 0, 2 and 4, and
    // the last page holds one model.
    for (qsizetype i = offset; i < std::min(all.size(), offset + pageSize); ++i)
        page += (i > offset ? "," : "") + JsonText::compact(all.at(i));
    page += ']';
    JsonText::ObjectWriter body;
    body.raw(u"models", page);
    // A token is given only if models remain. In that example the page at 4 compares 6 with 5 and
    // omits it, which tells the client to stop asking.
    if (offset + pageSize < all.size())
        body.raw(u"nextPageToken", JsonText::string(pageToken(offset + pageSize)));
    exchange->respondJson(200, body.text());
}
