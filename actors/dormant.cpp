// The dormant-actor mover: sleepers run no code; each counts while a living
// player is near and wakes once that player is in sight.
#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "level/level.h"
#include "player/player.h"

namespace {

constexpr int32_t WAKE_RANGE = 30000;

// props that wake into the standables instead of the active list
bool wakes_standable(int16_t tile)
{
    switch (tile) {
    case 904: case 1026: case 1062: case 1227: case 1228: case 1229: case 1232: case 1238:
    case 1240: case 1390: case 2566: case 4580: case 4581: case 4582:
        return true;
    default:
        return false;
    }
}

bool valid_sector(int16_t sector) { return sector >= 0 && sector < num_sectors; }

// the shade of the sky when the ceiling is open, else of the floor
void take_sector_shade(int16_t i)
{
    int16_t sector = sprites[i].sector;
    if (!valid_sector(sector))
        return;
    const SectorRecord &sec = sectors[sector];
    sprites[i].shade = (sec.ceiling_flags & SURF_SKY) ? sec.ceiling_shade : sec.floor_shade;
}

// An enemy looks from and to jittered points, so that a corner does not hide
// the player for good. -1 when a jittered point left the world: no test.
int32_t enemy_sees(int16_t i, const PlayerState &p)
{
    const SpriteRecord &s = sprites[i];
    int32_t r_player_x = eng_rand();
    int32_t r_player_y = eng_rand();
    int32_t px = p.prev_x + 64 - (r_player_x & 127);
    int32_t py = p.prev_y + 64 - (r_player_y & 127);
    int16_t found = s.sector;
    if (eng_find_sector(px, py, &found) < 0)
        return -1;
    int32_t r_sprite_x = eng_rand();
    int32_t r_sprite_y = eng_rand();
    int32_t sx = s.x + 64 - (r_sprite_x & 127);
    int32_t sy = s.y + 64 - (r_sprite_y & 127);
    found = s.sector;
    if (eng_find_sector(sx, sy, &found) < 0)
        return -1;
    int32_t r_player_z = eng_rand();
    int32_t r_sprite_z = eng_rand();
    return eng_line_of_sight(sx, sy, s.z - r_sprite_z % 13312, s.sector, px, py,
                             p.prev_z - (r_player_z & 8191), p.sector);
}

int32_t other_sees(int16_t i, const PlayerState &p)
{
    const SpriteRecord &s = sprites[i];
    int32_t r_player_z = eng_rand();
    int32_t r_sprite_z = eng_rand();
    return eng_line_of_sight(s.x, s.y, s.z - ((r_sprite_z & 31) << 8), s.sector, p.prev_x, p.prev_y,
                             p.prev_z - ((r_player_z & 31) << 8), p.sector);
}

void tick_sleeper(int16_t i)
{
    int32_t distance = 0;
    int16_t p = game_find_nearest_player(i, &distance);
    if (p < 0 || p >= MAX_PLAYERS)
        return;
    int16_t body = players[p].sprite;
    if (body < 0 || body >= ENG_MAX_SPRITES || sprites[body].strength <= 0)
        return;
    bool enemy = actor_is_enemy(i) != 0;
    ActorExtraRecord &a = actors[i];
    if (distance < WAKE_RANGE) {
        a.sleep_ticks++;
        // nearer sleepers look more often
        if (a.sleep_ticks >= distance >> 8) {
            int32_t sight = enemy ? enemy_sees(i, players[p]) : other_sees(i, players[p]);
            if (sight < 0)
                return;
            a.sleep_ticks = 0;
            if (sight) {
                if (wakes_standable(sprites[i].tile)) {
                    take_sector_shade(i);
                    eng_relink_sprite_status(i, STAT_STANDABLE);
                } else {
                    actor_type_sound(i);
                    eng_relink_sprite_status(i, STAT_ACTIVE);
                }
            }
        }
    }
    if (enemy)
        take_sector_shade(i);
}

} // namespace

void actor_tick_sleepers()
{
    actor_walk_list(STAT_DORMANT, tick_sleeper);
}
