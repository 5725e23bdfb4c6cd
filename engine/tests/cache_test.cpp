#include "engine/engine.h"

#include <gtest/gtest.h>

TEST(EngineCache, EvictionClearsTheOwnerAndSparesPermanentLocks)
{
    eng_cache_init(4096);
    uint8_t *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    uint8_t lock_a = 200, lock_b = 5, lock_c = 5, lock_d = 1;
    eng_cache_alloc(&a, 1024, &lock_a);
    eng_cache_alloc(&b, 1024, &lock_b);
    eng_cache_alloc(&c, 1024, &lock_c);
    eng_cache_alloc(&d, 1024, &lock_d);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(cache_object_count, 4);
    // the lowest lock goes first
    uint8_t *e = nullptr;
    uint8_t lock_e = 1;
    eng_cache_alloc(&e, 1024, &lock_e);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(e, nullptr);
    // on a tie of locks the oldest goes; the game may change a lock at any time
    lock_e = 9;
    uint8_t *f = nullptr;
    uint8_t lock_f = 9;
    eng_cache_alloc(&f, 1024, &lock_f);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_NE(a, nullptr);
    // a block needing the whole arena evicts everything but the permanent one
    uint8_t *g = nullptr;
    uint8_t lock_g = 1;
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
    uint8_t *a = nullptr;
    uint8_t lock = 200;
    eng_cache_alloc(&a, 2048, &lock);
    eng_cache_alloc(&a, 3000, &lock);   // would not fit beside the old block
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
    uint8_t *a = nullptr, *b = nullptr;
    uint8_t lock_a = 255, lock_b = 200;
    eng_cache_alloc(&a, 2048, &lock_a);
    eng_cache_alloc(&b, 1024, &lock_b);
    uint8_t *c = nullptr;
    uint8_t lock_c = 1;
    EXPECT_EXIT(eng_cache_alloc(&c, 2048, &lock_c), testing::ExitedWithCode(1), "");
}
