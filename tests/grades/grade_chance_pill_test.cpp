// The chance pills of the CS35 standards are painted by one widget each: it must measure, lay out
// and look exactly as the panel of a symbol badge and a fitting label it stands for, in both
// modes, whether the text fits, shrinks or is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>

#include "catalog/app_theme.h"
#include "kit/rich_panels.h"
#include "support/fixtures.h"

using platform::FontWeight;

namespace {

// The pill as three widgets, as the standards cards were built before.
QWidget* widgetPill(const QString& symbol, const QString& text)
{
    auto* pill = new RoundedPanel(10, &AppPalette::softTint);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(6, 7, 6, 7);
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(new SymbolBadge(symbol, symbolPointsBesideText(8), &AppPalette::secondaryInk, QSize(11, 11),
        SymbolBadge::Shape::None, {}, 0, pill));
    row->addWidget(new FittingLabel(text, roundedTextFont(8, FontWeight::Bold), &AppPalette::secondaryInk, 0.65,
                       Qt::AlignLeft, pill),
        0);
    row->addStretch(1);
    return pill;
}

QWidget* paintedPill(const QString& symbol, const QString& text)
{
    const SymbolTextPill::Look look { 10, &AppPalette::softTint, QMargins(6, 7, 6, 7), 4, symbolPointsBesideText(8),
        QSize(11, 11), roundedTextFont(8, FontWeight::Bold), &AppPalette::secondaryInk, 0.65 };
    return new SymbolTextPill(symbol, text, look);
}

QImage shown(QWidget* pill, int width)
{
    pill->resize(width, pill->sizeHint().height());
    pill->show();
    QApplication::processEvents();
    return pill->grab().toImage();
}

TEST(GradeChancePill, MeasuresAndPaintsAsTheWidgetsItStandsFor)
{
    const QList<std::pair<QString, QString>> pills = {
        { QStringLiteral("1.circle.fill"), QStringLiteral("Quiz week 4") },
        { QStringLiteral("2.circle.fill"), QStringLiteral("Makeup week 11") },
        { QStringLiteral("arrow.clockwise.circle.fill"), QStringLiteral("Reflection due the last day of classes") },
    };
    // Roomy, exactly fitting, shrinking the text, and cutting it.
    const QList<int> widths = { 160, 90, 60, 34 };
    for (bool dark : { false, true }) {
        testsupport::ThemeScope theme(QStringLiteral("forest"), dark);
        for (const auto& [symbol, text] : pills) {
            std::unique_ptr<QWidget> before(widgetPill(symbol, text));
            std::unique_ptr<QWidget> after(paintedPill(symbol, text));
            EXPECT_EQ(after->sizeHint(), before->sizeHint()) << text.toStdString();
            EXPECT_EQ(after->minimumSizeHint(), before->minimumSizeHint()) << text.toStdString();
            EXPECT_EQ(after->accessibleName(), text);
            for (int width : widths)
                EXPECT_EQ(shown(after.get(), width), shown(before.get(), width))
                    << text.toStdString() << " at " << width << (dark ? " dark" : " light");
        }
    }
}

} // namespace
