/*
 * Runs the assistant conversation on screen, from a question to the streamed reply to the kept
 * record. prime() starts or restores a conversation, send() opens a stream for a question, and
 * each chunk goes through withChunk() and publish() into the list model. Offers, marks, notes,
 * failed exchanges and recorded exchanges sit in hashes keyed by the question's position in
 * m_state, where position 0 holds the greeting and questions start at 1. Actions that switch
 * conversations call leave() before prime(), because prime() clears the state that a save needs.
 * The visible conversation and the chat's history are separate: a stopped or failed exchange can
 * be on screen without being in the history.
 */
#include "assistant/conversation_notifier.h"

#include "assistant/conversation_list_model.h"
#include "assistant/conversation_texts.h"
#include "assistant/gemini_chat.h"
#include "assistant/gemini_failure.h"
#include "assistant/gemini_model.h"
#include "assistant/gemini_stream.h"
#include "core/error_reporter.h"
#include "core/logging.h"
#include "core/singleton_source.h"
#include "core/store_service.h"
#include "profile/info_notifier.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QTimer>

#include <algorithm>

// The store may be null; the methods that use it then return early or skip that step. The two
// models are created in the initializer list because prime(), called at the end of the body,
// already publishes into them.
ConversationNotifier::ConversationNotifier(InfoNotifier &info, GeminiModel &gemini,
                                           ActiveOfferSource activeOffer, ConversationStore *store,
                                           ErrorReporter &errors, QObject *parent)
    : QObject(parent)
    , m_info(info)
    , m_gemini(gemini)
    , m_activeOffer(std::move(activeOffer))
    , m_entries(new ConversationListModel(this))
    , m_store(store)
    , m_errors(errors)
    , m_conversations(new ConversationSummaryModel(this)) {
    // The signal can arrive with a state equal to the one in use, and the comparison keeps the
    // running conversation in that case.
    connect(&m_info, &InfoNotifier::stateChanged, this, [this] {
        if (m_info.state() == m_profile)
            return;
        // The old conversation is saved before prime() replaces the digest and sets the id to 0.
        // In the other order, its exchanges would be gone before they could be written.
        leave(true);
        prime(Start::ProfileChanged);
    });
    // With a zero interval the checkpoint runs once control is back in the event loop. Several
    // saves in one turn restart the same timer, so they share one checkpoint. save() starts it,
    // and only with a store present, so m_store needs no check in the handler.
    m_checkpoint.setSingleShot(true);
    m_checkpoint.setInterval(0);
    connect(&m_checkpoint, &QTimer::timeout, this, [this] {
        try {
            m_store->checkpoint();
        } catch (const StoreError &e) {
            // Logged without a notice to the user, because the save that started the timer had
            // already succeeded.
            qCWarning(lcAssistant).noquote() << "checkpointing the store failed:" << e.what();
        }
    });
    prime(Start::Latest);
}

// The list model is a child of this object and is deleted later, in the QObject destructor, so
// cancelListening() can still call it here.
ConversationNotifier::~ConversationNotifier() {
    cancelListening();
}

ConversationNotifier *ConversationNotifier::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<ConversationNotifier>::forQml();
}

// Ends a running reply as stopped and does nothing when none is running. The stream is cancelled
// first because cancelListening() clears m_stream. Saving comes after both cancelListening() and
// mark(), since kept() leaves out an exchange that is still being replied to and the record should
// carry the mark. With keep false nothing is written, which suits a conversation about to be
// deleted.
void ConversationNotifier::leave(bool keep) {
    if (replying()) {
        const qsizetype question = m_exchange.questionPosition;
        if (m_stream)
            m_chat->cancel(m_stream);
        cancelListening();
        mark(question, {ExchangeMark::Kind::Stopped, {}});
        if (keep)
            save();
        emit replyEnded(false);
    }
}

