// The score editor's rules: the number text it shows, what it reads back, and when Save works.
#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "grades/model/grade_number.h"
#include "grades/model/grade_score_editor_configuration.h"

using namespace gradeeditor;

namespace {

// Runs the test body under another default locale (and, where the machine has it, the same C
// library numeric locale), then puts the pinned ones back.
class LocaleScope {
public:
    // Without cName only Qt's default locale changes and LC_NUMERIC stays as it is. The result of
    // setlocale is not looked at: on a machine lacking the named locale the C library keeps its
    // old one, and the test goes on under the Qt locale alone.
    explicit LocaleScope(const QLocale& locale, const char* cName = nullptr)
    {
        QLocale::setDefault(locale);
        if (cName)
            std::setlocale(LC_NUMERIC, cName);
    }
    ~LocaleScope()
    {
        // Goes back to fixed values, US English and "C", not to whatever was active before. A
        // scope nested inside another would therefore end the outer one too.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::setlocale(LC_NUMERIC, "C");
    }
};

// An empty percentage stands for a score not recorded yet, a set one for an edit of a stored
// score.
GradeScoreEditorConfiguration withPercentage(std::optional<double> percentage, bool names = true)
{
    GradeScoreEditorConfiguration c;
    c.title = QStringLiteral("Edit CS35 lab");
    c.name = QStringLiteral("Lab 1");
    c.percentage = percentage;
    c.allowsNameEditing = names;
    return c;
}

TEST(GradeEditorRules, GradeNumberShowsOneFractionDigitOnlyWhenTheValueIsNotWhole)
{
    // The choice of a fraction digit looks at the value before rounding: 89.96 is not whole, so it
    // shows "90.0" and not "90", and 0.04 shows "0.0". Negative zero must lose its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = { { 90, "90" }, { 87.5, "87.5" }, { 87.56, "87.6" }, { 89.96, "90.0" }, { 0, "0" },
        { -0.0, "0" }, { 100, "100" }, { 103, "103" }, { 0.04, "0.0" } };
    for (const auto& c : cases)
        EXPECT_EQ(gradeNumber(c.value), QString::fromLatin1(c.text)) << c.value;
    // Opened only after the table, whose texts with a point hold under US English.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(gradeNumber(87.5), QStringLiteral("87,5"));
}

TEST(GradeEditorRules, ParseReadsTheWholeTextAsACLocaleNumber)
{
    // A single comma counts as the decimal point, but a second separator of either kind refuses
    // the text. The whole text must be used up, and outer white space is refused although strtod
    // by itself would skip a leading space or tab.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        { "87.5", 87.5 },
        { "87,5", 87.5 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "+50", 50 },
        { "1e2", 100 },
        { "0", 0 },
        { "100", 100 },
        { "100.01", 100.01 },
        { "-1", -1 },
        { "", {} },
        { " 87", {} },
        { "87 ", {} },
        { "\t87", {} },
        { "87%", {} },
        { "1,5,0", {} },
        { "abc", {} },
        { "87.5.1", {} },
        { "８７", {} },
    };
    for (const auto& c : cases) {
        const auto value = parsePercentage(QString::fromUtf8(c.text));
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    // Read, then refused by the range test.
    EXPECT_TRUE(std::isinf(*parsePercentage(QStringLiteral("inf"))));
    // nan and inf are numbers to the parser, so callers have to test the range and cannot take a
    // parsed value as a usable percentage.
    EXPECT_TRUE(std::isnan(*parsePercentage(QStringLiteral("nan"))));
    // The text holds a NUL between "87" and "5". A reader that works on a C string would stop
    // there and take it for a complete 87.
    EXPECT_FALSE(parsePercentage(QStringLiteral("87\u00005")));
}

