// The daily-reward calendar keeps its last claim as local date-and-time text in one fixed
// form, the US-English general one ("12/18/2026 3:04:05 AM"), written and read by this code
// whatever the machine's locale, so a save moves between machines and languages unchanged.
// Times are whole seconds on the system clock, which reaches back to year 1 (a nanosecond
// clock time does not).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace UsDateTime {

using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// The text a new calendar holds: the earliest date there is.
inline constexpr const char* kEarliestText = "1/1/0001 12:00:00 AM";

// "M/D/YYYY h:mm:ss AM" of `t` in local time.
std::string Format(Seconds t);
// The moment a text of that form names in local time; nullopt for anything else (wrong
// shape, a day the month does not have, an hour outside 1..12).
std::optional<Seconds> Parse(std::string_view text);
// Parse(kEarliestText).
Seconds Earliest();

}  // namespace UsDateTime
