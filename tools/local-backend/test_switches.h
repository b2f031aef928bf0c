#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// An injected error for table reads: every matching read answers `status` with PostgREST's error
// body until `times` reads were answered that way (-1: for as long as it is set).
struct RestErrorSwitch {
    QString table; // a table name, or "*" for every table; empty means no injected error
    int status = 500;
    QString code;
    QString message;
    int times = -1;
};

// The switches tests set through POST /_control/config. Defaults describe a well-behaved backend.
struct TestSwitches {
    bool rejectSignIn = false;
    bool rejectRefresh = false;
    int tokenLifetimeSeconds = 3600;
    int authDelayMs = 0;
    int restDelayMs = 0;
    // How table reads order rows that the requested order leaves tied: "shuffled" (a fresh order
    // per request, as PostgreSQL may return them, which can differ between pages of one listing)
    // or "stable" (storage order).
    QString tieOrder = QStringLiteral("shuffled");
    RestErrorSwitch restError;
    QString geminiMode = QStringLiteral("normal");
    int geminiChunkDelayMs = 20;
    int geminiChunks = 6;
    int geminiStallMs = 60000;
    QString geminiLineEnding = QStringLiteral("crlf");
    QString geminiReply; // empty: the offline assistant composes the reply
    // Model names (without "models/") answered with 404 NOT_FOUND, as the service answers retired
    // models: by default the Gemini 1.5 and 1.0 families.
    QStringList geminiRetiredModels;
    // What GET /v1beta/models lists; none: the built-in sample of the service's list.
    std::optional<QJsonArray> geminiModels;
    int geminiModelsPageSize = 50; // page size of a listing that asks for none
    QString geminiListMode = QStringLiteral("normal");

    TestSwitches();

    [[nodiscard]] QJsonObject toJson() const;

    // Merges `changes` into this; {"reset": true} first restores the defaults. On a key that is
    // unknown or a value of the wrong type or range, nothing is changed and `error` says why.
    bool merge(const QJsonObject &changes, QString *error);
};
