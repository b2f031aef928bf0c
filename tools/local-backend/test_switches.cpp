/*
 * Reads test settings from JSON into the switches and writes them back out. Merging walks the keys
 * of the incoming object and passes each value to a small typed reader, which returns false on a
 * wrong type or range. All results land in a working copy that replaces the live switches only
 * after the last key has passed, so a reader may leave a partial result there when it fails.
 * Writing uses the same key names as merging, with null for a setting that has no value.
 */
#include "test_switches.h"

#include "model_catalogue.h"

#include <QJsonValue>
#include <QStringList>

namespace {

// Exact, case-sensitive values accepted for geminiMode.
const QStringList geminiModes{
    QStringLiteral("normal"),    QStringLiteral("http400"), QStringLiteral("http403"),
    QStringLiteral("http429"),   QStringLiteral("http500"), QStringLiteral("http503"),
    QStringLiteral("blocked"),   QStringLiteral("safety"),  QStringLiteral("recitation"),
    QStringLiteral("malformed"), QStringLiteral("drop"),    QStringLiteral("stall"),
};

// A subset of geminiModes: listings do not accept "blocked", "safety", "recitation", "malformed"
// or "stall".
const QStringList listModes{
    QStringLiteral("normal"),  QStringLiteral("http400"), QStringLiteral("http403"),
    QStringLiteral("http429"), QStringLiteral("http500"), QStringLiteral("http503"),
    QStringLiteral("drop"),
};

// A list of model names; a leading "models/" is dropped.
bool readNames(const QJsonValue &v, QStringList *out) {
    if (!v.isArray())
        return false;
    // Collected locally so that a bad item halfway through leaves the caller's list untouched. An
    // empty array is valid and gives an empty list.
    QStringList names;
    for (const QJsonValue item : v.toArray()) {
        if (!item.isString() || item.toString().isEmpty())
            return false;
        names << ModelCatalogue::bareName(item.toString());
    }
    *out = names;
    return true;
}

// null (the built-in list) or an array of model objects, each with a "name" starting "models/"
// and, when given, a text "displayName" and a list of texts "supportedGenerationMethods".
bool readModels(const QJsonValue &v, std::optional<QJsonArray> *out) {
    if (v.isNull()) {
        // No value is different from an empty array: null selects the built-in list, while [] is
        // stored as a list with no models.
        out->reset();
        return true;
    }
    if (!v.isArray())
        return false;
    for (const QJsonValue item : v.toArray()) {
        const QJsonObject model = item.toObject();
        // A missing or non-text name reads as an empty string here, so the prefix test refuses it
        // too.
        if (!item.isObject() || !model.value(QStringLiteral("name")).toString().startsWith(u"models/"))
            return false;
        if (model.contains(QStringLiteral("displayName")) &&
            !model.value(QStringLiteral("displayName")).isString())
            return false;
        // When the key is absent this is undefined and toArray() gives an empty array, so the loop
        // below does nothing. An explicit null counts as present and is refused, as it is for
        // displayName.
        const QJsonValue methods = model.value(QStringLiteral("supportedGenerationMethods"));
        if (model.contains(QStringLiteral("supportedGenerationMethods")) && !methods.isArray())
            return false;
        for (const QJsonValue method : methods.toArray()) {
            if (!method.isString())
                return false;
        }
    }
    *out = v.toArray();
    return true;
}

// Accepts whole numbers from min to 86,400,000, which fits an int. Callers that need a lower
// ceiling compare the stored result afterwards, so out may already hold a number the caller then
// refuses.
bool readInt(const QJsonValue &v, int min, int *out) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The round trip through qint64 detects fractions: 2.5 becomes 2, differs from the original
    // and is refused, while 2.0 passes.
    if (d != static_cast<double>(static_cast<qint64>(d)) || d < min || d > 86'400'000)
        return false;
    *out = static_cast<int>(d);
    return true;
}

