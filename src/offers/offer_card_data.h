#pragma once

#include <QString>

struct SupabaseDeposit;
struct SupabaseCredit;

// What an offer card shows, composed once per offer: the texts of its fields, its logo's image
// source and the link it opens. A list model has one role per member.
struct OfferCardData {
    // Identity of the offer (its row id).
    QString id;
    // One-line title.
    QString title;
    // Second line.
    QString subtitle;
    // The ranking figure at the end of the row ("4.3%", "$350").
    QString figureText;
    // "image://offerlogo/..." source of the logo; decoded once per distinct logo text.
    QString logoSource;
    // The link the card opens after confirmation, as the backend gave it.
    QString link;
    // Full name of the offer, for the card's tooltip.
    QString tooltip;

    [[nodiscard]] bool operator==(const OfferCardData &) const = default;
};

// Equal texts, checked first by their shared data: rows copied from one another share their
// strings, so comparing a long list with the one it was copied from costs no text comparison.
[[nodiscard]] inline bool sameText(const QString &a, const QString &b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}
// The same offer shown the same way.
[[nodiscard]] inline bool sameCard(const OfferCardData &a, const OfferCardData &b) {
    return sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.subtitle, b.subtitle) &&
           sameText(a.figureText, b.figureText) && sameText(a.logoSource, b.logoSource) &&
           sameText(a.link, b.link) && sameText(a.tooltip, b.tooltip);
}

// A deposit card: the title is the offer name up to its first "- " (trimmed), the subtitle the
// bank, the figure the yield with one decimal (0.0% without one), the link the website.
[[nodiscard]] OfferCardData offerCardData(const SupabaseDeposit &deposit);
// A credit-card card: the name, the intro bonus, the estimated earning in whole dollars, the
// link.
[[nodiscard]] OfferCardData offerCardData(const SupabaseCredit &credit);

// `offerName` up to the first "- " (hyphen and blank), trimmed; the whole name without one.
[[nodiscard]] QString depositCardTitle(const QString &offerName);
