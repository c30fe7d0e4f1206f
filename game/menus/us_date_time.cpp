/*
 * Turns a moment into fixed-form local text and back. Format splits the time with localtime_r and
 * prints it; Parse walks the text from left to right with Number and Expect, which share one
 * position, then range-checks the fields and hands them to mktime. Both directions use the
 * machine's time zone, so the same text names another moment in another zone.
 */
#include "game/menus/us_date_time.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace UsDateTime {
namespace {

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table; Parse tests the month before calling.
  return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// Reads 1..`max_digits` decimal digits at `at`; false when there are none.
bool Number(std::string_view s, size_t& at, size_t min_digits, size_t max_digits, int& out) {
  size_t end = at;
  while (end < s.size() && end - at < max_digits && s[end] >= '0' && s[end] <= '9') ++end;
  // The position moves only on success. The year asks for exactly 4 digits, so 926 fails here,
  // while 20261 stops after 2026 and fails the space check that follows.
  if (end - at < min_digits) return false;
  std::from_chars(s.data() + at, s.data() + end, out);
  at = end;
  return true;
}

bool Expect(std::string_view s, size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

std::string Format(Seconds t) {
  const std::time_t tt = static_cast<std::time_t>(t.time_since_epoch().count());
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) return kEarliestText;
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

std::optional<Seconds> Parse(std::string_view s) {
  size_t at = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!Number(s, at, 1, 2, month) || !Expect(s, at, '/') || !Number(s, at, 1, 2, day) ||
      !Expect(s, at, '/') || !Number(s, at, 4, 4, year) || !Expect(s, at, ' ') ||
      !Number(s, at, 1, 2, hour) || !Expect(s, at, ':') || !Number(s, at, 2, 2, minute) ||
      !Expect(s, at, ':') || !Number(s, at, 2, 2, second) || !Expect(s, at, ' '))
    return std::nullopt;
  // The marker is all the remaining text, so anything after AM or PM is refused.
  const std::string_view marker = s.substr(at);
  if (marker != "AM" && marker != "PM") return std::nullopt;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 1 ||
      hour > 12 || minute > 59 || second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
  tm.tm_hour = hour % 12 + (marker == "PM" ? 12 : 0);
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // whatever the local rules say for that date
  const std::time_t tt = std::mktime(&tm);
  return Seconds(std::chrono::seconds(static_cast<long long>(tt)));
}

// The dereference relies on kEarliestText passing the checks in Parse.
Seconds Earliest() { return *Parse(kEarliestText); }

}  // namespace UsDateTime
