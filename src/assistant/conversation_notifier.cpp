#include "assistant/conversation_notifier.h"

#include "assistant/conversation_list_model.h"
#include "assistant/conversation_texts.h"
#include "assistant/gemini_chat.h"
#include "assistant/gemini_failure.h"
#include "assistant/gemini_model.h"
#include "assistant/gemini_stream.h"
#include "core/logging.h"
#include "core/singleton_source.h"
#include "profile/info_notifier.h"

ConversationNotifier::ConversationNotifier(InfoNotifier &info, GeminiModel &gemini,
                                           ActiveOfferSource activeOffer, QObject *parent)
    : QObject(parent)
    , m_info(info)
    , m_gemini(gemini)
    , m_activeOffer(std::move(activeOffer))
    , m_entries(new ConversationListModel(this)) {
    connect(&m_info, &InfoNotifier::stateChanged, this, [this] {
        if (!(m_info.state() == m_profile))
            prime();
    });
    prime();
}

ConversationNotifier::~ConversationNotifier() {
    cancelListening();
}

ConversationNotifier *ConversationNotifier::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<ConversationNotifier>::forQml();
}

void ConversationNotifier::prime() {
    m_profile = m_info.state();
    cancelListening();
    delete m_chat; // ends whatever exchange the old chat was running
    m_failed.clear();
    m_marks.clear();
    m_entries->setMarks(m_marks);
    m_notes.clear();
    m_entries->setNotes(m_notes);
    m_chat = m_gemini.startChat(ConversationTexts::primingHistory(m_profile), this);
    publish({ConversationEntry::model(ConversationTexts::greeting(m_profile))});
}

void ConversationNotifier::sendMessage(const QString &question) {
    if (!m_chat)
        return;
    const std::optional<OfferForAssistant> offer = m_activeOffer ? m_activeOffer() : std::nullopt;
    Conversation next = m_state;
    next.append(ConversationEntry::user(question));
    publish(std::move(next));
    send({m_state.size() - 1, question, offer});
}

void ConversationNotifier::send(Exchange exchange) {
    const bool attachOffer = exchange.offer && !m_sentOfferIds.contains(exchange.offer->id);
    if (!attachOffer)
        exchange.offer.reset();
    const QString message =
        attachOffer ? ConversationTexts::questionWithOffer(exchange.question, exchange.offer->textForm)
                    : exchange.question;
    const qsizetype replyPosition = exchange.questionPosition + 1;

    cancelListening();
    GeminiStream *stream = m_chat->sendMessageStream(ConversationEntry::user(message));
    m_stream = stream;
    m_exchange = exchange;
    // The request goes on with a model that replaced the one the service no longer offers.
    m_listening << connect(stream, &GeminiStream::modelChanged, this, [this](const QString &shownName) {
        m_notes.insert(m_exchange.questionPosition, modelChangeNote(shownName));
        m_entries->setNotes(m_notes);
    });
    m_listening << connect(stream, &GeminiStream::chunkReceived, this,
                           [this, replyPosition](const GeminiChunk &chunk) {
                               publish(withChunk(m_state, replyPosition, chunk));
                           });
    // Only a completed exchange is in the chat's history, so only then has the model seen the offer.
    m_listening << connect(stream, &GeminiStream::finished, this, [this] {
        const std::optional<OfferForAssistant> offer = m_exchange.offer;
        cancelListening();
        if (offer)
            m_sentOfferIds.insert(offer->id);
        emit replyEnded(true);
    });
    m_listening << connect(stream, &GeminiStream::failed, this, [this](const Failure &failure) {
        const Exchange failed = m_exchange;
        cancelListening();
        qCWarning(lcAssistant).noquote() << "the assistant's reply failed:" << failure.message;
        m_failed.insert(failed.questionPosition, failed);
        mark(failed.questionPosition, {ExchangeMark::Kind::Failed, failureInPlainWords(failure)});
        emit replyEnded(false);
    });
    emit replyingChanged();
}

void ConversationNotifier::stop() {
    if (!replying())
        return;
    const qsizetype question = m_exchange.questionPosition;
    if (m_stream)
        m_chat->cancel(m_stream);
    cancelListening();
    mark(question, {ExchangeMark::Kind::Stopped, {}});
    emit replyEnded(false);
}

bool ConversationNotifier::retry(int row) {
    const qsizetype question = m_entries->questionOf(row);
    const auto failed = m_failed.constFind(question);
    if (!m_chat || failed == m_failed.constEnd() ||
        !m_entries->data(m_entries->index(row), ConversationListModel::CanRetryRole).toBool())
        return false;
    const Exchange exchange = *failed;
    m_failed.erase(failed);
    m_marks.remove(question);
    m_entries->setMarks(m_marks);
    publish(m_state.first(question + 1)); // the partial reply makes room for the new one
    send(exchange);
    return true;
}

void ConversationNotifier::mark(qsizetype questionPosition, ExchangeMark mark) {
    m_marks.insert(questionPosition, std::move(mark));
    m_entries->setMarks(m_marks);
}

QString ConversationNotifier::failureInPlainWords(const Failure &failure) {
    return GeminiFailure::inPlainWords(failure);
}

QString ConversationNotifier::modelChangeNote(const QString &shownName) {
    return tr("The assistant now uses %1: the model it was set up with is no longer offered.").arg(shownName);
}

Conversation ConversationNotifier::withChunk(Conversation conversation, qsizetype position,
                                             const GeminiChunk &chunk) {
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
    m_entries->setEntries(m_state);
    emit stateChanged();
}

void ConversationNotifier::cancelListening() {
    const bool wasReplying = replying();
    for (const QMetaObject::Connection &c : std::as_const(m_listening))
        disconnect(c);
    m_listening.clear();
    m_stream.clear();
    if (wasReplying)
        emit replyingChanged();
}
