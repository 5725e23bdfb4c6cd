// The bundled first level's trooper, seen from its front, side and back and
// while it walks, shows the pictures its script's actions name.
#include "screen/screen.h"

#include "actors/actors.h"
#include "script/script.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// An unknown name gives 0, the same as a label whose value is 0, so a misspelt name shows up only
// as a wrong tile or action later on.
int32_t label(const char *name)
{
    int i = script_find_label(name);
    return i < 0 ? 0 : script_label_values[i];
}

TEST(SpritePassGameTest, TheTrooperTurnsAndWalksInItsPictures)
{
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::filesystem::path content = env ? env : "";
    if (!std::filesystem::exists(content / "vask3d.grp"))
        GTEST_SKIP() << "no built content";
    ASSERT_EQ(chdir(content.c_str()), 0);
    ASSERT_TRUE(test_start_first_level(true));
    int32_t tile = label("TROOPER");
    int16_t trooper = -1;
    for (int16_t i = 0; i < ENG_MAX_SPRITES && trooper < 0; i++)
        if (sprites[i].status != ENG_FREE_LIST && sprites[i].tile == tile)
            trooper = i;
    ASSERT_GE(trooper, 0) << "the first level holds a trooper";
    ActionRecord stand{}, walk{};
    ASSERT_TRUE(script_read_action(label("ATROOPSTAND"), &stand));
    // The walk's start, views and frames come from the script and bound the picture check below,
    // while the stand must have five views for the side and back offsets of 2 and 4 to hold.
    ASSERT_TRUE(script_read_action(label("ATROOPWALK"), &walk));
    ASSERT_EQ(stand.views, 5);
    for (int32_t t = tile; t < tile + walk.start + walk.views * walk.frames; t++)
        if (tile_size_x[t] == 0)
            GTEST_SKIP() << "the art has no picture " << t << " of the trooper's frames yet";

    const SpriteRecord &r = sprites[trooper];
    actors[trooper].t[4] = label("ATROOPSTAND");
    actors[trooper].t[3] = 0;
    // Puts the eye out from the trooper at `turn` from its facing and looks back along the same
    // line, half a turn being 1024 of 2048. The list is rebuilt each time because the pass changes
    // the copy in place.
    auto seen_from = [&](int32_t turn, int32_t frame) {
        int32_t a = (r.angle + turn) & 2047;
        int32_t x = r.x + (eng_cos(a) >> 4), y = r.y + (eng_sin(a) >> 4);
        actors[trooper].t[3] = frame;
        visible_sprites[0] = r;
        visible_sprites[0].parent_sprite = trooper;
        visible_sprite_count = 1;
        scene_adjust_visible_sprites(x, y, (a + 1024) & 2047, 65536);
        return std::make_pair(int32_t(visible_sprites[0].tile),
                              (visible_sprites[0].cstat & CSTAT_XFLIP) != 0);
    };
    EXPECT_EQ(seen_from(0, 0), std::make_pair(tile, false));          // face to face
    EXPECT_EQ(seen_from(512, 0), std::make_pair(tile + 2, true));     // one side, mirrored
    EXPECT_EQ(seen_from(-512, 0), std::make_pair(tile + 2, false));   // the other
    EXPECT_EQ(seen_from(1024, 0), std::make_pair(tile + 4, false));   // its back
    actors[trooper].t[4] = label("ATROOPWALK");
    // With five views a frame takes five pictures, so frame 3 seen from the front is 3 * 5 + 0 =
    // 15 past the action's start.
    EXPECT_EQ(seen_from(0, 3), std::make_pair(tile + walk.start + 15, false));
    EXPECT_EQ(actors[trooper].drawn_tile, tile + walk.start + 15);
}

}  // namespace
