// The memory of a call and the way back from a fault: blocks, scopes,
// threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "base/arena.h"
#include "base/fault.h"
#include "base/vec.h"
#include "lib/entry.h"
#include "tests/support.h"

namespace moorage {
namespace {

TEST(Arena, BlocksAreAlignedAndApart) {
  // Sizes and alignments mixed, as the core's containers ask for them; a
  // block written whole must leave every other block as it was.
  struct Block {
    unsigned char* data;
    std::size_t size;
  };
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::size_t size = (i * 37) % 700 + (i % 50 == 0 ? 70000 : 0);
    const std::size_t align = std::size_t{1} << (i % 5);
    auto* data = static_cast<unsigned char*>(allocate(size, align));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % align, 0u) << i;
    std::memset(data, static_cast<int>(i % 251), size);
    blocks.push_back({data, size});
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    for (std::size_t k = 0; k < blocks[i].size; ++k) {
      if (blocks[i].data[k] != i % 251) {
        ADD_FAILURE() << "block " << i << " overwritten at byte " << k;
        break;
      }
    }
  }
}

TEST(Arena, TheLastBlockGrowsInPlaceAndAMovedOneKeepsItsBytes) {
  char* block = static_cast<char*>(allocate(8, 1));
  std::memcpy(block, "12345678", 8);
  char* grown = static_cast<char*>(reallocate(block, 8, 8, 64, 1));
  EXPECT_EQ(std::memcmp(grown, "12345678", 8), 0);
  (void)allocate(1, 1);
  char* moved = static_cast<char*>(reallocate(grown, 64, 8, 128, 1));
  EXPECT_NE(moved, grown);
  EXPECT_EQ(std::memcmp(moved, "12345678", 8), 0);

  Vec<std::uint32_t> items;
  for (std::uint32_t i = 0; i < 100000; ++i)
    items.push_back(i);
  for (std::uint32_t i = 0; i < 100000; ++i)
    ASSERT_EQ(items[i], i);
}

TEST(Arena, AnInnerScopeTakesItsBlocksAndGivesTheOuterOneBack) {
  const ArenaScope outer_arena;
  Vec<int> outer{1, 2, 3};
  const std::size_t before = outer_arena.allocated();
  {
    const ArenaScope inner;
    Vec<int> temporary{4, 5};
    temporary.push_back(6);
    EXPECT_GE(inner.allocated(), 3 * sizeof(int));
  }
  EXPECT_EQ(outer_arena.allocated(), before);
  // Allocating goes on in the outer scope, which the inner one left alone.
  outer.push_back(4);
  ASSERT_EQ(outer.size(), 4u);
  EXPECT_EQ(outer[0] + outer[3], 5);
  EXPECT_GT(outer_arena.allocated(), before);
}

TEST(Arena, ALargeArrayOfAnOuterScopeGrowsInThatScope) {
  // A large array is a heap block of its own, which stays with the scope it
  // came from however it grows: the inner scope's end leaves it alone.
  const ArenaScope outer_arena;
  Vec<std::uint32_t> large;
  for (std::uint32_t i = 0; i < 20000; ++i)
    large.push_back(i);
  {
    const ArenaScope inner;
    for (std::uint32_t i = 20000; i < 200000; ++i)
      large.push_back(i);
    EXPECT_EQ(inner.allocated(), 0u);
  }
  large.push_back(200000);
  for (std::uint32_t i = 0; i <= 200000; ++i)
    ASSERT_EQ(large[i], i);
  EXPECT_GE(outer_arena.allocated(), 200001 * sizeof(std::uint32_t));
}

TEST(Fault, JumpsBackToTheInnermostCatchWithItsMessage) {
  int reached = 0;
  const char* outer = catch_fault([&] {
    const char* inner = catch_fault([&] {
      ++reached;
      fault("inner");
    });
    EXPECT_STREQ(inner, "inner");
    ++reached;
    check(false, "outer");
    ++reached;
  });
  EXPECT_STREQ(outer, "outer");
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(catch_fault([] {}), nullptr);
}

TEST(Arena, AllocatingOutsideAnyScopeIsAFault) {
  // A thread of its own starts with no scope open.
  const char* what = nullptr;
  std::thread([&] { what = catch_fault([] { (void)allocate(1, 1); }); }).join();
  EXPECT_STREQ(what, "an allocation outside any arena");
}

TEST(Entry, CallsOnSeveralThreadsAtOnceEachGetTheirOwnAnswer) {
  // As the compiler may run macros: the arena and the way back from a fault
  // are each thread's own. Each thread answers one request, and a fault on
  // one thread must not reach another's call.
  // `struct S;` for the derive (token/wire.h).
  const std::uint8_t derive[] = {2,   1,   2, 6, 0, 0, 0, 's', 't', 'r', 'u',
                                 'c', 't', 2, 1, 0, 0, 0, 'S', 3,   ';', 0};
  const auto answer = [](std::uint32_t entry, const std::uint8_t* request, std::size_t size) {
    MoorageBuffer response{nullptr, 0};
    const std::int32_t status = moorage_expand(entry, request, size, &response);
    std::vector<std::uint8_t> bytes(response.data, response.data + response.len);
    moorage_free(response.data, response.len);
    return status == 0 ? bytes : std::vector<std::uint8_t>{};
  };
  const std::vector<std::uint8_t> expected = answer(kMoorageEntryDerive, derive, sizeof derive);
  const std::vector<std::uint8_t> fault_answer =
      answer(kMoorageEntryFaultForTests, derive, sizeof derive);
  ASSERT_FALSE(expected.empty());
  ASSERT_FALSE(fault_answer.empty());

  std::vector<std::vector<std::uint8_t>> answers(16);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < answers.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        const std::uint32_t entry = t % 2 == 0 ? kMoorageEntryDerive : kMoorageEntryFaultForTests;
        answers[t] = answer(entry, derive, sizeof derive);
        if (answers[t] != (t % 2 == 0 ? expected : fault_answer)) return;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t t = 0; t < answers.size(); ++t)
    EXPECT_EQ(answers[t], t % 2 == 0 ? expected : fault_answer) << "thread " << t;
}

}  // namespace
}  // namespace moorage