// Replaces the whole conversation state and returns true only when a kept conversation was
// restored. In every other case, a failed load included, a fresh conversation with just the
// greeting is shown.
bool ConversationNotifier::prime(Start start, qint64 chosen) {
    m_profile = m_info.state();
    // Disconnects from the running stream before its chat is deleted, so that ending the old
    // exchange is not taken for an event of the new conversation.
    cancelListening();
    delete m_chat; // ends whatever exchange the old chat was running
    m_chat = nullptr;
    m_failed.clear();
    m_marks.clear();
    m_notes.clear();
    m_offers.clear();
    m_recorded.clear();
    m_conversationId = 0;
    m_createdAt = {};
    m_title.clear();
    m_digest = primingDigest(m_profile);
    // Offers sent before a profile change are not sent again; a conversation of its own starts
    // with none sent, or with those it sent before.
    if (start == Start::New || start == Start::Chosen)
        m_sentOfferIds.clear();
    // The greeting takes position 0 of the visible entries and is the reason questions are counted
    // from 1. The history given to the chat starts with the priming entries instead, which are not
    // shown.
    Conversation visible{ConversationEntry::model(ConversationTexts::greeting(m_profile))};
    Conversation history = ConversationTexts::primingHistory(m_profile);
    bool restored = false;
    if ((start == Start::Latest || start == Start::Chosen) && m_store) {
        try {
            ConversationStore::Loaded loaded =
                start == Start::Latest ? m_store->loadLatest() : m_store->load(chosen);
            if (loaded.setAside > 0) // said once the window listens
                QTimer::singleShot(0, this, [this] {
                    m_errors.report(lcAssistant(),
                                    QStringLiteral("damaged kept conversation records were set aside"),
                                    setAsideNotice());
                });
            // The latest conversation is resumed only if it was primed with the same profile
            // texts. One the user chose is opened whatever its digest; it goes on with the current
            // priming, and its next save stores the current digest.
            if (loaded.conversation &&
                (start == Start::Chosen || loaded.conversation->profileDigest == m_digest)) {
                restore(*loaded.conversation, visible, history);
                restored = true;
            }
        } catch (const StoreError &e) {
            // When loading throws, restore() has not yet touched the entries or the history, so
            // the code below simply goes on with the fresh ones.
            m_errors.report(lcAssistant(),
                            QStringLiteral("reading the kept conversation failed: ") +
                                QString::fromUtf8(e.what()),
                            tr("The last conversation could not be read; a new one starts."));
        }
    }
    m_entries->setMarks(m_marks);
    m_entries->setNotes(m_notes);
    // The chat must exist before publish(), which ends in updateCanChangeLast(): without a chat
    // that would settle on false, and nothing later in this method evaluates it again.
    m_chat = m_gemini.startChat(history, this);
    publish(std::move(visible));
    showOffers();
    refreshList();
    return restored;
}

// Rebuilds all offer marks from m_offers, turning each kept text form and logo reference into the
// name and image source the view shows.
void ConversationNotifier::showOffers() {
    QHash<qsizetype, ConversationListModel::OfferMark> marks;
    for (auto it = m_offers.cbegin(); it != m_offers.cend(); ++it)
        marks.insert(it.key(), {ConversationListModel::offerName(it->textForm),
                                ConversationListModel::offerLogoSource(it->logo)});
    m_entries->setOfferMarks(marks);
    emit offerToAttachChanged(); // the offers sent may have changed
}

// list() runs before setSummaries() is entered, so if it throws, the rows already shown stay as
// they are and onStore() reports the failure.
void ConversationNotifier::refreshList() {
    if (!m_store)
        return;
    onStore(QStringLiteral("listing the kept conversations"),
            tr("The list of conversations could not be read."), [this] {
                int setAside = 0;
                m_conversations->setSummaries(m_store->list(&setAside), m_conversationId);
                if (setAside > 0)
                    m_errors.report(lcAssistant(),
                                    QStringLiteral("damaged kept conversation records were set aside"),
                                    setAsideNotice());
            });
}

// Runs store work and turns a StoreError into a report: `what` and the error text for the log,
// `notice` for the user. Other exceptions pass through. Results that the work writes into captured
// variables keep their initial values if it throws first.
bool ConversationNotifier::onStore(const QString &what, const QString &notice,
                                   const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const StoreError &e) {
        m_errors.report(lcAssistant(), what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()), notice);
        return false;
    }
}

void ConversationNotifier::newConversation() {
    leave(true);
    prime(Start::New);
}

