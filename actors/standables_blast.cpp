// The standables that go off in chains: the tripwire and its beam, the blast
// canister, the flammables that burn as a group, the linked detonator, and
// the explosion they share.
#include "actors/actors.h"
#include "actors/standables.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

// Here a hit, a broken beam or a switch starts a countdown or an explosion, which spreads to other
// standables through radius damage and through a shared hitag. Flammables keep their stage in
// shade, going from switched on to burning to burnt, while the tripwire keeps its arming stage and
// fuse in the t slots. The canister and the detonator light their group before they go, since
// prop_explode frees the sprite it is given. Nothing may use that sprite after the call.
constexpr int16_t TILE_BEAM = 2567;
constexpr int16_t TILE_BLAST = 1890;
// The master switch writes this same value to start a flammable.
constexpr int8_t SHADE_SWITCHED_ON = -31;
constexpr int8_t SHADE_BURNING = -32;
constexpr int8_t SHADE_BURNT = -33;
constexpr int16_t BURNT_OUT = -99;      // lotag of a flammable that burnt out by itself
// a ray that left the world reports this length; it lays no beam
constexpr int32_t RAY_NOTHING_MET = 1 << 30;

// A strength of 100 gives damage values of 25, second, 75 and 100. The callers pass about half the
// strength as second, which keeps the four in rising order.
void blast(int16_t i, int32_t reach, int32_t s, int32_t second)
{
    actor_radius_damage(i, reach, s >> 2, second, s - (s >> 2), s);
}

// every flammable of the group that is not burning yet starts to burn
void light_group(int16_t hitag)
{
    for (int16_t j = status_links.head[STAT_STANDABLE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j]) {
        SpriteRecord &o = sprites[j];
        // Tiles 1248 and 1249 are later stages of 1247 and do not match, so a member well into
        // burning out is left to finish.
        if ((o.tile == 1079 || o.tile == 1247) && o.hitag == hitag && o.shade != SHADE_BURNING)
            o.shade = SHADE_BURNING;
    }
}

// the ray the tripwire watches, cast from a little ahead of it and 768 up
int32_t tripwire_ray(int16_t i, int16_t angle, int16_t *met)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t kept = s.angle;
    // The angle is swapped just for the cast. The position stays moved afterwards, so a call must
    // be followed by tripwire_return, which reads the x and y saved in t[3] and t[4].
    s.angle = angle;
    a.t[3] = s.x;
    a.t[4] = s.y;
    eng_place_sprite(i, s.x + (eng_cos(a.t[5]) >> 9), s.y + (eng_sin(a.t[5]) >> 9), s.z - 768);
    *met = -1;
    int32_t length = game_ray_distance_sprite_hit(i, met);
    s.angle = kept;
    return length;
}

void tripwire_return(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    eng_place_sprite(i, a.t[3], a.t[4], s.z + 768);
    a.t[3] = 0;
}

void tripwire_explode(int16_t i)
{
    SpriteRecord &s = sprites[i];
    sound_play_from_sprite(17, i);
    // The scrap, the blast and the beam search below all read this sprite, so it is freed at the
    // very end.
    for (int k = 0; k < 5; k++)
        actor_spawn_scrap(i);
    blast(i, tripwire_blast_radius, s.strength, s.strength >> 1);
    int16_t j = actor_spawn(i, TILE_BLAST);
    sprites[j].angle = s.angle;
    // The speed carries the blast sprite one move forward along the tripwire's angle.
    sprites[j].vel_x = 348;
    actor_move_forward(j, 0x10001);
    // Beam segments are tied to their tripwire by hitag; shrinking them to no size takes them out
    // of view.
    for (int16_t k = status_links.head[STAT_EFFECT]; k >= 0 && k < ENG_MAX_SPRITES; k = status_links.next[k])
        if (sprites[k].tile == TILE_BEAM && sprites[k].hitag == s.hitag)
            sprites[k].size_x = sprites[k].size_y = 0;
    eng_free_sprite(i);
}

void lay_beam(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int16_t met = -1;
    int32_t length = tripwire_ray(i, int16_t(a.t[5]), &met);
    // The length kept here is what later ticks compare their own ray with.
    a.seen_x = length;
    // one segment per 1024 of the ray, the last one cut to what is left
    for (int32_t left = length < RAY_NOTHING_MET ? length : 0; left > 0;) {
        int16_t j = actor_spawn(i, TILE_BEAM);
        eng_place_sprite(j, sprites[j].x, sprites[j].y, sprites[j].z);
        sprites[j].hitag = s.hitag;
        actors[j].t[1] = sprites[j].z;
        // Stepping the tripwire itself along the ray makes the next segment spawn further on;
        // tripwire_return undoes it.
        s.x += eng_cos(a.t[5]) >> 4;
        s.y += eng_sin(a.t[5]) >> 4;
        if (left < 1024) {
            sprites[j].size_x = uint8_t(left >> 5);
            break;
        }
        left -= 1024;
    }
    a.t[0] = 33;
    tripwire_return(i);
    // Something already standing in the ray lights the fuse as soon as the beam is laid.
    if (met >= 0) {
        a.t[2] = 13;
        sound_play_from_sprite(16, i);
    } else {
        a.t[2] = 0;
    }
}

} // namespace

