#pragma once
#include <QString>

// The number text of every percentage, weight and average the grade screens show: the current
// locale's digits and decimal separator, no fraction digit when the value equals its rounding
// (halves away from zero), else exactly one (89.96 → "90.0"). No percent sign.
QString gradeNumber(double value);
