// The clinger: crawls toward the nearest player, leaps to the ceiling and
// drops, clings to a face and bites, feeds on bodies, and can be frozen and
// shattered. Its tile shows its pose and is rewritten every tick.
#include <algorithm>
#include <cstdlib>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Runs one clinger for one tick as a state machine whose state sits in a.t[0]. actor_tick_clinger
// picks the nearest player, deals with sky floors and sleep, then hands over to the frozen,
// clinging or free states. The other slots are shared: t[1] is the phase of the pulsing size, t[2]
// the height offset on the face, t[3] the thaw count or bite step, t[5] the body being eaten.
// Players point back through clinging_actor, so removal goes through clinger_free and the tick
// ends there.
enum ClingerState : int32_t {
    FROZEN = -5, CLINGING = -4, DEAD = -3, FEEDING = -2, SHRINKING = -1,
    CRAWLING = 0, LEAPING = 1, ON_CEILING = 2, DROPPING = 3,
};

constexpr int16_t TILE_FREEZE = 1641;
constexpr int16_t TILE_BLOOD = 1226;
constexpr int16_t CLINGER_BASE = 2370;
// t[3] starts at 0 on freezing and is raised before the test, so 280 ticks stay frozen and the
// 281st thaws.
constexpr int32_t THAW_TICKS = 280;

bool sky_floor(int16_t sector) { return sectors[sector].floor_flags & SURF_SKY; }
bool sky_ceiling(int16_t sector) { return sectors[sector].ceiling_flags & SURF_SKY; }

bool is_body_tile(int16_t tile) { return tile == 2120 || tile == 1680 || tile == 2000 || tile == 4610; }

// no player keeps a freed clinger on its face
void clinger_free(int16_t i)
{
    for (PlayerState &p : players)
        if (p.clinging_actor == i)
            p.clinging_actor = -1;
    eng_free_sprite(i);
}

// Throws 17 shards, k running from 16 to 0, then frees the clinger, so the caller must not use
// sprite i afterwards.
void shatter(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    for (int k = 16; k >= 0; k--) {
        int32_t r_vel_z = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_angle = eng_rand();
        int16_t j = actor_create(s.sector, s.x, s.y, s.z, int16_t(1031 + k % 3), -32, 36, 36,
                                 int16_t(r_angle & 2047), int16_t((r_vel_x & 63) + 32),
                                 int16_t(1024 - (r_vel_z & 1023)), i, STAT_EFFECT);
        sprites[j].pal = 1;
    }
    sound_play_from_sprite(19, i);
    clinger_free(i);
}

void spawn_gibs(int16_t i, int16_t sector)
{
    const SpriteRecord &s = sprites[i];
    for (int k = 0; k < 8; k++) {
        int32_t r_vel_z = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_tile = eng_rand();
        int16_t j = actor_create(sector, s.x, s.y, s.z - 2048, int16_t(2408 + (r_tile & 3)), -8, 48, 48,
                                 int16_t(r_angle & 2047), int16_t((r_vel_x & 63) + 64),
                                 int16_t(-(r_vel_z & 4095) - (s.vel_z >> 2)), i, STAT_EFFECT);
        sprites[j].pal = 6;
    }
}

// Bleeds for 32 of the 256 values of the low byte, one time in eight. It spawns from sprite i, so
// it has to run before clinger_free.
void maybe_bleed(int16_t i)
{
    int32_t blood_draw = eng_rand();
    if ((blood_draw & 255) < 32) {
        int16_t j = actor_spawn(i, TILE_BLOOD);
        sprites[j].pal = 0;
    }
}

void tick_frozen(int16_t i, PlayerState &p, int32_t d)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (++a.t[3] > THAW_TICKS) {
        s.pal = 0;
        a.t[0] = CRAWLING;
        return;
    }
    actor_fall(i);
    s.cstat = 0x101;
    s.tile = CLINGER_BASE + 2;
    s.strength = 1;
    s.pal = 1;
    int16_t hit = actor_take_hit(i);
    if (hit >= 0) {
        // Another freeze hit neither shatters the clinger nor restarts the thaw count; any other
        // hit shatters it.
        if (hit != TILE_FREEZE)
            shatter(i);
        return;
    }
    if (d < 1024 && p.kick_ticks == 0) {
        // A full turn is 2048 units, so 128 to either side is 22.5 degrees. A player this near and
        // roughly facing the clinger starts a kick without any input being read.
        int32_t turn = game_angle_diff(p.angle, eng_angle_of(s.x - p.x, s.y - p.y));
        if (turn > -128 && turn < 128)
            p.kick_ticks = 14;
    }
}

