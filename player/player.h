#pragma once
// Player: the per-player record and everything that runs a player each tick.
#include <cstddef>
#include <cstdint>

constexpr int MAX_PLAYERS = 16;

// The palette in force for a player's view, kept as a small index in the
// record's four-byte slot so that saved records stay the same on every build.
enum PlayerPalette : int32_t {
    PLAYER_PALETTE_BASE = 0,
    PLAYER_PALETTE_WATER = 1,
    PLAYER_PALETTE_NIGHT_VISION = 2,
    PLAYER_PALETTE_TITLE = 3,           // the title sequence's pictures
    PLAYER_PALETTE_LOGO = 4,
    PLAYER_PALETTE_ENDING = 5,          // the end-of-episode screens
};

// One player's state. Saved games store the sixteen records whole, so every
// byte has its place, the unused ones included; health lives in the body
// sprite's strength, never here.
struct PlayerState {
    int32_t map_zoom;
    int32_t end_spot_x;                 // player 0's record only
    int32_t end_spot_y;
    int32_t spit_x[64];
    int32_t spit_y[64];
    int32_t spit_count;
    int32_t spit_ticks;
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t horizon;
    int32_t prev_horizon;
    int32_t prev_horizon_offset;
    int32_t item_bar_ticks;
    int32_t bob_x;
    int32_t bob_y;
    int32_t prev_x;
    int32_t prev_y;
    int32_t prev_z;
    int32_t bob_z;
    int32_t prev_bob_z;
    int32_t vel_x;
    int32_t vel_y;
    int32_t vel_z;
    int32_t fixture_ticks;
    int32_t floor_z;
    int32_t ceiling_z;
    int32_t level_ticks;
    int32_t visibility;
    int32_t step_phase;
    int32_t weapon_sway;
    int32_t flash_level;
    uint8_t unused_632[4];
    int32_t idle_ticks;
    int32_t game_mouse_aiming;
    int16_t angle;
    int16_t prev_angle;
    int16_t turn_velocity;
    int16_t sector;
    int16_t head_turn;
    int16_t last_health;
    int16_t weapon_variant_bits;
    int16_t ammo[12];
    int16_t attacker_sprite;
    int16_t frags;
    int16_t suicides;
    int16_t weapon;
    int16_t prev_weapon;
    int16_t tip_ticks;
    int16_t horizon_offset;
    int16_t pending_weapon;
    int16_t holo_amount;
    int16_t camera_sprite;
    int16_t wall_touch_ticks;
    int16_t weapon_hold_ticks;
    int16_t jump_counter;
    int16_t air_ticks;
    int16_t stomp_ticks;
    int16_t card_anim;
    int16_t quote_ticks;
    int16_t quote;
    int16_t card_wall;
    int16_t card_sprite;
    int16_t weapon_anim;
    int16_t key_cards;
    int16_t weapon_draw_lift;
    int16_t medkit_amount;
    int16_t clinging_actor;
    int16_t held_by_sprite;
    int16_t sprite;
    int16_t first_sky_sector;           // player 0's record only
    int16_t third_person;
    int16_t weapon_glow_phase;
    int16_t level_end_ticks;
    int16_t turn_around;
    int16_t cheat_entry;
    int16_t double_sprite;
    int16_t drown_damage;
    int16_t kick_ticks;
    int16_t night_vision_amount;
    int16_t stomp_target;
    int16_t exit_countdown;
    int16_t exit_sound;
    int16_t weapon_pickups[16];
    int16_t weapon_pickup_count;
    int16_t action_latch;
    int16_t screen_tilt;
    int16_t death_angle;
    int16_t weapon_swap_ticks;
    int16_t scuba_amount;
    int16_t jetpack_amount;
    int16_t steroids_amount;
    int16_t armour;
    int16_t holo_sprite;
    int16_t bob_phase;
    int16_t weapon_switch;
    int16_t last_hurt_by;
    int16_t transport_ticks;
    int16_t weapon_swap_target;
    int16_t footprint_shade;
    int16_t boots_left;
    int32_t scream_voice;
    uint8_t game_mode;                  // GameModeBits
    uint8_t on_transporter;
    uint8_t footprint_count;
    uint8_t bomb_live;
    uint8_t jump_held;
    uint8_t fire_release;
    uint8_t standing_on_floor;
    uint8_t unused_839[32];
    uint8_t selected_item;
    uint8_t secret_exit;
    uint8_t jetpack_on;
    uint8_t on_sprite_floor;
    uint8_t unused_875;                 // cleared at level entry
    uint8_t scuba_on;
    uint8_t footprint_pal;
    uint8_t night_vision_on;
    uint8_t holstered;
    uint8_t fall_ticks;
    uint8_t has_weapon[12];
    uint8_t item_refresh;
    uint8_t pad_894[2];
    int32_t palette;                    // PlayerPalette; rebuilt after a load
    uint8_t open_latch;
    uint8_t idle_phase;
    uint8_t footstep_latch;
    uint8_t colour;
    uint8_t hard_landing;
    uint8_t secrets_total;
    uint8_t secrets_found;
    uint8_t flash_r;
    uint8_t flash_g;
    uint8_t flash_b;
    uint8_t enemies_total;
    uint8_t enemies_killed;
    uint8_t recentre_ticks;
    uint8_t pad_913[3];
};

