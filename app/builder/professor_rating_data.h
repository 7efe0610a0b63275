#pragma once
// The compiled-in professor-rating snapshot, written by tools/catalog/generate_catalog.py into
// professor_rating_data.cpp. Names are views into one UTF-16 block.
#include <QString>
#include <cstdint>

namespace ratingdata {

struct TextRef {
    std::uint32_t offset;
    std::uint16_t length;
};

struct RatingRow {
    std::int32_t id;
    TextRef name;
    std::uint8_t tenths;  // the mean rating times ten: 10 … 50
    std::uint8_t ratingCount;
};

inline constexpr int kRatingCount = 317;

extern const char16_t kText[];
extern const RatingRow kRatings[kRatingCount];

inline QString text(TextRef ref)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(kText + ref.offset), ref.length);
}

}  // namespace ratingdata
