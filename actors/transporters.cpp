// The transporter mover: teleport pads, shafts between stacked sectors, and
// the water surface and underwater sectors joined through paired transporters.
#include <cstdlib>

#include "actors/actors.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Moves sprites and players from a transporter's sector to its partner's. For each transporter in
// turn, run_transporter checks the partner named by parent_sprite, packs the pair into a Transport
// and walks the sprites of its sector: players go through move_player to pad_teleport or
// shaft_or_water, the other movable ones through move_object. The sector's lotag tells ground from
// water, and t[4] tells a pad (1) from a shaft (0). Pads are kept from sending things straight
// back by counters in t[0] and transport_ticks, shafts and water mostly by arrival heights just
// outside the partner's reach.
enum TransporterSector : int16_t { GROUND = 0, WATER_SURFACE = 1, UNDERWATER = 2 };

constexpr int16_t TILE_TELEPORT_FLASH = 1261;
constexpr int16_t TILE_SPLASH = 1380;
constexpr int16_t TILE_BUBBLE = 661;
constexpr int16_t TILE_HIDDEN_UNDERWATER = 1420;
constexpr int32_t EYE_HEIGHT = 9728;
constexpr int16_t COOLDOWN_TICKS = 13;

bool live_sprite(int32_t j)
{
    return j >= 0 && j < ENG_MAX_SPRITES && sprites[j].status != ENG_FREE_LIST;
}

// A real partner: a transporter in use. Effectors spawned in play keep their
// spawner as parent, which is no partner at all.
bool is_partner(int16_t j)
{
    // Lotag 23 counts as a partner too, and the sector must be in range because it indexes sectors
    // later.
    return live_sprite(j) && sprites[j].tile == 1 && (sprites[j].lotag == 7 || sprites[j].lotag == 23) &&
           sprites[j].sector >= 0 && sprites[j].sector < num_sectors;
}

bool never_moved(int16_t tile)
{
    switch (tile) {
    case 921: case 952: case 1261: case 1380: case 1630: case 2270: case 2271: case 2310: case 2311:
    case 2566: case 2567:
        return true;
    }
    return false;
}

bool living_stayer(const SpriteRecord &g)
{
    bool tile = g.tile == 1550 || g.tile == 1820 || g.tile == 1920 || (g.tile >= 2370 && g.tile <= 2377);
    // Only the living stay; with strength at 0 or below the same tiles cross like other objects.
    return tile && g.strength > 0;
}

void stop_all_sounds()
{
    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
}

void flash_with_sound(int16_t at)
{
    int16_t j = actor_spawn(at, TILE_TELEPORT_FLASH);
    sound_play_from_sprite(70, j);
}

struct Transport {
    int16_t i, partner;
    int16_t from, to;                   // sectors
    int16_t kind;
    // False when the partner is its own parent. Such a partner sends nothing back, so no cooldown
    // is started.
    bool two_way;
};

void relink_body(int16_t g, int16_t sector)
{
    if (sprites[g].sector != sector)
        eng_relink_sprite_sector(g, sector);
}

