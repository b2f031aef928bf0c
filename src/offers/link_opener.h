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
// a host and no user info is ever handed to the system, as a parsed QUrl; any other text (empty,
// relative, javascript:, file:, a custom scheme, "http://user:pass@host") opens nothing and shows
// a notice instead. What the confirmation shows (displayText) is that same parsed URL.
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

    // The URL `link` names when it may be opened: a well-formed http/https URL with a host and
    // without user name or password.
    [[nodiscard]] static std::optional<QUrl> openableUrl(const QString &link);
    // Whether open(link) would hand the link to the system.
    Q_INVOKABLE [[nodiscard]] static bool canOpen(const QString &link) {
        return openableUrl(link).has_value();
    }

    [[nodiscard]] static QFont linkFont();

    // The address as it will be opened, for the confirmation to show: the opened URL's encoded
    // form decoded for reading, except that invisible characters (bidirectional controls,
    // zero-width and other format characters, spaces other than the plain one, control
    // characters) stay percent-encoded, so "https://good-bank.example/\u202Egnp.exe" reads as
    // "https://good-bank.example/%E2%80%AEgnp.exe". A link that will not be opened shows as its
    // text with those characters escaped the same way.
    Q_INVOKABLE [[nodiscard]] static QString displayText(const QString &link);

    // Asks the user to confirm opening `link` (the window's LinkOpenDialog answers).
    Q_INVOKABLE void ask(const QString &link) { emit confirmationRequested(link); }

    // Opens the link in the default browser. A link that may not be opened opens nothing and
    // shows "This offer's link cannot be opened". When the system cannot start a browser for it,
    // openFailed() is emitted (the dialog then offers to copy the link). Returns whether the
    // system took the link.
    Q_INVOKABLE bool open(const QString &link);
    // Puts the address as it would be opened on the clipboard and says so in a notice.
    Q_INVOKABLE void copy(const QString &link);

    // The notice shown for a link that cannot be opened.
    [[nodiscard]] static QString refusedNotice();
    // The notice shown once a link was copied.
    [[nodiscard]] static QString copiedNotice();

signals:
    void confirmationRequested(const QString &link);
    // The system could not open `link` (no browser could be started).
    void openFailed(const QString &link);

private:
    QPointer<ErrorReporter> m_errors;
};
