// Spawning by tile: the two roads in (a child made at a parent, a map sprite
// set up in place), the preparation of map sprites, and the common set-up
// that brings script actors to life.
#include "actors/actors.h"
#include "actors/spawn_kinds.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// Brings sprites to life by tile. actor_spawn either makes a child at a parent or takes a sprite
// already on the map through prepare_map_sprite, then hands it to the set-up for its tile's
// family; common_setup is the one for script actors. That set-up decides which status list the
// sprite ends in, and so which mover runs it. actor_remove does not free the slot: it shrinks the
// sprite to nothing and moves it to the effects list, so the index a caller holds is not released
// on the spot.
void actor_remove(int16_t i)
{
    sprites[i].size_x = 0;
    sprites[i].size_y = 0;
    eng_relink_sprite_status(i, STAT_EFFECT);
}

bool actor_single_player() { return players_in_game < 2; }

static int16_t spawn_child(int16_t parent, int16_t tile)
{
    const SpriteRecord &p = sprites[parent];
    // The child starts with size 0 in the static list; the family set-up that follows has to give
    // it its real size and list.
    int16_t i = actor_create(p.sector, p.x, p.y, p.z, tile, 0, 0, 0, 0, 0, 0, parent, STAT_STATIC);
    actors[i].hit_tile = p.tile;
    return i;
}

static bool keeps_alignment(int16_t tile)
{
    // These tiles skip the early exits for wall and floor aligned sprites and go on to their
    // family set-up.
    switch (tile) {
    case 499: case 502: case 546: case 547: case 548: case 549:
    case 2566: case 4359: case 4361: case 4397: case 4502:
        return true;
    default:
        return false;
    }
}

// Returns false when the map sprite is finished here.
static bool prepare_map_sprite(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    a.hit_tile = s.tile;
    a.sleep_ticks = 0;
    a.hit_damage = -1;
    a.prev_x = s.x;
    a.prev_y = s.y;
    a.prev_z = s.z;
    a.hit_owner = i;
    s.parent_sprite = i;
    a.floor_ticks = 0;
    a.move_result = 0;
    a.temp_word = 0;
    a.drawn_tile = 0;
    a.floor_z = sectors[s.sector].floor_z;
    a.ceiling_z = sectors[s.sector].ceiling_z;
    a.seen_x = 0;
    a.seen_y = 0;
    a.stay_sector = -1;
    for (int32_t &t : a.t)
        t = 0;

    if ((s.cstat & (CSTAT_WALL_ALIGNED | CSTAT_FLOOR_ALIGNED)) && !keeps_alignment(s.tile)) {
        // An aligned sprite with shade 127 is left just as the map has it.
        if (s.shade == 127)
            return false;
        if ((s.cstat & CSTAT_WALL_ALIGNED) && actor_tile_in_fixed_set(i)) {
            bool keeps_pal = s.tile == 130 || s.tile == 170;
            // A coloured sprite of the fixed set is hidden, with its tags cleared, in single
            // player or game type 1. In other games it is shown and loses its palette. Tiles 130
            // and 170 are shown in every case and keep theirs.
            if (!keeps_pal && s.pal != 0 && (actor_single_player() || game_type == 1)) {
                s.size_x = s.size_y = 0;
                s.lotag = s.hitag = 0;
                s.cstat = 0;
            } else {
                s.cstat = int16_t(s.cstat | 0x101);
                if (!keeps_pal)
                    s.pal = 0;
            }
            return false;
        }
        // An aligned sprite with a hitag goes to the faller list, where its strength is the shared
        // object strength and not one from a script.
        if (s.hitag != 0) {
            eng_relink_sprite_status(i, STAT_FALLER);
            s.cstat = int16_t(s.cstat | 0x101);
            s.strength = int16_t(object_strength);
            return false;
        }
    }
    if (s.cstat & CSTAT_BLOCK)
        s.cstat = int16_t(s.cstat | CSTAT_HITSCAN);

    ActorHeader header;
    if (actor_script_header(s.tile, &header)) {
        s.strength = int16_t(header.strength);
        a.t[4] = header.action;
        a.t[1] = header.move;
        // A hitag set in the map wins over the script's move flags.
        if (header.move_flags != 0 && s.hitag == 0)
            s.hitag = int16_t(header.move_flags);
    } else {
        a.t[4] = a.t[1] = 0;
    }
    return true;
}

