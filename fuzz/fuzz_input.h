#pragma once

#include "statement/csv_table.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The text a fuzz input stands for. A first byte 0x01 makes the rest raw UTF-16 code units (lone
// surrogates included), 0x02 makes it UTF-8 (malformed sequences replaced); any other input is read as
// Latin-1, one character per byte, which keeps plain CSV seeds and byte mutations meaningful.
inline QString fuzzText(const uint8_t *data, size_t size) {
    if (size > 0 && data[0] == 0x01) {
        QString text((qsizetype(size) - 1) / 2, Qt::Uninitialized);
        std::memcpy(text.data(), data + 1, size_t(text.size()) * 2);
        return text;
    }
    if (size > 0 && data[0] == 0x02)
        return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size) - 1);
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run with a message; libFuzzer records the input as a crash.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
