#include "app/app_container.h"
#include "offers/carousel_selection.h"
#include "test_app.h"

#include <QtTest>

class TstCarouselSelection : public QObject {
    Q_OBJECT
private slots:
    // Before any carousel is shown: both indices 0, autoplay on; each handle is one object.
    void initialValues() {
        TestApp app;
        AppContainer &c = app.container();
        QCOMPARE(c.selectedDepositOfferIndex()->value(), 0);
        QCOMPARE(c.selectedCreditsOfferIndex()->value(), 0);
        QCOMPARE(c.autoPlayProvider()->value(), true);
        QCOMPARE(c.selectedDepositOfferIndex(), c.selectedDepositOfferIndex());
        QVERIFY(c.selectedDepositOfferIndex() != c.selectedCreditsOfferIndex());
    }

    void indexNotifiesOnChangeOnly() {
        SelectedOfferIndex index;
        QSignalSpy spy(&index, &SelectedOfferIndex::valueChanged);
        index.setValue(3);
        index.setValue(3);
        QCOMPARE(index.value(), 3);
        QCOMPARE(spy.count(), 1);
    }

    // Autoplay goes from on to off once and never back.
    void autoPlayOnlyTurnsOff() {
        AutoPlayNotifier autoPlay;
        QSignalSpy spy(&autoPlay, &AutoPlayNotifier::valueChanged);
        autoPlay.setValue(true);
        QCOMPARE(spy.count(), 0);
        autoPlay.setValue(false);
        autoPlay.stop();
        QCOMPARE(autoPlay.value(), false);
        QCOMPARE(spy.count(), 1);
        autoPlay.setValue(true);
        QCOMPARE(autoPlay.value(), false);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TstCarouselSelection)
#include "tst_carousel_selection.moc"
