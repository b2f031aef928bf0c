// The column editor on a wide statement, in the real root view offscreen: the time from asking for
// the editor to its first frame (the window is held that long), and the process's peak resident
// memory before and after. One shape per process, so each peak is its own:
//   wide_statement_probe COLUMNS        COLUMNS distinct headers c1, c2, ... and one row of numbers
//   wide_statement_probe commas BYTES   one line of BYTES commas (BYTES + 1 absent columns)
// Prints one JSON line. bench/onboarding/wide_statements.sh runs the usual shapes.
#include "app/app_container.h"
#include "core/offline_network.h"
#include "navigation/router.h"
#include "statement/statement_draft.h"
#include "statement_files.h"
#include "test_app.h"
#include "ui_helpers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include <sys/resource.h>

#include <cstdio>

namespace {

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char *argv[]) {
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (argc < 2)
        return 2;
    const bool commas = qstrcmp(argv[1], "commas") == 0;
    if (commas && argc < 3)
        return 2;
    const QByteArray content =
        commas ? QByteArray(QByteArray(argv[2]).toInt(), ',') : wideStatement(QByteArray(argv[1]).toInt());

    TestApp testApp; // a new profile: the root view opens on the welcome screen, which needs no service
    QQmlApplicationEngine engine;
    prepareQmlEngine(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/app/MainApp.qml")));
    QQuickWindow *window = ui::mainWindow(engine);
    if (!window || !ui::waitForName(window, QStringLiteral("OnboardingPage")))
        return 3;
    QTest::qWait(300);
    const double before = peakRssMb();

    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    const QString refusal = QStringLiteral("This file has more than 10,000 columns.");
    QElapsedTimer timer;
    timer.start();
    const int draft = testApp.container().statementDraft()->open(
        StatementFile{QStringLiteral("wide.csv"), content.size(), content});
    testApp.container().routerProvider()->go(QStringLiteral("CSVEditPage"), draft);
    QString shown;
    while (shown.isEmpty() && timer.elapsed() < 600'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ui::findByName(window->contentItem(), QStringLiteral("c1")))
            shown = QStringLiteral("editor");
        else if (ui::findByName(window->contentItem(), refusal))
            shown = QStringLiteral("refused");
    }
    const double toShown = timer.nsecsElapsed() / 1e6;
    const int framesBefore = frames;
    while (frames == framesBefore && timer.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double toFrame = timer.nsecsElapsed() / 1e6;

    // One untick of the first column with the editor open: the keys a person would press.
    double toggleMs = -1;
    if (shown == QStringLiteral("editor")) {
        QQuickItem *first = ui::findByName(window->contentItem(), QStringLiteral("c1"));
        first->forceActiveFocus(Qt::TabFocusReason);
        QElapsedTimer toggle;
        toggle.start();
        QTest::keyClick(window, Qt::Key_Space);
        while (first->property("checked").toBool() && toggle.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        toggleMs = toggle.nsecsElapsed() / 1e6;
    }

    std::printf("{\"shape\": \"%s\", \"bytes\": %lld, \"shown\": \"%s\", \"msToShown\": %.1f, "
                "\"msToFirstFrame\": %.1f, \"msToggle\": %.2f, \"peakRssBeforeMb\": %.1f, "
                "\"peakRssAfterMb\": %.1f}\n",
                commas ? qPrintable(QStringLiteral("%1 commas").arg(content.size()))
                       : qPrintable(QStringLiteral("%1 columns").arg(QString::fromLatin1(argv[1]))),
                qint64(content.size()), qPrintable(shown), toShown, toFrame, toggleMs, before, peakRssMb());
    return shown.isEmpty() ? 4 : 0;
}
