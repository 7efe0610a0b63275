// What each family shows on the fixture week, as layout descriptions and as pixels.
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/widgetkit/date_styles.h"
#include "platform/widgetkit/host/widget_host.h"
#include "widget/class_progress_widget.h"
#include "widget_fixtures.h"

using namespace tamberwidget;
using namespace widgettest;
using platform::widgetkit::ColorScheme;
using HomeKind = HomeScreenLayout::Kind;
using Kind = WidgetStatus::Kind;

namespace {

// stored = false stands for a widget with nothing saved, and timed = false for saved courses that
// have no meetings. The second flag matters only when the first is true.
struct Moment {
    const char* name;
    QDateTime at;
    bool stored = true;
    bool timed = true;
};

// The moments of the fixture week (term ends Friday 11 December; PHED 035A's half ended 16 October).
const Moment kMoments[] = {
    {"before-first-class", ny(2026, 12, 7, 8)},
    {"in-class", ny(2026, 12, 7, 10, 30)},
    {"between-classes", ny(2026, 12, 7, 12)},
    {"after-last-class", ny(2026, 12, 11, 12)},
    {"saturday", ny(2026, 12, 5, 11)},
    {"second-half-term", ny(2026, 10, 19, 15, 30)},
    {"after-term", ny(2026, 12, 14, 9)},
    {"no-snapshot", ny(2026, 12, 7, 10, 30), false},
    {"no-timed-classes", ny(2026, 12, 7, 10, 30), true, false},
};

WidgetScheduleSnapshot snapshotFor(const Moment& m)
{
    if (!m.stored)
        return WidgetScheduleSnapshot::empty();
    // A count of 2 with no meetings is what separates "No class times" from "Add your timetable".
    if (!m.timed)
        return *decodeWidgetSnapshot(QJsonDocument(snapshotJson({}, 2)).toJson());
    return fixtureWeek();
}

// Takes the same path as the widget: snapshot to status, then status to layout. The date of the
// moment is passed as today and decides startIsToday.
HomeScreenLayout layoutAt(const Moment& m, WidgetFamily family)
{
    const WidgetStatus s = ClassOccurrenceResolver::status(snapshotFor(m), m.at);
    return homeScreenLayout(s, family, m.at.date());
}

}  // namespace

TEST(WidgetLayouts, HomeScreenOnTheFixtureWeek)
{
    struct Expect {
        HomeKind kind;
        QString code;
        bool today;
        QString title;
    };
    // Matched to kMoments by index, so both lists must keep the same order and length. On Monday
    // at 12:00 the next class is MATH on Tuesday at 13:00, hence not today. On 19 October at 15:30
    // the PHED class of 15:00 to 16:00 would be running, but its range ended on 16 October, so
    // MATH on Tuesday comes next.
    const Expect expected[] = {
        {HomeKind::NextClass, "CPSC 035", true, {}},
        {HomeKind::CurrentClass, "CPSC 035", true, {}},
        {HomeKind::NextClass, "MATH 027", false, {}},
        {HomeKind::Empty, {}, false, "Classes complete"},
        {HomeKind::NextClass, "CPSC 035", false, {}},
        {HomeKind::NextClass, "MATH 027", false, {}},
        {HomeKind::Empty, {}, false, "Classes complete"},
        {HomeKind::Empty, {}, false, "Add your timetable"},
        {HomeKind::Empty, {}, false, "No class times"},
    };
    for (size_t i = 0; i < std::size(kMoments); ++i) {
        const Moment& m = kMoments[i];
        const HomeScreenLayout small = layoutAt(m, WidgetFamily::SystemSmall);
        const HomeScreenLayout medium = layoutAt(m, WidgetFamily::SystemMedium);
        EXPECT_EQ(small.kind, expected[i].kind) << m.name;
        EXPECT_EQ(small.courseCode, expected[i].code) << m.name;
        // An empty layout has a title and a detail text but no class, so the class fields are
        // checked only in the other branch.
        if (small.kind == HomeKind::Empty) {
            EXPECT_EQ(small.title, expected[i].title) << m.name;
            EXPECT_EQ(small.detailLineLimit, 2);
            EXPECT_EQ(medium.detailLineLimit, 1);
            EXPECT_EQ(small.spacing, 9);
        } else {
            EXPECT_EQ(small.startIsToday, expected[i].today) << m.name;
            EXPECT_EQ(small.codePointSize, 22);
            EXPECT_EQ(medium.codePointSize, 26);
            EXPECT_FALSE(small.courseTitle) << "no title row when small";
            EXPECT_TRUE(medium.courseTitle);
            // A class in progress gets one unit more space than an upcoming one, in both sizes: 8
            // against 7 when small, 10 against 9 when medium.
            EXPECT_EQ(small.spacing, small.kind == HomeKind::CurrentClass ? 8 : 7);
            EXPECT_EQ(medium.spacing, small.kind == HomeKind::CurrentClass ? 10 : 9);
        }
    }
}

