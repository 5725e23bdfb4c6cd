// The viewed player's hands and weapon over the 3-D view, placed by the
// weapon's animation counter, the walking sway, the weapon change and the head.
#include "screen/weapon_overlay_local.h"

#include <cstdlib>

#include "engine/eng_render.h"
#include "engine/eng_screen.h"
#include "shell/shell.h"

// Draws what the player sees of their own hands, legs and weapon for one frame. hud_draw_weapon
// first rules out views without hands, then has weapon_frame_of gather position, shade and palette
// into a WeaponFrame. A full-hand gesture may replace the weapon; otherwise the weapon's own
// routine picks pictures from the animation counter and shifts the frame as it goes. The frame is
// a local copy, so these shifts last for one drawing, whereas the phase stored here carries the
// shrunk hands' swing from frame to frame.
int16_t shrunk_hand_phase;

void hud_draw_weapon_pal(int32_t x, int32_t y, int32_t tile, int32_t shade, int32_t orientation,
                         int32_t pal)
{
    // the mirror bit and a half turn together flip the picture left to right
    scene_engine.draw_screen_tile(x << 16, y << 16, 65536, (orientation & 4) ? 1024 : 0, tile,
                                  shade, pal, orientation | 2, eng_window_x1, eng_window_y1,
                                  eng_window_x2, eng_window_y2);
}

void hud_draw_weapon_sectpal(int32_t x, int32_t y, int32_t tile, int32_t shade,
                             int32_t orientation)
{
    // The viewed player's sector indexes the table directly and so must be valid.
    hud_draw_weapon_pal(x, y, tile, shade, orientation,
                        sectors[players[display_player].sector].floor_pal);
}

bool weapon_player_placed(const PlayerState &p)
{
    return p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES && p.sector >= 0 && p.sector < num_sectors;
}

WeaponFrame weapon_frame_of(int16_t player)
{
    // The body and sector numbers are used as indexes without a test, so weapon_player_placed must
    // have answered true first.
    WeaponFrame f;
    const PlayerState &p = players[player];
    const SpriteRecord &body = sprites[p.sprite];
    f.p = &p;
    f.body = &body;
    f.frozen = body.pal == 1;
    // A larger shade is darker; the cap keeps the hands visible in dark places.
    f.shade = body.shade < 24 ? body.shade : 24;
    int32_t floor_pal = sectors[p.sector].floor_pal;
    f.pal = f.frozen ? 1 : floor_pal;
    f.leg_pal = f.frozen ? 1 : floor_pal ? floor_pal : p.colour;
    f.turn_x = p.head_turn >> 1;
    f.lift = std::abs(int32_t(p.head_turn)) / 9;
    // Adding 512, a quarter turn, makes the sine a cosine, so the sideways sway is at its extreme
    // when the counter is 0.
    f.x = 12 - eng_sin((p.weapon_sway >> 1) + 512) / 1536;
    // y is subtracted when drawing, so a smaller y puts the weapon lower. The square gives
    // lowering and raising the same curve: a switch value of 5 or -5 gives 55 in place of 80.
    f.y = 80 - p.weapon_switch * p.weapon_switch;
    // A small body bobs eight times as fast as a normal one, and further.
    if (body.size_x < 32)
        f.y -= std::abs(eng_sin(p.weapon_sway * 4) >> 9);
    else
        f.y -= std::abs(eng_sin(p.weapon_sway >> 1) >> 10);
    f.y -= 8 * p.hard_landing;
    f.turn = tick_inputs[player].turn;
    // Unlike y this is added to the screen row, so a higher horizon, as when looking up, moves the
    // hands up: 100 with no offset subtracts 6.
    f.view_lift = f.lift - 8 * p.hard_landing - ((p.horizon - p.horizon_offset) >> 4);
    return f;
}

