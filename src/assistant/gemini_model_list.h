#pragma once

#include "assistant/gemini_model_choice.h"
#include "core/result.h"

#include <QByteArray>
#include <QUrl>

#include <functional>

class HttpService;
class QObject;

// The service's list of models: GET {base}/v1beta/models with the key in the x-goog-api-key
// header, page after page while the answer carries a nextPageToken (sent back as pageToken).
// Each page has a deadline and a size limit, and a list longer than maxPages pages, or one that
// hands out a page token twice, fails.
namespace GeminiModelList {

using Models = QList<GeminiListedModel>;

inline constexpr int maxPages = 20;
inline constexpr int pageDeadlineMs = 30000;
inline constexpr qint64 maxPageBytes = 2 * 1024 * 1024;

// One page, {"models": [...], "nextPageToken": "..."}: its models and the token of the next page
// (empty on the last one). A failure (code "malformed") when the body is not of that shape.
struct Page {
    Models models;
    QString nextPageToken;
};
[[nodiscard]] Result<Page> parsePage(const QByteArray &body);

// Reads the whole list and hands it to `done` (not called when `context` died first).
void fetch(HttpService &http, const QUrl &baseUrl, const QString &apiKey, QObject *context,
           std::function<void(const Result<Models> &)> done);

} // namespace GeminiModelList
