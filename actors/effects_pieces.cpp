// Falling pieces of the effects list: money, pools, gibs, scrap, glass and
// shell casings, each coming to rest and leaving the world.
#include <algorithm>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

constexpr int16_t SECTOR_UNDERWATER = 2;

bool underwater(const SpriteRecord &s)
{
    return sectors[s.sector].lotag == SECTOR_UNDERWATER;
}

bool sloped_floor(int16_t sector)
{
    return (sectors[sector].floor_flags & 0x2) != 0;
}

void relink(int16_t i)
{
    eng_place_sprite(i, sprites[i].x, sprites[i].y, sprites[i].z);
}

// one step along the angle, no collision
void drift(SpriteRecord &s)
{
    // The product is made in 64 bits so it cannot overflow before the shift. A cosine of 16384
    // moves the sprite by its full vel_x. The sector is not touched, which is why falling pieces
    // call relink now and then.
    s.x += int32_t((int64_t(s.vel_x) * eng_cos(s.angle)) >> 14);
    s.y += int32_t((int64_t(s.vel_x) * eng_sin(s.angle)) >> 14);
    s.z += s.vel_z;
}

// Each result is a tile that the dispatcher sends to tick_landed_paper, so changing the tile ends
// the fall. Tile 4460 takes the default and becomes 4461.
int16_t landed_tile(int16_t tile)
{
    switch (tile) {
    case 1233: return 1234;
    case 4410: return 4411;
    default: return 4461;
    }
}

void tick_falling_paper(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    const int32_t speed = eng_rand();
    s.vel_x = int16_t((speed & 7) + (eng_sin(a.t[0] & 2047) >> 9));
    const int32_t swing = eng_rand();
    a.t[0] += swing & 63;
    const int32_t phase = a.t[0] & 2047;
    // The phase in t[0] advances by 0 to 63 a tick, and fall speed grows only in this part of the
    // cycle. Together with the sine in vel_x this makes the paper sway down unevenly.
    if (phase > 512 && phase < 1596) {
        const int32_t limit = underwater(s) ? 64 : 144;
        if (s.vel_z < limit) {
            const int32_t r = eng_rand();
            s.vel_z = int16_t(s.vel_z + (gravity >> 5) + (r & 7));
        }
    }
    actor_move_forward(i, 0x10001);
    const int32_t r = eng_rand();
    if ((r & 3) == 0)
        relink(i);
    int16_t sector = s.sector;
    // The search works on a copy of the sector number, so it only tests whether the paper is still
    // inside the level.
    if (sector < 0 || sector >= num_sectors || eng_find_sector(s.x, s.y, &sector) < 0) {
        eng_free_sprite(i);
        return;
    }
    const int32_t floor = eng_floor_z_at(s.sector, s.x, s.y);
    if (s.z <= floor)
        return;
    s.z = floor;
    actor_queue_spent(i);
    s.tile = landed_tile(s.tile);
    // Paper that lands within 348 of a pool, tile 1226, takes palette 2. One pool is enough, so
    // the search stops there.
    for (int16_t j = status_links.head[STAT_EFFECT]; j >= 0; j = status_links.next[j]) {
        if (sprites[j].tile == 1226 && game_sprite_dist2d(i, j) < 348) {
            s.pal = 2;
            break;
        }
    }
}

void tick_landed_paper(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // The floor height is read again every tick, so landed paper stays on a floor that moves.
    s.z = actors[i].floor_z = eng_floor_z_at(s.sector, s.x, s.y);
}

void pool_contact(int16_t i, int16_t pn)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[pn];
    const bool big_pool = a.hit_tile == 990;
    if (s.pal == 0) {
        const int32_t r = eng_rand();
        // When the low byte of the roll is under 16, the pool costs one unit of boots, or one
        // strength if no boots are left. This is tried on every tick of contact, unlike the
        // footprints below.
        if ((r & 255) < 16 && s.tile != 4389) {
            if (p.boots_left > 0) {
                p.boots_left--;
            } else {
                if (sound_live_instances(211) == 0)
                    sound_play_from_sprite(211, p.sprite);
                if (p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES)
                    sprites[p.sprite].strength = int16_t(sprites[p.sprite].strength - 1);
                p.flash_level = 32;
                p.flash_r = 16;
                p.flash_g = 0;
                p.flash_b = 0;
            }
        }
    }
    // t[1] marks a contact in progress, so footprints and shrinking happen once per visit.
    // tick_pool clears it when nobody is close enough.
    if (a.t[1] != 0)
        return;
    a.t[1] = 1;
    p.footprint_count = big_pool ? 10 : 3;
    p.footprint_pal = s.pal;
    p.footprint_shade = s.shade;
    if (a.t[2] == 32) {
        // Only a pool that has finished its 32 growth ticks shrinks. The caller demands sizes
        // above 6, so the smallest result is 1 and the subtraction cannot wrap.
        s.size_x = uint8_t(s.size_x - 6);
        s.size_y = uint8_t(s.size_y - 6);
    }
}