void tick_clinging(int16_t i, int16_t pn, int16_t start_sector)
{
    static const int8_t bite_frames[8] = {5, 5, 6, 6, 7, 7, 6, 5};
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[pn];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES || sprites[p.sprite].strength < 1) {
        a.t[0] = CRAWLING;
        return;
    }
    eng_place_sprite(i, s.x, s.y, s.z);
    s.angle = p.angle;
    // Weapons 5, 8 and 10 do not dislodge it. The range test stands before ammo[p.weapon], so &&
    // keeps an index outside 0 to 11 from being read.
    bool fire = (tick_inputs[pn].bits & INPUT_FIRE) && p.weapon != 5 && p.weapon != 8 && p.weapon != 10 &&
                p.weapon >= 0 && p.weapon < 12 && p.ammo[p.weapon] >= 0;
    if (p.kick_ticks > 0 || fire) {
        // Gibs, sounds and blood all use sprite i, so they come before clinger_free, which also
        // clears the player's link.
        spawn_gibs(i, start_sector);
        sound_play_from_sprite(149, i);
        sound_play_from_sprite(69, i);
        maybe_bleed(i);
        p.enemies_killed++;
        a.t[0] = DEAD;
        clinger_free(i);
        return;
    }
    s.z = p.z + p.bob_z - a.t[2] + 2048;
    s.z += (100 - p.horizon) * 16;
    // Slides the offset to rest in steps of 128: from 3072 it reaches 512 after 20 ticks, from
    // -3328 it reaches 384 after 29. The band from 348 to 512 is wider than one step, so the
    // offset cannot swing back and forth.
    if (a.t[2] > 512)
        a.t[2] -= 128;
    if (a.t[2] < 348)
        a.t[2] += 128;
    if (p.camera_sprite >= 0)
        actor_player_leave_camera(pn);

    if (a.t[3] < 1) {
        s.tile = CLINGER_BASE + 5;
        int32_t bite_draw = eng_rand();
        if ((bite_draw >> 8) > 222)
            a.t[3] = 1;
    } else {
        // The mask keeps a leftover count in range: a clinger that has thawed carries 281 in t[3],
        // which gives index 1, and the step below then resets it to 0.
        s.tile = int16_t(CLINGER_BASE + bite_frames[a.t[3] & 7]);
        if (a.t[3] == 5) {
            int32_t bite_draw = eng_rand();
            sprites[p.sprite].strength = int16_t(sprites[p.sprite].strength - ((bite_draw & 3) + 5));
            sound_play_from_sprite(34, i);
        }
        a.t[3] = a.t[3] < 7 ? a.t[3] + 1 : 0;
    }
    int32_t wobble = eng_sin(a.t[1] & 2047) >> 13;
    s.size_x = uint8_t(wobble + 20);
    s.size_y = uint8_t(wobble + 15);
    s.x = p.x + (eng_cos(p.angle) >> 7);
    s.y = p.y + (eng_sin(p.angle) >> 7);
}

// the body it eats, checked every tick: its slot may have gone to another sprite
bool feeding_on(int16_t b)
{
    return b >= 0 && b < ENG_MAX_SPRITES && sprites[b].status != ENG_FREE_LIST && is_body_tile(sprites[b].tile);
}

void tick_feeding(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t b = int16_t(a.t[5]);
    if (!feeding_on(b)) {
        a.t[0] = SHRINKING;
        return;
    }
    actor_fall(i);
    SpriteRecord &body = sprites[b];
    body.vel_x = 0;
    s.z = body.z;
    s.x = body.x + (eng_cos(body.angle) >> 11);
    s.y = body.y + (eng_sin(body.angle) >> 11);
    s.tile = int16_t(CLINGER_BASE + 2 + (tick_random & 1));
    // Height fills first, by 2 a tick up to 64, and only then width, by 4 up to 32. From 16 high
    // and 8 wide that takes 24 ticks, then 6, and the next one ends the meal.
    if (s.size_y < 64) {
        s.size_y = uint8_t(s.size_y + 2);
    } else if (s.size_x < 32) {
        s.size_x = uint8_t(s.size_x + 4);
    } else {
        a.t[0] = SHRINKING;
        if (game_sprite_dist2d(i, b) < 768)
            body.size_x = 0;
    }
}

