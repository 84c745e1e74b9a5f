// Protects path splitting, DOS time stamps and the half-even progress percentage.
#include <gtest/gtest.h>

#include "base/DosTime.h"
#include "base/Paths.h"

// The folder part keeps its trailing slash. The extension comes from the last dot in the name part
// only, so "/a.b/c" has none and "/x/y.tar.gz" gives ".gz".
TEST(Paths, SplitAtSlash) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/out/site.exe", "/out/", "site.exe", ".exe"},
      {"site.exe", "", "site.exe", ".exe"},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/x/y.tar.gz", "/x/", "y.tar.gz", ".gz"},
      {"/dir/", "/dir/", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.dir);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  // The root stays "/" rather than becoming empty.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
  EXPECT_TRUE(SameText("Book.HTM", "book.htm"));
  // LowerCase also lowers non-ASCII UTF-8 letters, not only A to Z.
  EXPECT_EQ(LowerCase("ÉTÉ"), "été");
}

TEST(DosTime, RoundTripsInLocalTime) {
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 29;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 31;  // odd seconds fall to the even second below
  // -1 lets mktime decide whether daylight saving applies, so the stamp is taken in local time.
  t.tm_isdst = -1;
  time_t when = mktime(&t);
  uint32_t stamp = DateTimeToFileDate(when);
  // The high half packs the years since 1980 from bit 9 up, then the month in bits 5 to 8, then
  // the day. tm_mon 1 is the second month, hence 2.
  EXPECT_EQ(stamp >> 16, uint32_t((2024 - 1980) << 9 | 2 << 5 | 29));
  // The low half stores hour, minute and seconds halved: 31 / 2 = 15, which reads back as 30, one
  // second earlier.
  EXPECT_EQ(stamp & 0xFFFF, uint32_t(13 << 11 | 45 << 5 | 15));
  EXPECT_EQ(FileDateToDateTime(stamp), when - 1);
  // A time before the earliest DOS date gives year offset 0, month 1, day 1 and a zero time.
  EXPECT_EQ(DateTimeToFileDate(0), uint32_t((1 << 5 | 1) << 16)) << "before 1980";
}

// A total of zero or below gives 0, and a done count above the total caps at 100. The last case
// needs 64-bit arithmetic.
TEST(Percent, RoundsHalfToEvenAndCaps) {
  struct Case {
    long long done, total;
    int percent;
  } cases[] = {
      {0, 0, 0}, {5, -1, 0}, {1, 200, 0},   // 0.5 -> 0
      {3, 200, 2},                           // 1.5 -> 2
      {5, 200, 2},                           // 2.5 -> 2
      {7, 200, 4},                           // 3.5 -> 4
      {1, 3, 33}, {2, 3, 67}, {10, 10, 100}, {30, 10, 100},
      {5000000000LL, 10000000000LL, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    EXPECT_EQ(PercentOf(c.done, c.total), c.percent);
  }
}
