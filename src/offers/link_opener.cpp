#include "offers/link_opener.h"

#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/singleton_source.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>

LinkOpener::LinkOpener(ErrorReporter *errors, QObject *parent)
    : QObject(parent)
    , m_errors(errors) {}

namespace {
// Characters a reader cannot see or tell apart from others in an address: controls, format
// characters (bidirectional controls, zero-width joiners, the byte order mark, tags), every
// space and separator, unassigned and private code points, and the few letters and marks that
// draw nothing (Hangul fillers, the braille blank, variation selectors, ...).
bool isInvisible(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || c == 0x180E ||
           c == 0x2800 || c == 0x3164 || c == 0xFFA0 || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// `text` with every invisible character written as the percent-encoding of its UTF-8 bytes.
QString escapeInvisible(const QString &text) {
    QString out;
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        if (!isInvisible(char32_t(c))) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            continue;
        }
        const QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1).toUtf8();
        for (const char byte : utf8)
            out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}
} // namespace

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
    // A user name or password in an offer's link is refused: "https://good-bank.example@evil.test"
    // reads as the bank and opens another host, and credentials have no business in an offer.
    if (!url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    return url;
}

QString LinkOpener::displayText(const QString &link) {
    const std::optional<QUrl> url = openableUrl(link);
    if (!url)
        return escapeInvisible(link);
    // Read back from the encoded form, so what shows is what the browser receives.
    return escapeInvisible(QUrl::fromEncoded(url->toEncoded(), QUrl::StrictMode).toDisplayString());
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
    if (!QDesktopServices::openUrl(*url)) {
        qCWarning(lcUi).noquote() << "the system could not open an offer link to" << url->host();
        // After the confirmation has closed, so that it can come back saying so.
        QMetaObject::invokeMethod(
            this, [this, link] { emit openFailed(link); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void LinkOpener::copy(const QString &link) {
    const std::optional<QUrl> url = openableUrl(link);
    if (!url)
        return;
    QGuiApplication::clipboard()->setText(url->toString(QUrl::FullyEncoded));
    if (m_errors)
        m_errors->notify(copiedNotice());
}

QString LinkOpener::copiedNotice() {
    return tr("The link was copied.");
}

QFont LinkOpener::linkFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}
