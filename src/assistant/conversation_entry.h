#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One turn of a conversation with the assistant: who spoke ("user" or "model") and the text
// parts of the turn. Entries built by this program have exactly one part; readers use the
// first part's text.
struct ConversationEntry {
    QString role;
    QStringList parts;

    [[nodiscard]] static ConversationEntry user(const QString &text) {
        return {QStringLiteral("user"), {text}};
    }
    [[nodiscard]] static ConversationEntry model(const QString &text) {
        return {QStringLiteral("model"), {text}};
    }

    // The first part's text; empty when the entry has no part.
    [[nodiscard]] QString text() const { return parts.isEmpty() ? QString() : parts.first(); }

    // Wire form: {"role": ..., "parts": [{"text": ...}, ...]}.
    [[nodiscard]] QJsonObject toJson() const;
    // Reads the role and the text parts of a wire content object; parts that carry no text
    // (inline data, function calls) are skipped.
    [[nodiscard]] static ConversationEntry fromJson(const QJsonObject &content);

    [[nodiscard]] bool operator==(const ConversationEntry &) const = default;
};

using Conversation = QList<ConversationEntry>;
