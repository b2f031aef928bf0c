/*
 * Holds what a chat view needs between its text field and a conversation: edit mode, following and
 * the find matches. The methods that act on the field's text return what the field must hold next,
 * so the caller has to write the result back. A successful send, edit or regenerate ends in
 * followLatest(). Matches are row numbers of the conversation, so refind() runs again whenever its
 * state changes.
 */
#include "insights/insight_chat.h"

#include "assistant/conversation_notifier.h"
#include "offers/carousel_selection.h"

#include <QClipboard>
#include <QGuiApplication>

void InsightChat::setConversation(ConversationNotifier *conversation) {
    if (m_conversation == conversation)
        return;
    // Otherwise the previous conversation would go on ending edits and starting searches here.
    if (m_conversation)
        m_conversation->disconnect(this);
    m_conversation = conversation;
    // A conversation that starts again (a profile change) or is busy ends an edit.
    if (m_conversation) {
        connect(m_conversation, &ConversationNotifier::canChangeLastChanged, this, [this] {
            // While a reply arrives, edit mode stays even if the last exchange cannot be changed.
            if (!m_conversation->canChangeLast() && !m_conversation->replying())
                setEditing(false);
        });
        connect(m_conversation, &ConversationNotifier::stateChanged, this, &InsightChat::refind);
    }
    refind();
    emit conversationChanged();
}

void InsightChat::setAutoPlay(AutoPlayNotifier *autoPlay) {
    if (m_autoPlay == autoPlay)
        return;
    m_autoPlay = autoPlay;
    emit autoPlayChanged();
}

QString InsightChat::submit(const QString &text) {
    if (text.isEmpty() || !m_conversation)
        return text;
    if (m_editing) {
        // When the edit is refused, the text and edit mode both stay, so nothing typed is lost.
        if (!m_conversation->editLast(text))
            return text;
        setEditing(false);
        followLatest();
        return {};
    }
    m_conversation->sendMessage(text);
    followLatest();
    return {};
}

QString InsightChat::sendOrStop(const QString &text) {
    // Stopping comes before sending: the typed text stays in the field for a later press.
    if (m_conversation && m_conversation->replying()) {
        m_conversation->stop();
        return text;
    }
    return submit(text);
}

QString InsightChat::startEditing(const QString &current) {
    if (!m_conversation || !m_conversation->canChangeLast())
        return current;
    setEditing(true);
    return m_conversation->lastQuestion();
}

QString InsightChat::cancelEditing() {
    setEditing(false);
    return {};
}

void InsightChat::regenerate() {
    if (m_conversation && m_conversation->regenerate())
        followLatest();
}

void InsightChat::setEditing(bool editing) {
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

bool InsightChat::sendsOnKey(int key, int modifiers) const {
    return (key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & Qt::ShiftModifier);
}

void InsightChat::edited() {
    if (m_autoPlay)
        m_autoPlay->stop();
}

void InsightChat::copy(const QString &markdown) const {
    QGuiApplication::clipboard()->setText(markdown);
}

QString InsightChat::spokenForm(bool fromUser) const {
    return fromUser ? tr("You: %1") : tr("Assistant: %1");
}

void InsightChat::userMoveStarted() {
    m_userMoving = true;
    setFollowing(false);
}

void InsightChat::userMoveEnded(bool atEnd) {
    // followLatest() clears the flag, so the end of an overtaken move is dropped: move, send, then
    // userMoveEnded(false) still leaves the view following.
    if (!m_userMoving)
        return;
    m_userMoving = false;
    setFollowing(atEnd);
}

void InsightChat::followLatest() {
    m_userMoving = false;
    setFollowing(true);
}

void InsightChat::setFollowing(bool following) {
    if (m_following == following)
        return;
    m_following = following;
    emit followingChanged();
}

void InsightChat::copyConversation() const {
    if (m_conversation)
        copy(m_conversation->markdown());
}

void InsightChat::ask(const QString &question) {
    // During an edit, submit() would replace the last question with the suggested one.
    if (!m_editing)
        submit(question);
}

void InsightChat::setFindText(const QString &text) {
    if (text == m_findText)
        return;
    m_findText = text;
    // Forgets the old match, so a new text starts at its first match instead of holding on to the
    // previous row.
    m_found = -1;
    refind();
    if (foundRow() >= 0)
        setFollowing(false); // the view goes to the match
    // Needed even when refind() has found the same rows, since the find text itself changed.
    emit findChanged();
}

void InsightChat::refind() {
    // The row is remembered, not the index, and read before the list is cleared because foundRow()
    // looks m_found up in m_matches. Example: matches 2, 5, 9 with row 5 shown become 5, 9;
    // m_found goes from 1 to 0 and row 5 stays. If the row no longer matches, the first match is
    // taken.
    const int shown = foundRow();
    const QList<int> before = m_matches;
    m_matches.clear();
    if (m_conversation && !m_findText.isEmpty()) {
        const Conversation &entries = m_conversation->state();
        for (qsizetype row = 0; row < entries.size(); ++row) {
            if (entries.at(row).text().contains(m_findText, Qt::CaseInsensitive))
                m_matches << int(row);
        }
    }
    m_found = shown >= 0 ? int(m_matches.indexOf(shown)) : -1;
    if (m_found < 0 && !m_matches.isEmpty())
        m_found = 0;
    if (m_matches != before || foundRow() != shown)
        emit findChanged();
}

void InsightChat::findNext(bool backwards) {
    if (m_matches.isEmpty())
        return;
    const int n = int(m_matches.size());
    // Going back adds n - 1 instead of subtracting 1, so the remainder never turns negative: of 5
    // matches, index 0 leads to (0 + 4) % 5 = 4.
    m_found = (m_found + (backwards ? n - 1 : 1)) % n;
    setFollowing(false);
    emit findChanged();
}

QString InsightChat::findStatus() const {
    if (m_findText.isEmpty())
        return {};
    if (m_matches.isEmpty())
        return tr("No matches");
    // m_found counts from 0, the status from 1: index 1 of 5 matches reads "2 of 5".
    return tr("%1 of %2").arg(m_found + 1).arg(m_matches.size());
}
