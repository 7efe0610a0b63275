/*
 * Builds the appearance card and paints its theme rows. The stored theme is the source of truth: a
 * click writes it through the binding, and the change notification then sets the mark on each row
 * again. A row keeps its selection only as the button's checked state, from which the mark's
 * colour follows. Colours are looked up from the palette while painting, so a theme or dark-mode
 * change needs a repaint and no rebuilding.
 */
#include "settings/views/appearance_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/controls.h"
#include "kit/painting.h"
#include "kit/settings_kit.h"
#include "platform/ui/colors.h"
#include "settings/model/appearance_settings.h"
#include "settings/views/bound_rows.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;

namespace A = AppearanceSettings;

ThemeSample::ThemeSample(AppTheme theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    setFixedSize(sizeHint());
}

void ThemeSample::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const auto colors = A::sampleColors(m_theme, AppPalette::isDarkMode());
    const auto offsets = A::sampleCircleOffsets();
    const double top = (height() - A::kSampleDiameter) / 2;
    // Later circles paint over earlier ones where they overlap. Both arrays must hold at least
    // three entries, since the loop does not look at their size.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colors[size_t(i)]);
        p.drawEllipse(QRectF(offsets[size_t(i)], top, A::kSampleDiameter, A::kSampleDiameter));
    }
}

ThemeRow::ThemeRow(AppTheme theme, QWidget* parent) : KitButton(parent), m_theme(theme)
{
    setObjectName(QStringLiteral("themeRow.") + rawValue(theme));
    setCheckable(true);
    // The rows act as radio buttons, but the stored theme does the excluding, not Qt. In an
    // auto-exclusive group Qt refuses to uncheck the checked button, so showSelected(false) would
    // have no effect on it.
    setAutoExclusive(false);
    setAccessibleRole(QAccessible::RadioButton);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(A::themeTitle(theme));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new ThemeSample(theme), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ThemedLabel(A::themeTitle(theme), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true));
    texts->addWidget(new ThemedLabel(A::themeDescription(theme), roundedTextFont(11, FontWeight::Medium),
                                     &AppPalette::secondaryInk, true));
    row->addLayout(texts, 1);
    // The colour is a callback that reads isChecked() when asked, so the badge needs no copy of
    // the selection. An unchosen mark is white at 14 % in dark mode and the accent at 19 % in
    // light mode.
    m_mark = new SymbolBadge(A::markSymbol(false), 20, [this] {
        if (isChecked())
            return AppPalette::accent();
        return AppPalette::isDarkMode() ? platform::srgb(1, 1, 1, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19);
    });
    m_mark->setObjectName(QStringLiteral("themeMark"));
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    repaintOnThemeChange(this);
}

void ThemeRow::showSelected(bool selected)
{
    // The checked state goes first, because the mark's colour callback reads it. The explicit
    // update covers that colour, which the badge cannot see change.
    setChecked(selected);
    m_mark->setSymbol(A::markSymbol(selected));
    m_mark->update();
}

QString ThemeRow::markSymbol() const
{
    return m_mark->symbol();
}

void ThemeRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillPath(roundedCardPath(box, 17), AppPalette::canvas());
    if (isDown())
        p.fillPath(roundedCardPath(box, 17), platform::withOpacity(AppPalette::ink(), 0.05));
    if (hasFocus()) {
        // The ring's path lies 1 inside the box, so its 2-wide pen ends exactly on the box edge:
        // the box starts at 0.5, the path at 1.5, and the pen covers 0.5 to 2.5. The radius
        // shrinks by the same 1, from 17 to 16.
        p.setPen(QPen(focusRingColor(AppPalette::canvas(), AppPalette::ink()), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedCardPath(box.adjusted(1, 1, -1, -1), 16));
    }
}

QWidget* makeAppearancePage(const SettingsViewFields& f)
{
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("appearanceCard"));
    QVBoxLayout* column = card->body();

    ToggleRow* dark = makeBoundToggleRow(card, QStringLiteral("darkModeRow"), A::darkModeSymbol(f.appDarkMode.value()), 18,
                                         QObject::tr("Dark mode"), fixedDetail(QObject::tr("Available with every color theme")),
                                         f.appDarkMode);
    // makeBoundToggleRow already keeps the switch and its detail current; the symbol also depends
    // on the flag and needs this extra handler. The binding is copied because `f` is only a
    // reference.
    f.appDarkMode.onChanged(dark, [dark, b = f.appDarkMode] { dark->tile()->setSymbol(A::darkModeSymbol(b.value())); });
    column->addWidget(dark);
    column->addWidget(new SettingsDivider(0.14));
    column->addWidget(makeKicker(QObject::tr("COLOR THEME")));

    QList<ThemeRow*> rows;
    for (const AppTheme theme : kAllAppThemes) {
        auto* row = new ThemeRow(theme);
        // Clicking a checkable button flips its checked state before this handler runs, so the row
        // is set again from the stored value. The other rows lose their mark through the onChanged
        // handler below.
        QObject::connect(row, &QAbstractButton::clicked, card, [row, binding = f.appTheme, theme] {
            binding.set(theme);
            // A tap on the chosen row stores the same value again; the row stays chosen.
            row->showSelected(binding.value() == theme);
        });
        rows.append(row);
        column->addWidget(row);
    }
    const auto showSelection = [rows, binding = f.appTheme] {
        const AppTheme current = binding.value();
        for (ThemeRow* row : rows)
            row->showSelected(row->theme() == current);
    };
    // The rows are made unmarked, so the stored theme is shown once by hand before changes are
    // followed.
    showSelection();
    f.appTheme.onChanged(card, showSelection);
    return card;
}