// The type is checked first because toBool() turns any non-boolean, such as 1 or "true", into
// false without complaint.
bool readBool(const QJsonValue &v, bool *out) {
    if (!v.isBool())
        return false;
    *out = v.toBool();
    return true;
}

// An empty string is accepted; callers that need text check for it themselves.
bool readString(const QJsonValue &v, QString *out) {
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

// A text out of a fixed set of choices.
bool readChoice(const QJsonValue &v, const QStringList &choices, QString *out) {
    if (!v.isString() || !choices.contains(v.toString()))
        return false;
    *out = v.toString();
    return true;
}

// Sets its own error text, naming the nested key, and changes out only on success.
bool readRestError(const QJsonValue &v, RestErrorSwitch *out, QString *error) {
    if (v.isNull()) {
        *out = RestErrorSwitch();
        return true;
    }
    if (!v.isObject()) {
        *error = QStringLiteral("restError must be an object or null");
        return false;
    }
    const QJsonObject o = v.toObject();
    // Starts from the defaults, not from the error currently set, so omitted fields do not carry
    // over: {"table": "x"} sent after a status of 404 gives status 500 and times -1.
    RestErrorSwitch r;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        bool ok = true;
        if (key == u"table")
            ok = readString(*it, &r.table);
        else if (key == u"status")
            ok = readInt(*it, 100, &r.status) && r.status <= 599;
        else if (key == u"code")
            ok = readString(*it, &r.code);
        else if (key == u"message")
            ok = readString(*it, &r.message);
        else if (key == u"times")
            ok = readInt(*it, -1, &r.times);
        else {
            *error = QStringLiteral("unknown restError key: %1").arg(key);
            return false;
        }
        if (!ok) {
            *error = QStringLiteral("bad value for restError.%1").arg(key);
            return false;
        }
    }
    // Checked after the loop so that a missing table and an empty one are both caught. An empty
    // table would otherwise mean that no error is injected.
    if (r.table.isEmpty()) {
        *error = QStringLiteral("restError needs a table (a name or \"*\")");
        return false;
    }
    if (r.times == 0) {
        *out = RestErrorSwitch(); // an error for zero reads is no error
        return true;
    }
    // Fills in the code whether it was omitted or sent as an empty string; the message is treated
    // the same way.
    if (r.code.isEmpty())
        r.code = QStringLiteral("XX000");
    if (r.message.isEmpty())
        r.message = QStringLiteral("injected error");
    *out = r;
    return true;
}

} // namespace

// Only the retired models need setting here; the other defaults come from the member initialisers.
// A reset in merge relies on this constructor to restore them all.
TestSwitches::TestSwitches()
    : geminiRetiredModels(ModelCatalogue::defaultRetiredModels()) {}

QJsonObject TestSwitches::toJson() const {
    // A default QJsonValue is null, which is what restError shows when no table is set.
    QJsonValue restErrorJson;
    if (!restError.table.isEmpty()) {
        restErrorJson = QJsonObject{{QStringLiteral("table"), restError.table},
                                    {QStringLiteral("status"), restError.status},
                                    {QStringLiteral("code"), restError.code},
                                    {QStringLiteral("message"), restError.message},
                                    {QStringLiteral("times"), restError.times}};
    }
    return QJsonObject{
        {QStringLiteral("rejectSignIn"), rejectSignIn},
        {QStringLiteral("rejectRefresh"), rejectRefresh},
        {QStringLiteral("tokenLifetimeSeconds"), tokenLifetimeSeconds},
        {QStringLiteral("authDelayMs"), authDelayMs},
        {QStringLiteral("restDelayMs"), restDelayMs},
        {QStringLiteral("tieOrder"), tieOrder},
        {QStringLiteral("restError"), restErrorJson},
        {QStringLiteral("geminiMode"), geminiMode},
        {QStringLiteral("geminiChunkDelayMs"), geminiChunkDelayMs},
        {QStringLiteral("geminiChunks"), geminiChunks},
        {QStringLiteral("geminiStallMs"), geminiStallMs},
        {QStringLiteral("geminiLineEnding"), geminiLineEnding},
        {QStringLiteral("geminiReply"), geminiReply.isEmpty() ? QJsonValue() : QJsonValue(geminiReply)},
        {QStringLiteral("geminiRetiredModels"), QJsonArray::fromStringList(geminiRetiredModels)},
        {QStringLiteral("geminiModels"), geminiModels ? QJsonValue(*geminiModels) : QJsonValue()},
        {QStringLiteral("geminiModelsPageSize"), geminiModelsPageSize},
        {QStringLiteral("geminiListMode"), geminiListMode},
    };
}

