#include "BodyMemory.h"

#include <gtest/gtest.h>

#include <string>

#include "BodyBuffer.h"

namespace {

TEST(BodyMemoryTest, WaitsAreGrantedInTurnAsRoomComesBack) {
  TBodyMemory memory(100);
  std::string granted;
  auto note = [&](char name) { return [&granted, name](TBodyMemory::TTicket) { granted += name; }; };
  EXPECT_EQ(memory.Take(60, false, note('-')), 0u);  // fits: taken at once
  const auto a = memory.Take(50, false, note('a'));
  const auto b = memory.Take(10, false, note('b'));  // would fit, but a waits before it
  // A growing body whose added room is free gets it at once, past the line.
  EXPECT_EQ(memory.Take(30, true, note('c')), 0u);
  EXPECT_EQ(memory.InUse(), 90u);
  const auto g = memory.Take(20, true, note('g'));  // does not fit: waits, before a and b
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(g, 0u);
  EXPECT_EQ(granted, "");

  memory.Give(60);
  EXPECT_EQ(granted, "ga");  // b does not fit beside them yet
  EXPECT_EQ(memory.InUse(), 100u);
  EXPECT_FALSE(memory.Withdraw(a));  // granted already: its taker gives it back
  memory.Give(10);
  EXPECT_EQ(granted, "gab");

  // A withdrawn first wait lets the ones behind it in.
  const auto d = memory.Take(40, false, note('d'));
  const auto e = memory.Take(5, false, note('e'));
  memory.Give(10);
  EXPECT_EQ(granted, "gab");
  EXPECT_TRUE(memory.Withdraw(d));
  EXPECT_EQ(granted, "gabe");
  EXPECT_EQ(memory.InUse(), 95u);
  EXPECT_FALSE(memory.Withdraw(e));

  // Closed: the waits are dropped, never granted.
  const auto f = memory.Take(50, false, note('f'));
  memory.Close();
  memory.Give(95);
  EXPECT_EQ(granted, "gabe");
  EXPECT_TRUE(memory.Withdraw(f));
}

// A grow to more room than the address space holds cannot be had: it says
// so, and the body keeps its room and its bytes, and can still grow.
TEST(BodyBufferTest, AGrowThatCannotGetItsRoomKeepsTheBody) {
  constexpr std::size_t Room = 3 * 4096 + 10;
  TBodyBuffer body;
  ASSERT_TRUE(body.Allocate(Room));
  for (std::size_t i = 0; i < Room; ++i) body.Data()[i] = static_cast<char>('a' + i % 26);
  const std::string bytes(body.Data(), Room);

  EXPECT_FALSE(body.Grow(std::size_t{1} << 62));
  ASSERT_TRUE(body);
  ASSERT_EQ(body.Size(), Room);
  EXPECT_EQ(std::string(body.Data(), body.Size()), bytes);

  ASSERT_TRUE(body.Grow(2 * Room));
  EXPECT_EQ(std::string(body.Data(), Room), bytes);
}

}  // namespace