void prop_tick_tripwire(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // A lit fuse stops the rest of the tick. It goes off at 8, so 13 from a broken beam means five
    // ticks and 16 from a hit means eight.
    if (a.t[2] > 0) {
        if (--a.t[2] == 8)
            tripwire_explode(i);
        return;
    }
    // hits cost it nothing: only the fuse they light counts
    int16_t strength = s.strength, angle = s.angle;
    // The real strength is put back afterwards because the explosion is sized from it, and the
    // angle because the ray is aimed with it.
    s.strength = 1;
    int16_t hit = actor_take_hit(i);
    s.strength = strength;
    s.angle = angle;
    if (hit >= 0)
        a.t[2] = 16;

    if (a.t[0] < 32) {
        int32_t d = 0;
        game_find_nearest_player(i, &d);
        // Arming waits for the nearest player to be more than 768 away until the count reaches 17,
        // then runs on to 32 regardless, so whoever sets it has time to leave.
        if (d > 768 || a.t[0] > 16)
            a.t[0]++;
    }
    if (a.t[0] == 32) {
        lay_beam(i);
    } else if (a.t[0] == 33) {
        a.t[1]++;
        int16_t met = -1;
        int32_t length = tripwire_ray(i, s.angle, &met);
        tripwire_return(i);
        // Longer counts as well as shorter: a door opening in the ray sets it off just like a body
        // stepping in.
        if (length != a.seen_x) {
            a.t[2] = 13;
            sound_play_from_sprite(16, i);
        }
    }
}

void prop_tick_canister(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (actor_take_hit(i) < 0)
        return;
    for (int k = 0; k < 16; k++) {
        // The draws go into variables first because C++ does not fix the order in which arguments
        // are evaluated, and another order would give another result from the same seed.
        int32_t r_vel_z = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_tile = eng_rand();
        int32_t r_z = eng_rand();
        int16_t j = actor_create(s.sector, s.x, s.y, s.z - (r_z % 12288), int16_t(2408 + (r_tile & 3)), -8,
                                 48, 48, int16_t(r_angle & 2047), int16_t((r_vel_x & 63) + 64),
                                 int16_t(-(r_vel_z & 4095) - (s.vel_z >> 2)), i, STAT_EFFECT);
        sprites[j].pal = 2;
    }
    actor_spawn(i, TILE_BLAST);
    sound_play_from_sprite(14, i);
    sound_play_from_sprite(20, i);
    // Without a hitag the canister has no group or effectors to start, so it does fixed damage of
    // 10 to 25 instead of damage by strength.
    if (s.hitag > 0) {
        light_group(s.hitag);
        actor_spawn(i, TILE_BLAST);
        blast(i, charge_blast_radius, s.strength, s.strength - (s.strength >> 1));
        sound_play_from_sprite(14, i);
        prop_explode(i);
    } else {
        actor_radius_damage(i, prop_blast_radius, 10, 15, 20, 25);
        eng_free_sprite(i);
    }
}

void prop_tick_flammable(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // With a lotag of 7 the ticks give 4, 1 and then -2, stored as -99; the fourth tick turns the
    // shade to burnt.
    if (s.shade == SHADE_BURNING) {
        if (s.lotag < 1) {
            s.shade = SHADE_BURNT;
        } else {
            s.lotag = int16_t(s.lotag - 3);
            if (s.lotag < 1)
                s.lotag = BURNT_OUT;
        }
        return;
    }
    if (s.shade == SHADE_BURNT) {
        if (s.size_x == 0) {
            prop_explode(i);
            return;
        }
        // The tile changes on every third tick, so 1247 becomes 1248, then 1249, and explodes
        // after nine ticks; 1079 has no later stages and explodes after three.
        if (++a.t[2] < 3)
            return;
        a.t[2] = 0;
        if (s.tile == 1079 || s.tile == 1249)
            prop_explode(i);
        else
            s.tile++;
        return;
    }
    // A flammable of no size is not asked for hits, so a switch or its group must start it.
    bool shot = s.size_x != 0 && actor_take_hit(i) >= 0;
    if (!shot && s.shade != SHADE_SWITCHED_ON)
        return;
    // A shot skips the countdown: the next burning tick goes straight to burnt.
    if (shot)
        s.lotag = 0;
    // Marks the one that started the fire, which lets prop_explode give it a blast even though its
    // lotag is not -99.
    a.t[3] = 1;
    for (int16_t j = status_links.head[STAT_STANDABLE]; j >= 0 && j < ENG_MAX_SPRITES; j = status_links.next[j]) {
        SpriteRecord &o = sprites[j];
        if ((o.tile == 1079 || o.tile == 1247) && o.hitag == s.hitag)
            o.shade = SHADE_BURNING;
    }
}

void prop_tick_detonator(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.hitag <= 0)
        return;
    // Taking the hit may disturb these two, so they are kept and put back when the detonator
    // stays.
    a.t[0] = s.cstat;
    a.t[1] = s.angle;
    switch (actor_take_hit(i)) {
    // The result is compared with tile numbers: 916 is the canister, and 1079 and 1247 are
    // flammables, so their blasts carry the chain on. A hit by something not listed is ignored.
    case 916: case 2605: case 1670: case 1247: case 1079:
        light_group(s.hitag);
        prop_explode(i);
        return;
    }
    s.cstat = int16_t(a.t[0]);
    s.angle = int16_t(a.t[1]);
    s.strength = 0;
}

void prop_explode(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    earthquake_ticks = 16;
    sector_start_blast_effectors(s.hitag);
    // Raised before the blast and the scrap spawn, so both come from above the old position.
    s.z -= 8192;
    // A member whose lotag was below 1 when its group was lit meets neither test unless t[3] is
    // set, and goes without a blast.
    if ((a.t[3] == 1 && s.size_x != 0) || s.lotag == BURNT_OUT) {
        actor_spawn(i, TILE_BLAST);
        blast(i, prop_blast_radius, s.strength, s.strength - (s.strength >> 1));
        sound_play_from_sprite(14, i);
    }
    if (s.size_x != 0)
        for (int k = 0; k < 8; k++)
            actor_spawn_scrap(i);
    eng_free_sprite(i);
}
