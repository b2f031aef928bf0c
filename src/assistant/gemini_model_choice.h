#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class StoredRecord;

// One model of the service's list (GET /v1beta/models).
struct GeminiListedModel {
    QString name;        // "models/gemini-2.5-pro"
    QString displayName; // "Gemini 2.5 Pro"; empty when the service gave none
    QStringList methods; // supportedGenerationMethods

    [[nodiscard]] bool operator==(const GeminiListedModel &) const = default;
};

// The model the assistant uses instead of the one it was set up with, which the service no longer
// offers. Remembered in the local store (collection "AssistantModelChoice", key 0), so later runs
// start with it and do not list the models again.
struct GeminiModelChoice {
    QString name;         // "models/gemini-pro-latest"
    QString displayName;  // as listed; may be empty
    QString replacedName; // the model that was refused
    QDateTime chosenAt;   // UTC

    // How the chat names the model: the listed display name, else the name without "models/".
    [[nodiscard]] QString shownName() const;

    [[nodiscard]] StoredRecord toStored() const;
    // Nothing for a record without a usable model name.
    [[nodiscard]] static std::optional<GeminiModelChoice> fromStored(const StoredRecord &record);

    [[nodiscard]] bool operator==(const GeminiModelChoice &) const = default;
};

// The rule that picks the model standing in for one the service no longer offers.
//  1. Only models that list "generateContent" (the listing does not name streaming separately
//     for every model that streams), and none whose name holds "preview", "exp", "image", "tts",
//     "embedding" or "live" (case-insensitive).
//  2. Models whose name has a "pro" part ("gemini-2.5-pro"), then, when there is none, the same
//     for "flash".
//  3. Within that family, a "-latest" alias first (of several, one without a version number,
//     then the highest version); else the highest version number in the name ("2.5" in
//     "gemini-2.5-pro"; a name without one comes last). A tie goes to the shorter name, then to
//     the service's order.
namespace GeminiModelRule {

// "models/x" for "x" or "models/x".
[[nodiscard]] QString fullName(const QString &name);
// "x" for "models/x" or "x".
[[nodiscard]] QString bareName(const QString &name);
// "models/" and a name of letters, digits, ".", "_" and "-".
[[nodiscard]] bool isModelName(const QString &name);
// Step 1 of the rule.
[[nodiscard]] bool mayStandIn(const GeminiListedModel &model);
// The replacement for `refused` among `models`, or nothing when none qualifies.
[[nodiscard]] std::optional<GeminiListedModel> chooseReplacement(const QList<GeminiListedModel> &models,
                                                                 const QString &refused);
// Names (without "models/") of the listed models that list "generateContent", in listed order.
[[nodiscard]] QStringList generateContentNames(const QList<GeminiListedModel> &models);

} // namespace GeminiModelRule