extern PlayerState players[MAX_PLAYERS];

// palette.cpp: the 768 bytes behind a record's palette index
const uint8_t *player_palette_colours(int32_t palette);

// per-tick player routine, action keys, player operations, computer players
struct PlayerInput;
void player_handle_action_bits(int16_t player);
void player_process_tick(int16_t player);
void player_kill(int16_t player);

// computer players (bot.cpp): kept between calls, never reset or saved
struct BotState {
    int32_t target_player;
    int32_t goal_x, goal_y;             // walked to while the target is out of sight
    int32_t goal_sprite;                // the pickup walked to, -1 none
    int32_t goal_sector;                // first sector on the way to the target, -1 none
    int32_t goal_wall;                  // the wall into it, -1 none
    int32_t stuck_count;                // trial moves blocked in a row
};
extern BotState bot_states[MAX_PLAYERS];
extern const int32_t bot_range_table[12][12];
extern uint32_t bot_random_seed;        // the computer players' own generator
int32_t bot_random();                   // 0..32767
void bot_build_input(int16_t player, PlayerInput *input);
int32_t bot_pickup_value(int16_t player, int16_t tile);    // 0: not wanted

// player operations, fire and resets as the script calls them
void player_add_ammo(int16_t weapon, int16_t player, int32_t amount);
void player_add_weapon(int16_t player, int16_t weapon);
void player_wack(int16_t player);
void player_toss_weapon(int16_t player);
void player_update_palette(int16_t player);
void player_place_at_spawn(int16_t player);
void player_reset_item_amounts(int16_t player);
void player_reset_weapon_state(int16_t player);
void player_pick_active_item(int16_t player);
void player_pick_next_weapon(int16_t player);
void player_armour_absorb(int16_t player);

// weapon fire and auto-aim (shoot.cpp, aim.cpp)
void game_shoot(int16_t sprite, int16_t tile);
// the sprite a shooter aims at within the cone (angle units each side), -1 none
int16_t game_find_aim_target(int16_t shooter, int32_t cone);
// up to n bubbles (under water) or smoke puffs along a long line
void game_shot_trail(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                     int32_t n);
// 2-D distances to what a level ray meets
int32_t game_ray_distance_sprite(int16_t sprite);
// also the sprite met (-1 none); 1 << 30 for an enemy whose ray meets a masked wall
int32_t game_ray_distance_sprite_hit(int16_t sprite, int16_t *hit);
int32_t game_ray_distance_player(int16_t player, int16_t *hit_wall);

// The values one tick of a player works with; sec is always a valid sector.
struct PlayerTick {
    uint32_t bits;                      // the tick's action bits
    int16_t sec;
    int32_t kind;                       // 1 water surface, 2 underwater
    bool shrunk;
    int32_t probe_ceiling, ceiling_owner;
    int32_t probe_floor, floor_owner;
    int32_t gap;                        // |z - floor_z|
};
// movement and view of a living player (move.cpp); false when the player was
// killed and the tick ends
bool player_move(int16_t player, PlayerTick &t);
// rules for the next level: after the end-of-level counter (A) and after the
// exit countdown (B)
void player_next_level_after_end(int16_t player);
void player_next_level_after_exit();

// item timers and the weapon steps, as the player routine calls them
int32_t player_tick_counters(PlayerState *player);   // 1 while the idle gesture runs
void player_weapon_start_and_step(int16_t player, uint32_t bits);

// ---------------------------------------------------------------------------
// player resets and sky set-up (resets.cpp), as level entry calls them

void player_reset_for_level(int16_t player);
// flags: the level-entry flags; a next-level entry on one machine keeps weapons and items
void player_reset_at_level_entry(int16_t player, uint8_t flags);
void level_setup_sky(int16_t picture);
