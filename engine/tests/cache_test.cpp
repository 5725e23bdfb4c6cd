#include "engine/engine.h"

#include <gtest/gtest.h>

// the cache writes to its owners' slots long after a test: keep them alive
namespace {
uint8_t *a, *b, *c, *d, *e, *f, *g;
uint8_t lock_a, lock_b, lock_c, lock_d, lock_e, lock_f, lock_g;
} // namespace

TEST(EngineCache, EvictionClearsTheOwnerAndSparesPermanentLocks)
{
    eng_cache_init(4096);
    lock_a = 200, lock_b = 5, lock_c = 5, lock_d = 1;
    eng_cache_alloc(&a, 1024, &lock_a);
    eng_cache_alloc(&b, 1024, &lock_b);
    eng_cache_alloc(&c, 1024, &lock_c);
    eng_cache_alloc(&d, 1024, &lock_d);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(cache_object_count, 4);
    // the lowest lock goes first
    lock_e = 1;
    eng_cache_alloc(&e, 1024, &lock_e);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(e, nullptr);
    // on a tie of locks the oldest goes; the game may change a lock at any time
    lock_e = 9;
    lock_f = 9;
    eng_cache_alloc(&f, 1024, &lock_f);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_NE(a, nullptr);
    // a block needing the whole arena evicts everything but the permanent one
    lock_g = 1;
    eng_cache_alloc(&g, 3072, &lock_g);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(g, nullptr);
    EXPECT_EQ(cache_object_count, 2);
    // the diagnostics' view: length and lock of every object
    bool saw_permanent = false;
    for (int32_t i = 0; i < cache_object_count; i++)
        if (cache_objects[i].lock == &lock_a && cache_objects[i].length == 1024)
            saw_permanent = true;
    EXPECT_TRUE(saw_permanent);
}

TEST(EngineCache, ReallocatingASlotReplacesItsBlock)
{
    eng_cache_init(4096);
    lock_a = 200;
    eng_cache_alloc(&a, 2048, &lock_a);
    eng_cache_alloc(&a, 3000, &lock_a);   // would not fit beside the old block
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(cache_object_count, 1);
    EXPECT_EQ(eng_cache_length(&a), 3000);
    eng_cache_release(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(cache_object_count, 0);
}

TEST(EngineCacheDeath, NothingToEvictIsFatal)
{
    eng_cache_init(4096);
    lock_a = 255, lock_b = 200;
    eng_cache_alloc(&a, 2048, &lock_a);
    eng_cache_alloc(&b, 1024, &lock_b);
    lock_c = 1;
    EXPECT_EXIT(eng_cache_alloc(&c, 2048, &lock_c), testing::ExitedWithCode(1), "");
}