bool find_body(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // Takes the first body in the list of the clinger's own sector, not the nearest, and misses
    // one just across a sector border.
    for (int16_t j = sector_links.head[s.sector]; j >= 0 && j < ENG_MAX_SPRITES; j = sector_links.next[j]) {
        if (!is_body_tile(sprites[j].tile) || game_sprite_dist2d(i, j) >= 768 ||
            std::abs(sprites[j].z - s.z) >= 8192)
            continue;
        // a clinger that just latched lets go of the face for the meal
        if (a.t[0] == CLINGING)
            for (PlayerState &p : players)
                if (p.clinging_actor == i)
                    p.clinging_actor = -1;
        a.t[5] = j;
        a.t[0] = FEEDING;
        a.t[1] = 0;
        return true;
    }
    return false;
}

void tick_crawling(int16_t i, const PlayerState &p)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    s.tile = CLINGER_BASE;
    int32_t call_draw = eng_rand();
    if ((call_draw & 511) == 0)
        sound_play_from_sprite(163, i);
    if (a.t[0] == ON_CEILING) {
        s.vel_z = 0;
        s.cstat = int16_t(s.cstat & ~CSTAT_YFLIP);
        // A leap ends at ceiling_z + 4096, so a ceiling has to pull away by more than 2048 before
        // the clinger lets go. Under a sky ceiling it lets go at once.
        if (sky_ceiling(s.sector) || s.z > a.ceiling_z + 6144) {
            s.z += 2048;
            a.t[0] = DROPPING;
            return;
        }
    } else {
        // The tick rebuilds cstat before it gets here, so the flip has to be set again each time.
        s.cstat = int16_t(s.cstat | CSTAT_YFLIP);
        actor_fall(i);
    }
    if (tick_counter & 1)
        actor_move_forward(i, 0x10001);
    if (s.vel_x > 96) {
        s.vel_x = int16_t(s.vel_x - 2);
        return;
    }
    if (s.vel_x < 32)
        s.vel_x = int16_t(s.vel_x + 4);
    // Speed falls with the same cosine that widens the sprite, so it is slowest when widest and
    // surges as it narrows.
    s.vel_x = int16_t(64 - (eng_cos(a.t[1]) >> 9));
    s.angle = int16_t((s.angle + (game_angle_diff(s.angle, eng_angle_of(p.x - s.x, p.y - s.y)) >> 3)) & 2047);
    s.size_x = uint8_t((eng_cos(a.t[1]) >> 11) + 36);
    s.size_y = uint8_t((eng_sin(a.t[1]) >> 13) + 16);
    int32_t leap_draw = eng_rand();
    if ((leap_draw >> 8) > 250 && !sky_ceiling(s.sector) && std::abs(a.floor_z - a.ceiling_z) < 49152) {
        s.vel_z = 0;
        // One increment serves both states: CRAWLING 0 becomes LEAPING 1, and ON_CEILING 2 becomes
        // DROPPING 3. The enum values must keep this order.
        a.t[0]++;
    }
}

void tick_leaping(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    s.tile = CLINGER_BASE;
    if (s.size_y < 40)
        s.size_y = uint8_t(s.size_y + 8);
    if (s.size_x > 8)
        s.size_x = uint8_t(s.size_x - 4);
    // From the 0 set at take-off, nine steps of 348 bring it to -3132, where it stays.
    if (s.vel_z > -3072)
        s.vel_z = int16_t(s.vel_z - 348);
    s.z += s.vel_z;
    if (s.z <= a.ceiling_z + 4096) {
        s.z = a.ceiling_z + 4096;
        s.vel_x = 0;
        a.t[0] = ON_CEILING;
    }
}

void tick_dropping(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    s.tile = CLINGER_BASE + 1;
    actor_fall(i);
    if (s.z > a.floor_z - 2048) {
        s.size_y = uint8_t(std::max(0, s.size_y - 4));
        s.size_x = uint8_t(s.size_x + 2);
        s.z = a.floor_z - 2048;
        a.t[0] = CRAWLING;
        s.vel_x = 0;
    } else {
        if (s.size_y < 36)
            s.size_y = uint8_t(s.size_y + 8);
        if (s.size_x > 8)
            s.size_x = uint8_t(s.size_x - 4);
    }
}

