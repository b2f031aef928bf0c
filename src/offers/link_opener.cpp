#include "offers/link_opener.h"

#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/singleton_source.h"

#include <QDesktopServices>
#include <QFontDatabase>

LinkOpener::LinkOpener(ErrorReporter *errors, QObject *parent)
    : QObject(parent)
    , m_errors(errors) {}

LinkOpener *LinkOpener::create(QQmlEngine *, QJSEngine *) {
    return new LinkOpener(SingletonSource<ErrorReporter>::current());
}

std::optional<QUrl> LinkOpener::openableUrl(const QString &link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString LinkOpener::refusedNotice() {
    return tr("This offer's link cannot be opened");
}

bool LinkOpener::open(const QString &link) {
    const std::optional<QUrl> url = openableUrl(link);
    if (!url) {
        const QString detail = QStringLiteral("refused to open an offer link that is not an http(s) URL");
        if (m_errors)
            m_errors->report(lcUi(), detail, refusedNotice());
        else
            qCWarning(lcUi).noquote() << detail;
        return false;
    }
    QDesktopServices::openUrl(*url);
    return true;
}

QFont LinkOpener::linkFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}