// Ids start at 1, as 0 stands for a conversation not saved yet. Opening the one already shown
// returns true without a reload, so a running reply is not stopped. If a chosen id cannot be
// restored the result is false, and a fresh conversation has replaced the one shown before.
bool ConversationNotifier::openConversation(qint64 id) {
    if (!m_store || id < 1)
        return false;
    if (id == m_conversationId)
        return true;
    leave(true);
    return prime(Start::Chosen, id);
}

bool ConversationNotifier::renameConversation(qint64 id, const QString &title) {
    // Line breaks and runs of spaces collapse to single spaces, so a title stays on one line; one
    // made of whitespace alone becomes empty and is refused.
    const QString line = title.simplified();
    if (!m_store || line.isEmpty())
        return false;
    bool renamed = false;
    onStore(QStringLiteral("renaming a conversation"), tr("The conversation could not be renamed."),
            [&] { renamed = m_store->rename(id, line); });
    // The title in memory has to follow the store, because kept() prefers m_title and the next
    // save would otherwise write the old name back.
    if (renamed && id == m_conversationId) {
        m_title = line;
        emit titleChanged();
    }
    refreshList();
    return renamed;
}

void ConversationNotifier::deleteConversation(qint64 id) {
    if (!m_store)
        return;
    // An unsaved conversation has id 0, so without the second test a call with id 0 would count as
    // deleting the one on screen.
    const bool shown = id == m_conversationId && id != 0;
    if (shown)
        leave(false);
    onStore(QStringLiteral("deleting a conversation"), tr("The conversation could not be deleted."),
            [&] { m_store->remove(id); });
    // prime() resets m_conversationId, so a later save gets a new id and does not write under the
    // deleted one. It also refreshes the list, which is why only the other branch does so itself.
    if (shown)
        prime(Start::New);
    else
        refreshList();
}

void ConversationNotifier::deleteAllConversations() {
    if (!m_store)
        return;
    // The running reply is dropped unsaved, as its record would be removed by the next step
    // anyway.
    leave(false);
    onStore(QStringLiteral("deleting every conversation"), tr("The conversations could not be deleted."),
            [&] { m_store->removeAll(); });
    prime(Start::New);
}

// Refills the entries and the position-keyed hashes from a kept record. prime() must have cleared
// the hashes and put the greeting into `visible`, as positions are taken from its size: the first
// question lands at 1, and the next at 3 if the first had a reply, or at 2 if not.
void ConversationNotifier::restore(const KeptConversation &kept, Conversation &visible,
                                   Conversation &history) {
    for (const KeptExchange &e : kept.exchanges) {
        const qsizetype question = visible.size();
        visible.append(ConversationEntry::user(e.question));
        if (e.reply)
            visible.append(ConversationEntry::model(*e.reply));
        // Only an exchange with a recorded message goes into the chat's history. The others are
        // shown to the user but are not part of what the model is given.
        if (e.message) {
            history.append(ConversationEntry::user(*e.message));
            history.append(ConversationEntry::model(e.historyReply()));
            m_recorded.insert(question, {*e.message, e.historyReply()});
        }
        std::optional<OfferForAssistant> offer;
        if (!e.offerId.isEmpty()) {
            offer = OfferForAssistant{e.offerId, e.offerText, e.offerLogo};
            m_offers.insert(question, *offer);
        }
        if (e.mark == QLatin1String("stopped")) {
            m_marks.insert(question, {ExchangeMark::Kind::Stopped, {}});
        } else if (e.mark == QLatin1String("failed")) {
            // A failed exchange needs both the mark, for the view, and the entry in m_failed, from
            // which retry() takes the question and its offer.
            m_marks.insert(question, {ExchangeMark::Kind::Failed, e.failureText});
            m_failed.insert(question, {question, e.question, offer});
        }
        if (!e.note.isEmpty())
            m_notes.insert(question, e.note);
    }
    m_sentOfferIds = QSet<QString>(kept.sentOfferIds.cbegin(), kept.sentOfferIds.cend());
    m_conversationId = kept.id;
    m_createdAt = kept.createdAt;
    m_title = kept.title;
}

