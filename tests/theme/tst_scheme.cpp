/*
 * Checks the colour maths and the generated light and dark schemes against vectors from a JSON
 * file. Each test has a data function that turns the file's seeds into rows, and a body that
 * recomputes the values from the seed's hex text and compares them. The file is found through an
 * environment variable, which must be set before the run. No state is shared between rows.
 */
#include "theme/color_scheme.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace material;

namespace {

// tests/theme/data/scheme_vectors.json, written by scripts/theme-vectors with the reference
// Material colour utilities.
QJsonArray referenceSeeds() {
    QFile file(qEnvironmentVariable("QUORVANE_TEST_DATA") + QStringLiteral("/scheme_vectors.json"));
    // Both data functions read the vectors from here, so a file that can't be opened aborts the
    // whole run instead of leaving the tests without rows.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("scheme_vectors.json is missing: %s", qPrintable(file.fileName()));
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("seeds")).toArray();
}

// Drops the leading "#" and forces full alpha: "#006C48" becomes 0xff006c48.
Argb parseArgb(const QString &hex) {
    return 0xff000000u | hex.mid(1).toUInt(nullptr, 16);
}

// The reverse of parseArgb, without the alpha: 0xff006c48 gives "#006C48". The padding to six
// digits keeps the leading zeros.
QString hexOf(Argb argb) {
    return QStringLiteral("#%1").arg(argb & 0xffffff, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TstScheme : public QObject {
    Q_OBJECT
private slots:
    void seedHct_data() {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        for (const QJsonValue &entry : referenceSeeds()) {
            const QJsonObject seed = entry.toObject();
            QTest::addRow("%s", qPrintable(seed.value(QStringLiteral("name")).toString()))
                << seed.value(QStringLiteral("seed")).toString()
                << seed.value(QStringLiteral("hue")).toDouble()
                << seed.value(QStringLiteral("chroma")).toDouble()
                << seed.value(QStringLiteral("tone")).toDouble();
        }
    }

    // CAM16 hue and chroma and L* of each seed agree with the reference to rounding noise.
    void seedHct() {
        QFETCH(QString, seed);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct hct = Hct::fromArgb(parseArgb(seed));
        if (chroma > 1e-6) // the hue of a neutral colour is noise
            QVERIFY2(qAbs(hct.hue() - hue) < 1e-9, qPrintable(QString::number(hct.hue(), 'g', 17)));
        QVERIFY2(qAbs(hct.chroma() - chroma) < 1e-9, qPrintable(QString::number(hct.chroma(), 'g', 17)));
        QVERIFY2(qAbs(hct.tone() - tone) < 1e-9, qPrintable(QString::number(hct.tone(), 'g', 17)));
    }

    void schemeColor_data() {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected");
        for (const QJsonValue &entry : referenceSeeds()) {
            const QJsonObject seed = entry.toObject();
            const QString name = seed.value(QStringLiteral("name")).toString();
            for (const bool dark : {false, true}) {
                const QJsonObject colours =
                    seed.value(dark ? QStringLiteral("dark") : QStringLiteral("light")).toObject();
                // Equal counts show a role that only the file or only colorRoles() has. Without
                // this, an extra colour in the file would go unnoticed.
                QCOMPARE(colours.size(), int(colorRoles().size()));
                for (int role = 0; role < int(colorRoles().size()); ++role) {
                    const char *roleName = colorRoles()[role].name;
                    // The row carries the role's index, and schemeColor() uses it to look up the
                    // member in the same table.
                    QTest::addRow("%s/%s/%s", qPrintable(name), dark ? "dark" : "light", roleName)
                        << seed.value(QStringLiteral("seed")).toString() << dark << role
                        << colours.value(QLatin1String(roleName)).toString();
                }
            }
        }
    }

    // Every colour of every reference scheme, exactly.
    void schemeColor() {
        QFETCH(QString, seed);
        QFETCH(bool, dark);
        QFETCH(int, role);
        QFETCH(QString, expected);
        const ColorScheme scheme =
            dark ? ColorScheme::dark(parseArgb(seed)) : ColorScheme::light(parseArgb(seed));
        const Argb actual = scheme.*colorRoles()[role].member;
        QCOMPARE(hexOf(actual), expected);
        // hexOf() masks the alpha away, so opacity needs its own check.
        QCOMPARE(actual >> 24, 0xffu);
    }
};

// Only numbers and strings are compared, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstScheme)
#include "tst_scheme.moc"
