// The cache: one arena of blocks, each remembering the slot that points at it
// and its lock byte.  Blocks of locks below 200 may be evicted, the lowest
// lock first and the oldest on a tie; eviction clears the owner's slot.
#include "engine/engine.h"

#include <cstdlib>
#include <cstring>
#include <string>

CacheObject cache_objects[ENG_MAX_CACHE_OBJECTS];
int32_t cache_object_count;

namespace {

constexpr int32_t DEFAULT_ARENA = 64 << 20;
constexpr int32_t ALIGN = 16;

uint8_t *arena;
int32_t arena_size;
uint32_t age_counter;
uint8_t permanent_lock = 255;

void remove_object(int32_t i)
{
    std::memmove(&cache_objects[i], &cache_objects[i + 1],
                 size_t(cache_object_count - i - 1) * sizeof(CacheObject));
    cache_object_count--;
}

void evict(int32_t i)
{
    CacheObject &o = cache_objects[i];
    if (o.owner && *o.owner == arena + o.offset)
        *o.owner = nullptr;
    remove_object(i);
}

// first gap of at least size bytes: its index in the table and its offset
bool find_gap(int32_t size, int32_t *index, int32_t *offset)
{
    int32_t at = 0;
    for (int32_t i = 0; i <= cache_object_count; i++) {
        int32_t end = i < cache_object_count ? cache_objects[i].offset : arena_size;
        if (end - at >= size) {
            *index = i;
            *offset = at;
            return true;
        }
        if (i < cache_object_count)
            at = cache_objects[i].offset + ((cache_objects[i].length + ALIGN - 1) & ~(ALIGN - 1));
    }
    return false;
}

int32_t pick_victim()
{
    int32_t best = -1;
    for (int32_t i = 0; i < cache_object_count; i++) {
        const CacheObject &o = cache_objects[i];
        uint8_t lock = *o.lock;
        if (lock >= 200)
            continue;
        if (best < 0 || lock < *cache_objects[best].lock ||
            (lock == *cache_objects[best].lock && o.age < cache_objects[best].age))
            best = i;
    }
    return best;
}

} // namespace

void eng_cache_init(int32_t arena_bytes)
{
    // every slot that points into the old arena is cleared
    for (int32_t i = cache_object_count - 1; i >= 0; i--)
        evict(i);
    std::free(arena);
    arena_size = arena_bytes & ~(ALIGN - 1);
    arena = static_cast<uint8_t *>(std::aligned_alloc(ALIGN, size_t(arena_size)));
    if (!arena)
        eng_fatal("Could not allocate the cache.");
    age_counter = 0;
}

void eng_cache_release(uint8_t **slot)
{
    if (!slot || !*slot)
        return;
    for (int32_t i = 0; i < cache_object_count; i++)
        if (cache_objects[i].owner == slot && arena + cache_objects[i].offset == *slot) {
            evict(i);
            return;
        }
}

int32_t eng_cache_length(uint8_t **slot)
{
    if (!slot || !*slot)
        return -1;
    for (int32_t i = 0; i < cache_object_count; i++)
        if (cache_objects[i].owner == slot && arena + cache_objects[i].offset == *slot)
            return cache_objects[i].length;
    return -1;
}

void eng_cache_alloc(uint8_t **slot, int32_t size, uint8_t *lock)
{
    if (!arena)
        eng_cache_init(DEFAULT_ARENA);
    if (size < 0 || size > arena_size) {
        std::string msg = "Cache: cannot allocate " + std::to_string(size) + " bytes.";
        eng_fatal(msg.c_str());
    }
    // a slot owns one block: a new allocation replaces its old one
    eng_cache_release(slot);
    if (size == 0)
        size = 1;
    int32_t need = (size + ALIGN - 1) & ~(ALIGN - 1);
    int32_t index, offset;
    while (!find_gap(need, &index, &offset)) {
        int32_t victim = pick_victim();
        if (victim < 0 || cache_object_count == 0) {
            std::string msg = "Cache: out of memory for " + std::to_string(size) +
                              " bytes; everything is locked.";
            eng_fatal(msg.c_str());
        }
        evict(victim);
    }
    if (cache_object_count >= ENG_MAX_CACHE_OBJECTS) {
        int32_t victim = pick_victim();
        if (victim < 0)
            eng_fatal("Cache: too many objects.");
        evict(victim);
        find_gap(need, &index, &offset);
    }
    std::memmove(&cache_objects[index + 1], &cache_objects[index],
                 size_t(cache_object_count - index) * sizeof(CacheObject));
    cache_objects[index] = CacheObject{slot, lock ? lock : &permanent_lock, offset, size,
                                       age_counter++};
    cache_object_count++;
    if (slot)
        *slot = arena + offset;
}
