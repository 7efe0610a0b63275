/*
 * Turns a double into display text, choosing the precision from the value itself.
 */
#include "grades/model/grade_number.h"

#include <QLocale>
#include <cmath>

QString gradeNumber(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    const bool whole = std::round(value) == value;
    return QLocale().toString(value, 'f', whole ? 0 : 1);
}