// The counterpart of restore(): walks the questions from position 1 and gathers what the hashes
// hold for each. It changes no state, so save() can still decide not to write the result.
KeptConversation ConversationNotifier::kept() const {
    KeptConversation k;
    k.id = m_conversationId;
    k.createdAt = m_createdAt;
    k.profileDigest = m_digest;
    k.sentOfferIds = QStringList(m_sentOfferIds.cbegin(), m_sentOfferIds.cend());
    // A QSet has no fixed order; sorting makes the same set of offers give the same record.
    k.sentOfferIds.sort();
    const qsizetype listened = replying() ? m_exchange.questionPosition : -1;
    for (qsizetype p = 1; p < m_state.size(); ++p) {
        if (m_state.at(p).role != QLatin1String("user"))
            continue;
        if (p == listened)
            break; // kept once it ends
        KeptExchange e;
        e.question = m_state.at(p).text();
        // A reply is the entry right after the question if it is not a question itself. Two
        // questions in a row mean the first got no reply, and e.reply stays unset.
        if (p + 1 < m_state.size() && m_state.at(p + 1).role != QLatin1String("user"))
            e.reply = m_state.at(p + 1).text();
        if (const auto offer = m_offers.constFind(p); offer != m_offers.constEnd()) {
            e.offerId = offer->id;
            e.offerText = offer->textForm;
            e.offerLogo = offer->logo;
        }
        // The chat may have recorded a longer reply than the one shown. If the screen holds "Hel"
        // and the history "Hello", reply is "Hel" and serviceReply is "Hello"; when both are equal
        // the second copy is left out.
        if (const auto recorded = m_recorded.constFind(p); recorded != m_recorded.constEnd()) {
            e.message = recorded->message;
            if (recorded->reply != e.reply.value_or(QString()))
                e.serviceReply = recorded->reply;
        }
        if (const auto mark = m_marks.constFind(p); mark != m_marks.constEnd()) {
            e.mark = mark->kind == ExchangeMark::Kind::Stopped ? QStringLiteral("stopped")
                                                               : QStringLiteral("failed");
            e.failureText = mark->failureText;
        }
        e.note = m_notes.value(p);
        k.exchanges << std::move(e);
    }
    if (!m_title.isEmpty())
        k.title = m_title;
    else if (!k.exchanges.isEmpty())
        k.title = ConversationStore::titleFor(k.exchanges.first().question);
    return k;
}

void ConversationNotifier::save() {
    if (!m_store)
        return;
    KeptConversation k = kept();
    // This happens, for example, while the first question is still waiting for its reply. A
    // conversation that already has an id is written even with no exchanges.
    if (k.exchanges.isEmpty() && m_conversationId == 0)
        return; // nothing to keep yet
    const bool saved = onStore(QStringLiteral("saving the conversation"), saveFailedNotice(), [&] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The id is taken at the first real save, inside onStore(), as newId() can fail too. The
        // record was built before the id existed, so both values are copied into it. If the write
        // then throws, the id stays and the next attempt uses it again.
        if (m_conversationId == 0) {
            m_conversationId = m_store->newId();
            m_createdAt = now;
            k.id = m_conversationId;
            k.createdAt = now;
        }
        k.updatedAt = now;
        m_store->save(k);
        m_title = k.title;
    });
    if (saved) {
        m_checkpoint.start();
        refreshList();
    }
}

