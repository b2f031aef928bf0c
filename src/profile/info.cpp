/*
 * Turns a profile record into the forms its users read: QVariants for the QML properties, a text
 * line, a JSON object and a hash, plus the test that tells whether onboarding is complete. The
 * templates at the top settle how an absent field looks in each form: an invalid QVariant, the
 * word null in text, JSON null. Everything here reads the record and changes nothing, so results
 * can be recomputed at will.
 */
#include "profile/info.h"

#include <QHashFunctions>

namespace {

template<class T> QVariant optionalVariant(const std::optional<T> &v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

template<class E> QVariant enumNameVariant(const std::optional<E> &v) {
    return v ? QVariant(enumName(*v)) : QVariant();
}

QString textOrNull(const std::optional<QString> &v) {
    return v ? *v : QStringLiteral("null");
}

template<class E> QString enumTextOrNull(const std::optional<E> &v) {
    return v ? enumText(*v) : QStringLiteral("null");
}

template<class E> QJsonValue enumJson(const std::optional<E> &v) {
    return v ? QJsonValue(enumName(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonValue textJson(const std::optional<QString> &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

template<class E> QVariant labelVariant(const std::optional<E> &v) {
    return v ? QVariant(enumLabel(*v)) : QVariant();
}

} // namespace

// The first test checks only that hasBankAccount was answered; its value then picks which other
// fields are required. With the answer false, a bankAccountType such as savings completes the
// profile and the granular type, account name and statement may be absent. With true, those three
// are required and bankAccountType is not looked at.
bool InfoState::isFilled() const {
    if (!name || !accountType || !hasBankAccount || !bankAccounts)
        return false;
    if (!*hasBankAccount)
        return bankAccountType.has_value();
    return bankAccountTypeLevel5 && accountName && statementCsv;
}

// An absent name and a name that reads "null" give the same text, so the result cannot be parsed
// back into a record. The whole statement text is included, which can make the line long.
QString InfoState::toString() const {
    return QStringLiteral("InfoState(id: ") + QString::number(id) + QStringLiteral(", name: ") +
           textOrNull(name) + QStringLiteral(", accountType: ") + enumTextOrNull(accountType) +
           QStringLiteral(", hasBankAccount: ") +
           (hasBankAccount ? (*hasBankAccount ? QStringLiteral("true") : QStringLiteral("false"))
                           : QStringLiteral("null")) +
           QStringLiteral(", bankAccounts: ") + enumTextOrNull(bankAccounts) +
           QStringLiteral(", bankAccountType: ") + enumTextOrNull(bankAccountType) +
           QStringLiteral(", bankAccountTypeLevel5: ") + enumTextOrNull(bankAccountTypeLevel5) +
           QStringLiteral(", accountName: ") + textOrNull(accountName) + QStringLiteral(", statementCsv: ") +
           textOrNull(statementCsv) + u')';
}

// Every key is inserted even when its field is absent, so readers find null instead of a missing
// key.
QJsonObject InfoState::toJson() const {
    // QJsonObject sorts its keys; field order is kept by the writers that need it (toJsonText).
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), textJson(name));
    o.insert(QStringLiteral("accountType"), enumJson(accountType));
    o.insert(QStringLiteral("hasBankAccount"),
             hasBankAccount ? QJsonValue(*hasBankAccount) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("bankAccounts"), enumJson(bankAccounts));
    o.insert(QStringLiteral("bankAccountType"), enumJson(bankAccountType));
    o.insert(QStringLiteral("bankAccountTypeLevel5"), enumJson(bankAccountTypeLevel5));
    o.insert(QStringLiteral("accountName"), textJson(accountName));
    o.insert(QStringLiteral("statementCsv"), textJson(statementCsv));
    return o;
}

QVariant InfoState::nameValue() const {
    return optionalVariant(name);
}
QVariant InfoState::accountTypeName() const {
    return enumNameVariant(accountType);
}
QVariant InfoState::hasBankAccountValue() const {
    return optionalVariant(hasBankAccount);
}
QVariant InfoState::bankAccountsName() const {
    return enumNameVariant(bankAccounts);
}
QVariant InfoState::bankAccountTypeName() const {
    return enumNameVariant(bankAccountType);
}
// Goes through enumLabel, unlike the other enumeration getters: for k401Account QML reads "401K
// Account", while toJson writes the value name.
QVariant InfoState::bankAccountTypeLevel5Label() const {
    return labelVariant(bankAccountTypeLevel5);
}
QVariant InfoState::accountNameValue() const {
    return optionalVariant(accountName);
}

// Covers the same nine fields that the defaulted operator== compares, so equal records hash alike;
// a field added to the struct can be added here too. The +1 keeps an absent field apart from a
// first value: absent bankAccounts gives 0 and asset gives 1, just as hasBankAccount gives 0, 1 or
// 2 for absent, false and true.
size_t qHash(const InfoState &s, size_t seed) {
    auto opt = [](const auto &v) -> size_t { return v ? qHash(*v) + 1 : 0; };
    auto optEnum = [](const auto &v) -> size_t { return v ? size_t(*v) + 1 : 0; };
    return qHashMulti(seed, s.id, opt(s.name), optEnum(s.accountType),
                      s.hasBankAccount ? int(*s.hasBankAccount) + 1 : 0, optEnum(s.bankAccounts),
                      optEnum(s.bankAccountType), optEnum(s.bankAccountTypeLevel5), opt(s.accountName),
                      opt(s.statementCsv));
}
