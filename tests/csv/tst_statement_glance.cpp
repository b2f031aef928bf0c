// The month at a glance: dates and amounts as exports write them, the columns found in three real
// export shapes, and the monthly sums of each compared with figures worked out by hand.
#include "app/app_container.h"
#include "profile/info_notifier.h"
#include "statement/csv_service.h"
#include "statement/csv_table_model.h"
#include "statement/statement_glance.h"
#include "statement/statement_glance_model.h"
#include "statement_files.h"
#include "test_app.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using glance::Columns;
using glance::DateOrder;
using glance::DecimalMark;
using glance::Month;
using glance::Spender;

Q_DECLARE_METATYPE(glance::DateOrder)
Q_DECLARE_METATYPE(glance::DecimalMark)
Q_DECLARE_METATYPE(glance::Columns)

namespace {
using Months = QList<Month>;
using Spenders = QList<Spender>;

QString readFixture(const QString &name) {
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// The file as the column editor stores it, every column kept: read with the file's own conventions,
// written with the stored ones.
QString storedForm(const QString &fileText) {
    return CSVService::instance().convertToCSV(CSVService::instance().convertToList(fileText));
}
} // namespace

namespace glance {
// For failure messages.
char *toString(const Month &m) {
    return qstrdup(qPrintable(QStringLiteral("%1-%2 in %3 out %4").arg(m.year).arg(m.month).arg(m.in).arg(m.out)));
}
char *toString(const Spender &s) {
    return qstrdup(qPrintable(QStringLiteral("%1: %2").arg(s.description).arg(s.out)));
}
char *toString(const Columns &c) {
    return qstrdup(qPrintable(QStringLiteral("date %1 amount %2 out %3 description %4")
                                  .arg(c.date)
                                  .arg(c.amount)
                                  .arg(c.moneyOut)
                                  .arg(c.description)));
}
} // namespace glance

class TstStatementGlance : public QObject {
    Q_OBJECT

private slots:
    void readDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateOrder>("order");
        QTest::addColumn<QDate>("expected"); // null: no date
        const auto row = [](const char *name, const char *text, DateOrder order, QDate expected) {
            QTest::newRow(name) << QString::fromUtf8(text) << order << expected;
        };
        const DateOrder md = DateOrder::MonthFirst;
        const DateOrder dm = DateOrder::DayFirst;
        row("iso", "2024-03-14", md, {2024, 3, 14});
        row("iso reads the same day first", "2024-03-14", dm, {2024, 3, 14});
        row("iso with a time", "2024-03-14T10:15:00Z", md, {2024, 3, 14});
        row("iso with slashes", "2024/03/14", dm, {2024, 3, 14});
        row("iso dotted with a closing dot", "2024.03.14.", md, {2024, 3, 14});
        row("month first", "03/14/2024", md, {2024, 3, 14});
        row("day first", "14/03/2024", dm, {2024, 3, 14});
        row("same text, other order", "03/04/2024", dm, {2024, 4, 3});
        row("dashes day first", "14-03-2024", dm, {2024, 3, 14});
        row("dotted is always day first", "04.03.2024", md, {2024, 3, 4});
        row("single digits, short year", "3/4/24", md, {2024, 3, 4});
        row("white space around", "  03/14/2024 ", md, {2024, 3, 14});
        row("impossible day", "02/30/2024", md, {});
        row("month 13", "13/01/2024", md, {});
        row("mixed separators", "03/14-2024", md, {});
        row("three-digit year", "03/14/202", md, {});
        row("a number", "20240314", md, {});
        row("an amount", "-12.50", md, {});
        row("text after the date", "03/14/2024x", md, {});
        row("empty", "", md, {});
    }
    void readDate() {
        QFETCH(QString, text);
        QFETCH(DateOrder, order);
        QFETCH(QDate, expected);
        const std::optional<QDate> date = glance::readDate(text, order);
        QCOMPARE(date.value_or(QDate()), expected);
    }

