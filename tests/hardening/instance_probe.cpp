// Claims a data folder as the app does at start and prints how it went: "owner", "forwarded" or
// "refused". An owner then prints "activated" each time a later start asks it to come forward,
// and runs until it is killed or its input closes.
#include "core/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    QTextStream out(stdout);
    SingleInstance instance(app.arguments().at(1));
    switch (instance.claim()) {
    case SingleInstance::Claim::Forwarded:
        out << "forwarded" << Qt::endl;
        return 0;
    case SingleInstance::Claim::Refused:
        out << "refused" << Qt::endl;
        return 0;
    case SingleInstance::Claim::Owner:
        out << "owner" << Qt::endl;
        break;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &app,
                     [&out] { out << "activated" << Qt::endl; });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
