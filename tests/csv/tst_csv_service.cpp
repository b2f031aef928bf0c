/*
 * Tests the statement CSV codec in both directions: splitting text into typed cells, detecting the
 * delimiter, quote and line end, and writing tables back as text. Fixed examples compare the cells
 * and the written text, while tests with seeded random input check rules that must hold for many
 * tables and numbers. Written text need not equal the text that was read, since numbers are
 * written in a normal form and absent cells as the word null. Two ways of reading are covered: one
 * that detects the conventions of the text, and one for stored statements that always uses comma,
 * double quote and LF.
 */
#include "statement/csv_number.h"
#include "statement/csv_service.h"

#include <QRandomGenerator>
#include <QtTest>

#include "csv_test_support.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

// All tests share this one instance, so none of them may count on a fresh service.
const CSVService &csv() {
    return CSVService::instance();
}

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// A cell of a generated table and what it reads back as after writing.
struct GeneratedCell {
    // The two differ where CSV can't carry the kind of a cell: the text "007" is written as 007
    // and reads back as the whole number 7.
    CsvValue cell;
    CsvValue readBack;
};

// Text that is never number-like: the letter q occurs in no number literal.
QString randomText(QRandomGenerator &random) {
    // Mixes delimiters, both quote characters, line ends and the characters of number literals, so
    // that quoting and number reading are both put under strain. Two letters outside ASCII are
    // included.
    static const QString alphabet = QStringLiteral("ab ,;\"'\n\r\t.-1e\u00e9\u20ac");
    QString text;
    const int length = random.bounded(6);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    // The upper bound of bounded() is exclusive, so the +1 lets the q also land at the end, and it
    // keeps the bound above zero for an empty text. Without the q, a draw such as "1e1" would read
    // back as a number.
    text.insert(random.bounded(text.size() + 1), u'q');
    if (random.bounded(8) == 0)
        text += QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the BMP: a surrogate pair
    return text;
}

// Picks one of seven kinds of cell with equal chance and pairs it with the cell expected after
// writing and reading. The expected value is stated here by hand and not taken from the codec.
GeneratedCell randomCell(QRandomGenerator &random) {
    struct Fixed {
        const char *text;
        CsvValue readBack;
    };
    // Number-like texts and what the number rule makes of them, and texts that stay text.
    static const Fixed numberLike[] = {
        {"007", I(7)},
        {" 42 ", I(42)},
        {"-45.50", R(-45.5)},
        {"1e3", R(1000.0)},
        {"0x1A", I(26)},
        {"NaN", R(std::numeric_limits<double>::quiet_NaN())},
        {"-Infinity", R(-infinity)},
        {"12345678901234567890", T("12345678901234567890")},
        {"12/24/2024", T("12/24/2024")},
        {"$42", T("$42")},
        {"null", T("null")},
    };
    switch (random.bounded(7)) {
    case 0: {
        const QString text = randomText(random);
        return {T(text), T(text)};
    }
    case 1: {
        const Fixed &fixed = numberLike[random.bounded(int(std::size(numberLike)))];
        return {T(QString::fromLatin1(fixed.text)), fixed.readBack};
    }
    case 2:
        // An empty text is written as nothing, and an empty unquoted field reads as an absent
        // cell.
        return {T(QString()), A};
    case 3:
        // An absent cell is written as null, which reads back as an ordinary text and not as
        // absent.
        return {A, T("null")};
    case 4: {
        // Any 64-bit pattern is a valid integer, so the whole signed range is covered.
        const auto value = qint64(random.generate64());
        return {I(value), I(value)};
    }
    case 5: {
        // Any bit pattern is used, which brings in subnormals, infinities and NaNs. The text NaN
        // can't carry the extra bits of a NaN, so every one of them is expected back as the quiet
        // NaN.
        const double value = std::bit_cast<double>(random.generate64());
        return {R(value), R(std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value)};
    }
    default: {
        // Amounts in cents from -10000.00 to 9999.99.
        const double amount = double(random.bounded(-1000000, 1000000)) / 100.0;
        return {R(amount), R(amount)};
    }
    }
}