void tick_pool(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[0] == 0) {
        a.t[0] = 1;
        if (sloped_floor(s.sector)) {
            eng_free_sprite(i);
            return;
        }
        actor_queue_spent(i);
    }
    actor_fall(i);
    int32_t d = 0;
    const int16_t pn = game_find_nearest_player(i, &d);
    s.z = a.floor_z - 256;
    if (a.t[2] < 32) {
        a.t[2]++;
        const int32_t limit = a.hit_tile == 990 ? 64 : 32;
        // Both sides must be under the limit before either grows. A side at 31 can still gain 3,
        // so a pool may end slightly above 32.
        if (s.size_x < limit && s.size_y < limit) {
            const int32_t grow_x = eng_rand();
            s.size_x = uint8_t(s.size_x + (grow_x & 3));
            const int32_t grow_y = eng_rand();
            s.size_y = uint8_t(s.size_y + (grow_y & 3));
        }
    }
    if (pn >= 0 && pn < MAX_PLAYERS && d < 844 && s.size_x > 6 && s.size_y > 6)
        pool_contact(i, pn);
    else
        a.t[1] = 0;
}

bool is_small_gib(int16_t tile)
{
    return tile == 1520 || tile == 1528 || tile == 1536;
}

// A gib falls with drift until it is within 512 of the floor, then turns into tile 2286 and plays
// out there. Whatever its state, it is gone by its 300th tick.
void tick_gib(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.vel_x > 0)
        s.vel_x--;
    if (++a.t[5] >= 300) {
        eng_free_sprite(i);
        return;
    }
    if (s.vel_z > 1024 && s.vel_z < 1280)
        relink(i);
    if (s.sector < 0 || s.sector >= ENG_MAX_SECTORS) {
        eng_free_sprite(i);
        return;
    }
    const int32_t floor = eng_floor_z_at(s.sector, s.x, s.y);
    // Equal floor and ceiling heights mean the sector is shut here, leaving no room for the gib.
    if (floor == eng_ceiling_z_at(s.sector, s.x, s.y)) {
        eng_free_sprite(i);
        return;
    }
    if (s.z < floor - 512) {
        const bool wet = underwater(s);
        if (a.t[1] < 2) {
            a.t[1]++;
        } else if (!wet) {
            // The frame advances every third tick. Under water t[1] stays at 2, so the frame
            // stands still.
            a.t[1] = 0;
            a.t[0] = (a.t[0] + 1) % (is_small_gib(s.tile) ? 8 : 4);
        }
        if (s.vel_z < 6144) {
            if (wet)
                s.vel_z = int16_t(std::min(s.vel_z + 48, 1024));
            else
                s.vel_z = int16_t(s.vel_z + gravity - 50);
        }
        drift(s);
        return;
    }
    if (a.t[2] == 0) {
        int16_t sector = s.sector;
        if (eng_find_sector(s.x, s.y, &sector) < 0 || sloped_floor(sector)) {
            eng_free_sprite(i);
            return;
        }
        a.t[2] = 1;
    }
    s.z = floor - 512;
    s.vel_x = 0;
    if (s.tile != 2286) {
        // The new tile is in the same dispatcher case, so the next tick comes back here and skips
        // this branch. The counters restart, the frame moves every fourth tick, and the piece is
        // freed on the twenty-first.
        s.tile = 2286;
        a.t[0] = a.t[1] = 0;
        return;
    }
    a.t[1]++;
    if ((a.t[1] & 3) == 0 && a.t[0] < 7)
        a.t[0]++;
    if (a.t[1] > 20)
        eng_free_sprite(i);
}

