/*
 * Supplies the built-in model data: a list of models as JSON objects and a list of names treated
 * as retired. A compile-time table holds one row per model, and defaultModels() expands it on
 * first use, with methodList() turning each row's method group into the array of names a client
 * sees. The retired names are kept apart from the table, and bareName() brings a name with the
 * "models/" prefix into the form that list uses.
 */
#include "model_catalogue.h"

#include <QJsonObject>

namespace {

// Each value stands for a whole set of method names, which keeps a row down to plain constants. A
// new value also needs a case in methodList(), or its models would list no methods at all.
enum class Methods {
    // The smallest group that contains generateContent, the method a model must list for a
    // generate call to be served.
    Generate,
    // Everything in Generate plus cached content and batch generation.
    GenerateCached,
    Embed,
    // Like Embed, with the asynchronous batch method added.
    EmbedBatch,
    // Uses the older embedText name and has no countTokens, so it can't be merged with Embed.
    LegacyEmbed,
    Answer,
    Predict,
    PredictLong,
    // Lists bidiGenerateContent but not generateContent, so these models appear in the list while
    // an ordinary generate call to them is refused.
    Live
};

// Expands a group into the JSON array for supportedGenerationMethods. The order written here is
// the order in the reply. There is no default case, so a compiler can warn when an enumerator is
// left out.
QJsonArray methodList(Methods methods) {
    switch (methods) {
    case Methods::Generate:
        return {QStringLiteral("generateContent"), QStringLiteral("countTokens")};
    case Methods::GenerateCached:
        return {QStringLiteral("generateContent"), QStringLiteral("countTokens"),
                QStringLiteral("createCachedContent"), QStringLiteral("batchGenerateContent")};
    case Methods::Embed:
        return {QStringLiteral("embedContent"), QStringLiteral("countTextTokens"),
                QStringLiteral("countTokens")};
    case Methods::EmbedBatch:
        return {QStringLiteral("embedContent"), QStringLiteral("countTextTokens"),
                QStringLiteral("countTokens"), QStringLiteral("asyncBatchEmbedContent")};
    case Methods::LegacyEmbed:
        return {QStringLiteral("embedText"), QStringLiteral("countTextTokens")};
    case Methods::Answer:
        return {QStringLiteral("generateAnswer")};
    case Methods::Predict:
        return {QStringLiteral("predict")};
    case Methods::PredictLong:
        return {QStringLiteral("predictLongRunning")};
    case Methods::Live:
        return {QStringLiteral("countTokens"), QStringLiteral("bidiGenerateContent")};
    }
    // Reached only by a value outside the enumerators; the result is then an empty array.
    return {};
}

// One model as plain pointers and integers, which is what allows the table to be constexpr. The
// values are converted to Qt types only when the JSON is built.
struct Row {
    // Stored without "models/", which defaultModels() adds. This is the field that identifies a
    // model, and it must stay ASCII because it is read as Latin-1.
    const char *name;
    // Free text that shouldn't be parsed or compared as a number: some rows hold "001" or "2.0",
    // others a phrase such as "Gemini Pro Latest".
    const char *version;
    // Not unique, as two rows share "Nano Banana", so it can't serve as a key. It also fills the
    // description.
    const char *displayName;
    // Token limit for the prompt, from 480 to 1048576 in this table.
    int input;
    // Token limit for the answer. The embedding rows have 1 here.
    int output;
    Methods methods;
};

// In the service's order. Most models list generateContent and countTokens only.
constexpr Row rows[] = {
    {"embedding-gecko-001", "001", "Embedding Gecko", 1024, 1, Methods::LegacyEmbed},
    {"gemini-2.5-pro-preview-03-25", "2.5-preview-03-25", "Gemini 2.5 Pro Preview 03-25", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.5-flash-preview-05-20", "2.5-preview-05-20", "Gemini 2.5 Flash Preview 05-20", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.5-flash", "001", "Gemini 2.5 Flash", 1048576, 65536, Methods::GenerateCached},
    {"gemini-2.5-flash-lite-preview-06-17", "2.5-flash-lite-preview-06-17",
     "Gemini 2.5 Flash-Lite Preview 06-17", 1048576, 65536, Methods::Generate},
    {"gemini-2.5-pro-preview-05-06", "2.5-preview-05-06", "Gemini 2.5 Pro Preview 05-06", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.5-pro-preview-06-05", "2.5-preview-06-05", "Gemini 2.5 Pro Preview", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.5-pro", "2.5", "Gemini 2.5 Pro", 1048576, 65536, Methods::GenerateCached},
    {"gemini-2.0-flash-exp", "2.0", "Gemini 2.0 Flash Experimental", 1048576, 8192, Methods::Generate},
    {"gemini-2.0-flash", "2.0", "Gemini 2.0 Flash", 1048576, 8192, Methods::GenerateCached},
    {"gemini-2.0-flash-001", "2.0", "Gemini 2.0 Flash 001", 1048576, 8192, Methods::GenerateCached},
    {"gemini-2.0-flash-exp-image-generation", "2.0", "Gemini 2.0 Flash (Image Generation) Experimental",
     1048576, 8192, Methods::Generate},
    {"gemini-2.0-flash-lite-001", "2.0", "Gemini 2.0 Flash-Lite 001", 1048576, 8192, Methods::Generate},
    {"gemini-2.0-flash-lite", "2.0", "Gemini 2.0 Flash-Lite", 1048576, 8192, Methods::Generate},
    {"gemini-2.0-flash-preview-image-generation", "2.0", "Gemini 2.0 Flash Preview Image Generation", 32768,
     8192, Methods::Generate},
    {"gemini-2.0-flash-lite-preview-02-05", "preview-02-05", "Gemini 2.0 Flash-Lite Preview 02-05", 1048576,
     8192, Methods::Generate},
    {"gemini-2.0-flash-lite-preview", "preview-02-05", "Gemini 2.0 Flash-Lite Preview", 1048576, 8192,
     Methods::Generate},
    {"gemini-2.0-pro-exp", "2.5-exp-03-25", "Gemini 2.0 Pro Experimental", 1048576, 65536, Methods::Generate},
    {"gemini-2.0-pro-exp-02-05", "2.5-exp-03-25", "Gemini 2.0 Pro Experimental 02-05", 1048576, 65536,
     Methods::Generate},
    {"gemini-exp-1206", "2.5-exp-03-25", "Gemini Experimental 1206", 1048576, 65536, Methods::Generate},
    {"gemini-2.0-flash-thinking-exp-01-21", "2.5-preview-05-20", "Gemini 2.5 Flash Preview 05-20", 1048576,
     65536, Methods::Generate},
    {"gemini-2.0-flash-thinking-exp", "2.5-preview-05-20", "Gemini 2.5 Flash Preview 05-20", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.0-flash-thinking-exp-1219", "2.5-preview-05-20", "Gemini 2.5 Flash Preview 05-20", 1048576,
     65536, Methods::Generate},
    {"gemini-2.5-flash-preview-tts", "gemini-2.5-flash-exp-tts-2025-05-19", "Gemini 2.5 Flash Preview TTS",
     8192, 16384, Methods::Generate},
    {"gemini-2.5-pro-preview-tts", "gemini-2.5-pro-preview-tts-2025-05-19", "Gemini 2.5 Pro Preview TTS",
     8192, 16384, Methods::Generate},
    {"learnlm-2.0-flash-experimental", "2.0", "LearnLM 2.0 Flash Experimental", 1048576, 32768,
     Methods::Generate},
    {"gemma-3-1b-it", "001", "Gemma 3 1B", 32768, 8192, Methods::Generate},
    {"gemma-3-4b-it", "001", "Gemma 3 4B", 32768, 8192, Methods::Generate},
    {"gemma-3-12b-it", "001", "Gemma 3 12B", 32768, 8192, Methods::Generate},
    {"gemma-3-27b-it", "001", "Gemma 3 27B", 131072, 8192, Methods::Generate},
    {"gemma-3n-e4b-it", "001", "Gemma 3n E4B", 8192, 2048, Methods::Generate},
    {"gemma-3n-e2b-it", "001", "Gemma 3n E2B", 8192, 2048, Methods::Generate},
    {"gemini-flash-latest", "Gemini Flash Latest", "Gemini Flash Latest", 1048576, 65536, Methods::Generate},
    {"gemini-flash-lite-latest", "Gemini Flash-Lite Latest", "Gemini Flash-Lite Latest", 1048576, 65536,
     Methods::Generate},
    {"gemini-pro-latest", "Gemini Pro Latest", "Gemini Pro Latest", 1048576, 65536, Methods::Generate},
    {"gemini-2.5-flash-lite", "001", "Gemini 2.5 Flash-Lite", 1048576, 65536, Methods::GenerateCached},
    {"gemini-2.5-flash-image-preview", "2.0", "Nano Banana", 32768, 32768, Methods::Generate},
    {"gemini-2.5-flash-image", "2.0", "Nano Banana", 32768, 32768, Methods::Generate},
    {"gemini-2.5-flash-preview-09-2025", "Gemini 2.5 Flash Preview 09-2025",
     "Gemini 2.5 Flash Preview Sep 2025", 1048576, 65536, Methods::Generate},
    {"gemini-2.5-flash-lite-preview-09-2025", "2.5-flash-lite-preview-09-2025",
     "Gemini 2.5 Flash-Lite Preview Sep 2025", 1048576, 65536, Methods::Generate},
    {"gemini-robotics-er-1.5-preview", "1.5-preview", "Gemini Robotics-ER 1.5 Preview", 1048576, 65536,
     Methods::Generate},
    {"gemini-2.5-computer-use-preview-10-2025", "Gemini 2.5 Computer Use Preview 10-2025",
     "Gemini 2.5 Computer Use Preview 10-2025", 131072, 65536, Methods::Generate},
    {"embedding-001", "001", "Embedding 001", 2048, 1, Methods::Embed},
    {"text-embedding-004", "004", "Text Embedding 004", 2048, 1, Methods::Embed},
    {"gemini-embedding-exp-03-07", "exp-03-07", "Gemini Embedding Experimental 03-07", 8192, 1,
     Methods::Embed},
    {"gemini-embedding-exp", "exp-03-07", "Gemini Embedding Experimental", 8192, 1, Methods::Embed},
    {"gemini-embedding-001", "001", "Gemini Embedding 001", 2048, 1, Methods::EmbedBatch},
    {"aqa", "001", "Model that performs Attributed Question Answering.", 7168, 1024, Methods::Answer},
    {"imagen-3.0-generate-002", "002", "Imagen 3.0", 480, 8192, Methods::Predict},
    {"imagen-4.0-generate-preview-06-06", "01", "Imagen 4 (Preview)", 480, 8192, Methods::Predict},
    {"imagen-4.0-ultra-generate-preview-06-06", "01", "Imagen 4 Ultra (Preview)", 480, 8192,
     Methods::Predict},
    {"imagen-4.0-generate-001", "001", "Imagen 4", 480, 8192, Methods::Predict},
    {"veo-2.0-generate-001", "2.0", "Veo 2", 480, 8192, Methods::PredictLong},
    {"veo-3.0-generate-preview", "3.0", "Veo 3", 480, 8192, Methods::PredictLong},
    {"gemini-2.5-flash-native-audio-latest", "Gemini 2.5 Flash Native Audio Latest",
     "Gemini 2.5 Flash Native Audio Latest", 131072, 8192, Methods::Live},
    {"gemini-2.0-flash-live-001", "001", "Gemini 2.0 Flash 001", 131072, 8192, Methods::Live},
    {"gemini-live-2.5-flash-preview", "001", "Gemini Live 2.5 Flash Preview", 1048576, 8192, Methods::Live},
};

} // namespace

