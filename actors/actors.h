#pragma once
// Actors: the game's record beside each sprite, the status lists and their
// movers, spawning, Sector Effectors and actor physics.
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

// What each status list holds; the per-tick driver runs their movers.
enum StatusList : int16_t {
    STAT_STATIC = 0,                    // no mover
    STAT_ACTIVE = 1,
    STAT_DORMANT = 2,
    STAT_EFFECTOR = 3,
    STAT_PROJECTILE = 4,
    STAT_EFFECT = 5,                    // also sprites being removed
    STAT_STANDABLE = 6,
    STAT_LOCATOR = 7,
    STAT_ACTIVATOR = 8,
    STAT_TRANSPORTER = 9,
    STAT_PLAYER = 10,
    STAT_EMITTER = 11,
    STAT_FALLER = 12,
    STAT_PLAYER_DOUBLE = 13,
    STAT_ROOM_OVER_ROOM = 15,           // no mover
};

// The game's record beside each sprite. Saved games store the array whole,
// with the script addresses in t as word indices into the code.
struct ActorExtraRecord {
    uint8_t floor_ticks;
    uint8_t unused_1;
    int16_t hit_tile;
    int16_t hit_angle;
    int16_t hit_damage;                 // -1: no hit pending, whatever hit_tile says
    int16_t hit_owner;
    int16_t move_result;
    int16_t temp_word;
    int16_t stay_sector;
    int16_t drawn_tile;
    int16_t sleep_ticks;
    int32_t floor_z;
    int32_t ceiling_z;
    int32_t seen_x;
    int32_t seen_y;
    int32_t prev_x;
    int32_t prev_y;
    int32_t prev_z;
    int32_t t[6];
};

extern ActorExtraRecord actors[ENG_MAX_SPRITES];

// The removal test at the head of each mover: a sprite meant to disappear gets
// size_x 0 and list 5. Only lists 1 and 5 remove by size, lists 4 and 6 only
// when the sprite has left the world, the others never.
bool actor_is_spent(int16_t sprite, int16_t status);

// Calls visit(sprite) for every sprite of a status list. The successor is read
// before the visit, so the visited sprite may be freed or moved to another
// list; a sprite added to the walked list during the walk is not visited, and
// one the visit frees or moves away is skipped, even the saved successor.
struct ActorWalk {
    enum : uint8_t { OUTSIDE, PENDING, VISITED };
    int16_t status;
    uint8_t state[ENG_MAX_SPRITES];
    explicit ActorWalk(int16_t status);
    int16_t first();
    // the sprite to visit after i, whose successor was next before the visit
    int16_t after(int16_t i, int16_t next);
};

template <typename Visit>
void actor_walk_list(int16_t status, Visit visit)
{
    ActorWalk walk(status);
    for (int16_t i = walk.first(); i >= 0;) {
        int16_t next = status_links.next[i];
        walk.state[i] = ActorWalk::VISITED;
        visit(i);
        i = walk.after(i, next);
    }
}

// spent-sprite queue: bounds how many leftovers stay in the world
constexpr int SPENT_QUEUE_SIZE = 1024;
extern int16_t spent_queue[SPENT_QUEUE_SIZE];
extern int16_t spent_queue_next;
void actor_queue_spent(int16_t sprite);
void actor_reset_spent_queue();

// the world movers, in the order the per-tick driver runs them
void actor_tick_player_dummies();
void actor_tick_sleepers();
void actor_tick_projectiles();
void actor_tick_transporters();
void actor_tick_player_bodies();
void actor_tick_fallers();
void actor_tick_misc();
void actor_tick_active();
void sector_tick_effectors();
void actor_tick_props();
void actor_tick_sound_emitters();
void sector_tick_shade_cycles();

// ---------------------------------------------------------------------------
// creation and spawning (create.cpp, spawn.cpp, spawn_index.cpp, spawn_kinds.cpp)

struct ActorHeader;
// the tile's script header, all zero (and false) when it has none
bool actor_script_header(int32_t tile, ActorHeader *header);

// A new sprite with every field set and its actor record reset; all slots
// taken is fatal. Only the low byte of status counts, as a signed value.
int16_t actor_create(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile, int8_t shade,
                     uint8_t size_x, uint8_t size_y, int16_t angle, int16_t vel_x, int16_t vel_z,
                     int16_t parent_sprite, int16_t status);
// first locator (list 7) of the lotag, in that sector unless sector is -1; -1 none
int16_t sector_find_locator(int16_t lotag, int16_t sector);

// parent >= 0: a child of tile `what` made at the parent; parent < 0: map
// sprite `what` set up in place. Returns the sprite set up.
int16_t actor_spawn(int16_t parent, int16_t what);

