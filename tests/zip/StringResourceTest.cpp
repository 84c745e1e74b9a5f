// Protects the compiled-in string table S_STREAM: its byte format and the message lookup.
#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"
#include "zip/StringResource.h"

TEST(StringResource, StreamMessages) {
  const struct {
    uint16_t key;
    const char* text;
  } cases[] = {
      {1, "Seek error"},
      {2, "Invalid seek origin (%d)"},
      {3, "Putback overflow"},
      {4, "Cannot find resource"},
      {5, "Cannot access resource"},
      {6, "Seek past end of resource stream"},
      {7, "Cannot write to a resource stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(LoadResString("S_STREAM", c.key), c.text);
  }
  // The lookup by named constant must give the same text the table holds for key 3.
  EXPECT_EQ(StreamMessage(sPutbackOverflow), "Putback overflow");
}

TEST(StringResource, TableBytes) {
  TResourceData res = FindResource("S_STREAM");
  ASSERT_TRUE(res);
  std::string bytes(reinterpret_cast<const char*>(res.Data), res.Size);
  // The table opens with its first record: key 1 as two bytes, low byte first, then one length
  // byte, 0x0A = 10, then the ten bytes of "Seek error" with no terminator, so 2 + 1 + 10 = 13
  // bytes.
  EXPECT_EQ(bytes.substr(0, 13), std::string("\x01\x00\x0A" "Seek error", 13));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0')) << "ends with key 0";
}

TEST(StringResource, MissingTableOrKey) {
  try {
    LoadResString("S_NOTHERE", 1);
    // Reaching this line means no error was raised for a missing table.
    FAIL();
  } catch (const EStringResourceError& e) {
    EXPECT_STREQ(e.what(), "No such string resource: S_NOTHERE");
  }
  // Key 8, one past the last entry, and key 0, the end marker, both raise instead of returning
  // empty text.
  EXPECT_THROW(LoadResString("S_STREAM", 8), EStringResourceError);
  EXPECT_THROW(LoadResString("S_STREAM", 0), EStringResourceError);
}
