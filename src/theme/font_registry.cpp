/*
 * Loads the bundled fonts into Qt's font database, decides which family names text should ask for,
 * and looks up icon code points in a fixed table. The loading runs once per process, behind a
 * function-local static, and needs the GUI application to exist first. Family names and icon
 * lookups are static and hold no state in the object, so they work without an instance. An icon
 * name goes through iconGlyph to a table entry, and icon turns that entry into a one-character
 * string.
 */
#include "theme/font_registry.h"

#include "core/logging.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace {

// Icons the screens use, by their Material Icons ligature name. The font has no outlined gear,
// so "settings_outline" is the filled gear drawn as an outline.
const QHash<QString, IconGlyph> &iconTable() {
    // Built on first use and shared from then on. An outlined variant can reuse another entry's
    // code point, in which case only the flag tells the two apart.
    static const QHash<QString, IconGlyph> table{
        {QStringLiteral("sort"), {0xe164}},
        {QStringLiteral("lightbulb"), {0xe0f0}},
        {QStringLiteral("lightbulb_outline"), {0xe90f}},
        {QStringLiteral("settings"), {0xe8b8}},
        {QStringLiteral("settings_outline"), {0xe8b8, true}},
        {QStringLiteral("arrow_back"), {0xe5c4}},
        {QStringLiteral("arrow_back_ios_new"), {0xe2ea}},
        {QStringLiteral("send"), {0xe163}},
        {QStringLiteral("stop"), {0xe047}},
        {QStringLiteral("content_copy"), {0xe14d}},
        {QStringLiteral("arrow_downward"), {0xe5db}},
        {QStringLiteral("arrow_upward"), {0xe5d8}},
        {QStringLiteral("person"), {0xe7fd}},
        {QStringLiteral("person_outline"), {0xe7ff}},
        {QStringLiteral("edit"), {0xe3c9}},
        {QStringLiteral("palette"), {0xe40a}},
        {QStringLiteral("table_chart"), {0xe265}},
        {QStringLiteral("visibility"), {0xe8f4}},
        {QStringLiteral("chevron_right"), {0xe5cc}},
        {QStringLiteral("content_copy"), {0xe14d}},
        {QStringLiteral("error_outline"), {0xe001}},
        {QStringLiteral("broken_image"), {0xe3ad}},
        {QStringLiteral("open_in_new"), {0xe89e}},
        {QStringLiteral("refresh"), {0xe5d5}},
        {QStringLiteral("smart_toy"), {0xf06c}},
        {QStringLiteral("auto_awesome"), {0xe65f}},
        {QStringLiteral("close"), {0xe5cd}},
        {QStringLiteral("check"), {0xe5ca}},
        {QStringLiteral("expand_more"), {0xe5cf}},
        {QStringLiteral("add_comment"), {0xe266}},
        {QStringLiteral("delete"), {0xe872}},
        {QStringLiteral("download"), {0xf090}},
        {QStringLiteral("forum"), {0xe0bf}},
        {QStringLiteral("keyboard_arrow_down"), {0xe313}},
        {QStringLiteral("keyboard_arrow_up"), {0xe316}},
        {QStringLiteral("local_offer"), {0xe54e}},
        {QStringLiteral("pause"), {0xe034}},
        {QStringLiteral("search"), {0xe8b6}},
    };
    return table;
}

const QStringList &bundledFiles() {
    static const QStringList files{
        QStringLiteral(":/Quorvane/fonts/MaterialIcons-Regular.ttf"),
        QStringLiteral(":/Quorvane/fonts/Comfortaa-Regular.ttf"),
        QStringLiteral(":/Quorvane/fonts/Comfortaa-Bold.ttf"),
        QStringLiteral(":/Quorvane/fonts/Jura-Regular.otf"),
        QStringLiteral(":/Quorvane/fonts/Jura-Medium.otf"),
        QStringLiteral(":/Quorvane/fonts/Jura-SemiBold.otf"),
        QStringLiteral(":/Quorvane/fonts/Jura-Bold.otf"),
    };
    return files;
}

