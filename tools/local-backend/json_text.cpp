/*
 * Writes single JSON values as text, using QJsonDocument for escaping and its own rules for
 * numbers, and joins them into objects in call order.
 */
#include "json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace JsonText {

QByteArray string(QStringView text) {
    // QJsonDocument escapes exactly as JSON requires; strip the array brackets around it.
    const QByteArray doc = QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact);
    return doc.mid(1, doc.size() - 2);
}

QByteArray number(double value) {
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value))
        return "null";
    // Integral values in this range convert to qint64 exactly, so 100.0 becomes "100".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray compact(const QJsonValue &value) {
    // The array wrapper is needed because QJsonDocument holds only arrays or objects at the top.
    const QByteArray doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return doc.mid(1, doc.size() - 2);
}

QByteArray value(const QJsonValue &value) {
    return value.isDouble() ? number(value.toDouble()) : compact(value);
}

ObjectWriter &ObjectWriter::raw(QStringView key, const QByteArray &rawJson) {
    // The text starts as "{", so a size above 1 means a member precedes this one.
    if (m_text.size() > 1)
        m_text += ',';
    m_text += string(key) + ':' + rawJson;
    return *this;
}

} // namespace JsonText
