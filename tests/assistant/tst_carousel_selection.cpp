#include "app/app_container.h"
#include "insights/offer_carousel.h"
#include "offers/carousel_selection.h"
#include "test_app.h"

#include <QtTest>

class TstCarouselSelection : public QObject {
    Q_OBJECT
private slots:
    // Before any carousel is shown: both indices 0, autoplay on.
    void initialValues() {
        TestApp app;
        AppContainer &c = app.container();
        QCOMPARE(c.selectedDepositOfferIndex()->value(), 0);
        QCOMPARE(c.selectedCreditsOfferIndex()->value(), 0);
        QCOMPARE(c.autoPlayProvider()->value(), true);
    }

    // The two strips of the insights screen each move their own position, which whoever reads
    // the handle later sees (the assistant, the screen opened again), also after the strips are
    // gone; a turn by the user on either strip stops both.
    void stripsKeepTheirOwnPositionForTheRun() {
        TestApp app;
        AppContainer &c = app.container();
        {
            OfferCarousel deposits;
            deposits.setSelection(c.selectedDepositOfferIndex());
            deposits.setAutoPlay(c.autoPlayProvider());
            OfferCarousel credits;
            credits.setSelection(c.selectedCreditsOfferIndex());
            credits.setAutoPlay(c.autoPlayProvider());

            deposits.pageChanged(3, OfferCarousel::Cause::Timer);
            QCOMPARE(c.selectedDepositOfferIndex()->value(), 3);
            QCOMPARE(c.selectedCreditsOfferIndex()->value(), 0);
            QVERIFY(c.autoPlayProvider()->value());

            credits.pageChanged(2, OfferCarousel::Cause::User);
            QCOMPARE(c.selectedCreditsOfferIndex()->value(), 2);
            QCOMPARE(c.selectedDepositOfferIndex()->value(), 3);
            QVERIFY(!c.autoPlayProvider()->value());
        }
        QCOMPARE(c.selectedDepositOfferIndex()->value(), 3);
        QCOMPARE(c.selectedCreditsOfferIndex()->value(), 2);
        QVERIFY(!c.autoPlayProvider()->value());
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
