// Player placement: start sprites become player bodies and start spots, and
// the transport elevators of a pair start level with each other.
#include "level/level.h"
#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// An effector with lotag 17 and a shade above 16 leads: its sector's floor and ceiling heights are
// copied to the sectors of the other lotag 17 effectors with the same hitag. Shade 17 leads, shade
// 16 only receives.
void level_link_transport_pairs()
{
    actor_walk_list(STAT_EFFECTOR, [](int16_t a) {
        if (sprites[a].lotag != 17 || sprites[a].shade <= 16)
            return;
        const SectorRecord &from = sectors[sprites[a].sector];
        actor_walk_list(STAT_EFFECTOR, [&](int16_t b) {
            if (b == a || sprites[b].lotag != 17 || sprites[b].hitag != sprites[a].hitag)
                return;
            SectorRecord &to = sectors[sprites[b].sector];
            to.floor_z = from.floor_z;
            to.ceiling_z = from.ceiling_z;
        });
    });
}

// what a player keeps across the reset of the records at level entry; the
// fields are named as in the player record so one copy serves both ways
struct CarriedState {
    // Saved and restored by hand because the player record calls it game_mouse_aiming, so
    // copy_inventory cannot handle it.
    uint8_t mouse_aiming;
    int16_t ammo[12];
    uint8_t has_weapon[12];
    int16_t armour, weapon;
    uint8_t selected_item;
    int16_t medkit_amount, steroids_amount, holo_amount, jetpack_amount, night_vision_amount,
        scuba_amount, boots_left;
};

// Serves for both saving and restoring. A new carried field must be added here as well as to
// CarriedState, or the reset loses it.
template <typename To, typename From>
static void copy_inventory(To &to, const From &from)
{
    for (int k = 0; k < 12; k++) {
        to.ammo[k] = from.ammo[k];
        to.has_weapon[k] = from.has_weapon[k];
    }
    to.armour = from.armour;
    to.weapon = from.weapon;
    to.selected_item = from.selected_item;
    to.medkit_amount = from.medkit_amount;
    to.steroids_amount = from.steroids_amount;
    to.holo_amount = from.holo_amount;
    to.jetpack_amount = from.jetpack_amount;
    to.night_vision_amount = from.night_vision_amount;
    to.scuba_amount = from.scuba_amount;
    to.boots_left = from.boots_left;
}

static void reset_records_keeping_carried()
{
    static CarriedState carried[MAX_PLAYERS];
    bool keep = demo_state != 2;
    // Inventory survives only with several players in game type 1, and not on the first level of a
    // new game, when level_entered_mark is still -1. The answer is taken once, so the restore
    // never reads inventory that was not saved in this call.
    bool keep_inventory = keep && players_in_game > 1 && game_type == 1 && level_entered_mark >= 0;
    if (keep)
        for (int p = 0; p < MAX_PLAYERS; p++) {
            carried[p].mouse_aiming = uint8_t(players[p].game_mouse_aiming);
            if (keep_inventory)
                copy_inventory(carried[p], players[p]);
        }
    // Record 0 is reset and then copied over the others, so the saving must come before this and
    // the restoring after it.
    player_reset_for_level(0);
    for (int p = 1; p < MAX_PLAYERS; p++)
        players[p] = players[0];
    if (keep)
        for (int p = 0; p < MAX_PLAYERS; p++) {
            players[p].game_mouse_aiming = carried[p].mouse_aiming;
            if (keep_inventory)
                copy_inventory(players[p], carried[p]);
        }
}

static void make_body(int16_t i, int16_t p, uint8_t flags, uint8_t &colour)
{
    SpriteRecord &s = sprites[i];
    PlayerState &pl = players[p];
    s.parent_sprite = i;
    s.shade = 0;
    s.size_x = 42;
    s.size_y = 36;
    s.cstat = 257;
    s.offset_x = 0;
    s.radius = 64;
    // Health carries over only into a next level and only if it is not 0. With last_health 40 the
    // body starts at 40; otherwise both values become the maximum.
    if ((flags & ENTRY_NEXT_LEVEL) && pl.last_health != 0) {
        s.strength = pl.last_health;
    } else {
        s.strength = int16_t(max_player_health);
        pl.last_health = int16_t(max_player_health);
    }
    // The body keeps its player's number in vel_y.
    s.vel_y = p;
    // A sprite without a palette takes the next colour, running from 9 to 16 and then back to 9.
    // One with its own palette keeps it and uses up no colour.
    if (s.pal == 0) {
        s.pal = colour;
        pl.colour = colour;
        colour = uint8_t(colour >= 16 ? 9 : colour + 1);
    } else {
        pl.colour = s.pal;
    }
    pl.sprite = i;
    pl.last_hurt_by = p;
    actors[i].hit_owner = i;
    // Previous and current positions start equal, so no movement from an old place is left over.
    pl.x = pl.prev_x = pl.bob_x = actors[i].prev_x = s.x;
    pl.y = pl.prev_y = pl.bob_y = actors[i].prev_y = s.y;
    pl.z = pl.prev_z = actors[i].prev_z = s.z;
    pl.angle = pl.prev_angle = s.angle;
    eng_find_sector(s.x, s.y, &pl.sector);
}

void level_place_players(uint8_t flags)
{
    PlayerState &p0 = players[0];
    int16_t sector = p0.sector;
    // a start point outside the map cannot hold the start sprite
    if (sector < 0 || sector >= num_sectors)
        eng_find_sector(p0.x, p0.y, &sector);
    if (sector < 0)
        game_leave("\nThe map's start point lies outside every sector.");
    // This must run before the reset, because the start point is read from record 0. The new
    // sprite joins the player list and is met by the walk below.
    actor_create(sector, p0.x, p0.y, p0.z, 1405, 0, 0, 0, p0.angle, 0, 0, 0, STAT_PLAYER);

    reset_records_keeping_carried();

    start_spots.count = 0;
    uint8_t colour = 9;
    int16_t p = player_chain_head;
    actor_walk_list(STAT_PLAYER, [&](int16_t i) {
        if (start_spots.count >= MAX_START_SPOTS)
            game_leave("\nToo many player sprites (max 16.)");
        const SpriteRecord &s = sprites[i];
        // Each player sprite is recorded as a start spot, even one that is then freed. With 2
        // players and 8 such sprites there are 8 spots, 2 bodies and 6 freed sprites.
        start_spots.spot[start_spots.count++] = StartSpot{s.x, s.y, s.z, s.angle, s.sector};
        if (p >= 0) {
            make_body(i, p, flags, colour);
            p = player_chain_next[p];
        } else {
            eng_free_sprite(i);
        }
    });
}
