#include "offers/offer_logo_cache.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QThread>

#include <algorithm>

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

OfferLogoCache::OfferLogoCache() {
    m_images.setMaxCost(maxCacheBytes);
}

QString OfferLogoCache::sourceFor(Kind kind, const QString &text) {
    if (text.isEmpty() || text.size() > maxTextBytes)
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

QSize OfferLogoCache::decodeSize(QSize original, QSize requested) {
    if (original.isEmpty())
        return {};
    QSize box(maxSide, maxSide);
    if (requested.width() > 0)
        box.setWidth(std::min(box.width(), requested.width()));
    if (requested.height() > 0)
        box.setHeight(std::min(box.height(), requested.height()));
    if (original.width() <= box.width() && original.height() <= box.height())
        return original;
    return original.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage OfferLogoCache::decode(const QByteArray &bytes, QSize requested) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (original.isValid()) {
        // Read straight at the display size: a 4096 x 4096 logo never lives at full size for
        // longer than its own decoding.
        reader.setScaledSize(decodeSize(original, requested));
        return reader.read();
    }
    // A format that cannot tell its size before reading: read it whole, then scale.
    const QImage whole = reader.read();
    const QSize size = decodeSize(whole.size(), requested);
    return whole.isNull() || size == whole.size() ? whole : whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage OfferLogoCache::image(const QString &id, QSize requestedSize) {
    const QSize box = decodeSize(QSize(maxSide, maxSide), requestedSize);
    const QString key = id + QLatin1Char('@') + QString::number(box.width()) + QLatin1Char('x') +
                        QString::number(box.height());
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        if (const QImage *cached = m_images.object(key))
            return *cached;
        const auto found = m_texts.constFind(id);
        if (found == m_texts.cend())
            return {};
        text = *found;
        ++m_decodes;
    }
    const Kind kind = id.startsWith(QLatin1String("deposit/")) ? Kind::Deposit : Kind::Credit;
    const QImage decoded = decode(logoBytes(kind, text), box);
    QMutexLocker lock(&m_mutex);
    m_images.insert(key, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes()));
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

qint64 OfferLogoCache::cachedBytes() const {
    QMutexLocker lock(&m_mutex);
    return m_images.totalCost();
}

namespace {
// One logo asked for by a card, decoded on the provider's pool. A card that goes away before its
// turn cancels it, and nothing is decoded for it. `finished` is emitted from the response's own
// thread once the decoding is done, never before the engine has connected to it.
class LogoResponse : public QQuickImageResponse {
public:
    LogoResponse(QString id, QSize requestedSize, QThreadPool &pool)
        : m_id(std::move(id))
        , m_requestedSize(requestedSize) {
        // The engine deletes a response only after its finished(): `this` outlives the job.
        pool.start([this] {
            if (!m_cancelled.loadAcquire())
                m_image = OfferLogoCache::instance().image(m_id, m_requestedSize);
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
        });
    }

    void cancel() override { m_cancelled.storeRelease(1); }

    QQuickTextureFactory *textureFactory() const override {
        return m_image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        return m_image.isNull() ? QStringLiteral("Logo unavailable") : QString();
    }

private:
    const QString m_id;
    const QSize m_requestedSize;
    QImage m_image;
    QAtomicInt m_cancelled;
};
} // namespace

OfferLogoProvider::OfferLogoProvider() {
    // Leave a core to the window.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
}

OfferLogoProvider::~OfferLogoProvider() {
    m_pool.clear();
    m_pool.waitForDone();
}

QQuickImageResponse *OfferLogoProvider::requestImageResponse(const QString &id, const QSize &requestedSize) {
    return new LogoResponse(id, requestedSize, m_pool);
}

OfferLogos::OfferLogos(QQmlEngine *engine, QObject *parent)
    : QObject(parent) {
    if (engine && !engine->imageProvider(kProviderId))
        engine->addImageProvider(kProviderId, new OfferLogoProvider);
}

OfferLogos *OfferLogos::create(QQmlEngine *engine, QJSEngine *) {
    return new OfferLogos(engine);
}
