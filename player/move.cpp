// Movement and view of a living player who is not looking through a camera:
// head turn, swimming, the jetpack, walking under gravity, jumps and
// landings, floors that hurt, friction, the collision move, crushing and the
// pitch of the view.
#include <cstdlib>

#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// z grows downward and p.z is the eye, so the body sprite is placed 38 * 256 below it. Walking
// keeps the eye 40 * 256 above the floor.
constexpr int32_t EYE_TO_BODY = 9728;

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

// lotag and hitag of a sector number that may be -1 (outside the map)
int16_t lotag_of(int32_t s) { return valid_sector(s) ? sectors[s].lotag : 0; }
int16_t hitag_of(int32_t s) { return valid_sector(s) ? sectors[s].hitag : 0; }

// Unlike lotag_of this does not test the number, so the caller must pass a sector inside the map.
bool floor_sloped(int16_t s) { return (sectors[s].floor_flags & SURF_SLOPED) != 0; }

// The count is asked by sound number alone, so an instance started from another sprite also keeps
// this one silent.
void sound_unless_playing(int16_t sound, int16_t sprite)
{
    if (sound_live_instances(sound) == 0)
        sound_play_from_sprite(sound, sprite);
}

void flash(PlayerState &p, uint8_t r, uint8_t g, uint8_t b, int32_t level)
{
    p.flash_r = r;
    p.flash_g = g;
    p.flash_b = b;
    p.flash_level = level;
}

// Strength is not held at zero: it may go negative, which is why land tests for <= 0.
void hurt(int16_t body, int32_t amount)
{
    sprites[body].strength = int16_t(sprites[body].strength - amount);
}

// Takes off half the value plus one, so it reaches zero exactly and does not cross it: 24, 11, 5,
// 2, 0. Negative values are negated before the shift, because shifting them directly would round
// away from zero and make the two sides uneven.
void ease_to_zero(int16_t &v)
{
    if (v > 0)
        v = int16_t(v - ((v >> 1) + 1));
    else if (v < 0)
        v = int16_t(v + (((-v) >> 1) + 1));
}

// Vertical swimming: the keys set vel_z, the eye moves by it, and the floor and ceiling then
// correct the eye. Nothing here touches vel_x or vel_y; walk does that later in the tick.
void move_underwater(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    p.jump_counter = 0;
    // The circle has 2048 steps, so at 32 a tick one bob takes 64 ticks.
    p.bob_phase = int16_t((p.bob_phase + 32) & 2047);
    p.bob_z = sine_table[p.bob_phase] >> 7;
    sound_unless_playing(48, p.sprite);

    if (t.bits & INPUT_JUMP) {
        // Sinking speed is dropped before the push, so the swimmer turns at once. From rest vel_z
        // goes -348, -696, -1044, -1392 and then stays at -1536. Crouch mirrors this.
        if (p.vel_z > 0)
            p.vel_z = 0;
        p.vel_z -= 348;
        if (p.vel_z < -1536)
            p.vel_z = -1536;
    } else if (t.bits & INPUT_CROUCH) {
        if (p.vel_z < 0)
            p.vel_z = 0;
        p.vel_z += 348;
        if (p.vel_z > 1536)
            p.vel_z = 1536;
    } else if (p.vel_z > 0) {
        // Without a key the speed fades by 256 a tick; the comparison stops it at zero instead of
        // letting it change sign.
        p.vel_z = p.vel_z > 256 ? p.vel_z - 256 : 0;
    } else if (p.vel_z < 0) {
        p.vel_z = p.vel_z < -256 ? p.vel_z + 256 : 0;
    }
    // The keys cap the speed at 1536, so this catches speed brought in from a fall: 6144 becomes
    // 5888 after the fade and 2944 after the halving.
    if (p.vel_z > 2048)
        p.vel_z >>= 1;
    p.z += p.vel_z;

    // The floor is soft and gives back half the overlap each tick, while the ceiling is a hard
    // limit. The ceiling comes last, so it wins where there is no room for both.
    if (p.z > t.probe_floor - 3840)
        p.z += ((t.probe_floor - 3840) - p.z) >> 1;
    if (p.z < t.probe_ceiling + 1024) {
        p.z = t.probe_ceiling + 1024;
        p.vel_z = 0;
    }

    if (p.scuba_on) {
        int32_t r = eng_rand();
        if ((r & 255) < 8) {
            int16_t b = actor_spawn(p.sprite, 661);
            SpriteRecord &s = sprites[b];
            // Adding 512 to an angle turns the sine into a cosine, so 576 and 64 are the same
            // offset of 64 for x and y. Taking away 0 or 128 puts the spawned actor ahead of the
            // player, a little to one side or the other.
            s.x += eng_sin(p.angle + 576 - (tick_random & 128)) >> 6;
            s.y += eng_sin(p.angle + 64 - (tick_random & 128)) >> 6;
            s.size_x = 3;
            s.size_y = 2;
            s.z = p.z + 2048;
        }
    }
}

