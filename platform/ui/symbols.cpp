/*
 * Turns a symbol name into something a screen can draw: a character, the font to draw it with, or
 * a finished icon. Names are looked up in a hash built from the kGlyphs table on first use;
 * symbolText puts the neutral square in place of a missing name, while symbolCodepoint reports the
 * miss. symbolIcon joins the two halves, painting that character in symbolFont, and keeps each
 * result for the next request. The font file is registered with Qt at most once per process, and
 * only after the application object exists.
 */
#include "platform/ui/symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <mutex>

namespace platform {

namespace {

// Symbol name → glyph of the Material Design Icons font shipped by Debian (1.6.50). Where the
// font has no icon of the same shape, the nearest that reads the same was taken (a face in
// profile for the brain, a test tube for the atom, sigma for the square root).
// tools/symbols/symbol_map.py regenerates these rows from the font package's metadata.
const SymbolGlyph kGlyphs[] = {
    { "1.circle.fill", 0xF3A4, "numeric-1-box" },
    { "2.circle.fill", 0xF3A7, "numeric-2-box" },
    { "alarm.fill", 0xF020, "alarm" },
    { "arrow.clockwise", 0xF450, "refresh" },
    { "arrow.clockwise.circle.fill", 0xF453, "reload" },
    { "arrow.counterclockwise", 0xF465, "rotate-left" },
    { "arrow.down.right.circle.fill", 0xF043, "arrow-bottom-right" },
    { "arrow.down.to.line.compact", 0xF621, "format-vertical-align-bottom" },
    { "arrow.right", 0xF054, "arrow-right" },
    { "arrow.right.circle.fill", 0xF056, "arrow-right-bold-circle" },
    { "arrow.triangle.2.circlepath", 0xF4E6, "sync" },
    { "arrow.up.arrow.down", 0xF4E2, "swap-vertical" },
    { "arrow.up.right.square", 0xF3CC, "open-in-new" },
    { "atom", 0xF668, "test-tube" },
    { "bell.and.waves.left.and.right.fill", 0xF09E, "bell-ring" },
    { "bell.badge.fill", 0xF09A, "bell" },
    { "book.closed", 0xF0BF, "book-variant" },
    { "book.closed.fill", 0xF0BA, "book" },
    { "brain.head.profile", 0xF644, "face-profile" },
    { "brain.head.profile.fill", 0xF644, "face-profile" },
    { "bubble.left.and.bubble.right.fill", 0xF28C, "forum" },
    { "building.2.fill", 0xF1D7, "domain" },
    { "building.columns.fill", 0xF070, "bank" },
    { "calendar", 0xF0ED, "calendar" },
    { "calendar.badge.checkmark", 0xF0EF, "calendar-check" },
    { "calendar.badge.clock", 0xF0F0, "calendar-clock" },
    { "calendar.badge.exclamationmark", 0xF0F4, "calendar-remove" },
    { "calendar.badge.minus", 0xF0EE, "calendar-blank" },
    { "calendar.badge.plus", 0xF0F3, "calendar-plus" },
    { "calendar.circle", 0xF0F5, "calendar-text" },
    { "character.bubble.fill", 0xF5CA, "translate" },
    { "chart.bar.fill", 0xF128, "chart-bar" },
    { "chart.line.uptrend.xyaxis", 0xF12A, "chart-line" },
    { "chart.pie.fill", 0xF12B, "chart-pie" },
    { "checklist", 0xF5C7, "playlist-check" },
    { "checkmark", 0xF12C, "check" },
    { "checkmark.circle", 0xF5E1, "check-circle-outline" },
    { "checkmark.circle.fill", 0xF5E0, "check-circle" },
    { "checkmark.seal.fill", 0xF565, "verified" },
    { "checkmark.square.fill", 0xF132, "checkbox-marked" },
    { "chevron.down", 0xF140, "chevron-down" },
    { "chevron.left", 0xF141, "chevron-left" },
    { "chevron.right", 0xF142, "chevron-right" },
    { "chevron.up.chevron.down", 0xF54F, "unfold-more" },
    { "circle", 0xF130, "checkbox-blank-circle-outline" },
    { "circle.dashed", 0xF51A, "timelapse" },
    { "circle.fill", 0xF12F, "checkbox-blank-circle" },
    { "clock", 0xF150, "clock" },
    { "clock.arrow.circlepath", 0xF2DA, "history" },
    { "clock.badge.checkmark", 0xF021, "alarm-check" },
    { "clock.badge.fill", 0xF5CE, "clock-alert" },
    { "clock.badge.questionmark", 0xF5CE, "clock-alert" },
    { "clock.badge.xmark", 0xF51E, "timer-off" },
    { "clock.fill", 0xF150, "clock" },
    { "cup.and.saucer.fill", 0xF176, "coffee" },
    { "desktopcomputer", 0xF379, "monitor" },
    { "doc.badge.plus", 0xF220, "file-import" },
    { "doc.on.doc.fill", 0xF222, "file-multiple" },
    { "doc.richtext.fill", 0xF21A, "file-document-box" },
    { "doc.text.fill", 0xF219, "file-document" },
    { "ellipsis", 0xF1D8, "dots-horizontal" },
    { "exclamationmark.circle.fill", 0xF028, "alert-circle" },
    { "exclamationmark.triangle.fill", 0xF026, "alert" },
    { "externaldrive.badge.icloud", 0xF48B, "server" },
    { "eye.fill", 0xF208, "eye" },
    { "eye.slash.fill", 0xF209, "eye-off" },
    { "figure.dance", 0xF64C, "human-handsup" },
    { "figure.roll", 0xF5A4, "wheelchair-accessibility" },
    { "figure.run", 0xF46E, "run" },
    { "figure.walk.motion", 0xF583, "walk" },
    { "film.fill", 0xF230, "filmstrip" },
    { "flask.fill", 0xF093, "flask" },
    { "folder", 0xF24B, "folder" },
    { "function", 0xF295, "function" },
    { "gearshape", 0xF493, "settings" },
    { "gearshape.2.fill", 0xF494, "settings-box" },
    { "gearshape.fill", 0xF493, "settings" },
    { "graduationcap.fill", 0xF474, "school" },
    { "hammer.fill", 0xF29B, "gavel" },
    { "hand.tap.fill", 0xF1B7, "cursor-pointer" },
    { "icloud", 0xF163, "cloud-outline" },
    { "info.circle", 0xF2FD, "information-outline" },
    { "info.circle.fill", 0xF2FC, "information" },
    { "iphone", 0xF11C, "cellphone" },
    { "keyboard", 0xF30C, "keyboard" },
    { "leaf.fill", 0xF32A, "leaf" },
    { "list.bullet", 0xF279, "format-list-bulleted" },
    { "list.bullet.clipboard.fill", 0xF14E, "clipboard-text" },
    { "list.bullet.rectangle", 0xF572, "view-list" },
    { "location.fill", 0xF5CD, "near-me" },
    { "lock.shield.fill", 0xF483, "security" },
    { "magnifyingglass", 0xF349, "magnify" },
    { "map.fill", 0xF34D, "map" },
    { "mappin.and.ellipse", 0xF352, "map-marker-radius" },
    { "mappin.circle.fill", 0xF34F, "map-marker-circle" },
    { "moon.stars.fill", 0xF594, "weather-night" },
    { "moon.zzz.fill", 0xF4B2, "sleep" },
    { "music.note", 0xF387, "music-note" },
    { "number", 0xF423, "pound" },
    { "paintpalette.fill", 0xF3D8, "palette" },
    { "party.popper.fill", 0xF0EB, "cake-variant" },
    { "pencil", 0xF3EB, "pencil" },
    { "percent", 0xF3F0, "percent" },
    { "person.3.fill", 0xF00E, "account-multiple" },
    { "person.crop.circle.badge.checkmark", 0xF008, "account-check" },
    { "person.fill", 0xF004, "account" },
    { "photo.badge.plus", 0xF2E9, "image" },
    { "photo.on.rectangle.angled", 0xF2F9, "image-multiple" },
    { "plus", 0xF415, "plus" },
    { "plus.circle.fill", 0xF417, "plus-circle" },
    { "point.3.connected.trianglepath.dotted", 0xF563, "vector-triangle" },
    { "questionmark.circle", 0xF625, "help-circle-outline" },
    { "questionmark.folder.fill", 0xF2D7, "help-circle" },
    { "rectangle.topthird.inset.filled", 0xF5AF, "window-maximize" },
    { "safari.fill", 0xF18B, "compass" },
    { "scope", 0xF1A3, "crosshairs" },
    { "slider.horizontal.3", 0xF62E, "tune" },
    { "square.and.arrow.down", 0xF1DA, "download" },
    { "square.and.arrow.up", 0xF552, "upload" },
    { "square.and.arrow.up.fill", 0xF552, "upload" },
    { "star.fill", 0xF4CE, "star" },
    { "sun.horizon.fill", 0xF59A, "weather-sunset" },
    { "sun.max.fill", 0xF599, "weather-sunny" },
    { "sunrise.fill", 0xF59C, "weather-sunset-up" },
    { "tag", 0xF4FC, "tag-outline" },
    { "tag.fill", 0xF4F9, "tag" },
    { "text.alignleft", 0xF262, "format-align-left" },
    { "text.magnifyingglass", 0xF21E, "file-find" },
    { "textformat.abc", 0xF02C, "alphabetical" },
    { "theatermasks.fill", 0xF50D, "theater" },
    { "trash", 0xF1C1, "delete-variant" },
    { "trash.fill", 0xF1C0, "delete" },
    { "tray.and.arrow.down.fill", 0xF2FB, "inbox" },
    { "viewfinder", 0xF19F, "crop-free" },
    { "wand.and.stars", 0xF068, "auto-fix" },
    { "waveform", 0xF430, "pulse" },
    { "x.squareroot", 0xF4A0, "sigma" },
    { "xmark", 0xF156, "close" },
    { "xmark.circle.fill", 0xF159, "close-circle" },
};

// No row of kGlyphs uses this codepoint, so the square cannot be taken for a known symbol.
constexpr char32_t kNeutralCodepoint = 0xF131; // checkbox-blank-outline: a plain square

// The lambda fills the hash on the first call; C++ runs that initialisation once even when threads
// arrive together, and afterwards the hash is only read. If two rows had the same name, insert
// would let the later one decide the glyph, while knownSymbolNames and symbolGlyphs would list
// both.
const QHash<QString, char32_t>& glyphIndex()
{
    static const QHash<QString, char32_t> index = [] {
        QHash<QString, char32_t> h;
        h.reserve(int(std::size(kGlyphs)));
        for (const SymbolGlyph& g : kGlyphs)
            h.insert(QString::fromLatin1(g.name), g.codepoint);
        return h;
    }();
    return index;
}

QString textOf(char32_t codepoint)
{
    // The table's codepoints all lie below 0x10000, so each becomes one QChar; a higher one would
    // become a surrogate pair.
    return QString::fromUcs4(&codepoint, 1);
}

} // namespace

QString symbolFontPath()
{
    return QStringLiteral(
        "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf");
}

QString symbolFontFamily()
{
    // Registering the file explicitly makes the glyphs available even where fontconfig has
    // not indexed the package; the family name is the fallback when the file is missing.
    // Registration needs the application object, so a call before it exists is not remembered.
    static std::mutex mutex;
    // Empty until a call has settled the answer. A missing or rejected file settles it too, as the
    // fallback name, so the file is not tried again in this process.
    static std::optional<QString> registered;
    // Held to the end of the call, so a second thread waits for the first registration instead of
    // adding the file again.
    const std::lock_guard lock(mutex);
    if (registered)
        return *registered;
    const QString fallback = QStringLiteral("Material Design Icons");
    // Returning without setting `registered` is what lets a later call try again. A QFont built
    // from this early answer keeps the fallback name.
    if (!QGuiApplication::instance())
        return fallback;
    // Set before the file is tried, so each failure below (no file, a negative id, no family
    // names) leaves the fallback in place.
    registered = fallback;
    if (QFile::exists(symbolFontPath())) {
        // Of several files of one family and style, Qt uses the one registered last. The system's
        // own copies (also as WOFF) are registered when its font list is first read, so that
        // happens first: the file registered here is then the one drawn, whenever this runs.
        QFontDatabase::families();
        const int id = QFontDatabase::addApplicationFont(symbolFontPath());
        // addApplicationFont returns -1 for a file it cannot load. On success the name the font
        // itself carries is used, since a QFont is matched by family name.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            registered = families.first();
    }
    return *registered;
}

QFont symbolFont(double points)
{
    QFont f(symbolFontFamily());
    // 16.4 becomes 16 pixels and 0.3 becomes 1, because Qt rejects a pixel size of zero or less.
    f.setPixelSize(qMax(1, qRound(points)));
    // Another font's glyph at a private-use codepoint would be a wrong picture, not a fallback.
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

std::optional<char32_t> symbolCodepoint(const QString& name)
{
    const auto& index = glyphIndex();
    const auto it = index.constFind(name);
    // Names match exactly, case included: "calendar" is found, "Calendar" is not. A miss gives
    // nullopt rather than the neutral glyph, so a caller can tell a gap from a symbol.
    if (it == index.constEnd())
        return std::nullopt;
    return *it;
}

char32_t neutralSymbolCodepoint()
{
    return kNeutralCodepoint;
}

QString symbolText(const QString& name)
{
    return textOf(symbolCodepoint(name).value_or(kNeutralCodepoint));
}

QIcon symbolIcon(const QString& name, const QColor& color, int size)
{
    const int side = qMax(1, size);
    // Screens ask for the same few symbols every time they are built, and a page is built at
    // every visit: each symbol is drawn once per colour and size. (Pixmaps, and with them this
    // table, belong to the GUI thread.)
    static QHash<QString, QIcon> drawn;
    // White "plus" at size 16 gives the key plus|ffffffffffffffff|16. The rgba64 value holds 16
    // bits per channel, opacity included, so colours that differ in opacity alone get separate
    // icons. The clamped side is used, so sizes 0 and 1 share an entry.
    const QString key = name + u'|' + QString::number(quint64(color.rgba64()), 16) + u'|' + QString::number(side);
    if (const auto known = drawn.constFind(key); known != drawn.cend())
        return *known;
    const QString text = symbolText(name);
    QIcon icon;
    // Size 16 gives pixmaps of 16 and 32 real pixels, and QIcon picks the one that suits the
    // screen's pixel ratio.
    for (const int scale : { 1, 2 }) {
        QPixmap pixmap(side * scale, side * scale);
        pixmap.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends the painting before the pixmap is
            // changed and copied into the icon.
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The pixmap still has a pixel ratio of 1 here, so the font is enlarged by hand: 32
            // pixels for size 16 at scale 2.
            p.setFont(symbolFont(side * scale));
            p.setPen(color);
            p.drawText(pixmap.rect(), Qt::AlignCenter, text);
        }
        // Set only after painting: set earlier, the painter would scale by the ratio as well, and
        // the glyph would come out twice too large at scale 2.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    // The table is emptied whole before the new icon goes in, so it never holds more than 512.
    // Icons already handed out stay usable, since copies of a QIcon share reference-counted data.
    if (drawn.size() >= 512)
        drawn.clear();
    drawn.insert(key, icon);
    return icon;
}

QStringList knownSymbolNames()
{
    QStringList names;
    names.reserve(int(std::size(kGlyphs)));
    for (const SymbolGlyph& g : kGlyphs)
        names.append(QString::fromLatin1(g.name));
    // Sorting here keeps the promised order whatever order the rows stand in.
    names.sort();
    return names;
}

const QList<SymbolGlyph>& symbolGlyphs()
{
    // Copied once, in the table's own order, and returned by reference to a static, so it stays
    // valid after the call.
    static const QList<SymbolGlyph> all(std::begin(kGlyphs), std::end(kGlyphs));
    return all;
}

} // namespace platform
