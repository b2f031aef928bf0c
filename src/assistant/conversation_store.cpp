/*
 * Keeps conversations in a StoreService as one header record plus one record per exchange, and
 * turns them back into KeptConversation values. Listing and loading check a record before using
 * it; one that does not pass goes through setAside(), which copies it to another collection and
 * removes it in one batch, so the rest still loads. load() and save() share m_savedId and m_saved,
 * the picture of the stored exchanges that lets save() write only differences; an m_savedId of 0
 * makes the next save rewrite the whole conversation. Property numbers in the readers follow the
 * order of values in toStored(), so both must change together.
 */
#include "assistant/conversation_store.h"

#include "core/logging.h"
#include "core/store_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const CollectionLayout &headers() {
    return CollectionLayout::conversation();
}
const CollectionLayout &exchanges() {
    return CollectionLayout::conversationExchange();
}

// Conversation ids leave room for the position bits in a 64-bit key.
constexpr qint64 maxConversationId = (qint64(1) << (62 - ConversationStore::positionBits)) - 1;

QVariant text(const QString &value) {
    return QVariant(value);
}
// No value becomes an invalid variant while an empty text stays a text, so an empty reply is not
// turned into a missing one.
QVariant optionalText(const std::optional<QString> &value) {
    return value ? QVariant(*value) : QVariant();
}
// Empty text is written as no value. The readers still get empty text back, because toString() of
// a missing value gives an empty string.
QVariant nonEmpty(const QString &value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}
bool present(const QVariant &value) {
    return value.isValid() && !value.isNull();
}
std::optional<QString> readOptional(const QVariant &value) {
    return present(value) ? std::optional<QString>(value.toString()) : std::nullopt;
}
QString isoTime(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}
// Gives nothing for a missing value and for text that does not parse as a time, so callers have
// one case to handle.
std::optional<QDateTime> readTime(const QVariant &value) {
    if (!present(value))
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time.toUTC()) : std::nullopt;
}

// Why a header cannot be read; empty when it can.
QString headerProblem(const StoredRecord &record, KeptConversation &out) {
    // Set before any check can fail: readHeaders() needs the id of a damaged header to find its
    // exchanges.
    out.id = record.key();
    // With 20 position bits the largest id is 2^42 - 1. The end of its exchange range,
    // exchangeKey(2^42, 0) = 2^62, still fits a signed 64-bit key.
    if (out.id < 1 || out.id > maxConversationId)
        return QStringLiteral("conversation id out of range");
    const auto created = readTime(record.property(2));
    const auto updated = readTime(record.property(3));
    if (!created || !updated)
        return QStringLiteral("no valid createdAt or updatedAt");
    out.createdAt = *created;
    out.updatedAt = *updated;
    out.title = record.property(1).toString();
    // A header without this value is still readable and counts as having sent no offer.
    if (present(record.property(4))) {
        QJsonParseError error{};
        const QJsonDocument ids = QJsonDocument::fromJson(record.property(4).toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !ids.isArray())
            return QStringLiteral("sentOfferIds is not a JSON array");
        for (const QJsonValue &id : ids.array()) {
            if (!id.isString())
                return QStringLiteral("sentOfferIds holds a value that is not a text");
            out.sentOfferIds << id.toString();
        }
    }
    out.profileDigest = record.property(5).toString();
    return {};
}

// Why an exchange cannot be read; empty when it can.
QString exchangeProblem(const StoredRecord &record, KeptExchange &out) {
    if (!present(record.property(1)))
        return QStringLiteral("no question");
    out.question = record.property(1).toString();
    out.reply = readOptional(record.property(2));
    out.offerId = record.property(3).toString();
    out.offerText = record.property(4).toString();
    // Offer id and offer text come as a pair: both empty means no offer, and one without the other
    // makes the record damaged.
    if (out.offerId.isEmpty() != out.offerText.isEmpty())
        return QStringLiteral("an offer id without its text, or a text without its id");
    out.message = readOptional(record.property(5));
    out.serviceReply = readOptional(record.property(6));
    // The message is what marks an exchange as part of the chat's history, so a history reply has
    // no meaning without it.
    if (out.serviceReply && !out.message)
        return QStringLiteral("a service reply without its message");
    out.mark = record.property(7).toString();
    if (!out.mark.isEmpty() && out.mark != QLatin1String("stopped") && out.mark != QLatin1String("failed"))
        return QStringLiteral("unknown mark");
    out.failureText = record.property(8).toString();
    out.note = record.property(9).toString();
    out.offerLogo = record.property(10).toString();
    if (!out.offerLogo.isEmpty() && out.offerId.isEmpty())
        return QStringLiteral("an offer logo without its offer");
    return {};
}

const CollectionLayout *layoutNamed(const QString &name) {
    for (const CollectionLayout *layout : CollectionLayout::all()) {
        if (name == QLatin1String(layout->name))
            return layout;
    }
    return nullptr;
}

} // namespace

ConversationStore::ConversationStore(StoreService &store)
    : m_store(store) {}

