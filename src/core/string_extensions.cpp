/*
 * Upper-cases the leading character through QString, so the text may grow: "ßa" gives "SSa".
 */
#include "core/string_extensions.h"

namespace StringExtensions {

QString capitalize(QStringView text) {
    if (text.isEmpty())
        return {};
    const qsizetype firstLength =
        text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.first(firstLength).toString().toUpper().append(text.sliced(firstLength));
}

} // namespace StringExtensions
