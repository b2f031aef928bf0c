/*
 * Checks how card numbers and IBANs are found and masked, first in a single cell's text, then
 * while CSV text is read into a table, and last inside CSV text that is already stored. A further
 * test checks which column headers announce sensitive content. Apart from the reading test, which
 * builds one table inline, the tests are driven by rows of input and expected output. The expected
 * masked values share one prefix constant, so a change to the mask format has to be made there
 * too.
 */
#include "csv_test_support.h"
#include "statement/csv_service.h"
#include "statement/sensitive_cells.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using sensitivecells::ColumnReason;

namespace {
// Four bullets and a space stand in for the whole number except its last four characters. Spaces
// and dashes inside the number go with it, so "0130 00" at the end of an IBAN leaves "3000".
const QString dots = u"\u2022\u2022\u2022\u2022 "_s;
} // namespace

// Qt Test runs each slot ending in _data first, then calls the slot of the same name without that
// ending once per row. The names and types given to addColumn must match those in QFETCH, or the
// test fails at run time.
class TstSensitiveCells : public QObject {
    Q_OBJECT

private slots:
    // What a cell's text becomes; a text without a card number or an IBAN stays as it is.
    void mask_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");

        // Card numbers: 13 to 19 digits, Luhn-valid, together or grouped by single spaces or dashes.
        QTest::newRow("16 digits") << u"4111111111111111"_s << dots + u"1111"_s;
        QTest::newRow("spaces") << u"5555 5555 5555 4444"_s << dots + u"4444"_s;
        QTest::newRow("dashes") << u"4111-1111-1111-1111"_s << dots + u"1111"_s;
        // The group sizes don't matter, only the joined digits: the last group is "10005", and its
        // final four give "0005".
        QTest::newRow("4-6-5 grouping") << u"3782 822463 10005"_s << dots + u"0005"_s;
        // This row and the next hold the two ends of the accepted length, 13 and 19 digits.
        QTest::newRow("13 digits") << u"4222222222222"_s << dots + u"2222"_s;
        QTest::newRow("19 digits") << u"9600000000000000008"_s << dots + u"0008"_s;
        QTest::newRow("Luhn fails") << u"4111111111111112"_s << u"4111111111111112"_s;
        QTest::newRow("12 digits") << u"411111111116"_s << u"411111111116"_s;
        QTest::newRow("in a description")
            << u"PAYMENT 5555555555554444 THANK YOU"_s << u"PAYMENT "_s + dots + u"4444 THANK YOU"_s;
        QTest::newRow("two in one cell") << u"4111111111111111 / 5555-5555-5555-4444"_s
                                         << dots + u"1111 / "_s + dots + u"4444"_s;
        // A letter directly before a card number does not shield it, unlike the IBAN inside a word
        // below.
        QTest::newRow("after letters") << u"Card4111111111111111"_s << u"Card"_s + dots + u"1111"_s;
        // Digits that touch a number make it part of a longer run; grouped digits next to it do not.
        QTest::newRow("20-digit reference") << u"41111111111111110000"_s << u"41111111111111110000"_s;
        // The 16 digits after the 9 would pass the Luhn check alone, but an unbroken run is judged
        // whole, and these 17 digits fail.
        QTest::newRow("digit before") << u"94111111111111111"_s << u"94111111111111111"_s;
        // Taking in the group "2024" would make 20 digits, over the limit, so the stretch ends
        // after 16 and the date survives.
        QTest::newRow("date after it")
            << u"4111 1111 1111 1111 2024-01-05"_s << dots + u"1111 2024-01-05"_s;
        QTest::newRow("group before it") << u"12 4111111111111111"_s << u"12 "_s + dots + u"1111"_s;
        // Within a longer run of groups: the stretch that passes may start after an odd number of
        // digits and end before the run does.
        QTest::newRow("odd group before, group after")
            << u"7 4111 1111 1111 1111 99"_s << u"7 "_s + dots + u"1111 99"_s;
        // With the 5 the 17 digits have a Luhn sum of 32 and fail; without it the sum is 30 and
        // they pass.
        QTest::newRow("group after it") << u"4111 1111 1111 1111 5"_s << dots + u"1111 5"_s;
        // All 18 digits together have a Luhn sum of 70, so the 9 and the 1 are masked too,
        // although the 16 digits between them would also pass.
        QTest::newRow("the longest stretch from the first group")
            << u"9 5555 5555 5555 4444 1"_s << dots + u"4441"_s;
        // No stretch starting at "12" passes. From "4111" both 16 and 17 digits pass, and the
        // longer one wins, so the kept digits are "1113".
        QTest::newRow("dashed run, later start") << u"12-4111-1111-1111-1111-3"_s << u"12-"_s + dots + u"1113"_s;
        // The double space leaves runs of 4 and 12 digits, each too short to be a card number.
        QTest::newRow("two spaces break the groups") << u"4111  1111 1111 1111"_s << u"4111  1111 1111 1111"_s;
        QTest::newRow("decimal after it") << u"4111111111111111.00"_s << dots + u"1111.00"_s;
        // IBANs: letters, check digits and up to 30 letters or digits, mod 97.
        QTest::newRow("IBAN printed") << u"DE89 3704 0044 0532 0130 00"_s << dots + u"3000"_s;
        QTest::newRow("IBAN compact") << u"DE89370400440532013000"_s << dots + u"3000"_s;
        QTest::newRow("IBAN with letters") << u"GB82 WEST 1234 5698 7654 32"_s << dots + u"5432"_s;
        QTest::newRow("IBAN ending in a letter group")
            << u"FR14 2004 1010 0505 0001 3M02 606"_s << dots + u"2606"_s;
        QTest::newRow("IBAN, 15 characters") << u"NO93 8601 1117 947"_s << dots + u"7947"_s;
        QTest::newRow("IBAN then words") << u"to DE89 3704 0044 0532 0130 00 rent"_s
                                         << u"to "_s + dots + u"3000 rent"_s;
        QTest::newRow("IBAN check fails") << u"DE88 3704 0044 0532 0130 00"_s << u"DE88 3704 0044 0532 0130 00"_s;
        QTest::newRow("IBAN inside a word") << u"XDE89370400440532013000"_s << u"XDE89370400440532013000"_s;
        // Ordinary cells.
        QTest::newRow("date") << u"12/24/2024"_s << u"12/24/2024"_s;
        QTest::newRow("amount") << u"-1,234,567,890,123.45"_s << u"-1,234,567,890,123.45"_s;
        QTest::newRow("masked already") << dots + u"4821"_s << dots + u"4821"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void mask() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        // A marker value shows whether mask wrote to its output: with a count of zero it must
        // leave the argument alone, and the caller keeps using the original text.
        QString out = u"untouched"_s;
        const qsizetype count = sensitivecells::mask(text, out);
        QCOMPARE(count > 0, masked != text);
        QCOMPARE(count > 0 ? out : text, masked);
        if (count == 0)
            QCOMPARE(out, u"untouched"_s);
    }

    void headerReason_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<ColumnReason>("reason");

        QTest::newRow("Card number") << u"Card number"_s << ColumnReason::CardNumber;
        QTest::newRow("Card No.") << u"Card No."_s << ColumnReason::CardNumber;
        QTest::newRow("Card") << u"Card"_s << ColumnReason::CardNumber;
        QTest::newRow("Kartennummer") << u"Kartennummer"_s << ColumnReason::CardNumber;
        QTest::newRow("Numéro de carte") << u"Numéro de carte"_s << ColumnReason::CardNumber;
        QTest::newRow("número de tarjeta") << u"número de tarjeta"_s << ColumnReason::CardNumber;
        QTest::newRow("Account #") << u"Account #"_s << ColumnReason::AccountNumber;
        QTest::newRow("Kontonummer") << u"Kontonummer"_s << ColumnReason::AccountNumber;
        QTest::newRow("Auftragskonto") << u"Auftragskonto"_s << ColumnReason::AccountNumber;
        QTest::newRow("número de cuenta") << u"número de cuenta"_s << ColumnReason::AccountNumber;
        QTest::newRow("Numéro de compte") << u"Numéro de compte"_s << ColumnReason::AccountNumber;
        QTest::newRow("Rekeningnummer") << u"Rekeningnummer"_s << ColumnReason::AccountNumber;
        QTest::newRow("IBAN") << u"IBAN"_s << ColumnReason::Iban;
        // When a header names both an account number and an IBAN, the IBAN reason wins.
        QTest::newRow("Kontonummer/IBAN") << u"Kontonummer/IBAN"_s << ColumnReason::Iban;
        QTest::newRow("Reference") << u"Reference"_s << ColumnReason::Reference;
        QTest::newRow("Referenz") << u"Referenz"_s << ColumnReason::Reference;
        QTest::newRow("Mandatsreferenz") << u"Mandatsreferenz"_s << ColumnReason::Reference;
        QTest::newRow("Référence") << u"Référence"_s << ColumnReason::Reference;
        QTest::newRow("Referencia") << u"Referencia"_s << ColumnReason::Reference;
        // Names of the account or card, other words that contain the same letters, ordinary columns.
        QTest::newRow("Account Name") << u"Account Name"_s << ColumnReason::None;
        QTest::newRow("Card Member") << u"Card Member"_s << ColumnReason::None;
        // "konto" at the end of a compound counts, as in "Auftragskonto" above, but not at the
        // start of this word.
        QTest::newRow("Kontostand") << u"Kontostand"_s << ColumnReason::None;
        QTest::newRow("Preferences") << u"Preferences"_s << ColumnReason::None;
        QTest::newRow("Discount") << u"Discount"_s << ColumnReason::None;
        QTest::newRow("Date") << u"Date"_s << ColumnReason::None;
        QTest::newRow("Amount") << u"Amount"_s << ColumnReason::None;
        QTest::newRow("null") << u"null"_s << ColumnReason::None;
    }

    void headerReason() {
        QFETCH(QString, header);
        QFETCH(ColumnReason, reason);
        QCOMPARE(sensitivecells::headerReason(header), reason);
        // Every reason except None must have a text to show.
        QCOMPARE(sensitivecells::reasonText(reason).isEmpty(), reason == ColumnReason::None);
    }

    // Reading a chosen file masks before the number rule: unquoted, a card number would be read as a
    // whole number, a cell no text check looks at. Quoted cells are masked inside their text; the
    // count is per column.
    void readMasked() {
        // The first card number has 19 digits, passes the Luhn check and still fits a signed
        // 64-bit integer, so plain reading takes it as a number.
        const QString text = u"Card,Memo,Amount\r\n"_s
                              u"4111111111111111110,\"Paid 4111111111111111, thanks\",-5.50\r\n"_s
                              u"\"5555 5555 5555 4444\",Rent DE89370400440532013000,007\r\n"_s
                              u"1234,plain,1\r\n"_s;
        // What the codec alone makes of the unquoted number.
        QCOMPARE(CSVService::instance().convertToList(text).kind(1, 0), CsvCellKind::Integer);

        sensitivecells::MaskCounts counts;
        const CsvTable table = sensitivecells::readMasked(text, counts);
        // The masked number becomes text, while the other cells still go through the number rule:
        // 007 turns into 7 and 1234 stays an integer. The global qualifier is needed because the
        // local variable hides the helper named table.
        QCOMPARE(describe(table),
                 describe(::table({{T(u"Card"_s), T(u"Memo"_s), T(u"Amount"_s)},
                                   {T(dots + u"1110"_s), T(u"Paid "_s + dots + u"1111, thanks"_s), R(-5.5)},
                                   {T(dots + u"4444"_s), T(u"Rent "_s + dots + u"3000"_s), I(7)},
                                   {I(1234), T(u"plain"_s), I(1)}})));
        // Columns without a masked cell have no entry at all, so Amount is absent rather than
        // present with zero.
        QCOMPARE(counts.perColumn, (std::map<qsizetype, qsizetype>{{0, 2}, {1, 2}}));
        QCOMPARE(counts.total(), 4);
    }

    // Masking a stored statement rewrites only the fields that hold a number; every other character
    // stays, even where reading and writing again would change it (a text "007" would become 7).
    void maskStored_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<int>("cells");

        QTest::newRow("unquoted card number")
            << u"Date,Card,Code\n12/24/2024,4111111111111111,007\n12/25/2024,null,0x1A"_s
            << u"Date,Card,Code\n12/24/2024,"_s + dots + u"1111,007\n12/25/2024,null,0x1A"_s << 1;
        // The comma left in the masked text still requires the quotes.
        QTest::newRow("quoted, stays quoted")
            << u"Memo,Amount\n\"Paid 4111111111111111, thanks\",-5.5"_s
            << u"Memo,Amount\n\"Paid "_s + dots + u"1111, thanks\",-5.5"_s << 1;
        // The masked IBAN has no comma or quote left, so its field is written bare. The untouched
        // field below keeps its quotes and doubled inner quotes exactly.
        QTest::newRow("quoted, no longer needs quotes")
            << u"IBAN\n\"DE89 3704 0044 0532 0130 00\"\n\"a \"\"b\"\"\""_s
            << u"IBAN\n"_s + dots + u"3000\n\"a \"\"b\"\"\""_s << 1;
        QTest::newRow("nothing to mask") << u"Date,Amount\n12/24/2024,42"_s << u"Date,Amount\n12/24/2024,42"_s
                                         << 0;
        // Masking is repeatable: a second pass finds nothing and changes nothing.
        QTest::newRow("masked already") << u"Card\n"_s + dots + u"1111"_s << u"Card\n"_s + dots + u"1111"_s << 0;
    }

    void maskStored() {
        QFETCH(QString, stored);
        QFETCH(QString, masked);
        QFETCH(int, cells);
        // Starting at -1 proves that the count is written even when nothing is masked, where it
        // must become 0.
        qsizetype count = -1;
        QCOMPARE(sensitivecells::maskStored(stored, &count), masked);
        QCOMPARE(count, cells);
    }
};

// The tests need no window system, so a core application without a GUI is enough. The moc include
// below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstSensitiveCells)
#include "tst_sensitive_cells.moc"
