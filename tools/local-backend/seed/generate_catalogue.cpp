// Writes the sample offer catalogue (data/catalogue/catalogue.json) that the local backend serves
// by default, and optionally the same rows as SQL for a PostgreSQL backend (backend/seed.sql, loaded
// after backend/schema.sql). Deterministic: the same program writes the same files. Usage:
//   local-backend-seed OUTPUT.json [OUTPUT.sql]
// The row counts per category and customer type are chosen to give the app's paged feeds their
// edge cases; README.md in tools/local-backend lists them, and this program checks them.
#include "../json_text.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>

#include <cmath>

namespace {

// Builds every row of the sample catalogue in memory, checks the row counts, then writes the rows
// as JSON and, if asked, as SQL. Deposit rows are computed from per-category tables of counts,
// names and yields, while card rows expand a hand-written list through a switch on their kind.
// Both draw from one generator with a fixed seed, so the order and number of draws are part of the
// output. Column lists then decide which fields are written and in what order. The position of a
// customer type in this list is the index into each three-number count array.
const QStringList customers{QStringLiteral("personal"), QStringLiteral("business"),
                            QStringLiteral("student")};

// The order here is the order of the deposit rows and gives the category ids, counted from 1. Each
// name also needs an entry in depositCounts, depositNames and depositYields. Inserting one in the
// middle shifts the running row number, and with it the ids, banks and random values of all later
// deposits.
const QStringList depositCategories{
    QStringLiteral("checking"),
    QStringLiteral("savings"),
    QStringLiteral("mma"),
    QStringLiteral("cd"),
    QStringLiteral("ira"),
    QStringLiteral("businessSavings"),
    QStringLiteral("healthSavings"),
    QStringLiteral("installmentSavings"),
    QStringLiteral("childrensSavings"),
    QStringLiteral("rewardChecking"),
    QStringLiteral("finder"),
    QStringLiteral("businessChecking"),
};

// Every category named by a card must be in this list, or creditCounts stops the program. The
// order gives the ids in CreditAvailableCategories but has no effect on the card rows themselves.
const QStringList creditCategories{
    QStringLiteral("best"),
    QStringLiteral("rewards"),
    QStringLiteral("bonuses"),
    QStringLiteral("transfer"),
    QStringLiteral("zeroInterest"),
    QStringLiteral("noAnnualFee"),
    QStringLiteral("lowInterest"),
    QStringLiteral("travel"),
    QStringLiteral("airline"),
    QStringLiteral("hotel"),
    QStringLiteral("noForeignTransactionFee"),
    QStringLiteral("business"),
    QStringLiteral("student"),
    QStringLiteral("gas"),
};

// A fictional bank shared by deposits and cards. Deposits pick one by its position in the list
// below, cards by its slug.
struct Bank {
    QString name;
    // The key that Card::bank refers to, and also the host name part of the generated links, so it
    // has to be unique and fit for a URL.
    QString slug;
    // The base colour for the logo, the card pictures and both image colour fields. Built from a
    // plain 0xRRGGBB number, it is fully opaque.
    QColor color;
    // Kept as text because a number would lose a leading zero, as in 02110.
    QString zip;
    // Chooses the insurer of the bank's deposits, NCUA when set and FDIC otherwise. The default
    // lets ordinary banks leave it out of their entry.
    bool creditUnion = false;
};

// Positions matter: they select the logo shape and, through a modulo by the list's size, the bank
// of each deposit row. Adding, removing or moving a bank therefore reassigns deposits. The size
// should not become a multiple of 7, because depositRows steps through the list seven places at a
// time and would then reach only part of it.
const QList<Bank> banks{
    {QStringLiteral("Harborline Bank"), QStringLiteral("harborline"), QColor(0x1F5FA8),
     QStringLiteral("02110")},
    {QStringLiteral("Summit Federal Credit Union"), QStringLiteral("summitfcu"), QColor(0x2E7D32),
     QStringLiteral("80202"), true},
    {QStringLiteral("Northgate Savings"), QStringLiteral("northgate"), QColor(0x6A1B9A),
     QStringLiteral("55401")},
    {QStringLiteral("Crescent Trust"), QStringLiteral("crescenttrust"), QColor(0xC62828),
     QStringLiteral("70112")},
    {QStringLiteral("Bluepine Bank"), QStringLiteral("bluepine"), QColor(0x00838F), QStringLiteral("98101")},
    {QStringLiteral("Redwood Direct"), QStringLiteral("redwooddirect"), QColor(0x8D3B1F),
     QStringLiteral("94105")},
    {QStringLiteral("Lakeshore Community Bank"), QStringLiteral("lakeshore"), QColor(0x1565C0),
     QStringLiteral("60601")},
    {QStringLiteral("Meridian National"), QStringLiteral("meridian"), QColor(0x283593),
     QStringLiteral("10001")},
    {QStringLiteral("Ironbridge Bank"), QStringLiteral("ironbridge"), QColor(0x455A64),
     QStringLiteral("15222")},
    {QStringLiteral("Cobalt Credit Union"), QStringLiteral("cobaltcu"), QColor(0x0D47A1),
     QStringLiteral("73102"), true},
    {QStringLiteral("Prairie State Bank"), QStringLiteral("prairiestate"), QColor(0xE09E00),
     QStringLiteral("68102")},
    {QStringLiteral("Evergreen Mutual"), QStringLiteral("evergreen"), QColor(0x1B5E20),
     QStringLiteral("97204")},
    {QStringLiteral("Silverline Bank"), QStringLiteral("silverline"), QColor(0x607D8B),
     QStringLiteral("85004")},
    {QStringLiteral("Keystone Direct"), QStringLiteral("keystone"), QColor(0xAD1457),
     QStringLiteral("19103")},
    {QStringLiteral("Oakmont Savings"), QStringLiteral("oakmont"), QColor(0x5D4037), QStringLiteral("37203")},
    {QStringLiteral("Tidewater Bank"), QStringLiteral("tidewater"), QColor(0x00695C),
     QStringLiteral("23510")},
};

// Finds a bank by linear search over its slug. A misspelt slug in the card list ends the program
// here, so callers can use the result as an index without checking it.
int bankIndex(const QString &slug) {
    for (int i = 0; i < banks.size(); ++i) {
        if (banks[i].slug == slug)
            return i;
    }
    qFatal("unknown bank %s", qPrintable(slug));
}

// Gives the form #RRGGBB with capital digits and no alpha, for example #1F5FA8 for the first bank.
QString hex(const QColor &c) {
    return c.name(QColor::HexRgb).toUpper();
}

// Encodes the image into a byte array through an in-memory buffer, so no temporary file is
// involved. QImage::save has no file name to infer the format from here, which is why PNG is
// named.
QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32x32 logo: a rounded tile in the bank's colour with a white mark, one of six shapes.
QByteArray bankLogo(int index) {
    // An alpha channel is needed because the corners outside the rounded tile stay transparent.
    // The fill has to come first, as a new QImage holds uninitialised pixels.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(banks[index].color);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    p.setBrush(Qt::white);
    // The remainder spreads six marks over the banks in list order, so banks 0, 6 and 12 all get
    // pillars and differ by colour. The coordinates below are pixels within the 32x32 tile.
    switch (index % 6) {
    case 0: // pillars
        // Three columns 3 wide start at x = 9, 14.5 and 20, so the last ends at 23, inside the
        // roof and base that both run from 7 to 25.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(9 + i * 5.5, 12, 3, 11));
        p.drawPolygon(QPolygonF{QPointF(7, 11), QPointF(16, 6), QPointF(25, 11)});
        p.drawRect(QRectF(7, 24, 18, 2));
        break;
    case 1: // mountain
        p.drawPolygon(
            QPolygonF{QPointF(5, 25), QPointF(13, 10), QPointF(18, 18), QPointF(21, 14), QPointF(27, 25)});
        break;
    case 2: // ring
        p.drawEllipse(QPointF(16, 16), 10, 10);
        // The hole is a smaller disc painted over the white one in the tile's colour, so it must
        // be drawn second.
        p.setBrush(banks[index].color);
        p.drawEllipse(QPointF(16, 16), 5, 5);
        break;
    case 3: { // crescent
        QPainterPath moon;
        moon.addEllipse(QPointF(15, 16), 10, 10);
        QPainterPath bite;
        bite.addEllipse(QPointF(20, 13), 8, 8);
        // Subtracting the second circle from the first leaves the crescent as one shape, and the
        // tile shows through where the circle was cut away without being repainted.
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case 4: // diamond
        p.drawPolygon(QPolygonF{QPointF(16, 5), QPointF(27, 16), QPointF(16, 27), QPointF(5, 16)});
        break;
    default: // waves
        for (int i = 0; i < 3; ++i) {
            QPainterPath wave;
            const double y = 11 + i * 5;
            wave.moveTo(6, y);
            wave.cubicTo(10, y - 4, 14, y + 4, 18, y);
            wave.cubicTo(21, y - 3, 24, y + 3, 26, y);
            // strokePath takes its own pen, which is needed because the painter's pen is switched
            // off for the filled shapes. The three waves have their baselines at y = 11, 16 and
            // 21.
            p.strokePath(wave, QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        }
    }
    // Ends painting before the image is encoded, so that the painter no longer holds the image
    // when it is read.
    p.end();
    return png(image);
}

// A 48x30 card picture: a gradient in the card's colour, a chip and two network circles.
QByteArray cardImage(const QColor &color) {
    QImage image(48, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The gradient runs from the top left corner to the bottom right one, from a lighter to a
    // darker shade of the given colour. The remaining parts are painted over it in order, the
    // second circle last, so that it overlaps the first.
    QLinearGradient gradient(0, 0, 48, 30);
    gradient.setColorAt(0, color.lighter(125));
    gradient.setColorAt(1, color.darker(140));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0.5, 0.5, 47, 29), 4, 4);
    p.setBrush(QColor(0xE8C15A));
    p.drawRoundedRect(QRectF(6, 10, 8, 6), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(QRectF(6, 21, 20, 2));
    p.setBrush(QColor(0xEB001B));
    p.drawEllipse(QPointF(35, 22), 4, 4);
    p.setBrush(QColor(255, 160, 0, 220));
    p.drawEllipse(QPointF(40, 22), 4, 4);
    p.end();
    return png(image);
}

// Builds the creation time from the row number alone, while the fraction of a second comes from
// the generator. Deposits and cards both count from 0, so their first rows share the same whole
// second.
QString timestamp(int row, QRandomGenerator &rng) {
    // PostgREST writes timestamptz with trailing zeros of the fraction dropped, and none at all
    // for whole seconds; rows 0 and 1 keep those two forms in the sample.
    const QDateTime base(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    // Rows lie 3671 seconds apart, which is 1 hour, 1 minute and 11 seconds, so later rows have
    // later times and no two rows of a table tie. Row 1 becomes 2024-03-01T13:01:11.5+00:00. The
    // LL suffix makes the product 64 bits wide.
    const QDateTime t = base.addSecs(row * 3671LL);
    // The draw happens for rows 0 and 1 too, although its result is replaced there. Skipping it
    // would shift every random value that follows. The upper bound is exclusive, so the range is 1
    // to 999999.
    int micros = static_cast<int>(rng.bounded(1, 1000000));
    if (row == 0)
        micros = 0;
    else if (row == 1)
        micros = 500000;
    QString text = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (micros != 0) {
        // Padding to six digits keeps the place value: 42 microseconds give 000042, and 120 give
        // 000120, trimmed to 00012. The trimming loop stops before the text is empty because zero
        // was ruled out above.
        QString fraction = QStringLiteral("%1").arg(micros, 6, 10, QLatin1Char('0'));
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += u'.' + fraction;
    }
    return text + QStringLiteral("+00:00");
}

// Derives a version 5 UUID from the fixed namespace and a name such as deposit-0, so each run
// gives a row the same id. That is what lets the SQL recognise rows already loaded. The kind
// prefix keeps deposit 0 and card 0 apart. Changing the namespace, the prefix or a row's number
// gives the row a new id.
QString rowId(const QString &kind, int n) {
    static const QUuid ns = QUuid::fromString(QStringLiteral("{0b9d1b7e-3c1f-4f0a-9a57-5d5a8e3c2f61}"));
    return QUuid::createUuidV5(ns, kind + QString::number(n)).toString(QUuid::WithoutBraces);
}

// Lowercases the text and turns each run of other characters into a single hyphen, with none left
// at the end. "Northgate 0% Intro Mastercard" becomes northgate-0-intro-mastercard, and the
// category businessSavings becomes businesssavings, since a capital letter does not start a new
// word.
QString slugOf(const QString &text) {
    QString s;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber())
            s += c;
        else if (!s.endsWith(u'-'))
            s += u'-';
    }
    while (s.endsWith(u'-'))
        s.chop(1);
    return s;
}

// Rounds to two decimals with halves going away from zero. The result is still a binary double, so
// it is the nearest representable value to the decimal rather than an exact one.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// ---- Deposits -------------------------------------------------------------------------------

// Rows per category for personal, business and student customers (see README.md).
const QMap<QString, std::array<int, 3>> depositCounts{
    {QStringLiteral("checking"), {10, 6, 5}},
    {QStringLiteral("savings"), {14, 5, 6}},
    {QStringLiteral("mma"), {11, 4, 2}},
    {QStringLiteral("cd"), {25, 7, 3}},
    {QStringLiteral("ira"), {6, 2, 1}},
    {QStringLiteral("businessSavings"), {0, 9, 1}},
    {QStringLiteral("healthSavings"), {4, 3, 1}},
    {QStringLiteral("installmentSavings"), {3, 1, 2}},
    {QStringLiteral("childrensSavings"), {5, 2, 1}},
    {QStringLiteral("rewardChecking"), {7, 2, 4}},
    {QStringLiteral("finder"), {8, 3, 3}},
    {QStringLiteral("businessChecking"), {2, 12, 1}},
};

// Rows whose offerAPY is null (accounts that pay no interest): category, customer, index.
bool noInterest(const QString &category, const QString &customer, int index) {
    // The index counts from 0 within one category and customer type, so index 3 is the fourth
    // personal checking row. Each index must stay below the matching number in depositCounts, or
    // that null row is no longer generated, and no check in main would notice.
    return (category == u"checking" && customer == u"personal" && index == 3) ||
           (category == u"checking" && customer == u"business" && index == 1) ||
           (category == u"businessChecking" && customer == u"business" && (index == 2 || index == 7));
}

// Names are taken in order by row index and start again when the list runs out. That happens only
// for personal CDs, which have 25 rows and 15 names, so row 15 is again a "3-Month CD", from
// another bank. An empty list is not allowed, because its size is used as a divisor.
const QMap<QString, QStringList> depositNames{
    {QStringLiteral("checking"),
     {"Everyday Checking", "Online Checking", "Premier Checking", "Essential Checking", "Interest Checking",
      "Clear Access Checking", "Smart Checking", "Flex Checking", "Advantage Checking", "Direct Checking"}},
    {QStringLiteral("savings"),
     {"High-Yield Savings", "Online Savings", "Goal Saver", "Premier Savings", "Growth Savings",
      "Smart Saver", "Boost Savings", "Ultimate Savings", "Reserve Savings", "Platinum Savings",
      "Elite Savings", "Max Savings", "Stash Savings", "Rainy Day Savings"}},
    {QStringLiteral("mma"),
     {"Money Market Account", "Premium Money Market", "High-Yield Money Market", "Select Money Market",
      "Tiered Money Market", "Preferred Money Market", "Money Market Plus", "Relationship Money Market",
      "Online Money Market", "Advantage Money Market", "Classic Money Market"}},
    {QStringLiteral("cd"),
     {"3-Month CD", "6-Month CD", "9-Month CD", "12-Month CD", "13-Month CD", "18-Month CD", "24-Month CD",
      "36-Month CD", "48-Month CD", "60-Month CD", "11-Month No-Penalty CD", "Jumbo 12-Month CD",
      "Bump-Up 24-Month CD", "Step-Up 36-Month CD", "Jumbo 60-Month CD"}},
    {QStringLiteral("ira"),
     {"Traditional IRA CD", "Roth IRA CD", "IRA Savings", "Roth IRA Savings", "12-Month IRA CD",
      "60-Month IRA CD"}},
    {QStringLiteral("businessSavings"),
     {"Business Savings", "Business Money Reserve", "Business High-Yield Savings", "Business Premium Savings",
      "Business Platinum Savings", "Business Advantage Savings", "Business Select Savings",
      "Business Growth Savings", "Business Reserve Savings"}},
    {QStringLiteral("healthSavings"),
     {"Health Savings Account", "HSA Interest Account", "HSA Plus", "Health Savings Select"}},
    {QStringLiteral("installmentSavings"), {"Installment Saver", "Monthly Saver", "Save-As-You-Go Account"}},
    {QStringLiteral("childrensSavings"),
     {"Kids Savings", "Young Savers Account", "Junior Savings", "Youth Savings", "First Savings"}},
    {QStringLiteral("rewardChecking"),
     {"Rewards Checking", "Cash Back Checking", "High-Yield Rewards Checking", "Perks Checking",
      "Bonus Checking", "Reward Plus Checking", "Cash Rewards Checking"}},
    {QStringLiteral("finder"),
     {"Featured High-Yield Savings", "Top Pick Money Market", "Featured Online Savings",
      "Editor's Choice Savings", "Featured 12-Month CD", "Top Pick Checking", "Featured Money Market",
      "Top Pick Savings"}},
    {QStringLiteral("businessChecking"),
     {"Business Checking", "Small Business Checking", "Business Interest Checking",
      "Business Essentials Checking", "Business Advantage Checking", "Business Online Checking",
      "Business Select Checking", "Business Fundamentals Checking", "Business Premier Checking",
      "Business Analyzed Checking", "Business Value Checking", "Business Starter Checking"}},
};

// Yield range in percent per category.
const QMap<QString, std::pair<double, double>> depositYields{
    {QStringLiteral("checking"), {0.01, 0.5}},
    {QStringLiteral("savings"), {3.5, 5.3}},
    {QStringLiteral("mma"), {3.0, 5.0}},
    {QStringLiteral("cd"), {3.8, 5.4}},
    {QStringLiteral("ira"), {3.5, 4.8}},
    {QStringLiteral("businessSavings"), {1.0, 4.5}},
    {QStringLiteral("healthSavings"), {0.5, 3.0}},
    {QStringLiteral("installmentSavings"), {4.0, 6.5}},
    {QStringLiteral("childrensSavings"), {2.0, 5.0}},
    {QStringLiteral("rewardChecking"), {2.0, 6.0}},
    {QStringLiteral("finder"), {4.0, 5.3}},
    {QStringLiteral("businessChecking"), {0.0, 1.5}},
};

// Picks the name by index and then adds a prefix for the customer type. A business CD at index 0
// becomes "Business 3-Month CD", while names that already start with Business are left as they
// are. Students get a prefix in checking and savings only.
QString depositProductName(const QString &category, const QString &customer, int index) {
    // Subscripting a const QMap returns a copy, and binding it to a const reference keeps that
    // copy alive to the end of the function.
    const QStringList &names = depositNames[category];
    QString name = names[index % names.size()];
    if (customer == u"business" && !name.startsWith(u"Business"))
        name = QStringLiteral("Business ") + name;
    else if (customer == u"student" && (category == u"checking" || category == u"savings"))
        name = QStringLiteral("Student ") + name;
    return name;
}

// Generates deposits grouped by category, then customer type, then index. The logos must be in the
// same order as the banks list, since one index serves both.
QJsonArray depositRows(QRandomGenerator &rng, const QList<QByteArray> &logos) {
    QJsonArray rows;
    // Counts across all groups without resetting, 181 rows in all. It feeds the id, the time, the
    // bank and the choice of rows with an image URL, so changing one count alters the rows of all
    // later groups.
    int n = 0;
    for (const QString &category : depositCategories) {
        for (int c = 0; c < customers.size(); ++c) {
            const QString &customer = customers[c];
            const int count = depositCounts[category][c];
            for (int i = 0; i < count; ++i, ++n) {
                // A step of 7 shares no factor with the 16 banks, so 16 successive rows of one
                // group use 16 different banks. The customer index adds a further shift. The first
                // business checking row has n = 10 and c = 1, giving 73 % 16 = 9, which is Cobalt
                // Credit Union.
                const int b = static_cast<int>((n * 7 + c * 3) % banks.size());
                const Bank &bank = banks[b];
                const auto [low, high] = depositYields[category];
                // Scales a draw from 0 up to but not including 1 into the category's range: a draw
                // of 0.5 for savings gives 3.5 + 1.8 * 0.5 = 4.4 percent. The yield is drawn even
                // for rows that pay no interest and then discard it.
                const double apy = round2(low + (high - low) * rng.generateDouble());
                const bool none = noInterest(category, customer, i);
                const QString name = depositProductName(category, customer, i);
                const bool cdLike = category == u"cd" || category == u"ira";
                // CDs and IRAs start at 500 dollars, other accounts can start at nothing. Zero is
                // listed twice so that it comes up in two of seven draws on average.
                const QList<double> minimums = cdLike ? QList<double>{500, 1000, 2500, 100000}
                                                      : QList<double>{0, 0, 25, 100, 500, 1000, 2500};
                // The test reads the finished name, so it applies to names where Jumbo is the
                // first word and no customer prefix precedes it. Such rows take 100000 without
                // drawing, so renaming one changes the random values after it.
                const double minimum = name.startsWith(u"Jumbo")
                                           ? 100000
                                           : minimums[static_cast<int>(rng.bounded(minimums.size()))];
                // A braced initialiser is evaluated from left to right, so the fraction of
                // createdAt is drawn before the margin of maxAPY, and swapping those entries would
                // change the data. The margin is 0 to 7 steps of 0.05, so maxAPY lies between the
                // offered yield and 0.35 above it. Rows without interest skip that draw, with
                // earnings and maxAPY at 0 and offerAPY null. Every fifth row has an imageUrl and
                // the others hold null there.
                QJsonObject row{
                    {QStringLiteral("id"), rowId(QStringLiteral("deposit-"), n)},
                    {QStringLiteral("createdAt"), timestamp(n, rng)},
                    {QStringLiteral("bankName"), bank.name},
                    // What $10,000 earns in a year at the offer's yield.
                    {QStringLiteral("estimatedEarning"), none ? 0.0 : round2(10000 * apy / 100)},
                    {QStringLiteral("imageUrl"),
                     n % 5 == 0 ? QJsonValue(QStringLiteral("https://cdn.%1.example/logo.png").arg(bank.slug))
                                : QJsonValue()},
                    {QStringLiteral("imageExternalUrl"),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(logos[b].toBase64())},
                    {QStringLiteral("maxAPY"),
                     none ? 0.0 : round2(apy + 0.05 * static_cast<double>(rng.bounded(0, 8)))},
                    {QStringLiteral("offerAPY"), none ? QJsonValue() : QJsonValue(apy)},
                    {QStringLiteral("offerCategory"), category},
                    {QStringLiteral("offerName"), name},
                    {QStringLiteral("website"), QStringLiteral("https://www.%1.example/%2/%3")
                                                    .arg(bank.slug, slugOf(category), slugOf(name))},
                    {QStringLiteral("zip"), bank.zip},
                    {QStringLiteral("targetCustomer"), customer},
                    {QStringLiteral("minimumDeposit"), minimum},
                    {QStringLiteral("imageLightColor"), hex(bank.color.lighter(150))},
                    {QStringLiteral("imageDarkColor"), hex(bank.color)},
                    {QStringLiteral("insurers"),
                     bank.creditUnion ? QStringLiteral("NCUA") : QStringLiteral("FDIC")},
                };
                rows.append(row);
            }
        }
    }
    return rows;
}

// ---- Credit cards ---------------------------------------------------------------------------

enum class Kind {
    // The kind selects the reward lines, top reward, features and label in creditRow. It is
    // independent of the card's categories: one student card, for instance, is a LowRate card.
    FlatCash,
    TieredCash,
    RotatingCash,
    // Travel, Airline and Hotel cards state their bonus in points or miles, and the other kinds
    // state it in dollars.
    Travel,
    Airline,
    Hotel,
    BalanceTransfer,
    LowRate,
    Gas,
    Business,
    Student
};

// The hand-written part of a credit card row. creditRow derives the remaining fields from these
// values, the card's position in the list and the generator.
struct Card {
    // Must be spelt exactly as in customers, because creditCounts uses its position there as an
    // array index without checking that it was found.
    QString customer;
    QString name;
    // A slug from banks, looked up by bankIndex, which stops the program if it is unknown.
    QString bank;
    // Beyond filing the card, two entries change its text: "transfer" adds an intro APR for
    // balance transfers and "zeroInterest" adds one for purchases, whatever the kind. A category
    // listed twice would be counted twice.
    QStringList categories;
    Kind kind;
    // Amounts from 1 to 99 are written as waived in the first year, and amounts from 100 up are
    // charged from the start.
    int annualFee;  // dollars; -1: no fee lines at all (null)
    // The unit follows from the kind: 60000 on a Travel card means 60,000 points, and 200 on a
    // FlatCash card means $200.
    int bonus;      // the intro bonus figure; 0: none
    double earning; // estimated first-year earning in dollars
};

// clang-format off
const QList<Card> cards{
    // personal: "best" holds 14 cards, "rewards" 10, "business" none
    {"personal", "Harborline Cash Rewards Visa", "harborline", {"best", "rewards", "noAnnualFee", "bonuses"}, Kind::FlatCash, 0, 200, 642.5},
    {"personal", "Summit Everyday Cash Mastercard", "summitfcu", {"best", "rewards", "noAnnualFee"}, Kind::FlatCash, 0, 150, 598.0},
    {"personal", "Meridian Rotating 5% Card", "meridian", {"best", "rewards", "bonuses", "gas"}, Kind::RotatingCash, 0, 200, 711.25},
    {"personal", "Crescent Grocery Plus Card", "crescenttrust", {"best", "rewards", "gas", "bonuses"}, Kind::TieredCash, 95, 250, 689.4},
    {"personal", "Bluepine Travel Rewards Visa Signature", "bluepine", {"best", "travel", "bonuses", "noForeignTransactionFee", "rewards"}, Kind::Travel, 95, 60000, 1105.0},
    {"personal", "Ironbridge Voyager Preferred", "ironbridge", {"best", "travel", "bonuses", "noForeignTransactionFee", "rewards"}, Kind::Travel, 550, 75000, 1380.75},
    {"personal", "Redwood Skyward Airline Card", "redwooddirect", {"best", "travel", "airline", "bonuses", "noForeignTransactionFee"}, Kind::Airline, 99, 50000, 905.0},
    {"personal", "Tidewater Atlantic Air Rewards", "tidewater", {"airline", "travel", "noForeignTransactionFee"}, Kind::Airline, 0, 30000, 512.0},
    {"personal", "Keystone Hotel Stays Card", "keystone", {"hotel", "travel", "bonuses", "rewards"}, Kind::Hotel, 95, 100000, 860.0},
    {"personal", "Lakeshore Balance Transfer Visa", "lakeshore", {"best", "transfer", "zeroInterest", "lowInterest", "noAnnualFee"}, Kind::BalanceTransfer, 0, 0, 0.0},
    {"personal", "Northgate 0% Intro Mastercard", "northgate", {"best", "transfer", "zeroInterest", "noAnnualFee"}, Kind::BalanceTransfer, 0, 0, 120.0},
    {"personal", "Cobalt Platinum Low Rate", "cobaltcu", {"best", "lowInterest", "transfer", "zeroInterest"}, Kind::LowRate, -1, 0, 95.5},
    {"personal", "Prairie Simple Low APR Card", "prairiestate", {"best", "lowInterest", "noAnnualFee"}, Kind::LowRate, 0, 0, 80.0},
    {"personal", "Evergreen Fuel Rewards Card", "evergreen", {"best", "gas", "rewards"}, Kind::Gas, 0, 150, 575.3},
    {"personal", "Silverline Premier Rewards", "silverline", {"best", "rewards", "bonuses", "travel", "transfer"}, Kind::Travel, 250, 80000, 1210.0},
    {"personal", "Oakmont Flex Cash Card", "oakmont", {"best", "rewards", "zeroInterest", "noAnnualFee", "transfer"}, Kind::TieredCash, 0, 200, 655.0},
    {"personal", "Keystone Starter Card", "keystone", {"student", "noAnnualFee", "lowInterest"}, Kind::Student, 0, 0, 135.0},
    // business: every card is in "business" (13 rows), "best" holds exactly 11
    {"business", "Harborline Business Cash Card", "harborline", {"business", "best", "rewards", "noAnnualFee"}, Kind::Business, 0, 500, 1450.0},
    {"business", "Meridian Business Unlimited 1.5% Card", "meridian", {"business", "best", "rewards", "noAnnualFee"}, Kind::FlatCash, 0, 750, 1320.5},
    {"business", "Ironbridge Business Travel Preferred", "ironbridge", {"business", "best", "travel", "bonuses", "noForeignTransactionFee"}, Kind::Travel, 95, 100000, 2105.0},
    {"business", "Keystone Business Platinum", "keystone", {"business", "best", "transfer", "zeroInterest", "lowInterest"}, Kind::BalanceTransfer, 0, 0, 210.0},
    {"business", "Summit Business Rewards Visa", "summitfcu", {"business", "best", "rewards", "gas"}, Kind::Business, 0, 300, 1190.0},
    {"business", "Redwood Business Airline Card", "redwooddirect", {"business", "airline", "travel", "bonuses", "noForeignTransactionFee"}, Kind::Airline, 99, 70000, 1640.0},
    {"business", "Silverline Business Elite", "silverline", {"business", "best", "travel", "bonuses", "hotel"}, Kind::Hotel, 375, 120000, 2480.0},
    {"business", "Cobalt Business 0% Intro Card", "cobaltcu", {"business", "best", "zeroInterest", "noAnnualFee"}, Kind::BalanceTransfer, 0, 0, 180.0},
    {"business", "Prairie Business Fuel Card", "prairiestate", {"business", "gas", "rewards", "best"}, Kind::Gas, 0, 250, 1015.0},
    {"business", "Tidewater Business Bonus Card", "tidewater", {"business", "best", "bonuses", "rewards"}, Kind::Business, 0, 900, 1725.0},
    {"business", "Lakeshore Business Low Rate Card", "lakeshore", {"business", "best", "lowInterest"}, Kind::LowRate, -1, 0, 150.0},
    {"business", "Oakmont Business Flex Card", "oakmont", {"business", "rewards", "best", "transfer", "noAnnualFee"}, Kind::Business, 0, 400, 1288.0},
    {"business", "Ironbridge Young Entrepreneur Card", "ironbridge", {"business", "student", "noAnnualFee"}, Kind::Business, 0, 200, 640.0},
    // student
    {"student", "Northgate Student Cash Card", "northgate", {"student", "best", "rewards", "noAnnualFee"}, Kind::Student, 0, 50, 245.0},
    {"student", "Bluepine Student Visa", "bluepine", {"student", "best", "noAnnualFee", "zeroInterest"}, Kind::Student, 0, 0, 160.0},
    {"student", "Crescent College Rewards Card", "crescenttrust", {"student", "rewards", "noAnnualFee", "gas"}, Kind::Student, 0, 100, 230.5},
    {"student", "Evergreen Campus Card", "evergreen", {"student", "best", "noAnnualFee", "lowInterest"}, Kind::LowRate, 0, 0, 95.0},
    {"student", "Summit Student Travel Card", "summitfcu", {"student", "travel", "airline", "hotel", "noForeignTransactionFee"}, Kind::Travel, 0, 15000, 210.0},
    {"student", "Cobalt First Credit Card", "cobaltcu", {"student", "best", "noAnnualFee", "transfer"}, Kind::BalanceTransfer, 0, 0, 40.0},
    {"student", "Tidewater Student Side-Hustle Card", "tidewater", {"student", "business", "rewards", "bonuses"}, Kind::Student, 0, 100, 260.0},
};
// clang-format on

QJsonArray rates(std::initializer_list<std::pair<const char *, const char *>> items) {
    // Builds an array of objects with a name and a value. JSON arrays keep their order, so the
    // catch-all line stays last where the caller puts it last.
    QJsonArray out;
    for (const auto &[name, value] : items)
        out.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                               {QStringLiteral("value"), QString::fromUtf8(value)}});
    return out;
}

