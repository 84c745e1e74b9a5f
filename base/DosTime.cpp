// DOS date/time conversion and the progress percentage.
#include "base/DosTime.h"

uint32_t DateTimeToFileDate(time_t t) {
  struct tm lt;
  // A failed conversion or a year before 1980 gives month 1, day 1 of year field 0, at time 0.
  if (!localtime_r(&t, &lt) || lt.tm_year < 80) return (1u << 5 | 1u) << 16;
  // The year field has seven bits, so later years are clamped to 1980 + 127.
  if (lt.tm_year > 80 + 127) lt.tm_year = 80 + 127;
  uint32_t date = uint32_t((lt.tm_year - 80) << 9 | (lt.tm_mon + 1) << 5 | lt.tm_mday);
  // Seconds are halved: 10:30:45 gives 10<<11 | 30<<5 | 22 = 0x53D6.
  uint32_t time = uint32_t(lt.tm_hour << 11 | lt.tm_min << 5 | lt.tm_sec / 2);
  return date << 16 | time;
}

time_t FileDateToDateTime(uint32_t stamp) {
  struct tm lt = {};
  uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  lt.tm_year = int(date >> 9) + 80;
  lt.tm_mon = int((date >> 5) & 15) - 1;
  lt.tm_mday = int(date & 31);
  lt.tm_hour = int(time >> 11);
  lt.tm_min = int((time >> 5) & 63);
  lt.tm_sec = int(time & 31) * 2;
  // -1 lets mktime decide whether daylight saving applies.
  lt.tm_isdst = -1;
  return mktime(&lt);
}

int PercentOf(long long done, long long total) {
  if (total <= 0) return 0;
  // Exact integer rounding of done*100/total, ties to the even neighbour.
  __int128 num = (__int128)done * 100;
  __int128 q = num / total, r = num % total;
  // Ties go to the even neighbour: 1 of 8 gives 12.5, kept at 12; 3 of 8 gives 37.5, raised to 38.
  if (r * 2 > total || (r * 2 == total && (q & 1))) ++q;
  if (q > 100) q = 100;
  if (q < 0) q = 0;
  return int(q);
}
