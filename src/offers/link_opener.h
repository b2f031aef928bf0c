#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ErrorReporter;
class QQmlEngine;
class QJSEngine;

// Opens offer links in the default browser (`LinkOpener` in QML). Only an http or https URL with
// a host is ever handed to the system, as a parsed QUrl; any other text (empty, relative,
// javascript:, file:, a custom scheme) opens nothing and shows a notice instead.
class LinkOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The monospaced font a link is shown in.
    Q_PROPERTY(QFont linkFont READ linkFont CONSTANT)
public:
    explicit LinkOpener(ErrorReporter *errors, QObject *parent = nullptr);
    // Made for QML with the error reporter of the current run.
    static LinkOpener *create(QQmlEngine *, QJSEngine *);

    // The URL `link` names when it may be opened: a well-formed http/https URL with a host.
    [[nodiscard]] static std::optional<QUrl> openableUrl(const QString &link);
    // Whether open(link) would hand the link to the system.
    Q_INVOKABLE [[nodiscard]] static bool canOpen(const QString &link) {
        return openableUrl(link).has_value();
    }

    [[nodiscard]] static QFont linkFont();

    // Asks the user to confirm opening `link` (the window's LinkOpenDialog answers).
    Q_INVOKABLE void ask(const QString &link) { emit confirmationRequested(link); }

    // Opens the link in the default browser. A link that may not be opened opens nothing and
    // shows "This offer's link cannot be opened". The browser's own answer is not awaited.
    Q_INVOKABLE bool open(const QString &link);

    // The notice shown for a link that cannot be opened.
    [[nodiscard]] static QString refusedNotice();

signals:
    void confirmationRequested(const QString &link);

private:
    QPointer<ErrorReporter> m_errors;
};
