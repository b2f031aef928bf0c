#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Incremental reader of a text/event-stream body. Bytes may arrive in any split: an event may
// span several reads and one read may hold several events. Lines end in CRLF, LF or CR; a blank
// line ends an event. An event larger than `maxEventBytes` ends the reading (tooLarge()).
// "data:" lines (with or without one space after the colon) are joined with
// line breaks; comment lines (":...") and "id:"/"retry:" fields are ignored; an event with no
// data line is not delivered. A byte-order mark at the very start is skipped.
class SseReader {
public:
    struct Event {
        QString type = QStringLiteral("message"); // the "event:" field, "message" when absent
        QString data;
        [[nodiscard]] bool operator==(const Event &) const = default;
    };

    static constexpr qsizetype defaultMaxEventBytes = 1024 * 1024;

    explicit SseReader(qsizetype maxEventBytes = defaultMaxEventBytes)
        : m_maxEventBytes(maxEventBytes) {}

    // Reads `bytes` and returns the events they complete, in order. Once an event grew past the
    // limit, nothing more is read.
    [[nodiscard]] QList<Event> feed(QByteArrayView bytes);

    // Whether part of an event has been read but not its closing blank line (a stream that ends
    // now was cut off mid-event).
    [[nodiscard]] bool hasPartialEvent() const { return !m_line.isEmpty() || m_hasData || m_hasType; }

    // An event grew past the limit; what it held was dropped.
    [[nodiscard]] bool tooLarge() const { return m_tooLarge; }

private:
    void takeLine(QList<Event> &out);
    [[nodiscard]] bool overLimit();

    QByteArray m_line; // the current line, without its terminator
    QByteArray m_data; // data lines of the current event, each followed by LF
    QString m_type;    // "event:" field of the current event
    bool m_hasData = false;
    bool m_hasType = false;
    bool m_skipLf = false; // the last line ended in CR: an LF right after it belongs to it
    bool m_atStart = true; // nothing read yet (a byte-order mark may come)
    bool m_tooLarge = false;
    qsizetype m_maxEventBytes;
};