void tick_free_states(int16_t i, int16_t pn, int32_t d, int16_t start_sector)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    PlayerState &p = players[pn];
    // Latches only onto a free face and only while slow; crawling speed is 64 less a cosine term,
    // so it qualifies in the slower part of each pulse. The tick goes on afterwards, so the
    // clinger can still be hit or find a body before it bites.
    if (s.vel_x < 64 && d < 768 && p.clinging_actor == -1) {
        p.clinging_actor = i;
        a.t[2] = (a.t[0] == ON_CEILING || a.t[0] == DROPPING) ? 3072 : -3328;
        a.t[0] = CLINGING;
    }
    int16_t hit = actor_take_hit(i);
    if (hit >= 0) {
        sound_play_from_sprite(149, i);
        // The kill counts even if the hit only freezes it, and shatter adds none later. Freezing
        // keeps the sprite, so the link to the face is cut here, not by clinger_free.
        p.enemies_killed++;
        if (p.clinging_actor == i)
            p.clinging_actor = -1;
        if (hit == TILE_FREEZE) {
            sound_play_from_sprite(303, i);
            a.t[0] = FROZEN;
            a.t[3] = 0;
            return;
        }
        maybe_bleed(i);
        spawn_gibs(i, start_sector);
        a.t[0] = DEAD;
        clinger_free(i);
        return;
    }
    if (a.t[0] == SHRINKING) {
        actor_fall(i);
        s.cstat = int16_t(s.cstat & ~CSTAT_YFLIP);
        s.tile = CLINGER_BASE + 4;
        if (s.size_x > 32) {
            int32_t shrink_draw = eng_rand();
            s.size_x = uint8_t(s.size_x - (shrink_draw & 7));
        }
        // Each step takes off 0 to 7, and only from a height of at least 17 or a width of at least
        // 33, so neither size can wrap below zero.
        if (s.size_y < 17) {
            s.size_x = 40;
            s.size_y = 16;
            a.t[5] = -1;
            a.t[0] = CRAWLING;
        } else {
            int32_t shrink_draw = eng_rand();
            s.size_y = uint8_t(s.size_y - (shrink_draw & 7));
        }
        return;
    }
    if (a.t[0] == FEEDING) {
        tick_feeding(i);
        return;
    }
    actor_get_floor_ceiling(i);
    int32_t feed_draw = eng_rand();
    if ((feed_draw >> 8) > 222 && find_body(i))
        return;
    // A clinger that latched during this tick matches no case and keeps its pose until
    // tick_clinging runs on the next.
    switch (a.t[0]) {
    case CRAWLING: case ON_CEILING:
        tick_crawling(i, p);
        break;
    case LEAPING:
        tick_leaping(i);
        break;
    case DROPPING:
        tick_dropping(i);
        break;
    }
}

} // namespace

void actor_tick_clinger(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int32_t d = 0;
    int16_t pn = game_find_nearest_player(i, &d);
    if (pn < 0 || pn >= MAX_PLAYERS)
        return;
    int16_t start_sector = s.sector;
    // a clinger freed elsewhere (a blast, a shock core) leaves the face free
    int16_t held = players[pn].clinging_actor;
    // The index is range-tested before it is used. The poses here use only the eight tiles from
    // CLINGER_BASE to CLINGER_BASE + 7, so another tile means the slot now holds something else.
    if (held >= 0 && (held >= ENG_MAX_SPRITES || sprites[held].status != STAT_ACTIVE ||
                      sprites[held].tile < CLINGER_BASE || sprites[held].tile > CLINGER_BASE + 7))
        players[pn].clinging_actor = -1;
    if (actor_single_player()) {
        if (monster_cheat_state == 1) {
            s.cstat = CSTAT_INVISIBLE;
            return;
        }
        if (monster_cheat_state == 2)
            s.cstat = 0x101;
    }
    a.t[1] += 128;
    if (sky_floor(s.sector)) {
        clinger_free(i);
        return;
    }
    // Counts the ticks spent beyond 20480. Coming nearer does not reset the count here, so
    // separate spells add up, and the 1537th such tick puts it to sleep.
    if (d > 20480 && ++a.sleep_ticks > 1536) {
        a.sleep_ticks = 0;
        eng_relink_sprite_status(i, STAT_DORMANT);
        return;
    }
    if (a.t[0] == FROZEN) {
        tick_frozen(i, players[pn], d);
        return;
    }
    s.cstat = d < 1596 ? 0 : 0x101;
    if (a.t[0] == CLINGING)
        tick_clinging(i, pn, start_sector);
    else
        tick_free_states(i, pn, d, start_sector);
}
