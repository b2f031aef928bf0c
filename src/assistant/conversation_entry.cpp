/*
 * Converts a conversation turn to and from its JSON wire form, keeping the order of the text
 * parts.
 */
#include "assistant/conversation_entry.h"

#include <QJsonArray>

QJsonObject ConversationEntry::toJson() const {
    QJsonArray wireParts;
    for (const QString &part : parts)
        wireParts.append(QJsonObject{{QStringLiteral("text"), part}});
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("parts"), wireParts}};
}

ConversationEntry ConversationEntry::fromJson(const QJsonObject &content) {
    ConversationEntry entry;
    // A missing role reads as an empty string and missing parts as an empty list, so malformed
    // content gives an incomplete entry rather than an error.
    entry.role = content.value(QStringLiteral("role")).toString();
    const QJsonArray wireParts = content.value(QStringLiteral("parts")).toArray();
    for (const QJsonValue &part : wireParts) {
        const QJsonValue text = part.toObject().value(QStringLiteral("text"));
        if (text.isString())
            entry.parts.append(text.toString());
    }
    return entry;
}
