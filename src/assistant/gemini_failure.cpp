/*
 * Turns a failure's code and HTTP status into one sentence for the user. The first matching test
 * wins, so the order carries meaning: ready-made messages, then error statuses, then codes of a
 * failed transfer, and at the end whatever is left.
 */
#include "assistant/gemini_failure.h"

#include <QCoreApplication>

namespace {
QString tr(const char *text) {
    return QCoreApplication::translate("ConversationNotifier", text);
}
} // namespace

namespace GeminiFailure {

QString inPlainWords(const Failure &failure) {
    const QString &code = failure.code;
    // Tested first because these can carry a status such as 404, which the range tests below would
    // turn into a general sentence.
    if (code == QLatin1String(modelNotOffered) || code == QLatin1String(modelListFailed) ||
        code == QLatin1String(noReplacementModel))
        return failure.message;
    if (failure.httpStatus == 429 || code == QLatin1String("RESOURCE_EXHAUSTED"))
        return tr("The assistant is receiving too many requests right now. Wait a moment, then retry.");
    if (failure.httpStatus == 401 || failure.httpStatus == 403 || code == QLatin1String("no_api_key"))
        return tr("The assistant refused the request: its access key is missing or not accepted.");
    // Error statuses come before the transfer codes: a "timeout" with status 503 ends here.
    if (failure.httpStatus >= 500)
        return tr("The assistant's service is having trouble right now.");
    if (failure.httpStatus >= 400)
        return tr("The assistant could not accept this request.");
    if (code == QLatin1String("timeout"))
        return tr("The assistant stopped answering before the reply was complete.");
    // With status 0 no answer had begun; "network" with status 200 falls through to the lost
    // connection below.
    if (code == QLatin1String("network") && failure.httpStatus == 0)
        return tr("The assistant could not be reached. Check the internet connection.");
    if (code == QLatin1String("network") || code == QLatin1String("truncated"))
        return tr("The connection was lost before the reply was complete.");
    // The transport's own failures say what happened on the way; they are never the model's
    // answer.
    if (code == QLatin1String("redirect") || (failure.httpStatus >= 300 && failure.httpStatus < 400))
        return tr("The assistant could not be reached: the service answered with a redirect, which is not "
                  "followed.");
    // The range leaves out 200 itself, so status 200 with another code, such as a finish reason,
    // reaches the last line.
    if (code == QLatin1String("malformed") || code == QLatin1String("empty") ||
        code == QLatin1String("too_large") || (failure.httpStatus > 200 && failure.httpStatus < 300))
        return tr("The assistant sent a reply that could not be read.");
    // Takes the remaining codes without a status, for example "insecure_url".
    if (failure.httpStatus == 0)
        return tr("The assistant could not be reached.");
    // Left: a reply the model stopped or the service blocked (finish or block reasons).
    return tr("The assistant declined to answer this question.");
}

} // namespace GeminiFailure