// Three reals drawn from `random`: an amount in cents, a short decimal (up to 8 fractional digits)
// and an arbitrary double of any magnitude a statement may hold.
std::array<double, 3> sampleReals(QRandomGenerator &random) {
    const double amount = double(random.bounded(-1'000'000'000, 1'000'000'000)) / 100.0;
    const int k = random.bounded(9);
    // The shift by 13 to 63 leaves at most 51 bits, which a double holds exactly, so only the
    // division by a power of ten rounds.
    const double decimal = double(random.generate64() >> random.bounded(13, 64)) / std::pow(10.0, k);
    // Keeps a random sign and 52 fraction bits and sets the exponent field to 1003 to 1075. Less
    // the bias of 1023 that is -20 to 52, so the magnitude runs from about 9.5e-7 to just below
    // 2^53, about 9e15.
    const double anything = std::bit_cast<double>((random.generate64() & 0x800FFFFFFFFFFFFFull) |
                                                  (quint64(random.bounded(1003, 1076)) << 52));
    return {amount, decimal, anything};
}
} // namespace

// Slots with a _data partner run once per row of its table. The others run once and loop over
// random values from a fixed seed, so a failure comes back with the same values on the next run.
class TstCsvService : public QObject {
    Q_OBJECT
private slots:
    // Every example of the codec's behaviour: the text read, the table it gives, and what that table is
    // written as.
    void readAndWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CsvTable>("expected");
        // The written text is what the table gives, not the input again: -45.50 is read as a real
        // and written as -45.5.
        QTest::addColumn<QString>("written");

