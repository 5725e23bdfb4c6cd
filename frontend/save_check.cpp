// The checks a saved game passes before it replaces the running game: every
// count within its table, every record index within the world, the sprite
// lists whole and without loops, every script reference on a word of the
// code and every moving value on a height or a wall point. A file that fails
// any of them is refused whole.
#include "frontend/save_local.h"

#include <vector>

namespace {

// Judges a loaded save image without changing it, giving null when it passes or a phrase for the
// first thing wrong, worded to follow "cannot be loaded:". The order of the checks counts: header
// numbers and world counts come first, because the later checks use them as limits and index
// sprites with values tested on the way. save_commit copies the image with no tests of its own, so
// a new index or count in SaveImage needs its range check here. Ranges are tested with both ends
// included.
bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
bool tile_ok(int32_t t) { return in(t, 0, ENG_MAX_TILES - 1); }

// a reference as the file holds it: the byte offset of a word of the code
bool code_offset_ok(int32_t v) { return v >= 0 && v % 4 == 0 && v / 4 < SCRIPT_CODE_WORDS; }

const char *check_world(const SaveImage &m)
{
    int32_t nw = m.wall_count, ns = m.sector_count;
    // Zero walls pass here, but with at least one sector, which needs a wall of its own, the loop
    // below then refuses the image.
    if (!in(nw, 0, ENG_MAX_WALLS) || !in(ns, 1, ENG_MAX_SECTORS))
        return "its wall or sector count is out of range";
    for (int32_t s = 0; s < ns; s++) {
        const SectorRecord &sec = m.sectors[s];
        // A sector starting at wall 90 with 10 walls needs a wall count of at least 100.
        if (sec.first_wall < 0 || sec.wall_count < 1 || sec.first_wall + sec.wall_count > nw)
            return "a sector's walls lie outside the wall array";
        if (!tile_ok(sec.floor_tile) || !tile_ok(sec.ceiling_tile))
            return "a sector shows a picture that does not exist";
    }
    for (int32_t w = 0; w < nw; w++) {
        const WallRecord &wl = m.walls[w];
        // Minus one is allowed for the far side, meaning no neighbour, but next_point must name a
        // real wall.
        if (!in(wl.next_point, 0, nw - 1) || !in(wl.other_wall, -1, nw - 1) ||
            !in(wl.other_sector, -1, ns - 1))
            return "a wall names a wall or sector that does not exist";
        if (!tile_ok(wl.tile) || !tile_ok(wl.over_tile))
            return "a wall shows a picture that does not exist";
    }
    for (const SpriteRecord &spr : m.sprites) {
        // A free slot must carry the free mark in both status and sector; its picture is not
        // looked at.
        if (spr.status == ENG_FREE_LIST) {
            if (spr.sector != ENG_FREE_LIST)
                return "a free sprite slot lies in a sector";
            continue;
        }
        if (!in(spr.status, 0, ENG_MAX_STATUS - 1) || !in(spr.sector, 0, ns - 1))
            return "a sprite lies outside the sectors or the status lists";
        if (!tile_ok(spr.tile))
            return "a sprite shows a picture that does not exist";
    }
    return nullptr;
}

// every slot in exactly the list its record names, each list a proper chain
bool links_ok(const SpriteLinks &links, const SpriteRecord *spr, bool by_sector)
{
    // One table serves all the lists, so a slot met twice, by a loop or by sitting in two lists,
    // fails at the second visit. That also limits the whole walk to ENG_MAX_SPRITES steps.
    std::vector<uint8_t> seen(ENG_MAX_SPRITES, 0);
    int32_t visited = 0;
    // One list for each entry of the head array, which holds ENG_MAX_STATUS + 1 for sector links
    // and status links alike.
    for (int32_t list = 0; list <= ENG_MAX_STATUS; list++) {
        int32_t previous = -1;
        for (int32_t i = links.head[list]; i != -1; i = links.next[i]) {
            // The range test has to come first, since i indexes seen, spr and the links right
            // after it.
            if (!in(i, 0, ENG_MAX_SPRITES - 1) || seen[size_t(i)])
                return false;
            seen[size_t(i)] = 1;
            visited++;
            int32_t key = by_sector ? spr[i].sector : spr[i].status;
            // The back link must name the slot just left: a list 5, 9 needs prev[5] = -1 and
            // prev[9] = 5.
            if (key != list || links.prev[i] != previous)
                return false;
            previous = i;
        }
    }
    // Slots that are in no list show up only here; as none was counted twice, a full count means
    // each slot was met exactly once.
    return visited == ENG_MAX_SPRITES;
}

const char *check_tables(const SaveImage &m)
{
    int32_t nw = m.wall_count, ns = m.sector_count;
    // The counts are settled before the loops below use them as limits.
    if (!in(m.cycler_count, 0, MAX_LIGHT_CYCLERS) || !in(m.animated_count, 0, MAX_ANIMATED_WALLS) ||
        !in(m.mirror_count, 0, MAX_MIRRORS) || !in(m.cloud_count, 0, MAX_CLOUD_SKY_SECTORS) ||
        !in(m.start_spot_count, 0, MAX_START_SPOTS))
        return "a table's count is out of range";
    // Only entries below a count are checked; the rest of each table is unused.
    for (int32_t i = 0; i < m.cycler_count; i++)
        if (!in(m.cyclers[i].sector, 0, ns - 1))
            return "a light cycler names a sector that does not exist";
    for (int32_t i = 0; i < m.animated_count; i++)
        if (!in(m.animated[i].wall, 0, nw - 1))
            return "an animated wall does not exist";
    for (int32_t i = 0; i < m.mirror_count; i++)
        if (!in(m.mirror_walls[i], 0, nw - 1) || !in(m.mirror_sectors[i], 0, ns - 1))
            return "a mirror names a wall or sector that does not exist";
    for (int32_t i = 0; i < m.cloud_count; i++)
        if (!in(m.cloud_sectors[i], 0, ns - 1))
            return "a cloud sky names a sector that does not exist";
    for (int32_t i = 0; i < m.start_spot_count; i++)
        if (!in(m.start_spots[i].sector, 0, ns - 1))
            return "a start spot lies outside the sectors";
    // the ring's capacity was checked before the ring was read
    if (m.spent_capacity > 0 ? !in(m.spent_next, 0, m.spent_capacity - 1) : m.spent_next != 0)
        return "the spent-sprite queue's position is out of range";
    // Minus one stands for no camera screen.
    if (!in(m.camera_screen, -1, ENG_MAX_SPRITES - 1))
        return "the camera screen is not a sprite";
    return nullptr;
}

const char *check_players(const SaveImage &m)
{
    // There is at least one player, so the chain can't be empty and its head can't be -1.
    if (!in(m.chain_head, 0, MAX_PLAYERS - 1))
        return "the player chain is broken";
    uint8_t on_chain[MAX_PLAYERS] = {};
    int32_t count = 0;
    for (int32_t p = m.chain_head; p != -1; p = m.chain_next[p]) {
        // The range test guards the on_chain index, and the mark ends a chain that loops back on
        // itself.
        if (!in(p, 0, MAX_PLAYERS - 1) || on_chain[p])
            return "the player chain is broken";
        on_chain[p] = 1;
        count++;
        const PlayerState &ps = m.player_records[p];
        // The sprite index is tested before it is used to look up whether that slot is free.
        if (!in(ps.sprite, 0, ENG_MAX_SPRITES - 1) || m.sprites[ps.sprite].status == ENG_FREE_LIST)
            return "a player has no body";
        if (!in(ps.sector, -1, m.sector_count - 1))
            return "a player lies outside the sectors";
        if (!in(ps.weapon, 0, SCRIPT_WEAPONS - 1))
            return "a player holds a weapon that does not exist";
    }
    // Repeats were refused above, so equal counts mean the chain holds as many different players
    // as the header claims.
    if (count != m.player_count)
        return "the player chain does not hold the players of the game";
    // All records are checked, on the chain or not, because save_commit copies the whole array.
    for (const PlayerState &ps : m.player_records)
        if (!in(ps.palette, PLAYER_PALETTE_BASE, PLAYER_PALETTE_ENDING))
            return "a player's palette does not exist";
    return nullptr;
}

const char *check_references(const SaveImage &m)
{
    // A map entry is 0 for a plain number or 1 for a reference. A reference of 8 is word 2 and
    // passes; 10 is refused because it falls inside a word.
    for (int32_t w = 0; w < SCRIPT_CODE_WORDS; w++)
        if (m.code_map[w] > 1 || (m.code_map[w] && !code_offset_ok(m.code[w])))
            return "a script reference lies outside the code";
    // Zero is what save_capture writes for an entry without a usable script.
    for (int32_t v : m.actor_scripts)
        if (v != 0 && !code_offset_ok(v))
            return "an actor's script lies outside the code";
    for (int32_t i = 0; i < ENG_MAX_SPRITES; i++) {
        uint8_t bits = m.actor_map[i];
        // Only three bits have a meaning: 1 for t[1], 2 for t[4] and 4 for t[5], as save_capture
        // sets them.
        if (bits & ~7)
            return "an actor's reference map is damaged";
        const int32_t *t = m.actor_records[i].t;
        if (((bits & 1) && !code_offset_ok(t[1])) || ((bits & 2) && !code_offset_ok(t[4])) ||
            ((bits & 4) && !code_offset_ok(t[5])))
            return "an actor's script reference lies outside the code";
    }
    if (!in(m.moving_count, 0, MOVING_VALUE_SLOTS))
        return "the moving-value count is out of range";
    // Slots past the count are skipped, since save_commit sets their pointers to null whatever the
    // file holds.
    for (int32_t i = 0; i < m.moving_count; i++) {
        // save_commit adds this offset to the world's address and the game then writes through the
        // result, so a wrong one would overwrite other memory.
        if (!eng_is_movable_offset(m.moving_targets[i]))
            return "a moving value is not a height or a wall point";
        if (!in(m.moving_sectors[i], 0, m.sector_count - 1))
            return "a moving value names a sector that does not exist";
    }
    return nullptr;
}

} // namespace

// Must return null before save_commit is called with the same image.
const char *save_check_image(const SaveImage &m)
{
    if (!in(m.volume, 0, SCRIPT_VOLUMES - 1) || !in(m.level, 0, SCRIPT_LEVELS_PER_VOLUME - 1) ||
        !in(m.skill, 0, SCRIPT_SKILLS - 1) || !in(m.player_count, 1, MAX_PLAYERS))
        return "its episode, level, skill or player count is out of range";
    if (const char *why = check_world(m))
        return why;
    // The same sprite records are compared with both sets of links, once by sector and once by
    // status.
    if (!links_ok(m.sector_links, m.sprites, true) || !links_ok(m.status_links, m.sprites, false))
        return "its sprite lists are broken";
    if (const char *why = check_tables(m))
        return why;
    if (const char *why = check_players(m))
        return why;
    return check_references(m);
}
