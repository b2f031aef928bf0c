#include "core/json_string_cap.h"

#include <cstring>

void JsonStringCap::feed(QByteArrayView in, QByteArray &out) {
    const char *p = in.data();
    const char *const end = p + in.size();
    while (p < end) {
        if (!m_inString) {
            // Outside strings everything passes; the next quote opens a string.
            const char *quote = static_cast<const char *>(memchr(p, '"', size_t(end - p)));
            const char *stop = quote ? quote + 1 : end;
            out.append(p, stop - p);
            p = stop;
            if (quote) {
                m_inString = true;
                m_escaped = false;
                m_tooLong = false;
                m_string.clear();
            }
            continue;
        }
        // Inside a string: find its closing quote, skipping escaped characters.
        const char *q = p;
        while (q < end) {
            if (m_escaped)
                m_escaped = false;
            else if (*q == '\\')
                m_escaped = true;
            else if (*q == '"')
                break;
            ++q;
        }
        if (!m_tooLong) {
            if (m_string.size() + (q - p) > m_maxBytes) {
                m_tooLong = true;
                m_string = QByteArray(); // free it: the string is dropped
            } else {
                m_string.append(p, q - p);
            }
        }
        p = q;
        if (q < end) { // the closing quote
            if (m_tooLong)
                ++m_replaced;
            else
                out += m_string;
            out += '"';
            m_string.clear();
            m_inString = false;
            ++p;
        }
    }
}
