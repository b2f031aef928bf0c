#include "providers/conversation/active_offer.h"

#include "app/app_container.h"
#include "providers/carousel/carousel_selection.h"
#include "providers/info_notifier.h"
#include "providers/supabase/credit_notifier.h"
#include "providers/supabase/deposit_notifier.h"

namespace {
template<class... F> struct Overloaded : F... { using F::operator()...; };

QString valueText(const OfferJsonValue &value) {
    const auto list = [](const auto &items, const auto &itemText) {
        QStringList parts;
        for (const auto &item : items)
            parts.append(itemText(item));
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    };
    return std::visit(
        Overloaded{
            [](std::nullptr_t) { return QStringLiteral("null"); },
            [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); },
            [](qint64 i) { return QString::number(i); },
            [](double d) { return realText(d); },
            [](const QString &s) { return s; },
            [&](const QStringList &texts) { return list(texts, [](const QString &s) { return s; }); },
            [&](const QList<SupabaseCreditRewardRate> &rates) {
                return list(rates, [](const SupabaseCreditRewardRate &r) { return r.toString(); });
            },
        },
        value);
}

template<class Offer> OfferForAssistant forAssistant(const Offer &offer) {
    return OfferForAssistant{offer.id, offerTextForm(offer.toJson())};
}
} // namespace

QString offerTextForm(const OfferJson &json) {
    QStringList members;
    for (const OfferJsonMember &member : json)
        members.append(member.key + QStringLiteral(": ") + valueText(member.value));
    return u'{' + members.join(QStringLiteral(", ")) + u'}';
}

std::optional<OfferForAssistant> activeOfferForAssistant(AppContainer &container) {
    if (container.infoProvider()->state().bankAccounts == BankAccounts::asset) {
        const auto offer = selectedOffer(container.depositProvider()->state(),
                                         container.selectedDepositOfferIndex()->value());
        return offer ? std::optional(forAssistant(*offer)) : std::nullopt;
    }
    const auto offer =
        selectedOffer(container.creditProvider()->state(), container.selectedCreditsOfferIndex()->value());
    return offer ? std::optional(forAssistant(*offer)) : std::nullopt;
}
