#pragma once

#include <QString>

// The deployment settings. Each value is read from its environment variable on first use and
// then kept for the rest of the run. No value is compiled in.
//   QUORVANE_SUPABASE_URL, QUORVANE_SUPABASE_ANON_KEY, QUORVANE_EMAIL, QUORVANE_PASSWORD,
//   QUORVANE_GEMINI_API_KEY, QUORVANE_GEMINI_BASE_URL (default https://generativelanguage.googleapis.com),
//   QUORVANE_GEMINI_MODEL (optional: empty when not set)
class Env {
public:
    [[nodiscard]] static const QString &supabaseUrl();
    [[nodiscard]] static const QString &supabaseAnonKey();
    [[nodiscard]] static const QString &email();
    [[nodiscard]] static const QString &password();
    [[nodiscard]] static const QString &geminiApiKey();
    [[nodiscard]] static const QString &geminiBaseUrl();
    // The assistant's model as set by the user ("gemini-2.5-pro" or "models/gemini-2.5-pro");
    // empty when not set, and then the assistant starts with its own default model.
    [[nodiscard]] static const QString &geminiModel();

    // Names of the settings that are empty; start-up refuses to go on without them.
    [[nodiscard]] static QStringList missingSettings();
};