// Fingerprints the texts that prime the chat for a profile, so a change in any of them gives a
// different digest.
QString ConversationNotifier::primingDigest(const InfoState &profile) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ConversationEntry &entry : ConversationTexts::primingHistory(profile)) {
        const QByteArray text = entry.text().toUtf8();
        const qint64 size = text.size();
        // Each text is preceded by its length, which keeps the boundaries in the hash: "ab" then
        // "c" would otherwise give the same digest as "a" then "bc".
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(text);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString ConversationNotifier::setAsideNotice() {
    return tr("A saved conversation was damaged; it was set aside.");
}

QString ConversationNotifier::exportFailedNotice() {
    return tr("The conversation could not be exported.");
}

// A stored or given title wins; until there is one, it is derived from the first question, at
// position 1.
QString ConversationNotifier::title() const {
    if (!m_title.isEmpty())
        return m_title;
    const qsizetype first = m_state.size() > 1 ? 1 : -1;
    return first > 0 ? ConversationStore::titleFor(m_state.at(first).text()) : tr("New conversation");
}

QString ConversationNotifier::markdown() const {
    QString out = QStringLiteral("# ") + title() + QStringLiteral("\n");
    for (qsizetype p = 0; p < m_state.size(); ++p) {
        const ConversationEntry &entry = m_state.at(p);
        const bool fromUser = entry.role == QLatin1String("user");
        out += QStringLiteral("\n## ") + (fromUser ? tr("You") : tr("Assistant")) + QStringLiteral("\n\n");
        out += entry.text().trimmed() + QStringLiteral("\n");
        // The mark of an exchange stands after its last entry.
        const bool endsExchange = !(fromUser && p + 1 < m_state.size() &&
                                    m_state.at(p + 1).role != QLatin1String("user"));
        // Marks are keyed by the question, so a reply looks one position back: with a question at
        // 3 and its reply at 4, the mark is written after entry 4. The greeting gives -1 and is
        // ruled out by the test for a positive position.
        const qsizetype question = fromUser ? p : p - 1;
        if (const auto mark = m_marks.constFind(question); endsExchange && question > 0 && mark != m_marks.constEnd())
            out += QStringLiteral("\n*") +
                   (mark->kind == ExchangeMark::Kind::Stopped ? tr("Stopped") : mark->failureText) +
                   QStringLiteral("*\n");
    }
    return out;
}

// Makes a file name from the title: refused characters become spaces, which are then collapsed,
// and trailing dots are cut. "a/b: c?" gives "a b c.md" and "Why..." gives "Why.md"; a title of
// dots alone falls back to the default name.
QString ConversationNotifier::exportFileName() const {
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = title();
    name.replace(refused, QStringLiteral(" "));
    name = name.simplified();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return (name.isEmpty() ? tr("Conversation") : name) + QStringLiteral(".md");
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so an existing file
// survives a failed export. A URL that is not a local file has an empty path and fails before
// anything is opened.
bool ConversationNotifier::exportMarkdown(const QUrl &file) {
    const QString path = file.toLocalFile();
    QSaveFile out(path);
    const bool written = !path.isEmpty() && out.open(QIODevice::WriteOnly) &&
                         out.write(markdown().toUtf8()) >= 0 && out.commit();
    if (!written)
        m_errors.report(lcAssistant(),
                        QStringLiteral("exporting the conversation failed: ") + out.errorString(),
                        exportFailedNotice());
    return written;
}

QString ConversationNotifier::saveFailedNotice() {
    return tr("The conversation could not be saved.");
}

void ConversationNotifier::sendMessage(const QString &question) {
    if (!m_chat)
        return;
    std::optional<OfferForAssistant> offer = m_activeOffer ? m_activeOffer() : std::nullopt;
    if (offer && offer->id == m_leftOutOfferId)
        offer.reset();
    // Leaving an offer out counts for one question only, so the id is forgotten once it has been
    // compared.
    m_leftOutOfferId.clear();
    Conversation next = m_state;
    next.append(ConversationEntry::user(question));
    publish(std::move(next));
    // The question was just published as the last entry, so its position is the size less one:
    // after a greeting, a question and a reply it is 3, and the new reply will go to 4.
    send({m_state.size() - 1, question, offer});
}

// Names the offer that the next question would carry, by the same conditions that sendMessage()
// and send() apply: there is one, it was not sent before, and the user has not left it out.
QString ConversationNotifier::offerToAttach() const {
    const std::optional<OfferForAssistant> offer = m_activeOffer ? m_activeOffer() : std::nullopt;
    if (!offer || m_sentOfferIds.contains(offer->id) || offer->id == m_leftOutOfferId)
        return {};
    return ConversationListModel::offerName(offer->textForm);
}

void ConversationNotifier::leaveOutOffer() {
    const std::optional<OfferForAssistant> offer = m_activeOffer ? m_activeOffer() : std::nullopt;
    if (!offer)
        return;
    m_leftOutOfferId = offer->id;
    emit offerToAttachChanged();
}

// The active offer is read through a function that announces nothing, so a change of it has to be
// reported here for the view to ask again.
void ConversationNotifier::shownOfferChanged() {
    emit offerToAttachChanged();
}

// Sends a question that must already be the last entry of m_state, as the reply is appended right
// after it. A fixed message goes out word for word and skips the check for offers already sent, so
// regenerate() and editLast() can repeat the offer of the exchange they replace.
void ConversationNotifier::send(Exchange exchange, const std::optional<QString> &fixedMessage) {
    QString message;
    if (fixedMessage) {
        message = *fixedMessage;
    } else {
        const bool attachOffer = exchange.offer && !m_sentOfferIds.contains(exchange.offer->id);
        // Dropping an offer that was sent earlier keeps it from being shown under this question
        // and from being counted as sent again when the reply ends.
        if (!attachOffer)
            exchange.offer.reset();
        message = attachOffer
                      ? ConversationTexts::questionWithOffer(exchange.question, exchange.offer->textForm)
                      : exchange.question;
    }
    const qsizetype replyPosition = exchange.questionPosition + 1;
    const qsizetype question = exchange.questionPosition;
    if (exchange.offer)
        m_offers.insert(question, *exchange.offer);
    else
        m_offers.remove(question);
    showOffers();

    // Must come before m_stream and m_exchange are set, since it clears m_stream and reports the
    // end of the previous reply.
    cancelListening();
    GeminiChat *chat = m_chat;
    GeminiStream *stream = m_chat->sendMessageStream(ConversationEntry::user(message));
    m_stream = stream;
    m_exchange = exchange;
    // The chat has just put the exchange in its history (it hears the end first); kept from
    // there, also when the reply is no longer listened to.
    connect(stream, &GeminiStream::finished, this, [this, chat, stream, question] {
        // Not part of m_listening, so it still runs after cancelListening(). Being connected
        // before the other finished handler, it also runs before it, and m_recorded is filled by
        // the time that one saves. The first test ignores a stream whose chat prime() has replaced
        // and keeps the old pointer from being used.
        if (chat != m_chat || chat->history().size() < 2)
            return;
        const Conversation &history = chat->history();
        m_recorded.insert(question, {history.at(history.size() - 2).text(), history.last().text()});
        if (stream != m_stream)
            save(); // the listened reply is saved when its listening ends
        updateCanChangeLast();
    });
    connect(stream, &GeminiStream::failed, this, [this] { updateCanChangeLast(); });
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
        // Copied first because cancelListening() emits replyingChanged, and a handler of that
        // could start another exchange and overwrite m_exchange.
        const std::optional<OfferForAssistant> offer = m_exchange.offer;
        cancelListening();
        if (offer) {
            m_sentOfferIds.insert(offer->id);
            emit offerToAttachChanged();
        }
        // Has to follow cancelListening(): while the reply counts as running, kept() stops short
        // of this question and the exchange would be missing from the record.
        save();
        emit replyEnded(true);
    });
    m_listening << connect(stream, &GeminiStream::failed, this, [this](const Failure &failure) {
        const Exchange failed = m_exchange;
        cancelListening();
        qCWarning(lcAssistant).noquote() << "the assistant's reply failed:" << failure.message;
        // Keeps the exchange with its offer for retry(). The offer's id was not added to the sent
        // ones, so the new attempt attaches it again.
        m_failed.insert(failed.questionPosition, failed);
        mark(failed.questionPosition, {ExchangeMark::Kind::Failed, failureInPlainWords(failure)});
        save();
        emit replyEnded(false);
    });
    emit replyingChanged();
    updateCanChangeLast();
}

