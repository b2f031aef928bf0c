#include <QCoreApplication>
#include <QTcpServer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    QTextStream(stdout) << "listening on http://127.0.0.1:" << server.serverPort() << Qt::endl;
    return app.exec();
}
