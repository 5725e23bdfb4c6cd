#pragma once
// Shared by the files of the visible-sprite pass (sprite_pass.cpp,
// sprite_pass_rules.cpp): the eye it runs for and the small helpers.
#include <bitset>
#include <initializer_list>
#include <utility>

#include "actors/actors.h"
#include "engine/engine.h"
#include "player/player.h"

struct SpritePassEye {
    int32_t x, y;
    int32_t angle;
    int32_t smoothing;                  // 16.16, 0 start of the last tick, 65536 its end
};

// what a rule leaves for the rest of the walk
enum PassStep { PASS_GO_ON, PASS_NEXT_COPY };

// a set of picture numbers, any number safe to ask about
struct PassTileSet {
    std::bitset<ENG_MAX_TILES> bits;
    PassTileSet(std::initializer_list<int> tiles,
                std::initializer_list<std::pair<int, int>> ranges = {})
    {
        for (int t : tiles)
            bits.set(t);
        for (auto [from, to] : ranges)
            for (int t = from; t <= to; t++)
                bits.set(t);
    }
    bool has(int32_t tile) const { return tile >= 0 && tile < ENG_MAX_TILES && bits.test(tile); }
};

inline bool pass_sprite_ok(int32_t i) { return i >= 0 && i < ENG_MAX_SPRITES; }
inline bool pass_sector_ok(int32_t s) { return s >= 0 && s < num_sectors; }
inline bool pass_player_ok(int32_t p) { return p >= 0 && p < MAX_PLAYERS; }

inline void pass_hide(SpriteRecord &c)
{
    c.size_x = 0;
    c.size_y = 0;
}

inline int8_t pass_clamp_shade(int32_t shade)
{
    return int8_t(shade < -128 ? -128 : shade > 127 ? 127 : shade);
}

// frames 0-4 by angle: 0 faces the reference, 4 faces away, 5-7 fold back
// onto 3-1 mirrored
inline int32_t pass_five_way(SpriteRecord &c, int32_t angle, int32_t reference)
{
    int32_t f = ((angle + 3200 - reference) & 2047) >> 8;
    if (f > 4) {
        f = 8 - f;
        c.cstat |= CSTAT_XFLIP;
    } else {
        c.cstat &= int16_t(~CSTAT_XFLIP);
    }
    return f;
}

inline int32_t pass_angle_from_eye(const SpriteRecord &r, const SpritePassEye &eye)
{
    return eng_angle_of(r.x - eye.x, r.y - eye.y);
}

// frames 0-6 by the sprite's facing against the line from the eye
inline int32_t pass_seven_way(SpriteRecord &c, const SpriteRecord &r, const SpritePassEye &eye)
{
    int32_t f = ((r.angle + 3200 - pass_angle_from_eye(r, eye)) & 2047) / 170;
    if (f > 6) {
        f = 12 - f;
        c.cstat |= CSTAT_XFLIP;
    } else {
        c.cstat &= int16_t(~CSTAT_XFLIP);
    }
    return f;
}

// the floor palette of the sprite's sector, when it has one
inline void pass_floor_palette(SpriteRecord &c, const SpriteRecord &r)
{
    if (pass_sector_ok(r.sector) && sectors[r.sector].floor_pal != 0)
        c.pal = sectors[r.sector].floor_pal;
}

// Appends a copy of c marked as the pass's own; false when the list is full.
bool pass_append(const SpriteRecord &c, SpriteRecord **out);

// step 4 of the walk (the tile rules, with the player body's); *action is
// set to the action to draw when a rule replaces the sprite's own
PassStep pass_tile_rules(SpriteRecord &c, int16_t ri, const SpritePassEye &eye,
                         int32_t *action, int32_t *frame);
// step 7: the last rules
void pass_last_rules(SpriteRecord &c, int16_t ri, const SpritePassEye &eye);