void ConversationNotifier::stop() {
    leave(true);
}

// Accepts either row of the exchange, but only where the model allows a retry. The exchange is
// copied before its hash entry is erased, as the iterator is no longer valid afterwards.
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
    // With the question at 3 this keeps entries 0 to 3, so the question is last again, as send()
    // expects.
    publish(m_state.first(question + 1)); // the partial reply makes room for the new one
    send(exchange);
    return true;
}

// Stops before position 0, so the greeting is not considered; -1 means nothing has been asked yet.
qsizetype ConversationNotifier::lastQuestionPosition() const {
    for (qsizetype p = m_state.size() - 1; p > 0; --p) {
        if (m_state.at(p).role == QLatin1String("user"))
            return p;
    }
    return -1;
}

// A stopped reply may still be pending in the chat and be recorded later, so not replying is not
// enough: the last exchange can be replaced only when the chat has nothing pending.
bool ConversationNotifier::canChangeLast() const {
    return m_chat && !replying() && m_chat->pendingCount() == 0 && lastQuestionPosition() > 0;
}

QString ConversationNotifier::lastQuestion() const {
    const qsizetype question = lastQuestionPosition();
    return question > 0 ? m_state.at(question).text() : QString();
}

// Compares with the last announced value and signals only a difference. Nothing watches the inputs
// of canChangeLast(), so code that changes one of them has to call this.
void ConversationNotifier::updateCanChangeLast() {
    const bool can = canChangeLast();
    if (can == m_canChangeLast)
        return;
    m_canChangeLast = can;
    emit canChangeLastChanged();
}