// Groups digits in the American way without adding a dollar sign, so 60000 gives 60,000. This lets
// it serve point totals as well as money. Naming the locale keeps the output independent of the
// machine's settings.
QString dollars(int amount) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount);
}

// Expands one card into a full row. The switch fills the texts that depend on the kind, then the
// rest comes from the categories, the fee, the bonus and the card's position n. Moving a card in
// the list changes its id, time, random APRs and each field chosen by a remainder of n.
QJsonObject creditRow(const Card &card, int n, QRandomGenerator &rng) {
    const Bank &bank = banks[bankIndex(card.bank)];
    const bool points = card.kind == Kind::Travel || card.kind == Kind::Airline || card.kind == Kind::Hotel;
    // Stays empty for balance transfer and low rate cards, which are then written with an empty
    // array rather than null, as rewardsRate is not nullable.
    QJsonArray rewards;
    QString topReward;
    // The starting value suits the cash back kinds. The cases for travel, airline, hotel, balance
    // transfer and low rate replace it.
    QString topUnit = QStringLiteral("cash back");
    QStringList features;
    QString label;
    // There is no default case, so a new kind falls through with no features, no label and no top
    // reward until it gets a case of its own. Each case states its best rate twice, in the reward
    // lines and in topReward, and the two have to be changed together.
    switch (card.kind) {
    case Kind::FlatCash:
        rewards = rates({{"All purchases", card.customer == "business" ? "1.5%" : "2%"}});
        topReward = card.customer == "business" ? QStringLiteral("1.5%") : QStringLiteral("2%");
        features = {QStringLiteral("Unlimited flat-rate cash back on every purchase"),
                    QStringLiteral("No minimum to redeem")};
        label = QStringLiteral("Best for flat-rate cash back");
        break;
    case Kind::TieredCash:
        rewards = rates({{"Groceries", "3%"}, {"Gas stations", "3%"}, {"Everything else", "1%"}});
        topReward = QStringLiteral("3%");
        features = {QStringLiteral("3% back at grocery stores and gas stations"),
                    QStringLiteral("Cash back never expires")};
        label = QStringLiteral("Best for everyday spending");
        break;
    case Kind::RotatingCash:
        rewards = rates({{"Rotating quarterly categories", "5%"},
                         {"Dining and drugstores", "3%"},
                         {"Everything else", "1%"}});
        topReward = QStringLiteral("5%");
        features = {QStringLiteral("5% back in categories that change every quarter (activation required)"),
                    QStringLiteral("Up to $1,500 in combined quarterly purchases")};
        label = QStringLiteral("Best for bonus categories");
        break;
    case Kind::Travel:
        rewards = rates({{"Travel booked through the rewards portal", "5x"},
                         {"Dining", "3x"},
                         {"Everything else", "1x"}});
        topReward = QStringLiteral("5x");
        topUnit = QStringLiteral("points");
        features = {QStringLiteral("Transfer points to airline and hotel partners"),
                    QStringLiteral("Trip cancellation insurance")};
        label = QStringLiteral("Best for travel");
        break;
    case Kind::Airline:
        rewards =
            rates({{"Eligible airline purchases", "3x"}, {"Restaurants", "2x"}, {"Everything else", "1x"}});
        topReward = QStringLiteral("3x");
        topUnit = QStringLiteral("miles");
        features = {QStringLiteral("First checked bag free"), QStringLiteral("Priority boarding")};
        label = QStringLiteral("Best for frequent flyers");
        break;
    case Kind::Hotel:
        rewards = rates(
            {{"Stays at partner hotels", "10x"}, {"Dining and groceries", "4x"}, {"Everything else", "2x"}});
        topReward = QStringLiteral("10x");
        topUnit = QStringLiteral("points");
        features = {QStringLiteral("Free night award every card anniversary"),
                    QStringLiteral("Automatic elite status")};
        label = QStringLiteral("Best for hotel stays");
        break;
    // Has neither reward lines nor a label, so rewardsRate becomes an empty array and label
    // becomes null. The top reward is the intro APR instead of an earning rate.
    case Kind::BalanceTransfer:
        topReward = QStringLiteral("0%");
        topUnit = QStringLiteral("intro APR");
        features = {QStringLiteral("Long 0% intro APR on balance transfers"),
                    QStringLiteral("No penalty APR")};
        break;
    case Kind::LowRate:
        topReward = QStringLiteral("Low");
        topUnit = QStringLiteral("regular APR");
        features = {QStringLiteral("One of the lowest regular APRs available")};
        label = QStringLiteral("Best for carrying a balance");
        break;
    case Kind::Gas:
        rewards =
            rates({{"Gas stations and EV charging", "4%"}, {"Groceries", "2%"}, {"Everything else", "1%"}});
        topReward = QStringLiteral("4%");
        features = {QStringLiteral("4% back on gas and EV charging"), QStringLiteral("Roadside dispatch")};
        label = QStringLiteral("Best for gas");
        break;
    case Kind::Business:
        rewards = rates({{"Office supplies, internet and phone", "5%"},
                         {"Gas stations and restaurants", "2%"},
                         {"Everything else", "1%"}});
        topReward = QStringLiteral("5%");
        features = {QStringLiteral("Employee cards at no extra cost"),
                    QStringLiteral("Expense management tools")};
        label = QStringLiteral("Best for small business");
        break;
    case Kind::Student:
        rewards = rates({{"Dining and entertainment", "3%"}, {"Groceries", "2%"}, {"Everything else", "1%"}});
        topReward = QStringLiteral("3%");
        features = {QStringLiteral("No credit history required"),
                    QStringLiteral("Credit line review after 6 months")};
        label = QStringLiteral("Best for students");
        break;
    }
    // The intro offers follow the categories, not the kind, so a Travel card filed under
    // "transfer" also gets a 0% transfer period and appears consistently under that filter.
    const bool transfer = card.categories.contains(QStringLiteral("transfer"));
    const bool zero = card.categories.contains(QStringLiteral("zeroInterest"));
    // The lower APR is 17.99 plus 0 to 7.99, and the upper one lies 6 to 9.99 above it, so the
    // range cannot be inverted. Draws of 250 and 120 give 20.49 and 27.69. Both are drawn before
    // the timestamp's fraction.
    const double aprFrom = round2(17.99 + static_cast<double>(rng.bounded(0, 800)) / 100.0);
    const double aprTo = round2(aprFrom + 6 + static_cast<double>(rng.bounded(0, 400)) / 100.0);
    const QString unit =
        points ? (card.kind == Kind::Airline ? QStringLiteral("miles") : QStringLiteral("points"))
               : QStringLiteral("cash bonus");

    // A default QJsonValue is null, and a fee of -1 matches none of the branches, so it stays
    // null. A fee of 0 gives one line, 95 gives the waived first year text, and 550 gives the fee
    // plus a line for authorized users.
    QJsonValue annualFee;
    if (card.annualFee == 0)
        annualFee = QJsonArray{QStringLiteral("$0")};
    else if (card.annualFee > 0 && card.annualFee < 100)
        annualFee = QJsonArray{
            QStringLiteral("$0 intro annual fee for the first year, then $%1").arg(card.annualFee)};
    else if (card.annualFee > 0)
        annualFee = QJsonArray{QStringLiteral("$%1").arg(card.annualFee),
                               QStringLiteral("Authorized users: $75 each")};

    const bool student = card.customer == u"student";
    // Remainders of n vary the optional fields: every third card has views, and score and
    // scoreDescription share one test so that they are null together, for cards 3, 10, 17 and so
    // on. Card 9 has n % 3 = 0, so it gets 15 months on transfers, 12 on purchases and 300 + 137 *
    // 9 = 1,533 views. imageExternalUrl holds bare base64 here, without the data: prefix used in
    // the deposit rows.
    QJsonObject row{
        {QStringLiteral("id"), rowId(QStringLiteral("credit-"), n)},
        {QStringLiteral("createdAt"), timestamp(n, rng)},
        {QStringLiteral("name"), card.name},
        {QStringLiteral("annualFee"), annualFee},
        {QStringLiteral("categories"), QJsonArray::fromStringList(card.categories)},
        {QStringLiteral("features"), QJsonArray::fromStringList(features)},
        {QStringLiteral("highlights"),
         card.bonus > 0
             ? QJsonValue(QJsonArray{QStringLiteral("Earn %1 %2 after you spend $%3 in the first 3 months")
                                         .arg(points ? dollars(card.bonus) : u'$' + dollars(card.bonus),
                                              points ? unit : QStringLiteral("cash back"),
                                              dollars(card.customer == u"business" ? 5000 : 1000))})
             : QJsonValue()},
        {QStringLiteral("imageExternalUrl"),
         QString::fromLatin1(cardImage(bank.color.darker(100 + 10 * (n % 4))).toBase64())},
        {QStringLiteral("introBalanceTransferAPR"),
         transfer ? QStringLiteral("0% intro APR for %1 months").arg(15 + 3 * (n % 3))
                  : QStringLiteral("N/A")},
        {QStringLiteral("introPurchase"),
         zero ? QStringLiteral("0% intro APR for %1 months").arg(12 + 3 * (n % 3)) : QStringLiteral("N/A")},
        {QStringLiteral("label"), label.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray{label})},
        {QStringLiteral("rewardsRate"), rewards},
        {QStringLiteral("score"), n % 7 == 3 ? QJsonValue()
                                             : QJsonValue(student ? QStringLiteral("Fair to Good")
                                                                  : QStringLiteral("Good to Excellent"))},
        {QStringLiteral("scoreDescription"),
         n % 7 == 3 ? QJsonValue()
                    : QJsonValue(student ? QStringLiteral("580-740") : QStringLiteral("670-850"))},
        {QStringLiteral("views"),
         n % 3 == 0 ? QJsonValue(QJsonArray{
                          QStringLiteral("%1 people viewed this card this week").arg(dollars(300 + 137 * n))})
                    : QJsonValue()},
        {QStringLiteral("isBusiness"), card.customer == u"business"},
        {QStringLiteral("link"),
         QStringLiteral("https://www.%1.example/credit-cards/%2").arg(bank.slug, slugOf(card.name))},
        {QStringLiteral("introBonus"), card.bonus == 0
                                           ? QStringLiteral("None")
                                           : (points ? dollars(card.bonus) : u'$' + dollars(card.bonus))},
        {QStringLiteral("introBonusUnit"), card.bonus == 0 ? QString() : unit},
        {QStringLiteral("topReward"), topReward},
        {QStringLiteral("topRewardUnit"), topUnit},
        {QStringLiteral("regularAprFrom"), aprFrom},
        {QStringLiteral("regularAprTo"), aprTo},
        {QStringLiteral("estimatedEarning"), card.earning},
        {QStringLiteral("targetCustomer"), card.customer},
        {QStringLiteral("imageLightColor"), hex(bank.color.lighter(150))},
        {QStringLiteral("imageDarkColor"), hex(bank.color)},
    };
    return row;
}

