/*
 * Runs the assistant conversation: it starts a chat primed with the profile, sends questions and
 * grows the reply as chunks stream in. Every visible change goes through publish, which replaces
 * the state, updates the list model and then signals. One stream at a time is listened to, its
 * connections kept in m_listening, and a changed profile starts a fresh conversation.
 */
#include "providers/conversation/conversation_notifier.h"

#include "providers/conversation/conversation_list_model.h"
#include "providers/conversation/conversation_texts.h"
#include "providers/info_notifier.h"
#include "services/gemini/gemini_chat.h"
#include "services/gemini/gemini_model.h"
#include "services/gemini/gemini_stream.h"
#include "utils/error_reporter.h"
#include "utils/logging.h"

ConversationNotifier::ConversationNotifier(InfoNotifier &info, GeminiModel &gemini, ErrorReporter &errors,
                                           ActiveOfferSource activeOffer, QObject *parent)
    : QObject(parent)
    , m_info(info)
    , m_gemini(gemini)
    , m_errors(errors)
    , m_activeOffer(std::move(activeOffer))
    , m_entries(new ConversationListModel(this)) {
    connect(&m_info, &InfoNotifier::stateChanged, this, [this] {
        // The profile signal alone is not enough to restart: a record equal to the one the chat
        // was primed with leaves the conversation as it is.
        if (!(m_info.state() == m_profile))
            prime();
    });
    prime();
}

ConversationNotifier::~ConversationNotifier() {
    // Members are destroyed before the QObject base drops its connections, so the stream handlers
    // are cut off while what they use still exists.
    cancelListening();
}

void ConversationNotifier::prime() {
    m_profile = m_info.state();
    // Disconnecting comes before deleting the chat so that a signal sent while it shuts down
    // cannot reach the handlers and alter the new conversation.
    cancelListening();
    delete m_chat; // ends whatever exchange the old chat was running
    m_chat = m_gemini.startChat(ConversationTexts::primingHistory(m_profile), this);
    publish({ConversationEntry::model(ConversationTexts::greeting(m_profile))});
}

void ConversationNotifier::sendMessage(const QString &question) {
    if (!m_chat)
        return;
    const std::optional<OfferForAssistant> offer = m_activeOffer ? m_activeOffer() : std::nullopt;
    // The offer's text goes along only while its id is not yet in m_sentOfferIds. The published
    // entry holds the plain question; the offer is only in the message sent to the model.
    const bool attachOffer = offer && !m_sentOfferIds.contains(offer->id);
    const QString message =
        attachOffer ? ConversationTexts::questionWithOffer(question, offer->textForm) : question;

    Conversation next = m_state;
    next.append(ConversationEntry::user(question));
    publish(std::move(next));
    // Taken after the question was appended, so it is the index the reply will get: with a
    // greeting and one question it is 2. The first chunk appends there and later ones replace that
    // entry.
    const qsizetype replyPosition = m_state.size();

    cancelListening();
    GeminiStream *stream = m_chat->sendMessageStream(ConversationEntry::user(message));
    m_listening << connect(stream, &GeminiStream::chunkReceived, this,
                           [this, replyPosition](const GeminiChunk &chunk) {
                               publish(withChunk(m_state, replyPosition, chunk));
                           });
    // Only a completed exchange is in the chat's history, so only then has the model seen the offer.
    const QString offerId = attachOffer ? offer->id : QString();
    m_listening << connect(stream, &GeminiStream::finished, this, [this, offerId] {
        cancelListening();
        if (!offerId.isEmpty())
            m_sentOfferIds.insert(offerId);
        emit replyEnded(true);
    });
    // Text received before the failure stays visible. The offer's id is not recorded, so a later
    // question can carry the offer again.
    m_listening << connect(stream, &GeminiStream::failed, this, [this](const Failure &failure) {
        cancelListening();
        m_errors.report(lcAssistant(),
                        QStringLiteral("the assistant's reply failed: %1").arg(failure.message),
                        tr("The assistant could not answer. Please try again."));
        emit replyEnded(false);
    });
}

Conversation ConversationNotifier::withChunk(Conversation conversation, qsizetype position,
                                             const GeminiChunk &chunk) {
    // The reply already exists, so its text is extended: "Hel" followed by "lo" becomes "Hello".
    // Otherwise this is the first chunk, and its first candidate becomes the entry, with an empty
    // role or empty parts filled in.
    if (position < conversation.size()) {
        conversation[position] = ConversationEntry::model(conversation.at(position).text() + chunk.text);
    } else {
        ConversationEntry entry =
            chunk.candidates.isEmpty() ? ConversationEntry::model(chunk.text) : chunk.candidates.first();
        if (entry.role.isEmpty())
            entry.role = QStringLiteral("model");
        if (entry.parts.isEmpty())
            entry.parts.append(chunk.text);
        conversation.append(std::move(entry));
    }
    return conversation;
}

void ConversationNotifier::publish(Conversation next) {
    m_state = std::move(next);
    // The list model is updated before stateChanged, so slots that read both find them in step.
    m_entries->setEntries(m_state);
    emit stateChanged();
}

// Only disconnects the handlers; it does not itself stop the exchange.
void ConversationNotifier::cancelListening() {
    for (const QMetaObject::Connection &c : std::as_const(m_listening))
        disconnect(c);
    m_listening.clear();
}
