#pragma once

#include "core/result.h"

#include <QString>

namespace GeminiFailure {

// Codes of failures whose message is already written for the user: it names the model and what
// the service offers instead.
inline constexpr const char *modelNotOffered = "model_not_offered";       // a model the user set
inline constexpr const char *modelListFailed = "model_list_failed";       // the list could not be read
inline constexpr const char *noReplacementModel = "no_replacement_model"; // nothing can stand in

// A failure of the assistant's service as the chat tells the user about it, in plain words.
[[nodiscard]] QString inPlainWords(const Failure &failure);

} // namespace GeminiFailure
