#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The models the Gemini stand-in offers, as GET /v1beta/models lists them: a sample of the
// service's list as it stood in late 2025 (the Gemini 1.5 and 1.0 models are gone from it), in the
// service's order. Most models list "generateContent" and "countTokens" only: the listing does not
// name streaming for every model that streams.
namespace ModelCatalogue {

// The listed models: {"name": "models/...", "version", "displayName", "description",
// "inputTokenLimit", "outputTokenLimit", "supportedGenerationMethods": [...]} each.
[[nodiscard]] const QJsonArray &defaultModels();

// Names (without "models/") the service answers 404 NOT_FOUND for since they were retired:
// the Gemini 1.5 family and the Gemini 1.0 models.
[[nodiscard]] const QStringList &defaultRetiredModels();

// `name` without a leading "models/".
[[nodiscard]] QString bareName(const QString &name);

} // namespace ModelCatalogue
