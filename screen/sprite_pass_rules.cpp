// The visible-sprite pass's rules by picture: the tile rules before the
// action frame, the player body's, and the last rules after the shadow.
#include <cstdlib>

#include "screen/screen.h"
#include "screen/sprite_pass_local.h"

#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// Edits the copy c of a visible sprite by the picture of the real sprite r, in two stages that
// adjust_copy runs after interpolation, with the action frame and the shadow between them. The
// first stage folds groups of pictures into one number and hands the harder cases to helpers;
// PASS_NEXT_COPY from it ends the work on that copy, so the second stage is skipped. The player
// body may also replace the action and append a weapon copy. Writes beyond the copies are the
// body's offset_y and the flash's visibility and palette state.
constexpr int16_t PASS_OWN_COPY = 99;

const PassTileSet lit_unless_pal6{{550, 672, 673, 674, 1226}};
const PassTileSet locked_when_pal2{{1233, 1234, 4389, 4410, 4411, 4460, 4461}};
const PassTileSet locked_gore{{1520, 1528, 1536, 1768, 1772, 1776, 2201, 2205, 2209, 2245, 2250,
                               2255, 2260, 2265, 2286}};
const PassTileSet gore_pieces{{2400, 2404, 2408, 2412, 2416}, {{2390, 2397}}};
const PassTileSet bright_last{{100, 1625, 1641, 1646, 1656, 1890, 2219, 2333, 2448, 2536, 2605}};

// the picture of each weapon carried by another player's body, by weapon 1-11
constexpr int16_t carried_weapon_tiles[12] = {0, 21, 28, 22, 23, 26, 25, 29, 27, 24, 26, 32};

bool lock_on() { return config.out != 0; }
int32_t clock_now() { return game_clock.load(std::memory_order_relaxed); }

// Gives null for a parent index outside the sprite table, such as -1, so callers test the result
// before using it.
const SpriteRecord *parent_of(const SpriteRecord &r)
{
    return pass_sprite_ok(r.parent_sprite) ? &sprites[r.parent_sprite] : nullptr;
}

// 2590: hidden when it lies between the viewed player and its parent
void sight_marker(SpriteRecord &c, const SpriteRecord &r)
{
    const SpriteRecord *q = parent_of(r);
    const PlayerState &dp = players[display_player];
    if (c.status != STAT_EFFECT || !q || !pass_sprite_ok(dp.sprite))
        return;
    int32_t from_eye = eng_angle_of(q->x - dp.x, q->y - dp.y);
    int32_t from_copy = eng_angle_of(q->x - c.x, q->y - c.y);
    int32_t copy_dist = game_dist2d(q->x - c.x, q->y - c.y) + 1;
    int32_t body_dist = game_sprite_dist2d(dp.sprite, r.parent_sprite);
    // Both angles point at the parent, so a difference above 512, a quarter of the 2048 circle,
    // puts the copy on the parent's other side from the player; it must also be nearer the parent
    // than the player's body is.
    if (std::abs(game_angle_diff(from_eye, from_copy)) > 512 && copy_dist < body_dist)
        pass_hide(c);
}

// 2270, 2310: a player's muzzle flash stands in front of the player, toward the eye
void muzzle_flash(SpriteRecord &c, const SpriteRecord &r, const SpritePassEye &eye)
{
    const SpriteRecord *q = parent_of(r);
    if (!q || q->status != STAT_PLAYER)
        return;
    // The viewed player's own flash is left out of the plain first-person view, but mirrors and
    // cameras still show it.
    if (drawing_mirror_or_camera == 0 && q->vel_y == display_player &&
        players[display_player].third_person == 0) {
        c.size_x = 0;
        return;
    }
    int32_t a = eng_angle_of(eye.x - c.x, eye.y - c.y);
    c.angle = int16_t(a);
    // Measured from the parent's position, which replaces the x and y interpolated earlier; z is
    // left to pass_last_rules.
    c.x = q->x + (eng_cos(a) >> 10);
    c.y = q->y + (eng_sin(a) >> 10);
}

