#pragma once

#include <QByteArray>
#include <QStringView>

// Appends `text` to `out` as a JSON string: UTF-8 in quotes, with quotes, backslashes and control
// characters escaped (the usual short escapes, \u00XX for the others).
void appendJsonString(QByteArray &out, QStringView text);
