// Local prediction: in a game of several machines a tick runs only once every
// player's input has come, so the local player's own movement is run ahead on
// a copy, from the inputs already queued.  After each real tick the copy is
// compared with the player and rebuilt from it when they differ.
#include "shell/shell.h"

#include "actors/actors.h"
#include "script/script.h"

// Keeps a copy of the local player's movement state and advances it one queued input at a time.
// net_predict_step takes the input at predict_position, probes the sector, runs the vertical and
// horizontal movement and the view, and stores the result under that tick. net_check_prediction
// compares the stored result of the last real tick with the player; on a mismatch it reloads the
// copy and replays the queued inputs. Heights grow downward, so a smaller z is higher up. The
// helpers share the predict_ variables and one Step for the tick, and their order matters.
int32_t predict_position;
int32_t predict_x, predict_y, predict_z;
int32_t predict_prev_x, predict_prev_y, predict_prev_z;
int32_t predict_vel_x, predict_vel_y, predict_vel_z;
int16_t predict_angle, predict_prev_angle;
int16_t predict_horizon, predict_prev_horizon;
int16_t predict_horizon_offset, predict_prev_horizon_offset;
int16_t predict_sector;
int16_t predict_jump_counter;
uint8_t predict_jump_held;
uint8_t predict_standing_on_floor;
uint8_t predict_hard_landing;
uint8_t predict_recentre_ticks;

// The histories are rings indexed by tick & 255, each entry holding the state after that tick. A
// prediction more than 256 ticks ahead would overwrite entries not yet compared.
int32_t predict_history_x[256], predict_history_y[256], predict_history_z[256];
int32_t predict_history_horizon[256];
int16_t predict_history_angle[256];
int32_t predict_rebuilds;

