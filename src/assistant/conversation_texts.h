#pragma once

#include "assistant/conversation_entry.h"
#include "profile/info.h"

// The fixed texts of the assistant conversation. Every space and line break of these texts is
// part of what the model receives and must not change.
namespace ConversationTexts {

// The eighteen turns a chat starts with: instructions, the statement and the profile, each
// answered by a canned acknowledgement, alternating "user" and "model". An absent profile value
// reads "null"; no turn is ever left out.
[[nodiscard]] Conversation primingHistory(const InfoState &profile);

// The visible conversation's first entry (Markdown), addressed to the profile's name.
[[nodiscard]] QString greeting(const InfoState &profile);

// The message sent for `question` when an offer travels with it (`offerText`: the offer's text
// form).
[[nodiscard]] QString questionWithOffer(const QString &question, const QString &offerText);

} // namespace ConversationTexts