// Position 2 of conversation 3 gets the key 3 * 1048576 + 2 = 3145730. The order of the values is
// the one exchangeProblem() reads by number.
StoredRecord ConversationStore::toStored(qint64 conversation, qsizetype position, const KeptExchange &e) {
    return StoredRecord(QString::fromLatin1(exchanges().name),
                        {QVariant(exchangeKey(conversation, position)), text(e.question),
                         optionalText(e.reply), nonEmpty(e.offerId), nonEmpty(e.offerText),
                         optionalText(e.message), optionalText(e.serviceReply), nonEmpty(e.mark),
                         nonEmpty(e.failureText), nonEmpty(e.note), nonEmpty(e.offerLogo)});
}

StoredRecord ConversationStore::toStored(const KeptConversation &c) {
    QJsonArray ids;
    for (const QString &id : c.sentOfferIds)
        ids.append(id);
    return StoredRecord(QString::fromLatin1(headers().name),
                        {QVariant(c.id), text(c.title), text(isoTime(c.createdAt)),
                         text(isoTime(c.updatedAt)),
                         text(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))),
                         nonEmpty(c.profileDigest)});
}

QString ConversationStore::titleFor(const QString &question) {
    const QString line = question.simplified();
    constexpr qsizetype limit = 60;
    // Cutting to 59 characters leaves room for the ellipsis: a line of 61 becomes at most 60 in
    // all, and less when the cut falls after a space, which trimmed() drops.
    return line.size() <= limit ? line : line.left(limit - 1).trimmed() + QChar(0x2026);
}

void ConversationStore::setAside(const QList<StoredRecord> &records, const QString &reason) {
    if (records.isEmpty())
        return;
    StoreBatch batch;
    // Numbering goes on after the last record set aside, or starts at 1 when there is none; next++
    // below gives each record of this call its own key.
    qint64 next = m_store.lastKey(CollectionLayout::setAsideRecord()).value_or(0) + 1;
    const QString now = isoTime(QDateTime::currentDateTimeUtc());
    for (const StoredRecord &record : records) {
        // A record whose collection has no known layout is neither copied nor removed, since its
        // property names cannot be looked up.
        const CollectionLayout *layout = layoutNamed(record.collection());
        if (!layout)
            continue;
        QJsonObject content;
        for (int i = 0; i < record.propertyCount(); ++i)
            content.insert(QLatin1String(layout->properties[size_t(i)].name),
                           QJsonValue::fromVariant(record.property(i)));
        batch.put(
            CollectionLayout::setAsideRecord(),
            StoredRecord(QString::fromLatin1(CollectionLayout::setAsideRecord().name),
                         {QVariant(next++), text(record.collection()), QVariant(record.key()),
                          text(QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))),
                          text(reason), text(now)}));
        // The end of a range is exclusive, so this removes just the one record. It shares the
        // batch with the copy above, so that the two are applied together.
        batch.removeRange(*layout, record.key(), record.key() + 1);
        qCWarning(lcStore).noquote() << "set aside the damaged record" << record.key() << "of"
                                     << record.collection() << "(" << reason << ")";
    }
    m_store.apply(batch);
}