// Where Debian's fonts-noto-color-emoji puts the font, for hosts whose font configuration does
// not list it.
const QString kNotoEmojiFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");

} // namespace

FontRegistry::FontRegistry(QObject *parent)
    : QObject(parent) {
    // The result is dropped here; a font that fails to load shows up in the log only.
    registerFonts();
}

QString FontRegistry::iconFamily() {
    return QStringLiteral("Material Icons");
}

QString FontRegistry::alphapipeFamily() {
    return QStringLiteral("BC Alphapipe");
}

QString FontRegistry::genosFamily() {
    return QStringLiteral("Genos");
}

// The installed families are read on every call, so the answer depends on whether registerFonts
// has already added the Noto file. Noto is preferred even on hosts that have an emoji font of
// their own.
QString FontRegistry::emojiFamily() {
    static const QString noto = QStringLiteral("Noto Color Emoji");
    const QStringList families = QFontDatabase::families();
    if (families.contains(noto))
        return noto;
    for (const QString &host : {QStringLiteral("Segoe UI Emoji"), QStringLiteral("Apple Color Emoji")}) {
        if (families.contains(host))
            return host;
    }
    // With no emoji font found, the Noto name is still returned, so callers never get an empty
    // family.
    return noto;
}

bool FontRegistry::registerFonts() {
    // This check has to stay ahead of the static below. A call made too early then returns false
    // without using up the one run, and a later call can still load the fonts.
    if (!qGuiApp) {
        qCWarning(lcUi) << "fonts can only be registered once the GUI application exists";
        return false;
    }
    // The initialiser runs once and its result is kept, so later calls return the first outcome
    // and a failed load is not tried again.
    static const bool allLoaded = [] {
        bool ok = true;
        for (const QString &file : bundledFiles()) {
            // addApplicationFont returns -1 on failure. The loop goes on after that, so one bad
            // file does not cost the other fonts.
            if (QFontDatabase::addApplicationFont(file) < 0) {
                qCWarning(lcUi).noquote() << "bundled font could not be loaded:" << file;
                ok = false;
            }
        }
        // The keys come from the same functions that callers use for the family name, so a request
        // and its substitution cannot drift apart.
        QFont::insertSubstitution(alphapipeFamily(), QStringLiteral("Comfortaa"));
        QFont::insertSubstitution(genosFamily(), QStringLiteral("Jura"));
        // The tests run from left to right: the file is loaded only when the family is missing and
        // the file exists. A failure is logged but leaves `ok` alone, because this font belongs to
        // the host and is not one of the bundled files.
        if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")) &&
            QFile::exists(kNotoEmojiFile) && QFontDatabase::addApplicationFont(kNotoEmojiFile) < 0)
            qCWarning(lcUi) << "the colour emoji font could not be loaded";
        return ok;
    }();
    return allLoaded;
}

std::optional<IconGlyph> FontRegistry::iconGlyph(const QString &name) {
    const auto found = iconTable().constFind(name);
    if (found == iconTable().cend())
        return std::nullopt;
    return *found;
}

QStringList FontRegistry::iconNames() {
    // QHash keeps its keys in no defined order; sorting gives callers a stable list.
    QStringList names = iconTable().keys();
    names.sort();
    return names;
}

QString FontRegistry::icon(const QString &name) const {
    const std::optional<IconGlyph> glyph = iconGlyph(name);
    if (!glyph) {
        qCWarning(lcUi).noquote() << "no icon named" << name;
        return {};
    }
    // One QChar holds a single UTF-16 unit, so the table can only carry code points up to 0xffff.
    // The `outlined` flag is lost here: "settings" and "settings_outline" give the same character,
    // and a caller that needs the difference must ask iconGlyph.
    return QString(QChar(glyph->codePoint));
}
