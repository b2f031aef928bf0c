#pragma once

#include <QString>
#include <QStringView>

// Small text operations the screens share.
namespace StringExtensions {

// `text` with its first character replaced by that character's upper-case form and the rest
// unchanged: "asset" gives "Asset", "Insurance Account" stays as it is. A character outside the
// Basic Multilingual Plane counts as one character; an empty text stays empty.
[[nodiscard]] QString capitalize(QStringView text);

} // namespace StringExtensions
