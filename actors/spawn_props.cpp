// Spawning by tile: the invisible markers, static scenery, standing props and
// the paired hanging prop. Parent is -1 for a map sprite.
#include <cstdio>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// Sets up markers, scenery and standing props. actor_spawn_prop sends each family to a helper,
// handles two small ones itself and passes families it does not know to actor_spawn_lively_prop.
// Helpers link the sprite into the list that suits it, though a few families are left in the list
// they were created in. The table defined here is shared with the effectors: the hanging prop
// claims three slots at count and moves count on, so a slot index stays valid only if nobody
// claims without raising count.
EffectorWallOffsets effector_wall_offsets;

// props marked with a palette are meant for multiplayer games only
static bool removed_in_single_player(int16_t i)
{
    // A true result means the sprite has already been removed, so the caller must return without
    // touching or linking it.
    if (actor_single_player() && sprites[i].pal != 0) {
        actor_remove(i);
        return true;
    }
    return false;
}

static void set_size(SpriteRecord &s, uint8_t x, uint8_t y)
{
    s.size_x = x;
    s.size_y = y;
}

static void spawn_marker(int16_t i, int16_t parent, SpawnFamily family)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    switch (family) {
    case FAM_ACTIVATOR:
        s.cstat = CSTAT_INVISIBLE;
        // Tile 4 also locks its sector. The bit is or-ed in, so the lotag's own number is kept.
        if (s.tile == 4)
            sectors[s.sector].lotag = int16_t(sectors[s.sector].lotag | SECTOR_LOCKED);
        eng_relink_sprite_status(i, STAT_ACTIVATOR);
        break;
    case FAM_FLOOR_MARKER: {
        // water and underwater sectors keep their floor; the marker remembers it
        SectorRecord &sec = sectors[s.sector];
        // The old height must be saved before the floor is moved to the marker's height just
        // below.
        a.t[2] = sec.floor_z;
        if (sec.lotag != 1 && sec.lotag != 2)
            sec.floor_z = s.z;
        // The reverse of the rule for props: here a palette drops the marker in multiplayer games.
        // The floor has been set by then and stays where it was put.
        if (s.pal != 0 && !actor_single_player()) {
            actor_remove(i);
            break;
        }
        s.cstat = int16_t(s.cstat | CSTAT_INVISIBLE);
        eng_relink_sprite_status(i, STAT_STANDABLE);
        break;
    }
    case FAM_EMITTER:
        if (s.tile == 9)
            s.strength = 53;
        // Only palette 1 drops an emitter in single player; other palettes stay, and spawn_enemy
        // copies the palette from a parent of tile 9.
        if (actor_single_player() && s.pal == 1) {
            actor_remove(i);
            break;
        }
        s.cstat = CSTAT_INVISIBLE;
        eng_relink_sprite_status(i, STAT_EMITTER);
        break;
    case FAM_LOCATOR:
        s.cstat = int16_t(s.cstat | CSTAT_INVISIBLE);
        eng_relink_sprite_status(i, STAT_LOCATOR);
        break;
    case FAM_MASTER_SWITCH:
        if (s.tile == 8) {
            s.cstat = int16_t(s.cstat | CSTAT_INVISIBLE);
        } else {
            // the mover grows and shrinks these back to their placed size
            a.t[0] = s.size_x;
            // t[0] and t[1] hold width and height, and must be taken before anything resizes the
            // sprite.
            a.t[1] = s.size_y;
        }
        s.vel_y = 0;
        eng_relink_sprite_status(i, STAT_STANDABLE);
        break;
    case FAM_REMOVED_AT_ONCE:
        actor_remove(i);
        break;
    case FAM_POINT_MARKER:
        // Keeps the placed position in t[0] and t[1]; the sprite is not relinked.
        a.t[0] = s.x;
        a.t[1] = s.y;
        break;
    case FAM_HIDDEN_MARKER:
        // A marker from the map is hidden and dormant, while a spawned one becomes a tiny visible
        // effect.
        if (parent < 0) {
            s.cstat = CSTAT_INVISIBLE;
            eng_relink_sprite_status(i, STAT_DORMANT);
        } else {
            set_size(s, 1, 1);
            eng_relink_sprite_status(i, STAT_EFFECT);
        }
        break;
    case FAM_HIDDEN_NONBLOCKING:
        // Clears both bits of 0x101 and hides the sprite, leaving its other flags and its list
        // alone.
        s.cstat = int16_t((s.cstat & ~0x101) | CSTAT_INVISIBLE);
        break;
    case FAM_PARENT_COPY:
        if (parent < 0) {
            set_size(s, 0, 0);
        } else {
            set_size(s, sprites[parent].size_x, sprites[parent].size_y);
            // The parent's tile is kept in t[1] beside the copied size, so it can still be known
            // later without the parent.
            a.t[1] = sprites[parent].tile;
        }
        eng_relink_sprite_status(i, STAT_EFFECT);
        break;
    default:
        break;
    }
}