// Flight sets the eye height directly and leaves vel_z alone. Clearing fall_ticks, hard_landing
// and jump_counter keeps an earlier fall or jump from taking effect when the jetpack goes off.
void move_jetpack(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    p.standing_on_floor = 0;
    p.jump_counter = 0;
    p.hard_landing = 0;
    p.fall_ticks = 0;
    p.bob_phase = int16_t((p.bob_phase + 32) & 2047);
    p.bob_z = sine_table[p.bob_phase] >> 7;

    // jetpack_on doubles as a take-off counter. From 1 it climbs to 11, lifting the eye by 256 on
    // the first tick and 1408 on the last, 8320 in total; at 11 the flying sound takes over.
    if (p.jetpack_on < 11) {
        p.jetpack_on++;
        p.z -= p.jetpack_on * 128;
    }
    if (p.jetpack_on >= 11)
        sound_unless_playing(50, p.sprite);

    int32_t step = t.shrunk ? 512 : 2048;
    if (t.bits & INPUT_JUMP) {
        p.z -= step;
        p.idle_ticks = 777;
    }
    if (t.bits & INPUT_CROUCH) {
        p.z += step;
        p.idle_ticks = 777;
    }

    int32_t keep = t.shrunk ? 16 : (t.kind == 0 || t.kind == 2) ? 32 : 16;
    if (t.kind != 2 && p.scuba_on == 1)
        p.scuba_on = 0;
    // With keep at 32 the eye is eased to at least 8192 above the floor, half the shortfall per
    // tick. The ceiling limit below is applied at once.
    int32_t low = t.probe_floor - keep * 256;
    if (p.z > low)
        p.z += (low - p.z) >> 1;
    int32_t high = actors[p.sprite].ceiling_z + 4608;
    if (p.z < high)
        p.z = high;
}

void lay_footprint(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    if (p.footprint_count == 0 || !p.standing_on_floor || floor_sloped(t.sec))
        return;
    bool near = false;
    // A print within 384 on both axes blocks a new one, and then the count is not spent, so the
    // prints spread out along the path.
    clip_each_sprite(t.sec, [&](int16_t j) {
        const SpriteRecord &s = sprites[j];
        if ((s.tile == 550 || (s.tile >= 672 && s.tile <= 674)) && eng_abs(s.x - p.x) < 384 &&
            eng_abs(s.y - p.y) < 384)
            near = true;
    });
    if (near)
        return;
    // The count drops even where the sector's tags forbid a print, so crossing a tagged sector
    // uses prints up.
    p.footprint_count--;
    if (lotag_of(p.sector) == 0 && hitag_of(p.sector) == 0) {
        static const int16_t prints[4] = {550, 672, 673, 674};
        int32_t r = eng_rand();
        int16_t f = actor_spawn(p.sprite, prints[r & 3]);
        sprites[f].pal = p.footprint_pal;
        sprites[f].shade = int8_t(p.footprint_shade);
    }
}