// false when this transporter's work stops for the tick
bool move_object(const Transport &tr, int16_t g)
{
    SpriteRecord &s = sprites[tr.i];
    ActorExtraRecord &a = actors[tr.i];
    const SpriteRecord &pp = sprites[tr.partner];
    SpriteRecord &o = sprites[g];
    // The vertical speed serves as the reach at a water surface: with the floor at 0, an object at
    // -100 with speed 300 crosses, since -100 > -300. At speed 0 nothing crosses.
    int32_t h = std::abs(o.vel_z);
    bool pad = tr.kind == GROUND && a.t[4] == 1;

    if (pad && tr.two_way && a.t[0] > 0 && o.status != STAT_EFFECT) {
        // Undoes the decrement made at the start of this turn, so the pad stays closed while
        // something waits on it. Returning false also leaves the rest of the sector's sprites
        // unvisited this tick.
        a.t[0]++;
        return false;
    }
    bool goes;
    if (tr.kind == UNDERWATER)
        goes = h != 0 && o.z < sectors[tr.from].ceiling_z + h;
    else if (tr.kind == WATER_SURFACE)
        goes = h != 0 && o.z > sectors[tr.from].floor_z - h;
    else
        goes = a.t[4] == 1 || std::abs(o.z - s.z) < 4096;
    if (!goes || never_moved(o.tile))
        return true;
    // At the top of the water this tile is made visible instead of crossing.
    if (tr.kind == UNDERWATER && o.tile == TILE_HIDDEN_UNDERWATER) {
        o.cstat = int16_t(o.cstat & ~CSTAT_INVISIBLE);
        return true;
    }
    // On ground, pads and shafts alike, effects stay behind, bubbles excepted.
    if (o.status == STAT_EFFECT && o.tile != TILE_BUBBLE && tr.kind == GROUND)
        return true;

    if (tr.kind != GROUND) {
        // Spawned before the object moves, so the splash belongs to the side it leaves. A
        // projectile entering water passes on its angle and half its speed.
        int16_t j = actor_spawn(g, TILE_SPLASH);
        if (tr.kind == WATER_SURFACE && o.status == STAT_PROJECTILE) {
            sprites[j].vel_x = int16_t(o.vel_x >> 1);
            sprites[j].angle = o.angle;
            actor_move_forward(j, 0x10001);
        }
    }

    int32_t z;
    if (tr.kind == WATER_SURFACE) {
        // Arrives exactly h below the ceiling. The partner's test for the way back is strict, so
        // the object does not return in the same tick; the underwater case mirrors this at the
        // floor.
        z = sectors[tr.to].ceiling_z + h;
    } else if (tr.kind == UNDERWATER) {
        z = sectors[tr.to].floor_z - h;
    } else if (!pad) {
        // 4096 below the partner (z grows downward) is the first distance that fails the partner's
        // own "< 4096" test.
        z = pp.z + 4096;
    } else {
        bool players_near = game_find_player_in_sector(tr.from) >= 0 || game_find_player_in_sector(tr.to) >= 0;
        // A player in either sector holds back everything but projectiles.
        if (o.status != STAT_PROJECTILE && players_near)
            return true;
        z = o.z - (s.z - sectors[tr.to].floor_z);
        o.angle = pp.angle;
        if (s.pal == 0) {
            flash_with_sound(tr.i);
            flash_with_sound(tr.partner);
        }
        if (tr.two_way)
            a.t[0] = actors[tr.partner].t[0] = COOLDOWN_TICKS;
    }
    o.x += pp.x - s.x;
    o.y += pp.y - s.y;
    o.z = z;
    // The previous position follows along, or the gap between old and new would span the whole
    // jump.
    actors[g].prev_x = o.x;
    actors[g].prev_y = o.y;
    actors[g].prev_z = o.z;
    eng_relink_sprite_sector(g, tr.to);
    return true;
}

void pad_teleport(const Transport &tr, int16_t g, int16_t pn)
{
    const SpriteRecord &s = sprites[tr.i];
    const SpriteRecord &pp = sprites[tr.partner];
    PlayerState &p = players[pn];
    if (s.pal == 0) {
        actor_spawn(tr.i, TILE_TELEPORT_FLASH);
        sound_play_from_sprite(70, tr.i);
    }
    // whoever stands where it arrives dies; never the one arriving
    for (int16_t k = player_chain_head; k >= 0 && k < MAX_PLAYERS; k = player_chain_next[k]) {
        PlayerState &other = players[k];
        // Being in the target sector is enough, however far from the pad. The index test matters
        // when both pads share a sector, as the arriving player is then in it already.
        if (k == pn || other.sector != tr.to || !live_sprite(other.sprite))
            continue;
        other.last_hurt_by = pn;
        sprites[other.sprite].strength = 0;
    }
    p.angle = pp.angle;
    if (tr.two_way) {
        actors[tr.i].t[0] = actors[tr.partner].t[0] = COOLDOWN_TICKS;
        p.transport_ticks = COOLDOWN_TICKS;
    }
    p.x = p.prev_x = p.bob_x = pp.x;
    p.y = p.prev_y = p.bob_y = pp.y;
    // The player's z is at eye level, 9728 above the pad; shaft_or_water adds the same height back
    // when it places the body.
    p.z = p.prev_z = pp.z - EYE_HEIGHT;
    relink_body(g, tr.to);
    p.sector = sprites[g].sector;
    if (s.pal == 0)
        flash_with_sound(tr.partner);
}