// ---- Output ---------------------------------------------------------------------------------

struct Column {
    // Used both as the key looked up in each row and as the column name in the output, so it must
    // match the row's key exactly, including case.
    const char *name;
    // A PostgreSQL type name. The JSON output copies it, and sqlValue must have a branch for it
    // before the SQL can be written.
    const char *type;
    // Written to the JSON only when true. sqlValue enforces it by stopping on a null in a column
    // that does not allow one.
    bool nullable;
};

// Sets the order of fields in both outputs. A column without a matching key in the row stops the
// program, but a key without a column is left out silently, so a new field has to be added in both
// places.
const QList<Column> depositColumns{
    {"id", "text", false},
    {"createdAt", "timestamptz", false},
    {"bankName", "text", false},
    {"estimatedEarning", "float8", false},
    {"imageUrl", "text", true},
    {"imageExternalUrl", "text", false},
    {"maxAPY", "float8", false},
    {"offerAPY", "float8", true},
    {"offerCategory", "text", false},
    {"offerName", "text", false},
    {"website", "text", false},
    {"zip", "text", false},
    {"targetCustomer", "text", false},
    {"minimumDeposit", "float8", false},
    {"imageLightColor", "text", false},
    {"imageDarkColor", "text", false},
    {"insurers", "text", false},
};