// Judges a fall by fall_ticks, which move_ground raises while vel_z is above 2400. Above 62 it
// kills; from 10 to 62 it costs fall_ticks less 0 to 3, so 20 ticks cost 17 to 20. It leaves
// fall_ticks alone: move_ground clears it once the player is on the floor.
void land(int16_t pn)
{
    PlayerState &p = players[pn];
    if (p.fall_ticks > 62) {
        player_kill(pn);
    } else if (p.fall_ticks > 9) {
        int32_t r = eng_rand();
        hurt(p.sprite, p.fall_ticks - (r & 3));
        if (sprites[p.sprite].strength <= 0) {
            sound_play_from_sprite(69, p.sprite);
            flash(p, 63, 0, 0, 63);
        } else {
            sound_play_from_sprite(42, p.sprite);
            sound_play_from_sprite(200, p.sprite);
            flash(p, 16, 0, 0, 32);
        }
    } else if (p.vel_z > 2048) {
        // A drop too short to hurt still makes the landing sound when it is fast enough.
        sound_play_from_sprite(42, p.sprite);
    }
}

// Chooses an eye height, then either falls or settles on the floor, then adds any jump push, and
// moves the eye by vel_z at the end. Both branches set vel_z before that single move, so the order
// matters.
void move_ground(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    p.air_ticks = 390;
    if (p.scuba_on == 1)
        p.scuba_on = 0;
    int32_t eye = 40;

    if (t.kind == 1 && !p.on_sprite_floor) {
        if (!t.shrunk) {
            eye = 34;
            p.bob_phase = int16_t((p.bob_phase + 32) & 2047);
            p.bob_z = sine_table[p.bob_phase] >> 6;
            if (t.gap <= 9728 && p.standing_on_floor) {
                // A double_sprite of -1 means none is there, so just one is spawned. The six
                // prints are loaded again on each such tick and are laid after leaving the water.
                if (p.double_sprite == -1)
                    p.double_sprite = actor_spawn(p.sprite, 1420);
                p.footprint_count = 6;
                p.footprint_pal = sectors[t.sec].floor_tile == 200 ? 8 : 0;
                p.footprint_shade = 0;
            }
        } else {
            eye = 12;
        }
    } else {
        lay_footprint(pn, t);
    }

    // An eye value of 40 puts the standing height 10240 above the floor. A smaller z is higher, so
    // p.z < stand_z means in the air.
    int32_t stand_z = t.probe_floor - eye * 256;
    if (p.z < stand_z) {
        // Going down a slope leaves the eye slightly too high each tick. Within 4096 it is put
        // straight onto the standing height; otherwise the walk would become a run of tiny falls
        // and standing_on_floor would flicker. Jump and crouch skip this.
        if (!(t.bits & (INPUT_JUMP | INPUT_CROUCH)) && p.standing_on_floor && floor_sloped(t.sec) &&
            p.z >= stand_z - 4096) {
            p.z = stand_z;
        } else {
            p.standing_on_floor = 0;
            p.vel_z += gravity + 80;
            if (p.vel_z > 6144)
                p.vel_z = 6144;
            if (p.vel_z > 2400 && p.fall_ticks < 255) {
                p.fall_ticks++;
                // Testing for equality starts the scream once per fall, since the count passes 38
                // once.
                if (p.fall_ticks == 38)
                    p.scream_voice = sound_play_from_sprite(245, p.sprite);
            }
            // The landing is judged one step ahead, while fall_ticks still holds the length of the
            // fall; the branch below clears it on the next tick. A sector with lotag 1 breaks the
            // fall without harm.
            if (p.z + p.vel_z >= stand_z && lotag_of(p.sector) != 1)
                land(pn);
        }
    } else {
        p.fall_ticks = 0;
        if (p.scream_voice > 0)
            p.scream_voice = 0;            // the absent driver has no voice to stop
        // Must come before standing_on_floor is set, as it depends on having been in the air. A
        // speed of 4096 gives 4 and the top speed of 6144 gives 6; view_pitch counts it down, and
        // move_by_input holds the player still until it is zero.
        if (t.kind != 1 && t.kind != 2 && !p.standing_on_floor && p.vel_z > 3072)
            p.hard_landing = uint8_t(p.vel_z >> 10);
        p.standing_on_floor = 1;
        if (eye == 40) {
            // Moves half the way to the standing height each tick, so steps are climbed smoothly.
            // Halves below 256 are ignored, which keeps the eye from trembling around the target.
            int32_t d = (stand_z - p.z) >> 1;
            if (eng_abs(d) < 256)
                d = 0;
            p.z += d;
            p.vel_z -= 768;
            if (p.vel_z < 0)
                p.vel_z = 0;
        } else if (p.jump_counter == 0) {
            // In water the target is half the eye height: an eye of 34 settles toward 4352 above
            // the floor. Sinking nearer than 4096 is stopped and halves vel_z, except just after a
            // transporter.
            p.z += ((t.probe_floor - eye * 128) - p.z) >> 1;
            if (!p.on_transporter && p.z > t.probe_floor - 4096) {
                p.z = t.probe_floor - 4096;
                p.vel_z /= 2;
            }
        }
        p.on_transporter = 0;
        if (t.bits & INPUT_CROUCH) {
            // Works against the easing above: for a player of normal size the two balance when the
            // eye is 5632 below standing height, since half of that is 2816.
            p.z += 2816;
            p.idle_ticks = 777;
        }
        bool jump = (t.bits & INPUT_JUMP) != 0;
        if (!jump && p.jump_held == 1)
            p.jump_held = 0;
        // jump_held has to fall back to 0 before another jump, so holding the key does not make
        // the player hop. Headroom of 14336 or less refuses the jump.
        if (jump && p.jump_held == 0 && p.jump_counter == 0 &&
            t.probe_floor - t.probe_ceiling > 14336) {
            p.jump_counter = 1;
            p.jump_held = 1;
        }
        if (p.jump_counter != 0 && !jump)
            p.jump_held = 0;
    }

    if (p.jump_counter != 0) {
        if (!(t.bits & INPUT_JUMP) && p.jump_held == 1)
            p.jump_held = 0;
        // jump_counter is a phase that goes from 1 in steps of 180, which gives eight ticks of
        // push, the last at 1261. At 1441 the jump ends and vel_z is zeroed. In water the first
        // value above 768 is 901, where the jump is cut short with a small upward speed.
        if (p.jump_counter < 1280) {
            if (t.kind == 1 && p.jump_counter > 768) {
                p.jump_counter = 0;
                p.vel_z = -512;
            } else {
                p.vel_z -= sine_table[(p.jump_counter + 1920) & 2047] / 12;
                p.jump_counter = int16_t(p.jump_counter + 180);
                p.standing_on_floor = 0;
            }
        } else {
            p.jump_counter = 0;
            p.vel_z = 0;
        }
    }

    p.z += p.vel_z;
    // Meeting the ceiling ends the jump and starts a slow fall. While rising it also stops the
    // sideways motion.
    if (p.z < t.probe_ceiling + 1024) {
        p.jump_counter = 0;
        if (p.vel_z < 0)
            p.vel_x = p.vel_y = 0;
        p.vel_z = 128;
        p.z = t.probe_ceiling + 1024;
    }
}

