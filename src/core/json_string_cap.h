#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Streams JSON text through, chunk by chunk, replacing every string longer than `maxBytes` (as
// written, escapes included) with an empty string "". Everything else passes unchanged, so the
// output is valid JSON whenever the input is. Holds at most `maxBytes` of the string it is in, so
// an answer with one huge field costs no more memory than one with a field at the limit.
//
// The rows of a page use it to skip one oversized field (a logo of 50 MB) instead of failing the
// whole page.
class JsonStringCap {
public:
    explicit JsonStringCap(qsizetype maxBytes)
        : m_maxBytes(maxBytes) {}

    // Appends to `out` what `in` becomes.
    void feed(QByteArrayView in, QByteArray &out);

    // How many strings were replaced so far.
    [[nodiscard]] int replacedCount() const { return m_replaced; }

private:
    qsizetype m_maxBytes;
    bool m_inString = false;
    bool m_escaped = false; // the previous byte of the string was an unescaped backslash
    bool m_tooLong = false; // the current string passed the limit and is being dropped
    QByteArray m_string;    // the current string's bytes so far, while within the limit
    int m_replaced = 0;
};
