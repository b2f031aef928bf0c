#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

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

public:
    explicit StatementImport(QObject *parent = nullptr);

    [[nodiscard]] InfoNotifier *profile() const { return m_profile; }
    void setProfile(InfoNotifier *profile);
    [[nodiscard]] QString storedAccountName() const;
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] bool canContinue() const;

    // Enter in the field: validates; a valid name asks for the focus to move to "Upload Statement".
    // Stores nothing.
    Q_INVOKABLE bool submitName(const QString &text);
    // "Upload Statement": stores a valid name (an empty one shows its message), then asks for the file
    // dialog either way.
    Q_INVOKABLE void upload(const QString &text);
    // A file chosen in the dialog (or dropped): read within the size limit and opened as a new draft,
    // announced by fileChosen. Too large or unreadable: a notice, and no draft. Returns whether a draft
    // was opened.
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

    QPointer<InfoNotifier> m_profile;
    QPointer<StatementDraft> m_draft;
    QPointer<ErrorReporter> m_notices;
    bool m_shown = true;
    bool m_canContinue = false;
    QString m_errorText;
};
