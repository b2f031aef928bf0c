#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Offer logos, decoded from the backend's base64 text at most once per distinct text for the
// whole run and shared by every card that shows it. Cards get a short image source
// ("image://offerlogo/<kind>/<hash of the text>") instead of carrying the text in bindings.
//
// Decoding rules: a deposit logo is the text after its last "," (so a data URL and bare base64
// both work); a credit-card picture is the whole text, which must be bare base64. Text that is
// not base64, or bytes that are not an image, give a null image: the card shows its error icon.
class OfferLogoCache {
public:
    enum class Kind { Deposit, Credit };

    static OfferLogoCache &instance();

    // The image source of `text` decoded by the rule of `kind`; remembers the text so the image
    // provider can decode it later. An empty text gives an empty source.
    [[nodiscard]] QString sourceFor(Kind kind, const QString &text);
    // The image of `id` (the part of a source after "image://offerlogo/"): decoded on first
    // request, then from the cache. Null for an unknown id or text that does not decode.
    [[nodiscard]] QImage image(const QString &id);

    // How many texts were decoded so far.
    [[nodiscard]] int decodeCount() const;
    // How many distinct texts cards have asked for.
    [[nodiscard]] int knownCount() const;

    // The image bytes of `text` by the rule of `kind`; empty when it is not valid base64.
    [[nodiscard]] static QByteArray logoBytes(Kind kind, const QString &text);

private:
    OfferLogoCache() = default;

    mutable QMutex m_mutex;
    QHash<QString, QString> m_texts; // id -> text
    QHash<QString, QImage> m_images; // id -> decoded image (null when it failed)
    int m_decodes = 0;
};

// The image provider of "image://offerlogo/...", serving OfferLogoCache.
class OfferLogoProvider : public QQuickImageProvider {
public:
    OfferLogoProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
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
