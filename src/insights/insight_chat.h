#pragma once

#include "assistant/conversation_notifier.h"
#include "offers/carousel_selection.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// What the insights chat view decides: sending, stopping, copying, stopping the carousel on an
// edit, the words a screen reader says for a bubble, and whether the view follows the newest
// entry. Lives as long as the chat view.
class InsightChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The conversation shown and sent to.
    Q_PROPERTY(ConversationNotifier *conversation READ conversation WRITE setConversation NOTIFY
                   conversationChanged REQUIRED)
    // The carousels' autoplay, turned off by the first edit.
    Q_PROPERTY(AutoPlayNotifier *autoPlay READ autoPlay WRITE setAutoPlay NOTIFY autoPlayChanged REQUIRED)
    // The view keeps the newest entry in view: true at first, false once the user scrolled away
    // from the end, true again after scrolling back to the end, "Jump to latest" or a send.
    Q_PROPERTY(bool following READ following NOTIFY followingChanged)
    // The field holds a new text for the last question: the next submit replaces that question.
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    // Find in the conversation: the text looked for (case-insensitive, in each entry's text).
    Q_PROPERTY(QString findText READ findText WRITE setFindText NOTIFY findChanged)
    // The row of the match shown, or -1.
    Q_PROPERTY(int foundRow READ foundRow NOTIFY findChanged)
    // "2 of 5", "No matches", or empty while nothing is looked for.
    Q_PROPERTY(QString findStatus READ findStatus NOTIFY findChanged)
public:
    using QObject::QObject;

    [[nodiscard]] ConversationNotifier *conversation() const { return m_conversation; }
    void setConversation(ConversationNotifier *conversation);
    [[nodiscard]] AutoPlayNotifier *autoPlay() const { return m_autoPlay; }
    void setAutoPlay(AutoPlayNotifier *autoPlay);
    [[nodiscard]] bool following() const { return m_following; }
    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] QString findText() const { return m_findText; }
    void setFindText(const QString &text);
    [[nodiscard]] int foundRow() const { return m_found >= 0 ? m_matches.at(m_found) : -1; }
    [[nodiscard]] QString findStatus() const;
    // The entries whose text contains the find text, in order.
    [[nodiscard]] const QList<int> &matches() const { return m_matches; }

    // Submits the field's text: an empty text is ignored, any other (spaces included) is sent as
    // it is, while editing in place of the last question. Returns what the field holds
    // afterwards: empty after a send, else `text`.
    Q_INVOKABLE QString submit(const QString &text);
    // The send button: stops the reply while one arrives, otherwise submits. Returns the field's
    // text afterwards.
    Q_INVOKABLE QString sendOrStop(const QString &text);
    // Whether the key sends the field's text: Return or Enter without Shift (with Shift the field
    // gets a new line).
    Q_INVOKABLE bool sendsOnKey(int key, int modifiers) const;
    // Starts editing the last question; returns the text the field takes (that question), or
    // `current` when the last exchange cannot be changed.
    Q_INVOKABLE QString startEditing(const QString &current);
    // Leaves editing; returns the text the field takes (empty).
    Q_INVOKABLE QString cancelEditing();
    // Asks the last question again.
    Q_INVOKABLE void regenerate();
    // The user changed the field's text.
    Q_INVOKABLE void edited();
    // Puts `markdown` on the clipboard.
    Q_INVOKABLE void copy(const QString &markdown) const;
    // Puts the whole conversation as Markdown on the clipboard.
    Q_INVOKABLE void copyConversation() const;
    // Shows the next (or, `backwards`, the previous) match, from the last back to the first.
    Q_INVOKABLE void findNext(bool backwards = false);
    // Asks the question `question` (a suggested one) as if typed and sent.
    Q_INVOKABLE void ask(const QString &question);
    // How a screen reader names a bubble, "%1" standing for its text: "You: %1" or
    // "Assistant: %1".
    Q_INVOKABLE QString spokenForm(bool fromUser) const;
    // The user starts moving the list: it stops following.
    Q_INVOKABLE void userMoveStarted();
    // The user's move ended; `atEnd`: the list rests at its end, so it follows again. A move
    // overtaken by a send or "Jump to latest" changes nothing.
    Q_INVOKABLE void userMoveEnded(bool atEnd);
    // "Jump to latest": follow the newest entry again.
    Q_INVOKABLE void followLatest();

signals:
    void conversationChanged();
    void autoPlayChanged();
    void followingChanged();
    void editingChanged();
    void findChanged();

private:
    void setFollowing(bool following);
    void setEditing(bool editing);
    // Finds the matches again; the match shown stays when it still matches.
    void refind();

    QPointer<ConversationNotifier> m_conversation;
    QPointer<AutoPlayNotifier> m_autoPlay;
    bool m_following = true;
    bool m_userMoving = false;
    bool m_editing = false;
    QString m_findText;
    QList<int> m_matches;
    int m_found = -1; // index into m_matches
};