namespace {

// one frame's drawing: a picture at (dx, dy) lands at X + dx - H, L + dy - Y
struct Gun {
    // A reference, so shifts made to the frame after the Gun is built still count for its later
    // pictures; the routines below depend on this.
    WeaponFrame &f;
    void at(int32_t tile, int32_t dx, int32_t dy, int32_t orientation = 0) const
    {
        hud_draw_weapon_pal(f.x + dx - f.turn_x, f.lift + dy - f.y, tile, f.shade, orientation,
                            f.pal);
    }
    void lit(int32_t tile, int32_t dx, int32_t dy, int32_t shade, int32_t pal,
             int32_t orientation = 0) const
    {
        hud_draw_weapon_pal(f.x + dx - f.turn_x, f.lift + dy - f.y, tile, shade, orientation, pal);
    }
    // the frames whose x leaves out the sway
    void fixed(int32_t tile, int32_t x, int32_t dy) const
    {
        hud_draw_weapon_pal(x - f.turn_x, f.lift + dy - f.y, tile, f.shade, 0, f.pal);
    }
};

// The mask sets the range, 7 giving 0 to 7; a frozen player's weapon holds still.
int32_t jitter(const WeaponFrame &f, int32_t mask) { return f.frozen ? 0 : (std::rand() & mask); }

void draw_foot(WeaponFrame &f, int32_t a)
{
    // At rest no foot is shown; during a kick the second picture covers counts 5 to 9.
    if (a <= 0)
        return;
    Gun g{f};
    if (a < 5 || a > 9)
        g.lit(2521, 220, 250, f.shade, f.leg_pal);
    else
        g.lit(2522, 160, 214, f.shade, f.leg_pal);
}

void draw_pistol(WeaponFrame &f, int32_t a)
{
    // Of the shooting counts only 1 and 2 leave the resting picture; at 2 the gun also moves 3 to
    // the left.
    static const int8_t fire[5] = {0, 1, 2, 0, 0};
    Gun g{f};
    if (a < 5)
        hud_draw_weapon_pal(f.x + (a == 2 ? 180 : 183) - f.turn_x, f.lift + 244 - f.y,
                            2524 + weapon_table(fire, a), f.shade, 0, f.pal);
    else if (a < 10)
        g.fixed(2528, 194, 230);
    else if (a < 15) {
        // The magazine slides out down and to the left, from (164, 290) at count 10 to (132, 354)
        // at 14.
        hud_draw_weapon_pal(244 - 8 * a - f.turn_x, f.lift + 130 + 16 * a - f.y, 2530, f.shade, 0,
                            f.pal);
        g.fixed(2529, 224, 220);
    } else if (a < 20) {
        // The new one rises from row 310 at count 15 to 278 at 19.
        hud_draw_weapon_pal(124 + 2 * a - f.turn_x, f.lift + 430 - 8 * a - f.y, 2530, f.shade, 0,
                            f.pal);
        g.fixed(2529, 224, 220);
    } else if (a < 23) {
        g.fixed(2532, 184, 235);
        g.fixed(2529, 224, 210);
    } else if (a < 25) {
        g.fixed(2532, 164, 245);
        g.fixed(2529, 224, 220);
    } else if (a < 27)
        g.fixed(2529, 194, 235);
}

void draw_shotgun(WeaponFrame &f, int32_t a)
{
    Gun g{f};
    f.x -= 8;
    if (a == 1 || a == 2) {
        // The flash is drawn before the gun so that the gun covers its lower part; shade -128
        // makes it bright whatever the room's light.
        g.lit(2615, 168, 201, -128, f.pal);
        g.at(2613, 146, 202);
    } else if (a == 0 || (a >= 6 && a <= 8))
        g.at(2613, 146, 202);
    else if (a == 3 || a == 4) {
        f.y -= 40;
        f.x += 20;
        // The shifted term is 1 at both 3 and 4, so both counts show 2615.
        g.lit(2614 + ((a - 1) >> 1), 178, 194, -128, f.pal);
        g.at(2616, 158, 220);
    } else if (a == 5 || (a >= 9 && a <= 12))
        g.at(2616, 158, 220);
    else if (a >= 13 && a <= 15)
        g.at(2617, 198, 210);
    else if (a >= 16 && a <= 19)
        g.at(2618, 234, 196);
    else if (a >= 20 && a <= 23)
        g.at(2619, 240, 196);
    else if (a >= 24 && a <= 27)
        g.at(2618, 234, 196);
    else if (a >= 28 && a <= 30)
        g.at(2617, 188, 206);
}

void draw_chaingun(WeaponFrame &f, int32_t a)
{
    Gun g{f};
    if (a > 0) {
        // The kick follows a sine whose half wave lasts 8 counts.
        f.y -= eng_sin(128 * a) >> 12;
        if (!f.frozen)
            f.x += 1 - (std::rand() & 3);
    }
    g.at(2536, 168, 260);
    if (a <= 0) {
        g.at(2537, 178, 233);
        return;
    }
    // Two side flashes during counts 5 to 11, with the picture changing at 9; each gets its own
    // jitter.
    if (a > 4 && a < 12) {
        int32_t r = jitter(f, 7);
        g.at(2541 + (a - 4) / 5, 136 + r, 208 + r - (a >> 1));
        r = jitter(f, 7);
        g.at(2541 + (a - 4) / 5, 180 + r, 208 + r - (a >> 1));
    }
    if (a < 8) {
        int32_t r = std::rand() & 7;    // this flash jitters even on a frozen player
        g.at(2541 + (a - 2) / 5, 158 + r, 208 + r - (a >> 1));
        // The barrels turn through four pictures, 2537 to 2540, over counts 1 to 7.
        g.at(2537 + (a >> 1), 178, 233);
    } else
        g.at(2537, 178, 233);
}

void draw_launcher(WeaponFrame &f, int32_t a)
{
    int32_t s = eng_sin(128 * a + 768) >> 11;
    f.x -= s;
    f.y += s;
    int32_t x = f.x + 164, y = 2 * f.lift + 176 - f.y;
    // Counts 2 to 7 give the pictures 2545 to 2547, two counts each; the plain launcher then goes
    // on top.
    if (a > 0 && a < 8)
        hud_draw_weapon_pal(x, y, 2544 + (a >> 1), f.shade, 0, f.pal);
    hud_draw_weapon_pal(x, y, 2544, f.shade, 0, f.pal);
}

void draw_pipe_bomb(WeaponFrame &f, int32_t a)
{
    Gun g{f};
    if (a == 0) {
        g.at(2573, 190, 260);
        return;
    }
    // The three stretches join up: the hand sinks by 60 at count 6, is still 60 down at 7, rises
    // to 20 above rest at 11 and starts the last stretch at 18 above.
    if (a < 7)
        f.y -= 10 * a;
    else if (a < 12)
        f.y += 20 * (a - 10);
    else if (a < 20)
        f.y -= 9 * (a - 14);
    g.at(2573 + (a < 5 ? 0 : a < 12 ? 1 : 2), 190, 250);
}

void draw_ray_gun(WeaponFrame &f, int32_t a, bool second_kind)
{
    Gun g{f};
    int32_t glow_pal = second_kind ? 2 : 0;
    f.x += 28;
    f.lift += 18;
    if (a == 0) {
        // The glow's shade swings around 16 with its own phase, so it pulses while the gun is
        // idle.
        g.lit(2558, 184, 240, 16 - (eng_sin(f.p->weapon_glow_phase) >> 10), glow_pal);
        g.at(second_kind ? 2554 : 2556, 188, 240);
    } else if (a > 0) {
        if (!f.frozen) {
            int32_t rx = std::rand() & 3;
            int32_t ry = std::rand() & 3;
            f.x += rx;
            f.y += ry;
        }
        g.lit(2559 + (a & 3), 184, 240, -32, glow_pal);
        g.at(second_kind ? 2555 : 2557, 188, 240);
    }
}

void draw_devastator(WeaponFrame &f, int32_t a)
{
    static const int8_t recoil[7] = {0, 4, 12, 24, 12, 4, 0};
    Gun g{f};
    if (a == 0) {
        g.at(2510, 268, 238);
        g.at(2510, 30, 240, 4);
        return;
    }
    int32_t r = weapon_table(recoil, a), frame = a >= 4 ? 1 : 0;
    // While weapon_hold_ticks is not zero the right launcher recoils, otherwise the left. At count
    // 3 the right one moves from (268, 238) to (280, 262).
    if (f.p->weapon_hold_ticks) {
        g.lit(2510 + frame, 268 + (r >> 1), 238 + r, -32, f.pal);
        g.at(2510, 30, 240, 4);
    } else {
        g.lit(2510 + frame, 30 - (r >> 1), 240 + r, -32, f.pal, 4);
        g.at(2510, 268, 238);
    }
}

void draw_trip_bomb(WeaponFrame &f, int32_t a)
{
    Gun g{f};
    f.x += 8;
    f.y -= 10;
    // From count 7 the hands sink 8 rows per count; the extra picture is shown below 4 only.
    if (a > 6)
        f.lift += 8 * a;
    else if (a < 4)
        g.at(2566, 142, 234);
    g.at(2563 + (a >> 2), 130, 249);
    g.at(2563 + (a >> 2), 152, 249, 4);
}

void draw_freezer(WeaponFrame &f, int32_t a)
{
    static const int8_t frames[6] = {0, 0, 1, 1, 2, 2};
    Gun g{f};
    if (a == 0) {
        g.at(2548, 210, 261);
        return;
    }
    if (!f.frozen) {
        int32_t rx = std::rand() & 3;
        int32_t rl = std::rand() & 3;
        f.x += rx;
        f.lift += rl;
    }
    f.y -= 16;
    g.lit(2550, 210, 261, -32, f.pal);
    g.lit(2551 + weapon_table(frames, a % 6), 210, 235, -32, f.pal);
}

void draw_shrinker(WeaponFrame &f, int32_t a)
{
    static const int8_t frames[11] = {0, 1, 1, 2, 1, 1, 0, 0, 0, 0, 0};
    // Replaces the swayed x, so this weapon does not move sideways with the walk.
    f.x = -48;
    Gun{f}.at(2570 + weapon_table(frames, a), 150, 258);
}

void draw_shrunk_hands(WeaponFrame &f)
{
    if (!f.p->jetpack_on) {
        int32_t v = f.body->vel_x;
        // Standing still puts the hands 32 rows lower, and speed lifts them. The swing advances by
        // half the speed per drawn frame; on a jetpack it stays where it was.
        f.lift += 32 - (v >> 1);
        shrunk_hand_phase = int16_t(shrunk_hand_phase + (v >> 1));
    }
    int32_t s = eng_sin(shrunk_hand_phase);
    // The two hands use the sine with opposite signs, so one moves up while the other moves down.
    hud_draw_weapon_sectpal(f.x + (s >> 10) + 250 - f.turn_x, f.lift + 258 - std::abs(s >> 8),
                            TILE_HAND, f.shade, 0);
    hud_draw_weapon_sectpal(f.x - (s >> 10) + 40 - f.turn_x, f.lift + 200 + std::abs(s >> 8),
                            TILE_HAND, f.shade, 4);
}

} // namespace