// a hit of a hurting floor that boots take instead of health
bool boots_take_floor_hit(int16_t pn)
{
    PlayerState &p = players[pn];
    if (p.boots_left <= 0)
        return false;
    player_show_quote(75, &p);
    // One hit costs two, so a count of 1 ends at -1; the tests here and in hurting_floors
    // therefore use <= 0.
    p.boots_left = int16_t(p.boots_left - 2);
    if (p.boots_left <= 0)
        player_pick_active_item(pn);
    return true;
}

// Two separate harms: one tile, on floor or ceiling, works every tick without contact, and others
// strike at random while standing. The sector is read from the body sprite before this tick's
// sideways move.
void hurting_floors(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    int16_t bs = sprites[p.sprite].sector;
    if (p.on_sprite_floor || !valid_sector(bs))
        return;
    const SectorRecord &s = sectors[bs];
    if (s.floor_tile == 4240 || s.ceiling_tile == 4240) {
        if (p.boots_left > 0) {
            p.boots_left--;
            p.selected_item = 7;
            if (p.boots_left <= 0)
                player_pick_active_item(pn);
        } else {
            sound_unless_playing(211, p.sprite);
            flash(p, 0, 8, 0, 32);
            hurt(p.sprite, 1);
        }
    }
    if (!p.standing_on_floor || t.gap > 13824)
        return;
    // A higher number means fewer hits: it is the bound the draw must reach, so 239 lets fewer
    // draws through than 223.
    int32_t chance;
    switch (s.floor_tile) {
    case 200: chance = 239; break;
    case 859: case 1082: chance = 223; break;
    default: return;
    }
    int32_t r = eng_rand();
    if ((r >> 8) < chance)
        return;
    // boots take the hit whole: no damage is drawn then
    if (boots_take_floor_hit(pn))
        return;
    sound_unless_playing(211, p.sprite);
    if (s.floor_tile == 200)
        flash(p, 0, 8, 0, 32);
    else if (s.floor_tile == 859)
        flash(p, 64, 64, 64, 32);
    else
        flash(p, 8, 0, 0, 32);
    int32_t d = eng_rand();
    // Costs 1 to 4 strength.
    hurt(p.sprite, 1 + (d & 3));
    if (s.floor_tile == 859)
        sound_unless_playing(21, p.sprite);
}

