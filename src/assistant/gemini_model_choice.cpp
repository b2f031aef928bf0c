#include "assistant/gemini_model_choice.h"

#include "core/store_service.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace {

const QLatin1String generateContent("generateContent");

// Splitting into whole parts keeps family tests exact: "models/gemini-2.5-pro" gives "gemini",
// "2.5", "pro", and a part like "prod" is not taken for "pro".
QStringList parts(const GeminiListedModel &model) {
    return GeminiModelRule::bareName(model.name).toLower().split(u'-', Qt::SkipEmptyParts);
}

// The first part of the name made of digits and dots ("2.5" of "gemini-2.5-pro"); null when none.
QVersionNumber versionOf(const GeminiListedModel &model) {
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)*$"));
    for (const QString &part : parts(model)) {
        // The first numeric part wins, so "gemini-1.5-pro-002" has version 1.5, not 2.
        if (number.match(part).hasMatch())
            return QVersionNumber::fromString(part);
    }
    return {};
}

bool isLatestAlias(const GeminiListedModel &model) {
    return model.name.endsWith(QLatin1String("-latest"), Qt::CaseInsensitive);
}

// Whether `a` ranks before `b` within one family's pool; `unnumberedFirst` for aliases, where a
// name without a version follows the newest model.
bool ranksBefore(const GeminiListedModel &a, const GeminiListedModel &b, bool unnumberedFirst) {
    const QVersionNumber va = versionOf(a);
    const QVersionNumber vb = versionOf(b);
    // With one version missing, "gemini-pro-latest" precedes "gemini-2.5-pro-latest" among
    // aliases, while "gemini-pro" follows "gemini-2.5-pro" in the plain pool.
    if (va.isNull() != vb.isNull())
        return va.isNull() == unnumberedFirst;
    // Versions compare number by number, so 2.10 ranks above 2.5; as text it would rank below.
    if (va != vb)
        return va > vb;
    return a.name.size() < b.name.size();
}

} // namespace

QString GeminiModelChoice::shownName() const {
    return displayName.isEmpty() ? GeminiModelRule::bareName(name) : displayName;
}

// fromStored reads these values by position, 1 to 4 after the key, so both methods must change
// together. Empty texts are stored as null and read back as empty strings.
StoredRecord GeminiModelChoice::toStored() const {
    const auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    return StoredRecord(QString::fromLatin1(CollectionLayout::assistantModelChoice().name),
                        {QVariant(qint64(0)), text(name), text(displayName), text(replacedName),
                         chosenAt.isValid() ? QVariant(chosenAt.toUTC().toString(Qt::ISODate)) : QVariant()});
}

std::optional<GeminiModelChoice> GeminiModelChoice::fromStored(const StoredRecord &record) {
    GeminiModelChoice choice;
    choice.name = GeminiModelRule::fullName(record.property(1).toString().trimmed());
    // A null or blank stored name has become just "models/" here, which the pattern refuses.
    if (!GeminiModelRule::isModelName(choice.name))
        return std::nullopt;
    choice.displayName = record.property(2).toString();
    choice.replacedName = record.property(3).toString();
    choice.chosenAt = QDateTime::fromString(record.property(4).toString(), Qt::ISODate).toUTC();
    return choice;
}

namespace GeminiModelRule {

QString fullName(const QString &name) {
    return name.startsWith(QLatin1String("models/")) ? name : QStringLiteral("models/") + name;
}

QString bareName(const QString &name) {
    return name.startsWith(QLatin1String("models/")) ? name.mid(7) : name;
}

bool isModelName(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral("^models/[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(name).hasMatch();
}

bool mayStandIn(const GeminiListedModel &model) {
    if (!model.methods.contains(generateContent) || !isModelName(fullName(model.name)))
        return false;
    const QString name = bareName(model.name).toLower();
    // These match anywhere in the name, not as whole parts: "exp" also drops "experimental".
    for (const char *word : {"preview", "exp", "image", "tts", "embedding", "live"}) {
        if (name.contains(QLatin1String(word)))
            return false;
    }
    return true;
}

std::optional<GeminiListedModel> chooseReplacement(const QList<GeminiListedModel> &models,
                                                   const QString &refused) {
    // The family outweighs the version: an older "pro" model is taken before a newer "flash" one.
    for (const QLatin1String family : {QLatin1String("pro"), QLatin1String("flash")}) {
        QList<GeminiListedModel> pool;
        for (const GeminiListedModel &model : models) {
            // The list may still name the refused model, which must not replace itself.
            if (mayStandIn(model) && fullName(model.name) != fullName(refused) &&
                parts(model).contains(family))
                pool << model;
        }
        QList<GeminiListedModel> aliases;
        for (const GeminiListedModel &model : std::as_const(pool)) {
            if (isLatestAlias(model))
                aliases << model;
        }
        const bool fromAliases = !aliases.isEmpty();
        const QList<GeminiListedModel> &candidates = fromAliases ? aliases : pool;
        if (candidates.isEmpty())
            continue;
        // The first best one, so a full tie keeps the service's order.
        GeminiListedModel best = candidates.first();
        // Given 1.5-pro, 2.5-pro and 2.5-pro-002, best moves to the second and stays, as the third
        // has the same version but a longer name.
        for (const GeminiListedModel &model : candidates) {
            if (ranksBefore(model, best, fromAliases))
                best = model;
        }
        best.name = fullName(best.name);
        return best;
    }
    return std::nullopt;
}

// Unlike mayStandIn this applies no name filter, so preview models are included.
QStringList generateContentNames(const QList<GeminiListedModel> &models) {
    QStringList names;
    for (const GeminiListedModel &model : models) {
        if (model.methods.contains(generateContent))
            names << bareName(model.name);
    }
    return names;
}

} // namespace GeminiModelRule
