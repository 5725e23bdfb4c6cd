// Spawning by tile: the built-in enemies, the items, the dormant objects
// with health and the player start sprites.
#include "actors/actors.h"
#include "actors/spawn_kinds.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// Sets up items, dormant objects with health, enemies and player starts, each through its own
// entry point. The pattern they share is to adjust the sprite, drop it with actor_remove if the
// game's settings rule it out, then link it. What comes from the map normally waits in the dormant
// list, while items and enemies spawned by a parent go straight to the active one. A lotag above
// current_difficulty means the sprite is left out, which is why spawned items and enemies have
// their lotag cleared before that test.
static bool above_skill(const SpriteRecord &s) { return s.lotag > current_difficulty; }

void spawn_item(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    // Tile 60 skips the palette and difficulty tests here and is judged by game type alone further
    // down.
    if (s.tile != 60) {
        if (parent < 0) {
            s.parent_sprite = i;
            s.cstat = 0;
        } else {
            s.lotag = 0;
            // A spawned item starts 8192 higher and moving upwards, so it pops out of its parent.
            s.z -= 8192;
            s.vel_z = -1024;
            actor_move_forward(i, 0x10001);
            int32_t flip_draw = eng_rand();
            s.cstat = int16_t(flip_draw & 4);
        }
        // A non-zero palette marks an item for multiplayer games. The mark is cleared once the
        // test has passed, so the item is not drawn in that colour.
        if ((actor_single_player() && s.pal != 0) || above_skill(s)) {
            actor_remove(i);
            return;
        }
        s.pal = 0;
    }
    if (s.tile == 100)
        s.cstat = int16_t(s.cstat | CSTAT_CENTRED);
    // Other tiles always pass; tile 60 survives only in single player or game type 1.
    if (actor_single_player() || game_type == 1 || s.tile != 60) {
        s.size_x = s.size_y = s.tile == 40 ? 16 : 32;
        s.shade = -17;
        if (parent < 0) {
            eng_relink_sprite_status(i, STAT_DORMANT);
            actor_fall(i);
        } else {
            eng_relink_sprite_status(i, STAT_ACTIVE);
        }
    } else {
        actor_remove(i);
    }
}

void spawn_dormant_with_health(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    switch (s.tile) {
    case 26:
        // A map sprite is its own parent, so parent_sprite always holds a usable index.
        s.parent_sprite = parent < 0 ? i : parent;
        s.size_x = s.size_y = 9;
        s.vel_y = 4;
        break;
    case 1960:
        if (above_skill(s)) {
            actor_remove(i);
            return;
        }
        players[my_player].enemies_total++;
        actors[i].t[5] = 0;
        if (monsters_off) {
            actor_remove(i);
            return;
        }
        s.strength = 130;
        break;
    case 578:
    case 1088:
        // Takes its strength from the shared object_strength setting.
        s.strength = int16_t(object_strength);
        break;
    default:
        break;
    }
    s.cstat = int16_t(s.cstat | 0x101);
    if (actor_single_player() && s.pal != 0) {
        actor_remove(i);
        return;
    }
    s.pal = 0;
    s.shade = -17;
    eng_relink_sprite_status(i, STAT_DORMANT);
}

static bool tile_is_one_of(int16_t tile, std::initializer_list<int16_t> tiles)
{
    for (int16_t t : tiles)
        if (t == tile)
            return true;
    return false;
}

void spawn_enemy(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    int16_t t = s.tile;
    // Records the starting sector for these tiles, before anything below can move the sprite.
    if (tile_is_one_of(t, {1682, 1821, 1921, 2001, 2045, 2121, 2631, 4741}))
        actors[i].stay_sector = s.sector;
    if (t == 2370)
        s.strength = 1;
    // Applies only where the map gave no palette, so a chosen colour is kept.
    if (s.pal == 0 && tile_is_one_of(t, {1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744}))
        s.pal = 22;

    // The parent's palette has to be copied before the size is chosen, because the palette decides
    // it: palette 0 gives 80 by 80 with radius 164, any other 40 by 40 with radius 80.
    if (tile_is_one_of(t, {2630, 2631, 2710, 2760, 4740, 4741})) {
        if (parent >= 0 && sprites[parent].tile == 9)
            s.pal = sprites[parent].pal;
        if (s.pal == 0) {
            s.size_x = s.size_y = 80;
            s.radius = 164;
        } else {
            s.size_x = s.size_y = 40;
            s.radius = 80;
        }
    } else if (t == 1550) {
        s.size_x = s.size_y = 60;
        s.radius = 40;
    } else {
        s.size_x = s.size_y = 40;
        s.radius = 80;
    }

    if (parent >= 0)
        s.lotag = 0;
    // Comes before enemies_total is raised, so an enemy dropped here is not counted.
    if (above_skill(s) || monsters_off) {
        actor_remove(i);
        return;
    }

    actor_fall(i);
    // Tile 1267 faces a random way, has no flags and is not counted; tile 1550 gets the usual
    // flags but is not counted either.
    if (t == 1267) {
        int32_t angle_draw = eng_rand();
        s.angle = int16_t(angle_draw & 2047);
        s.size_x = s.size_y = 48;
        s.cstat = 0;
    } else {
        s.cstat = int16_t(s.cstat | 0x101);
        if (t != 1550)
            players[my_player].enemies_total++;
    }
    if (t == 2420)
        s.cstat = int16_t(s.cstat | CSTAT_CENTRED);

    if (parent >= 0) {
        // A spawned enemy starts awake, with its sound, while one from the map waits in the
        // dormant list.
        actors[i].sleep_ticks = 0;
        actor_type_sound(i);
        eng_relink_sprite_status(i, STAT_ACTIVE);
    } else {
        eng_relink_sprite_status(i, STAT_DORMANT);
    }
    if (t == 2360)
        s.vel_z = 0;
}

// A start sprite serves the multiplayer game type it names (type 2 counts
// as 0); the others, and every one in single player, go.
void spawn_player_start(int16_t i)
{
    SpriteRecord &s = sprites[i];
    s.size_x = s.size_y = 0;
    // In game type 2 a start with lotag 0 joins the player list, and one with lotag 1 goes to the
    // effects list instead.
    int32_t type = game_type == 2 ? 0 : game_type;
    if (!actor_single_player() && type == s.lotag)
        eng_relink_sprite_status(i, STAT_PLAYER);
    else
        eng_relink_sprite_status(i, STAT_EFFECT);
}
