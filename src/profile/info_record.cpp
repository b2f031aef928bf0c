/*
 * Maps the profile record to and from its stored form, a list of values addressed by property
 * number. Writing and reading must agree on those numbers, and both treat a missing value as an
 * absent field. Enumerations pass through their labels, so reordering the values of an enum leaves
 * stored records readable.
 */
#include "profile/info_record.h"

#include "core/logging.h"

#include <QSet>

namespace {

template<class T> QVariant optionalVariant(const std::optional<T> &v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

template<class E> QVariant labelVariant(const std::optional<E> &v) {
    return v ? QVariant(enumLabel(*v)) : QVariant();
}

std::optional<QString> readText(const QVariant &v) {
    return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A label this version does not know reads as absent. It is logged once per property, so a
// profile that falls back to onboarding because of it leaves a trace.
template<class E> std::optional<E> readLabel(const StoredRecord &record, int number) {
    const QVariant v = record.property(number);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const auto value = enumFromLabel<E>(v.toString());
    // The set is static inside a template, so each enumeration type has its own; the collection
    // and property name form the key.
    if (!value) {
        static QSet<QString> logged;
        const QString property = CollectionLayout::infoState().properties[size_t(number)].name;
        const QString where = record.collection() + u'.' + property;
        if (!logged.contains(where)) {
            logged.insert(where);
            qCWarning(lcStore).noquote() << "stored" << where << "holds a label this version does not know ("
                                         << v.toString() << "); it reads as absent";
        }
    }
    return value;
}

} // namespace

// A value's position in this list is its property number: name is 1 and statementCsv is 8. Moving
// an entry would make infoStateFromStored read it into another field.
StoredRecord infoStateToStored(const InfoState &s) {
    return StoredRecord(QStringLiteral("InfoState"),
                        {QVariant(s.id), optionalVariant(s.name), labelVariant(s.accountType),
                         optionalVariant(s.hasBankAccount), labelVariant(s.bankAccounts),
                         labelVariant(s.bankAccountType), labelVariant(s.bankAccountTypeLevel5),
                         optionalVariant(s.accountName), optionalVariant(s.statementCsv)});
}

InfoState infoStateFromStored(const StoredRecord &record) {
    InfoState s;
    // The id comes from the record's key, not from property 0.
    s.id = record.key();
    s.name = readText(record.property(1));
    s.accountType = readLabel<SupabaseCustomerType>(record, 2);
    const QVariant has = record.property(3);
    // Without the presence check toBool would turn a missing answer into false, and isFilled would
    // then take the branch for users without a bank account.
    s.hasBankAccount = has.isValid() && !has.isNull() ? std::optional<bool>(has.toBool()) : std::nullopt;
    s.bankAccounts = readLabel<BankAccounts>(record, 4);
    s.bankAccountType = readLabel<BankAccountType>(record, 5);
    s.bankAccountTypeLevel5 = readLabel<BankAccountTypeLevel5>(record, 6);
    s.accountName = readText(record.property(7));
    s.statementCsv = readText(record.property(8));
    return s;
}
