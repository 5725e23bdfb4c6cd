// Player doubles and player bodies: the wading double beyond a water
// surface, the body that carries the player's facing, script and dead view,
// and the holo double a player puts down.
#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// Ticks two status lists: the doubles that copy a wading player's steps, and the player list. In
// the latter a negative parent selects the holo path, a camera in use parks the body, and
// otherwise the script runs. All paths find their player through body_player, the doubles by way
// of their parent sprite. Shade is eased toward the surroundings on the player list's paths, and
// the doubles are placed from the step held in the player state.
bool valid_sector(int16_t sector) { return sector >= 0 && sector < num_sectors; }
bool valid_sprite(int16_t sprite) { return sprite >= 0 && sprite < ENG_MAX_SPRITES; }

// the player a body stands for; -1 for a damaged number
int16_t body_player(int16_t body)
{
    if (!valid_sprite(body))
        return -1;
    // On a player's sprite vel_y holds the player number, not a speed.
    int16_t p = sprites[body].vel_y;
    return p >= 0 && p < MAX_PLAYERS ? p : -1;
}

// half way toward the sky's shade under an open ceiling, else the floor's
void ease_shade(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (!valid_sector(s.sector))
        return;
    const SectorRecord &sec = sectors[s.sector];
    int32_t target = (sec.ceiling_flags & SURF_SKY) ? sec.ceiling_shade : sec.floor_shade;
    // The shift rounds down, so a falling shade reaches its target while a rising one stops one
    // short: from 0 toward 5 it goes 2, 3, 4 and stays at 4.
    s.shade = int8_t(s.shade + ((target - s.shade) >> 1));
}

void tick_double(int16_t i)
{
    SpriteRecord &s = sprites[i];
    int16_t pn = valid_sprite(s.parent_sprite) ? body_player(s.parent_sprite) : -1;
    if (pn < 0) {
        eng_free_sprite(i);
        return;
    }
    PlayerState &p = players[pn];
    bool wading = p.held_by_sprite < 0 && valid_sector(p.sector) && sectors[p.sector].lotag == 1 &&
                  valid_sprite(p.sprite) && sprites[p.sprite].strength > 0;
    if (!wading || !valid_sector(s.sector)) {
        // The player's link is cleared along with the sprite, so it does not go on naming a freed
        // slot.
        p.double_sprite = -1;
        eng_free_sprite(i);
        return;
    }
    const SectorRecord &own = sectors[s.sector];
    ActorExtraRecord &a = actors[i];
    if (p.standing_on_floor && p.on_transporter == 1) {
        s.cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        s.z = own.ceiling_z + 6912;
        s.angle = p.angle;
        // The counter runs 0 to 8 and wraps, nine values in all, and advances only while the
        // double is shown.
        a.t[0] = a.t[0] == 8 ? 0 : a.t[0] + 1;
    } else {
        // In a sector with lotag 2 the hidden double keeps its height; elsewhere it waits on the
        // floor.
        if (own.lotag != 2)
            s.z = own.floor_z;
        s.cstat = CSTAT_INVISIBLE;
    }
    // the player's tick has not run yet: this is the last tick's step
    eng_place_sprite(i, s.x + (p.x - p.prev_x), s.y + (p.y - p.prev_y), s.z);
}

void tick_holo(int16_t i, PlayerState &p)
{
    // Setting holo_sprite to -1 is how the player's side asks for removal.
    if (p.holo_sprite == -1) {
        eng_free_sprite(i);
        return;
    }
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    s.cstat = 0;
    // The holo grows by 4 a tick and an overshoot is cut back on the next one: 40 becomes 44, then
    // 42. It stays translucent until the width is there, and gravity waits for the full height.
    if (s.size_x < 42) {
        s.size_x = uint8_t(s.size_x + 4);
        s.cstat |= CSTAT_TRANSLUCENT;
    } else {
        s.size_x = 42;
    }
    if (s.size_y < 36) {
        s.size_y = uint8_t(s.size_y + 4);
    } else {
        s.size_y = 36;
        int16_t lotag = valid_sector(s.sector) ? sectors[s.sector].lotag : 0;
        if (lotag != 2)
            actor_fall(i);
        if (s.vel_z == 0 && valid_sector(s.sector) && sectors[s.sector].lotag == 1)
            s.z += 8192;    // it sinks into the water
    }
    // Strength serves as a tick counter here. Below 8 the holo glides along the player's angle;
    // after that it stands still and mirrors the player's turning, so 512 gives 1535.
    if (s.strength < 8) {
        s.vel_x = 128;
        s.angle = p.angle;
        s.strength++;
        actor_move_forward(i, 0x10001);
    } else {
        s.angle = int16_t(2047 - p.angle);
        eng_place_sprite(i, s.x, s.y, s.z);
    }
    ease_shade(i);
}

