/*
 * Builds the schedule-ranking settings card, along with the custom-painted chips and rows it uses.
 * Most controls are created once and tied to a binding from SettingsViewFields: a user action
 * writes to the binding, and the widgets are then refreshed from the stored value. The ranking
 * switch and the preferred time affect many controls at once, so one closure, apply, reads both
 * and sets checks, fading, enabled states and revealed rows. The time slider and window editor are
 * the exception to being built once, because fillTimeItems replaces them when another part of the
 * day is chosen. Closures that outlast the call hold copies of the bindings, not references to the
 * argument.
 */
#include "settings/views/ranking_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "builder/views/preferred_time_window_editor.h"
#include "builder/views/ranking_weight_slider.h"
#include "catalog/app_theme.h"
#include "kit/controls.h"
#include "kit/kit_button.h"
#include "kit/painting.h"
#include "kit/reveal_box.h"
#include "kit/settings_kit.h"
#include "platform/ui/colors.h"
#include "platform/ui/link_opener.h"
#include "settings/model/ranking_settings.h"
#include "settings/views/settings_view.h"

using platform::FontWeight;
namespace R = RankingSettings;

TimeChoiceChip::TimeChoiceChip(PreferredClassTime time, QWidget* parent) : KitButton(parent), m_time(time)
{
    setObjectName(QStringLiteral("timeChip.") + rawValue(time));
    setCheckable(true);
    // Announced as a radio button, although the chip joins no exclusive group here. The page's
    // apply closure keeps the choice single by checking the chip whose time equals the stored one.
    setAccessibleRole(QAccessible::RadioButton);
    setText(R::chipTitle(time));
    setAccessibleName(R::chipTitle(time));
    setFont(roundedTextFont(11, FontWeight::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Ignored makes the layout disregard the width hint, so chips with equal stretch get equal
    // widths whatever their titles. The fixed height still comes from sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize TimeChoiceChip::sizeHint() const
{
    const QFontMetrics m(font());
    // The height leaves 10 pixels above and below the text. The width has no effect while the
    // horizontal policy is Ignored; a title too wide for its share is elided in paintEvent.
    return {m.horizontalAdvance(text()) + 40, m.height() + 20};
}

void TimeChoiceChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Comes before the first drawing call because painter state affects just what is drawn after
    // it.
    applyDisabledLook(p, *this);
    const QRectF box = QRectF(rect());
    if (isChecked())
        p.fillPath(roundedCardPath(box, 11), prominentFill());
    const QColor ink = isChecked() ? QColor(Qt::white) : AppPalette::ink();
    const QFontMetricsF m(font());
    const double symbolSide = m.height();
    // The 12 pixels are the gap of 4 between symbol and text plus 4 at each side. With a symbol of
    // 14 in a box 60 wide, the text gets at most 60 - 14 - 12 = 34.
    const double textWidth = std::min(m.horizontalAdvance(text()), box.width() - symbolSide - 12);
    // Centres symbol and text as one group. In a box 120 wide with a symbol of 14 and a text of
    // 50, the group is 14 + 4 + 50 = 68 wide, so it starts at 60 - 34 = 26 and the text starts at
    // 44.
    const double left = box.center().x() - (symbolSide + 4 + textWidth) / 2;
    paintSymbol(p, R::chipSymbol(m_time), QRectF(left, box.center().y() - symbolSide / 2, symbolSide, symbolSide), 11, ink);
    p.setFont(font());
    p.setPen(ink);
    // The extra pixel, given to both the rectangle and the elision, keeps a title that just fits
    // from being cut by rounding.
    p.drawText(QRectF(left + symbolSide + 4, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
               m.elidedText(text(), Qt::ElideRight, textWidth + 1));
    if (hasFocus()) {
        // The ring colour is worked out against the surface it lies on, which is the prominent
        // fill for a checked chip and the canvas otherwise.
        p.setPen(QPen(focusRingColor(isChecked() ? prominentFill() : AppPalette::canvas(), ink), 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen straddles its path, so the path is inset by 1 to keep the whole stroke
        // inside the widget. The radius drops from 11 to 10 with it, so the ring follows the
        // chip's corner.
        p.drawPath(roundedCardPath(box.adjusted(1, 1, -1, -1), 10));
    }
}

namespace {

// The bar behind the chips: white at 8 % in dark mode, the canvas at 72 % in light mode.
class ChipBar : public QWidget {
public:
    // The colour is looked up while painting, so a theme change shows as soon as the bar is
    // repainted.
    ChipBar() { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The radius of 15 is the chip's 11 plus the 4-pixel margin around the chips, which makes
        // the inner and outer corners concentric.
        p.fillPath(roundedCardPath(QRectF(rect()), 15), AppPalette::softTint());
    }
};

// A plain button whose face is its child widgets on a rounded fill.
class FilledRow : public KitButton {
public:
    // Takes a function instead of a colour and calls it on each paint, so the fill follows the
    // current theme. An empty function means no fill, while the pressed tint and focus ring are
    // still drawn.
    FilledRow(ColorFn fill, double corner) : m_fill(std::move(fill)), m_corner(corner)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        repaintOnThemeChange(this);
    }
    // The face is made of child widgets, so the size has to come from their layout. Until a layout
    // is installed the hint is an invalid size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        if (m_fill)
            p.fillPath(roundedCardPath(box, m_corner), m_fill());
        // The pressed tint goes over the fill and under the focus ring. The child widgets paint
        // after this and stay untinted.
        if (isDown())
            p.fillPath(roundedCardPath(box, m_corner), platform::withOpacity(AppPalette::ink(), 0.06));
        if (hasFocus()) {
            p.setPen(QPen(AppPalette::accent(), 2));
            p.setBrush(Qt::NoBrush);
            // The radius shrinks with the inset path but stays at 1 or more, so a row made with a
            // corner of 0 or 1 still gets a valid ring.
            p.drawPath(roundedCardPath(box.adjusted(1, 1, -1, -1), std::max(1.0, m_corner - 1)));
        }
    }

private:
    ColorFn m_fill;
    double m_corner;
};

ThemedLabel* smallHeading(const QString& text)
{
    return new ThemedLabel(text, roundedTextFont(9, FontWeight::Bold, 1.1), &AppPalette::secondaryInk);
}

// Reads the palette at call time. Callers that must follow the theme wrap it in a function instead
// of keeping the returned colour.
QColor warningTint(double opacity)
{
    return platform::withOpacity(AppPalette::warning(), opacity);
}

// "Strongly avoid low ratings", "Highlight affected courses": warning icon, texts and a switch.
QWidget* protectionRow(QWidget* owner, const QString& name, const QString& symbol, double points, const QString& title,
                       const QString& detail, const platform::Binding<bool>& binding, ToggleSwitch** switchOut)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* icon = new SymbolBadge(symbol, points, &AppPalette::warning, QSize(38, 38), SymbolBadge::Shape::Circle,
                                 [] { return warningTint(0.10); });
    icon->setFixedSize(38, 38);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new ThemedLabel(title, roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true));
    texts->addWidget(new ThemedLabel(detail, roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true));
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch;
    toggle->setTint(&AppPalette::warning);
    // The switch's name is derived from the row's: "penalizeRow" gives "penalizeRowSwitch".
    // Renaming a row therefore renames its switch too.
    toggle->setObjectName(name + QStringLiteral("Switch"));
    toggle->setAccessibleName(title);
    toggle->setChecked(binding.value());
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    // Listens to clicked, which setChecked does not emit, so updating the switch from the binding
    // cannot write back to it. After the write the stored value is read again, so the switch shows
    // what was really kept even if the binding did not take the new value.
    QObject::connect(toggle, &QAbstractButton::clicked, owner, [toggle, binding](bool on) {
        binding.set(on);
        toggle->setChecked(binding.value());
    });
    // Covers changes made elsewhere. The switch is set from the binding here as well, so both
    // paths end on the stored value.
    binding.onChanged(owner, [toggle, binding] { toggle->setChecked(binding.value()); });
    *switchOut = toggle;
    return row;
}

platform::Binding<qint64> windowStart(const SettingsViewFields& f, PreferredClassTime t)
{
    // Anything but afternoon maps to the morning pair, including none. fillTimeItems returns
    // before this call when the time is none, so that fallback is not reached from there.
    return t == PreferredClassTime::afternoon ? f.afternoonStartMinutes : f.morningStartMinutes;
}

platform::Binding<qint64> windowEnd(const SettingsViewFields& f, PreferredClassTime t)
{
    // Must choose by the same test as windowStart, or the editor would pair the start of one
    // window with the end of the other.
    return t == PreferredClassTime::afternoon ? f.afternoonEndMinutes : f.morningEndMinutes;
}

}  // namespace

QWidget* makeRankingPage(const SettingsViewFields& f)
{
    // Created without a parent and returned that way, so the caller has to give the card an owner.
    // The widgets added to its layouts become its children and go with it.
    auto* card = new SettingsCard;
    card->setObjectName(QStringLiteral("rankingCard"));
    QVBoxLayout* column = card->body();

    // 1. Header with the ranking switch.
    auto* header = new QHBoxLayout;
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(5);
    headerTexts->addWidget(makeKicker(QObject::tr("SCHEDULE RANKING")));
    headerTexts->addWidget(new ThemedLabel(QObject::tr("Put the best-fitting options first"),
                                           roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true));
    header->addLayout(headerTexts, 1);
    auto* rankSwitch = new ToggleSwitch;
    rankSwitch->setObjectName(QStringLiteral("rankingSwitch"));
    rankSwitch->setAccessibleName(QObject::tr("Put the best-fitting options first"));
    header->addWidget(rankSwitch, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // 2–3. Explanation and the way to the algorithm page (always usable).
    column->addWidget(new ThemedLabel(QObject::tr("Ranking rewards an even Monday-through-Friday spread, highly rated "
                                                  "professors, and your preferred time of day."),
                                      roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    auto* algorithm = new FilledRow(&AppPalette::canvas, 15);
    algorithm->setObjectName(QStringLiteral("algorithmRow"));
    algorithm->setAccessibleName(QObject::tr("How the ranking algorithm works"));
    auto* algorithmRow = new QHBoxLayout(algorithm);
    algorithmRow->setContentsMargins(11, 11, 11, 11);
    algorithmRow->setSpacing(10);
    auto* fn = new SymbolBadge(QStringLiteral("function"), 14, &AppPalette::accent, QSize(34, 34), SymbolBadge::Shape::Circle,
                               [] { return platform::withOpacity(AppPalette::accent(), 0.10); });
    fn->setFixedSize(34, 34);
    algorithmRow->addWidget(fn);
    algorithmRow->addWidget(new ThemedLabel(QObject::tr("How the ranking algorithm works"),
                                            roundedTextFont(13, FontWeight::Bold), &AppPalette::ink, true),
                            1);
    algorithmRow->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 11, &AppPalette::secondaryInk));
    // The callback is optional: without one, the row can still be clicked and does nothing. It is
    // copied into the closure because the fields may be gone by the time of the click.
    QObject::connect(algorithm, &QAbstractButton::clicked, card, [show = f.onShowAlgorithm] {
        if (show)
            show();
    });
    column->addWidget(algorithm);
    column->addWidget(new SettingsDivider(0.14));

    // 5. The two weights.
    const auto weight = [&](const QString& name, const QString& title, const QString& detail, const QString& icon,
                            const platform::Binding<double>& b) {
        // The slider holds no binding itself; it reads and writes through these two functions.
        // Each copies b, since b is a reference parameter that ends with this call, while the
        // slider lives on.
        auto* slider = new RankingWeightSlider(title, detail, icon, [b] { return b.value(); }, [b](double v) { b.set(v); },
                                               f.ranksScheduleOptions.value());
        slider->setObjectName(name);
        // A value changed elsewhere reaches the slider by refresh, which makes it read through its
        // getter again.
        b.onChanged(slider, [slider] { slider->refresh(); });
        return slider;
    };
    auto* weights = new QVBoxLayout;
    weights->setSpacing(8);
    RankingWeightSlider* balance = weight(QStringLiteral("balanceWeight"), QStringLiteral("Five-day balance"),
                                          QStringLiteral("Prefer an even course spread"), QStringLiteral("chart.bar.fill"),
                                          f.scheduleDistributionWeight);
    RankingWeightSlider* professors = weight(QStringLiteral("professorWeight"), QStringLiteral("Professor rating"),
                                             QStringLiteral("Prefer higher-rated instructors"), QStringLiteral("star.fill"),
                                             f.professorRatingWeight);
    weights->addWidget(balance);
    weights->addWidget(professors);
    column->addLayout(weights);
    column->addWidget(new SettingsDivider(0.14));

    // 7. Preferred part of the day.
    auto* timeBlock = new QVBoxLayout;
    timeBlock->setSpacing(12);
    timeBlock->addWidget(smallHeading(QObject::tr("PREFERRED CLASS TIME")));
    auto* bar = new ChipBar;
    bar->setObjectName(QStringLiteral("timeChipBar"));
    auto* chips = new QHBoxLayout(bar);
    chips->setContentsMargins(4, 4, 4, 4);
    chips->setSpacing(5);
    QList<TimeChoiceChip*> chipList;
    for (const PreferredClassTime t : kAllPreferredClassTimes) {
        auto* chip = new TimeChoiceChip(t);
        // Equal stretch together with the chips' ignored width hint divides the bar evenly. The
        // chips stay unchecked until the first apply call below.
        chips->addWidget(chip, 1);
        chipList.append(chip);
    }
    timeBlock->addWidget(bar);

    // The time weight and the window editor are made for the chosen part of the day; the boxes
    // keep the last ones while they leave, so the values stay in view as they go.
    auto* weightHolder = new QWidget;
    // The holders are permanent and just their contents are swapped, so the reveal boxes keep the
    // same child for the life of the page.
    new QVBoxLayout(weightHolder);
    weightHolder->layout()->setContentsMargins(0, 0, 0, 0);
    auto* editorHolder = new QWidget;
    new QVBoxLayout(editorHolder);
    editorHolder->layout()->setContentsMargins(0, 0, 0, 0);
    const PreferredClassTime initial = f.preferredClassTime.value();
    // Both boxes start in the state that fits the stored time; apply changes them from then on.
    auto* weightBox = new RevealBox(weightHolder, AppTransition::appDropdown(), initial != PreferredClassTime::none);
    weightBox->setObjectName(QStringLiteral("timeWeightBox"));
    auto* editorBox = new RevealBox(editorHolder, AppTransition::appSwipe(), initial != PreferredClassTime::none);
    editorBox->setObjectName(QStringLiteral("timeWindowBox"));
    timeBlock->addWidget(weightBox);
    timeBlock->addWidget(editorBox);
    column->addLayout(timeBlock);

    // Records which time the current slider and editor were built for. It is shared because
    // fillTimeItems is copied into apply, and apply into several connections: with a value of its
    // own, each copy would lose track of what another had built. Starting at none makes the first
    // real time count as new.
    auto shownTime = std::make_shared<PreferredClassTime>(PreferredClassTime::none);
    const auto fillTimeItems = [f, weightHolder, editorHolder, shownTime](PreferredClassTime t) {
        // None keeps the old widgets in place for the closing motion, and an unchanged time avoids
        // destroying a control the user may be handling. Going from morning to none and back to
        // morning therefore reuses the same widgets, while morning, none, afternoon rebuilds them.
        if (t == PreferredClassTime::none || t == *shownTime)
            return;
        *shownTime = t;
        // Restricted to direct children because each deletes its own descendants. A recursive
        // search would also list those descendants, and they would be deleted twice. Deleting a
        // widget also removes it from the holder's layout.
        qDeleteAll(weightHolder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        qDeleteAll(editorHolder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        const bool ranks = f.ranksScheduleOptions.value();
        const platform::Binding<double> tw = f.timePreferenceWeight;
        auto* slider = new RankingWeightSlider(QStringLiteral("Time preference"), QStringLiteral("Prefer more class time in this window"),
                                               R::chipSymbol(t), [tw] { return tw.value(); }, [tw](double v) { tw.set(v); },
                                               ranks);
        slider->setObjectName(QStringLiteral("timeWeight"));
        // Registered with the slider instead of the card, because the slider can be replaced while
        // the card lives on. A callback tied to the card would keep a pointer to a deleted slider.
        tw.onChanged(slider, [slider] { slider->refresh(); });
        weightHolder->layout()->addWidget(slider);
        // The pair is fixed for this editor's lifetime. Switching between morning and afternoon
        // therefore needs a new editor, not a refresh.
        const platform::Binding<qint64> start = windowStart(f, t), end = windowEnd(f, t);
        auto* editor = new PreferredTimeWindowEditor(
            R::windowTitle(t), [start] { return start.value(); }, [start](qint64 v) { start.set(v); },
            [end] { return end.value(); }, [end](qint64 v) { end.set(v); }, ranks);
        editor->setObjectName(QStringLiteral("timeWindowEditor"));
        // Start and end are separate bindings and can change independently, so each one refreshes
        // the editor.
        start.onChanged(editor, [editor] { editor->refresh(); });
        end.onChanged(editor, [editor] { editor->refresh(); });
        editorHolder->layout()->addWidget(editor);
    };
    // Fills the holders for the stored time before the first apply. If that time is none, they
    // stay empty until a part of the day is chosen.
    fillTimeItems(initial);

    // 8–9. Where ratings come from.
    auto* note = new QHBoxLayout;
    note->setSpacing(8);
    note->addWidget(new SymbolBadge(QStringLiteral("info.circle.fill"), 11, &AppPalette::accent), 0, Qt::AlignTop);
    note->addWidget(new ThemedLabel(QObject::tr("Professor ratings are user-submitted. Instructors without a matched "
                                                "rating remain eligible and are treated neutrally."),
                                    roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true),
                    1);
    column->addLayout(note);
    auto* link = new FilledButton(QStringLiteral("arrow.up.right.square"), QObject::tr("View Orvane on Rate My Professors"),
                                  roundedTextFont(11, FontWeight::Bold), &AppPalette::accent, [] { return QColor(Qt::transparent); },
                                  0, QMargins(0, 2, 0, 2));
    link->setObjectName(QStringLiteral("ratingSiteLink"));
    link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The face measures the text a little short at this size: room for the whole title.
    link->setFixedWidth(link->sizeHint().width() + 16);
    // Presented as a link with its address as the value, since activating it opens a site and
    // changes no setting.
    link->setAccessibleRole(QAccessible::Link);
    link->setAccessibleValue(R::ratingSiteUrl().toString());
    QObject::connect(link, &QAbstractButton::clicked, card, [] { platform::openLink(R::ratingSiteUrl()); });
    column->addWidget(link, 0, Qt::AlignLeft);
    column->addWidget(new SettingsDivider(0.14));

    // 11. Low-rating protection.
    auto* protection = new QVBoxLayout;
    protection->setSpacing(13);
    protection->addWidget(smallHeading(QObject::tr("LOW-RATING PROTECTION")));
    ToggleSwitch* penalize = nullptr;
    ToggleSwitch* highlight = nullptr;
    protection->addWidget(protectionRow(card, QStringLiteral("penalizeRow"), QStringLiteral("arrow.down.right.circle.fill"),
                                        15, QObject::tr("Strongly avoid low ratings"),
                                        QObject::tr("Reduce affected schedule scores by 75%"),
                                        f.penalizesLowRatedProfessors, &penalize));
    protection->addWidget(protectionRow(card, QStringLiteral("highlightRow"), QStringLiteral("exclamationmark.triangle.fill"),
                                        14, QObject::tr("Highlight affected courses"),
                                        QObject::tr("Show warnings in schedule views"), f.highlightsLowRatedProfessors,
                                        &highlight));
    auto* panel = new RoundedPanel(16, &AppPalette::canvas);
    panel->setObjectName(QStringLiteral("thresholdPanel"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(13, 13, 13, 13);
    panelColumn->setSpacing(8);
    auto* panelHeader = new QHBoxLayout;
    panelHeader->addWidget(new ThemedLabel(QObject::tr("Ratings below this are low"), roundedTextFont(11, FontWeight::Bold),
                                           &AppPalette::ink));
    panelHeader->addStretch(1);
    const QFont valueFont = roundedTextFont(12, FontWeight::Bold);
    auto* value = new ThemedLabel(QString(), valueFont, &AppPalette::warning);
    value->setObjectName(QStringLiteral("thresholdValue"));
    panelHeader->addWidget(value);
    panelColumn->addLayout(panelHeader);
    auto* threshold = new ThemedSlider;
    threshold->setTint(&AppPalette::warning);
    threshold->setObjectName(QStringLiteral("thresholdSlider"));
    threshold->setOrientation(Qt::Horizontal);
    // QSlider works in whole numbers, so ratings are converted to positions on the way in and back
    // to ratings on the way out.
    threshold->setRange(R::kThresholdSliderMinimum, R::kThresholdSliderMaximum);
    // A step of the slider is a tenth of a rating point: a screen reader reads and sets 1.0…4.0.
    threshold->setSpokenStep(0.1);
    // With a tenth of a point per position, an arrow key moves the threshold by 0.1 and a page
    // step of 5 moves it by 0.5.
    threshold->setSingleStep(1);
    threshold->setPageStep(5);
    threshold->setAccessibleName(QObject::tr("Low professor rating threshold"));
    panelColumn->addWidget(threshold);
    protection->addWidget(panel);
    protection->addWidget(new ThemedLabel(QObject::tr("Only matched ratings below the threshold are affected. Unrated "
                                                      "instructors stay neutral and are never highlighted."),
                                          roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addLayout(protection);

    const auto showThreshold = [threshold, value, b = f.lowProfessorRatingThreshold] {
        const double v = b.value();
        {
            // Without the block, setValue would emit valueChanged and the handler below would
            // store the position's rating. A stored 2.25, which lies between two tenths, could
            // then be altered just by being shown.
            const QSignalBlocker block(threshold);
            threshold->setValue(R::thresholdSliderPosition(v));
        }
        // The label and the spoken value come from the stored rating, not from the slider's
        // position, so they are not limited to the slider's steps.
        value->setText(R::thresholdValueText(v));
        threshold->setSpokenValue(R::thresholdAccessibilityValue(v), std::nullopt);
    };
    showThreshold();
    // A drag only writes the binding. The label and spoken value follow through the watcher
    // registered next, which runs showThreshold.
    QObject::connect(threshold, &QSlider::valueChanged, card, [b = f.lowProfessorRatingThreshold](int position) {
        b.set(R::thresholdFromSliderPosition(position));
    });
    f.lowProfessorRatingThreshold.onChanged(card, showThreshold);

    // Ranking on or off, and the preferred time: what shows, what can change, how faded.
    auto* fade = new QGraphicsOpacityEffect(card);
    // The card takes ownership of the effect. A widget holds one graphics effect at a time and
    // deletes the old one when another is set, so installing a different effect on this card would
    // leave apply with a dangling pointer.
    card->setGraphicsEffect(fade);
    // Brings the widgets in line with the stored switch and time. It reads the bindings, not the
    // widgets, so running it twice for one change gives the same result. Capturing by value
    // matters: it copies the fields behind the reference f, which may not outlive this function.
    const auto apply = [=](bool animated) {
        const PreferredClassTime t = f.preferredClassTime.value();
        const R::ControlStates s = R::controlStates(f.ranksScheduleOptions.value(), t);
        rankSwitch->setChecked(f.ranksScheduleOptions.value());
        fade->setOpacity(s.cardOpacity);
        // Drawn without the effect at full opacity: nothing to fade, nothing to pay for.
        fade->setEnabled(s.cardOpacity < 1.0);
        balance->setIsEnabled(s.weightsEnabled);
        professors->setIsEnabled(s.weightsEnabled);
        for (TimeChoiceChip* chip : chipList) {
            chip->setEnabled(s.chipsEnabled);
            chip->setChecked(chip->time() == t);
        }
        // Runs before the boxes are revealed, so they open with the widgets for the new time
        // already inside.
        fillTimeItems(t);
        // Set on the holders because their contents get replaced. Qt disables the children of a
        // disabled widget along with it.
        weightHolder->setEnabled(s.timeItemsEnabled);
        editorHolder->setEnabled(s.timeItemsEnabled);
        const platform::Motion* motion = animated ? &AppAnimation::appSwipe() : nullptr;
        weightBox->setRevealed(s.timeItemsShown, motion);
        editorBox->setRevealed(s.timeItemsShown, motion);
        // The highlight switch and the threshold slider are not touched here, so they stay usable
        // while ranking is off.
        penalize->setEnabled(s.penalizeEnabled);
    };
    apply(false);
    // The direct apply call puts the switch back on the stored value even if the write changed
    // nothing. When the watcher below fires as well, the repeat is harmless.
    QObject::connect(rankSwitch, &QAbstractButton::clicked, card, [b = f.ranksScheduleOptions, apply](bool on) {
        b.set(on);
        apply(false);
    });
    f.ranksScheduleOptions.onChanged(card, [apply] { apply(false); });
    for (TimeChoiceChip* chip : chipList)
        QObject::connect(chip, &QAbstractButton::clicked, card, [chip, b = f.preferredClassTime, apply] {
            // Qt toggles a checkable button before emitting clicked, so clicking the chosen chip
            // first unchecks it. Storing the same time and running apply checks it again.
            b.set(chip->time());
            apply(true);
        });
    f.preferredClassTime.onChanged(card, [apply] { apply(true); });
    return card;
}