// The text[] columns take arrays of plain strings. rewardsRate is jsonb instead because its
// elements are objects with a name and a value.
const QList<Column> creditColumns{
    {"id", "text", false},
    {"createdAt", "timestamptz", false},
    {"name", "text", false},
    {"annualFee", "text[]", true},
    {"categories", "text[]", true},
    {"features", "text[]", true},
    {"highlights", "text[]", true},
    {"imageExternalUrl", "text", false},
    {"introBalanceTransferAPR", "text", false},
    {"introPurchase", "text", false},
    {"label", "text[]", true},
    {"rewardsRate", "jsonb", false},
    {"score", "text", true},
    {"scoreDescription", "text", true},
    {"views", "text[]", true},
    {"isBusiness", "bool", false},
    {"link", "text", false},
    {"introBonus", "text", false},
    {"introBonusUnit", "text", false},
    {"topReward", "text", false},
    {"topRewardUnit", "text", false},
    {"regularAprFrom", "float8", false},
    {"regularAprTo", "float8", false},
    {"estimatedEarning", "float8", false},
    {"targetCustomer", "text", false},
    {"imageLightColor", "text", false},
    {"imageDarkColor", "text", false},
};

// One output table, used unchanged for JSON and SQL so that both hold the same rows. The first
// column is expected to be the id, because tableSql looks at its type, and the list of columns
// must not be empty.
struct Table {
    QString name;
    QList<Column> columns;
    QJsonArray rows;
};

