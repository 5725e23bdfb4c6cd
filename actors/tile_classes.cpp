// What class a tile belongs to, and the sound an enemy makes when it wakes.
#include <bitset>
#include <utility>
#include <initializer_list>

#include "actors/actors.h"
#include "script/script.h"
#include "sound/sound.h"

namespace {

// Answers which class a tile or sprite belongs to from fixed bit sets built at start-up, and picks
// a wake-up sound by tile. The sprite queries turn the sprite into a tile through tile_of, whose
// -1 for a bad index falls in no class. Enemies come from two sources, the built-in set and the
// script's actor_kind_table.
struct TileSet {
    std::bitset<ENG_MAX_TILES> bits;
    TileSet(std::initializer_list<int> tiles, std::initializer_list<std::pair<int, int>> ranges = {})
    {
        for (int t : tiles)
            bits.set(t);
        // Ranges include both ends: {132, 141} sets ten tiles.
        for (auto [from, to] : ranges)
            for (int t = from; t <= to; t++)
                bits.set(t);
    }
    // The bitset's [] does not check its index, so the range test has to come first.
    bool has(int32_t tile) const { return tile >= 0 && tile < ENG_MAX_TILES && bits[size_t(tile)]; }
};

const TileSet builtin_enemies{
    {675, 1267, 1550, 1680, 1681, 1682, 1715, 1725, 1741, 1742, 1744, 1820, 1880, 1920, 1921, 1960,
     2000, 2001, 2045, 2120, 2150, 2160, 2165, 2360, 2370, 2371, 2372, 2373, 2374, 2375, 2376, 2377,
     2420, 2630, 2710, 2760, 4740}};

const TileSet usable_items{{53, 55, 56, 57, 59, 61, 1348}};

const TileSet fixed_decorations{
    {130, 712, 713, 1111, 1112, 1122, 1123, 1142, 1143, 1155, 1156},
    {{132, 141}, {146, 149}, {162, 170}, {860, 865}}};

int16_t tile_of(int16_t sprite)
{
    return sprite >= 0 && sprite < ENG_MAX_SPRITES ? sprites[sprite].tile : -1;
}

} // namespace

int32_t actor_tile_is_enemy(int32_t tile)
{
    // Guards the raw index into actor_kind_table below, also against the -1 from tile_of.
    if (tile < 0 || tile >= ENG_MAX_TILES)
        return 0;
    return builtin_enemies.has(tile) || actor_kind_table[tile] != 0;
}

int32_t actor_is_enemy(int16_t sprite) { return actor_tile_is_enemy(tile_of(sprite)); }
int32_t actor_is_usable_item(int16_t sprite) { return usable_items.has(tile_of(sprite)); }
int32_t actor_tile_in_fixed_set(int16_t sprite) { return fixed_decorations.has(tile_of(sprite)); }

void actor_type_sound(int16_t sprite)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return;
    const SpriteRecord &s = sprites[sprite];
    if (s.strength <= 0)
        return;
    // Holds the number of the sound, not of a sprite; the cases that break out play it from the
    // sprite, the others play without a place and return.
    int16_t at_sprite = -1;
    switch (s.tile) {
    case 1680: case 1681: case 1715: case 1725: case 1741: case 1742: case 1744:
        at_sprite = 111;
        break;
    case 1820: case 1821: at_sprite = 141; break;
    case 1880: at_sprite = 131; break;
    case 1920: case 1921: at_sprite = 136; break;
    case 1960: at_sprite = 126; break;
    case 2000: case 2045: at_sprite = 121; break;
    case 2120: case 2150: case 2160: case 2165: at_sprite = 117; break;
    case 2370: at_sprite = 26; break;
    case 2420: at_sprite = 146; break;
    case 2630: sound_play(97); return;
    case 2710: sound_play(s.pal == 1 ? 102 : 294); return;
    case 2760: sound_play(s.pal == 1 ? 151 : 284); return;
    case 4740:
    case 4741:
        // With pal 1 both sounds play, 342 and then 371.
        if (s.pal == 1)
            sound_play(342);
        sound_play(371);
        return;
    default:
        return;
    }
    sound_play_from_sprite(at_sprite, sprite);
}
