// The charges (the thrown one and the two contact kinds), which bounce, can
// be picked up and blow up, and the shock core, which shocks players near it
// and breaks apart into the spent core.
#include <cstdlib>

#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Runs the charges and the shock core. A charge sits out any hidden respawn wait, then takes a hit
// or moves, and finally either goes off or may be picked up. Its t[3] marks it triggered, t[4]
// counts the ticks of going off, t[2] the respawn wait and t[0] the delay before pickup. The core
// gives these slots other meanings: its breaking is counted in t[1], and t[4] first lends space
// for a saved height, then marks the end.
constexpr int16_t TILE_THROWN_CHARGE = 26;
constexpr int16_t TILE_CHARGE_A = 940;      // no gravity
constexpr int16_t TILE_CHARGE_B = 1650;
constexpr int16_t TILE_PLAYER = 1405;
constexpr int16_t TILE_RESPAWN = 3190;
constexpr int16_t CHARGE_WEAPON = 5;

bool live_sprite(int32_t j)
{
    return j >= 0 && j < ENG_MAX_SPRITES && sprites[j].status != ENG_FREE_LIST;
}

bool contact_charge(int16_t tile) { return tile == TILE_CHARGE_A || tile == TILE_CHARGE_B; }

int32_t blast_radius(int16_t tile)
{
    if (tile == TILE_CHARGE_A)
        return contact_charge_blast_radius_a;
    if (tile == TILE_CHARGE_B)
        return contact_charge_blast_radius_b;
    return charge_blast_radius;
}

// a map charge waits hidden for the item respawn time
void hide_for_respawn(int16_t i)
{
    actors[i].t[2] = item_respawn_time;
    actor_spawn(i, TILE_RESPAWN);
    // This bit is the waiting state itself: while it is set, actor_tick_charge counts t[2] down
    // and skips movement, hits and pickup.
    sprites[i].cstat = CSTAT_INVISIBLE;
}

int16_t owner_player(const SpriteRecord &s)
{
    int16_t o = s.parent_sprite;
    if (!live_sprite(o) || sprites[o].tile != TILE_PLAYER)
        return -1;
    int16_t pn = sprites[o].vel_y;
    return pn >= 0 && pn < MAX_PLAYERS ? pn : -1;
}

void bounce_and_roll(int16_t i, int32_t d, bool *triggered)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.tile != TILE_CHARGE_A) {
        actor_fall(i);
        const SectorRecord &sec = sectors[s.sector];
        // Here vel_y counts the bounces, three at most, each weaker: upward speeds of 1024, 768
        // and 512, or a quarter of that in a sector with lotag 2.
        if (sec.lotag != 1 && std::abs(a.floor_z - s.z) <= 256 && s.vel_y < 3) {
            if (s.vel_y > 0 || a.floor_z == sec.floor_z)
                sound_play_from_sprite(13, i);
            int32_t up = -(4 - s.vel_y) * 256;
            if (sec.lotag == 2)
                up /= 4;
            s.vel_z = int16_t(up);
            s.vel_y++;
        }
        if (s.z < a.ceiling_z) {
            s.z = a.ceiling_z + 768;
            s.vel_z = 0;
        }
    }
    // Sine and cosine carry 14 fraction bits, and the 64-bit product cannot overflow before the
    // shift. The result is masked to 16 bits because hit values are negative as int16 and would
    // fail the HIT_WALL compare once sign-extended.
    int32_t result = actor_move_with_collision(i, int32_t(int64_t(s.vel_x) * eng_cos(s.angle) >> 14),
                                               int32_t(int64_t(s.vel_x) * eng_sin(s.angle) >> 14), s.vel_z,
                                               0x10001) & 0xFFFF;
    if (sectors[s.sector].lotag == 1 && s.vel_z == 0) {
        s.z += 8192;
        // t[5] remembers that tile 1380 was already spawned, so it appears once per stay and not
        // every tick.
        if (a.t[5] == 0) {
            a.t[5] = 1;
            actor_spawn(i, 1380);
        }
    } else {
        a.t[5] = 0;
    }

    // The contact kinds go off on touching anything or on a player nearer than 844. Returning here
    // leaves out the drag and the wall bounce.
    if (contact_charge(s.tile) && a.t[3] == 0 && (result != 0 || d < 844)) {
        a.t[3] = 1;
        a.t[4] = 0;
        s.vel_x = 0;
        *triggered = true;
        return;
    }
    if (s.vel_x > 0) {
        // Drag takes 5 a tick, or 15 in a sector with lotag 2, and is held at 0 so the charge
        // never rolls backwards.
        int32_t v = s.vel_x - 5 - (sectors[s.sector].lotag == 2 ? 10 : 0);
        s.vel_x = int16_t(v > 0 ? v : 0);
    }
    // Only bit 256 of the speed is tested: speeds 256 to 511 flip the picture each tick, slower
    // ones leave it still.
    if (s.vel_x & 0x100)
        s.cstat = int16_t(s.cstat ^ CSTAT_XFLIP);
    if ((result & HIT_KIND_MASK) == HIT_WALL) {
        int16_t w = int16_t(result & 0x3FFF);
        if (w >= 0 && w < num_walls) {
            hitfx_wall(i, w, s.x, s.y, s.z, s.tile);
            const WallRecord &wall = walls[w];
            const WallRecord &next = walls[wall.next_point];
            int32_t along = eng_angle_of(next.x - wall.x, next.y - wall.y);
            // Mirrors the heading in the wall's direction: a wall along 512 turns heading 100 into
            // 924. Half the speed is lost.
            s.angle = int16_t((2 * along - s.angle) & 2047);
            s.vel_x = int16_t(s.vel_x >> 1);
        }
    }
}