// Assembles the table's text by hand, adding fields in column order. Serialising the QJsonObject
// directly would lose that order, since it keeps its keys sorted.
QByteArray tableText(const Table &table) {
    QByteArray out = "{\"name\": " + JsonText::string(table.name) + ",\n \"columns\": [";
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
        JsonText::ObjectWriter c;
        c.add(u"name", QString::fromLatin1(table.columns[i].name))
            .add(u"type", QString::fromLatin1(table.columns[i].type));
        if (table.columns[i].nullable)
            c.add(u"nullable", true);
        out += (i == 0 ? "" : ", ") + c.text();
    }
    out += "],\n \"rows\": [\n";
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QJsonObject row = table.rows[r].toObject();
        JsonText::ObjectWriter w;
        for (const Column &c : table.columns) {
            // A lookup of an absent key gives an undefined value rather than null, so presence is
            // tested separately. This catches a misspelt column or row key before any file is
            // written.
            if (!row.contains(QLatin1String(c.name)))
                qFatal("row without %s", c.name);
            w.add(QString::fromLatin1(c.name), row.value(QLatin1String(c.name)));
        }
        out += "  " + w.text() + (r + 1 < table.rows.size() ? ",\n" : "\n");
    }
    return out + " ]}";
}

// ---- SQL ------------------------------------------------------------------------------------