// Adds the input to the velocity, then applies friction. It also runs without input while some
// velocity is left, so that friction can bring the player to rest.
void walk(int16_t pn, const PlayerTick &t, int32_t speed)
{
    PlayerState &p = players[pn];
    const PlayerInput &in = tick_inputs[pn];
    p.idle_ticks = 777;

    // Cuts the sine wave into coarse levels. Levels 1 and 3 sound a step and set the latch; any
    // other level lowers the latch and so allows the next step.
    int32_t q = sine_table[p.step_phase & 2047] >> 12;
    if (t.gap < 11776) {
        if (q == 1 || q == 3) {
            if (!p.on_sprite_floor && p.footstep_latch == 0 && p.standing_on_floor) {
                if (t.kind == 0) {
                    // floor_owner packs a kind and an index into one number. When a sprite is
                    // underfoot its tile decides the sound, not that of the sector floor beneath
                    // it.
                    int16_t under = (t.floor_owner & HIT_KIND_MASK) == HIT_SPRITE
                                        ? sprites[t.floor_owner & (ENG_MAX_SPRITES - 1)].tile
                                        : sectors[t.sec].floor_tile;
                    if (under == 342 || under == 343) {
                        sound_play_from_sprite(43, p.sprite);
                        p.footstep_latch = 1;
                    }
                } else if (t.kind == 1) {
                    int32_t r = eng_rand();
                    if ((r & 1) == 0)
                        sound_play_from_sprite(40, p.sprite);
                    // The latch is set even when the draw chose silence, so that step stays silent
                    // instead of being drawn again next tick.
                    p.footstep_latch = 1;
                }
            }
        } else if (p.footstep_latch > 0) {
            p.footstep_latch--;
        }
    }

    if (p.jetpack_on == 0 && p.steroids_amount > 0 && p.steroids_amount < 400)
        speed *= 2;
    p.vel_x += in.move_x * speed * 64;
    p.vel_y += in.move_y * speed * 64;

    // The factor is a fraction of 65536, so a smaller one slows more: taking off 8192 removes a
    // further eighth of the speed each tick.
    int32_t factor = player_friction;
    if ((p.weapon == 0 && p.weapon_anim > 10 && p.standing_on_floor) ||
        (p.standing_on_floor && (t.bits & INPUT_CROUCH)))
        factor = player_friction - 8192;
    else if (t.kind == 2)
        factor = player_friction - 5120;
    p.vel_x = eng_mul_shift(p.vel_x, factor, 16);
    p.vel_y = eng_mul_shift(p.vel_y, factor, 16);
    // Both axes must be slow before either is cleared, so a slow drift on one axis survives while
    // the other is fast.
    if (eng_abs(p.vel_x) < 2048 && eng_abs(p.vel_y) < 2048)
        p.vel_x = p.vel_y = 0;
    if (t.shrunk) {
        // Gives three quarters of the friction factor: 40000 - 20000 + 10000 = 30000. It comes on
        // top of the factor already applied.
        int32_t f = player_friction - (player_friction >> 1) + (player_friction >> 2);
        p.vel_x = eng_mul_shift16(p.vel_x, f);
        p.vel_y = eng_mul_shift16(p.vel_y, f);
    }
}

