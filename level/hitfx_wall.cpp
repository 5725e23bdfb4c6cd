// What walls and ceilings do when something hits them: mirrors, windows and
// screens break, lights go out and take their group with them, force fields
// spark and hurt the player who presses on them.
#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// The picture that follows each of these is not in the list. Walls and ceilings put a light out by
// adding 1 to its tile (120 becomes 121), so a broken light fails this test and cannot break
// twice.
bool is_light_tile(int32_t tile)
{
    return tile == 120 || tile == 122 || tile == 124 || tile == 701 || tile == 703 || tile == 705;
}

// the shots that break a mirror; kicks and bodies do not
bool breaks_mirrors(int32_t tile)
{
    return tile == 26 || tile == 981 || tile == 1079 || tile == 1238 || tile == 1247 || tile == 1670 ||
           tile == 2605;
}

// The two sides of an opening are separate wall records, so the bits must go from both. A wall
// without a partner has other_wall out of range, and then only its own flags change.
void clear_pair_flags(int16_t w, int16_t mask_off)
{
    walls[w].flags &= int16_t(~mask_off);
    int16_t o = walls[w].other_wall;
    if (o >= 0 && o < num_walls)
        walls[o].flags &= int16_t(~mask_off);
}

void zero_pair_flags(int16_t w)
{
    clear_pair_flags(w, int16_t(0xFFFF));
}

// the flickering light effectors of a group start: t[2] which way, t[4] on
void start_flicker(int16_t tag, int32_t phase, int32_t dark, bool set_dark)
{
    // Only effectors with lotag 3 and this hitag react. Without set_dark, t[3] keeps whatever it
    // held, including the value hitfx_ceiling may have just written.
    actor_walk_list(STAT_EFFECTOR, [&](int16_t e) {
        if (sprites[e].lotag == 3 && sprites[e].hitag == tag) {
            actors[e].t[2] = phase;
            if (set_dark)
                actors[e].t[3] = dark;
            actors[e].t[4] = 1;
        }
    });
}

// pictures drawn in the opening between two sectors; true when the hit ended there
bool hit_opening(int16_t hitter, int16_t w, int32_t x, int32_t y, int32_t z, int16_t hit_tile)
{
    WallRecord &wall = walls[w];
    if (!((wall.flags & WALL_MASKED) || wall.over_tile == 230))
        return false;
    int16_t other = wall.other_sector;
    if (other < 0 || other >= num_sectors)
        return false;
    const SectorRecord &behind = sectors[other];
    // z grows downward, so this turns away a hit at or below the floor behind, and a sector shut
    // with floor and ceiling at one height. The caller then tries the wall's own picture.
    if (behind.floor_z <= z || behind.floor_z == behind.ceiling_z)
        return false;
    int32_t over = wall.over_tile;
    if (over != 407 && over != 503 && over != 510 && over != 230 && (over < 663 || over > 665))
        return false;
    // This case creates no sprite at the hit point, so it is settled before the sector search.
    // Both sides change picture and lose only the 0x41 bits.
    if (over == 407) {
        wall.over_tile = 411;
        clear_pair_flags(w, 0x41);
        int16_t o = wall.other_wall;
        if (o >= 0 && o < num_walls)
            walls[o].over_tile = 411;
        sound_play_from_sprite(18, hitter);
        sound_play_from_sprite(19, hitter);
        return true;
    }
    int16_t s = -1;
    eng_find_sector(x, y, &s);
    // A sprite needs a sector, so without one nothing is changed, yet the hit still ends here.
    if (s < 0)
        return true;
    if (over == 503) {
        wall.over_tile = 504;
        actor_spawn_glass_along_wall(hitter, w, 10);
        zero_pair_flags(w);
        int16_t e = actor_create(s, x, y, z, 1, 0, 0, 0, players[0].angle, 0, 0, hitter, STAT_EFFECTOR);
        sprites[e].lotag = 128;
        actors[e].t[1] = 5;
        actors[e].t[2] = w;
        sound_play_from_sprite(19, e);
    } else if (over == 510) {
        actor_spawn_colored_glass(hitter, w, 80);
        // over_tile stays 510, but with the flags gone the WALL_MASKED test at the top fails, and
        // the next hit passes on to the wall's own picture.
        zero_pair_flags(w);
        sound_play_from_sprite(18, hitter);
        sound_play_from_sprite(19, hitter);
    } else {
        if (over != 230)
            wall.aux = 1;
        // hitfx_player_touch_wall passes -1 and gets the small size 8; other hits get 32. For 2536
        // the size follows the hitter instead, so 24 becomes 40.
        uint8_t size_x = hit_tile == -1 ? 8 : 32, size_y = size_x;
        if (hit_tile == 2536) {
            size_x = uint8_t(sprites[hitter].size_x + 16);
            size_y = uint8_t(sprites[hitter].size_y + 16);
        }
        int16_t k = actor_create(s, x, y, z, 1671, -127, size_x, size_y, 0, 0, 0, hitter, STAT_EFFECT);
        sprites[k].cstat |= 0x92;
        const WallRecord &next = walls[wall.next_point];
        // Turns the wall's direction by a quarter of the 2048-step circle, so the sprite faces
        // square to the wall. The mask wraps negative results: -512 becomes 1536.
        sprites[k].angle = int16_t((eng_angle_of(wall.x - next.x, wall.y - next.y) - 512) & 2047);
        sound_play_from_sprite(35, k);
    }
    return true;
}

