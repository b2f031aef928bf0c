#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

// The offline stand-in for the assistant: it answers from what the request carried, and says
// plainly that it is offline. `contents` is the request's history plus the new user entry last.
// The reply names the number of earlier turns, the statement shared in the history (rows under
// the header, columns, header cells), the question, and the offer attached to it, if any.
[[nodiscard]] QString offlineReply(const QJsonArray &contents);

// Splits `text` into at most `count` pieces at spaces, so that joining them gives `text` back.
[[nodiscard]] QStringList splitIntoChunks(const QString &text, int count);