bool TestSwitches::merge(const QJsonObject &changes, QString *error) {
    // Reset is looked up before the loop so that its place among the keys does not matter:
    // {"authDelayMs": 50, "reset": true} gives the defaults with a delay of 50. A reset that is
    // not a boolean reads as false here and is refused in the loop.
    TestSwitches next = changes.value(QStringLiteral("reset")).toBool() ? TestSwitches() : *this;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString key = it.key();
        const QJsonValue v = *it;
        bool ok = true;
        if (key == u"reset")
            ok = v.isBool();
        else if (key == u"rejectSignIn")
            ok = readBool(v, &next.rejectSignIn);
        else if (key == u"rejectRefresh")
            ok = readBool(v, &next.rejectRefresh);
        else if (key == u"tokenLifetimeSeconds")
            ok = readInt(v, 0, &next.tokenLifetimeSeconds);
        else if (key == u"authDelayMs")
            ok = readInt(v, 0, &next.authDelayMs);
        else if (key == u"restDelayMs")
            ok = readInt(v, 0, &next.restDelayMs);
        else if (key == u"tieOrder")
            ok = readChoice(v, {QStringLiteral("shuffled"), QStringLiteral("stable")}, &next.tieOrder);
        else if (key == u"restError") {
            // Returns directly because the reader has already filled in error; falling through
            // would replace its detailed message with the general one.
            if (!readRestError(v, &next.restError, error))
                return false;
        } else if (key == u"geminiMode")
            ok = readChoice(v, geminiModes, &next.geminiMode);
        else if (key == u"geminiChunkDelayMs")
            ok = readInt(v, 0, &next.geminiChunkDelayMs);
        else if (key == u"geminiChunks")
            ok = readInt(v, 1, &next.geminiChunks);
        else if (key == u"geminiStallMs")
            ok = readInt(v, 0, &next.geminiStallMs);
        else if (key == u"geminiLineEnding")
            ok = readChoice(v, {QStringLiteral("crlf"), QStringLiteral("lf")}, &next.geminiLineEnding);
        else if (key == u"geminiReply") {
            // Cleared first so that null leaves the reply empty, the state toJson writes as null.
            next.geminiReply.clear();
            ok = v.isNull() || readString(v, &next.geminiReply);
        } else if (key == u"geminiRetiredModels")
            ok = readNames(v, &next.geminiRetiredModels);
        else if (key == u"geminiModels")
            ok = readModels(v, &next.geminiModels);
        else if (key == u"geminiModelsPageSize")
            ok = readInt(v, 1, &next.geminiModelsPageSize) && next.geminiModelsPageSize <= 1000;
        else if (key == u"geminiListMode")
            ok = readChoice(v, listModes, &next.geminiListMode);
        else {
            *error = QStringLiteral("unknown setting: %1").arg(key);
            return false;
        }
        // Values stored before their upper limit was checked are dropped here with the copy: a
        // geminiModelsPageSize of 1001 reaches next but not the live switches.
        if (!ok) {
            *error = QStringLiteral("bad value for %1").arg(key);
            return false;
        }
    }
    *this = next;
    return true;
}