        QTest::newRow("statement with CR LF")
            << u"Date,Description,Amount\r\n12/24/2024,Amazon,42\r\n"_qs
            << table({{T("Date"), T("Description"), T("Amount")}, {T("12/24/2024"), T("Amazon"), I(42)}})
            << u"Date,Description,Amount\n12/24/2024,Amazon,42"_qs;
        QTest::newRow("real -45.50") << u"-45.50"_qs << table({{R(-45.5)}}) << u"-45.5"_qs;
        QTest::newRow("real 100.00") << u"100.00"_qs << table({{R(100.0)}}) << u"100.0"_qs;
        QTest::newRow("leading zeros") << u"007"_qs << table({{I(7)}}) << u"7"_qs;
        QTest::newRow("leading zeros, spaces") << u" 007 "_qs << table({{I(7)}}) << u"7"_qs;
        QTest::newRow("exponent") << u"1e3"_qs << table({{R(1000.0)}}) << u"1000.0"_qs;
        QTest::newRow("hexadecimal") << u"0x1A"_qs << table({{I(26)}}) << u"26"_qs;
        // The number is above the largest 64-bit integer, 9223372036854775807. It stays text
        // because a real would round its last digits away.
        QTest::newRow("20-digit account number stays text")
            << u"12345678901234567890"_qs << table({{T("12345678901234567890")}})
            << u"12345678901234567890"_qs;
        // Quoting keeps the field a text, but the writer adds no quotes for it. The output 007
        // would therefore read back as the number 7.
        QTest::newRow("quoted number is text") << u"\"007\""_qs << table({{T("007")}}) << u"007"_qs;
        QTest::newRow("empty unquoted field") << u"a,,b"_qs << table({{T("a"), A, T("b")}}) << u"a,null,b"_qs;
        QTest::newRow("quoted empty field")
            << u"a,\"\",b"_qs << table({{T("a"), T(""), T("b")}}) << u"a,,b"_qs;
        // An empty line is a row of one absent cell and not a row without cells.
        QTest::newRow("empty line") << u"a\n\nb"_qs << table({{T("a")}, {A}, {T("b")}}) << u"a\nnull\nb"_qs;
        // A line end closes the row before it and does not open a new one. The next example has a
        // second line feed, which closes one more, empty row.
        QTest::newRow("final line end") << u"a,b\n"_qs << table({{T("a"), T("b")}}) << u"a,b"_qs;
        QTest::newRow("final empty line")
            << u"a,b\n\n"_qs << table({{T("a"), T("b")}, {A}}) << u"a,b\nnull"_qs;
        QTest::newRow("empty text") << QString() << CsvTable() << QString();
        // A delimiter is always followed by another field, so both rows have two cells even though
        // nothing comes after the last one.
        QTest::newRow("delimiter before line end and at the end")
            << u"a,\nb,"_qs << table({{T("a"), A}, {T("b"), A}}) << u"a,null\nb,null"_qs;
        // The semicolon comes before any comma and so becomes the delimiter. The amount -5,20 is
        // no number under the number rule and stays text, and its comma makes the writer quote it.
        QTest::newRow("semicolons") << u"Date;Amount\n01/02/2024;-5,20"_qs
                                    << table({{T("Date"), T("Amount")}, {T("01/02/2024"), T("-5,20")}})
                                    << u"Date,Amount\n01/02/2024,\"-5,20\""_qs;
        // The apostrophe stands inside a field, so it isn't chosen as the quote character, and the
        // double quotes further on still protect the comma in Shop, Inc.
        QTest::newRow("apostrophe inside a field")
            << u"Date,Description,Amount\n12/24,Baker's,42\n12/25,\"Shop, Inc\",10"_qs
            << table({{T("Date"), T("Description"), T("Amount")},
                      {T("12/24"), T("Baker's"), I(42)},
                      {T("12/25"), T("Shop, Inc"), I(10)}})
            << u"Date,Description,Amount\n12/24,Baker's,42\n12/25,\"Shop, Inc\",10"_qs;
        // This apostrophe opens a field before any double quote does, so it becomes the quote
        // character for the whole text. The double quotes in the last line are then plain
        // characters, and the writer doubles them.
        QTest::newRow("apostrophe opening a field")
            << u"Date,Note\n1,'Shop, Inc'\n2,\"x\""_qs
            << table({{T("Date"), T("Note")}, {I(1), T("Shop, Inc")}, {I(2), T("\"x\"")}})
            << u"Date,Note\n1,\"Shop, Inc\"\n2,\"\"\"x\"\"\""_qs;
        QTest::newRow("doubled quote") << u"\"ab\"\"c\""_qs << table({{T("ab\"c")}}) << u"\"ab\"\"c\""_qs;
        QTest::newRow("quote inside an unquoted field")
            << u"ab\"c"_qs << table({{T("ab\"c")}}) << u"\"ab\"\"c\""_qs;
        // A quote opens quoting only as the first character of a field. After the blank it is
        // ordinary, so the comma splits the text into two cells, each holding one quote.
        QTest::newRow("quote after spaces is ordinary")
            << u"a, \"b,c\""_qs << table({{T("a"), T(" \"b"), T("c\"")}}) << u"a,\" \"\"b\",\"c\"\"\""_qs;
        QTest::newRow("quoted field over two lines")
            << u"\"a\nb\",c\nd"_qs << table({{T("a\nb"), T("c")}, {T("d")}}) << u"\"a\nb\",c\nd"_qs;
        // The quote after ab closes, c is added to the field and quoting goes on, so the next
        // comma is data. The quote after d closes the field, which gives abc,d.
        QTest::newRow("characters after the closing quote resume quoting")
            << u"\"ab\"c,d\",x"_qs << table({{T("abc,d"), T("x")}}) << u"\"abc,d\",x"_qs;
        // With no closing quote the field counts as unquoted, so the number rule applies and 12
        // becomes a whole number.
        QTest::newRow("unclosed quote at the end is unquoted")
            << u"a,\"12"_qs << table({{T("a"), I(12)}}) << u"a,12"_qs;
        // The 2 resumes quoting, which then never closes, so the joined text 12 counts as unquoted
        // and is read as a number.
        QTest::newRow("characters after the last closing quote")
            << u"\"1\"2"_qs << table({{I(12)}}) << u"12"_qs;
        QTest::newRow("lone opening quote") << u"a,\""_qs << table({{T("a"), A}}) << u"a,null"_qs;
        // The first line feed follows a CR, so only CR LF ends a line in this text. The bare LF
        // stays in its cell, and the writer has to quote it.
        QTest::newRow("bare LF in a CR LF text")
            << u"a,b\r\nc\nd,e\r\n"_qs << table({{T("a"), T("b")}, {T("c\nd"), T("e")}})
            << u"a,b\n\"c\nd\",e"_qs;
        QTest::newRow("lone CR in a CR LF text")
            << u"a\rb,c\r\nd"_qs << table({{T("a\rb"), T("c")}, {T("d")}}) << u"a\rb,c\nd"_qs;
        // The first line feed is bare, so LF ends the lines and each CR belongs to its cell. The
        // number rule trims it from 2, while the text keeps it in y.
        QTest::newRow("CR LF lines in an LF text")
            << u"a,b\n1,2\r\nx,y\r\n"_qs << table({{T("a"), T("b")}, {I(1), I(2)}, {T("x"), T("y\r")}})
            << u"a,b\n1,2\nx,y\r"_qs;
        QTest::newRow("no line feed: one row") << u"a\rb"_qs << table({{T("a\rb")}}) << u"a\rb"_qs;
    }

    // Reads, compares, then writes the table that was read. Comparing descriptions instead of
    // tables shows the cells in the failure message.
    void readAndWrite() {
        QFETCH(QString, text);
        QFETCH(CsvTable, expected);
        QFETCH(QString, written);

        const CsvTable actual = csv().convertToList(text);
        QCOMPARE(describe(actual), describe(expected));
        // Writes the table that was read and not the expected one, so this line checks the whole
        // path from text to text.
        QCOMPARE(csv().convertToCSV(actual), written);
        // The lazy choice of the quote character agrees with detecting it first.
        QCOMPARE(describe(CSVService::read(text, CSVService::detect(text))), describe(expected));
    }

    // Each field is a whole text of its own, read as a table of one cell. None of them may contain
    // a delimiter, a line end or an opening quote.
    void numberRule_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<CsvValue>("expected");

        QTest::newRow("plus sign") << u"+5"_qs << I(5);
        // A whole number has no negative zero, so the sign is lost here, while the real in the
        // next row keeps it.
        QTest::newRow("minus zero whole") << u"-0"_qs << I(0);
        QTest::newRow("minus zero real") << u"-0.0"_qs << R(-0.0);
        QTest::newRow("hex upper X") << u"0X1a"_qs << I(26);
        QTest::newRow("negative hex") << u"-0x1A"_qs << I(-26);
        QTest::newRow("largest whole") << u"9223372036854775807"_qs << I(int64Max);
        QTest::newRow("smallest whole") << u"-9223372036854775808"_qs << I(int64Min);
        QTest::newRow("whole beyond range") << u"9223372036854775808"_qs << T("9223372036854775808");
        QTest::newRow("negative whole beyond range")
            << u"-9223372036854775809"_qs << T("-9223372036854775809");
        // This is 2^63, one more than the largest value, and it must stay text and not wrap to a
        // negative number. With a minus sign, as in the next row, it is exactly the smallest value
        // and fits.
        QTest::newRow("hex beyond range") << u"0x8000000000000000"_qs << T("0x8000000000000000");
        QTest::newRow("smallest hex") << u"-0x8000000000000000"_qs << I(int64Min);
        // The special names count only in this exact case. Infinity may carry a sign, but NaN may
        // not.
        QTest::newRow("NaN") << u"NaN"_qs << R(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("Infinity") << u"Infinity"_qs << R(infinity);
        QTest::newRow("-Infinity") << u"-Infinity"_qs << R(-infinity);
        QTest::newRow("+Infinity") << u"+Infinity"_qs << R(infinity);
        QTest::newRow("signed NaN") << u"-NaN"_qs << T("-NaN");
        QTest::newRow("lower-case inf") << u"inf"_qs << T("inf");
        QTest::newRow("lower-case nan") << u"nan"_qs << T("nan");
        QTest::newRow("trailing point") << u"5."_qs << R(5.0);
        QTest::newRow("leading point") << u".5"_qs << R(0.5);
        QTest::newRow("point alone") << u"."_qs << T(".");
        QTest::newRow("sign alone") << u"-"_qs << T("-");
        QTest::newRow("exponent without digits") << u"1e"_qs << T("1e");
        QTest::newRow("exponent alone") << u"e5"_qs << T("e5");
        QTest::newRow("signed exponent") << u"2.5E-3"_qs << R(0.0025);
        // A literal too large or too small for a double stays text and does not turn into infinity
        // or zero. The smallest subnormal, 5e-324, can still be held and is read as a real.
        QTest::newRow("real overflow") << u"1e400"_qs << T("1e400");
        QTest::newRow("real underflow") << u"1e-400"_qs << T("1e-400");
        QTest::newRow("subnormal") << u"5e-324"_qs << R(5e-324);
        QTest::newRow("hex float") << u"0x1p3"_qs << T("0x1p3");
        QTest::newRow("currency sign") << u"$42"_qs << T("$42");
        QTest::newRow("percent") << u"12%"_qs << T("12%");
        QTest::newRow("digit group space") << u"1 000"_qs << T("1 000");
        QTest::newRow("date") << u"2024-03-15"_qs << T("2024-03-15");
        // Only ASCII digits count, although Unicode classes these characters as digits too.
        QTest::newRow("full-width digits") << u"\uff11\uff12"_qs << T(u"\uff11\uff12"_qs);
        // Whitespace around a number is ignored, including the no-break space. When the field
        // turns out to be text, its blanks are kept, as the rows below show.
        QTest::newRow("tabs") << u"\t42\t"_qs << I(42);
        QTest::newRow("no-break space") << u"\u00a042"_qs << I(42);
        QTest::newRow("spaces only") << u"   "_qs << T("   ");
        QTest::newRow("text kept untrimmed") << u" Amazon "_qs << T(" Amazon ");
        QTest::newRow("long literal")
            << u"0.000000000000000000000000000000000000000000000000000000000000000000000000000000001"_qs
            << R(1e-81);
    }

    void numberRule() {
        QFETCH(QString, field);
        QFETCH(CsvValue, expected);
        const CsvTable actual = csv().convertToList(field);
        QCOMPARE(actual.rowCount(), 1);
        QCOMPARE(actual.rowLength(0), 1);
        // The diagnostic form is compared first because it gives a readable message and tells -0.0
        // from 0.0, which an ordinary comparison of doubles does not.
        QCOMPARE(actual.value(0, 0).toString(), expected.toString());
        QVERIFY(actual.value(0, 0) == expected);
    }

    void textForm_data() {
        QTest::addColumn<CsvValue>("cell");
        QTest::addColumn<QString>("expected");

        // The added .0 marks the cell as a real, so 42.0 reads back as a real and not as the whole
        // number 42.
        QTest::newRow("integral real") << R(42.0) << u"42.0"_qs;
        QTest::newRow("negative real") << R(-45.5) << u"-45.5"_qs;
        // One millionth is the smallest magnitude written positionally; below it the exponent form
        // takes over. At the other end 1e20 is still written in full and 1e21 is not.
        QTest::newRow("one millionth") << R(0.000001) << u"0.000001"_qs;
        QTest::newRow("below one millionth") << R(1.5e-7) << u"1.5e-7"_qs;
        QTest::newRow("1e-7") << R(1e-7) << u"1e-7"_qs;
        QTest::newRow("small positional") << R(0.00001234) << u"0.00001234"_qs;
        QTest::newRow("1e20") << R(1e20) << u"100000000000000000000.0"_qs;
        QTest::newRow("1e21") << R(1e21) << u"1e+21"_qs;
        // The shortest digits that identify this double are 12345678901234567; the remaining
        // places are filled with zeros, so the last digits differ from the literal.
        QTest::newRow("20-digit real") << R(12345678901234567890.0) << u"12345678901234567000.0"_qs;
        QTest::newRow("shortest digits") << R(0.1) << u"0.1"_qs;
        QTest::newRow("one third") << R(1.0 / 3.0) << u"0.3333333333333333"_qs;
        QTest::newRow("largest double")
            << R(std::numeric_limits<double>::max()) << u"1.7976931348623157e+308"_qs;
        QTest::newRow("smallest subnormal") << R(5e-324) << u"5e-324"_qs;
        QTest::newRow("exponent form with digits") << R(123e-20) << u"1.23e-18"_qs;
        QTest::newRow("NaN") << R(std::numeric_limits<double>::quiet_NaN()) << u"NaN"_qs;
        QTest::newRow("Infinity") << R(infinity) << u"Infinity"_qs;
        QTest::newRow("-Infinity") << R(-infinity) << u"-Infinity"_qs;
        QTest::newRow("zero") << R(0.0) << u"0.0"_qs;
        QTest::newRow("negative zero") << R(-0.0) << u"-0.0"_qs;
        QTest::newRow("whole zero") << I(0) << u"0"_qs;
        QTest::newRow("negative whole") << I(-42) << u"-42"_qs;
        QTest::newRow("smallest whole") << I(int64Min) << u"-9223372036854775808"_qs;
        QTest::newRow("absent") << A << u"null"_qs;
        QTest::newRow("empty text") << T("") << QString();
        QTest::newRow("text") << T("Amazon") << u"Amazon"_qs;
    }

    // Checks one cell alone and again inside a table, where the text form and its length are asked
    // for by position. The length must match the text exactly.
    void textForm() {
        QFETCH(CsvValue, cell);
        QFETCH(QString, expected);
        QCOMPARE(cell.textForm(), expected);
        CsvTable single;
        // A row has to be opened first, since append() adds the cell to the current row.
        single.appendRow();
        single.append(cell);
        QCOMPARE(single.textForm(0, 0), expected);
        QCOMPARE(single.textFormLength(0, 0), expected.size());
    }

    // Every real's text form reads back as the same double and has the digits of the shortest round-trip
    // form that std::to_chars gives, over amounts, short decimals and arbitrary doubles.
    void realTextFormsAreShortest() {
        QRandomGenerator random(99);
        // Returns a bool and leaves the failure to the loop below, because QFAIL would return only
        // from the lambda and the test would go on.
        auto check = [](double value) {
            const QString form = R(value).textForm();
            QByteArray digits = form.toLatin1();
            const qsizetype exponent = digits.indexOf('e');
            if (exponent >= 0)
                digits.truncate(exponent);
            // Both forms are reduced to bare digits so that positional and exponent notation can
            // be compared. 0.00001234 becomes 000001234 and then 1234, and 1.234e-05 also gives
            // 1234.
            digits.replace("-", "").replace(".", "");
            while (digits.size() > 1 && digits.startsWith('0'))
                digits.remove(0, 1);
            while (digits.size() > 1 && digits.endsWith('0'))
                digits.chop(1);
            char scientific[40];
            const char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                            std::chars_format::scientific)
                                  .ptr;
            // to_chars adds no terminating zero, so the length is taken from the end pointer it
            // returns.
            QByteArray shortest(scientific, end - scientific);
            shortest.truncate(shortest.indexOf('e'));
            shortest.replace("-", "").replace(".", "");
            const double back = std::strtod(form.toLatin1().constData(), nullptr);
            return back == value && digits == shortest;
        };
        for (int i = 0; i < 200000; ++i) {
            for (const double value : sampleReals(random)) {
                // Zero is left out here because textForm_data has rows for both of its signs.
                if (value != 0.0 && !check(value))
                    QFAIL(qPrintable(u"%1 is written %2"_qs.arg(value, 0, 'g', 17).arg(R(value).textForm())));
            }
        }
    }

    // The checks that spare formatting a real agree with its written form: a real said to have at
    // most k fractional digits is written positionally with at most k, and a length above a limit
    // is the written length, on the same kinds of values and on the edges of the positional range.
    void realChecksAgreeWithTheTextForm() {
        QRandomGenerator random(7);
        auto check = [](double value) {
            char buffer[csvnumber::maximumTextLength];
            const int length = csvnumber::formatReal(value, buffer);
            const std::string_view form(buffer, size_t(length));
            const size_t point = form.find('.');
            // A form is positional when it has a point and no exponent. NaN, Infinity and 1e+21
            // have no point and so are not.
            const bool positional = point != std::string_view::npos && form.find('e') == std::string_view::npos;
            // A lone 0 after the point only marks a real and counts as no fractional digits, so
            // 42.0 has none. For -45.5 the length is 5 and the point is at 3, which leaves 1.
            const int fractional = positional && form.substr(point + 1) != "0" ? int(length - point - 1) : 0;
            // Only a yes is tested: it must mean a positional form with no more than that many
            // digits. A no is accepted even when the form would have fitted, so callers may use a
            // yes to skip formatting but can't conclude anything from a no.
            for (int digits = 0; digits <= 8; ++digits)
                if (csvnumber::hasAtMostFractionalDigits(value, digits) && (!positional || fractional > digits))
                    return false;
            for (int limit = -1; limit <= 26; ++limit) {
                const int quick = csvnumber::realTextLengthAbove(value, limit);
                // Above the limit the length must be exact; otherwise any answer up to the limit
                // will do. For -45.5, five characters long, limit 4 demands 5, while limit 5
                // accepts 5 or less.
                if (length > limit ? quick != length : quick > limit)
                    return false;
            }
            return true;
        };
        // Includes values on both sides of the positional range, such as 1e-6 and 9.99e-7, values
        // just below a power of ten, and the non-finite values, which random sampling does not
        // produce.
        const double edges[] = {0.0, -0.0, 1e-6, 9.99e-7, -1e-6, 0.5, 9.999, 10.0, 99.99, 1e15, 999999999999999.9,
                                2251799813685247.5, 1e21, 0.1 + 0.2, 12345678.12345678, -45.5, 42.0,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
        for (const double value : edges)
            if (!check(value))
                QFAIL(qPrintable(u"%1"_qs.arg(value, 0, 'g', 17)));
        for (int i = 0; i < 20000; ++i) {
            for (const double value : sampleReals(random))
                if (!check(value))
                    QFAIL(qPrintable(u"%1"_qs.arg(value, 0, 'g', 17)));
        }
    }

    // Tables no reading produces: the writer's own rules.
    void writing_data() {
        QTest::addColumn<CsvTable>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no rows") << CsvTable() << QString();
        // A row without cells still takes up a line, hence the two line feeds in a row.
        QTest::newRow("row without cells") << table({{T("a")}, {}, {T("b")}}) << u"a\n\nb"_qs;
        // Only a comma, a double quote or a line feed makes the writer add quotes. The last cell
        // of the next example holds CR LF and is quoted because of its LF.
        QTest::newRow("CR, semicolon and spaces are not quoted")
            << table({{T("a\rb"), T("x;y"), T(" padded ")}}) << u"a\rb,x;y, padded "_qs;
        QTest::newRow("comma, quote and LF are quoted")
            << table({{T("a,b"), T("say \"hi\""), T("two\nlines"), T("\r\n")}})
            << u"\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"\r\n\""_qs;
        QTest::newRow("apostrophes are not quoted")
            << table({{T("'quoted'"), T("Baker's")}}) << u"'quoted',Baker's"_qs;
        QTest::newRow("mixed kinds") << table({{T("x"), I(-3), R(2.5), A, T("")}}) << u"x,-3,2.5,null,"_qs;
    }

    void writing() {
        QFETCH(CsvTable, input);
        QFETCH(QString, expected);
        QCOMPARE(csv().convertToCSV(input), expected);
    }

    // A stored statement is read with comma, double quote and LF only: its apostrophes and semicolons
    // never change how it splits.
    void storedReading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<CsvTable>("expected");

        // Detection would take this apostrophe for the quote character, because it opens a field
        // before any double quote. Stored reading must keep it as part of the text.
        QTest::newRow("apostrophe opening a text cell")
            << u"Description,Amount\n'Bob's' Diner,-12.5\nShop,3"_qs
            << table({{T("Description"), T("Amount")}, {T("'Bob's' Diner"), R(-12.5)}, {T("Shop"), I(3)}});
        // With detection the semicolon would become the delimiter, since it comes first. Here the
        // comma always splits.
        QTest::newRow("semicolon before the first comma")
            << u"a;b,c\n1,2"_qs << table({{T("a;b"), T("c")}, {I(1), I(2)}});
        QTest::newRow("CR kept in a cell") << u"x\r,y\nz"_qs << table({{T("x\r"), T("y")}, {T("z")}});
    }

    void storedReading() {
        QFETCH(QString, stored);
        QFETCH(CsvTable, expected);
        QCOMPARE(describe(csv().convertStoredToList(stored)), describe(expected));
    }

    void detection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<bool>("crlf");

        // With no delimiter, quote or line feed to go by, the result is comma, double quote and CR
        // LF.
        QTest::newRow("defaults") << u"abc"_qs << u","_qs << u"\""_qs << true;
        QTest::newRow("semicolon first") << u"a;b,c\n"_qs << u";"_qs << u"\""_qs << false;
        QTest::newRow("comma first, CR LF") << u"a,b;c\r\n"_qs << u","_qs << u"\""_qs << true;
        QTest::newRow("apostrophe inside a field ignored")
            << u"Baker's,\"x\""_qs << u","_qs << u"\""_qs << true;
        QTest::newRow("apostrophe opening the text") << u"'a',\"b\""_qs << u","_qs << u"'"_qs << true;
        QTest::newRow("apostrophe after a line end") << u"a\n'b'\n\"c\""_qs << u","_qs << u"'"_qs << false;
        // Since CR LF ends the lines here, the bare LF does not start a field and the apostrophe
        // after it is not an opening one. The double quote that opens the next field is chosen.
        QTest::newRow("apostrophe after a bare LF in a CR LF text")
            << u"a\r\nb\n'c',\"d\""_qs << u","_qs << u"\""_qs << true;
    }

    void detection() {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QString, quote);
        QFETCH(bool, crlf);
        const CsvDialect dialect = CSVService::detect(text);
        QCOMPARE(QString(QChar(dialect.delimiter)), delimiter);
        QCOMPARE(QString(QChar(dialect.quote)), quote);
        QCOMPARE(dialect.crlf, crlf);
    }

    // Writing a table and reading it back with the stored conventions gives the table again, with
    // number-like texts read as numbers, empty texts as absent cells, absent cells as the text "null",
    // rows without cells as one absent cell, and a last row that writes as nothing left out.
    void roundTripKeepsTables() {
        // The fixed seed makes every run produce the same 500 tables, so the round number in the
        // failure message identifies a table.
        QRandomGenerator random(20240601);
        for (int round = 0; round < 500; ++round) {
            QList<QList<CsvValue>> rows;
            QList<QList<CsvValue>> readBack;
            const int rowCount = random.bounded(8);
            for (int r = 0; r < rowCount; ++r) {
                QList<CsvValue> row;
                QList<CsvValue> expectedRow;
                const int cellCount = random.bounded(6);
                for (int c = 0; c < cellCount; ++c) {
                    const GeneratedCell generated = randomCell(random);
                    row << generated.cell;
                    expectedRow << generated.readBack;
                }
                // A row without cells and a row with one empty text both come out as an empty
                // line. Reading can't tell them apart and gives one absent cell for either.
                const bool writesNothing = row.isEmpty() || (row.size() == 1 && row[0] == T(""));
                if (writesNothing)
                    expectedRow = {A};
                rows << row;
                readBack << expectedRow;
                // When the last row writes nothing, the line feed before it only ends the previous
                // row: the rows a and nothing give "a" and a line feed, which read back as one
                // row. The expected row is therefore taken off again.
                if (writesNothing && r == rowCount - 1)
                    readBack.removeLast();
            }
            const CsvTable original = CsvTable::fromRows(rows);
            const QString written = csv().convertToCSV(original);
            // Reads with the stored conventions because those are the ones the writer uses. With
            // detection, a semicolon or an apostrophe in a random text could change how the table
            // splits.
            const CsvTable back = csv().convertStoredToList(written);
            QVERIFY2(back == CsvTable::fromRows(readBack),
                     qPrintable(QStringLiteral("round %1\n%2\nread back as\n%3")
                                    .arg(round)
                                    .arg(describe(original), describe(back))));
        }
    }

    // The quote character chosen while reading equals the one detected from the whole text.
    void lazyQuoteChoiceMatchesDetection() {
        // Nearly all of these characters matter to the reader, so even texts of at most 23
        // characters often contain competing quotes, delimiters and line ends.
        static const QString alphabet = QStringLiteral(",;\"'\n\r a1");
        QRandomGenerator random(7);
        for (int round = 0; round < 5000; ++round) {
            QString text;
            const int length = random.bounded(24);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            const CsvTable lazy = csv().convertToList(text);
            // Detects the whole dialect first and then reads with it, while convertToList settles
            // the quote character as it goes. A difference means the two have drifted apart, so a
            // change to either rule must be made in both.
            const CsvTable detected = CSVService::read(text, CSVService::detect(text));
            QVERIFY2(lazy == detected, qPrintable(describe(lazy) + u"\n--\n"_qs + describe(detected)));
        }
    }
};

QTEST_GUILESS_MAIN(TstCsvService)
#include "tst_csv_service.moc"