// the part of the tick that input drives; skipped while a device holds the player
void move_by_input(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    SpriteRecord &body = sprites[p.sprite];
    const PlayerInput &in = tick_inputs[pn];

    // While walking the sway follows the step phase; otherwise it returns to rest at 1024 by 96 a
    // tick, as in 1300, 1204, 1108, 1024. The band of 96 on each side stops it from swinging past.
    if (body.vel_x >= 32 && p.standing_on_floor && p.step_phase != 1024) {
        p.weapon_sway = p.step_phase;
    } else {
        int32_t s = p.weapon_sway & 2047;
        if (s > 1120)
            p.weapon_sway -= 96;
        else if (s < 928)
            p.weapon_sway += 96;
        else
            p.weapon_sway = 1024;
    }

    // a teleport can make this step long: the walked distance saturates
    int64_t dx = int64_t(p.x) - p.bob_x, dy = int64_t(p.y) - p.bob_y;
    int64_t walked = eng_isqrt((unsigned __int128)(dx * dx + dy * dy));
    // The body's vel_x holds the distance covered since the last tick, not a velocity. It has to
    // be taken before bob_x and bob_y are renewed below; the sway and the view bob read it later.
    body.vel_x = int16_t(walked > INT16_MAX ? INT16_MAX : walked);
    if (p.standing_on_floor)
        p.step_phase += body.vel_x >> 1;

    int16_t ps = p.sector;
    // prev_x and prev_y are renewed just in acceptable places, so a player found outside the map
    // or on this tile goes back to the last good position.
    if (!cheat_pass_walls && (!valid_sector(ps) || sectors[ps].floor_tile == 560)) {
        p.x = p.prev_x;
        p.y = p.prev_y;
    } else {
        p.prev_x = p.x;
        p.prev_y = p.y;
    }
    p.bob_x = p.x;
    p.bob_y = p.y;
    p.prev_z = p.z;
    p.prev_bob_z = p.bob_z;
    p.prev_angle = p.angle;

    // Turns the player by steps while the count climbs to zero: -1024 takes eight ticks and turns
    // half a circle.
    if (p.turn_around < 0) {
        p.turn_around = int16_t(p.turn_around + 128);
        p.angle = int16_t((p.angle + 128) & 2047);
    }

    if (t.kind == 2)
        move_underwater(pn, t);
    else if (p.jetpack_on)
        move_jetpack(pn, t);
    else
        move_ground(pn, t);

    int32_t speed = 4;
    // Holds sideways motion and turning, but the vertical move above has already been made, so a
    // held player still falls.
    bool frozen = p.level_end_ticks != 0 || p.transport_ticks > 2 || p.hard_landing != 0 ||
                  p.card_anim > 0 || p.stomp_ticks > 0 ||
                  (p.weapon == 8 && (p.weapon_anim == 2 || p.weapon_anim == 3));
    if (frozen) {
        speed = 0;
        p.vel_x = p.vel_y = 0;
    } else if (in.turn != 0) {
        // Input is doubled and loses an eighth under water: 40 becomes 80, then 70.
        int32_t turn = in.turn * 2;
        if (t.kind == 2)
            turn -= turn >> 3;
        p.turn_velocity = int16_t(turn * eng_sign(speed));
        p.angle = int16_t((p.angle + p.turn_velocity) & 2047);
        p.idle_ticks = 777;
    }

    hurting_floors(pn, t);

    if (p.vel_x || p.vel_y || in.move_x || in.move_y)
        walk(pn, t, speed);
}

