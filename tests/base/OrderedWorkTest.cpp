// TOrderedWork: results in item order whatever thread made them, failures met at their item,
// and helpers that stop when the calling thread gives up.
#include "base/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

TEST(OrderedWork, ResultsComeInItemOrderOnAnyNumberOfHelpers) {
  for (size_t helpers : {0, 1, 3}) {
    for (size_t ahead : {1, 4, 100}) {
      SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(ahead) + " ahead");
      std::atomic<int> calls{0};
      // Items take uneven times, so helpers finish out of order.
      TOrderedWork<std::string> work(50, helpers, ahead, [&](size_t i) {
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 300));
        return "item " + std::to_string(i);
      });
      for (size_t i = 0; i < 50; ++i) EXPECT_EQ(work.Take(i), "item " + std::to_string(i));
      EXPECT_EQ(calls, 50) << "each item is worked once";
    }
  }
}

TEST(OrderedWork, AFailureIsRaisedAtItsItemAndTheEarlierResultsStand) {
  for (size_t helpers : {0, 2}) {
    SCOPED_TRACE(helpers);
    TOrderedWork<int> work(10, helpers, 3, [](size_t i) {
      if (i == 6) throw std::runtime_error("item 6 failed");
      return int(i) * 2;
    });
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(work.Take(i), int(i) * 2);
    try {
      work.Take(6);
      FAIL() << "the failure was lost";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "item 6 failed");
    }
  }
}

// The calling thread stops taking after two items: the helpers stay within their window and
// leave when the work is dropped (the test would hang otherwise).
TEST(OrderedWork, HelpersStayWithinTheWindowAndLeaveWhenDropped) {
  std::atomic<size_t> highest{0};
  {
    TOrderedWork<size_t> work(1000, 2, 5, [&](size_t i) {
      size_t seen = highest.load();
      while (i > seen && !highest.compare_exchange_weak(seen, i)) {
      }
      return i;
    });
    EXPECT_EQ(work.Take(0), 0u);
    EXPECT_EQ(work.Take(1), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LE(highest.load(), 1u + 5u);
}