// 499, 502: a camera picture shows static while its camera screen is on
void camera_picture(SpriteRecord &c, const SpriteRecord &r)
{
    const SpriteRecord *q = parent_of(r);
    if (camera_screen_sprite <= 0 || !q || actors[r.parent_sprite].t[0] != 1)
        return;
    c.tile = TILE_CAMERA_STATIC;
    c.cstat |= int16_t(std::rand() & 0xc);   // jitter of its own, not the world's
    c.size_x = uint8_t(c.size_x + 8);
    c.size_y = uint8_t(c.size_y + 8);
}

void gore_piece(SpriteRecord &c, const SpriteRecord &r, const ActorExtraRecord &e)
{
    // In this case vel_y carries a picture number instead of a speed; otherwise t[0] counts frames
    // on from the copy's picture.
    if (e.hit_tile == 3400 && c.tile == 2400 && r.vel_y >= 0)
        c.tile = r.vel_y;
    else
        c.tile = int16_t(c.tile + e.t[0]);
    // Clamping keeps the shade from wrapping to bright or dark: -125 - 6 = -131 is stored as -128.
    c.shade = pass_clamp_shade(c.shade - 6);
    pass_floor_palette(c, r);
}

// another player's weapon, drawn as a small copy at the body
void carried_weapon(SpriteRecord &c, const SpriteRecord &r, const PlayerState &p, int16_t pn)
{
    if (!(drawing_mirror_or_camera == 1 || pn != display_player || r.parent_sprite == -1))
        return;
    // The weapon range test also guards the index into the 12-entry table; a dead player or a game
    // of one shows no weapon.
    if (players_in_game <= 1 || !show_opponent_arms || p.weapon <= 0 || p.weapon > 11 ||
        !pass_sprite_ok(p.sprite) || sprites[p.sprite].strength <= 0)
        return;
    SpriteRecord *w;
    // The new entry starts as a duplicate of c, taking its x, y and sector, and its own-copy
    // status makes adjust_copy pass over it when the walk reaches it.
    if (!pass_append(c, &w))
        return;
    if (c.size_y < 4)
        c.size_y = 4;
    w->cstat = 0;
    w->tile = carried_weapon_tiles[p.weapon];
    w->z = r.parent_sprite >= 0 ? p.z - 3072 : r.z - 13056;
    w->size_x = w->size_y = p.weapon == 5 ? 10 : 16;
    w->pal = 0;
}

PassStep player_body(SpriteRecord &c, int16_t ri, const SpritePassEye &eye, int32_t *action,
                     int32_t *frame)
{
    SpriteRecord &r = sprites[ri];
    const ActorExtraRecord &e = actors[ri];
    // For these sprites vel_y holds the player number, checked here before it indexes players.
    int16_t pn = r.vel_y;
    if (!pass_player_ok(pn)) {          // not a player's body after all
        pass_hide(c);
        return PASS_NEXT_COPY;
    }
    const PlayerState &p = players[pn];
    if (r.pal == 1)
        c.z -= 4608;
    if (p.third_person > 0 && p.camera_sprite < 0) {
        c.cstat |= CSTAT_TRANSLUCENT;
        // With several machines connected, the predicted position replaces the one interpolated
        // from the last tick.
        if (display_player == my_player && connection_count >= 2) {
            int32_t s = eye.smoothing;
            c.x = predict_prev_x + eng_mul_shift16(s, predict_x - predict_prev_x);
            c.y = predict_prev_y + eng_mul_shift16(s, predict_y - predict_prev_y);
            c.z = predict_prev_z + eng_mul_shift16(s, predict_z - predict_prev_z) + 10240;
            // Adding 1024, masking and subtracting 1024 gives the turn the short way round: from
            // 2000 to 40 is +88, so half a tick gives 2044.
            c.angle = int16_t(predict_prev_angle +
                              ((((predict_angle + 1024 - predict_prev_angle) & 2047) - 1024) * s >>
                               16));
            c.sector = predict_sector;
        }
    }
    // Comes after the prediction so the weapon inherits the final x and y, and before the returns
    // below, which would skip it.
    carried_weapon(c, r, p, pn);
    if (r.parent_sprite == -1) {        // a body left behind
        int32_t f = pass_five_way(c, r.angle, eye.angle);
        // Moves to another set of five views: view 3 of picture 1405 becomes 1798 in a sector with
        // lotag 2, or 1468 when high above the floor.
        if (pass_sector_ok(c.sector) && sectors[c.sector].lotag == 2)
            f += 390;
        else if (e.floor_z - r.z > 16384)
            f += 60;
        c.tile = int16_t(c.tile + f);
        // The player's colour goes first because a nonzero floor palette overrides it.
        c.pal = p.colour;
        pass_floor_palette(c, r);
        return PASS_NEXT_COPY;
    }
    if (p.held_by_sprite == -1 && pass_sector_ok(r.sector) &&
        (sectors[r.sector].lotag & 0x7ff) != 1 && pass_sprite_ok(p.sprite)) {
        int32_t h = r.z - actors[p.sprite].floor_z + 768;
        int32_t lift = 0;
        // The size test also keeps the divisor from being zero. With h 1600 and size_y 40 the lift
        // is 1600 / 160 = 10; a failed test resets it to 0.
        if (h > 1024 && r.size_y > 32 && r.strength > 0)
            lift = h / (r.size_y * 4);
        // Written to the real sprite, not to c, and capped at 127 to fit int8_t.
        r.offset_y = int8_t(lift > 127 ? 127 : lift);
    }
    // While the player looks through a camera, the body takes its script header's action at frame
    // 0 instead of its running one.
    if (p.camera_sprite >= 0) {
        ActorHeader header{};
        actor_script_header(r.tile, &header);
        *action = header.action;
        *frame = 0;
    }
    // Mirrors, cameras and the chase view fail this test, so they still draw the body.
    if (effector_camera_sprite == -1 && p.camera_sprite == -1 && drawing_mirror_or_camera == 0 &&
        p.third_person == 0 && (players_in_game < 2 || pn == display_player)) {
        c.parent_sprite = -1;           // the eye's own body
        pass_hide(c);
        return PASS_NEXT_COPY;
    }
    pass_floor_palette(c, r);
    if (c.z > e.floor_z && c.size_x < 32)
        c.z = e.floor_z;
    return PASS_GO_ON;
}

}  // namespace

