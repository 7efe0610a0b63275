/*
 * Builds the body of the timetable page top to bottom: an optional block for editing courses, an
 * optional export card, and a reset block that is present in every build. Both tappable blocks get
 * their row from makeSettingsRowCard(), which wraps a laid-out panel in a button and runs the
 * callback it was given. The page keeps no state of its own: what it shows is fixed by the
 * arguments, so a change in them needs a new page.
 */
#include "settings/views/timetable_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "builder/views/schedule_export_view.h"
#include "builder/views/schedule_pdf_builder.h"
#include "catalog/app_theme.h"
#include "kit/form_controls.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"

using platform::FontWeight;

namespace {

// Reads the accent at each call, so a caller that passes this as a function gets the tint of the
// palette in force at that moment.
QColor accentAt(double opacity)
{
    QColor c = AppPalette::accent();
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

QAbstractButton* makeSettingsRowCard(const SettingsRowCardStyle& style, const QString& title, const QString& detail,
                                     std::function<void()> action)
{
    constexpr double kCorner = 20;
    auto* face = new RoundedPanel(kCorner, &AppPalette::card);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    const QSize frame(style.iconFrame, style.iconFrame);
    auto* icon = new SymbolBadge(style.symbol, 18, &AppPalette::accent, frame,
                                 style.circleIcon ? SymbolBadge::Shape::Circle : SymbolBadge::Shape::RoundedSquare,
                                 [] { return accentAt(0.11); }, 14);
    icon->setFixedSize(frame);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(style.textSpacing);
    texts->addWidget(new ThemedLabel(title, roundedTextFont(16, FontWeight::Bold),
                                     style.accentTitle ? ColorFn(&AppPalette::accent) : ColorFn(&AppPalette::ink), true));
    texts->addWidget(
        new ThemedLabel(detail, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    row->addLayout(texts, 1);
    row->addWidget(new SymbolBadge(QStringLiteral("chevron.right"), 13, &AppPalette::secondaryInk), 0, Qt::AlignVCenter);
    // The panel is finished first and then handed to the button, which has the same corner radius
    // so that both outlines agree.
    auto* button = new CardButton(face, kCorner);
    // Title and detail are joined into one spoken name, such as "Reset timetable, Clear courses
    // and restore default preferences".
    button->setAccessibleName(title + QStringLiteral(", ") + detail);
    button->setCursor(Qt::PointingHandCursor);
    // The button is also the context object, so the connection and the callback it holds end with
    // the button. An empty callback is allowed and makes a click do nothing; calling it unchecked
    // would throw.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// The returned page has no parent yet, so the caller owns it until it is placed in a layout or
// under a parent.
QWidget* makeTimetablePage(bool canEditCourses, const QList<ScheduledCourseChoice>& scheduleChoices,
                           std::function<void()> onEditCourses, std::function<void()> onRequestReset)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("timetablePage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    if (canEditCourses) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("changeCoursesBlock"));
        auto* stack = new QVBoxLayout(block);
        // The 16 below the row adds to the column's spacing of 16, which leaves 32 before the next
        // block.
        stack->setContentsMargins(0, 0, 0, 16);
        stack->setSpacing(14);
        stack->addWidget(makeKicker(QObject::tr("TIMETABLE")));
        QAbstractButton* row =
            makeSettingsRowCard({QStringLiteral("book.closed.fill"), 46, false, false, 4}, QObject::tr("Change courses"),
                                QObject::tr("Return to course selection and build a new schedule"),
                                std::move(onEditCourses));
        row->setObjectName(QStringLiteral("changeCoursesButton"));
        row->setAccessibleDescription(QObject::tr("Keeps your current choices selected while you edit them"));
        stack->addWidget(row);
        column->addWidget(block);
    }

    if (!scheduleChoices.isEmpty()) {
        auto* card = new ScheduleExportView(SchedulePDFExport{SchedulePDFBuilder::data(scheduleChoices)});
        card->setObjectName(QStringLiteral("scheduleExportCard"));
        column->addWidget(card);
    }

    auto* reset = new QWidget;
    reset->setObjectName(QStringLiteral("startOverBlock"));
    auto* stack = new QVBoxLayout(reset);
    // The 24 above the kicker adds to the column's spacing, giving 40 after a preceding block, or
    // 24 when this block stands alone.
    stack->setContentsMargins(0, 24, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(makeKicker(QObject::tr("START OVER")));
    QAbstractButton* row = makeSettingsRowCard({QStringLiteral("arrow.counterclockwise"), 42, true, true, 3},
                                               QObject::tr("Reset timetable"),
                                               QObject::tr("Clear courses and restore default preferences"),
                                               std::move(onRequestReset));
    row->setObjectName(QStringLiteral("resetTimetableButton"));
    stack->addWidget(row);
    column->addWidget(reset);
    return page;
}