namespace {

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

// the body's blocking bits are off for the step, so the probes never meet the
// player's own body; they come back however the step ends
struct BodyBitsOff {
    SpriteRecord *body;
    // Only those of the two bits that were set are saved, so the destructor does not make a body
    // blocking that was not. Other cstat bits changed meanwhile survive.
    uint16_t bits;
    explicit BodyBitsOff(SpriteRecord *b) : body(b), bits(b ? uint16_t(b->cstat & 0x101) : 0)
    {
        if (body)
            body->cstat = uint16_t(body->cstat & ~0x101);
    }
    ~BodyBitsOff()
    {
        if (body)
            body->cstat = uint16_t(body->cstat | bits);
    }
};

// The facts of one tick, filled in by net_predict_step. The kind starts as the sector's lotag but
// may be reset to 0 before the movement helpers read it.
struct Step {
    uint32_t bits;
    int32_t kind;                       // the sector's lotag: 1 water surface, 2 underwater
    bool shrunk;
    bool sprite_floor;
    int32_t ceiling, floor;             // probed
};

void copy_from_player(const PlayerState &p, bool with_motion)
{
    predict_x = predict_prev_x = p.x;
    predict_y = predict_prev_y = p.y;
    predict_z = predict_prev_z = p.z;
    // With motion, the speeds and previous values come along, so a replay carries on from the
    // player's real momentum. Without it the copy starts at rest, its previous position equal to
    // the current one.
    if (with_motion) {
        predict_prev_x = p.prev_x;
        predict_prev_y = p.prev_y;
        predict_prev_z = p.prev_z;
        predict_vel_x = p.vel_x;
        predict_vel_y = p.vel_y;
        predict_vel_z = p.vel_z;
    } else {
        predict_vel_x = predict_vel_y = predict_vel_z = 0;
    }
    predict_angle = predict_prev_angle = p.angle;
    predict_horizon = predict_prev_horizon = int16_t(p.horizon);
    predict_horizon_offset = predict_prev_horizon_offset = p.horizon_offset;
    if (with_motion) {
        predict_prev_angle = p.prev_angle;
        predict_prev_horizon = int16_t(p.prev_horizon);
        predict_prev_horizon_offset = int16_t(p.prev_horizon_offset);
    }
    predict_sector = p.sector;
    predict_jump_counter = p.jump_counter;
    predict_jump_held = p.jump_held;
    predict_standing_on_floor = p.standing_on_floor;
    predict_hard_landing = p.hard_landing;
    predict_recentre_ticks = p.recentre_ticks;
}

void slope_view(const PlayerState &p, const Step &s)
{
    if (!p.game_mouse_aiming && predict_standing_on_floor && s.kind != 2 &&
        (sectors[predict_sector].floor_flags & SURF_SLOPED)) {
        int32_t ax = predict_x + (eng_cos(predict_angle) >> 5), ay = predict_y + (eng_sin(predict_angle) >> 5);
        int16_t ahead = predict_sector;
        eng_find_sector(ax, ay, &ahead);
        if (ahead >= 0) {
            int32_t here = eng_floor_z_at(predict_sector, predict_x, predict_y);
            int32_t f = eng_floor_z_at(predict_sector, ax, ay);
            // The slope counts if the point ahead is in the same sector, or if the next floor
            // continues this one to within 1024. A floor falling away makes f larger than here, so
            // the offset drops and the view tips down.
            if (ahead == predict_sector || eng_abs(eng_floor_z_at(ahead, ax, ay) - f) < 1025)
                predict_horizon_offset = int16_t(predict_horizon_offset + eng_mul_shift16(here - f, 160));
        }
    }
    // Fades the offset by an eighth plus one each tick, so 20 becomes 17. The extra one lets small
    // values reach 0, where the shift alone would stall.
    int16_t &o = predict_horizon_offset;
    if (o > 0)
        o = int16_t(o - ((o >> 3) + 1));
    else if (o < 0)
        o = int16_t(o + (((-o) >> 3) + 1));
}

void swim(const Step &s)
{
    predict_jump_counter = 0;
    int32_t &v = predict_vel_z;
    if (s.bits & INPUT_JUMP) {
        // Speed in the opposite direction is dropped first: sinking at 500, a press gives -348 at
        // once.
        v = (v > 0 ? 0 : v) - 348;
        if (v < -1536)
            v = -1536;
    } else if (s.bits & INPUT_CROUCH) {
        v = (v < 0 ? 0 : v) + 348;
        if (v > 1536)
            v = 1536;
    } else if (v > 0) {
        // With neither key held the speed dies away without changing sign: 600, 344, 88, 0.
        v = v > 256 ? v - 256 : 0;
    } else if (v < 0) {
        v = v < -256 ? v + 256 : 0;
    }
    // The keys cap the speed at 1536, so more than 2048 comes from a fall before the dive; it is
    // halved each tick.
    if (v > 2048)
        v >>= 1;
    predict_z += v;
    if (predict_z > s.floor - 3840)
        predict_z += ((s.floor - 3840) - predict_z) >> 1;
    if (predict_z < s.ceiling + 1024) {
        predict_z = s.ceiling + 1024;
        v = 0;
    }
}

void fly(const PlayerState &p, const Step &s)
{
    predict_standing_on_floor = 0;
    predict_jump_counter = 0;
    predict_hard_landing = 0;
    // During the first stages the jetpack lifts by itself, by 640 at stage 5; from 11 on only the
    // keys change the height.
    if (p.jetpack_on < 11)
        predict_z -= p.jetpack_on * 128;
    int32_t step = s.shrunk ? 512 : 2048;
    if (s.bits & INPUT_JUMP)
        predict_z -= step;
    if (s.bits & INPUT_CROUCH)
        predict_z += step;
    // The body is held 32 * 256 = 8192 above the floor, or 4096 when shrunk or over water.
    int32_t keep = (s.shrunk || s.kind == 1) ? 16 : 32;
    int32_t low = s.floor - keep * 256;
    if (predict_z > low)
        predict_z += (low - predict_z) >> 1;
    if (predict_z < s.ceiling + 4608)
        predict_z = s.ceiling + 4608;
}

void walk_vertical(const PlayerState &p, const Step &s)
{
    int32_t eye = 40;
    if (s.kind == 1 && !s.sprite_floor)
        eye = s.shrunk ? 12 : 34;
    // The eye height is in units of 256, so a normal stance is 10240 above the floor.
    int32_t stand_z = s.floor - eye * 256;
    bool space = sector_floor_in_space(predict_sector) || sector_ceiling_in_space(predict_sector);
    int32_t &v = predict_vel_z;
    if (predict_z < stand_z && !space) {
        // Walking down a slope leaves the body slightly above the floor. Within 4096 it is set
        // down on the floor, where it would otherwise start to fall at each step.
        if (!(s.bits & (INPUT_JUMP | INPUT_CROUCH)) && predict_standing_on_floor &&
            (sectors[predict_sector].floor_flags & SURF_SLOPED) && predict_z >= stand_z - 4096) {
            predict_z = stand_z;
        } else {
            predict_standing_on_floor = 0;
            v += gravity + 80;
            if (v > 6144)
                v = 6144;
        }
    } else {
        // Must come before standing_on_floor is set, since it tells a landing from standing. A
        // speed of 5000 gives 4, which freezes walking for four ticks, as view_pitch counts it
        // down at the end of each.
        if (s.kind != 1 && s.kind != 2 && !predict_standing_on_floor && v > 3072)
            predict_hard_landing = uint8_t(v >> 10);
        predict_standing_on_floor = 1;
        if (eye == 40) {
            // Closes half the gap to the standing height per tick and ignores steps below 256, so
            // the body comes to rest.
            int32_t d = (s.floor - 10240 - predict_z) >> 1;
            if (eng_abs(d) < 256)
                d = 0;
            predict_z += d;
            v -= 768;
            if (v < 0)
                v = 0;
        } else if (predict_jump_counter == 0) {
            // In water the body settles at half the height used in the test above: with an eye of
            // 34, 4352 above the floor against 8704.
            predict_z += ((s.floor - eye * 128) - predict_z) >> 1;
            if (!p.on_transporter && predict_z > s.floor - 4096) {
                predict_z = s.floor - 4096;
                v /= 2;
            }
        }
        if (s.bits & INPUT_CROUCH)
            predict_z += 2816;
        bool jump = (s.bits & INPUT_JUMP) != 0;
        // The held flag allows one jump per press: it is set at take-off and cleared only when the
        // key is up. A gap of 14336 or less between floor and ceiling allows no jump.
        if (!jump)
            predict_jump_held = 0;
        else if (!predict_jump_held && predict_jump_counter == 0 && s.floor - s.ceiling > 14336) {
            predict_jump_counter = 1;
            predict_jump_held = 1;
        }
    }
    if (predict_jump_counter != 0) {
        if (!(s.bits & INPUT_JUMP))
            predict_jump_held = 0;
        // The counter runs 1, 181, up to 1261, eight pushes shaped by a sine, and at 1441 the jump
        // ends with the speed at 0. The sine is negative at both ends, so the first push presses
        // down a little. On water the jump is cut off at 901 with a speed of -512.
        if (predict_jump_counter < 1280) {
            if (s.kind == 1 && predict_jump_counter > 768) {
                predict_jump_counter = 0;
                v = -512;
            } else {
                v -= eng_sin(predict_jump_counter - 128) / 12;
                predict_jump_counter = int16_t(predict_jump_counter + 180);
                predict_standing_on_floor = 0;
            }
        } else {
            predict_jump_counter = 0;
            v = 0;
        }
    }
    predict_z += v;
    if (predict_z < s.ceiling + 1024) {
        predict_jump_counter = 0;
        // Hitting the ceiling while rising also stops the sideways motion; the body then starts
        // down at 128.
        if (v < 0)
            predict_vel_x = predict_vel_y = 0;
        v = 128;
        predict_z = s.ceiling + 1024;
    }
}

void walk_horizontal(const PlayerState &p, const Step &s, const PlayerInput &in)
{
    bool frozen = p.level_end_ticks != 0 || p.transport_ticks > 2 || predict_hard_landing != 0 ||
                  p.card_anim > 0 || p.stomp_ticks > 0 ||
                  (p.weapon == 8 && (p.weapon_anim == 2 || p.weapon_anim == 3));
    // Reads predict_hard_landing, which walk_vertical may have set on this same tick, so the
    // vertical step has to run first.
    if (frozen) {
        predict_vel_x = predict_vel_y = 0;
        return;
    }
    if (in.turn != 0) {
        int32_t turn = in.turn * 2;
        // Turning under water is an eighth slower: an input of 40 turns by 70 instead of 80.
        if (s.kind == 2)
            turn -= turn >> 3;
        predict_angle = int16_t((predict_angle + turn) & 2047);
    }
    if (!(predict_vel_x || predict_vel_y || in.move_x || in.move_y))
        return;
    int32_t speed = (p.jetpack_on == 0 && p.steroids_amount > 0 && p.steroids_amount < 400) ? 8 : 4;
    // The moves are added to the map axes as they stand; the angle turned above does not rotate
    // them.
    predict_vel_x += in.move_x * speed * 64;
    predict_vel_y += in.move_y * speed * 64;
    int32_t factor = player_friction;
    if (predict_standing_on_floor && ((s.bits & INPUT_CROUCH) || (p.weapon == 0 && p.weapon_anim > 10)))
        factor = 8192;
    else if (s.kind == 2)
        factor = 5120;
    // The factor is a fraction of 65536 and is applied after the input is added. 8192 keeps an
    // eighth of the speed, so crouching gives a slow pace instead of a stop.
    predict_vel_x = eng_mul_shift(predict_vel_x, factor, 16);
    predict_vel_y = eng_mul_shift(predict_vel_y, factor, 16);
    // Both axes must be slow before the copy stops, so a nearly straight walk keeps its small
    // sideways part.
    if (eng_abs(predict_vel_x) < 2048 && eng_abs(predict_vel_y) < 2048)
        predict_vel_x = predict_vel_y = 0;
    if (s.shrunk) {
        // Three quarters of the friction: 40000 gives 20000 + 10000 = 30000. It comes on top of
        // the factor above.
        int32_t f = player_friction - (player_friction >> 1) + (player_friction >> 2);
        predict_vel_x = eng_mul_shift16(predict_vel_x, f);
        predict_vel_y = eng_mul_shift16(predict_vel_y, f);
    }
}

void view_pitch(const PlayerState &p, const Step &s, const PlayerInput &in)
{
    uint32_t b = s.bits;
    int32_t run = (b & INPUT_RUN) ? 12 : 6;
    int32_t h = predict_horizon;
    if ((b & INPUT_CENTRE_VIEW) || predict_hard_landing)
        predict_recentre_ticks = 9;
    // The look keys keep the recentring count at 9, so the view returns by itself once they are
    // released. The aim keys leave it alone, so their pitch stays.
    if (b & INPUT_LOOK_UP) {
        predict_recentre_ticks = 9;
        h += run;
    } else if (b & INPUT_LOOK_DOWN) {
        predict_recentre_ticks = 9;
        h -= run;
    } else if (b & INPUT_AIM_UP) {
        h += run;
    } else if (b & INPUT_AIM_DOWN) {
        h -= run;
    }
    if (predict_recentre_ticks > 0 && !(b & (INPUT_LOOK_UP | INPUT_LOOK_DOWN))) {
        predict_recentre_ticks--;
        // Moves towards 100, where 33 - 100 / 3 is 0: from 160 the step is -20, to 140.
        h += 33 - h / 3;
    }
    if (p.game_mouse_aiming) {
        h += in.pitch >> 1;
    } else {
        if (h >= 96 && h <= 104)
            h = 100;
        if (predict_horizon_offset >= -4 && predict_horizon_offset <= 4)
            predict_horizon_offset = 0;
    }
    // Counts down before it is used: a landing of 4 dips the view by 48, 32, 16 and then 0.
    if (predict_hard_landing > 0) {
        predict_hard_landing--;
        h -= predict_hard_landing * 16;
    }
    if (h < -99)
        h = -99;
    if (h > 299)
        h = 299;
    // Comes after the limits, so a stomp can push the view below -99.
    if (p.stomp_ticks > 0) {
        h -= 48;
        predict_recentre_ticks = 9;
    }
    predict_horizon = int16_t(h);
}

void record_history()
{
    int32_t at = predict_position & 255;
    predict_history_x[at] = predict_x;
    predict_history_y[at] = predict_y;
    predict_history_z[at] = predict_z;
    predict_history_angle[at] = predict_angle;
    predict_history_horizon[at] = predict_horizon;
    // Each path through net_predict_step ends here, so the position moves on even when no movement
    // was possible. The replay loop in net_check_prediction needs that to finish.
    predict_position++;
}

}  // namespace

