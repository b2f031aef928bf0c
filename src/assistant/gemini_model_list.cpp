/*
 * Walks the service's paged model list and ends with the whole list or a single failure. fetch
 * starts fetchPage with an empty Progress; each answer goes through parsePage, is added to the
 * Progress and either ends the walk or starts fetchPage again with the next token. Progress
 * travels inside the response handlers, so two walks at once share no counts or tokens. When a
 * later page fails, the models read before it are dropped.
 */
#include "assistant/gemini_model_list.h"

#include "core/http_service.h"
#include "core/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSet>
#include <QUrlQuery>

namespace GeminiModelList {
namespace {

// The status is fixed at 200 because fetchPage parses a body only after a successful answer.
// `what` completes the sentence after the colon.
Failure malformed(const QString &what) {
    return Failure{
        QStringLiteral("The assistant's service sent a model list that could not be read: %1.").arg(what),
        QStringLiteral("malformed"), 200};
}

QUrl pageUrl(const QUrl &baseUrl, const QString &pageToken) {
    QUrl url = baseUrl;
    QString path = url.path();
    // Avoids a double slash: a base path of "/api/" becomes "/api/v1beta/models".
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1beta/models"));
    if (!pageToken.isEmpty()) {
        QUrlQuery query;
        // QUrlQuery leaves a plus sign as it is, and servers may read that as a space, so the
        // token is encoded first: "a+b" goes out as "a%2Bb".
        query.addQueryItem(QStringLiteral("pageToken"),
                           QString::fromLatin1(QUrl::toPercentEncoding(pageToken)));
        url.setQuery(query);
    } else {
        // Drops a query the base address may carry, as the other branch does by overwriting it.
        url.setQuery(QString());
    }
    return url;
}

// What the pages read so far hold, carried from one page's request to the next.
struct Progress {
    Models models;
    QSet<QString> tokens; // page tokens already followed
    int pages = 0;
};

void fetchPage(HttpService &http, const QUrl &baseUrl, const QString &apiKey, QObject *context,
               const QString &pageToken, Progress progress,
               std::function<void(const Result<Models> &)> done) {
    QNetworkRequest request(pageUrl(baseUrl, pageToken));
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    request.setRawHeader("Accept", "application/json");
    qCDebug(lcAssistant) << "listing the models:" << HttpService::loggable(request.url()) << "page"
                         << progress.pages + 1;
    // The handler holds `http` by reference, so the service must still exist when the answer
    // arrives. It is mutable because it moves its progress and `done` on into the next request.
    http.send(request, "GET", {}, pageDeadlineMs, maxPageBytes, context,
              [&http, baseUrl, apiKey, context, progress = std::move(progress),
               done = std::move(done)](const HttpResponse &response) mutable {
                  if (!response.isSuccess()) {
                      Failure failure = HttpService::failureFrom(response);
                      failure.message.replace(apiKey, QStringLiteral("[hidden]"));
                      done(failure);
                      return;
                  }
                  Result<Page> page = parsePage(response.body);
                  if (!page.ok()) {
                      done(page.failure());
                      return;
                  }
                  // Pages are appended in the order they come, which chooseReplacement relies on
                  // to settle full ties.
                  progress.models += page.value().models;
                  ++progress.pages;
                  const QString next = page.value().nextPageToken;
                  // Tested before the limits, so a list of exactly maxPages pages still succeeds.
                  if (next.isEmpty()) {
                      done(progress.models);
                      return;
                  }
                  // Stops a circle: if page 1 hands out A, page 2 B and page 3 A again, the walk
                  // fails after page 3.
                  if (progress.tokens.contains(next)) {
                      done(malformed(QStringLiteral("a page token came twice")));
                      return;
                  }
                  if (progress.pages >= maxPages) {
                      done(malformed(QStringLiteral("more than %1 pages").arg(maxPages)));
                      return;
                  }
                  // The token must be recorded before the progress is moved away.
                  progress.tokens.insert(next);
                  fetchPage(http, baseUrl, apiKey, context, next, std::move(progress), std::move(done));
              });
}

} // namespace

Result<Page> parsePage(const QByteArray &body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Covers broken JSON and an empty body too, since both leave a document that is not an object.
    if (!doc.isObject())
        return malformed(QStringLiteral("not a JSON object"));
    const QJsonObject object = doc.object();
    const QJsonValue models = object.value(QStringLiteral("models"));
    const QJsonValue token = object.value(QStringLiteral("nextPageToken"));
    // An empty page may leave "models" out.
    if (!(models.isArray() || models.isUndefined()) || !(token.isString() || token.isUndefined()))
        return malformed(QStringLiteral("unexpected members"));
    Page page;
    page.nextPageToken = token.toString();
    for (const QJsonValue item : models.toArray()) {
        // An entry that is not an object turns into an empty one and fails the name test, which
        // rejects the whole page.
        const QJsonObject model = item.toObject();
        const QJsonValue name = model.value(QStringLiteral("name"));
        if (!name.isString())
            return malformed(QStringLiteral("a model without a name"));
        GeminiListedModel listed;
        listed.name = name.toString();
        // A missing or mistyped display name or method list counts as empty and does not fail the
        // page.
        listed.displayName = model.value(QStringLiteral("displayName")).toString();
        for (const QJsonValue method : model.value(QStringLiteral("supportedGenerationMethods")).toArray())
            listed.methods << method.toString();
        page.models << listed;
    }
    return page;
}

void fetch(HttpService &http, const QUrl &baseUrl, const QString &apiKey, QObject *context,
           std::function<void(const Result<Models> &)> done) {
    fetchPage(http, baseUrl, apiKey, context, QString(), Progress(), std::move(done));
}

} // namespace GeminiModelList
