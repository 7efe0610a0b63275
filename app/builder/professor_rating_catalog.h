#pragma once
// The professor-rating snapshot carried inside the program, in ascending order of name. Built
// once, on first use from any thread, and only read afterwards.
#include "catalog/course.h"
#include <QList>

struct ProfessorRatingCatalog {
    ProfessorRatingCatalog() = delete;
    static const QList<ProfessorRating>& ratings();
    // A fresh build of the list from the compiled-in rows: what ratings() does once.
    static QList<ProfessorRating> buildRatings();
};
