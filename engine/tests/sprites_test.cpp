/*
 * Exercises the sprite slot allocator and the two sets of linked lists, by sector and by status,
 * that each live sprite is threaded on. The tests build a small map, allocate, free, relink or
 * place sprites, then compare the sector and status fields in the records with what the lists
 * hold. Both views have to agree after each operation, since the lists are global state kept apart
 * from the records.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Builds two boxes that share the edge x = 1024: sector 0 spans x 0 to 1024 and sector 1 spans
// 1024 to 2048, so sprites have a second sector to move to.
void one_room()
{
    WorldBuilder b;
    b.add({box(0, 0, 1024, 1024)});
    b.add({box(1024, 0, 2048, 1024)});
    b.build();
}

// Follows the next links from the list's head until a negative index, so the result is in list
// order and an empty list gives an empty vector. A list linked into a loop would never end.
std::vector<int16_t> walk(const SpriteLinks &links, int32_t list)
{
    std::vector<int16_t> out;
    for (int16_t i = links.head[list]; i >= 0; i = links.next[i])
        out.push_back(i);
    return out;
}

} // namespace

TEST(EngineSprites, AllocationToExhaustion)
{
    one_room();
    std::set<int16_t> seen;
    for (int i = 0; i < ENG_MAX_SPRITES; i++) {
        int16_t s = eng_alloc_sprite(0, 1);
        ASSERT_GE(s, 0);
        EXPECT_TRUE(seen.insert(s).second);
        EXPECT_EQ(sprites[s].sector, 0);
        EXPECT_EQ(sprites[s].status, 1);
    }
    EXPECT_LT(eng_alloc_sprite(0, 1), 0);
    EXPECT_EQ(status_links.head[ENG_FREE_LIST], -1);
    EXPECT_EQ(walk(status_links, 1).size(), size_t(ENG_MAX_SPRITES));
    // a freed slot is the next one handed out
    ASSERT_EQ(eng_free_sprite(77), 0);
    EXPECT_EQ(eng_alloc_sprite(1, 2), 77);
}

TEST(EngineSprites, NewSpriteEntersAtTheHead)
{
    one_room();
    int16_t a = eng_alloc_sprite(0, 3);
    int16_t b = eng_alloc_sprite(0, 3);
    EXPECT_EQ(walk(status_links, 3), (std::vector<int16_t>{b, a}));
    EXPECT_EQ(walk(sector_links, 0), (std::vector<int16_t>{b, a}));
}

// The successor is saved first because freeing or relinking puts the sprite on another list, where
// its next link no longer leads through list 1.
TEST(EngineSprites, FreeingAndRelinkingDuringAWalk)
{
    one_room();
    std::vector<int16_t> ids;
    for (int i = 0; i < 10; i++)
        ids.push_back(eng_alloc_sprite(0, 1));
    std::vector<int16_t> before = walk(status_links, 1);
    std::vector<int16_t> visited;
    // the movers' pattern: read the successor, then handle the sprite
    for (int16_t i = status_links.head[1], next; i >= 0; i = next) {
        next = status_links.next[i];
        visited.push_back(i);
        if (i % 3 == 0)
            eng_free_sprite(i);
        else if (i % 3 == 1)
            eng_relink_sprite_status(i, 5);
        else
            eng_alloc_sprite(0, 1);   // spawned at the head: not met in this pass
    }
    EXPECT_EQ(visited, before);
    for (int16_t i : ids) {
        if (i % 3 == 0) {   // freed, perhaps handed out again by a later spawn
            EXPECT_TRUE(sprites[i].status == ENG_FREE_LIST || sprites[i].status == 1);
        } else if (i % 3 == 1) {
            EXPECT_EQ(sprites[i].status, 5);
        }
    }
    // the lists stay consistent both ways
    for (int list : {1, 5, ENG_FREE_LIST})
        for (int16_t i = status_links.head[list]; i >= 0; i = status_links.next[i]) {
            EXPECT_EQ(sprites[i].status, list);
            if (status_links.next[i] >= 0) {
                // The walk follows next links alone, so the back links need this check of their
                // own.
                EXPECT_EQ(status_links.prev[status_links.next[i]], i);
            }
        }
}

TEST(EngineSprites, RelinkKeepsTheRecord)
{
    one_room();
    int16_t s = eng_alloc_sprite(0, 1);
    sprites[s].x = 500;
    sprites[s].tile = 1405;
    sprites[s].strength = 99;
    SpriteRecord copy = sprites[s];
    ASSERT_EQ(eng_relink_sprite_sector(s, 1), 0);
    ASSERT_EQ(eng_relink_sprite_status(s, 10), 0);
    EXPECT_EQ(sprites[s].sector, 1);
    EXPECT_EQ(sprites[s].status, 10);
    // Only the two relinked fields are patched in the saved copy, so the byte comparison fails if
    // relinking disturbs anything else.
    copy.sector = 1;
    copy.status = 10;
    EXPECT_EQ(std::memcmp(&copy, &sprites[s], sizeof copy), 0);
    EXPECT_EQ(walk(sector_links, 0).size(), 0u);
    EXPECT_EQ(walk(sector_links, 1), std::vector<int16_t>{s});
    // out-of-range numbers are refused
    EXPECT_EQ(eng_relink_sprite_sector(s, 1024), -1);
    EXPECT_EQ(eng_relink_sprite_status(s, -1), -1);
    EXPECT_EQ(eng_relink_sprite_status(4096, 1), -1);
    EXPECT_EQ(eng_free_sprite(-3), -1);
    EXPECT_LT(eng_alloc_sprite(-1, 0), 0);
}

TEST(EngineSprites, PlaceSprite)
{
    one_room();
    int16_t s = eng_alloc_sprite(0, 1);
    // x = 1500 lies beyond the shared edge, so placing the sprite must also move it from sector
    // 0's list to sector 1's.
    EXPECT_EQ(eng_place_sprite(s, 1500, 500, -256), 0);
    EXPECT_EQ(sprites[s].sector, 1);
    EXPECT_EQ(walk(sector_links, 1), std::vector<int16_t>{s});
    // outside the map: the position moves, the sector stays
    EXPECT_EQ(eng_place_sprite(s, 5000, 5000, 0), -1);
    EXPECT_EQ(sprites[s].sector, 1);
    EXPECT_EQ(sprites[s].x, 5000);
    EXPECT_EQ(sprites[s].y, 5000);
}