// The set-up family of each tile with set-up of its own; every other tile
// takes the common set-up of script actors.
enum SpawnFamily : uint8_t {
    FAM_COMMON,
    // set up in spawn_kinds.cpp
    FAM_ITEM, FAM_DORMANT_WITH_HEALTH, FAM_ENEMY, FAM_PLAYER_START,
    // Sector Effectors (actor_setup_effector)
    FAM_EFFECTOR,
    // markers, statics and props (actor_spawn_prop)
    FAM_ACTIVATOR, FAM_FLOOR_MARKER, FAM_EMITTER, FAM_LOCATOR, FAM_MASTER_SWITCH,
    FAM_REMOVED_AT_ONCE, FAM_BRIGHT_PROP, FAM_BLOCKING_STATIC, FAM_SOLID_STATIC,
    FAM_STANDABLE, FAM_NUDGED_STANDABLE, FAM_SETTING_PROP, FAM_NONBLOCKING_STATIC,
    FAM_SMALL_BLOCKER, FAM_DORMANT_PROP_SPEED, FAM_RISING_STANDABLE, FAM_FALLING_PROP,
    FAM_ACTIVE_PROP, FAM_BRIGHT_DORMANT_PROP, FAM_POINT_MARKER, FAM_HANGING_PROP,
    FAM_THIN_MOVER, FAM_DORMANT_BLOCKER, FAM_COLUMN, FAM_HIDDEN_MARKER, FAM_PARENT_COPY,
    FAM_ACTIVE_BLOCKER, FAM_HIDDEN_NONBLOCKING, FAM_PALETTE_PROP,
    // effects, debris and decals (actor_spawn_effect)
    FAM_PLAIN_EFFECT, FAM_FOOTPRINT, FAM_RISING_EFFECT, FAM_PIECES, FAM_FLOOR_DECAL,
    FAM_BRIGHT_IMPACT, FAM_EFFECT_ABOVE_FLOOR, FAM_SURFACE_EFFECT, FAM_PLAYER_DOUBLE,
    FAM_RAISED_EFFECT, FAM_TOSSED_PIECE, FAM_POOL, FAM_EJECTED_PIECE, FAM_WALL_MARK,
    FAM_COUNT
};
SpawnFamily actor_spawn_family(int32_t tile);   // FAM_COMMON outside 0..9215

// sprite i of a removed kind: size 0 and the effects list, which deletes it
void actor_remove(int16_t i);
// single player means fewer than two players in the game
bool actor_single_player();

// the families of the other set-up files; parent is -1 for a map sprite
void actor_setup_effector(int16_t i);
void actor_spawn_prop(int16_t i, int16_t parent, SpawnFamily family);
void actor_spawn_effect(int16_t i, int16_t parent, SpawnFamily family);

// ---------------------------------------------------------------------------
// tile classes and wake sounds (tile_classes.cpp); any tile number is safe

int32_t actor_is_enemy(int16_t sprite);          // built-in enemy tile or a useractor kind
int32_t actor_tile_is_enemy(int32_t tile);
int32_t actor_is_usable_item(int16_t sprite);
int32_t actor_tile_in_fixed_set(int16_t sprite); // decorations spawning and effectors leave alone
void actor_type_sound(int16_t sprite);           // the tile's wake sound, none when dead

// ---------------------------------------------------------------------------
// movement after the script, heights, damage and debris, as the interpreter
// calls them

void actor_move_by_flags();                      // the current actor of the script run
int16_t actor_find_seek_point(int16_t actor, int16_t from, int32_t *x, int32_t *y);  // sector, -1 none
int32_t actor_evade_projectile(int16_t sprite);
void actor_get_floor_ceiling(int16_t sprite);    // the record's floor_z and ceiling_z
int32_t sector_ceiling_in_space(int16_t sector);
int32_t sector_floor_in_space(int16_t sector);
void actor_radius_damage(int16_t sprite, int32_t reach, int32_t d1, int32_t d2, int32_t d3,
                         int32_t d4);
int16_t actor_take_hit(int16_t sprite);          // tile of the hit taken, -1 none
int32_t actor_check_squished(int16_t sprite, int16_t player);
void actor_spawn_guts(int16_t sprite, int16_t tile, int32_t count, int16_t player);
void actor_spawn_money(int16_t sprite, int32_t count);
void actor_spawn_mail(int16_t sprite, int32_t count);
void actor_spawn_paper(int16_t sprite, int32_t count);
void actor_spawn_glass_around_sprite(int16_t sprite, int32_t count);

// steering: the angle of the longest free ray of n around the sprite
int32_t actor_farthest_free_angle(int16_t sprite, int32_t steps);

// ---------------------------------------------------------------------------
// movement (move_clip.cpp, move_flags.cpp, move_steer.cpp, move_walk.cpp,
// mover_active.cpp, mover_active_kinds.cpp)

// The clipped move by (dx, dy, dz): free for effects and tiny enemies, else
// the engine's sliding move at half the step, enemies held out of places they
// may not go, and the vertical step kept between the record's floor and
// ceiling. 0 free, HIT_SECTOR + sector held back, HIT_WALL + wall, HIT_SPRITE
// + sprite; test classes with & HIT_KIND_MASK, the value is negative as int16.
int16_t actor_move_with_collision(int16_t sprite, int32_t dx, int32_t dy, int32_t dz, int32_t clip_mask);
// The sector the last clipped move reached, -1 when its end lies outside
// every sector; the sprite then keeps its old sector.
extern int16_t actor_move_sector;
// along the sprite's angle by vel_x and vel_z; 1 when nothing was hit
int32_t actor_move_forward(int16_t sprite, int32_t clip_mask);
// One tick of gravity for spawning and the movers (the script's fall has
// rules of its own). A sprite that reaches its floor lands in the same tick.
void actor_fall(int16_t sprite);