// the body of a player who looks through a camera stays where the player stood
void tick_body_at_camera(int16_t i, PlayerState &p)
{
    SpriteRecord &s = sprites[i];
    s.x = p.prev_x;
    s.y = p.prev_y;
    s.z = p.prev_z + 9728;
    actors[i].prev_z = s.z;
    s.angle = p.prev_angle;
    eng_place_sprite(i, s.x, s.y, s.z);
    ease_shade(i);
}

void tick_body(int16_t i, int16_t pn)
{
    PlayerState &p = players[pn];
    int32_t distance = 0;
    int16_t other = pn;
    // With fewer than two players the script gets distance 0 and the stomp test below is skipped.
    if (players_in_game >= 2)
        other = game_find_nearest_other_player(pn, &distance);
    script_run_actor(i, pn, distance);
    SpriteRecord &s = sprites[i];
    // The script may have freed the body, so nothing may be written to it before this test.
    if (s.status == ENG_FREE_LIST)
        return;

    if (players_in_game >= 2 && other >= 0 && other < MAX_PLAYERS) {
        int16_t other_body = players[other].sprite;
        // A stomp needs a full-sized body near a living, shrunken one. Setting stomp_ticks to 1
        // keeps the test from starting another while it runs.
        if (valid_sprite(other_body) && sprites[other_body].strength > 0 && s.size_y > 32 &&
            sprites[other_body].size_y < 32 && distance < 1400 && p.stomp_ticks == 0) {
            p.stomp_ticks = 1;
            p.weapon_switch = -1;
            p.stomp_target = other_body;
        }
    }
    // Health is refilled ahead of the death test, so the cheat takes effect in the same tick.
    if (cheat_invulnerable) {
        s.strength = int16_t(max_player_health);
        s.cstat = CSTAT_BLOCK | CSTAT_HITSCAN;
        p.jetpack_amount = 1599;
    }
    if (s.strength <= 0) {
        // the dead player's eye stays at the body and turns toward the killer
        p.x = s.x;
        p.y = s.y;
        p.z = s.z - 5120;
        int16_t attacker = p.attacker_sprite;
        if (valid_sprite(attacker) && sprites[attacker].status < ENG_FREE_LIST) {
            int32_t toward = eng_angle_of(sprites[attacker].x - p.x, sprites[attacker].y - p.y);
            // Half the remaining difference is turned each tick: 512 away turns 256, then 128. The
            // mask keeps the angle in 0..2047.
            p.angle = int16_t((p.angle + (game_angle_diff(p.angle, toward) >> 1)) & 2047);
        }
    } else {
        // Reset only after the script has run, so the script still finds the recorded owner.
        actors[i].hit_owner = i;
        if (!cheat_invulnerable && valid_sector(s.sector) &&
            (sector_ceiling_in_space(s.sector) || sector_floor_in_space(s.sector)))
            player_kill(pn);
    }
    s.angle = p.angle;
    ease_shade(i);
}

void tick_player_sprite(int16_t i)
{
    int16_t pn = body_player(i);
    if (pn < 0)
        return;
    PlayerState &p = players[pn];
    // The holo shares the player list and also carries a player number, so it must be told apart
    // before the camera test.
    if (sprites[i].parent_sprite < 0)
        tick_holo(i, p);
    else if (p.camera_sprite >= 0)
        tick_body_at_camera(i, p);
    else
        tick_body(i, pn);
}

} // namespace

void actor_tick_player_dummies()
{
    actor_walk_list(STAT_PLAYER_DOUBLE, tick_double);
}

void actor_tick_player_bodies()
{
    actor_walk_list(STAT_PLAYER, tick_player_sprite);
}