PassStep pass_tile_rules(SpriteRecord &c, int16_t ri, const SpritePassEye &eye, int32_t *action,
                         int32_t *frame)
{
    SpriteRecord &r = sprites[ri];
    const ActorExtraRecord &e = actors[ri];
    int32_t t = r.tile;
    if (lit_unless_pal6.has(t)) {
        if (c.pal == 6)
            c.shade = -127;
        // Only the local t changes: 1233 sends these pictures through the lock and floor-palette
        // rule below.
        t = 1233;
    }
    if (locked_gore.has(t)) {
        if (lock_on()) {
            pass_hide(c);
            return PASS_NEXT_COPY;
        }
        if (c.pal == 6)
            c.shade = -120;
        // Sends these pictures on to gore_piece, which still reads the copy's own picture.
        t = 2400;
    }
    if (locked_when_pal2.has(t)) {
        if (lock_on() && r.pal == 2) {
            pass_hide(c);
            return PASS_NEXT_COPY;
        }
        pass_floor_palette(c, r);
        return PASS_GO_ON;
    }
    if (gore_pieces.has(t)) {
        gore_piece(c, r, e);
        return PASS_GO_ON;
    }
    switch (t) {
    case 1518: c.z += 6144; break;
    case 2566: return PASS_NEXT_COPY;
    case 2590:
        sight_marker(c, r);
        return PASS_NEXT_COPY;
    case 2270:
    case 2310: muzzle_flash(c, r, eye); break;
    case 100: c.z -= 1024; break;
    case 46:
        // The angle advances 16 per tick, so one full pulse takes 128 ticks.
        c.shade = int8_t(eng_sin((clock_now() << 4) & 2047) >> 10);
        return PASS_NEXT_COPY;
    case 499:
    case 502: camera_picture(c, r); break;
    // Four pictures, 16 ticks each: clock 40 gives 1646 + 2 = 1648.
    case 1646: c.tile = int16_t(1646 + ((clock_now() >> 4) & 3)); break;
    case 2448: c.tile = int16_t(2448 + ((clock_now() >> 4) & 3)); break;
    case 2605: c.tile = int16_t(2605 + pass_seven_way(c, r, eye)); break;
    case 1960: {
        int32_t f = pass_seven_way(c, r, eye);
        // The second set of seven views follows the first: view 2 becomes 1969 instead of 1962.
        if (std::abs(e.t[3]) > 64)
            f += 7;
        c.tile = int16_t(1960 + f);
        break;
    }
    case 1405: return player_body(c, ri, eye, action, frame);
    case 661:
        if (pass_sector_ok(c.sector) && sectors[c.sector].floor_tile == 200)
            c.pal = 7;
        else
            pass_floor_palette(c, r);
        break;
    default: pass_floor_palette(c, r); break;
    }
    return PASS_GO_ON;
}