// the wall's own picture: swaps of broken screens and signs
int16_t broken_picture(int32_t tile)
{
    // No returned picture is itself a case here, so a second hit gets -1 and swaps nothing.
    switch (tile) {
    case 293: case 4130: case 4131: case 4132: case 4133: return 363;
    case 297: return 362;
    case 299: return 4147;
    case 301: return 360;
    case 305: return 361;
    case 306: return 4145;
    case 307: return 4144;
    case 4134: case 4136: case 4138: case 4140: case 4142: return int16_t(tile + 1);
    case 4181: return 4203;
    case 1212: case 1215: return int16_t(tile + 2);
    default: return -1;
    }
}

bool is_screen_tile(int32_t tile)
{
    if (tile >= 263 && tile <= 275)
        return true;
    switch (tile) {
    case 806: case 1289: case 1298: case 3370: case 4120: case 4123: case 4125: case 4127: case 4128:
    case 4129:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The wall index is not checked here, so the caller must pass a valid one.
void hitfx_swap_wall_tile(int16_t tile, int16_t hitter, int16_t w)
{
    walls[w].tile = tile;
    sound_play_from_sprite(18, hitter);
    sound_play_from_sprite(20, hitter);
    actor_spawn_glass_along_wall(hitter, w, 10);
}

void hitfx_wall(int16_t hitter, int16_t w, int32_t x, int32_t y, int32_t z, int16_t hit_tile)
{
    if (w < 0 || w >= num_walls)
        return;
    WallRecord &wall = walls[w];
    // Mirrors are tested first. A hit that cannot break one goes on to hit_opening, which refuses
    // 560, and so reaches the wall's own picture.
    if (wall.over_tile == 560 && breaks_mirrors(hit_tile)) {
        actor_spawn_glass_along_wall(hitter, w, 70);
        wall.flags &= int16_t(~WALL_MASKED);
        wall.over_tile = 70;
        sound_play_from_sprite(20, hitter);
        return;
    }
    if (hit_opening(hitter, w, x, y, z, hit_tile))
        return;

    int32_t tile = wall.tile;
    if (is_light_tile(tile)) {
        int32_t r_sound = eng_rand();
        sound_play_from_sprite(r_sound >> 8 < 127 ? 19 : 20, hitter);
        actor_spawn_glass_along_wall(hitter, w, 30);
        wall.tile++;
        int16_t other = wall.other_sector;
        // The picture changes in any case, but a group flickers only if the wall has a tag and a
        // sector behind it. The highest shade among that sector's walls becomes the dark level,
        // never below 0: shades -10, 5 and 20 give 20.
        if (wall.lotag != 0 && other >= 0 && other < num_sectors) {
            const SectorRecord &sec = sectors[other];
            int32_t dark = 0;
            for (int16_t k = sec.first_wall; k < sec.first_wall + sec.wall_count; k++)
                if (walls[k].shade > dark)
                    dark = walls[k].shade;
            int32_t r_phase = eng_rand();
            start_flicker(wall.lotag, r_phase & 1, dark, true);
        }
    } else if (is_screen_tile(tile)) {
        actor_spawn_glass_along_wall(hitter, w, 30);
        int32_t r_picture = eng_rand();
        wall.tile = int16_t(357 + r_picture % 3);
        sound_play_from_sprite(20, hitter);
    } else if (int16_t broken = broken_picture(tile); broken >= 0) {
        hitfx_swap_wall_tile(broken, hitter, w);
        // tile still holds the picture from before the swap, so these two get sound 18 once more
        // on top of the one from hitfx_swap_wall_tile.
        if (tile == 1212 || tile == 1215)
            sound_play_from_sprite(18, hitter);
    } else if (tile == 867) {
        wall.tile = 888;
        int32_t r_money = eng_rand();
        // The low three bits plus one give 1 to 8; a draw of 13 gives 6.
        actor_spawn_money(hitter, (r_money & 7) + 1);
        sound_play_from_sprite(20, hitter);
    }
}

void hitfx_player_touch_wall(int16_t pn, int32_t result)
{
    if (pn < 0 || pn >= MAX_PLAYERS)
        return;
    PlayerState &p = players[pn];
    int16_t body = p.sprite;
    if (body < 0 || body >= ENG_MAX_SPRITES)
        return;
    auto hurt = [&] {
        sprites[body].strength = int16_t(sprites[body].strength - 5);
        p.wall_touch_ticks = 16;
        p.flash_level = 32;
        p.flash_r = 32;
        p.flash_g = 0;
        p.flash_b = 0;
        sound_play_from_sprite(211, body);
    };
    // The top two bits tell what was touched and the low bits are its index: 0x8005 is wall 5,
    // 0xC00A is sprite 10.
    int32_t kind = result & 0xC000;
    if (kind == 0xC000) {
        int16_t s = int16_t(result & 0xFFF);
        // hurt sets the count to 16, so steady contact does no more harm until it has dropped
        // below 8.
        if (sprites[s].tile == 911 && p.wall_touch_ticks < 8)
            hurt();
        return;
    }
    if (kind != 0x8000)
        return;
    int16_t w = int16_t(result & 0x1FFF);
    if (w >= num_walls)
        return;
    // While the count runs, each wall contact only lowers it by one, which spaces out both the
    // sparks and the damage.
    if (p.wall_touch_ticks > 0) {
        p.wall_touch_ticks--;
        return;
    }
    if ((walls[w].flags & 0x55) == 0)
        return;
    int32_t over = walls[w].over_tile;
    if (over == 230) {
        p.wall_touch_ticks = 26;
    } else if (over >= 663 && over <= 665) {
        hurt();
        // The push goes against the way the player faces, whatever the angle of the wall.
        p.vel_x = -(eng_cos(p.angle) << 8);
        p.vel_y = -(eng_sin(p.angle) << 8);
    } else {
        return;
    }
    // The point lies a little ahead of the player along the view, and hitfx_wall then makes the
    // spark there with the body as hitter.
    hitfx_wall(body, w, p.x + (eng_cos(p.angle) >> 9), p.y + (eng_sin(p.angle) >> 9), p.z, -1);
}

int32_t hitfx_ceiling(int16_t s)
{
    if (s < 0 || s >= num_sectors)
        return 0;
    SectorRecord &sec = sectors[s];
    if (!is_light_tile(sec.ceiling_tile))
        return 0;
    actor_spawn_glass_sector_walls(players[my_player].sprite, s, 10);
    sound_play_from_sprite(19, players[display_player].sprite);
    sec.ceiling_tile++;
    if (sec.hitag == 0) {
        // the light switch of the room resets the lights it drives
        for (int16_t j = sector_links.head[s]; j >= 0; j = sector_links.next[j]) {
            // Only the first matching switch counts. Its hitag selects the effectors, whatever
            // their lotag, and their t[3] becomes 1.
            if (sprites[j].tile == 1 && sprites[j].lotag == 12) {
                int16_t tag = sprites[j].hitag;
                actor_walk_list(STAT_EFFECTOR, [tag](int16_t e) {
                    if (sprites[e].hitag == tag)
                        actors[e].t[3] = 1;
                });
                break;
            }
        }
    }
    int32_t r_phase = eng_rand();
    // set_dark is false so that the t[3] values written above survive.
    start_flicker(sec.hitag, r_phase & 1, 0, false);
    return 1;
}
