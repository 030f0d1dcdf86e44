// System variables of "S" items: dates, times, ISO weeks and the page number.
#include <cstdio>

#include "app/context.h"
#include "app/text.h"
#include "output/section_interpreter.h"

using namespace core;

namespace output {

namespace {

// The date this program run began, kept from the first time a form asks for it.
struct StartDate : ContextState {
  std::string yymmdd = txt_short_date();
};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// Days since 1 January 1 (proleptic Gregorian), 0-based; Monday is 0 modulo 7.
long day_number(int y, int m, int d) {
  long n = 365L * (y - 1) + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
  for (int k = 1; k < m; ++k) n += days_in_month(y, k);
  return n + d - 1;
}

int weekday(int y, int m, int d) { return int(day_number(y, m, d) % 7); }  // 0 Monday

// The Monday of week 1: the week that holds 4 January.
long week1_monday(int y) { return day_number(y, 1, 4) - weekday(y, 1, 4); }

}  // namespace

std::string sect_isoweek(std::string_view date) {
  if (date.size() < 6 || date.size() > 10) return {};
  // Digit pairs from the end: day, month, year, century; "-" may stand between pairs.
  int pairs[4] = {-1, -1, -1, -1};
  int count = 0;
  long i = long(date.size()) - 1;
  while (i >= 0 && count < 4) {
    if (date[size_t(i)] == '-') {
      --i;
      continue;
    }
    if (i < 1) return {};
    char lo = date[size_t(i)], hi = date[size_t(i - 1)];
    if (lo < '0' || lo > '9' || hi < '0' || hi > '9') return {};
    pairs[count++] = (hi - '0') * 10 + (lo - '0');
    i -= 2;
  }
  if (i >= 0 || count < 3) return {};
  int day = pairs[0], month = pairs[1];
  int year = pairs[3] >= 0 ? pairs[3] * 100 + pairs[2] : (pairs[2] > 77 ? 1900 : 2000) + pairs[2];
  if (year < 1940 || year > 2099 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return {};
  long n = day_number(year, month, day);
  int week_year = year;
  if (n < week1_monday(year))
    week_year = year - 1;
  else if (n >= week1_monday(year + 1))
    week_year = year + 1;
  int week = int((n - week1_monday(week_year)) / 7) + 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d", week_year % 100, week);
  return buf;
}

std::string sect_sysvar(const PrintDevice& d, std::string_view name) {
  if (name == "SYSDATE") return txt_today();
  if (name == "SYSTIME") return txt_time();
  if (name == "SYSWEEK") return sect_isoweek(txt_today());
  if (name == "DATE") return app().state<StartDate>().yymmdd;
  if (name == "WEEK") return sect_isoweek(app().state<StartDate>().yymmdd);
  if (name == "PAGE") return std::to_string(d.page_number);
  return {};
}

}  // namespace output
