// Runs the program's start-up (no window) on a data folder given as the first argument, with a
// complete profile, asks "First question" and, once its reply has ended, "Second question". It
// prints "answered <reply as hex>" when the first reply has ended and "streaming" when the first
// chunk of the second reply has arrived, so a test can kill it in the middle of that reply.
#include "app/app_container.h"
#include "app/application.h"
#include "assistant/conversation_notifier.h"
#include "backend/key_value_storage.h"
#include "profile/info_notifier.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QGuiApplication qapp(argc, argv);
    if (argc < 2)
        return 2;
    Application app({{QString::fromLocal8Bit(argv[1]), std::make_unique<MemoryKeyValueStorage>()}, false});
    QTextStream out(stdout);
    QObject::connect(&app, &Application::failed, &qapp, [&] { QCoreApplication::exit(3); });
    QObject::connect(&app, &Application::started, &qapp, [&] {
        app.container()->infoProvider()->setState([](const InfoState &) {
            InfoState s;
            s.name = QStringLiteral("Kai");
            s.accountType = SupabaseCustomerType::personal;
            s.hasBankAccount = false;
            s.bankAccounts = BankAccounts::liability;
            s.bankAccountType = BankAccountType::checking;
            return s;
        });
        ConversationNotifier *conversation = app.container()->conversationProvider();
        QObject::connect(conversation, &ConversationNotifier::replyEnded, &qapp, [&, conversation] {
            if (conversation->state().size() != 3)
                return;
            out << "answered " << conversation->state().at(2).text().toUtf8().toHex() << Qt::endl;
            conversation->sendMessage(QStringLiteral("Second question"));
        });
        QObject::connect(conversation, &ConversationNotifier::stateChanged, &qapp, [&, conversation] {
            static bool said = false;
            if (!said && conversation->state().size() == 5) {
                said = true;
                out << "streaming" << Qt::endl;
            }
        });
        conversation->sendMessage(QStringLiteral("First question"));
    });
    app.start();
    return qapp.exec();
}
