#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which colour theme the program shows. The index is the byte the store keeps.
namespace ThemeChoiceNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(ThemeChoice)
enum Value { System = 0, Light = 1, Dark = 2 };
Q_ENUM_NS(Value)
} // namespace ThemeChoiceNs
using ThemeChoice = ThemeChoiceNs::Value;
