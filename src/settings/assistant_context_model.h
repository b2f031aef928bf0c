#pragma once

#include "assistant/conversation_entry.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ConversationNotifier;
class GeminiModel;
class InfoNotifier;
Q_MOC_INCLUDE("assistant/conversation_notifier.h")
Q_MOC_INCLUDE("profile/info_notifier.h")

// What the assistant is told about the user before the first question: the turns a chat is
// primed with (instructions, the stored statement and the profile, each with its canned answer),
// exactly as the conversation engine sends them, one list row each (roles `heading`, `text`,
// `fromUser`, `copyLabel`). The texts come from the engine's own code, so the page cannot differ from what
// is sent; they follow the profile as the engine's priming does.
class AssistantContextModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The profile holder whose record the priming is built from.
    Q_PROPERTY(InfoNotifier *info READ info WRITE setInfo NOTIFY infoChanged REQUIRED)
    // The conversation engine, whose model handle says which model receives the messages.
    Q_PROPERTY(ConversationNotifier *assistant READ assistant WRITE setAssistant NOTIFY assistantChanged)
    // The model the messages go to, and why that one: "Model: models/...", with the name set by
    // the user or the replacement chosen when the service stopped offering the first model.
    Q_PROPERTY(QString modelText READ modelText NOTIFY modelTextChanged)
    // How the offer shown in the insights carousel reaches the assistant.
    Q_PROPERTY(QString offerNote READ offerNote CONSTANT)
    // The message a question is sent in when an offer travels with it, with placeholders for the
    // question and the offer.
    Q_PROPERTY(QString offerMessageForm READ offerMessageForm CONSTANT)

public:
    enum Role { HeadingRole = Qt::UserRole + 1, TextRole, FromUserRole, CopyLabelRole };

    explicit AssistantContextModel(QObject *parent = nullptr);

    [[nodiscard]] InfoNotifier *info() const;
    void setInfo(InfoNotifier *info);
    [[nodiscard]] ConversationNotifier *assistant() const;
    void setAssistant(ConversationNotifier *assistant);
    [[nodiscard]] QString modelText() const;
    // How the page names the model `gemini` uses.
    [[nodiscard]] static QString modelTextOf(const GeminiModel &gemini);
    [[nodiscard]] const Conversation &entries() const { return m_entries; }
    [[nodiscard]] static QString offerNote();
    [[nodiscard]] static QString offerMessageForm();

    // Puts the text of the entry at `row` on the clipboard, exactly as sent.
    Q_INVOKABLE void copyEntry(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void infoChanged();
    void assistantChanged();
    void modelTextChanged();

private:
    void update();

    QPointer<InfoNotifier> m_info;
    QPointer<ConversationNotifier> m_assistant;
    Conversation m_entries;
};
