#!/usr/bin/env python3
"""Regenerates the glyph table of platform/ui/symbols.cpp.

The application names its icons with the platform's symbol names; on this desktop they are
drawn from the Material Design Icons font. This script keeps the choice of glyph (by its
readable icon name) and looks up the codepoints in the font package's SCSS, so the C++ table
never needs the metadata at build or run time.

    python3 tools/symbols/symbol_map.py > /tmp/rows.inc
"""
import argparse
import re
import sys

SCSS = "/usr/share/fonts-materialdesignicons-webfont/scss/_variables.scss"

# symbol name -> icon name in the font
MAPPING = {
    "1.circle.fill": "numeric-1-box",
    "2.circle.fill": "numeric-2-box",
    "alarm.fill": "alarm",
    "arrow.clockwise": "refresh",
    "arrow.clockwise.circle.fill": "reload",
    "arrow.counterclockwise": "rotate-left",
    "arrow.down.right.circle.fill": "arrow-bottom-right",
    "arrow.down.to.line.compact": "format-vertical-align-bottom",
    "arrow.right": "arrow-right",
    "arrow.right.circle.fill": "arrow-right-bold-circle",
    "arrow.triangle.2.circlepath": "sync",
    "arrow.up.arrow.down": "swap-vertical",
    "arrow.up.right.square": "open-in-new",
    "atom": "test-tube",
    "bell.and.waves.left.and.right.fill": "bell-ring",
    "bell.badge.fill": "bell",
    "book.closed": "book-variant",
    "book.closed.fill": "book",
    "brain.head.profile": "face-profile",
    "brain.head.profile.fill": "face-profile",
    "bubble.left.and.bubble.right.fill": "forum",
    "building.2.fill": "domain",
    "building.columns.fill": "bank",
    "calendar": "calendar",
    "calendar.badge.checkmark": "calendar-check",
    "calendar.badge.clock": "calendar-clock",
    "calendar.badge.exclamationmark": "calendar-remove",
    "calendar.badge.minus": "calendar-blank",
    "calendar.badge.plus": "calendar-plus",
    "calendar.circle": "calendar-text",
    "character.bubble.fill": "translate",
    "chart.bar.fill": "chart-bar",
    "chart.line.uptrend.xyaxis": "chart-line",
    "chart.pie.fill": "chart-pie",
    "checklist": "playlist-check",
    "checkmark": "check",
    "checkmark.circle": "check-circle-outline",
    "checkmark.circle.fill": "check-circle",
    "checkmark.seal.fill": "verified",
    "checkmark.square.fill": "checkbox-marked",
    "chevron.down": "chevron-down",
    "chevron.left": "chevron-left",
    "chevron.right": "chevron-right",
    "chevron.up.chevron.down": "unfold-more",
    "circle": "checkbox-blank-circle-outline",
    "circle.dashed": "timelapse",
    "circle.fill": "checkbox-blank-circle",
    "clock": "clock",
    "clock.arrow.circlepath": "history",
    "clock.badge.checkmark": "alarm-check",
    "clock.badge.fill": "clock-alert",
    "clock.badge.questionmark": "clock-alert",
    "clock.badge.xmark": "timer-off",
    "clock.fill": "clock",
    "cup.and.saucer.fill": "coffee",
    "desktopcomputer": "monitor",
    "doc.badge.plus": "file-import",
    "doc.on.doc.fill": "file-multiple",
    "doc.richtext.fill": "file-document-box",
    "doc.text.fill": "file-document",
    "ellipsis": "dots-horizontal",
    "exclamationmark.circle.fill": "alert-circle",
    "exclamationmark.triangle.fill": "alert",
    "externaldrive.badge.icloud": "server",
    "eye.fill": "eye",
    "eye.slash.fill": "eye-off",
    "figure.dance": "human-handsup",
    "figure.roll": "wheelchair-accessibility",
    "figure.run": "run",
    "figure.walk.motion": "walk",
    "film.fill": "filmstrip",
    "flask.fill": "flask",
    "folder": "folder",
    "function": "function",
    "gearshape": "settings",
    "gearshape.2.fill": "settings-box",
    "gearshape.fill": "settings",
    "graduationcap.fill": "school",
    "hammer.fill": "gavel",
    "hand.tap.fill": "cursor-pointer",
    "info.circle": "information-outline",
    "info.circle.fill": "information",
    "iphone": "cellphone",
    "keyboard": "keyboard",
    "leaf.fill": "leaf",
    "list.bullet": "format-list-bulleted",
    "list.bullet.clipboard.fill": "clipboard-text",
    "list.bullet.rectangle": "view-list",
    "location.fill": "near-me",
    "lock.shield.fill": "security",
    "magnifyingglass": "magnify",
    "map.fill": "map",
    "mappin.and.ellipse": "map-marker-radius",
    "mappin.circle.fill": "map-marker-circle",
    "moon.stars.fill": "weather-night",
    "moon.zzz.fill": "sleep",
    "music.note": "music-note",
    "number": "pound",
    "paintpalette.fill": "palette",
    "party.popper.fill": "cake-variant",
    "pencil": "pencil",
    "percent": "percent",
    "person.3.fill": "account-multiple",
    "person.crop.circle.badge.checkmark": "account-check",
    "person.fill": "account",
    "photo.badge.plus": "image",
    "photo.on.rectangle.angled": "image-multiple",
    "plus": "plus",
    "plus.circle.fill": "plus-circle",
    "point.3.connected.trianglepath.dotted": "vector-triangle",
    "questionmark.circle": "help-circle-outline",
    "questionmark.folder.fill": "help-circle",
    "rectangle.topthird.inset.filled": "window-maximize",
    "safari.fill": "compass",
    "scope": "crosshairs",
    "slider.horizontal.3": "tune",
    "square.and.arrow.down": "download",
    "square.and.arrow.up": "upload",
    "square.and.arrow.up.fill": "upload",
    "star.fill": "star",
    "sun.horizon.fill": "weather-sunset",
    "sun.max.fill": "weather-sunny",
    "sunrise.fill": "weather-sunset-up",
    "tag": "tag-outline",
    "tag.fill": "tag",
    "text.alignleft": "format-align-left",
    "text.magnifyingglass": "file-find",
    "textformat.abc": "alphabetical",
    "theatermasks.fill": "theater",
    "trash": "delete-variant",
    "trash.fill": "delete",
    "tray.and.arrow.down.fill": "inbox",
    "viewfinder": "crop-free",
    "wand.and.stars": "auto-fix",
    "waveform": "pulse",
    "x.squareroot": "sigma",
    "xmark": "close",
    "xmark.circle.fill": "close-circle",
}


class ArgumentParser(argparse.ArgumentParser):
    """Refuses a wrong call as every program of the project does: it names the program and points to --help."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\nTry '{self.prog} --help' for more information.\n")


def main():
    # No arguments: the table goes to standard output. An unknown argument is refused.
    ArgumentParser(description=__doc__.split("\n\n")[0]).parse_args()
    codepoints = {}
    for m in re.finditer(r'"([a-z0-9-]+)":\s*([0-9A-Fa-f]+)', open(SCSS).read()):
        codepoints[m.group(1)] = int(m.group(2), 16)
    missing = [icon for icon in MAPPING.values() if icon not in codepoints]
    if missing:
        sys.exit("not in the font: " + ", ".join(sorted(set(missing))))
    for name in sorted(MAPPING):
        icon = MAPPING[name]
        print(f'    {{ "{name}", 0x{codepoints[icon]:04X}, "{icon}" }},')


if __name__ == "__main__":
    main()