// false when the tick ended
bool go_off(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // The first tick after the trigger only counts; the blast comes on the second.
    if (++a.t[4] == 2) {
        // The four damage values follow from the strength: 100 gives 25, 50, 75 and 100.
        int32_t st = s.strength;
        actor_radius_damage(i, blast_radius(s.tile), st >> 2, st >> 1, st - (st >> 2), st);
        actor_spawn(i, 1890);
        if (s.vel_z == 0)
            actor_spawn(i, 2219);
        sound_play_from_sprite(14, i);
        for (int k = 0; k < 8; k++)
            actor_spawn_scrap(i);
    }
    if (a.t[4] < 2)
        return true;
    // A size_y of 0 hides the charge after the blast, while the sprite stays until the count
    // passes 20.
    if (s.size_y != 0) {
        s.size_y = 0;
        return false;
    }
    if (a.t[4] > 20) {
        // A charge that is its own parent was placed by the map, and only such a charge comes
        // back.
        if (s.parent_sprite == i && respawn_items) {
            hide_for_respawn(i);
            s.size_y = 9;
        } else {
            eng_free_sprite(i);
        }
        return false;
    }
    return true;
}

// false when the charge is gone
bool try_pickup(int16_t i, int16_t pn, int32_t d)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[pn];
    // The charge must lie still, near and in sight, and the player must have room for ammo. t[0]
    // has to reach 8 first, so a fresh charge cannot be taken at once.
    if (d >= 788 || a.t[0] <= 7 || s.vel_x != 0 ||
        !eng_line_of_sight(s.x, s.y, s.z - 2048, s.sector, p.x, p.y, p.z, p.sector) ||
        p.ammo[CHARGE_WEAPON] >= max_ammo_table[CHARGE_WEAPON])
        return true;
    bool map_charge = s.parent_sprite == i;
    // In these game types a player gets one map charge per tile number, remembered in a list of up
    // to 16.
    if (game_type >= 1 && map_charge) {
        for (int k = 0; k < p.weapon_pickup_count && k < 16; k++)
            if (p.weapon_pickups[k] == s.tile)
                return true;
        if (p.weapon_pickup_count >= 0 && p.weapon_pickup_count < 16)
            p.weapon_pickups[p.weapon_pickup_count++] = s.tile;
    }
    player_add_ammo(CHARGE_WEAPON, pn, 1);
    sound_play_from_sprite(210, p.sprite);
    if (!p.has_weapon[CHARGE_WEAPON] || s.parent_sprite == p.sprite)
        player_add_weapon(pn, CHARGE_WEAPON);
    if (!(live_sprite(s.parent_sprite) && sprites[s.parent_sprite].tile == TILE_PLAYER)) {
        p.flash_r = 0;
        p.flash_g = 32;
        p.flash_b = 0;
        p.flash_level = 32;
    }
    if (!map_charge) {
        eng_free_sprite(i);
        return false;
    }
    // A map charge is hidden to return later, or freed when game_type is below 1. Otherwise it
    // stays where it is for others.
    if (respawn_items) {
        hide_for_respawn(i);
    } else if (game_type < 1) {
        eng_free_sprite(i);
        return false;
    }
    return true;
}

// the random height of a breaking tick; a shut sector has no room
int32_t random_height(const SectorRecord &sec)
{
    // The draw comes before the room is checked, so the random sequence advances equally for a
    // shut sector. With floor 0, ceiling -1000 and a draw of 2300 the height is -300.
    int32_t height_draw = eng_rand();
    int32_t room = sec.floor_z - sec.ceiling_z;
    return sec.floor_z - (room > 0 ? height_draw % room : 0);
}

// the core's breaking tears away what stands in its sector, but never a
// player, an effector or a transporter
void free_one_in_sector(int16_t i)
{
    // One sprite goes per call, and returning right after the free means its links are not
    // followed.
    for (int16_t j = sector_links.head[sprites[i].sector]; j >= 0 && j < ENG_MAX_SPRITES; j = sector_links.next[j]) {
        int16_t st = sprites[j].status;
        if (j == i || st == STAT_PLAYER || st == STAT_EFFECTOR || st == STAT_TRANSPORTER)
            continue;
        eng_free_sprite(j);
        return;
    }
}

