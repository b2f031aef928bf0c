#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "statement/statement_file.h"

class ErrorReporter;
class InfoNotifier;
class StatementDraft;

Q_MOC_INCLUDE("profile/info_notifier.h")
Q_MOC_INCLUDE("core/error_reporter.h")
Q_MOC_INCLUDE("statement/statement_draft.h")

// "Select account": the account name, choosing the statement file (from the file dialog or dropped on
// the section) and finishing. A chosen file is read here, within the size limit, and kept in the
// statement draft for the column editor; nothing of it is stored before the editor's "Import". The
// section says what happened (fileChosen, finished); the screen decides where that leads.
//
// Only a regular file is read, and it is read on a worker thread: a slow disk or a pipe given a .csv
// name never holds up the window. The result comes back to this object's thread.
class StatementImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(InfoNotifier *profile READ profile WRITE setProfile NOTIFY profileChanged REQUIRED)
    // Where a chosen file is kept for the column editor.
    Q_PROPERTY(StatementDraft *draft MEMBER m_draft NOTIFY draftChanged REQUIRED)
    Q_PROPERTY(ErrorReporter *notices MEMBER m_notices NOTIFY noticesChanged REQUIRED)
    // Whether the section is on screen; a file chosen while it is not is dropped.
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
    // The stored account name, the field's first text ("" when none).
    Q_PROPERTY(QString storedAccountName READ storedAccountName NOTIFY profileChanged)
    // Shown under the field after a refused validation; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // "Continue" is offered only with a stored, non-empty statement.
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY statementChanged)
    // A chosen file is being read.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    // The read has taken longer than busyDelayMs: the section shows that it is busy.
    Q_PROPERTY(bool busy READ busy NOTIFY readingChanged)

public:
    // How long a read runs before the section shows it is busy, in milliseconds.
    static constexpr int busyDelayMs = 100;

    explicit StatementImport(QObject *parent = nullptr);

    [[nodiscard]] InfoNotifier *profile() const { return m_profile; }
    void setProfile(InfoNotifier *profile);
    [[nodiscard]] QString storedAccountName() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool canContinue() const;
    [[nodiscard]] bool reading() const { return m_readId != 0; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // Enter in the field: validates; a valid name asks for the focus to move to "Upload Statement".
    // Stores nothing.
    Q_INVOKABLE bool submitName(const QString &text);
    // "Upload Statement": stores a valid name (an empty one shows its message), then asks for the file
    // dialog either way.
    Q_INVOKABLE void upload(const QString &text);
    // A file chosen in the dialog (or dropped): refused at once with a notice when it is missing, too
    // large or not a regular file (a folder, a device, a pipe). Otherwise read on a worker thread
    // within the size limit and opened as a new draft, announced by fileChosen; a read that fails
    // ends in a notice and no draft. A new choice supersedes a read still running. Returns whether
    // the read started.
    Q_INVOKABLE bool chooseFile(const QUrl &file);
    // Whether a drag carries exactly one local .csv file.
    [[nodiscard]] Q_INVOKABLE static bool acceptsDrop(const QList<QUrl> &urls);
    // A drop does what choosing the file in the dialog does.
    Q_INVOKABLE bool drop(const QList<QUrl> &urls);
    // "Continue": stores a valid name (an empty one shows its message), then says finished either way.
    Q_INVOKABLE void finish(const QString &text);

signals:
    void profileChanged();
    void draftChanged();
    void noticesChanged();
    void shownChanged();
    void errorTextChanged();
    void statementChanged();
    void readingChanged();
    void focusUploadRequested();
    void dialogRequested();
    // A chosen file was read and opened as draft `draftId` of the statement draft.
    void fileChosen(int draftId);
    // "Continue" was pressed; the screen goes on to the welcome route, which leads on when the profile
    // is complete.
    void finished();

private:
    // Shows the message of an empty name; stores a valid one when `storeName`.
    bool validate(const QString &text, bool storeName);
    void notify(const QString &notice);
    void refuse(StatementProblem::Problem problem);
    void finishRead(int readId, const StatementFileRead &read);
    void setReading(int readId);

    QPointer<InfoNotifier> m_profile;
    QPointer<StatementDraft> m_draft;
    QPointer<ErrorReporter> m_notices;
    bool m_shown = true;
    bool m_canContinue = false;
    QString m_errorText;
    // The read running, 0 when none; a finished read with another id was superseded.
    int m_readId = 0;
    int m_lastReadId = 0;
    bool m_busy = false;
    QTimer m_busyTimer;
};