TEST(WidgetLayouts, TextsColoursAndAccessoryFaces)
{
    EXPECT_EQ(locationText(""), "Location unavailable");
    // Only a truly empty location gets the substitute text; blanks are shown as stored.
    EXPECT_EQ(locationText("  "), "  ");
    EXPECT_EQ(accentColor("teal").greenF(), accentColor("teal").blueF());
    // Coral is the fallback for an unknown or empty name. "Blue" ends there too, because names are
    // matched with their case.
    for (const char* coral : {"coral", "", "Blue", "purple"})
        EXPECT_EQ(accentColor(coral), accentColor("coral")) << coral;
    // Without this check, a function that returned coral for every name would pass the loop above.
    EXPECT_NE(accentColor("blue"), accentColor("coral"));

    // Meeting 6 is ECON 001, Wednesday from minute 810 to 885, which is 13:30 to 14:45, and it has
    // no room. The occurrence is built by hand, so the same class can be shown both as running and
    // as next.
    const ClassOccurrence econ{fixtureWeek().meetings[6], ny(2026, 12, 9, 13, 30), ny(2026, 12, 9, 14, 45)};
    const AccessoryLayout inClass = accessoryLayout({Kind::InClass, econ});
    EXPECT_EQ(inClass.symbol, "book.closed.fill");
    // The face drops the space from the code, while the accessible label keeps it.
    EXPECT_EQ(inClass.faceCode, "ECON001");
    EXPECT_EQ(inClass.accessibleLabel, "ECON 001");
    EXPECT_EQ(inClass.accessibleValue, "Class in progress");
    EXPECT_EQ(inClass.inlineLead, QString::fromUtf8("ECON 001 \u00B7 "));
    EXPECT_EQ(inClass.location, "Location unavailable");
    const AccessoryLayout next = accessoryLayout({Kind::UpNext, econ});
    EXPECT_EQ(next.inlineLead, QString::fromUtf8("Next: ECON 001 \u00B7 "));
    EXPECT_EQ(next.accessibleLabel, "Next class, ECON 001");
    EXPECT_EQ(next.title, "UP NEXT");
    // Kinds without a class come with no occurrence, so the layout must not read one.
    const AccessoryLayout none = accessoryLayout({Kind::NoTimedClasses, std::nullopt});
    EXPECT_EQ(none.title, "No timed classes");
    EXPECT_EQ(none.detail, "Check your saved schedule");
    EXPECT_EQ(accessoryLayout({Kind::NoSchedule, std::nullopt}).inlineLead, "Open TamberPlan to add your timetable");

    ClassProgressWidget widget;
    EXPECT_EQ(widget.kind(), "ClassProgressWidget");
    EXPECT_EQ(widget.displayName(), "Class Progress");
    // Only the home sizes are offered, yet the accessory families still produce texts and pixels,
    // which the tests here check directly.
    EXPECT_EQ(widget.supportedFamilies(), (QList<WidgetFamily>{WidgetFamily::SystemSmall, WidgetFamily::SystemMedium}));
    const ClassProgressEntry entry(ny(2026, 12, 9, 13, 45), fixtureWeek());
    // The context's time is five minutes after the entry's date. Live texts count from the
    // context: 13:50 to the end at 14:45 is the 55:00 expected below.
    platform::widgetkit::RenderContext context{ny(2026, 12, 9, 13, 50), QLocale(), testsupport::newYork()};
    EXPECT_EQ(widget.accessibleText(WidgetFamily::AccessoryCircular, entry, context), "ECON 001, Class in progress");
    EXPECT_EQ(widget.accessibleText(WidgetFamily::AccessoryInline, entry, context),
              QString::fromUtf8("ECON 001 \u00B7 55:00 left"));
    EXPECT_TRUE(widget.hasLiveSeconds(WidgetFamily::SystemSmall, entry, context));
}

TEST(WidgetDateStyles, LiveTexts)
{
    const QDateTime now = ny(2026, 12, 7, 9, 0);
    EXPECT_EQ(platform::widgetkit::timerText(now, now.addSecs(75)), "1:15");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The hour appears only when there is one,
    // and minutes are then padded to two digits.
    EXPECT_EQ(platform::widgetkit::timerText(now, now.addSecs(3725)), "1:02:05");
    // A timer whose end has passed stays at zero and does not go negative.
    EXPECT_EQ(platform::widgetkit::timerText(now, now.addSecs(-5)), "0:00");
    EXPECT_EQ(platform::widgetkit::relativeText(now, now.addSecs(2 * 3600 + 5 * 60)), "in 2 hr, 5 min");
    EXPECT_EQ(platform::widgetkit::relativeText(now, now.addDays(3)), "in 3 days");
    EXPECT_EQ(platform::widgetkit::relativeText(now, now.addSecs(-300)), "5 min ago");
    // QLocale() is the default locale, so this text and the weekday below hold only where that
    // locale writes times and days in the US English way.
    EXPECT_EQ(platform::widgetkit::timeOfDayText(ny(2026, 12, 7, 13, 5), QLocale(), testsupport::newYork()), "1:05 PM");
    EXPECT_EQ(platform::widgetkit::abbreviatedWeekdayText(ny(2026, 12, 8, 13), QLocale(), testsupport::newYork()), "Tue");
}