    // The order is the file's: one date with a first number above 12 decides day first; all dates
    // that read either way are month first.
    void dateOrderOf_data() {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<DateOrder>("expected");
        QTest::newRow("a day above 12 first") << QStringList{"01/02/2024", "13/02/2024"} << DateOrder::DayFirst;
        QTest::newRow("a day above 12 second") << QStringList{"01/02/2024", "02/13/2024"} << DateOrder::MonthFirst;
        QTest::newRow("ambiguous throughout") << QStringList{"01/02/2024", "03/04/2024"} << DateOrder::MonthFirst;
        QTest::newRow("dotted") << QStringList{"01.02.2024", "03.04.2024"} << DateOrder::DayFirst;
        QTest::newRow("iso says nothing") << QStringList{"2024-01-02", "2024-12-31"} << DateOrder::MonthFirst;
    }
    void dateOrderOf() {
        QFETCH(QStringList, dates);
        QFETCH(DateOrder, expected);
        CsvTable table;
        table.appendRow();
        table.appendText(u"Date");
        for (const QString &date : dates) {
            table.appendRow();
            table.appendText(date);
        }
        QCOMPARE(glance::dateOrderOf(table, 0), expected);
    }

    void readAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DecimalMark>("mark");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("valid");
        const auto ok = [](const char *text, DecimalMark mark, qint64 cents) {
            QTest::newRow(text) << QString::fromUtf8(text) << mark << cents << true;
        };
        const auto no = [](const char *text, DecimalMark mark) {
            QTest::newRow(text) << QString::fromUtf8(text) << mark << qint64(0) << false;
        };
        const DecimalMark p = DecimalMark::Point;
        const DecimalMark c = DecimalMark::Comma;
        ok("12.50", p, 1250);
        ok("-12.50", p, -1250);
        ok("12.50-", p, -1250);
        ok("+7", p, 700);
        ok("(12.50)", p, -1250);
        ok("($1,200.00)", p, -120000);
        ok("-$4.75", p, -475);
        ok("1,234.56", p, 123456);
        ok("1.234,56", c, 123456);
        ok("-1.234,5", c, -123450);
        ok("1 234,56", c, 123456);
        ok("1'234.56", p, 123456);
        ok("12,5", c, 1250);
        ok("EUR 12,50", c, 1250);
        ok("12,50 €", c, 1250);
        ok(".5", p, 50);
        ok("12.345", p, 1235); // rounded half away from zero
        ok("-0.005", p, -1);
        no("12,50", p);        // a comma before two digits is no thousands separator
        no("1,23,456", p);     // groups are of three
        no("1.234.5", p);
        no("(12.50", p);       // unbalanced
        no("-(12.50)", p);     // two signs
        no("--5", p);
        no("Shop 12", p);
        no("12 kg", p);
        no("2024-03-14", p);
        no("14.03.2024", c);
        no("", p);
        no("$", p);
        no("12345678901234", p); // beyond 13 whole digits
    }
    void readAmount() {
        QFETCH(QString, text);
        QFETCH(DecimalMark, mark);
        QFETCH(qint64, cents);
        QFETCH(bool, valid);
        const std::optional<qint64> amount = glance::readAmount(text, mark);
        QCOMPARE(amount.has_value(), valid);
        if (valid)
            QCOMPARE(*amount, cents);
    }

    // Three export shapes, imported as the column editor stores them (every column kept), summed by
    // the page's model on the profile holder. The figures were worked out by hand from the files.
    void fixtureExports_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<Months>("months");
        QTest::addColumn<Spenders>("largestOut");
        QTest::addColumn<QString>("firstMonth"); // what a screen reader says for the oldest month

        // US bank: m/d/y, one signed amount column (numbers), a balance column beside it.
        // Jan: in 2500.00; out 4.75 + 82.40. Feb: in 15.00; out 61.10 + 1200.00. Mar: in 2500.00; out 5.25.
        QTest::newRow("US m/d/y, one amount column")
            << "glance_us.csv" << Columns{0, 2, -1, 1}
            << Months{{2024, 1, 250000, 8715}, {2024, 2, 1500, 126110}, {2024, 3, 250000, 525}}
            << Spenders{{"Rent, February", 120000}, {"Grocery Mart", 14350}, {"Coffee Corner", 1000}}
            << "Jan 2024: money in 2,500.00, money out 87.15";

        // German bank: semicolons, d.m.y, decimal commas, a debit (Soll) and credit (Haben) pair; a
        // debit written with a minus is still money out.
        // Jan: in 3.100,00; out 45,20 + 950,00. Feb: in 12,5; out 38,75. Mar: out 120,30.
        QTest::newRow("European d.m.y, decimal commas, debit/credit pair")
            << "glance_eu.csv" << Columns{0, 3, 2, 1}
            << Months{{2024, 1, 310000, 99520}, {2024, 2, 1250, 3875}, {2024, 3, 0, 12030}}
            << Spenders{{"Miete", 95000}, {"Stadtwerke", 12030}, {"REWE Markt", 8395}}
            << "Jan 2024: money in 3,100.00, money out 995.20";

        // ISO dates, parentheses and a currency sign for money out, a reference column of whole numbers,
        // and a row of the year before listed last.
        // Dec 2023: in 50. Jan: in 3,000.00; out 1200.00. Feb: out 89.99 + 15.01 + 4.99.
        QTest::newRow("ISO dates, parentheses for negatives")
            << "glance_iso.csv" << Columns{0, 2, -1, 1}
            << Months{{2023, 12, 5000, 0}, {2024, 1, 300000, 120000}, {2024, 2, 0, 10999}}
            << Spenders{{"Landlord", 120000}, {"Utility Co", 8999}, {"Bookshop", 2000}}
            << "Dec 2023: money in 50.00, money out 0.00";
    }
    void fixtureExports() {
        QFETCH(QString, file);
        QFETCH(Columns, columns);
        QFETCH(Months, months);
        QFETCH(Spenders, largestOut);
        QFETCH(QString, firstMonth);
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        const QString stored = storedForm(readFixture(file));
        profile->setState([&](InfoState state) {
            state.statementCsv = stored;
            return state;
        });
        CsvTableModel table;
        table.setProfile(profile);
        StatementGlanceModel model;
        model.setSource(&table);
        QCOMPARE(glance::detectColumns(CSVService::instance().convertStoredToList(stored)), columns);
        QCOMPARE(model.dateColumn(), columns.date);
        QCOMPARE(model.amountColumn(), columns.amount);
        QCOMPARE(model.moneyOutColumn(), columns.moneyOut);
        QCOMPARE(model.summary().months, months);
        QCOMPARE(model.summary().largestOut, largestOut);
        QCOMPARE(model.summary().skipped, 0);
        QCOMPARE(model.months()->rowCount(), months.size());
        QCOMPARE(model.months()->index(0).data(GlanceBarList::SummaryRole).toString(), firstMonth);
        QVERIFY(model.hasMonths());
    }

    // The user's column choices: a pair made by hand from a signed file, a date column that holds no
    // dates, and a new statement that brings its own columns back.
    void chosenColumns() {
        TestApp app;
        InfoNotifier *profile = app.container().infoProvider();
        const auto store = [&](const QString &text) {
            profile->setState([&](InfoState state) {
                state.statementCsv = text;
                return state;
            });
        };
        store(storedForm(readFixture(u"glance_us.csv"_s)));
        CsvTableModel table;
        table.setProfile(profile);
        StatementGlanceModel model;
        model.setSource(&table);
        QSignalSpy summaries(&model, &StatementGlanceModel::summaryChanged);

        model.chooseDateColumn(1); // descriptions: no row has a date
        QVERIFY(!model.hasMonths());
        QCOMPARE(model.status(), u"No row has both a date and an amount in the chosen columns."_s);
        model.chooseDateColumn(0);
        QVERIFY(model.hasMonths());
        QCOMPARE(model.status(), u"Counted 8 of 8 rows."_s);

        // The amount column cannot be its own money-out column; choosing it is ignored.
        const int before = int(summaries.count());
        model.chooseMoneyOutChoice(model.amountColumn() + 1);
        QCOMPARE(model.moneyOutColumn(), -1);
        QCOMPARE(summaries.count(), before);
        model.chooseDateColumn(99);
        QCOMPARE(model.dateColumn(), 0);

        // Amount as money in, balance as money out: each cell counts by its size.
        model.chooseMoneyOutChoice(4);
        QCOMPARE(model.moneyOutColumn(), 3);
        QCOMPARE(model.summary().months.first(), (Month{2024, 1, 258715, 790335}));

        store(u"When,What\n2024-01-02,x"_s);
        QCOMPARE(model.columnNames(), (QStringList{"When", "What"}));
        QCOMPARE(model.amountColumn(), -1);
        QCOMPARE(model.status(), u"No column of this statement reads as amounts. Choose the amount column."_s);
        store(QString());
        QCOMPARE(model.status(), u"This statement has no rows."_s);
    }
};

QTEST_MAIN(TstStatementGlance)
#include "tst_statement_glance.moc"
