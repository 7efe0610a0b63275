/*
 * Checks the table that maps symbol names to codepoints of an icon font, and the drawing built on
 * it. kUsedNames is compared with the table in both directions, then each table entry is looked up
 * in the font itself, once from the font file and once through the family name. Names that a
 * reader has to tell apart must give different codepoints, and an unknown name must fall back to
 * one neutral glyph. The last test renders icons and counts the pixels in the asked colour with
 * inkedPixels. A new symbol therefore needs a line in kUsedNames as well as in the table.
 */
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QRawFont>
#include <QSet>
#include <gtest/gtest.h>

#include "platform/ui/symbols.h"

using namespace platform;

namespace {

// Every symbol name the application's screens, records and catalog ask for.
const char* const kUsedNames[] = {
    "1.circle.fill",
    "2.circle.fill",
    "alarm.fill",
    "arrow.clockwise",
    "arrow.clockwise.circle.fill",
    "arrow.counterclockwise",
    "arrow.down.right.circle.fill",
    "arrow.down.to.line.compact",
    "arrow.right",
    "arrow.right.circle.fill",
    "arrow.triangle.2.circlepath",
    "arrow.up.arrow.down",
    "arrow.up.right.square",
    "atom",
    "bell.and.waves.left.and.right.fill",
    "bell.badge.fill",
    "book.closed",
    "book.closed.fill",
    "brain.head.profile",
    "brain.head.profile.fill",
    "bubble.left.and.bubble.right.fill",
    "building.2.fill",
    "building.columns.fill",
    "calendar",
    "calendar.badge.checkmark",
    "calendar.badge.clock",
    "calendar.badge.exclamationmark",
    "calendar.badge.minus",
    "calendar.badge.plus",
    "calendar.circle",
    "character.bubble.fill",
    "chart.bar.fill",
    "chart.line.uptrend.xyaxis",
    "chart.pie.fill",
    "checklist",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal.fill",
    "checkmark.square.fill",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "chevron.up.chevron.down",
    "circle",
    "circle.dashed",
    "circle.fill",
    "clock",
    "clock.arrow.circlepath",
    "clock.badge.checkmark",
    "clock.badge.fill",
    "clock.badge.questionmark",
    "clock.badge.xmark",
    "clock.fill",
    "cup.and.saucer.fill",
    "desktopcomputer",
    "doc.badge.plus",
    "doc.on.doc.fill",
    "doc.richtext.fill",
    "doc.text.fill",
    "ellipsis",
    "exclamationmark.circle.fill",
    "exclamationmark.triangle.fill",
    "externaldrive.badge.icloud",
    "eye.fill",
    "eye.slash.fill",
    "figure.dance",
    "figure.roll",
    "figure.run",
    "figure.walk.motion",
    "film.fill",
    "flask.fill",
    "folder",
    "function",
    "gearshape",
    "gearshape.2.fill",
    "gearshape.fill",
    "graduationcap.fill",
    "hammer.fill",
    "hand.tap.fill",
    "icloud",
    "info.circle",
    "info.circle.fill",
    "iphone",
    "keyboard",
    "leaf.fill",
    "list.bullet",
    "list.bullet.clipboard.fill",
    "list.bullet.rectangle",
    "location.fill",
    "lock.shield.fill",
    "magnifyingglass",
    "map.fill",
    "mappin.and.ellipse",
    "mappin.circle.fill",
    "moon.stars.fill",
    "moon.zzz.fill",
    "music.note",
    "number",
    "paintpalette.fill",
    "party.popper.fill",
    "pencil",
    "percent",
    "person.3.fill",
    "person.crop.circle.badge.checkmark",
    "person.fill",
    "photo.badge.plus",
    "photo.on.rectangle.angled",
    "plus",
    "plus.circle.fill",
    "point.3.connected.trianglepath.dotted",
    "questionmark.circle",
    "questionmark.folder.fill",
    "rectangle.topthird.inset.filled",
    "safari.fill",
    "scope",
    "slider.horizontal.3",
    "square.and.arrow.down",
    "square.and.arrow.up",
    "square.and.arrow.up.fill",
    "star.fill",
    "sun.horizon.fill",
    "sun.max.fill",
    "sunrise.fill",
    "tag",
    "tag.fill",
    "text.alignleft",
    "text.magnifyingglass",
    "textformat.abc",
    "theatermasks.fill",
    "trash",
    "trash.fill",
    "tray.and.arrow.down.fill",
    "viewfinder",
    "wand.and.stars",
    "waveform",
    "x.squareroot",
    "xmark",
    "xmark.circle.fill",
};

// Pixels of the icon whose colour is close to `color` and mostly opaque.
int inkedPixels(const QIcon& icon, int size, const QColor& color)
{
    // Converting to one fixed format makes the count independent of the format the pixmap's image
    // happens to have.
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    // The bounds come from the image, not from `size`, because QIcon may hand back a pixmap
    // smaller than the one asked for.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Faint antialiased edges (alpha 200 or less) are left out, and each channel may be
            // off by up to 39. With red (220, 30, 30), a pixel of (190, 60, 45) counts, while
            // (180, 30, 30) does not, since its red differs by exactly 40.
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                && qAbs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

// Covers both directions: each used name is known, and the table knows no more names than are
// used.
TEST(Symbols, EveryUsedNameHasAGlyph)
{
    // Missing names are gathered first so that one run reports them all instead of stopping at the
    // first.
    QStringList missing;
    for (const char* name : kUsedNames)
        if (!symbolCodepoint(QString::fromLatin1(name)))
            missing << QString::fromLatin1(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
    // Once no name is missing, equal counts mean the table has no entry beyond kUsedNames, as long
    // as neither list repeats a name. Removing the last use of a symbol here without removing its
    // table entry fails on this line.
    EXPECT_EQ(knownSymbolNames().size(), int(std::size(kUsedNames)));
}

TEST(Symbols, EveryGlyphExistsInTheInstalledFont)
{
    // Loaded straight from the file, so this check does not depend on how the font system matches
    // families.
    const QRawFont raw(symbolFontPath(), 24);
    // Stops here if the file cannot be loaded, since otherwise each glyph below would fail for the
    // same reason and hide the cause.
    ASSERT_TRUE(raw.isValid()) << "icon font not found at " << symbolFontPath().toStdString();
    // Through the family too: that is how the screens draw.
    const QFontMetrics metrics(symbolFont(24));
    // QFontInfo tells which family was really matched, whereas the QFont would only repeat the
    // requested one. With a substituted family, the metrics checks below would be testing some
    // other font.
    ASSERT_EQ(QFontInfo(symbolFont(24)).family().toStdString(), symbolFontFamily().toStdString());

    // Catches a name listed twice, which would leave it open which of the two codepoints a lookup
    // gives.
    QSet<QString> names;
    for (const SymbolGlyph& g : symbolGlyphs()) {
        EXPECT_TRUE(raw.supportsCharacter(g.codepoint)) << g.name << " → " << g.iconName;
        EXPECT_TRUE(metrics.inFontUcs4(g.codepoint)) << g.name << " → " << g.iconName;
        // A known symbol drawn with the neutral glyph could not be told from an unknown name.
        EXPECT_NE(g.codepoint, neutralSymbolCodepoint()) << g.name;
        EXPECT_FALSE(names.contains(QString::fromLatin1(g.name))) << "listed twice: " << g.name;
        names.insert(QString::fromLatin1(g.name));
    }
    // The fallback needs a glyph of its own in the font, or unknown names would have nothing to
    // draw.
    EXPECT_TRUE(raw.supportsCharacter(neutralSymbolCodepoint()));
}

// Where a screen tells states or rows apart only by their symbol, the glyphs must differ too.
TEST(Symbols, SymbolsThatDistinguishRowsOrStatesDiffer)
{
    // Names are compared only within their own group, so a name may return in another one:
    // "calendar" stands in three of them. A symbol added to a screen that already has a group here
    // belongs in that group.
    const QStringList groups[] = {
        // sidebar rows and the settings button
        { "list.bullet", "calendar", "calendar.circle", "checkmark.circle", "graduationcap.fill", "map.fill",
            "gearshape" },
        // settings pages
        { "calendar", "bell.badge.fill", "slider.horizontal.3", "clock.badge.xmark", "checklist",
            "arrow.triangle.2.circlepath", "paintpalette.fill", "clock.arrow.circlepath" },
        // week display rows
        { "calendar", "list.bullet.rectangle", "rectangle.topthird.inset.filled", "clock.fill",
            "arrow.down.to.line.compact", "calendar.badge.clock" },
        // preferred class time
        { "clock", "sunrise.fill", "sun.max.fill" },
        // on/off and done/not done pairs
        { "checkmark.circle.fill", "circle" },
        { "eye.fill", "eye.slash.fill" },
        { "sun.max.fill", "moon.stars.fill" },
        { "moon.zzz.fill", "clock.badge.xmark" },
        { "photo.badge.plus", "arrow.triangle.2.circlepath" },
        { "exclamationmark.triangle.fill", "circle.fill" },
        { "tag", "tag.fill" },
        { "1.circle.fill", "2.circle.fill", "arrow.clockwise.circle.fill" },
    };
    for (const QStringList& group : groups) {
        // Maps each codepoint to the first name that used it, so a failure can name both symbols
        // of the clash. It starts empty for each group.
        QHash<char32_t, QString> seen;
        for (const QString& name : group) {
            const auto cp = symbolCodepoint(name);
            // Fatal, because the codepoint is dereferenced in the lines below.
            ASSERT_TRUE(cp) << name.toStdString();
            EXPECT_FALSE(seen.contains(*cp))
                << name.toStdString() << " draws like " << seen.value(*cp).toStdString();
            seen.insert(*cp, name);
        }
    }
}

TEST(Symbols, UnknownNamesGetTheNeutralGlyph)
{
    // The lookup is exact: besides the empty and the made-up name, a capital letter or a leading
    // space is enough to make "calendar" unknown.
    for (const QString& name : { QString(), QStringLiteral("no.such.symbol"), QStringLiteral("Calendar"),
             QStringLiteral(" calendar") }) {
        EXPECT_FALSE(symbolCodepoint(name)) << name.toStdString();
        // The expected codepoint is written out rather than taken from neutralSymbolCodepoint(),
        // so a change of the fallback glyph shows up here.
        EXPECT_EQ(symbolText(name), QString::fromUcs4(U"\U0000F131", 1)) << name.toStdString();
    }
    // One UTF-16 unit: a codepoint above U+FFFF would need a surrogate pair and give 2.
    EXPECT_EQ(symbolText(QStringLiteral("calendar")).size(), 1);
    EXPECT_NE(symbolText(QStringLiteral("calendar")), symbolText(QStringLiteral("no.such.symbol")));
}

TEST(Symbols, IconsAreDrawnInTheirColourAtEachSize)
{
    const QColor red(220, 30, 30);
    for (const int size : { 12, 32 }) {
        const QIcon icon = symbolIcon(QStringLiteral("checkmark.circle.fill"), red, size);
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size));
        // At least an eighth of the square must be inked: more than 18 of 144 pixels at size 12,
        // and more than 128 of 1024 at size 32. A blank icon or one in another colour fails.
        EXPECT_GT(inkedPixels(icon, size, red), size * size / 8) << size;
    }
    // A filled and an outlined variant really look different.
    EXPECT_GT(inkedPixels(symbolIcon(QStringLiteral("checkmark.circle.fill"), red, 32), 32, red),
        inkedPixels(symbolIcon(QStringLiteral("checkmark.circle"), red, 32), 32, red) + 100);
    // Any ink at all will do: the point is that an unknown name still gives a visible icon in the
    // asked colour, whatever the shape.
    EXPECT_GT(inkedPixels(symbolIcon(QStringLiteral("no.such.symbol"), Qt::blue, 32), 32, Qt::blue), 0);
}