// Pixels: each moment in both home sizes, and each accessory family once. Set
// TAMBER_UPDATE_GOLDENS=1 to write the expected images anew (then look at them).
TEST(WidgetLayouts, PixelGoldens)
{
    const QString goldenDir = QStringLiteral(TAMBER_SOURCE_DIR "/tests/widget/golden");
    const QString diffDir = QStringLiteral(TAMBER_BINARY_DIR "/widget-golden-diffs");
    // Only the presence of the variable counts, so a value of 0 also switches to writing.
    const bool update = qEnvironmentVariableIsSet("TAMBER_UPDATE_GOLDENS");
    ClassProgressWidget widget;
    struct Shot {
        QString name;
        WidgetFamily family;
        Moment moment;
        ColorScheme scheme;
    };
    // Nine moments in two sizes make 18 shots, and the accessory faces below add three. The name
    // is also the file name of the golden, so it must stay unique.
    QList<Shot> shots;
    for (const Moment& m : kMoments)
        for (WidgetFamily f : {WidgetFamily::SystemSmall, WidgetFamily::SystemMedium})
            shots.append({QString::fromLatin1(m.name) + u'-' + platform::widgetkit::familyName(f), f, m, ColorScheme::Dark});
    // kMoments is indexed by position here and below: 1 is "in-class" and 0 is
    // "before-first-class". Reordering that list would change these pictures under unchanged
    // names.
    shots.append({"in-class-accessoryInline-light", WidgetFamily::AccessoryInline, kMoments[1], ColorScheme::Light});
    shots.append({"in-class-accessoryCircular-dark", WidgetFamily::AccessoryCircular, kMoments[1], ColorScheme::Dark});
    shots.append({"before-first-class-accessoryRectangular-light", WidgetFamily::AccessoryRectangular, kMoments[0],
                  ColorScheme::Light});

    QDir().mkpath(diffDir);
    for (const Shot& s : shots) {
        const ClassProgressEntry entry(s.moment.at, snapshotFor(s.moment));
        // Painted five minutes after the entry's date: live texts move, the status does not.
        const QImage image = platform::widgetkit::renderWidget(widget, s.family, entry, s.moment.at.addSecs(300),
                                                               s.scheme, 1.0)
                                 .convertToFormat(QImage::Format_ARGB32);
        const QString path = goldenDir + u'/' + s.name + QStringLiteral(".png");
        // In this mode the image is saved and the comparison skipped, so a passing run says
        // nothing about whether the pictures are right.
        if (update) {
            QDir().mkpath(goldenDir);
            ASSERT_TRUE(image.save(path)) << path.toStdString();
            continue;
        }
        // Both images are brought to the same format so that their pixels compare channel by
        // channel. A missing or unreadable file yields a null image, which the next line reports.
        const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString();
        // Must stop the test on a mismatch, because the loop reads both images with the same
        // coordinates.
        ASSERT_EQ(golden.size(), image.size()) << s.name.toStdString();
        QImage diff(image.size(), QImage::Format_ARGB32);
        diff.fill(Qt::black);
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
                // The distance is the largest difference in a single channel, not the sum. (200,
                // 100, 50, 255) against (230, 145, 50, 255) gives 45 from green and counts as
                // differing, since it is over 40.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                if (d > 40) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
            }
        // A few pixels of anti-aliasing may differ between font rasterisers; a moved or missing
        // element differs in hundreds.
        const int allowed = image.width() * image.height() / 200;
        // The limit is half a percent of the area: an image of 300 by 200 pixels may differ in 300
        // of them. The files are written before the check below so that its message can point to
        // them, with differing pixels in red on black.
        if (differing > allowed) {
            image.save(diffDir + u'/' + s.name + QStringLiteral("-actual.png"));
            diff.save(diffDir + u'/' + s.name + QStringLiteral("-diff.png"));
        }
        // A non-stopping check, so one changed picture does not keep the remaining shots from
        // being compared.
        EXPECT_LE(differing, allowed) << s.name.toStdString() << ": see " << diffDir.toStdString();
    }
}
