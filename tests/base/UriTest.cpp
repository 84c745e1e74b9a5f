// Protects the percent-encoding of addresses: what is kept, what is encoded, and decoding back.
#include "base/Uri.h"

#include <gtest/gtest.h>

namespace {

// Letters, digits, "-", "_", ".", "~" and "/" are kept. Every other byte, reserved marks and
// non-ASCII UTF-8 bytes included, becomes % and two upper-case hex digits, and decoding each
// result gives the path back.
TEST(Uri, EncodesEverythingButUnreservedAndSlash) {
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"/tmp/ifx1A/index.htm", "/tmp/ifx1A/index.htm"},
      {"/t/a b#c.html", "/t/a%20b%23c.html"},
      {"/t/100%?.htm", "/t/100%25%3F.htm"},
      {"/t/caf\xC3\xA9.html", "/t/caf%C3%A9.html"},
      {"/t/~a_b-c.d", "/t/~a_b-c.d"},
      {"/t/&;=+:@!'()*,$", "/t/%26%3B%3D%2B%3A%40%21%27%28%29%2A%2C%24"},
      {std::string("/t/\x01\x7F\xFF", 6), "/t/%01%7F%FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PercentEncodePath(c.path), c.expected);
    std::string back;
    ASSERT_TRUE(PercentDecode(c.expected, back));
    EXPECT_EQ(back, c.path);
  }
  EXPECT_EQ(FileUrl("/t/a b.htm"), "file:///t/a%20b.htm");
}

TEST(Uri, DecodingRefusesBrokenEscapes) {
  std::string out;
  for (const char* bad : {"%", "a%2", "%G0", "%0g", "x%%41"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PercentDecode(bad, out));
  }
  ASSERT_TRUE(PercentDecode("%2e%2E%2f", out));
  // Lower-case hex is accepted, and an encoded slash decodes to a real slash.
  EXPECT_EQ(out, "../");
}

}  // namespace