// the current actor's move record (t1), all zero for none
struct MoveRecord;
MoveRecord actor_move_record(int16_t sprite);
void actor_steer(int32_t flags);                 // the current actor of the script run

// The frame of every mover after reading the successor: false when the
// sprite was removed by its list's removal test, else its position is saved
// as prev_x, prev_y, prev_z before anything moves it.
bool actor_begin_tick(int16_t sprite);
// the frame of the movers whose only removal test is a sprite outside the map
bool actor_begin_tick_in_map(int16_t sprite);
// the script path of the active list, with the monster cheat
void actor_run_script_path(int16_t sprite);
// one burst piece around the spawner, into the effects list
void actor_spawn_scrap(int16_t spawner);

// small kinds of the active list; the bool ones return true to run the script
void actor_tick_shootable_target(int16_t sprite);
bool actor_tick_respawn_countdown(int16_t sprite);
bool actor_tick_launched_rocket(int16_t sprite);
bool actor_tick_scurrier(int16_t sprite);
bool actor_tick_rolling_ball(int16_t sprite);
bool actor_tick_burst_shell(int16_t sprite);
void actor_tick_height_column(int16_t sprite);
void actor_tick_sweeping_camera(int16_t sprite);
// larger kinds of the active list, each with a mover of its own
void actor_tick_clinger(int16_t sprite);
void actor_tick_path_drone(int16_t sprite);
void actor_tick_charge(int16_t sprite);
void actor_tick_shock_core(int16_t sprite);

// ---------------------------------------------------------------------------
// hits and radius damage (hit_damage.cpp)

// the player looks through its own eyes again, at the spot it left
void actor_player_leave_camera(int16_t player);
// glass shards: along a wall (wall -1: around the sprite), in random colours,
// and along every wall of a sector under its ceiling
void actor_spawn_glass_along_wall(int16_t sprite, int16_t wall, int32_t count);
void actor_spawn_colored_glass(int16_t sprite, int16_t wall, int32_t count);
void actor_spawn_glass_sector_walls(int16_t sprite, int16_t sector, int32_t count);

// ---------------------------------------------------------------------------
// markers, statics and props (spawn_props.cpp, spawn_props_actors.cpp)

// Per-wall offsets of moving sectors from their effector, and the three slots
// of each hanging prop (home point, pickup point, home height and pole). The
// count starts at 0 each level and only grows; saved games keep it all.
constexpr int EFFECTOR_WALL_SLOTS = 2048;
struct EffectorWallOffsets {
    int32_t x[EFFECTOR_WALL_SLOTS];
    int32_t y[EFFECTOR_WALL_SLOTS];
    int32_t count;
};
extern EffectorWallOffsets effector_wall_offsets;

// the props that end in the dormant or active list, and the columns
void actor_spawn_lively_prop(int16_t i, int16_t parent, SpawnFamily family);

// ---------------------------------------------------------------------------
// projectiles (projectile.cpp, projectile_kinds.cpp)

// reflects the sprite's velocity off its sector's sloped ceiling or floor,
// whichever half of the sector it is in
void actor_bounce_off_slope(int16_t sprite);
// the tongue that reaches out from its owner and draws itself anew each tick
void actor_tick_tongue(int16_t sprite);
// a puff where the projectile was, which goes
void actor_projectile_poof(int16_t sprite);

// ---------------------------------------------------------------------------
// debris (debris.cpp): money, mail, paper, gibs and glass, into the effects list

// gibs from one point, faster than actor_spawn_guts throws them
void actor_spawn_guts_spray(int16_t sprite, int16_t tile, int32_t count, int16_t player);

// ---------------------------------------------------------------------------
// effects (effects.cpp, effects_pieces.cpp)

// one tick of a falling or resting piece: money, pools, gibs, scrap, glass, casings
void actor_tick_effect_piece(int16_t sprite);

// ---------------------------------------------------------------------------
// Sector Effectors (effector_setup.cpp, effector_runner.cpp, effector_travel.cpp,
// effector_heights.cpp)

// pushes the conveyors give the local player this tick, rebuilt every pass
extern int32_t conveyor_push_x, conveyor_push_y;
// the walls of the sprite's sector, both sides of each shared point, with
// render interpolation
void interp_add_sector_walls(int16_t sprite);
// the effector along its angle by vel_x, its sector's wall points rebuilt
// from the stored offsets turned by its t[2]
void sector_effector_move_walls(int16_t effector);
// the first blast sprite (tile 1890, list 5) in the sector, -1 none
int16_t sector_find_blast_sprite(int16_t sector);
// An explosion of the group starts its effectors: opening ceilings (13) and
// step-wise movers (18) that are idle, shade steppers (8) and delayed
// drops (21). Blast chains call this with the exploding sprite's hitag.
void sector_start_blast_effectors(int16_t hitag);