void core_finish(int16_t i)
{
    // This runs while the core's t[4] is 1. A core with tile 578 or 1088 becomes 579 or 1096 here,
    // the tiles on which its tick returns at once.
    for (int16_t j = sector_links.head[sprites[i].sector]; j >= 0 && j < ENG_MAX_SPRITES; j = sector_links.next[j]) {
        SpriteRecord &o = sprites[j];
        switch (o.tile) {
        case 580: case 1092:
            o.cstat = CSTAT_INVISIBLE;
            break;
        case 1:
            if (o.lotag == 1)
                o.lotag = o.hitag = -1;
            break;
        case 578:
            o.tile = 579;
            break;
        case 1088:
            o.tile = 1096;
            break;
        }
    }
}

} // namespace

void actor_tick_charge(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (contact_charge(s.tile)) {
        int16_t trail = actor_spawn(i, 4095);
        actors[trail].t[0] = 3;
    }
    if (s.cstat & CSTAT_INVISIBLE) {
        if (--a.t[2] <= 0) {
            sound_play_from_sprite(70, i);
            actor_spawn(i, 1630);
            s.cstat = 0x101;
            // it comes back as a fresh charge, not one still going off
            a.t[3] = a.t[4] = 0;
        }
        return;
    }
    int32_t d = 0;
    int16_t pn = game_find_nearest_player(i, &d);
    if (d < 1220)
        s.cstat = int16_t(s.cstat & ~0x101);
    else
        s.cstat = int16_t(s.cstat | 0x101);

    bool triggered = false;
    // Hits are taken only while t[3] is 0, so a charge already going off does not restart its
    // count. A hit also skips this tick's movement.
    if (a.t[3] == 0 && actor_take_hit(i) >= 0) {
        a.t[3] = 1;
        a.t[4] = 0;
        s.vel_x = 0;
        triggered = true;
    } else {
        bounce_and_roll(i, d, &triggered);
    }

    int16_t holder = owner_player(s);
    // A thrown charge also goes off while its owner's bomb_live is 0, which is read anew each
    // tick. A map charge is its own parent and so has no holder.
    if (triggered || a.t[3] == 1 || (holder >= 0 && players[holder].bomb_live == 0)) {
        if (!go_off(i))
            return;
    } else if (s.tile == TILE_THROWN_CHARGE && pn >= 0 && pn < MAX_PLAYERS) {
        if (!try_pickup(i, pn, d))
            return;
    }
    if (a.t[0] < 8)
        a.t[0]++;
}

void actor_tick_shock_core(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.tile == 579 || s.tile == 1096)
        return;
    if (a.t[4] == 1) {
        core_finish(i);
        return;
    }
    if (a.t[1] < 20) {
        int32_t d = 0;
        int16_t pn = game_find_nearest_player(i, &d);
        if (++a.t[2] >= 4)
            a.t[2] = 0;
        if (d < 4096 && pn >= 0 && pn < MAX_PLAYERS) {
            PlayerState &p = players[pn];
            int32_t shock_draw = eng_rand();
            // The chance is 16 in 256 for each tick near the core, costing one point of strength.
            if ((shock_draw & 255) < 16 && live_sprite(p.sprite)) {
                if (sound_live_instances(211) == 0)
                    sound_play_from_sprite(211, p.sprite);
                sound_play_from_sprite(21, i);
                sprites[p.sprite].strength--;
                p.flash_level = 32;
                p.flash_r = 32;
                p.flash_g = 0;
                p.flash_b = 0;
            }
            a.t[0] += 128;
            a.t[3] = 1;
        } else {
            a.t[3] = 0;
        }

        if (a.t[1] == 0) {
            if (actor_take_hit(i) >= 0) {
                for (int k = 0; k < 32; k++)
                    actor_spawn_scrap(i);
                // Strength must fall below 0; a core at exactly 0 still stands.
                if (s.strength < 0)
                    a.t[1] = 1;
            }
        } else {
            a.t[1]++;
            // Damage and scrap come from the sprite's place, so it is moved to a random height for
            // this tick and put back below. t[4] must return to 0 afterwards, because a 1 there
            // means finished.
            a.t[4] = s.z;
            s.z = random_height(sectors[s.sector]);
            switch (a.t[1]) {
            // The count was raised just above, so breaking runs through 2 to 20 and this blast
            // comes on its second tick, with equal damage values throughout. Standables of tile 8
            // with the core's hitag are started with it.
            case 3: {
                int32_t v = 4 * object_strength;
                actor_radius_damage(i, 4096, v, v, v, v);
                for (int16_t j = status_links.head[STAT_STANDABLE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j])
                    if (sprites[j].tile == 8 && sprites[j].hitag == s.hitag && sprites[j].vel_y == 0)
                        sprites[j].vel_y = 1;
                break;
            }
            // Four ticks of the breaking each free at most one sprite.
            case 4: case 7: case 10: case 15:
                free_one_in_sector(i);
                break;
            }
            for (int k = 0; k < 16; k++)
                actor_spawn_scrap(i);
            s.z = a.t[4];
            a.t[4] = 0;
        }
    }
    // The mark set here sends the next tick to core_finish.
    if (a.t[1] >= 20)
        a.t[4] = 1;
}
