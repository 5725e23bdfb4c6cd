// The visible-sprite pass: between the renderer's two passes each copy of a
// visible sprite becomes the sprite as this eye sees it in this frame.  It
// runs once per drawn view (eye, mirror, room-over-room pass, camera tile).
//
// Copies are edited; the only real state written is each sprite's drawn
// picture (copies of 4095 show it), the countdown of a negative drawn
// picture, the player sprites' offset_y and the flash of picture 1890.
// Nothing here draws from the world's random generator.
#include "screen/screen.h"
#include "screen/sprite_pass_local.h"

#include "script/script.h"
#include "shell/shell.h"

namespace {

constexpr int16_t PASS_OWN_COPY = 99;   // status of a copy this pass appended
constexpr int32_t SHADOW_ROOM = 1022;   // shadows stop this close to the list's end

// kept at their own shade
const PassTileSet self_lit{{550, 672, 673, 674, 1226, 4389}};
const PassTileSet always_lit{{546, 547, 548, 549, 952}};
const PassTileSet gore_mist{{2296, 2297, 2298, 2299}};
const PassTileSet sector_lit{{}, {{2370, 2377}}};
const PassTileSet markers_only{{3190, 3200, 3210}};
const PassTileSet own_shade{{925, 926, 1007, 1008, 1009, 1046}};

// shown only while the parental lock is off
const PassTileSet locked_out{
    {568, 577, 603, 693, 753, 768, 769, 774, 779, 869, 1280, 1289, 1294, 1298, 1306, 1312, 1317,
     1321, 1347, 1358, 1359, 1395, 2254, 3450, 4427, 4470, 4498, 4545, 4557, 4591, 4592, 4864,
     4866, 4871, 4872, 4874, 4946, 4947, 4957},
    {{963, 965}, {1323, 1325}, {1334, 1336}, {2300, 2305}, {2307, 2309}, {4560, 4562}}};

// no shadow, no night-vision colour
const PassTileSet unshadowed{{1890, 979, 551, 4427}};

bool lock_on() { return config.out != 0; }

// the ceiling's shade under a sky, else the floor's
void sector_shade(SpriteRecord &c)
{
    if (!pass_sector_ok(c.sector))
        return;
    const SectorRecord &s = sectors[c.sector];
    int32_t shade = (s.ceiling_flags & SURF_SKY) ? s.ceiling_shade : s.floor_shade;
    c.shade = int8_t(shade == -128 ? -127 : shade);
}

void walk_shades(int32_t eye_angle)
{
    for (int32_t i = 0; i < visible_sprite_count; i++) {
        SpriteRecord &c = visible_sprites[i];
        int32_t t = c.tile;
        if (self_lit.has(t)) {
            if (c.shade != 127)
                sector_shade(c);
        } else if (t == 680) {
            c.tile = int16_t(680 + pass_five_way(c, c.angle, eye_angle));
            sector_shade(c);
        } else if (gore_mist.has(t)) {
            if (lock_on()) {
                pass_hide(c);
                c.shade = 16;
            } else {
                c.shade = c.pal == 6 ? -127 : 16;
            }
        } else if (always_lit.has(t)) {
            c.shade = 16;
        } else if (sector_lit.has(t)) {
            sector_shade(c);
        } else if (markers_only.has(t)) {
            if (!markers)
                pass_hide(c);
        } else if (own_shade.has(t)) {
        } else if (!(c.cstat & CSTAT_WALL_ALIGNED) &&
                   !(actor_tile_is_enemy(t) && c.strength > 0) && c.status != STAT_PLAYER) {
            sector_shade(c);
        }
    }
}

// step 1: effectors, the demo camera and what the lock keeps out
PassStep first_rules(SpriteRecord &c, const SpriteRecord &r)
{
    if (r.tile == 1) {
        if (c.lotag == 27 && demo_state == 1) {
            c.tile = int16_t(11 + ((game_clock.load(std::memory_order_relaxed) >> 3) & 1));
            c.cstat |= CSTAT_CENTRED;
        } else {
            pass_hide(c);
        }
    } else if (r.tile == 4890) {
        c.shade = -127;
    } else if (lock_on() && locked_out.has(r.tile)) {
        pass_hide(c);
        return PASS_NEXT_COPY;
    }
    return PASS_GO_ON;
}

// step 3: from the end of the last tick back toward its start
void interpolate(SpriteRecord &c, const SpriteRecord &r, const ActorExtraRecord &e, int32_t s)
{
    int32_t back = 65536 - s;
    if (r.tile == 1405 && r.status != STAT_ACTIVE && r.parent_sprite >= 0 &&
        pass_player_ok(r.vel_y) && players[r.vel_y].camera_sprite == -1) {
        const PlayerState &p = players[r.vel_y];
        c.x -= eng_mul_shift16(back, p.x - p.prev_x);
        c.y -= eng_mul_shift16(back, p.y - p.prev_y);
        c.z = p.prev_z + eng_mul_shift16(s, p.z - p.prev_z) + 10240;
        return;
    }
    bool moves = r.status == STAT_ACTIVE || r.status == STAT_PROJECTILE ||
                 r.status == STAT_EFFECT || r.status == STAT_STANDABLE ||
                 r.status == STAT_PLAYER || (r.status == STAT_STATIC && r.tile != 1221);
    if (!moves)
        return;
    c.x -= eng_mul_shift16(back, r.x - e.prev_x);
    c.y -= eng_mul_shift16(back, r.y - e.prev_y);
    c.z -= eng_mul_shift16(back, r.z - e.prev_z);
}

// step 5: the frame of the running action for the angle it is seen from
PassStep action_frame(SpriteRecord &c, const SpriteRecord &r, ActorExtraRecord &e,
                      const SpritePassEye &eye, int32_t action_ref, int32_t frame)
{
    if (script_actor_header_of(r.tile) == 0)
        return PASS_GO_ON;
    ActionRecord action{};
    if (action_ref == 0 || !script_read_action(action_ref, &action)) {
        if (drawing_mirror_or_camera == 1)
            c.cstat |= CSTAT_XFLIP;
        return PASS_GO_ON;
    }
    int32_t v = action.views;
    int32_t turn = (r.angle + 3200 - eye.angle) & 2047;
    int32_t f = 0;
    switch (v) {
    case 2: f = (turn >> 8) & 1; break;
    case 3:
    case 4: {
        int32_t g = (turn >> 7) & 7;
        if (g > 3) {
            f = 7 - g;
            c.cstat |= CSTAT_XFLIP;
        } else {
            f = g;
            c.cstat &= int16_t(~CSTAT_XFLIP);
        }
        break;
    }
    case 5: f = pass_five_way(c, r.angle, pass_angle_from_eye(r, eye)); break;
    case 7: f = pass_seven_way(c, r, eye); break;
    case 8:
        f = (turn >> 8) & 7;
        c.cstat &= int16_t(~CSTAT_XFLIP);
        break;
    default: break;
    }
    // the script's numbers come from its text and from saved games: a picture
    // outside the tables is not drawn
    int64_t tile = int64_t(c.tile) + f + action.start + int64_t(v) * frame;
    if (tile < 0 || tile >= ENG_MAX_TILES) {
        pass_hide(c);
        return PASS_NEXT_COPY;
    }
    if (v > 0)
        while (tile > 0 && tile_size_x[tile] == 0)
            tile = tile > v ? tile - v : 0;
    c.tile = int16_t(tile);
    if (e.drawn_tile >= 0)
        e.drawn_tile = c.tile;
    return PASS_GO_ON;
}

bool casts_shadow(const SpriteRecord &r, int16_t ri)
{
    if (unshadowed.has(r.tile))
        return false;
    return r.status == STAT_PLAYER_DOUBLE || actor_is_enemy(ri) ||
           (r.tile == 1405 && r.parent_sprite >= 0);
}

// step 6: the shadow on the floor below and the night-vision colour
PassStep shadow_and_night_vision(SpriteRecord &c, const SpriteRecord &r, ActorExtraRecord &e)
{
    if (e.drawn_tile < 0) {
        e.drawn_tile++;
        return PASS_NEXT_COPY;
    }
    const PlayerState &dp = players[display_player];
    if (config.shadows && visible_sprite_count < SHADOW_ROOM) {
        int32_t d = e.floor_z;
        if (pass_sector_ok(r.sector) &&
            ((sectors[r.sector].lotag & 0xff) > 2 || r.status == STAT_PROJECTILE ||
             r.status == STAT_EFFECT || r.tile == 1880 || r.tile == 1920))
            d = sectors[r.sector].floor_z;
        SpriteRecord *shadow;
        if (r.z - d < 2048 && dp.z < d && pass_append(c, &shadow)) {
            shadow->size_y = uint8_t(c.size_y >> 3);
            if (c.size_y < 4)
                c.size_y = 4;
            shadow->shade = 127;
            shadow->cstat |= CSTAT_TRANSLUCENT;
            shadow->z = d;
            shadow->pal = 4;
        }
    }
    if (dp.night_vision_amount > 0 && dp.night_vision_on) {
        c.pal = 6;
        c.shade = 0;
    }
    return PASS_GO_ON;
}

void adjust_copy(SpriteRecord &c, const SpritePassEye &eye)
{
    int16_t ri = c.parent_sprite;
    if (c.status == PASS_OWN_COPY || !pass_sprite_ok(ri))
        return;
    SpriteRecord &r = sprites[ri];
    ActorExtraRecord &e = actors[ri];
    if (first_rules(c, r) == PASS_NEXT_COPY)
        return;
    interpolate(c, r, e, eye.smoothing);
    int32_t action = e.t[4], frame = e.t[3];
    if (pass_tile_rules(c, ri, eye, &action, &frame) == PASS_NEXT_COPY)
        return;
    if (action_frame(c, r, e, eye, action, frame) == PASS_NEXT_COPY)
        return;
    if (casts_shadow(r, ri) && shadow_and_night_vision(c, r, e) == PASS_NEXT_COPY)
        return;
    pass_last_rules(c, ri, eye);
    if (c.tile < 0 || c.tile >= ENG_MAX_TILES) {
        pass_hide(c);
        return;
    }
    e.drawn_tile = c.tile;
    if (pass_sector_ok(c.sector) && sectors[c.sector].floor_tile == TILE_MIRROR)
        pass_hide(c);
}

}  // namespace

bool pass_append(const SpriteRecord &c, SpriteRecord **out)
{
    if (visible_sprite_count >= ENG_MAX_VISIBLE_SPRITES)
        return false;
    SpriteRecord &n = visible_sprites[visible_sprite_count++];
    n = c;
    n.status = PASS_OWN_COPY;
    *out = &n;
    return true;
}

void scene_adjust_visible_sprites(int32_t x, int32_t y, int32_t angle, int32_t fraction)
{
    SpritePassEye eye{x, y, angle & 2047, fraction < 0 ? 0 : fraction > 65536 ? 65536 : fraction};
    walk_shades(eye.angle);
    // the count is read anew at every copy: the walk appends shadows and weapons
    for (int32_t i = 0; i < visible_sprite_count; i++)
        adjust_copy(visible_sprites[i], eye);
}
