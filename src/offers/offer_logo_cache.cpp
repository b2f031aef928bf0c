#include "offers/offer_logo_cache.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QQmlEngine>

namespace {
const QString kProviderId = QStringLiteral("offerlogo");

QString kindName(OfferLogoCache::Kind kind) {
    return kind == OfferLogoCache::Kind::Deposit ? QStringLiteral("deposit") : QStringLiteral("credit");
}
} // namespace

OfferLogoCache &OfferLogoCache::instance() {
    static OfferLogoCache cache;
    return cache;
}

QString OfferLogoCache::sourceFor(Kind kind, const QString &text) {
    if (text.isEmpty())
        return {};
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString id = kindName(kind) + QLatin1Char('/') + QString::fromLatin1(hash);
    QMutexLocker lock(&m_mutex);
    if (!m_texts.contains(id))
        m_texts.insert(id, text);
    return QStringLiteral("image://") + kProviderId + QLatin1Char('/') + id;
}

QByteArray OfferLogoCache::logoBytes(Kind kind, const QString &text) {
    QStringView base64 = text;
    if (kind == Kind::Deposit) {
        const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
        if (comma >= 0)
            base64 = base64.mid(comma + 1);
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64.isEmpty())
        return {};
    // Latin-1 turns characters beyond it into '?', which the strict decoder refuses.
    return *decoded;
}

QImage OfferLogoCache::image(const QString &id) {
    QMutexLocker lock(&m_mutex);
    if (const auto it = m_images.constFind(id); it != m_images.cend())
        return *it;
    const auto text = m_texts.constFind(id);
    if (text == m_texts.cend())
        return {};
    const Kind kind = id.startsWith(QLatin1String("deposit/")) ? Kind::Deposit : Kind::Credit;
    ++m_decodes;
    QImage decoded;
    const QByteArray bytes = logoBytes(kind, *text);
    if (!bytes.isEmpty())
        decoded.loadFromData(bytes);
    m_images.insert(id, decoded);
    return decoded;
}

int OfferLogoCache::decodeCount() const {
    QMutexLocker lock(&m_mutex);
    return m_decodes;
}

int OfferLogoCache::knownCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_texts.size());
}

OfferLogoProvider::OfferLogoProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage OfferLogoProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image = OfferLogoCache::instance().image(id);
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = image.size();
    return image;
}

OfferLogos::OfferLogos(QQmlEngine *engine, QObject *parent)
    : QObject(parent) {
    if (engine && !engine->imageProvider(kProviderId))
        engine->addImageProvider(kProviderId, new OfferLogoProvider);
}

OfferLogos *OfferLogos::create(QQmlEngine *engine, QJSEngine *) {
    return new OfferLogos(engine);
}
