#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

// The request log: one JSON object per line, appended and flushed as each request arrives, so a
// test can read it while the server runs. Entries carry no secrets (the caller masks them).
class RequestLog {
public:
    // False (with `error`) when the file cannot be opened for appending.
    bool open(const QString &path, QString *error);
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
    void append(const QJsonObject &entry);

private:
    QFile m_file;
};
