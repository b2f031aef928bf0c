/*
 * Reads settings from the environment through function-local statics, so a variable changed after
 * its first use has no effect. The accessors return references to those statics, which stay valid
 * while the program runs.
 */
#include "core/env.h"

#include <QStringList>

namespace {
// A variable that is unset, empty or only white space yields the fallback.
QString read(const char *name, const QString &fallback = {}) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}
} // namespace

const QString &Env::supabaseUrl() {
    static const QString value = read("QUORVANE_SUPABASE_URL");
    return value;
}

const QString &Env::supabaseAnonKey() {
    static const QString value = read("QUORVANE_SUPABASE_ANON_KEY");
    return value;
}

const QString &Env::email() {
    static const QString value = read("QUORVANE_EMAIL");
    return value;
}

const QString &Env::password() {
    // Passwords may legitimately carry surrounding spaces: taken as given.
    static const QString value = qEnvironmentVariable("QUORVANE_PASSWORD");
    return value;
}

// May be empty without stopping the start, since missingSettings() does not list it.
const QString &Env::geminiApiKey() {
    static const QString value = read("QUORVANE_GEMINI_API_KEY");
    return value;
}

const QString &Env::geminiBaseUrl() {
    static const QString value =
        read("QUORVANE_GEMINI_BASE_URL", QStringLiteral("https://generativelanguage.googleapis.com"));
    return value;
}

const QString &Env::geminiModel() {
    static const QString value = read("QUORVANE_GEMINI_MODEL");
    return value;
}

// Calling this fixes the four values it checks for the rest of the run. A password of spaces alone
// counts as set, because it is not trimmed.
QStringList Env::missingSettings() {
    QStringList missing;
    if (supabaseUrl().isEmpty())
        missing << QStringLiteral("QUORVANE_SUPABASE_URL");
    if (supabaseAnonKey().isEmpty())
        missing << QStringLiteral("QUORVANE_SUPABASE_ANON_KEY");
    if (email().isEmpty())
        missing << QStringLiteral("QUORVANE_EMAIL");
    if (password().isEmpty())
        missing << QStringLiteral("QUORVANE_PASSWORD");
    return missing;
}