namespace ModelCatalogue {

// The array is built on the first call and kept until the program ends, so callers may hold the
// reference. Initialisation of a local static happens once, even with several threads. As an
// example, the gemini-2.5-flash row becomes an object named "models/gemini-2.5-flash" with version
// "001", limits 1048576 and 65536, and the four methods of GenerateCached.
const QJsonArray &defaultModels() {
    static const QJsonArray models = [] {
        QJsonArray out;
        // Appending in table order keeps the order of the rows in the JSON array, so moving a row
        // changes what clients see.
        for (const Row &row : rows) {
            const QString displayName = QString::fromUtf8(row.displayName);
            // QJsonObject sorts its keys, so the order of the members below has no effect on the
            // output; only the order of the objects counts.
            out.append(QJsonObject{
                {QStringLiteral("name"), QStringLiteral("models/") + QLatin1String(row.name)},
                {QStringLiteral("version"), QString::fromUtf8(row.version)},
                {QStringLiteral("displayName"), displayName},
                {QStringLiteral("description"), displayName},
                {QStringLiteral("inputTokenLimit"), row.input},
                {QStringLiteral("outputTokenLimit"), row.output},
                {QStringLiteral("supportedGenerationMethods"), methodList(row.methods)},
            });
        }
        // The lambda is called on the spot, which lets the finished array initialise a const
        // object.
        return out;
    }();
    return models;
}

// Names without the "models/" prefix, built once and shared like the model array. None of them
// appears in the table above. They need an exact comparison: "gemini-pro" is retired while
// "gemini-pro-latest" is a listed model, so matching by prefix would refuse a model that is
// offered.
const QStringList &defaultRetiredModels() {
    static const QStringList names{
        QStringLiteral("gemini-1.5-pro-latest"),
        QStringLiteral("gemini-1.5-pro"),
        QStringLiteral("gemini-1.5-pro-001"),
        QStringLiteral("gemini-1.5-pro-002"),
        QStringLiteral("gemini-1.5-flash-latest"),
        QStringLiteral("gemini-1.5-flash"),
        QStringLiteral("gemini-1.5-flash-001"),
        QStringLiteral("gemini-1.5-flash-002"),
        QStringLiteral("gemini-1.5-flash-8b"),
        QStringLiteral("gemini-1.5-flash-8b-latest"),
        QStringLiteral("gemini-1.5-flash-8b-001"),
        QStringLiteral("gemini-1.0-pro"),
        QStringLiteral("gemini-1.0-pro-latest"),
        QStringLiteral("gemini-1.0-pro-001"),
        QStringLiteral("gemini-1.0-pro-vision-latest"),
        QStringLiteral("gemini-pro"),
        QStringLiteral("gemini-pro-vision"),
    };
    return names;
}

// Removes one leading "models/", which is 7 characters long, so "models/gemini-pro" gives
// "gemini-pro" and a name without the prefix comes back unchanged. The match is case-sensitive,
// and "models/" alone gives an empty string, which callers have to expect.
QString bareName(const QString &name) {
    return name.startsWith(u"models/") ? name.mid(7) : name;
}

} // namespace ModelCatalogue
