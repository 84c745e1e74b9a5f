// The DOS date/time stamp (FAT, local time) used in zip records, and the progress percentage.
#pragma once
#include <cstdint>
#include <ctime>

// Date in the high 16 bits (year-1980 << 9 | month << 5 | day), time in the low 16 bits
// (hour << 11 | minute << 5 | second / 2). Times before 1980 give 1980-01-01 00:00:00.
uint32_t DateTimeToFileDate(time_t t);
// Local time of a stamp; an invalid stamp (month or day 0, ...) is normalised by mktime.
time_t FileDateToDateTime(uint32_t stamp);

// done × 100 ÷ total rounded half to even and capped at 100; 0 when total is not positive.
int PercentOf(long long done, long long total);
