#pragma once

#include <QString>

#include <array>
#include <optional>
#include <span>

// Every enumeration of the program is described by an EnumTraits specialisation:
//   static constexpr const char *typeName;              // "BankAccounts"
//   static std::span<const EnumEntry<E>> entries();     // in declaration order (index = position)
// Value name: lowerCamelCase member name. Stored label: the text the store keeps (the value name
// unless the enumeration says otherwise).
template<class E> struct EnumEntry {
    E value;
    const char *name;
    const char *label;
};

template<class E> struct EnumTraits;

template<class E> [[nodiscard]] const EnumEntry<E> &enumEntry(E value) {
    return EnumTraits<E>::entries()[size_t(value)];
}

template<class E> [[nodiscard]] QString enumName(E value) {
    return QString::fromLatin1(enumEntry(value).name);
}

template<class E> [[nodiscard]] QString enumLabel(E value) {
    return QString::fromUtf8(enumEntry(value).label);
}

// "BankAccounts.asset"
template<class E> [[nodiscard]] QString enumText(E value) {
    return QString::fromLatin1(EnumTraits<E>::typeName) + u'.' + enumName(value);
}

// Exact, case-sensitive match of a value name.
template<class E> [[nodiscard]] std::optional<E> enumFromName(QStringView name) {
    for (const auto &e : EnumTraits<E>::entries())
        if (name == QLatin1String(e.name))
            return e.value;
    return std::nullopt;
}

// Exact, case-sensitive match of a stored label.
template<class E> [[nodiscard]] std::optional<E> enumFromLabel(QStringView label) {
    for (const auto &e : EnumTraits<E>::entries())
        if (label == QString::fromUtf8(e.label))
            return e.value;
    return std::nullopt;
}

template<class E> [[nodiscard]] constexpr size_t enumCount() {
    return EnumTraits<E>::entries().size();
}