QList<KeptConversation> ConversationStore::readHeaders(int &setAsideCount) {
    QList<KeptConversation> out;
    // The range starts below 1 on purpose: headers with an id out of range must be read too, or
    // they would never be set aside.
    const QList<StoredRecord> records =
        m_store.getRange(headers(), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    for (const StoredRecord &record : records) {
        KeptConversation header;
        const QString problem = headerProblem(record, header);
        if (problem.isEmpty()) {
            out << header;
            continue;
        }
        QList<StoredRecord> damaged{record};
        // The exchanges go along with their header, as nothing would lead to them afterwards. An
        // id out of range is skipped because no valid key range can be computed from it.
        if (header.id >= 1 && header.id <= maxConversationId)
            damaged << m_store.getRange(exchanges(), exchangeKey(header.id, 0),
                                        exchangeKey(header.id + 1, 0));
        setAside(damaged, problem);
        setAsideCount += int(damaged.size());
    }
    return out;
}

QList<ConversationSummary> ConversationStore::list(int *setAsideCount) {
    int count = 0;
    QList<KeptConversation> read = readHeaders(count);
    if (setAsideCount)
        *setAsideCount = count;
    // Newest update first; on equal times the higher id, which makes the order, and so the choice
    // of loadLatest(), definite.
    std::stable_sort(read.begin(), read.end(), [](const KeptConversation &a, const KeptConversation &b) {
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id > b.id;
    });
    QList<ConversationSummary> out;
    out.reserve(read.size());
    for (const KeptConversation &c : std::as_const(read))
        out << ConversationSummary{c.id, c.title, c.createdAt, c.updatedAt};
    return out;
}

ConversationStore::Loaded ConversationStore::loadLatest() {
    int setAsideCount = 0;
    const QList<ConversationSummary> all = list(&setAsideCount);
    if (all.isEmpty())
        return {std::nullopt, setAsideCount};
    Loaded loaded = load(all.first().id);
    // Adds what list() moved aside to what load() moved aside, so the caller gets one total.
    loaded.setAside += setAsideCount;
    return loaded;
}

ConversationStore::Loaded ConversationStore::load(qint64 id) {
    Loaded loaded;
    const std::optional<StoredRecord> record = m_store.get(headers(), id);
    if (!record)
        return loaded;
    KeptConversation conversation;
    // Without a readable header the whole conversation is set aside, and the result holds only the
    // count.
    if (const QString problem = headerProblem(*record, conversation); !problem.isEmpty()) {
        QList<StoredRecord> damaged{*record};
        damaged << m_store.getRange(exchanges(), exchangeKey(id, 0), exchangeKey(id + 1, 0));
        setAside(damaged, problem);
        loaded.setAside = int(damaged.size());
        return loaded;
    }
    const QList<StoredRecord> rows =
        m_store.getRange(exchanges(), exchangeKey(id, 0), exchangeKey(id + 1, 0));
    bool inPlace = true; // every stored position holds the exchange of that index
    for (const StoredRecord &row : rows) {
        KeptExchange exchange;
        if (const QString problem = exchangeProblem(row, exchange); !problem.isEmpty()) {
            setAside({row}, problem);
            ++loaded.setAside;
            inPlace = false;
            continue;
        }
        // Compares the stored position with the index the exchange gets here. If position 1 of 0,
        // 1, 2 is missing, the exchange stored at 2 gets index 1 and the check fails.
        if (row.key() != exchangeKey(id, conversation.exchanges.size()))
            inPlace = false;
        conversation.exchanges << exchange;
    }
    // Positions that moved are written afresh by the next save.
    m_savedId = inPlace ? id : 0;
    m_saved = inPlace ? conversation.exchanges : QList<KeptExchange>();
    m_lastIssued = std::max(m_lastIssued, id);
    loaded.conversation = std::move(conversation);
    return loaded;
}

qint64 ConversationStore::newId() {
    // Takes the higher of the ids seen by this object and the last stored key: 4 and 6 give 7. An
    // id issued but not yet saved is thus not issued twice.
    m_lastIssued = std::max(m_lastIssued, m_store.lastKey(headers()).value_or(0)) + 1;
    return m_lastIssued;
}

void ConversationStore::save(const KeptConversation &c) {
    StoreBatch batch;
    // Ids start at 1, so an m_savedId of 0 matches no conversation and leads to a full rewrite.
    const bool whole = m_savedId != c.id;
    const qint64 end = exchangeKey(c.id + 1, 0);
    if (whole)
        batch.removeRange(exchanges(), exchangeKey(c.id, 0), end);
    for (qsizetype i = 0; i < c.exchanges.size(); ++i) {
        // With three exchanges saved, a change to the last and one more added write positions 2
        // and 3 only.
        if (whole || i >= m_saved.size() || !(m_saved.at(i) == c.exchanges.at(i)))
            batch.put(exchanges(), toStored(c.id, i, c.exchanges.at(i)));
    }
    // When the conversation got shorter, the surplus rows must go, or the next load would bring
    // them back: from 5 to 4 exchanges, the range from position 4 is removed.
    if (!whole && m_saved.size() > c.exchanges.size())
        batch.removeRange(exchanges(), exchangeKey(c.id, c.exchanges.size()), end);
    batch.put(headers(), toStored(c));
    // If apply() throws, this stays 0 and the next save writes everything instead of trusting an
    // outdated m_saved.
    m_savedId = 0; // unknown until the write is through
    m_store.apply(batch, StoreService::Checkpoint::Later);
    m_savedId = c.id;
    m_saved = c.exchanges;
    m_lastIssued = std::max(m_lastIssued, c.id);
}

void ConversationStore::checkpoint() {
    m_store.checkpoint();
}

bool ConversationStore::rename(qint64 id, const QString &title) {
    const std::optional<StoredRecord> record = m_store.get(headers(), id);
    KeptConversation header;
    if (!record || !headerProblem(*record, header).isEmpty())
        return false;
    // The rest of the header is written back as read; with updatedAt unchanged, the conversation
    // keeps its place in the list.
    header.title = title;
    m_store.put(headers(), toStored(header));
    return true;
}

void ConversationStore::remove(qint64 id) {
    StoreBatch batch;
    batch.removeRange(exchanges(), exchangeKey(id, 0), exchangeKey(id + 1, 0));
    batch.removeRange(headers(), id, id + 1);
    m_store.apply(batch);
    // m_saved now describes rows that are gone; forgetting the id makes a later save under it
    // write every exchange.
    if (m_savedId == id)
        m_savedId = 0;
}

void ConversationStore::removeAll() {
    StoreBatch batch;
    batch.removeRange(exchanges(), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    batch.removeRange(headers(), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    m_store.apply(batch);
    // m_lastIssued is left as it is, so newId() does not go back to ids it has already issued.
    m_savedId = 0;
}