void tick_scrap(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.vel_x > 0)
        s.vel_x--;
    if (s.vel_z > 1024 && s.vel_z < 1280)
        relink(i);
    if (s.z < sectors[s.sector].floor_z - 512) {
        a.t[1] ^= 1;
        // Flipping t[1] between 0 and 1 changes the frame every second tick.
        if (a.t[1] == 0)
            a.t[0] = (a.t[0] + 1) % (s.tile < 2398 ? 8 : 4);
        if (s.vel_z < 4096)
            s.vel_z = int16_t(s.vel_z + gravity - 50);
        drift(s);
        return;
    }
    // For tile 2400 a positive vel_y is the tile to spawn on landing, not a speed. The tags are
    // cleared so that the new sprite starts without any.
    if (s.tile == 2400 && s.vel_y > 0) {
        const int16_t j = actor_spawn(i, s.vel_y);
        relink(j);
        actor_get_floor_ceiling(j);
        sprites[j].lotag = 0;
        sprites[j].hitag = 0;
    }
    eng_free_sprite(i);
}

void tick_glass(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[0] >= 3) {
        eng_free_sprite(i);
        return;
    }
    actor_fall(i);
    s.vel_z = int16_t(std::min<int32_t>(s.vel_z, 4096));
    if (s.z == a.floor_z - 256) {
        const int32_t r = eng_rand();
        // Each bounce is weaker: 768 to 1279 upwards, then 512 to 1023, then 256 to 767, and half
        // of that under water. Size halves each time, so 32 ends at 4, and the next tick removes
        // the shard.
        int32_t bounce = -((3 - a.t[0]) << 8) - (r & 511);
        if (underwater(s))
            bounce >>= 1;
        s.vel_z = int16_t(bounce);
        s.size_x >>= 1;
        s.size_y >>= 1;
        const int32_t link = eng_rand();
        if ((link >> 8) >= 159)
            relink(i);
        a.t[0]++;
    }
    if (s.vel_x >= 1) {
        s.vel_x = int16_t(s.vel_x - 2);
        // The low two bits of the falling speed become the two flip bits, so the shard flickers as
        // it slows. The rest of cstat is overwritten.
        s.cstat = int16_t((s.vel_x & 3) << 2);
    } else {
        s.vel_x = 0;
    }
    actor_move_forward(i, 0x10001);
}

void tick_casing(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // The floor is read before the move, because moving can carry the casing into another sector.
    const int32_t start_floor = sectors[s.sector].floor_z;
    actor_move_forward(i, 0x10001);
    if (s.z > start_floor + 6144) {
        eng_free_sprite(i);
        return;
    }
    const bool wet = underwater(s);
    if (++a.t[1] > (wet ? 8 : 3)) {
        a.t[1] = 0;
        a.t[0] = (a.t[0] + 1) & 3;
    }
    if (wet) {
        // Under water the fall speed hovers around 128, gaining below it and losing 64 above it.
        if (s.vel_z < 128)
            s.vel_z = int16_t(s.vel_z + gravity / 13);
        else
            s.vel_z = int16_t(s.vel_z - 64);
        s.vel_x = s.vel_x >= 1 ? int16_t(s.vel_x - 4) : int16_t(0);
        return;
    }
    if (s.vel_z < 512)
        s.vel_z = int16_t(s.vel_z + gravity / 3);
    // On dry ground vel_x is also the lifetime: a casing at 20 slows for 20 ticks and is freed on
    // the next.
    if (s.vel_x > 0)
        s.vel_x--;
    else
        eng_free_sprite(i);
}

}  // namespace

// Scrap is recognised by its tile range before the switch; the other kinds are listed singly. The
// falling, landed and pool tiles have separate cases, so a handler passes a sprite on by changing
// its tile.
void actor_tick_effect_piece(int16_t i)
{
    const int16_t tile = sprites[i].tile;
    if (tile >= 2390 && tile <= 2419) {
        tick_scrap(i);
        return;
    }
    switch (tile) {
    case 1520: case 1528: case 1536: case 1768: case 1772: case 1776: case 2201: case 2205:
    case 2209: case 2245: case 2250: case 2255: case 2260: case 2265: case 2286:
        tick_gib(i);
        break;
    case 1031: case 1032: case 1033:
        tick_glass(i);
        break;
    case 2533: case 2535:
        tick_casing(i);
        break;
    case 1233: case 4410: case 4460:
        tick_falling_paper(i);
        break;
    case 1234: case 4411: case 4461:
        tick_landed_paper(i);
        break;
    case 1226: case 4389:
        tick_pool(i);
        break;
    default:
        break;    // every other tile stays as it is
    }
}
