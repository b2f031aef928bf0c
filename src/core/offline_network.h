#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

// The network as QML sees it: every request is refused before any connection is made. Text items
// fetch the images that rich text and Markdown name (`<img src=...>`, `![](...)`), and what the
// app shows comes from outside (offers, statements, replies), so QML must never reach the network:
// images come from memory or image providers, fonts from the resources, and the services are
// reached from C++ only. create() may be called on any thread (the image reader has its own).
class OfflineNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override;
};

// Prepares an engine the way the app runs its QML: its modules from the resources and no network.
void prepareQmlEngine(QQmlEngine &engine);