// Forgets the last exchange before it is sent anew. The chat's history is cut only if this
// exchange was recorded there; otherwise an earlier one would be removed in its place. Callers
// must read m_recorded first. The entry in m_offers stays, because send() sets or removes it.
void ConversationNotifier::dropLast(qsizetype question) {
    if (m_recorded.remove(question))
        m_chat->removeLastExchange(ConversationTexts::primingHistory(m_profile).size());
    m_failed.remove(question);
    m_marks.remove(question);
    m_entries->setMarks(m_marks);
    m_notes.remove(question);
    m_entries->setNotes(m_notes);
}

bool ConversationNotifier::regenerate() {
    if (!canChangeLast())
        return false;
    const qsizetype question = lastQuestionPosition();
    const std::optional<OfferForAssistant> offer =
        m_offers.contains(question) ? std::optional(m_offers.value(question)) : std::nullopt;
    const QString text = m_state.at(question).text();
    // Prefers the exact message that was recorded, and rebuilds it from the question and offer
    // when the exchange did not complete. It is read before dropLast() erases it.
    const QString message = m_recorded.contains(question) ? m_recorded.value(question).message
                            : offer ? ConversationTexts::questionWithOffer(text, offer->textForm)
                                    : text;
    dropLast(question);
    publish(m_state.first(question + 1));
    send({question, text, offer}, message);
    return true;
}

bool ConversationNotifier::editLast(const QString &text) {
    if (!canChangeLast() || text.isEmpty())
        return false;
    const qsizetype question = lastQuestionPosition();
    const std::optional<OfferForAssistant> offer =
        m_offers.contains(question) ? std::optional(m_offers.value(question)) : std::nullopt;
    // A title that came from the first question follows it.
    if (question == 1 && m_title == ConversationStore::titleFor(m_state.at(question).text()))
        m_title.clear();
    dropLast(question);
    // Unlike regenerate(), this cuts the question as well; the new text then takes the same
    // position, so the hash keys still fit.
    Conversation next = m_state.first(question);
    next.append(ConversationEntry::user(text));
    publish(std::move(next));
    send({question, text, offer}, offer ? ConversationTexts::questionWithOffer(text, offer->textForm) : text);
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

// Returns the conversation with a chunk added at `position`. With a greeting and a question the
// reply's position is 2: the first chunk "Hel" finds no entry there and is appended, and the next
// one, "lo", turns that entry into "Hello".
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

// The one place where m_state is replaced. The list model is updated before the signals go out, so
// a handler finds both in agreement. The title is announced as well because it may derive from the
// first question.
void ConversationNotifier::publish(Conversation next) {
    m_state = std::move(next);
    m_entries->setEntries(m_state);
    emit stateChanged();
    emit titleChanged();
    updateCanChangeLast();
}

// Stops following the current reply without cancelling its request, which is what leave() does
// beforehand. It can be called when nothing is running, and then emits no replyingChanged.
void ConversationNotifier::cancelListening() {
    // Read before m_stream is cleared, because afterwards it could not be told whether a reply had
    // been running.
    const bool wasReplying = replying();
    // Text that grew but was not announced yet is shown now, as no further chunk of this reply
    // will be followed.
    m_entries->announceGrowth();
    for (const QMetaObject::Connection &c : std::as_const(m_listening))
        disconnect(c);
    m_listening.clear();
    m_stream.clear();
    if (wasReplying)
        emit replyingChanged();
    updateCanChangeLast();
}
