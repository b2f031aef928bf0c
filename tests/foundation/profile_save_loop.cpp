// Saves profile records in a loop until killed. Every record of iteration n carries n in each
// text field, so a reader can tell a whole record from a mix of two. After each save returns it
// prints "saved n", so a reader knows the last record that must have survived.
#include "core/store_service.h"
#include "profile/info.h"
#include "profile/info_record.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    StoreService store;
    store.initialize(QString::fromLocal8Bit(argv[1]));
    QTextStream out(stdout);
    for (qint64 n = 1;; ++n) {
        InfoState s;
        const QString tag = QString::number(n);
        s.name = tag;
        s.accountName = tag;
        s.statementCsv = tag + u'\n' + QString(200000, QChar(u'a' + int(n % 26)));
        store.put(CollectionLayout::infoState(), infoStateToStored(s));
        out << "saved " << n << Qt::endl;
    }
}