void shaft_or_water(const Transport &tr, int16_t g, int16_t pn)
{
    const SpriteRecord &s = sprites[tr.i];
    const SpriteRecord &pp = sprites[tr.partner];
    PlayerState &p = players[pn];
    uint32_t bits = tick_inputs[pn].bits;
    bool jump = bits & INPUT_JUMP, crouch = bits & INPUT_CROUCH;

    // For players t[4] == 0 means a shaft whatever the sector's lotag, so this comes before the
    // water tests.
    if (actors[tr.i].t[4] == 0) {
        if (std::abs(p.z - s.z) >= 6144 || (p.jetpack_on && !jump && !crouch))
            return;
        p.x += pp.x - s.x;
        p.prev_x = p.x;
        p.y += pp.y - s.y;
        p.prev_y = p.y;
        // Without a jetpack the player comes out 6144 below the partner. With jetpack_on at 20,
        // crouch alone also leads below and jump leads above. Both spots are exactly at the 6144
        // limit, which the partner's test rejects.
        if (!p.jetpack_on || (!jump && p.jetpack_on > 10))
            p.z = pp.z + 6144;
        else
            p.z = pp.z - 6144;
        p.prev_z = p.z;
        actors[g].prev_x = p.x;
        actors[g].prev_y = p.y;
        actors[g].prev_z = p.z;
        relink_body(g, tr.to);
        p.sector = tr.to;
        return;
    }

    // Being near the floor is not enough: it takes crouch or a fall faster than 2048, so a player
    // who has just surfaced 1792 above the floor does not sink again by standing there.
    bool diving = tr.kind == WATER_SURFACE && p.standing_on_floor &&
                  p.z > sectors[tr.from].floor_z - 4096 && (crouch || p.vel_z > 2048);
    bool surfacing = tr.kind == UNDERWATER && p.z < sectors[tr.from].ceiling_z + 1536;
    if (!diving && !surfacing)
        return;
    if (pn == display_player)
        stop_all_sounds();
    if (diving) {
        if (sprites[g].strength > 0)
            sound_play_from_sprite(48, g);
        // 1792 below the ceiling is deeper than the 1536 that counts as surfacing.
        p.z = p.prev_z = sectors[tr.to].ceiling_z + 1792;
        // The masked bit is 0 or 8192, so the push is 4096 or -4096 on each axis. The test replays
        // these draws, so x must be drawn before y and nothing may draw earlier.
        int32_t push_x = eng_rand();
        p.vel_x = 4096 - (push_x & 8192);
        int32_t push_y = eng_rand();
        p.vel_y = 4096 - (push_y & 8192);
    } else {
        sound_play_from_sprite(25, g);
        p.z = p.prev_z = sectors[tr.to].floor_z - 1792;
        p.jump_held = 1;
        p.jump_counter = 0;
    }
    p.x += pp.x - s.x;
    p.prev_x = p.x;
    p.y += pp.y - s.y;
    p.prev_y = p.y;
    if (tr.two_way)
        p.transport_ticks = -2;
    p.sector = tr.to;
    relink_body(g, tr.to);
    eng_place_sprite(g, p.x, p.y, p.z + EYE_HEIGHT);
    player_update_palette(pn);
    int32_t splash_draw = eng_rand();
    // 32 of 256 values, one crossing in eight; the draw is made either way.
    if ((splash_draw & 255) < 32)
        actor_spawn(g, TILE_SPLASH);
    if (diving)
        for (int k = 0; k < 9; k++) {
            int16_t j = actor_spawn(g, TILE_BUBBLE);
            int32_t depth_draw = eng_rand();
            // Spreads the bubbles from 0 to 16383 below where they spawn.
            sprites[j].z += depth_draw & 16383;
        }
}

void move_player(const Transport &tr, int16_t g)
{
    int16_t pn = sprites[g].vel_y;
    // The player and its sprite must name each other, as vel_y is trusted as an index from here
    // on.
    if (sprites[g].parent_sprite < 0 || pn < 0 || pn >= MAX_PLAYERS || players[pn].sprite != g)
        return;
    PlayerState &p = players[pn];
    p.on_transporter = 1;
    // Both counters must be zero for a normal crossing. The branch below makes an exception for a
    // player standing at a water surface, who may still dive.
    if (p.transport_ticks == 0 && p.jump_counter == 0) {
        if (p.standing_on_floor && tr.kind == GROUND && actors[tr.i].t[4] == 1 && !p.jetpack_on)
            pad_teleport(tr, g, pn);
        else
            shaft_or_water(tr, g, pn);
    } else if (tr.kind == WATER_SURFACE && p.standing_on_floor == 1) {
        shaft_or_water(tr, g, pn);
    }
}

void run_transporter(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t partner = s.parent_sprite;
    // The partner check comes before any use of its sector, and a transporter that is its own
    // parent ends here as a mere destination.
    if (partner == i || !is_partner(partner) || s.sector < 0 || s.sector >= num_sectors)
        return;
    if (a.t[0] > 0)
        a.t[0]--;
    Transport tr{i, partner, s.sector, sprites[partner].sector, sectors[s.sector].lotag,
                 sprites[partner].parent_sprite != partner};

    for (int16_t g = sector_links.head[tr.from]; g >= 0 && g < ENG_MAX_SPRITES;) {
        // the sprite may be relinked into the partner's sector: read on first
        int16_t next = sector_links.next[g];
        const SpriteRecord &o = sprites[g];
        switch (o.status) {
        case STAT_PLAYER:
            move_player(tr, g);
            break;
        case STAT_ACTIVE:
            if (living_stayer(o))
                break;
            [[fallthrough]];
        case STAT_PROJECTILE: case STAT_EFFECT: case STAT_FALLER: case STAT_PLAYER_DOUBLE:
            // false means a cooling pad, which ends this transporter's turn, not just this
            // sprite's.
            if (!move_object(tr, g))
                return;
            break;
        }
        g = next;
    }
}

} // namespace

void actor_tick_transporters()
{
    // Partners take separate turns, so a sprite that has just crossed can be met again in the same
    // tick by the partner.
    actor_walk_list(STAT_TRANSPORTER, run_transporter);
}
