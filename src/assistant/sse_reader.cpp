/*
 * Turns a stream of server-sent event bytes into events, however the bytes are cut into chunks.
 * feed() gathers each line and hands it to takeLine(), which collects fields until a blank line
 * completes the event. Unfinished lines and fields stay in members between calls, so chunks must
 * come in stream order.
 */
#include "assistant/sse_reader.h"

#include <algorithm>

QList<SseReader::Event> SseReader::feed(QByteArrayView bytes) {
    QList<Event> out;
    if (m_tooLarge)
        return out;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        // A CR ends its line at once; an LF following it, even in the next chunk, would otherwise
        // count as a blank line and end the event early.
        if (m_skipLf) {
            m_skipLf = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        const char *stop = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        m_line.append(p, stop - p);
        if (overLimit())
            break;
        if (stop == end)
            break;
        m_skipLf = *stop == '\r';
        p = stop + 1;
        takeLine(out);
        if (overLimit())
            break;
    }
    return out;
}

bool SseReader::overLimit() {
    // Exactly the limit still passes; beyond it feed() returns nothing from then on, except events
    // already completed in the current call.
    if (m_line.size() + m_data.size() <= m_maxEventBytes)
        return false;
    m_tooLarge = true;
    m_line.clear();
    m_data.clear();
    return true;
}

void SseReader::takeLine(QList<Event> &out) {
    QByteArrayView line(m_line);
    if (m_atStart) {
        m_atStart = false;
        if (line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
    }
    if (line.isEmpty()) {
        if (m_hasData) {
            QByteArray data = m_data;
            // "data: a" then "data: b" gathers "a\nb\n" and gives "a\nb".
            data.chop(1); // the LF after the last data line
            Event event;
            if (m_hasType && !m_type.isEmpty())
                event.type = m_type;
            event.data = QString::fromUtf8(data);
            out.append(std::move(event));
        }
        m_data.clear();
        m_type.clear();
        m_hasData = false;
        m_hasType = false;
    } else if (!line.startsWith(':')) {
        const qsizetype colon = line.indexOf(':');
        // Without a colon the whole line is the field name, so a bare "data" adds an empty line.
        const QByteArrayView field = colon < 0 ? line : line.first(colon);
        QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
        if (value.startsWith(' '))
            value = value.sliced(1);
        if (field == "data") {
            m_data.append(value.data(), value.size());
            m_data.append('\n');
            m_hasData = true;
        } else if (field == "event") {
            m_type = QString::fromUtf8(value);
            m_hasType = true;
        }
    }
    m_line.clear();
}