// Leaves predict_position and the histories as they are.
void level_reset_local_prediction() { copy_from_player(players[my_player], false); }

void net_predict_step()
{
    const PlayerState &p = players[my_player];
    // The step does not check that this input has arrived; the caller must keep predict_position
    // below the local player's queue end.
    const PlayerInput &in = tick_input_queue[predict_position & (INPUT_QUEUE_TICKS - 1)][my_player];
    SpriteRecord *body = p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES ? &sprites[p.sprite] : nullptr;
    if (!body || !valid_sector(predict_sector)) {
        record_history();
        return;
    }
    BodyBitsOff off(body);

    Step s{};
    s.bits = in.bits;
    s.shrunk = body->size_y < 32;
    s.kind = sectors[predict_sector].lotag;

    // On floor tile 560 without the cheat, the copy goes back to its previous position; otherwise
    // this position becomes the previous one.
    if (cheat_pass_walls || sectors[predict_sector].floor_tile != 560) {
        predict_prev_x = predict_x;
        predict_prev_y = predict_y;
    } else {
        predict_x = predict_prev_x;
        predict_y = predict_prev_y;
    }
    predict_prev_horizon = predict_horizon;
    predict_prev_horizon_offset = predict_horizon_offset;
    predict_prev_z = predict_z;
    predict_prev_angle = predict_angle;

    int32_t ceiling_owner, floor_owner;
    eng_probe_floor_ceiling(predict_x, predict_y, predict_z, predict_sector, &s.ceiling, &ceiling_owner,
                            &s.floor, &floor_owner, 163, CLIP_MOVE);
    int32_t floor_here = eng_floor_z_at(predict_sector, predict_x, predict_y);
    // More than 13824 from the floor of a water sector the body is clear of the water, so the
    // ordinary rules apply.
    if (s.kind == 1 && eng_abs(predict_z - floor_here) > 13824)
        s.kind = 0;

    slope_view(p, s);

    if ((ceiling_owner & HIT_KIND_MASK) == HIT_SPRITE) {
        const SpriteRecord &c = sprites[ceiling_owner & (ENG_MAX_SPRITES - 1)];
        // A living sprite overhead does not count as a ceiling; the sector's own height is used
        // instead.
        if (c.status == STAT_ACTIVE && c.strength >= 0)
            s.ceiling = eng_ceiling_z_at(predict_sector, predict_x, predict_y);
    }
    if ((floor_owner & HIT_KIND_MASK) == HIT_SPRITE) {
        int16_t j = int16_t(floor_owner & (ENG_MAX_SPRITES - 1));
        const SpriteRecord &f = sprites[j];
        if ((f.cstat & 0x21) == 0x21) {
            // Standing on such a sprite is treated as dry ground, even in a water sector.
            s.kind = 0;
            s.sprite_floor = true;
        } else if (actor_is_enemy(j) && f.size_x >= 25 && eng_abs(f.z - body->z) < 21504) {
            int32_t a = eng_angle_of(f.x - predict_x, f.y - predict_y);
            // On top of a large enemy the copy is pushed away from its centre, so it slides off.
            predict_vel_x -= eng_cos(a) * 16;
            predict_vel_y -= eng_sin(a) * 16;
        }
    }

    if (body->strength > 0) {
        // A held player makes no movement of its own, but the collision move below still uses the
        // speed left over.
        if (p.held_by_sprite < 0) {
            if (p.turn_around < 0)
                predict_angle = int16_t((predict_angle + 128) & 2047);
            if (s.kind == 2)
                swim(s);
            else if (p.jetpack_on)
                fly(p, s);
            else
                walk_vertical(p, s);
            walk_horizontal(p, s, in);
        }
        int32_t clip_floor = (s.kind == 1 || s.sprite_floor) ? 1024 : 5120;
        eng_move_with_collision(&predict_x, &predict_y, predict_z, &predict_sector, predict_vel_x,
                                predict_vel_y, 164, 1024, clip_floor, CLIP_MOVE);
        // The move can leave the sector invalid, and the push must not start from one. The next
        // step then only records until a rebuild or reset supplies a valid sector.
        if (valid_sector(predict_sector))
            eng_push_out(&predict_x, &predict_y, predict_z, &predict_sector, 164, 1024, 1024, CLIP_MOVE);
        // Lowered after the collision calls, which therefore use the height before this shift.
        if (s.shrunk && !p.jetpack_on && s.kind != 1 && s.kind != 2)
            predict_z += 7680;
        view_pitch(p, s, in);
    } else {
        // A dead body has no speed of its own here; under water it sinks by 348 per tick until it
        // is within 4864 of the floor.
        if (s.kind == 2 && !p.on_transporter && eng_abs(predict_z - s.floor) > 4864)
            predict_z += 348;
        eng_move_with_collision(&predict_x, &predict_y, predict_z, &predict_sector, 0, 0, 164, 1024, 1024,
                                CLIP_MOVE);
        eng_find_sector(predict_x, predict_y, &predict_sector);
        if (valid_sector(predict_sector))
            eng_push_out(&predict_x, &predict_y, predict_z, &predict_sector, 128, 1024, 5120, CLIP_MOVE);
        predict_horizon = 100;
        predict_horizon_offset = 0;
    }
    record_history();
}

void net_check_prediction()
{
    if (connection_count < 2)
        return;
    const PlayerState &p = players[my_player];
    // The last real tick is ticks_executed - 1, so this must run after that count has gone up.
    // Speeds are not compared; a difference there shows once it changes the position.
    int32_t s = (ticks_executed - 1) & 255;
    if (p.x == predict_history_x[s] && p.y == predict_history_y[s] && p.z == predict_history_z[s] &&
        p.horizon == predict_history_horizon[s] && p.angle == predict_history_angle[s])
        return;
    predict_rebuilds++;
    copy_from_player(p, true);
    // Set before the loop because each step picks its input and history slot by it. With 40 ticks
    // executed and a queue end of 45, ticks 40 to 44 are replayed.
    predict_position = ticks_executed;
    while (predict_position < input_queue_end[my_player])
        net_predict_step();
}
