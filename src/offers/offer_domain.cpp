/*
 * Stores the getters of a domain's parts and has QML obtain both singletons from SingletonSource
 * instead of constructing them itself.
 */
#include "offers/offer_domain.h"

#include "core/singleton_source.h"

OfferDomain::OfferDomain(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {}

DepositDomain *DepositDomain::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<DepositDomain>::forQml();
}

CreditDomain *CreditDomain::create(QQmlEngine *, QJSEngine *) {
    return SingletonSource<CreditDomain>::forQml();
}