TEST(GradeEditorRules, CanSaveNeedsANameAndAValueFromZeroToOneHundred)
{
    // With no stored percentage there is no untouched text to accept, so each row has to pass the
    // parse and the range test by itself.
    const GradeScoreEditorConfiguration fresh = withPercentage(std::nullopt);
    const struct {
        const char* name;
        const char* value;
        bool saves;
    } cases[] = {
        { "Lab 1", "87,5", true },
        { "Lab 1", "0", true },
        { "Lab 1", "100", true },
        { "Lab 1", "1e2", true },
        { "Lab 1", "100.01", false },
        { "Lab 1", "-1", false },
        { "Lab 1", "", false },
        { "Lab 1", " 87", false },
        { "Lab 1", "87 ", false },
        { "Lab 1", "inf", false },
        { "Lab 1", "nan", false },
        { "Lab 1", "1,5,0", false },
        { "   ", "87", false },
        { "\n\u0085", "87", false },
        { "  Lab 2 ", "87", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(canSave(fresh, QString::fromUtf8(c.name), QString::fromUtf8(c.value)), c.saves)
            << '"' << c.name << "\" \"" << c.value << '"';
    EXPECT_EQ(trimmedName(QStringLiteral("  Lab 2 \n")), QStringLiteral("Lab 2"));
}

TEST(GradeEditorRules, AnUntouchedValueHandsBackTheStoredPercentage)
{
    // The field shows 87.56 rounded to "87.6". Text equal to that initial text gives back the
    // stored 87.56; parsing it instead would turn each rename into a silent change to 87.6. Any
    // other text, such as "87.7", is parsed.
    const GradeScoreEditorConfiguration stored = withPercentage(87.56);
    EXPECT_EQ(initialPercentageText(stored), QStringLiteral("87.6"));
    EXPECT_EQ(editedValue(stored, QStringLiteral("87.6")), 87.56); // a rename keeps 87.56
    EXPECT_EQ(editedValue(stored, QStringLiteral("87.7")), 87.7);
    EXPECT_EQ(initialPercentageText(withPercentage(std::nullopt)), QString());
}

TEST(GradeEditorRules, ACommaLocaleShowsAndReadsBackItsOwnText)
{
    // The C name matters only where that locale is installed; the next test builds one so that the
    // case does not depend on the machine.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany), "de_DE.UTF-8");
    const GradeScoreEditorConfiguration stored = withPercentage(87.5);
    EXPECT_EQ(initialPercentageText(stored), QStringLiteral("87,5"));
    EXPECT_TRUE(canSave(stored, stored.name, QStringLiteral("87,5")));
    EXPECT_EQ(parsePercentage(QStringLiteral("87,5")), 87.5);
    EXPECT_EQ(parsePercentage(QStringLiteral("87.25")), 87.25);
}

TEST(GradeEditorRules, TheParseIgnoresACommaDecimalCLibraryLocale)
{
    // Build a German C-library locale privately, so the process really reads "," as its
    // decimal point, as it does once Qt takes the locale from such an environment.
    QTemporaryDir dir;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            dir.filePath(QStringLiteral("de_DE.UTF-8")) });
    // False when localedef is not installed, fails to start or runs longer than a minute. Such a
    // machine skips the test and does not fail it.
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "localedef cannot build de_DE here";
    // A null array means that the variable was unset, an empty one that it was set to nothing. The
    // isNull test below needs this difference to restore the environment exactly.
    const QByteArray oldPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // Must follow the change of LOCPATH, which is where the C library looks for the new locale.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (switched) {
        char* end = nullptr;
        // Shows that the comma locale is really in force: strtod reads "87" and stops at index 2,
        // the point. Without this check the expectations below could pass under the plain "C"
        // locale and prove nothing.
        const char text[] = "87.5";
        std::strtod(text, &end);
        EXPECT_EQ(end, text + 2) << "plain strtod should stop at the point under this locale";
        EXPECT_EQ(parsePercentage(QStringLiteral("87.5")), 87.5);
        EXPECT_EQ(parsePercentage(QStringLiteral("87,5")), 87.5);
        EXPECT_FALSE(parsePercentage(QStringLiteral("1,5,0")));
    }
    // Locale and environment are put back before the skip below, because GTEST_SKIP returns from
    // the test at once and later tests share this process.
    std::setlocale(LC_NUMERIC, "C");
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);
    if (!switched)
        GTEST_SKIP() << "the generated locale could not be selected";
}

TEST(GradeEditorRules, ALocaleWithItsOwnDigitsCanSaveTheTextItShows)
{
    // The shown text uses digits that the parser refuses. Saving works only because text equal to
    // the initial text hands back the stored value without a parse; the assertion makes sure that
    // this is the path under test.
    LocaleScope arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
    const GradeScoreEditorConfiguration stored = withPercentage(87.5);
    const QString shown = initialPercentageText(stored);
    ASSERT_FALSE(parsePercentage(shown))
        << "expected digits that strtod cannot read: " << shown.toStdString();
    EXPECT_TRUE(canSave(stored, stored.name, shown));
    EXPECT_EQ(editedValue(stored, shown), 87.5);
}

TEST(GradeEditorRules, FocusStartsOnTheNameOnlyForANewNamedScore)
{
    // A new score starts on the name, but an existing one starts on the percentage even if its
    // name can be edited. Without a name field the percentage is the only choice.
    EXPECT_EQ(initialFocus(withPercentage(std::nullopt, true)), Field::name);
    EXPECT_EQ(initialFocus(withPercentage(80, true)), Field::percentage);
    EXPECT_EQ(initialFocus(withPercentage(std::nullopt, false)), Field::percentage);
}

} // namespace
