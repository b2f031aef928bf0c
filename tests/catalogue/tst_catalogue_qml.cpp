/*
 * Loads one inline QML component against a live container and checks what its bindings show. The
 * harness gives the container a checking profile, the QML reads the Deposits and Credits
 * singletons into plain root properties, and the C++ side polls those properties. A category
 * change is then sent through a QML function to show that the offers model and its delegates
 * follow it.
 */
#include "app/app_container.h"
#include "catalogue_harness.h"
#include "local_backend.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// What later screens bind to: the Deposits and Credits singletons, the feed's offers model and
// flags, the chart bars and the category chips, all read from QML.
class TestCatalogueQml : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void bindingsFollowTheFeeds();

private:
    LocalBackend m_backend;
};

void TestCatalogueQml::bindingsFollowTheFeeds() {
    // Declared before the engine and the root object, so it is destroyed after them and the
    // bindings are gone before the container is.
    CatalogueHarness h(m_backend, personalProfile());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Quorvane

Item {
    readonly property OfferFeed feed: Deposits.feed
    readonly property bool ready: !feed.isLoading && feed.hasCurrentData && Deposits.categories.hasData
    readonly property string category: feed.currentCategory
    readonly property int count: feed.offers.count
    readonly property int bars: Deposits.series.count
    readonly property string firstTooltip: bars > 0 ? Deposits.series.values[0].tooltip : ""
    readonly property int chips: Deposits.categories.distinctCategories.length
    readonly property string firstChip: chips > 0 ? Deposits.categories.distinctCategories[0].label : ""
    readonly property int credits: Credits.feed.offers.count
    property int delegates: 0
    property string firstName
    property string firstFigure
    property string firstCreditFigure
    Repeater {
        model: Deposits.feed.offers
        delegate: Item {
            required property int index
            required property string tooltip
            required property string figureText
            required property string logoSource
            Component.onCompleted: {
                if (tooltip.length > 0 && logoSource.startsWith("image://offerlogo/deposit/"))
                    ++parent.delegates
                if (index === 0) {
                    parent.firstName = tooltip
                    parent.firstFigure = figureText
                }
            }
        }
    }
    Repeater {
        model: Credits.feed.offers
        delegate: Item {
            required property int index
            required property string figureText
            Component.onCompleted: if (index === 0) parent.firstCreditFigure = figureText
        }
    }
    function choose(name) { return feed.setCategory(name) }
}
)",
                      QUrl(QStringLiteral("qrc:/tst_catalogue_qml/Bindings.qml")));
    // create() returns null when the QML fails to compile or a type is missing; the next line then
    // prints the component's own error text.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // Once ready holds, the deposit page and the category chips are both loaded, so the deposit
    // checks below can compare directly without polling.
    QTRY_VERIFY_WITH_TIMEOUT(root->property("ready").toBool(), 10000);
    QCOMPARE(root->property("category").toString(), QStringLiteral("checking"));
    QCOMPARE(root->property("count").toInt(), 10);
    QVERIFY(!root->property("firstName").toString().isEmpty());
    QVERIFY(root->property("firstFigure").toString().endsWith(QLatin1Char('%')));
    // A delegate is counted only if it has a tooltip and a deposit logo address, so 10 means that
    // each of the 10 offers passed both tests.
    QCOMPARE(root->property("delegates").toInt(), 10);
    QCOMPARE(root->property("bars").toInt(), 10);
    QVERIFY(root->property("firstTooltip").toString().contains(QLatin1String("% APY\n")));
    QCOMPARE(root->property("chips").toInt(), 12);
    QCOMPARE(root->property("firstChip").toString(), QStringLiteral("Checking"));
    // The ready property covers deposits only, so the credit feed needs its own wait.
    QTRY_VERIFY_WITH_TIMEOUT(root->property("credits").toInt() > 0, 10000);
    QTRY_VERIFY(root->property("firstCreditFigure").toString().startsWith(QLatin1Char('$')));

    QVariant accepted;
    // A QML function without type annotations takes and returns QVariant, so the argument and the
    // result must both be passed as QVariant for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "choose", Q_RETURN_ARG(QVariant, accepted),
                                      Q_ARG(QVariant, "savings")));
    QVERIFY(accepted.toBool());
    // The comparisons after this one do not wait, so the savings offers must be in place by the
    // time the category reads "savings".
    QTRY_COMPARE_WITH_TIMEOUT(root->property("category").toString(), QStringLiteral("savings"), 10000);
    QCOMPARE(root->property("count").toInt(), 11);
    // The counter is never lowered: 10 delegates made for checking plus 11 made for savings gives
    // 21, which shows that the model change built new delegates for the whole list.
    QCOMPARE(root->property("delegates").toInt(), 10 + 11);
}

// Qt Quick items need a GUI application object, which the guiless test main would not create.
QTEST_MAIN(TestCatalogueQml)
#include "tst_catalogue_qml.moc"