static void common_setup(int16_t i, int16_t parent)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (script_actor_header_of(s.tile) == 0)
        return;
    // For a map sprite lotag is the lowest difficulty it appears at: lotag 3 is removed at
    // difficulty 2. Children are exempt.
    if (parent < 0 && s.lotag > current_difficulty) {
        actor_remove(i);
        return;
    }
    // A child arrives with size 0, so it gets the smallest size that is not empty.
    if (s.size_x == 0 || s.size_y == 0)
        s.size_x = s.size_y = 1;
    uint8_t kind = actor_kind_table[s.tile];
    // The two low bits of the kind mark a monster. Without them the sprite is active at once, even
    // when placed by the map, and monsters_off does not touch it.
    if ((kind & 3) == 0) {
        s.radius = 40;
        s.parent_sprite = i;
        eng_relink_sprite_status(i, STAT_ACTIVE);
    } else if (monsters_off) {
        actor_remove(i);
    } else {
        actor_fall(i);
        // Remembers the starting sector for this kind; other monsters keep the -1 set by
        // prepare_map_sprite or whatever creation gave them.
        if (kind & 2)
            a.stay_sector = s.sector;
        players[my_player].enemies_total++;
        s.radius = 80;
        // A child of a tile 9 sprite takes its palette, and temp_word keeps a copy.
        if (parent >= 0 && sprites[parent].tile == 9) {
            s.pal = sprites[parent].pal;
            a.temp_word = s.pal;
        }
        // A monster made during play acts at once, while one placed by the map waits in the
        // dormant list.
        eng_relink_sprite_status(i, parent >= 0 ? STAT_ACTIVE : STAT_DORMANT);
    }
    a.sleep_ticks = 0;
    if (parent >= 0)
        s.angle = sprites[parent].angle;
}

int16_t actor_spawn(int16_t parent, int16_t what)
{
    int16_t i;
    // The sign of parent decides what the second argument is: a tile for a new child, or the
    // number of an existing map sprite.
    if (parent >= 0) {
        // a tile outside the tables cannot be drawn or looked up: the child
        // is made as an empty sprite that the effects list deletes at once
        bool valid_tile = what >= 0 && what < ENG_MAX_TILES;
        i = spawn_child(parent, valid_tile ? what : 0);
        if (!valid_tile) {
            actor_remove(i);
            return i;
        }
    } else {
        i = what;
        // False means the sprite needs no family set-up, not that it failed, so its number is
        // still returned.
        if (!prepare_map_sprite(i))
            return i;
        parent = -1;
    }

    SpawnFamily family = actor_spawn_family(sprites[i].tile);
    switch (family) {
    case FAM_COMMON:
        common_setup(i, parent);
        break;
    case FAM_ITEM:
        spawn_item(i, parent);
        break;
    case FAM_DORMANT_WITH_HEALTH:
        spawn_dormant_with_health(i, parent);
        break;
    case FAM_ENEMY:
        spawn_enemy(i, parent);
        break;
    case FAM_PLAYER_START:
        spawn_player_start(i);
        break;
    case FAM_EFFECTOR:
        actor_setup_effector(i);
        break;
    default:
        // Relies on the order of the enum: families from FAM_PLAIN_EFFECT upwards are effects, and
        // the remaining ones below it are props. A new family has to be placed on the right side.
        if (family >= FAM_PLAIN_EFFECT)
            actor_spawn_effect(i, parent, family);
        else
            actor_spawn_prop(i, parent, family);
        break;
    }
    return i;
}
