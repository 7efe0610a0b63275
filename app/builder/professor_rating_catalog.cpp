#include "builder/professor_rating_catalog.h"

#include "builder/professor_rating_data.h"

const QList<ProfessorRating>& ProfessorRatingCatalog::ratings()
{
    static const QList<ProfessorRating> table = buildRatings();
    return table;
}

QList<ProfessorRating> ProfessorRatingCatalog::buildRatings()
{
    QList<ProfessorRating> rows;
    rows.reserve(ratingdata::kRatingCount);
    for (const ratingdata::RatingRow& row : ratingdata::kRatings)
        rows.append(ProfessorRating{row.id, ratingdata::text(row.name), row.tenths / 10.0, row.ratingCount});
    return rows;
}
