// The due dates of a table as a spreadsheet writes them: the locale's own short and long date forms.
#include <QRegularExpression>

#include "platform/foundation/dates.h"
#include "platform/foundation/locale_conventions.h"
#include "todos/model/todo_import_builder.h"

namespace TodoImportBuilder {

namespace {

// The blanks a locale's date form may hold between its parts; a spreadsheet may write any of them.
const QString kBlank = QStringLiteral("[ \\x{00A0}\\x{202F}]+");

// Alternatives of a regular expression for the given names, the longest first, so that a whole
// name is tried before a shorter one it starts with ("Sept." before "Sept").
QString alternatives(QStringList names)
{
    // Long, short and standalone names often coincide, so the list arrives with repeats. The
    // stable sort leaves names of equal length in the order given.
    names.removeDuplicates();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A name such as "Sept." holds a dot, which unescaped would match any character.
    for (QString& name : names)
        name = QRegularExpression::escape(name);
    // The parentheses make exactly one capture group. localeDate() pairs groups with fields by
    // position, so a further capturing group would shift all later fields.
    return u'(' + names.join(u'|') + u')';
}

// Adds `name` → `value`; a name two values share reads as neither.
void addName(QHash<QString, int>& names, const QString& name, int value)
{
    const QString key = name.toCaseFolded();
    if (key.isEmpty())
        return;
    // Zero marks a shared name. If one name stands for months 6 and 7, the first call stores 6 and
    // the second replaces it with 0. Lookups of unknown names also give 0, and localeDate()
    // refuses both.
    const auto it = names.constFind(key);
    if (it == names.constEnd())
        names.insert(key, value);
    else if (*it != value)
        names.insert(key, 0);
}

}  // namespace

// Gathers the locale's month and weekday names, then turns its short and long date formats into
// patterns with their fields in group order. A format that cannot be used is skipped, so there may
// be fewer than two forms, or none.
DayReader::DayReader(const QLocale& requested, const QTimeZone& zone) : m_zone(zone)
{
    const QLocale locale = platform::conventionsLocale(requested);
    QStringList monthNames;
    QStringList weekdayNames;
    for (const QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        for (int month = 1; month <= 12; ++month) {
            // Some languages inflect a month's name inside a date, so both the in-date and the
            // standalone spelling are accepted.
            for (const QString& name : {locale.monthName(month, type), locale.standaloneMonthName(month, type)}) {
                addName(m_months, name, month);
                monthNames.append(name);
            }
        }
        for (int weekday = 1; weekday <= 7; ++weekday) {
            for (const QString& name : {locale.dayName(weekday, type), locale.standaloneDayName(weekday, type)}) {
                addName(m_weekdays, name, weekday);
                weekdayNames.append(name);
            }
        }
    }

    // Qt's date format language: runs of d, M and y are the fields, text in apostrophes (with ''
    // for an apostrophe) and every other character stand for themselves.
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateFormat(type);
        QString pattern = QStringLiteral("^");
        Form form;
        bool usable = true;
        const auto literal = [&](QChar c) {
            // Each kind of blank in the format matches any run of the three kinds. A second blank
            // right after the first adds nothing, since the class already repeats.
            if (c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F)) {
                if (!pattern.endsWith(kBlank))
                    pattern += kBlank;
            } else {
                pattern += QRegularExpression::escape(QString(c));
            }
        };
        // There is no step in the loop header: each branch moves i past what it consumed.
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            if (c == u'\'') {
                if (i + 1 < format.size() && format[i + 1] == u'\'') {
                    literal(c);
                    i += 2;
                    continue;
                }
                // Copies quoted text literally, so that in "d 'de' MMMM" the quoted d is not taken
                // for a day field. The loop stops on the closing apostrophe, and the increment
                // after it steps over that.
                for (++i; i < format.size(); ++i) {
                    if (format[i] == u'\'') {
                        if (i + 1 < format.size() && format[i + 1] == u'\'') {
                            literal(format[i]);
                            ++i;
                            continue;
                        }
                        break;
                    }
                    literal(format[i]);
                }
                ++i;
                continue;
            }
            if (c != u'd' && c != u'M' && c != u'y') {
                literal(c);
                ++i;
                continue;
            }
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            i += run;
            if (c == u'y') {
                if (run != 2 && run != 4)
                    usable = false;
                // Both lengths are accepted whichever one the format names, with four digits tried
                // first.
                pattern += QStringLiteral("([0-9]{4}|[0-9]{2})");
                form.fields.append(Field::year);
            } else if (run <= 2) {
                // One or two digits match whether the format says d or dd, so "3" and "03" both
                // read.
                pattern += QStringLiteral("([0-9]{1,2})");
                form.fields.append(c == u'd' ? Field::day : Field::month);
            } else if (run <= 4) {
                // Runs of three and four mean short and long names, but either kind is accepted
                // for both.
                pattern += alternatives(c == u'd' ? weekdayNames : monthNames);
                form.fields.append(c == u'd' ? Field::weekdayName : Field::monthName);
            } else {
                usable = false;
            }
        }
        // A weekday is optional, while day, month and year must all be there to make a date.
        const bool complete = form.fields.contains(Field::day) && form.fields.contains(Field::year)
            && (form.fields.contains(Field::month) || form.fields.contains(Field::monthName));
        if (!usable || !complete)
            continue;
        // Unlike $, \z does not match before a trailing line break, so the whole text has to fit.
        form.pattern.setPattern(pattern + QStringLiteral("\\z"));
        form.pattern.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        if (!form.pattern.isValid())
            continue;
        // Only a numeric month can be confused with the day. The swapped form keeps the pattern,
        // as both groups match the same digits, and exchanges the meanings: day, month, year
        // becomes month, day, year. The copy must be made before form is moved away below.
        if (form.fields.contains(Field::day) && form.fields.contains(Field::month)) {
            Form swapped = form;
            for (Field& field : swapped.fields)
                field = field == Field::day ? Field::month : field == Field::month ? Field::day : field;
            m_swapped.append(std::move(swapped));
        }
        m_forms.append(std::move(form));
    }
}

