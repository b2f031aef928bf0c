/*
 * Turns a Qt string into a quoted JSON string in one pass over its UTF-8 bytes, copying plain runs
 * and escaping the bytes between them.
 */
#include "core/json_text.h"

void appendJsonString(QByteArray &out, QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    // Runs of bytes that need no escape are copied whole.
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    out += '"';
    for (const char *p = run; p < end; ++p) {
        // Unsigned, because UTF-8 bytes from 0x80 up could otherwise be negative and pass for
        // control characters.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the plain bytes before c; the run then restarts after it, so c itself is written
        // only in its escaped form.
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(run, end - run);
    out += '"';
}
