/*
 * Appends each entry as one compact JSON line and flushes it at once; until open() has succeeded,
 * append() drops entries without an error.
 */
#include "request_log.h"

#include <QJsonDocument>

bool RequestLog::open(const QString &path, QString *error) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = m_file.errorString();
        return false;
    }
    return true;
}

void RequestLog::append(const QJsonObject &entry) {
    if (!m_file.isOpen())
        return;
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    m_file.flush();
}