// Runs after the action frame, so a picture set here is final unless adjust_copy hides it. Cases
// that return inside the switch never reach the full-bright line at the end.
void pass_last_rules(SpriteRecord &c, int16_t ri, const SpritePassEye &eye)
{
    SpriteRecord &r = sprites[ri];
    const ActorExtraRecord &e = actors[ri];
    const SpriteRecord *q = parent_of(r);
    int32_t t = r.tile;
    switch (t) {
    case 578: c.tile = int16_t(578 + e.t[2]); return;
    case 621:
    case 1267: c.tile = int16_t(t + pass_five_way(c, c.angle, eye.angle)); return;
    case 1360:
        c.shade = -127;
        // The real sprite's shade serves as a frame counter here: shade 6 adds 3 to the picture.
        c.tile = int16_t(c.tile + (r.shade >> 1));
        return;
    case 1380: c.tile = int16_t(1380 + e.t[1]); return;
    case 1420:
        // A t[0] below 4 picks the second set of five: view 3 gives 1428, otherwise 1423.
        c.tile = int16_t(1420 + pass_five_way(c, c.angle, eye.angle) + (e.t[0] < 4 ? 5 : 0));
        if (q)
            c.shade = q->shade;
        return;
    case 2270:
    case 2271:
    case 2310:
    case 2311:
        if (q && (q->tile == 908 || q->tile == 910))
            return;
        if (pass_sector_ok(c.sector))
            c.z = sectors[c.sector].floor_z;
        c.shade = -127;
        return;
    case 2533:
    case 2535:
        if (t == 2533)
            c.tile = int16_t(2533 + (e.t[0] & 1));
        // Both flips apply while t[0] is 0 or 1, only the vertical one at 2, and neither from 3
        // up.
        c.cstat |= CSTAT_XFLIP | CSTAT_YFLIP;
        if (e.t[0] > 1)
            c.cstat &= int16_t(~CSTAT_XFLIP);
        if (e.t[0] > 2)
            c.cstat &= int16_t(~(CSTAT_XFLIP | CSTAT_YFLIP));
        return;
    case 4095: {
        // A parent already on the free list has nothing left to copy.
        if (!q || q->status >= ENG_FREE_LIST)
            return;
        if (q->tile == 1405 && effector_camera_sprite == -1 && q->vel_y == display_player &&
            drawing_mirror_or_camera == 0) {
            c.parent_sprite = -1;
            return;
        }
        if (q->cstat & CSTAT_INVISIBLE)
            return;
        // Shows the picture last recorded for the parent; a negative one makes adjust_copy hide
        // the copy.
        c.tile = actors[r.parent_sprite].drawn_tile;
        c.pal = q->pal;
        c.shade = q->shade;
        c.angle = q->angle;
        c.cstat = int16_t(q->cstat | CSTAT_TRANSLUCENT);
        return;
    }
    default: break;
    }
    if (t == 2567) {
        if (pass_sector_ok(c.sector) && sectors[c.sector].lotag == 2)
            c.pal = 8;
        if (q)
            c.z = q->z - 768;
        // In this mode a zero height hides the beam unless the viewed player has night vision on.
        if (tripwire_beam_mode == 2 && !players[display_player].night_vision_on)
            c.size_y = 0;
    } else if (!bright_last.has(t)) {
        return;
    }
    // Tests the copy's final picture, not the real sprite's. Each view drawing it sets the restore
    // time to 32 ticks ahead again.
    if (c.tile == 1890) {
        PlayerState &dp = players[display_player];
        dp.visibility = -127;
        visibility_restore_clock = clock_now() + 32;
        palette_restore_pending = 1;
    }
    c.shade = -127;
}