// Returns the date from the first form that matches and gives a real, consistent date; a form that
// fails either test gives way to the next.
std::optional<QDate> DayReader::localeDate(const QString& text, const QList<Form>& forms) const
{
    for (const Form& form : forms) {
        const QRegularExpressionMatch match = form.pattern.match(text);
        if (!match.hasMatch())
            continue;
        // A field given twice must say the same both times.
        int day = 0, month = 0, year = 0, weekday = 0;
        bool consistent = true;
        // Zero means not set yet, so a value of zero, from "00" or from an unknown or shared name,
        // rules the form out.
        const auto set = [&](int& field, int value) {
            if (value <= 0 || (field != 0 && field != value))
                consistent = false;
            field = value;
        };
        for (qsizetype f = 0; f < form.fields.size(); ++f) {
            const QString captured = match.captured(int(f) + 1);
            switch (form.fields[f]) {
            case Field::day:
                set(day, captured.toInt());
                break;
            case Field::month:
                set(month, captured.toInt());
                break;
            case Field::monthName:
                set(month, m_months.value(captured.toCaseFolded()));
                break;
            case Field::year:
                // Two digits are a year of this century, as the spreadsheet took them when typed.
                set(year, captured.size() == 2 ? 2000 + captured.toInt() : captured.toInt());
                break;
            case Field::weekdayName:
                set(weekday, m_weekdays.value(captured.toCaseFolded()));
                break;
            }
        }
        if (!consistent)
            continue;
        const QDate date(year, month, day);
        // Qt numbers weekdays 1 for Monday to 7 for Sunday both here and in the locale's names, so
        // the two compare directly. Zero means the form had no weekday.
        if (!date.isValid() || (weekday != 0 && date.dayOfWeek() != weekday))
            continue;
        return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> DayReader::read(const QString& text) const
{
    // parseDay() goes first; the locale's forms see only what it does not read.
    if (auto day = parseDay(text, m_zone))
        return day;
    const std::optional<QDate> date = localeDate(text, m_forms);
    if (!date)
        return std::nullopt;
    const QDateTime start = platform::startOfDay(*date, m_zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

DayReader::Order DayReader::order(const QString& text) const
{
    // Most texts read in no swapped form: one look settles them.
    const std::optional<QDate> swapped = localeDate(text, m_swapped);
    // Gives fits also for a text that reads in no form at all, and for one parseDay() accepts,
    // whose order is not in question.
    if (!swapped || parseDay(text, m_zone))
        return Order::fits;
    // With a d/M/y locale, "05/03/2024" is 5 March here and 3 May swapped, so either. "03/25/2024"
    // has no month 25 here, so swapped. "04/04/2024" is the same day both ways, so fits.
    const std::optional<QDate> here = localeDate(text, m_forms);
    return here && *here != *swapped ? Order::either : here ? Order::fits : Order::swapped;
}

}  // namespace TodoImportBuilder