static void spawn_static(int16_t i, SpawnFamily family)
{
    SpriteRecord &s = sprites[i];
    // Tile 974 fails this test and matches neither family below, so it is linked with its flags
    // and radius untouched.
    if (family == FAM_SOLID_STATIC && s.tile != 974) {
        s.radius = 32;
        s.cstat = int16_t(s.cstat | 0x101);
    } else if (family == FAM_BLOCKING_STATIC) {
        // only the mirror and alignment bits survive
        s.cstat = int16_t((s.cstat & 0x3c) | CSTAT_BLOCK);
    } else if (family == FAM_NONBLOCKING_STATIC) {
        // The opposite of the solid case: the same two bits are taken away and the rest survive.
        s.cstat = int16_t(s.cstat & ~0x101);
    }
    eng_relink_sprite_status(i, STAT_STATIC);
}

static void spawn_standable(int16_t i)
{
    SpriteRecord &s = sprites[i];
    switch (s.tile) {
    case 160:
        s.cstat = int16_t(s.cstat | 0x101);
        s.shade = -12;
        break;
    case 921:
        s.shade = -16;
        break;
    case 2333:
        s.shade = -127;
        break;
    case 1079:
    case 1247:
        s.shade = -16;
        // A width below 9 serves as a switch: such a sprite is hidden and shrunk to nothing, while
        // 9 or more makes it solid. Both kinds get the same strength.
        if (s.size_x < 9) {
            s.cstat = CSTAT_INVISIBLE;
            set_size(s, 0, 0);
        } else {
            s.cstat = 0x101;
        }
        s.strength = int16_t(4 * object_strength);
        s.parent_sprite = i;
        break;
    case 499:
    case 502:
        s.parent_sprite = i;
        s.lotag = 1;
        s.strength = 1;
        break;
    case 563:
    case 908:
    case 910:
    case 951:
    case 978:
    case 990:
        // Of this group only tile 563 has its lotag replaced; the others keep the map's value.
        if (s.tile == 563)
            s.lotag = 1;
        s.cstat = 0x101;
        s.strength = 1;
        break;
    case 1069:
        // Overwrites whatever lotag the map gave.
        s.lotag = 9999;
        break;
    case 662:
        s.cstat = int16_t(s.cstat | CSTAT_INVISIBLE);
        break;
    case 1272: {
        int32_t angle_draw = eng_rand();
        s.angle = int16_t(angle_draw & 2047);
        set_size(s, 24, 24);
        break;
    }
    case 2380:
        set_size(s, 24, 24);
        break;
    default:
        // Tiles without a case are linked just as the map placed them.
        break;
    }
    eng_relink_sprite_status(i, STAT_STANDABLE);
}

// Thrown at the player by what spat it, or raised a little off the map's floor.
static void spawn_rising_standable(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // A parent in any other list matches neither branch, so the sprite gets only its size and its
    // list.
    if (parent >= 0 && (sprites[parent].status == STAT_PLAYER || sprites[parent].status == STAT_ACTIVE)) {
        s.shade = 32;
        if (sprites[parent].pal == 1) {
            s.z -= 3328;
        } else {
            s.pal = 2;
            s.z -= 4608;
        }
        // Aims at the player at the head of the chain, not at the nearest one. The angle is fixed
        // here and the speed falls between 17 and 48.
        const PlayerState &target = players[player_chain_head];
        s.angle = int16_t(eng_angle_of(target.x - s.x, target.y - s.y));
        int32_t speed_draw = eng_rand();
        s.vel_x = int16_t(48 - (speed_draw & 31));
        actor_move_forward(i, 0x10001);
    } else if (parent < 0) {
        // Larger z is lower, so a map sprite starts 1024 below its placed height. That height is
        // kept in t[0], and t[1] gets a start phase of 0 to 127, so neighbours need not move in
        // step.
        s.z += 1024;
        a.t[0] = s.z;
        int32_t phase_draw = eng_rand();
        a.t[1] = phase_draw & 127;
    }
    set_size(s, 24, 24);
    eng_relink_sprite_status(i, STAT_STANDABLE);
}

static void spawn_nudged_standable(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.tile == 916) {
        s.cstat = 0x101;
        // Tile 916 takes four times the object strength, while the rest of the family have
        // strength 1.
        s.strength = int16_t(4 * object_strength);
    } else {
        s.cstat = int16_t(s.cstat | 0x11);
        s.strength = 1;
    }
    // Must come before the palette is cleared, since the palette is what it tests.
    if (removed_in_single_player(i))
        return;
    s.pal = 0;
    s.parent_sprite = i;
    eng_relink_sprite_status(i, STAT_STANDABLE);
    s.vel_x = 8;
    // A single step forward along the prop's own angle, at speed 8.
    actor_move_forward(i, 0x10001);
}

static void spawn_thin_mover(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    if (parent >= 0) {
        s.angle = sprites[parent].angle;
        s.cstat = 0x92;
        set_size(s, 1, 1);
        // A negative speed moves the sprite backwards along the parent's heading. Without a parent
        // it is only linked.
        s.vel_x = -8;
        actor_move_forward(i, 0x10001);
    }
    eng_relink_sprite_status(i, STAT_STANDABLE);
}

