// Bringing a new sprite into the world, and the locator search.
#include "actors/actors.h"
#include "script/script.h"
#include "shell/shell.h"

static bool seen_bit(const uint8_t *bits, int32_t index)
{
    return (bits[index >> 3] >> (index & 7)) & 1;
}

// The script header words a tile's actors start from; all zero without one.
bool actor_script_header(int32_t tile, ActorHeader *header)
{
    *header = ActorHeader{};
    int32_t ref = script_actor_header_of(tile);
    if (ref == 0)
        return false;
    script_read_header(ref, header);
    return true;
}

int16_t actor_create(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile, int8_t shade,
                     uint8_t size_x, uint8_t size_y, int16_t angle, int16_t vel_x, int16_t vel_z,
                     int16_t parent_sprite, int16_t status)
{
    // the engine refuses a sector outside the map; say so rather than
    // blame the sprite table
    if (sector < 0 || sector >= num_sectors)
        game_leave("\nSprite made outside every sector.");
    int16_t i = eng_alloc_sprite(sector, int8_t(status & 0xFF));
    if (i < 0)
        game_leave(" Too many sprites spawned.");

    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    a.prev_x = x;
    a.prev_y = y;
    a.prev_z = z;

    s.x = x;
    s.y = y;
    s.z = z;
    s.cstat = 0;
    s.tile = tile;
    s.shade = shade;
    s.size_x = size_x;
    s.size_y = size_y;
    s.angle = angle;
    s.vel_x = vel_x;
    s.vel_z = vel_z;
    s.parent_sprite = parent_sprite;
    s.pal = 0;
    s.offset_x = 0;
    s.offset_y = 0;
    s.vel_y = 0;
    s.radius = 0;
    s.lotag = 0;

    // Without a creator the sprite stands for itself: its own tile, and the
    // heights of the sector it was made in.
    if (parent_sprite >= 0 && parent_sprite < ENG_MAX_SPRITES) {
        a.hit_tile = sprites[parent_sprite].tile;
        a.floor_z = actors[parent_sprite].floor_z;
        a.ceiling_z = actors[parent_sprite].ceiling_z;
    } else {
        a.hit_tile = tile;
        a.floor_z = sectors[sector].floor_z;
        a.ceiling_z = sectors[sector].ceiling_z;
    }
    a.hit_owner = parent_sprite;

    a.seen_x = 0;
    a.seen_y = 0;
    a.sleep_ticks = 0;
    a.stay_sector = -1;
    a.hit_damage = -1;
    a.floor_ticks = 0;
    a.move_result = 0;
    a.temp_word = 0;
    a.drawn_tile = 0;
    a.t[0] = a.t[2] = a.t[3] = a.t[5] = 0;

    ActorHeader header;
    if (actor_script_header(tile, &header)) {
        s.strength = int16_t(header.strength);
        a.t[4] = header.action;
        a.t[1] = header.move;
        s.hitag = int16_t(header.move_flags);
    } else {
        a.t[4] = a.t[1] = 0;
        s.strength = 0;
        s.hitag = 0;
    }

    uint8_t bit = uint8_t(1 << (i & 7));
    if (seen_bit(seen_sectors, sector))
        seen_sprites[i >> 3] |= bit;
    else
        seen_sprites[i >> 3] &= uint8_t(~bit);
    return i;
}

int16_t sector_find_locator(int16_t lotag, int16_t sector)
{
    for (int16_t i = status_links.head[STAT_LOCATOR]; i >= 0; i = status_links.next[i]) {
        if (sector != -1 && sprites[i].sector != sector)
            continue;
        if (sprites[i].lotag == lotag)
            return i;
    }
    return -1;
}