// A standard SQL string literal (the file sets standard_conforming_strings, so only quotes double).
QByteArray sqlText(const QString &text) {
    // Example: Editor's Choice Savings becomes 'Editor''s Choice Savings'. Backslashes pass
    // through as they are, which is right only while standard_conforming_strings is on.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return '\'' + quoted.toUtf8() + '\'';
}

// The quotes preserve capitals, because PostgreSQL folds an unquoted createdAt to createdat and
// would not find the column. The name is inserted as it stands, so it must not contain a double
// quote itself.
QByteArray sqlIdentifier(const char *name) {
    return '"' + QByteArray(name) + '"';
}

// One value of a column in PostgreSQL's own syntax; JSON null is SQL NULL.
QByteArray sqlValue(const Column &column, const QJsonValue &value) {
    const QByteArray type(column.type);
    // Null is handled before the type, as it is written the same way for every type and would fail
    // the type tests below.
    if (value.isNull()) {
        if (!column.nullable)
            qFatal("null in required column %s", column.name);
        return "NULL";
    }
    if (type == "text" || type == "timestamptz") {
        if (!value.isString())
            qFatal("column %s holds a non-text value", column.name);
        return sqlText(value.toString());
    }
    // Ids share this branch because a JSON value has a single number type, and isDouble is true
    // for whole numbers as well.
    if (type == "float8" || type == "int8") {
        if (!value.isDouble())
            qFatal("column %s holds a non-number value", column.name);
        return JsonText::number(value.toDouble());
    }
    if (type == "bool")
        return value.toBool() ? "true" : "false";
    // The cast gives the array a type even when it has no elements; PostgreSQL rejects a bare
    // ARRAY[] because it cannot determine one.
    if (type == "text[]") {
        QByteArrayList elements;
        for (const QJsonValue &e : value.toArray())
            elements << sqlText(e.toString());
        return "ARRAY[" + elements.join(", ") + "]::text[]";
    }
    // The JSON is passed as a quoted string and cast, so apostrophes inside it are doubled like
    // those in any other text.
    if (type == "jsonb")
        return sqlText(QString::fromUtf8(JsonText::compact(value))) + "::jsonb";
    qFatal("column %s has the unknown type %s", column.name, column.type);
}

