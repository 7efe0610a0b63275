#include "grades/model/grade_score_editor_configuration.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "grades/model/grade_number.h"
#include "grades/model/gradebook_json.h"

namespace gradeeditor {

namespace {

// Plain strtod follows the process locale, which Qt sets from the environment: under a
// decimal-comma locale it would stop at the ".". A private "C" locale reads the same
// everywhere.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

QString initialPercentageText(const GradeScoreEditorConfiguration& configuration)
{
    return configuration.percentage ? gradeNumber(*configuration.percentage) : QString();
}

std::optional<double> parsePercentage(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.at(0);
    if (first == u' ' || first == u'\t' || first == u'\n' || first == u'\v' || first == u'\f'
        || first == u'\r')
        return std::nullopt;
    QString normalized = text;
    normalized.replace(u',', u'.');
    const QByteArray bytes = normalized.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    // The whole text must be the number: nothing left over, not even an embedded NUL.
    if (end == begin || end != begin + bytes.size())
        return std::nullopt;
    return value;
}

std::optional<double> editedValue(
    const GradeScoreEditorConfiguration& configuration, const QString& percentageText)
{
    if (configuration.percentage && percentageText == initialPercentageText(configuration))
        return configuration.percentage;
    return parsePercentage(percentageText);
}

QString trimmedName(const QString& name)
{
    return gradebookjson::trimmedName(name);
}

bool canSave(
    const GradeScoreEditorConfiguration& configuration, const QString& name, const QString& percentageText)
{
    if (trimmedName(name).isEmpty())
        return false;
    const auto value = editedValue(configuration, percentageText);
    return value && *value >= 0 && *value <= 100;
}

Field initialFocus(const GradeScoreEditorConfiguration& configuration)
{
    return configuration.allowsNameEditing && !configuration.percentage ? Field::name : Field::percentage;
}

} // namespace gradeeditor