// Changes horizon in a fixed order: keys, return to the middle, landing dip, mouse, limits. The
// limits come last so that no step leaves it outside -99 to 299.
void view_pitch(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    uint32_t b = t.bits;
    int32_t run = (b & INPUT_RUN) ? 2 : 1;
    if ((b & INPUT_CENTRE_VIEW) || p.hard_landing)
        p.recentre_ticks = 9;
    if (b & INPUT_LOOK_UP) {
        // A look key keeps the return armed, so the view swings back once it is released; the aim
        // keys do not arm it and the view stays.
        p.recentre_ticks = 9;
        p.horizon += 12 * run;
    } else if (b & INPUT_LOOK_DOWN) {
        p.recentre_ticks = 9;
        p.horizon -= 12 * run;
    } else if (b & INPUT_AIM_UP) {
        p.horizon += 6 * run;
    } else if (b & INPUT_AIM_DOWN) {
        p.horizon -= 6 * run;
    }
    if (p.recentre_ticks > 0 && !(b & (INPUT_LOOK_UP | INPUT_LOOK_DOWN))) {
        p.recentre_ticks--;
        // Pulls toward 100, where 33 - 100 / 3 is zero: 190 goes to 160, 140, 127. It runs for up
        // to nine ticks.
        p.horizon += 33 - p.horizon / 3;
    }
    if (p.hard_landing > 0) {
        p.hard_landing--;
        // The dip shrinks with the count: a landing of 4 lowers the view by 48, 32, 16 and 0.
        p.horizon -= p.hard_landing * 16;
    }
    if (p.game_mouse_aiming) {
        p.horizon += tick_inputs[pn].pitch >> 1;
    } else {
        // Snapping to the middle is left out for the mouse, as it would swallow small movements
        // near 100.
        if (p.horizon >= 96 && p.horizon <= 104)
            p.horizon = 100;
        if (p.horizon_offset >= -4 && p.horizon_offset <= 4)
            p.horizon_offset = 0;
    }
    if (p.horizon < -99)
        p.horizon = -99;
    if (p.horizon > 299)
        p.horizon = 299;
}

} // namespace

