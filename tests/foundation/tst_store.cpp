#include "models/states/info.h"
#include "services/store/store_service.h"

#include <QTemporaryDir>
#include <QtTest>

class TstStore : public QObject {
    Q_OBJECT
private slots:
    void notInitialised() {
        StoreService store;
        QVERIFY_THROWS_EXCEPTION(StoreError, store.get(CollectionLayout::infoState(), 0));
    }
};

QTEST_GUILESS_MAIN(TstStore)
#include "tst_store.moc"