// INSERT statements for every row, in table order (a table read without an order comes back in
// this order from a freshly loaded table). Rows whose id is already present are left alone, so
// the file can be run again.
QByteArray tableSql(const Table &table) {
    // Gives a name such as public."Deposit", with the schema fixed so that the search path of the
    // session does not matter.
    const QByteArray name = "public." + sqlIdentifier(table.name.toLatin1().constData());
    QByteArrayList columns;
    for (const Column &c : table.columns)
        columns << sqlIdentifier(c.name);
    QByteArray out = "INSERT INTO " + name + " (" + columns.join(", ") + ") VALUES\n";
    // Rows are joined into one INSERT, with a comma after each but the last. The statement needs
    // at least one row, since an empty VALUES list is a syntax error.
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QJsonObject row = table.rows[r].toObject();
        QByteArrayList values;
        for (const Column &c : table.columns)
            values << sqlValue(c, row.value(QLatin1String(c.name)));
        out += "  (" + values.join(", ") + (r + 1 < table.rows.size() ? "),\n" : ")\n");
    }
    // This needs a unique constraint or primary key on id in the schema. A row already present
    // keeps its old values, so a changed catalogue reaches a loaded table only after the old rows
    // are removed.
    out += "ON CONFLICT (\"id\") DO NOTHING;\n";
    // Inserting explicit ids does not advance the sequence behind the column. Without this step
    // the next insert that relies on the default could start at 1 and collide. With 12 deposit
    // categories loaded, the sequence is set to 12 and continues with 13. Tables with text ids
    // skip it.
    if (table.columns.first().type == QByteArrayLiteral("int8")) {
        // Identity columns: later inserts continue after the seeded ids.
        out += "DO $$ BEGIN PERFORM setval(pg_get_serial_sequence('" + name +
               "', 'id'), (SELECT max(\"id\") FROM " + name + ")); END $$;\n";
    }
    return out + '\n';
}

