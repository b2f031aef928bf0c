#include "offers/bar_chart_model.h"
#include "offers/link_opener.h"
#include "offers/offer_card_data.h"
#include "offers/offer_list_model.h"
#include "offers/offer_logo_cache.h"
#include "offers/supabase_credit.h"
#include "offers/supabase_deposit.h"

#include <QBuffer>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QtTest>

namespace {
QString pngBase64(QColor colour) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString pngBase64(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString idOf(const QString &source) {
    return source.mid(QStringLiteral("image://offerlogo/").size());
}

OfferChartValue bar(double y) {
    return {Qt::red, Qt::blue, QStringLiteral("tip %1").arg(y), y};
}
} // namespace

class TstOfferCards : public QObject {
    Q_OBJECT
private slots:
    void depositTitleStopsAtTheFirstDash_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("product and details") << "Prime Savings - 12 months - online"
                                             << "Prime Savings";
        QTest::newRow("no dash") << "Prime Savings"
                                 << "Prime Savings";
        QTest::newRow("hyphen inside a word") << "High-Yield Savings"
                                              << "High-Yield Savings";
        QTest::newRow("dash first") << "- Bonus"
                                    << "";
    }
    void depositTitleStopsAtTheFirstDash() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(depositCardTitle(name), title);
    }

    void cardsComposeTheirTexts() {
        SupabaseDeposit deposit;
        deposit.id = QStringLiteral("d1");
        deposit.offerName = QStringLiteral("Prime Savings - online only");
        deposit.bankName = QStringLiteral("Oakmont Bank");
        deposit.offerAPY = 4.26;
        deposit.website = QStringLiteral("https://oakmont.example/prime");
        OfferCardData card = offerCardData(deposit);
        QCOMPARE(card.title, QStringLiteral("Prime Savings"));
        QCOMPARE(card.subtitle, QStringLiteral("Oakmont Bank"));
        QCOMPARE(card.figureText, QStringLiteral("4.3%"));
        QCOMPARE(card.tooltip, deposit.offerName);
        QCOMPARE(card.link, deposit.website);
        deposit.offerAPY.reset();
        QCOMPARE(offerCardData(deposit).figureText, QStringLiteral("0.0%"));

        SupabaseCredit credit;
        credit.id = QStringLiteral("c1");
        credit.name = QStringLiteral("Harborline Cash Rewards Visa");
        credit.introBonus = QStringLiteral("$200 after $500 spend");
        credit.estimatedEarning = 349.6;
        credit.link = QStringLiteral("https://harborline.example/cash");
        card = offerCardData(credit);
        QCOMPARE(card.title, credit.name);
        QCOMPARE(card.subtitle, credit.introBonus);
        QCOMPARE(card.figureText, QStringLiteral("$350"));
        QCOMPARE(card.tooltip, credit.name);
    }

    void logosDecodeByEachCardsRule_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decodes");
        const QString png = pngBase64(Qt::green);
        const auto deposit = int(OfferLogoCache::Kind::Deposit);
        const auto credit = int(OfferLogoCache::Kind::Credit);
        QTest::newRow("deposit data URL") << deposit << ("data:image/png;base64," + png) << true;
        QTest::newRow("deposit bare base64") << deposit << png << true;
        QTest::newRow("credit bare base64") << credit << png << true;
        QTest::newRow("credit data URL") << credit << ("data:image/png;base64," + png) << false;
        QTest::newRow("not base64") << deposit << "data:image/png;base64,%%%not base64%%%" << false;
        QTest::newRow("not an image")
            << credit << QString::fromLatin1(QByteArray("plain words").toBase64()) << false;
        QTest::newRow("nothing after the comma") << deposit << "data:image/png;base64," << false;
    }
    void logosDecodeByEachCardsRule() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, decodes);
        OfferLogoCache &cache = OfferLogoCache::instance();
        const QString source = cache.sourceFor(OfferLogoCache::Kind(kind), text);
        QVERIFY(source.startsWith(QLatin1String("image://offerlogo/")));
        QCOMPARE(!cache.image(idOf(source)).isNull(), decodes);
    }

    void aLogoTextIsDecodedOnce() {
        OfferLogoCache &cache = OfferLogoCache::instance();
        const QString text = QStringLiteral("data:image/png;base64,") + pngBase64(Qt::magenta);
        const int before = cache.decodeCount();
        const QString a = cache.sourceFor(OfferLogoCache::Kind::Deposit, text);
        const QString b = cache.sourceFor(OfferLogoCache::Kind::Deposit, QString(text)); // equal copy
        QCOMPARE(a, b);
        QVERIFY(a != cache.sourceFor(OfferLogoCache::Kind::Credit, text)); // another rule, another image
        QCOMPARE(cache.image(idOf(a)).pixelColor(0, 0), QColor(Qt::magenta));
        QVERIFY(!cache.image(idOf(b)).isNull());
        QCOMPARE(cache.decodeCount(), before + 1);
        QVERIFY(cache.sourceFor(OfferLogoCache::Kind::Deposit, QString()).isEmpty());
        QVERIFY(cache.image(QStringLiteral("deposit/unknown")).isNull());
    }

    // A logo is decoded at the size the card shows it, never above 96 device pixels, and never
    // enlarged.
    void logosAreDecodedAtTheirDisplaySize_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("huge, card of 36") << QSize(4096, 4096) << QSize(36, 36) << QSize(36, 36);
        QTest::newRow("huge, card of 36 at pixel ratio 2")
            << QSize(4096, 4096) << QSize(72, 72) << QSize(72, 72);
        QTest::newRow("wide keeps its shape") << QSize(4096, 1024) << QSize(72, 72) << QSize(72, 18);
        QTest::newRow("no size asked") << QSize(4096, 4096) << QSize() << QSize(96, 96);
        QTest::newRow("more than the bound asked") << QSize(4096, 2048) << QSize(400, 400) << QSize(96, 48);
        QTest::newRow("small is not enlarged") << QSize(20, 10) << QSize(36, 36) << QSize(20, 10);
    }
    void logosAreDecodedAtTheirDisplaySize() {
        QFETCH(QSize, original);
        QFETCH(QSize, requested);
        QFETCH(QSize, decoded);
        OfferLogoCache &cache = OfferLogoCache::instance();
        const QString source = cache.sourceFor(OfferLogoCache::Kind::Credit,
                                               pngBase64(original, QColor(original.width() % 256, 7, 9)));
        const QImage image = cache.image(idOf(source), requested);
        QCOMPARE(image.size(), decoded);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2),
                 QColor(original.width() % 256, 7, 9));
    }

    // Cards get their logos from the provider on its own threads, at the size they ask for.
    void theProviderDecodesOffTheWindowsThread() {
        OfferLogoProvider provider;
        QCOMPARE(provider.imageType(), QQmlImageProviderBase::ImageResponse);
        const QString source = OfferLogoCache::instance().sourceFor(
            OfferLogoCache::Kind::Deposit, pngBase64(QSize(2048, 2048), Qt::darkCyan));
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(idOf(source), QSize(36, 36)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY(texture);
        QCOMPARE(texture->image().size(), QSize(36, 36));
        QVERIFY(response->errorString().isEmpty());

        // A text that is not an image ends as an error: the card shows "Logo unavailable".
        const QString broken = OfferLogoCache::instance().sourceFor(
            OfferLogoCache::Kind::Credit, QString::fromLatin1(QByteArray("not an image").toBase64()));
        std::unique_ptr<QQuickImageResponse> failed(
            provider.requestImageResponse(idOf(broken), QSize(36, 36)));
        QSignalSpy failedFinished(failed.get(), &QQuickImageResponse::finished);
        QVERIFY(failedFinished.count() == 1 || failedFinished.wait(10000));
        QVERIFY(!failed->textureFactory());
        QVERIFY(!failed->errorString().isEmpty());
    }

    // However many distinct logos pass by, the decoded ones stay within the cache's bound.
    void theLogoCacheIsBounded() {
        OfferLogoCache &cache = OfferLogoCache::instance();
        for (int i = 0; i < 600; ++i) {
            const QString source = cache.sourceFor(
                OfferLogoCache::Kind::Credit, pngBase64(QSize(120, 120), QColor::fromRgb(QRgb(0x10000 + i))));
            QCOMPARE(cache.image(idOf(source)).size(), QSize(96, 96));
        }
        QVERIFY2(cache.cachedBytes() <= OfferLogoCache::maxCacheBytes,
                 qPrintable(QString::number(cache.cachedBytes())));
        QVERIFY(cache.cachedBytes() > OfferLogoCache::maxCacheBytes / 2);
    }

    // A logo text over 1 MB is not decoded at all: its card alone shows "Logo unavailable".
    void aLogoTextOverOneMegabyteIsUnavailable() {
        OfferLogoCache &cache = OfferLogoCache::instance();
        const QString png = pngBase64(QSize(8, 8), Qt::red);
        QString padded = QStringLiteral("data:image/png;base64,") + png;
        QVERIFY(!cache.sourceFor(OfferLogoCache::Kind::Deposit, padded).isEmpty());
        padded.prepend(QString(OfferLogoCache::maxTextBytes, u'x')); // still decodes by the rule
        const int before = cache.decodeCount();
        QVERIFY(cache.sourceFor(OfferLogoCache::Kind::Deposit, padded).isEmpty());
        QCOMPARE(cache.decodeCount(), before);
    }

    void onlyWebLinksWithAHostOpen_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://oakmont.example/prime?ref=q" << true;
        QTest::newRow("http") << "http://oakmont.example" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://oakmont.example/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "/offers/prime" << false;
        QTest::newRow("no scheme") << "oakmont.example/prime" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "quorvane://settings" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("mailto") << "mailto:someone@oakmont.example" << false;
        QTest::newRow("user and password") << "http://user:pass@host.example/" << false;
        QTest::newRow("user only") << "https://user@host.example/" << false;
        QTest::newRow("a bank's name as user") << "https://good-bank.example@evil.example/" << false;
        QTest::newRow("empty user info") << "https://@host.example/" << false;
        QTest::newRow("at sign in the path") << "https://host.example/@team" << true;
    }
    void onlyWebLinksWithAHostOpen() {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(LinkOpener::canOpen(link), opens);
    }

    // The dialog shows the address as it is opened: what reads as ".../exe.png" is written out.
    void linksShowAsTheyOpen_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override") << QStringLiteral(u"https://good-bank.example/\u202Egnp.exe")
                                                << "https://good-bank.example/%E2%80%AEgnp.exe";
        QTest::newRow("isolates and marks") << QStringLiteral(u"https://bank.example/a\u2067b\u200Fc\u2069")
                                            << "https://bank.example/a%E2%81%A7b%E2%80%8Fc%E2%81%A9";
        QTest::newRow("zero-width space in the query")
            << QStringLiteral(u"https://bank.example/?to=pay\u200Bpal")
            << "https://bank.example/?to=pay%E2%80%8Bpal";
        QTest::newRow("spaces of every kind") << QStringLiteral(u"https://bank.example/a b\u00A0c\u3000d")
                                              << "https://bank.example/a%20b%C2%A0c%E3%80%80d";
        QTest::newRow("Hangul filler")
            << QStringLiteral(u"https://bank.example/\u3164") << "https://bank.example/%E3%85%A4";
        QTest::newRow("letters of other scripts stay readable")
            << QStringLiteral(u"https://bank.example/sparkonto/Zürich/äpfel")
            << QStringLiteral(u"https://bank.example/sparkonto/Zürich/äpfel");
        QTest::newRow("an escaped slash stays escaped") << "https://bank.example/a%2Fb"
                                                        << "https://bank.example/a%2Fb";
        QTest::newRow("credentials are refused and shown as given") << "http://user:pass@host.example"
                                                                    << "http://user:pass@host.example";
    }
    void linksShowAsTheyOpen() {
        QFETCH(QString, link);
        QFETCH(QString, shown);
        QCOMPARE(LinkOpener::displayText(link), shown);
        if (const auto opened = LinkOpener::openableUrl(link)) // what shows reads back as what opens
            QCOMPARE(QUrl(shown).toEncoded(), opened->toEncoded());
    }

    void chartLayout() {
        // Empty: one invisible placeholder bar, centred, without tooltip.
        QList<BarChartModel::Bar> bars = BarChartModel::layout({}, 400, 100, 20, false, Qt::gray);
        QCOMPARE(bars.size(), 1);
        QVERIFY(bars.first().placeholder);
        QCOMPARE(bars.first().height, 0.0);
        QCOMPARE(bars.first().x, 190.0);

        // Bars from 0 to y + 0.1, groups centred 16 apart; a 0 value is a sliver.
        bars = BarChartModel::layout({bar(4.9), bar(0)}, 400, 100, 20, false, Qt::gray);
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].x, (400 - 56) / 2.0);
        QCOMPARE(bars[1].x, bars[0].x + 36);
        QCOMPARE(bars[0].height, 100.0);
        QCOMPARE(bars[0].y, 0.0);
        QCOMPARE(bars[1].height, 100 * 0.1 / 5.0);
        QCOMPARE(bars[1].y + bars[1].height, 100.0);
        QCOMPARE(bars[0].color, QColor(Qt::red));
        QCOMPARE(BarChartModel::layout({bar(1)}, 400, 100, 20, true, Qt::gray).first().color,
                 QColor(Qt::blue));

        // More bars than fit: they shrink and stay inside.
        QList<OfferChartValue> many(100, bar(1));
        bars = BarChartModel::layout(many, 400, 100, 12, false, Qt::gray);
        QVERIFY(bars.first().x >= 0);
        QVERIFY(bars.last().x + bars.last().width <= 400.001);
    }

    void tooltipStaysInsideTheChart() {
        QList<OfferChartValue> values{bar(5), bar(1), bar(2)};
        OfferChartSeries series(this, &QObject::destroyed, [&] { return values; });
        BarChartModel model;
        model.setChartWidth(100);
        model.setChartHeight(50);
        model.setSeries(&series);
        QCOMPARE(model.rowCount(), 3);
        const QPointF tallest = model.tooltipPosition(0, 60, 30);
        QCOMPARE(tallest, QPointF(0, 0)); // pushed in from the left and the top
        const QPointF last = model.tooltipPosition(2, 60, 30);
        QCOMPARE(last.x(), 40.0); // pushed in from the right
        QCOMPARE(model.step(-1, 1), 0);
        QCOMPARE(model.step(2, 1), 2);
        QCOMPARE(model.step(1, -1), 0);
        QCOMPARE(model.tooltipAt(1), QStringLiteral("tip 1"));
        // The pointer finds a bar by its place, 4 points either side counting as the bar's.
        const BarChartModel::Bar &second = model.bars().at(1);
        QCOMPARE(model.indexAt(second.x + second.width / 2, 4), 1);
        QCOMPARE(model.indexAt(second.x - 3, 4), 1);
        QCOMPARE(model.indexAt(model.bars().at(0).x - 5, 4), -1);
        QCOMPARE(model.indexAt(model.bars().at(2).x + second.width + 5, 4), -1);
    }

    // A page appended to the list adds bars: the bars shown keep their rows untouched (no
    // change to rebind or animate), and the row moves as a whole to stay centred.
    void longerSeriesOnlyInsertsBars() {
        QList<OfferChartValue> values{bar(5), bar(4), bar(3)};
        QObject feed;
        OfferChartSeries series(&feed, &QObject::objectNameChanged, [&] { return values; });
        BarChartModel model;
        model.setChartWidth(400);
        model.setChartHeight(50);
        model.setSeries(&series);
        const qreal left = model.rowLeft();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &BarChartModel::rowChanged);
        values << bar(2) << bar(1);
        feed.setObjectName(QStringLiteral("next page"));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(model.rowLeft(), left - 2 * model.barStep() / 2);
        QCOMPARE(model.barStep(), 28.0); // narrow window: 12 wide, 16 apart
        QCOMPARE(model.shownBarWidth(), 12.0);
    }

    // However the series changes, the bars kept and added are those a fresh layout makes, and
    // only a bar whose look changed is reported as changed.
    void seriesChangeMatchesAFreshLayout_data() {
        QTest::addColumn<QList<OfferChartValue>>("next");
        QTest::addColumn<int>("changedRows");
        QTest::newRow("a page appended") << QList<OfferChartValue>{bar(5), bar(4), bar(3), bar(2), bar(1)} << 0;
        QTest::newRow("a page with a taller bar") << QList<OfferChartValue>{bar(5), bar(4), bar(3), bar(9)} << 3;
        QTest::newRow("a shown bar changed, a page appended")
            << QList<OfferChartValue>{bar(5), bar(1), bar(3), bar(2)} << 1;
        QTest::newRow("fewer bars") << QList<OfferChartValue>{bar(5), bar(4)} << 0;
    }
    void seriesChangeMatchesAFreshLayout() {
        QFETCH(QList<OfferChartValue>, next);
        QFETCH(int, changedRows);
        QList<OfferChartValue> values{bar(5), bar(4), bar(3)};
        QObject feed;
        OfferChartSeries series(&feed, &QObject::objectNameChanged, [&] { return values; });
        BarChartModel model;
        model.setChartWidth(60); // the bars shrink to fit
        model.setChartHeight(50);
        model.setSeries(&series);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        values = next;
        feed.setObjectName(QStringLiteral("next"));
        QCOMPARE(model.bars(), BarChartModel::layout(values, 60, 50, 12, false, QColor()));
        int rows = 0;
        for (const QList<QVariant> &signal : changed)
            rows += signal.at(1).toModelIndex().row() - signal.at(0).toModelIndex().row() + 1;
        QCOMPARE(rows, changedRows);
    }

    void pagingModelAsksOnceAfterQuiet() {
        bool canAsk = true;
        int asked = 0;
        OfferListModel model(nullptr, -1, {[&] { return canAsk; }, [&] { ++asked; }});
        model.setFetchMoreDebounce(20);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        model.fetchMore({});
        QTRY_COMPARE(asked, 1);
        canAsk = false;
        QVERIFY(!model.canFetchMore({}));
        model.fetchMore({});
        QTest::qWait(60);
        QCOMPARE(asked, 1);
    }

    void limitedModelKeepsTheFirstRows() {
        OfferListModel top(nullptr, 2);
        QList<OfferCardData> rows;
        for (int i = 0; i < 5; ++i)
            rows.append({QString::number(i), QStringLiteral("t%1").arg(i), {}, {}, {}, {}, {}});
        top.setRows(rows);
        QCOMPARE(top.count(), 2);
        QCOMPARE(top.data(top.index(1), OfferListModel::TitleRole).toString(), QStringLiteral("t1"));

        OfferListModel all;
        all.setRows(rows.first(3));
        QSignalSpy inserted(&all, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&all, &QAbstractItemModel::modelReset);
        all.setRows(rows);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
    }
};

QTEST_MAIN(TstOfferCards)
#include "tst_offer_cards.moc"
