#pragma once
// Symbol images named the platform's way ("calendar", "checkmark.circle.fill", …), drawn from
// the Material Design Icons font. Screens keep asking by symbol name; this table decides the glyph.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct SymbolGlyph {
    const char* name; // the symbol name the screens use
    char32_t codepoint; // the glyph in the icon font
    const char* iconName; // the font's own name for that glyph, for whoever revisits a choice
};

// Where the Debian package installs the font.
QString symbolFontPath();
// The family the icon font registered under ("Material Design Icons").
QString symbolFontFamily();
// The icon font at a size in points (one point is one device-independent pixel, as for text).
QFont symbolFont(double points);

// The glyph of a known symbol name; none for a name the table does not hold.
std::optional<char32_t> symbolCodepoint(const QString& name);
// A plain square outline, shown for a name the table does not hold so that a gap is visible.
char32_t neutralSymbolCodepoint();
// One character to draw with symbolFont(); the neutral glyph for an unknown name.
QString symbolText(const QString& name);
// The symbol painted in `color` on a transparent square of `size` pixels (also at 2× for
// high-density screens); the neutral glyph for an unknown name.
QIcon symbolIcon(const QString& name, const QColor& color, int size);

// Every name of the table, sorted.
QStringList knownSymbolNames();
const QList<SymbolGlyph>& symbolGlyphs();

} // namespace platform