QByteArray catalogueSql(const QList<Table> &tables) {
    // The string setting comes before the first literal, as the quoting in sqlText depends on it.
    // The transaction makes the load all or nothing: an error in any table leaves none of the rows
    // behind.
    QByteArray out =
        "-- The sample offer catalogue of Quorvane's local backend (fictional banks and offers).\n"
        "-- Written by local-backend-seed from the same rows as data/catalogue/catalogue.json;\n"
        "-- regenerate it rather than editing it. Run it after schema.sql.\n"
        "SET standard_conforming_strings = on;\n"
        "BEGIN;\n\n";
    for (const Table &table : tables)
        out += tableSql(table);
    return out + "COMMIT;\n";
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves an
// existing file untouched. The conditions are tested in order, and commit is reached only after
// every byte was accepted. The error is reported here, and callers need only the result.
bool writeFile(const QString &path, const QByteArray &contents) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(contents) != contents.size() ||
        !out.commit()) {
        QTextStream(stderr) << "cannot write " << path << ": " << out.errorString() << '\n';
        return false;
    }
    return true;
}

// Numbers the categories from 1 in list order. The given column name becomes the key of the second
// field and must equal the one in the table's column list.
QJsonArray categoryRows(const QString &column, const QStringList &categories) {
    QJsonArray rows;
    for (int i = 0; i < categories.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("id"), i + 1}, {column, categories[i]}});
    return rows;
}

// Counts of rows per category and customer type, for the README and the checks below.
QMap<QString, std::array<int, 3>> creditCounts() {
    // Counts a card once for each category it lists, so the totals add up to more than the number
    // of cards. Starting all categories at zero makes an unused one visible to the checks in main
    // as empty.
    QMap<QString, std::array<int, 3>> counts;
    for (const QString &category : creditCategories)
        counts[category] = {0, 0, 0};
    for (const Card &card : cards) {
        for (const QString &category : card.categories) {
            if (!creditCategories.contains(category))
                qFatal("unknown credit category %s", qPrintable(category));
            ++counts[category][customers.indexOf(card.customer)];
        }
    }
    return counts;
}

// Aborts with the message in every build type, unlike an assertion that a release build may drop.
// The text states the rule that should hold.
void check(bool condition, const char *what) {
    if (!condition)
        qFatal("catalogue check failed: %s", what);
}

} // namespace

// Exits with 0 on success, 1 if a file could not be written and 2 for wrong usage. Failed checks
// abort instead of returning.
int main(int argc, char *argv[]) {
    // The platform plugin is chosen while the application object is constructed, so the variable
    // has to be set before that. The offscreen plugin lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Arguments are counted after the application object exists, because Qt removes the options it
    // recognises from argc and argv.
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: local-backend-seed OUTPUT.json [OUTPUT.sql]\n";
        return 2;
    }
    // One generator serves deposits and then cards. An extra draw anywhere in the deposit rows
    // therefore changes the APRs and time fractions of all cards as well.
    QRandomGenerator rng(20240301);
    QList<QByteArray> logos;
    // Logos are drawn once per bank and reused, in the same order as banks, because depositRows
    // indexes both lists alike.
    for (int i = 0; i < banks.size(); ++i)
        logos << bankLogo(i);

    const QJsonArray deposits = depositRows(rng, logos);
    QJsonArray credits;
    for (int i = 0; i < cards.size(); ++i)
        credits.append(creditRow(cards[i], i, rng));

    // The checks run before any file is opened for writing, so a failed one leaves earlier output
    // in place. The deposit checks read the count table, while the card checks use counts gathered
    // from the card list.
    const auto counts = creditCounts();
    check(depositCounts[QStringLiteral("checking")][0] == 10, "personal checking holds exactly 10 deposits");
    check(depositCounts[QStringLiteral("savings")][0] == 14, "personal savings holds exactly 14 deposits");
    // Every category holds offers for every customer type, except the two empty cases.
    for (const QString &category : depositCategories) {
        // Comparing the two conditions for equality tests both directions: the exempt group must
        // be empty, and every other group must have rows. A category without an entry in
        // depositCounts reads as three zeros and fails here.
        for (int c = 0; c < customers.size(); ++c)
            check((depositCounts[category][c] == 0) == (category == u"businessSavings" && c == 0),
                  "only personal businessSavings is empty");
    }
    for (const QString &category : creditCategories) {
        for (int c = 0; c < customers.size(); ++c)
            check((counts[category][c] == 0) == (category == u"business" && c == 0),
                  "only personal business is empty");
    }
    check(counts[QStringLiteral("best")][0] == 14, "personal best holds exactly 14 cards");
    check(counts[QStringLiteral("rewards")][0] == 10, "personal rewards holds exactly 10 cards");
    check(counts[QStringLiteral("best")][1] == 11, "business best holds exactly 11 cards");

    // The tables appear in this order in both files. The two category tables are built from the
    // same lists used above, so they cannot name a category that went unchecked.
    const QList<Table> tables{
        {QStringLiteral("Deposit"), depositColumns, deposits},
        {QStringLiteral("Credit"), creditColumns, credits},
        {QStringLiteral("DepositAvailableCategories"),
         {{"id", "int8", false}, {"offerCategory", "text", false}},
         categoryRows(QStringLiteral("offerCategory"), depositCategories)},
        {QStringLiteral("CreditAvailableCategories"),
         {{"id", "int8", false}, {"category", "text", false}},
         categoryRows(QStringLiteral("category"), creditCategories)},
    };
    QByteArrayList tableTexts;
    for (const Table &table : tables)
        tableTexts << tableText(table);
    // All tables are converted to text before this point, so a missing field stops the program
    // before the JSON file is touched. The path is decoded from the system's 8-bit encoding, which
    // keeps names outside ASCII working.
    if (!writeFile(QString::fromLocal8Bit(argv[1]), "{\"tables\": [\n" + tableTexts.join(",\n") + "\n]}\n"))
        return 1;
    // The JSON is already in place at this stage. If the SQL cannot be written, the new JSON file
    // stays and the program still returns 1.
    if (argc == 3 && !writeFile(QString::fromLocal8Bit(argv[2]), catalogueSql(tables)))
        return 1;

    // The report is printed only after the files are written, and gives each category's three
    // counts in the order of customers.
    QTextStream report(stdout);
    report << "rows per category (personal / business / student)\n";
    for (const QString &category : depositCategories) {
        const auto &c = depositCounts[category];
        report << "  Deposit " << category << ": " << c[0] << " / " << c[1] << " / " << c[2] << '\n';
    }
    for (const QString &category : creditCategories) {
        const auto &c = counts[category];
        report << "  Credit " << category << ": " << c[0] << " / " << c[1] << " / " << c[2] << '\n';
    }
    return 0;
}
