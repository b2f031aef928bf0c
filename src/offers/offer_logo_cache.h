#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Offer logos, decoded from the backend's base64 text at their display size and shared by every
// card that shows them. Cards get a short image source ("image://offerlogo/<kind>/<hash of the
// text>") instead of carrying the text in bindings.
//
// Decoding rules: a deposit logo is the text after its last "," (so a data URL and bare base64
// both work); a credit-card picture is the whole text, which must be bare base64. Text that is
// not base64, bytes that are not an image, and a text longer than maxTextBytes give no image:
// the card shows its error icon ("Logo unavailable").
//
// Memory is bounded: an image is decoded straight to at most maxSide x maxSide device pixels
// (never larger than the card asks for, never enlarged), and the decoded images live in a cache
// of at most maxCacheBytes, least recently used first out. A logo pushed out is decoded again
// when a card shows it again.
class OfferLogoCache {
public:
    enum class Kind { Deposit, Credit };

    // Longest logo text decoded; a longer one is unavailable.
    static constexpr qsizetype maxTextBytes = 1024 * 1024;
    // Largest side of a decoded logo, in device pixels.
    static constexpr int maxSide = 96;
    // What the decoded logos may take together.
    static constexpr qint64 maxCacheBytes = 16 * 1024 * 1024;

    static OfferLogoCache &instance();

    // The image source of `text` decoded by the rule of `kind`; remembers the text so the image
    // provider can decode it later. An empty text, or one longer than maxTextBytes, gives an empty
    // source (the card shows "Logo unavailable").
    [[nodiscard]] QString sourceFor(Kind kind, const QString &text);
    // The image of `id` (the part of a source after "image://offerlogo/") fitted into
    // `requestedSize` (clamped to maxSide; invalid: maxSide): from the cache, or decoded now.
    // Null for an unknown id or text that does not decode. Safe from any thread; the decoding
    // itself runs on the caller's thread without holding the cache.
    [[nodiscard]] QImage image(const QString &id, QSize requestedSize = {});

    // How many times a text was decoded so far.
    [[nodiscard]] int decodeCount() const;
    // How many distinct texts cards have asked for.
    [[nodiscard]] int knownCount() const;
    // What the decoded logos in the cache take now, in bytes.
    [[nodiscard]] qint64 cachedBytes() const;

    // The image bytes of `text` by the rule of `kind`; empty when it is not valid base64.
    [[nodiscard]] static QByteArray logoBytes(Kind kind, const QString &text);
    // The size an image of `original` size is decoded at for a card that asks for `requested`:
    // the aspect ratio kept, within `requested` and maxSide, never larger than `original`.
    [[nodiscard]] static QSize decodeSize(QSize original, QSize requested);
    // Decodes `bytes` at decodeSize(); a null image when they are not an image.
    [[nodiscard]] static QImage decode(const QByteArray &bytes, QSize requested);

private:
    OfferLogoCache();

    mutable QMutex m_mutex;
    QHash<QString, QString> m_texts;  // id -> text
    QCache<QString, QImage> m_images; // "<id>@<w>x<h>" -> decoded image (null when it failed)
    int m_decodes = 0;
};

// The image provider of "image://offerlogo/...": decodes on its own worker threads, so a large
// logo never holds up the window, and serves OfferLogoCache.
class OfferLogoProvider : public QQuickAsyncImageProvider {
public:
    OfferLogoProvider();
    ~OfferLogoProvider() override;
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QThreadPool m_pool;
};

// The QML side of the logos (`OfferLogos`): made once per engine, it installs the
// "offerlogo" image provider on that engine, so any engine that shows a card can serve logos.
class OfferLogos : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True once the provider is installed; cards bind their image source behind it.
    Q_PROPERTY(bool ready READ ready CONSTANT)
    // Logos decoded so far in this run.
    Q_PROPERTY(int decodeCount READ decodeCount)
public:
    // Installs the image provider on `engine` unless it has one.
    explicit OfferLogos(QQmlEngine *engine, QObject *parent = nullptr);
    static OfferLogos *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] bool ready() const { return true; }
    [[nodiscard]] int decodeCount() const { return OfferLogoCache::instance().decodeCount(); }
};
