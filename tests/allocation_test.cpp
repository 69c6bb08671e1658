// The statement loop allocates nothing per statement: a loop run 100 times
// longer makes no more heap allocations. Counted by replacing operator new,
// which the sanitizer builds reserve for themselves.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_OWN_ALLOCATOR_TAKEN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_OWN_ALLOCATOR_TAKEN 1
#endif

#ifndef TAVREL_OWN_ALLOCATOR_TAKEN

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/game_runner.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavrel::test {
namespace {

long AllocationsOfLoop(int iterations) {
  TestGame g;
  g.Script(Game("numalias step,3\ndim ?1[4]", "for %1=1 to " + std::to_string(iterations) +
                                                   "\nadd %2,%1*2+1\nif %1 mod step = 0 && %2 > 5 add %3,1\n"
                                                   "mov ?1[%1 mod 5],%1 : mov %4,?1[2]\nmov $1,\"文字\" : add $1,\"列\"\n"
                                                   "inc %5 : skip 1\nmov %6,1\nnext\nend"));
  long before = g_allocations.load();
  GameRun r = g.Run();
  long count = g_allocations.load() - before;
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[5], iterations);
  return count;
}

TEST(Allocation, NoneMorePerStatement) {
  AllocationsOfLoop(10);  // one-time initialisations of the process
  long small = AllocationsOfLoop(100);
  long large = AllocationsOfLoop(10000);
  EXPECT_EQ(large, small);
}

}  // namespace
}  // namespace tavrel::test

#endif
