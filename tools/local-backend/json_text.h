#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringView>

// A JSON answer: HTTP status and body.
struct JsonReply {
    int status = 200;
    QByteArray body;
};

// JSON text written by hand where member order matters (rows keep their column order, like
// PostgREST's); QJsonObject would sort the keys.
namespace JsonText {

[[nodiscard]] QByteArray string(QStringView text);
// Shortest form that reads back as the same double; integral values without a fraction ("100").
[[nodiscard]] QByteArray number(double value);
[[nodiscard]] QByteArray value(const QJsonValue &value);
[[nodiscard]] QByteArray compact(const QJsonValue &value);

// Builds {"k": v, ...} in the order members are added.
class ObjectWriter {
public:
    // `rawJson` is JSON text already (a value written by the functions above, or "null").
    ObjectWriter &raw(QStringView key, const QByteArray &rawJson);
    ObjectWriter &add(QStringView key, const QJsonValue &value) { return raw(key, JsonText::value(value)); }
    [[nodiscard]] QByteArray text() const { return m_text + '}'; }

private:
    QByteArray m_text = "{";
};

} // namespace JsonText
