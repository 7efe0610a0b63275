#pragma once
// The compiled-in rows of the term's offering, written by tools/catalog/generate_catalog.py into
// catalog_data.cpp. Every text is a view into one UTF-16 block, so turning the rows into records
// copies no characters and parses nothing.
#include "catalog/course.h"
#include <cstdint>

namespace catalogdata {

struct TextRef {
    std::uint32_t offset;
    std::uint16_t length;
};

struct CourseRow {
    TextRef subjectCode, code, title, department, icon;
    TextRef key;  // code + "|" + title, spelled out so the lookup table allocates no keys
    CourseAccent accent;
    std::uint16_t firstOption, optionCount;
};

struct OptionRow {
    TextRef id, sectionLabel, instructor;
    std::uint16_t firstMeeting, meetingCount;
};

struct MeetingRow {
    std::uint8_t weekday;
    std::uint16_t startMinutes, endMinutes;
    TextRef sectionLabel, location;
};

inline constexpr int kCourseCount = 439;
inline constexpr int kOptionCount = 644;
inline constexpr int kMeetingCount = 1494;

extern const char16_t kText[];
extern const CourseRow kCourses[kCourseCount];
extern const OptionRow kOptions[kOptionCount];
extern const MeetingRow kMeetings[kMeetingCount];

// A string over static storage: no allocation, no copy.
inline QString text(TextRef ref)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(kText + ref.offset), ref.length);
}

}  // namespace catalogdata