// The hanging prop keeps its home point, its pickup point (where its pole
// stood), its home height and its pole in three slots of the effectors' table.
static void spawn_hanging_prop(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    EffectorWallOffsets &w = effector_wall_offsets;
    s.cstat = int16_t(s.cstat | 0x141);
    // The tile changes for good, so later code sees the placed number plus 2.
    s.tile = int16_t(s.tile + 2);
    s.z = sectors[s.sector].ceiling_z + 12288;

    int32_t n = w.count;
    // the effectors' own limit on the shared table
    if (n < 0 || n + 3 > EFFECTOR_WALL_SLOTS - 1) {
        char message[96];
        std::snprintf(message, sizeof(message), "\nToo many moving sectors at (%ld,%ld).\n",
                      long(s.x), long(s.y));
        game_leave(message);
    }
    // t[4] is how the prop finds its slots again. With a count of 10, slot 10 holds the home
    // point, 11 the pickup point, 12 the home height in x and the pole's index in y, and count
    // becomes 13.
    a.t[4] = n;
    w.x[n] = s.x;
    w.y[n] = s.y;
    w.x[n + 2] = s.z;
    w.y[n + 2] = -1;                    // no pole until one is found

    // Finds only poles already linked into the static list, and takes the first of tile 1221 with
    // the same hitag.
    for (int16_t j = status_links.head[STAT_STATIC]; j >= 0; j = status_links.next[j]) {
        SpriteRecord &pole = sprites[j];
        if (pole.tile != 1221 || pole.hitag != s.hitag)
            continue;
        w.y[n + 2] = j;
        // The pole's sector and position have to be read before eng_place_sprite moves it to the
        // prop; afterwards the pickup point would equal the home point.
        a.t[1] = pole.sector;
        set_size(pole, 48, 128);
        w.x[n + 1] = pole.x;
        w.y[n + 1] = pole.y;
        eng_place_sprite(j, s.x, s.y, s.z);
        pole.shade = s.shade;
        break;
    }

    // All three slots are claimed even when no pole was found. The pickup slot is then unwritten,
    // and the -1 in slot n + 2 is the sign of that.
    w.count = n + 3;
    s.parent_sprite = -1;
    s.strength = 8;
    eng_relink_sprite_status(i, STAT_STANDABLE);
}

static void spawn_setting_prop(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // Worked out before the tile changes, because tiles 621 to 625 all become 621 below and the
    // test is used again there.
    bool camera = s.tile >= 621 && s.tile <= 625;
    if (s.tile == 554 || camera) {
        s.strength = 1;
        // When cameras may not be broken the flags are cleared altogether, so nothing can hit the
        // prop.
        s.cstat = cameras_breakable ? 0x101 : 0;
    }
    if (removed_in_single_player(i))
        return;
    s.pal = 0;
    // Only cameras join the active list; other setting props stay in the list they were created
    // in.
    if (camera) {
        s.tile = 621;
        eng_relink_sprite_status(i, STAT_ACTIVE);
    }
}

void actor_spawn_prop(int16_t i, int16_t parent, SpawnFamily family)
{
    SpriteRecord &s = sprites[i];
    switch (family) {
    case FAM_ACTIVATOR: case FAM_FLOOR_MARKER: case FAM_EMITTER: case FAM_LOCATOR:
    case FAM_MASTER_SWITCH: case FAM_REMOVED_AT_ONCE: case FAM_POINT_MARKER:
    case FAM_HIDDEN_MARKER: case FAM_HIDDEN_NONBLOCKING: case FAM_PARENT_COPY:
        spawn_marker(i, parent, family);
        break;
    case FAM_SOLID_STATIC: case FAM_BLOCKING_STATIC: case FAM_NONBLOCKING_STATIC:
        spawn_static(i, family);
        break;
    case FAM_BRIGHT_PROP: case FAM_STANDABLE:
        spawn_standable(i);
        break;
    case FAM_RISING_STANDABLE:
        spawn_rising_standable(i, parent);
        break;
    case FAM_NUDGED_STANDABLE:
        spawn_nudged_standable(i);
        break;
    case FAM_THIN_MOVER:
        spawn_thin_mover(i, parent);
        break;
    case FAM_HANGING_PROP:
        spawn_hanging_prop(i);
        break;
    case FAM_SETTING_PROP:
        spawn_setting_prop(i);
        break;
    case FAM_SMALL_BLOCKER:
        // Handled here in full: the sprite becomes its own parent and is not relinked.
        s.lotag = 1;
        s.cstat = int16_t(s.cstat | 0x101);
        s.radius = 8;
        s.parent_sprite = i;
        break;
    case FAM_PALETTE_PROP:
        // The palette is cleared only on a sprite that was kept.
        if (!removed_in_single_player(i))
            s.pal = 0;
        break;
    default:
        // Families not listed above are decided there, and one unknown there too is left
        // unchanged.
        actor_spawn_lively_prop(i, parent, family);
        break;
    }
}