// Runs one movement tick from the probe results in t, and needs a valid p.sprite. It returns false
// when one of the two crush tests below kills the player, and then the view is left as it was.
bool player_move(int16_t pn, PlayerTick &t)
{
    PlayerState &p = players[pn];
    int16_t body = p.sprite;
    SpriteRecord &bs = sprites[body];

    ease_to_zero(p.screen_tilt);
    // A quarter fades each tick against a push of 152, so holding the right key brings the turn
    // toward 608.
    p.head_turn = int16_t(p.head_turn - (p.head_turn >> 2));
    if (t.bits & INPUT_LOOK_LEFT) {
        p.head_turn = int16_t(p.head_turn - 152);
        p.screen_tilt = int16_t(p.screen_tilt + 24);
    }
    if (t.bits & INPUT_LOOK_RIGHT) {
        p.head_turn = int16_t(p.head_turn + 152);
        p.screen_tilt = int16_t(p.screen_tilt - 24);
    }

    // A held player skips steering and gravity, but the velocity left over is still applied below
    // and crushing is still tested.
    if (p.held_by_sprite < 0)
        move_by_input(pn, t);

    int32_t clip_height = (t.kind == 1 || p.on_sprite_floor) ? 1024 : 5120;
    int32_t result = 0;
    if (cheat_pass_walls) {
        // Velocities carry 14 fraction bits, so 16384 moves the player one map unit.
        p.x += p.vel_x >> 14;
        p.y += p.vel_y >> 14;
        eng_find_sector(p.x, p.y, &p.sector);
        // outside every sector the body keeps its last sector
        if (valid_sector(p.sector))
            eng_relink_sprite_sector(body, p.sector);
    } else {
        result = eng_move_with_collision(&p.x, &p.y, p.z, &p.sector, p.vel_x, p.vel_y, 164, 1024,
                                         clip_height, CLIP_MOVE);
    }

    if (t.shrunk && !p.jetpack_on && t.kind != 1 && t.kind != 2)
        p.z += 8192;
    if (result != 0)
        hitfx_player_touch_wall(pn, result);

    if (!p.jetpack_on && t.kind != 1 && t.kind != 2) {
        // The phase advances just while walking, and the absolute value gives two bobs per turn of
        // the circle. In the air at speed neither line applies, so bob_z keeps its last value.
        if (bs.vel_x > 16 && p.standing_on_floor) {
            p.bob_phase = int16_t((p.bob_phase + 52) & 2047);
            p.bob_z = int32_t(std::abs(int64_t(bs.vel_x) * sine_table[p.bob_phase]) / 1596);
        } else if (bs.vel_x <= 16) {
            p.bob_z = 0;
        }
    }

    eng_place_sprite(body, p.x, p.y, p.z + EYE_TO_BODY);

    if (t.kind < 3 && !cheat_pass_walls && valid_sector(bs.sector) && sectors[bs.sector].lotag == 31) {
        // In such a sector hitag is used as the index of the crushing sprite, so it is checked for
        // range and for a live sprite. It kills while that sprite is moving and its t[0] is zero.
        int32_t crusher = sectors[bs.sector].hitag;
        if (crusher >= 0 && crusher < ENG_MAX_SPRITES && sprites[crusher].status != ENG_FREE_LIST &&
            sprites[crusher].vel_x != 0 && actors[crusher].t[0] == 0) {
            player_kill(pn);
            return false;
        }
    }

    if (t.gap < 9728 && p.standing_on_floor && t.kind != 1 && lotag_of(p.sector) == 1 && !t.shrunk)
        sound_unless_playing(40, body);

    if (valid_sector(p.sector) && p.sector != bs.sector)
        eng_relink_sprite_sector(body, p.sector);

    if (!cheat_pass_walls) {
        // Squished takes both a failed push out of the walls and less than a quarter circle of
        // free angle; the angle is measured just when the push fails.
        bool squished = eng_push_out(&p.x, &p.y, p.z, &p.sector, 164, 1024, 1024, CLIP_MOVE) < 0 &&
                        actor_farthest_free_angle(body, 8) < 512;
        int16_t lotag = lotag_of(bs.sector);
        const ActorExtraRecord &a = actors[body];
        // Too little height by itself does not kill: it operates a sector that can be operated.
        // That is done before the squish kills, so the sector is set going either way.
        if (a.floor_z - a.ceiling_z < 12288 || squished) {
            if (!(lotag & 0x8000) &&
                (sector_is_standing_operable(lotag) || sector_is_near_operable(lotag)))
                sector_actuate_or_activate(bs.sector, body);
            if (squished) {
                player_kill(pn);
                return false;
            }
        } else if (t.probe_floor - t.probe_ceiling < 8192 && sector_is_standing_operable(lotag)) {
            sector_actuate_or_activate(bs.sector, body);
        }
    }

    view_pitch(pn, t);
    return true;
}