void hud_draw_weapon(int16_t player)
{
    const PlayerState &p = players[player];
    if (!weapon_player_placed(p))
        return;
    const SpriteRecord &body = sprites[p.sprite];
    // A dead body hides the weapon unless it is frozen (palette 1). Camera and third-person views
    // show no hands at all.
    if (p.camera_sprite != -1 || effector_camera_sprite != -1 || p.third_person > 0 ||
        (body.strength <= 0 && body.pal != 1))
        return;
    WeaponFrame f = weapon_frame_of(player);
    // The first gesture that draws ends the whole overlay; the ones after it are not even called,
    // and the leg, weapon and spit are left out.
    if (hud_draw_level_end_hand(f.shade, player) || hud_draw_hand_item(f.shade, player) ||
        hud_draw_busy_hand(f.shade, player) || hud_draw_switch_hand(f.shade, player))
        return;
    hud_draw_stomp_leg(f.shade, player);
    if (p.kick_ticks != 0) {
        Gun g{f};
        // Turns the countdown from 14 into a count upwards, so the stretched leg shows at 5 to 9
        // as in draw_foot, here mirrored to the left.
        int32_t k = 14 - p.kick_ticks;
        if (k < 5 || k > 9)
            g.lit(2521, 80, 250, f.shade, f.leg_pal, 4);
        else
            g.lit(2522, 144, 214, f.shade, f.leg_pal, 4);
    }
    int32_t a = p.weapon_anim;
    if (body.size_x < 40)
        draw_shrunk_hands(f);
    else
        switch (p.prev_weapon >= 0 ? p.prev_weapon : p.weapon) {
        case 0: draw_foot(f, a); break;
        case 1: draw_pistol(f, a); break;
        case 2: draw_shotgun(f, a); break;
        case 3: draw_chaingun(f, a); break;
        case 4: draw_launcher(f, a); break;
        case 5: draw_pipe_bomb(f, a); break;
        case 6: draw_ray_gun(f, a, false); break;
        case 11: draw_ray_gun(f, a, true); break;
        case 7: draw_devastator(f, a); break;
        case 8: draw_trip_bomb(f, a); break;
        case 9: draw_freezer(f, a); break;
        case 10: draw_shrinker(f, a); break;
        default: break;
        }
    hud_draw_spit(player);
}
