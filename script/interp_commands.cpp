// The script's commands at run time. Numbers that come from the script or
// from sprite fields and then index a table (weapons, players, sounds,
// quotes, tiles) are checked first; out of range does nothing.
#include <cstdio>

#include "actors/actors.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Carries out one script command for each call of script_command: it looks up the operand count,
// reads the operands, then acts. The target is held in globals, current_actor for the sprite and
// its record and current_player for the player concerned. Commands share the record's t words,
// where 0 is the counter, 1 the move, 2 and 3 the action's progress, 4 the action and 5 the AI. A
// command can end the run by setting kill_state, in which case the script position is not moved
// on.
constexpr int16_t TILE_PLAYER_BODY = 1405;
constexpr int16_t TILE_DOUBLE_HEALTH = 100;
constexpr int16_t TILE_ACTIVATOR = 2;

// operand words of a command; -1: not a command
int command_operands(int op)
{
    // Must agree with how many words the script holds for the command and how many the switch
    // below uses; a wrong count would make the next instruction start in the middle of operands.
    switch (op) {
    case OP_FALL: case OP_RESETACTIONCOUNT: case OP_PSTOMP: case OP_RESETPLAYER:
    case OP_RESETCOUNT: case OP_WACKPLAYER: case OP_OPERATE: case OP_RESPAWNHITAG: case OP_TIP:
    case OP_GETLASTPAL: case OP_PKICK: case OP_MIKESND: case OP_TOSSWEAPON: case OP_NULLOP:
        return 0;
    case OP_STRENGTH: case OP_SHOOT: case OP_ADDPHEALTH: case OP_SPAWN: case OP_CSTAT:
    case OP_COUNT: case OP_DEBUG: case OP_ENDOFGAME: case OP_SPRITEPAL: case OP_CACTOR:
    case OP_QUOTE: case OP_MONEY: case OP_ADDKILLS: case OP_ADDSTRENGTH: case OP_CSTATOR:
    case OP_MAIL: case OP_PAPER: case OP_SLEEPTIME: case OP_CLIPDIST: case OP_SOUND:
    case OP_SOUNDONCE: case OP_STOPSOUND: case OP_GLOBALSOUND: case OP_LOTSOFGLASS:
    case OP_ACTION: case OP_AI:
        return 1;
    case OP_ADDAMMO: case OP_ADDWEAPON: case OP_SIZETO: case OP_DEBRIS: case OP_ADDINVENTORY:
    case OP_GUTS: case OP_SIZEAT: case OP_MOVE:
        return 2;
    case OP_PALFROM:
        return 4;
    case OP_HITRADIUS:
        return 5;
    }
    return -1;
}

bool valid_sprite(int32_t i) { return i >= 0 && i < ENG_MAX_SPRITES; }
bool valid_tile(int32_t t) { return t >= 0 && t < ENG_MAX_TILES; }
bool valid_sound(int32_t n) { return n >= 0 && n < SCRIPT_SOUNDS; }
bool valid_player(int32_t n) { return n >= 0 && n < MAX_PLAYERS; }
bool valid_weapon(int32_t w) { return w >= 0 && w < SCRIPT_WEAPONS; }
bool in_world(int32_t sector) { return sector >= 0 && sector < ENG_MAX_SECTORS; }

// Takes 64 bits so that callers can subtract two 32-bit numbers without overflow.
int32_t sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// These look up the globals on every call and do no range check, so both numbers must be valid
// before a command runs.
SpriteRecord &actor() { return sprites[current_actor]; }
ActorExtraRecord &record() { return actors[current_actor]; }
PlayerState &player() { return players[current_player]; }

void random_angle_when_asked()
{
    // MOVE and AI store their move flags in hitag, so the script chooses here whether the actor
    // turns to a random direction.
    if (actor().hitag & 8) {
        int32_t draw = eng_rand();
        actor().angle = int16_t(draw & 2047);
    }
}

void set_ai(int32_t ai)
{
    AiRecord rec{};
    // Zero is a valid AI meaning none and leaves the record empty. For a bad reference the fault
    // is reported and the record cleared again, as a failed read may have filled part of it; the
    // actor is then left with no action and no move.
    if (ai != 0 && !(script_run_reference_ok(ai, SCRIPT_AI_WORDS) && script_read_ai(ai, &rec))) {
        script_run_fault(SCRIPT_FAULT_REFERENCE, ai);
        rec = AiRecord{};
    }
    int32_t *t = record().t;
    t[5] = ai;
    t[4] = rec.action;
    t[1] = rec.move;
    actor().hitag = int16_t(rec.move_flags);
    // The counter and both action words restart together with the new action.
    t[3] = t[2] = t[0] = 0;
    random_angle_when_asked();
}

void size_to(int32_t x, int32_t y)
{
    SpriteRecord &s = actor();
    const ActorExtraRecord &a = record();
    // One unit per call: from 30 with a target of 42 the size becomes 31, so the script has to
    // repeat the command to get there.
    s.size_x = uint8_t(s.size_x + sign((int64_t(x) - s.size_x) * 2));
    int64_t height = valid_tile(s.tile) ? tile_size_y[s.tile] : 0;
    // Stops growth once the picture would fill the gap between floor and ceiling: size 40 with a
    // 56-pixel tile takes 40 * 64 * 4 = 10240. Shrinking is still allowed, and a player's body
    // below 36 may grow regardless.
    bool no_room = (s.tile != TILE_PLAYER_BODY || s.size_y >= 36) && y >= s.size_y &&
                   int64_t(s.size_y) * (height + 8) * 4 >= int64_t(a.floor_z) - a.ceiling_z;
    if (!no_room && y != s.size_y)
        s.size_y = uint8_t(s.size_y + sign(int64_t(y) - s.size_y));
}

void fall()
{
    int16_t i = current_actor;
    SpriteRecord &s = actor();
    ActorExtraRecord &a = record();
    s.offset_x = s.offset_y = 0;
    const SectorRecord &sector = sectors[s.sector];
    int32_t g = gravity;
    // No gravity over a floor open to space, and a sixth under a ceiling open to space or in a
    // sector with lotag 2.
    if (sector_floor_in_space(s.sector))
        g = 0;
    else if (sector_ceiling_in_space(s.sector) || sector.lotag == 2)
        g = gravity / 6;
    // The floor search is repeated on every seventh call only; on a slope the height changes with
    // position, so there it runs each time.
    if (a.floor_ticks == 0 || (sector.floor_flags & SURF_SLOPED)) {
        actor_get_floor_ceiling(i);
        a.floor_ticks = 6;
    } else {
        a.floor_ticks--;
    }
    // Resting height is 256 above the floor, z growing downwards. The step is taken before the
    // speed is capped, so one move can exceed 6144 by one gravity step.
    if (s.z < a.floor_z - 256) {
        s.vel_z = int16_t(s.vel_z + g);
        s.z += s.vel_z;
        if (s.vel_z > 6144)
            s.vel_z = 6144;
        return;
    }
    s.z = a.floor_z - 256;
    if (actor_is_enemy(i) || (s.tile == TILE_PLAYER_BODY && s.parent_sprite >= 0)) {
        // A fall faster than 3084 kills a body with 1 strength or less, by leaving a hit for later
        // processing. The spared ones get no guts or sound, but the hit is still recorded.
        if (s.vel_z > 3084 && s.strength <= 1) {
            bool spared = s.pal == 1 || s.tile == 1880 || (s.tile == TILE_PLAYER_BODY && s.strength > 0);
            if (!spared) {
                actor_spawn_guts(i, 2286, 15, current_player);
                sound_play_from_sprite(69, i);
                actor_spawn(i, 1226);
            }
            a.hit_tile = 2595;
            a.hit_damage = 1;
            s.vel_z = 0;
        } else if (s.vel_z > 2048 && sector.lotag != 1) {
            int16_t pushed = s.sector;
            // A heavy landing that is survived pushes the actor clear of walls, which may carry it
            // into another sector; its sprite then has to be moved to that sector's list.
            eng_push_out(&s.x, &s.y, s.z, &pushed, 128, 1024, 1024, CLIP_MOVE);
            if (pushed != s.sector && in_world(pushed))
                eng_relink_sprite_sector(i, pushed);
            sound_play_from_sprite(158, i);
        }
    }
    // Read again through s.sector, because the push above may have changed it and the earlier
    // reference still means the old sector.
    if (sectors[s.sector].lotag == 1) {
        if (s.tile != 1820 && s.tile != 1880 && s.tile != 1920)
            s.z += 6144;
    } else {
        s.vel_z = 0;
    }
}

void add_health(int32_t n)
{
    PlayerState &p = player();
    if (p.camera_sprite >= 0)
        actor_player_leave_camera(current_player);   // back from a camera view before health changes
    if (!valid_sprite(p.sprite))
        return;
    SpriteRecord &body = sprites[p.sprite];
    int32_t h = body.strength;
    // An ordinary item gives nothing to someone above the maximum and stops at it; the special
    // tile may go up to twice the maximum. In both cases health of 0 is not raised, so the dead
    // stay dead.
    if (actor().tile != TILE_DOUBLE_HEALTH) {
        if (h > max_player_health && n > 0)
            return;
        if (h > 0)
            h += n;
        if (h > max_player_health && n > 0)
            h = max_player_health;
    } else {
        if (h > 0)
            h += n;
        if (h > 2 * max_player_health)
            h = 2 * max_player_health;
    }
    if (h < 0)
        h = 0;
    // With the cheat on, health does not change in either direction.
    if (cheat_invulnerable)
        return;
    if (n > 0) {
        int32_t quarter = max_player_health / 4;
        // Plays only on crossing a quarter of the maximum upwards: with 100, going from 20 to 30
        // passes 25, while 30 to 40 does not.
        if (h - n < quarter && h >= quarter)
            sound_play_from_sprite(229, p.sprite);
        p.last_health = int16_t(h);
    }
    body.strength = int16_t(h);
}

void switch_from_bare_hands(PlayerState &p, int32_t w)
{
    // Switches only from weapon 0, so someone already holding another weapon keeps it in hand.
    if (p.weapon == 0 && p.has_weapon[w])
        player_add_weapon(current_player, int16_t(w));
}

void add_ammo(int32_t w, int32_t amount)
{
    PlayerState &p = player();
    if (!valid_weapon(w))
        return;
    // With full ammo the script is stopped, so the commands that follow this one do not run.
    if (p.ammo[w] >= max_ammo_table[w]) {
        kill_state = SCRIPT_STOP;
        return;
    }
    player_add_ammo(int16_t(w), current_player, amount);
    switch_from_bare_hands(p, w);
}

void add_weapon(int32_t w, int32_t amount)
{
    PlayerState &p = player();
    if (!valid_weapon(w))
        return;
    // A weapon not yet owned is given even if its ammo is full; for one already owned, full ammo
    // refuses it as in add_ammo.
    if (!p.has_weapon[w]) {
        player_add_weapon(current_player, int16_t(w));
    } else if (p.ammo[w] >= max_ammo_table[w]) {
        kill_state = SCRIPT_STOP;
        return;
    }
    player_add_ammo(int16_t(w), current_player, amount);
    switch_from_bare_hands(p, w);
}

void add_inventory(int32_t kind, int32_t amount)
{
    PlayerState &p = player();
    int16_t a = int16_t(amount);
    switch (kind) {
    // The items replace the old amount and become the selected item; armour is the exception and
    // adds up to the maximum health.
    case 0: p.steroids_amount = a; p.selected_item = 2; break;
    case 1:
        p.armour = int16_t(p.armour + amount);
        if (p.armour > max_player_health)
            p.armour = int16_t(max_player_health);
        break;
    case 2: p.scuba_amount = a; p.selected_item = 6; break;
    case 3: p.holo_amount = a; p.selected_item = 3; break;
    case 4: p.jetpack_amount = a; p.selected_item = 4; break;
    case 6:
        // Cards are separate bits chosen by the pickup's palette, so holding those of palettes 0
        // and 23 gives 1 + 4 = 5.
        switch (actor().pal) {
        case 0: p.key_cards |= 1; break;
        case 21: p.key_cards |= 2; break;
        case 23: p.key_cards |= 4; break;
        }
        break;
    case 7: p.night_vision_amount = a; p.selected_item = 5; break;
    case 9: p.medkit_amount = a; p.selected_item = 1; break;
    case 10: p.boots_left = a; p.selected_item = 7; break;
    }
}

void kick()
{
    const SpriteRecord &s = actor();
    // With several players and a player's body as the actor, the nearest other player does the
    // kicking. A kick already running is not restarted.
    if (players_in_game > 1 && s.tile == TILE_PLAYER_BODY) {
        int32_t distance;
        int16_t q = game_find_nearest_other_player(current_player, &distance);
        if (valid_player(q) && players[q].kick_ticks == 0)
            players[q].kick_ticks = 14;
    } else if (s.tile != TILE_PLAYER_BODY && player().kick_ticks == 0) {
        player().kick_ticks = 14;
    }
}

void stomp()
{
    const SpriteRecord &s = actor();
    PlayerState &p = player();
    if (p.stomp_ticks != 0 || !valid_sprite(p.sprite))
        return;
    const SpriteRecord &body = sprites[p.sprite];
    // A shrunken player cannot stomp, and the actor has to be in sight.
    if (body.size_x < 40 ||
        !eng_line_of_sight(s.x, s.y, s.z - 1024, s.sector, p.x, p.y, p.z + 4096, body.sector))
        return;
    p.stomp_ticks = 1;
    // A weapon change already under way is left as it is.
    if (p.weapon_switch == 0)
        p.weapon_switch = -1;
    // Remembers which actor is under the foot while stomp_ticks runs.
    p.stomp_target = current_actor;
}

void reset_player_in_match(PlayerState &p)
{
    SpriteRecord &s = actor();
    ActorExtraRecord &a = record();
    // Has to come first: the position it sets is copied below into the previous positions of
    // player and actor, so no movement from the place of death is left over.
    player_place_at_spawn(current_player);
    p.prev_x = p.x;
    p.bob_x = a.prev_x = s.x = p.prev_x;
    p.prev_y = p.y;
    p.bob_y = a.prev_y = s.y = p.prev_y;
    p.prev_z = p.z;
    a.prev_z = s.z = p.prev_z;
    eng_find_sector(p.x, p.y, &p.sector);
    // The body sprite is placed 9728 below the player's own z.
    eng_place_sprite(p.sprite, p.x, p.y, p.z + 9728);

    s.cstat = 257;
    s.shade = -12;
    s.radius = 64;
    s.size_x = 42;
    s.size_y = 36;
    s.parent_sprite = current_actor;
    s.offset_x = 0;
    s.pal = p.colour;
    s.strength = int16_t(max_player_health);

    p.last_health = int16_t(max_player_health);
    p.pending_weapon = -1;
    p.horizon = 100;
    p.held_by_sprite = -1;
    // Names the player as their own last attacker, which drops the opponent of the previous life.
    p.last_hurt_by = current_player;
    p.horizon_offset = 0;
    p.prev_bob_z = 0;
    p.attacker_sprite = -1;
    p.armour = int16_t(start_armour);
    p.death_angle = 0;
    p.flash_level = 0;
    p.footprint_count = 0;
    p.weapon_pickup_count = 0;
    p.quote_ticks = 0;
    p.quote = 0;
    p.vel_y = p.vel_x = 0;
    p.screen_tilt = 0;
    p.fall_ticks = 0;

    a.hit_damage = -1;
    a.floor_ticks = 0;
    a.move_result = 0;
    a.temp_word = 0;
    a.stay_sector = -1;
    a.drawn_tile = 0;
    a.hit_owner = p.sprite;

    // Items and weapons are reset after the health and armour fields, through the shared player
    // routines.
    player_reset_item_amounts(current_player);
    player_reset_weapon_state(current_player);
    chase_distance = 0;
    chase_clock = game_clock.load(std::memory_order_relaxed);
}

void reset_player()
{
    PlayerState &p = player();
    if (players_in_game < 2) {
        // Alone, the level is not continued: with a saved game and outside demo state 2 the menu
        // opens, otherwise the level restarts. In both cases the script stops; with more players
        // the body is reused and the script goes on.
        if (last_save_slot >= 0 && demo_state != 2) {
            p.game_mode = MODE_MENU;
            kb_clear_key(57);
            menu_set(15000);
        } else {
            p.game_mode = MODE_RESTART_LEVEL;
        }
        kill_state = SCRIPT_STOP;
    } else {
        reset_player_in_match(p);
    }
    player_update_palette(current_player);
}

void debris(int32_t tile, int32_t count)
{
    static const int16_t glass_speeds[14] = {23, 22, 42, 44, 44, 57, 54, 53, 55, 44, 44, 23, 44, 24};
    const SpriteRecord &s = actor();
    // Up to 2 is added to the tile below, so the last allowed start is three under the limit.
    if (!in_world(s.sector) || tile < 0 || tile > ENG_MAX_TILES - 3)
        return;
    bool exact = s.tile == 3400 && tile == 2400;
    for (int32_t j = count - 1; j >= 0; j--) {
        // The draws stand in separate statements because C++ does not fix the order in which
        // arguments are evaluated; this way the random sequence gives the same pieces on each
        // build.
        int32_t r = exact ? 0 : eng_rand() % 3;
        int32_t vel_z_draw = eng_rand();
        int32_t vel_x_draw = eng_rand();
        int32_t angle_draw = eng_rand();
        int32_t size_y_draw = eng_rand();
        int32_t size_x_draw = eng_rand();
        int32_t z_draw = eng_rand();
        int32_t y_draw = eng_rand();
        int32_t x_draw = eng_rand();
        // Pieces start up to 128 to the sides and 2048 to 10239 above the actor, and fly upwards
        // or level, as a negative speed means up.
        int16_t piece = actor_create(
            s.sector, s.x + (x_draw & 255) - 128, s.y + (y_draw & 255) - 128,
            s.z - 2048 - (z_draw & 8191), int16_t(tile + r), s.shade, uint8_t((size_x_draw & 15) + 32),
            uint8_t((size_y_draw & 15) + 32), int16_t(angle_draw & 2047), int16_t((vel_x_draw & 127) + 32),
            int16_t(-(vel_z_draw & 2047)), current_actor, STAT_EFFECT);
        // For the exact case vel_y takes one of 14 fixed values by piece number, repeating after
        // 14; other debris is marked with -1.
        sprites[piece].vel_y = exact ? glass_speeds[j % 14] : -1;
        sprites[piece].pal = s.pal;
    }
}

bool near_sector_has_activator(int16_t sector)
{
    bool found = false;
    clip_each_sprite(sector, [&](int16_t j) { found |= sprites[j].tile == TILE_ACTIVATOR; });
    return found;
}

void operate()
{
    const SpriteRecord &s = actor();
    // An actor standing in a tagged sector does not operate its neighbours.
    if (sectors[s.sector].lotag != 0)
        return;
    int16_t near_sector = -1, near_wall = -1, near_sprite = -1;
    int32_t distance = 0;
    eng_search_tags_ahead(s.x, s.y, s.z - 8192, s.sector, s.angle, &near_sector, &near_wall,
                          &near_sprite, &distance, 768, TAGS_LOTAG);
    if (!in_world(near_sector))
        return;
    const SectorRecord &n = sectors[near_sector];
    if (!sector_is_near_operable(n.lotag))
        return;
    // Apart from low byte 23, only a sector whose floor meets its ceiling is operated, so an actor
    // opens a shut door but does not work one that stands open.
    if ((n.lotag & 255) != 23 && n.floor_z != n.ceiling_z)
        return;
    if (n.lotag & 0xC000)
        return;
    // A sector with an activator is left alone here.
    if (near_sector_has_activator(near_sector))
        return;
    sector_actuate(near_sector, current_actor);
}

void respawn_by_tag()
{
    const SpriteRecord &s = actor();
    switch (s.tile) {
    case 603: case 753: case 1294: case 1312: case 1317: case 1321: case 1323: case 1325:
    case 1334: case 1336: case 1395: case 3450: case 4864:
        // These tiles keep their respawn tag in vel_y, with 0 meaning none; for other tiles it is
        // hitag, and there 0 counts as a tag.
        if (s.vel_y != 0)
            sector_trigger_respawns(s.vel_y);
        return;
    }
    if (s.hitag >= 0)
        sector_trigger_respawns(s.hitag);
}

void play_unless_live(int32_t n)
{
    // Skips the sound while an instance is live, so repeated commands do not stack it.
    if (valid_sound(n) && sound_live_instances(int16_t(n)) == 0)
        sound_play_from_sprite(int16_t(n), current_actor);
}

} // namespace

bool script_command(int op)
{
    int operands = command_operands(op);
    // Not a command: the script position is untouched, so the caller can try the word as something
    // else.
    if (operands < 0)
        return false;
    int32_t v[5] = {};
    // Operands are read before the state test; if the script is no longer running after that, the
    // command has no effect.
    for (int k = 0; k < operands; k++)
        v[k] = script_next_operand();
    if (kill_state != SCRIPT_RUNNING)
        return true;

    SpriteRecord &s = actor();
    ActorExtraRecord &a = record();
    PlayerState &p = player();
    int32_t n = v[0];
    switch (op) {
    case OP_ACTION:
        // A new action restarts its own progress but leaves the counter t[0] running, whereas MOVE
        // resets that counter.
        a.t[2] = a.t[3] = 0;
        a.t[4] = n;
        break;
    case OP_AI: set_ai(n); break;
    case OP_MOVE:
        a.t[0] = 0;
        a.t[1] = n;
        s.hitag = int16_t(v[1]);
        random_angle_when_asked();
        break;
    case OP_COUNT: a.t[0] = int16_t(n); break;
    case OP_RESETCOUNT: a.t[0] = 0; break;
    case OP_RESETACTIONCOUNT: a.t[2] = 0; break;
    case OP_SLEEPTIME: a.sleep_ticks = int16_t(n); break;

    case OP_STRENGTH: s.strength = int16_t(n); break;
    case OP_ADDSTRENGTH: s.strength = int16_t(s.strength + n); break;
    case OP_CSTAT: s.cstat = int16_t(n); break;
    case OP_CSTATOR: s.cstat = int16_t(s.cstat | n); break;
    case OP_CLIPDIST: s.radius = uint8_t(n); break;
    case OP_SIZEAT:
        s.size_x = uint8_t(v[0]);
        s.size_y = uint8_t(v[1]);
        break;
    case OP_CACTOR:
        if (valid_tile(n))
            s.tile = int16_t(n);
        break;
    case OP_SPRITEPAL:
        // Keeps the previous palette for GETLASTPAL. One value is held, so a second change
        // overwrites the first.
        if (s.tile != TILE_PLAYER_BODY)
            a.temp_word = s.pal;
        s.pal = uint8_t(n);
        break;
    case OP_GETLASTPAL:
        if (s.tile == TILE_PLAYER_BODY) {
            // On a player's body vel_y is the player's number, and the palette comes back from
            // that player's colour instead of the saved one.
            if (valid_player(s.vel_y))
                s.pal = players[s.vel_y].colour;
        } else {
            s.pal = uint8_t(a.temp_word & 0xFF);
        }
        a.temp_word = 0;
        break;
    case OP_SIZETO: size_to(v[0], v[1]); break;
    case OP_FALL: fall(); break;

    case OP_ADDPHEALTH: add_health(n); break;
    case OP_ADDAMMO: add_ammo(v[0], v[1]); break;
    case OP_ADDWEAPON: add_weapon(v[0], v[1]); break;
    case OP_ADDINVENTORY: add_inventory(v[0], v[1]); break;

    case OP_PALFROM:
        p.flash_level = uint8_t(v[0]);
        p.flash_r = uint8_t(v[1]);
        p.flash_g = uint8_t(v[2]);
        p.flash_b = uint8_t(v[3]);
        break;
    case OP_ADDKILLS:
        p.enemies_killed = uint8_t(p.enemies_killed + n);
        a.stay_sector = -1;
        break;
    case OP_ENDOFGAME:
        p.exit_countdown = int16_t(n);
        p.exit_sound = -1;
        episode_ended = 1;
        break;
    // Starts the countdown that hud_draw_busy_hand turns into the tipping hand.
    case OP_TIP: p.tip_ticks = 26; break;
    case OP_WACKPLAYER: player_wack(current_player); break;
    case OP_TOSSWEAPON:
        if (valid_player(s.vel_y))
            player_toss_weapon(s.vel_y);
        break;
    case OP_QUOTE:
        if (n >= 0 && n < SCRIPT_QUOTES)
            player_show_quote(int16_t(n), &p);
        break;
    case OP_PKICK: kick(); break;
    case OP_PSTOMP: stomp(); break;
    case OP_RESETPLAYER: reset_player(); break;

    case OP_SPAWN:
        if (in_world(s.sector) && valid_tile(n))
            actor_spawn(current_actor, int16_t(n));
        break;
    case OP_SHOOT:
        if (valid_tile(n))
            game_shoot(current_actor, int16_t(n));
        break;
    case OP_HITRADIUS: actor_radius_damage(current_actor, v[0], v[1], v[2], v[3], v[4]); break;
    case OP_GUTS:
        if (valid_tile(v[0]))
            actor_spawn_guts(current_actor, int16_t(v[0]), v[1], current_player);
        break;
    case OP_MONEY: actor_spawn_money(current_actor, n); break;
    case OP_MAIL: actor_spawn_mail(current_actor, n); break;
    case OP_PAPER: actor_spawn_paper(current_actor, n); break;
    case OP_LOTSOFGLASS: actor_spawn_glass_around_sprite(current_actor, n); break;
    case OP_DEBRIS: debris(v[0], v[1]); break;

    case OP_SOUND:
        if (valid_sound(n))
            sound_play_from_sprite(int16_t(n), current_actor);
        break;
    case OP_SOUNDONCE: play_unless_live(n); break;
    case OP_STOPSOUND:
        if (valid_sound(n) && sound_live_instances(int16_t(n)) > 0)
            sound_stop_newest(int16_t(n));
        break;
    case OP_GLOBALSOUND:
        // Played from the viewed player's own sprite, so distance to the actor does not matter.
        // Where the script's player is not the viewed one it stays silent, except in game type 1.
        if (valid_sound(n) && (current_player == display_player || game_type == 1) &&
            valid_player(display_player) && valid_sprite(players[display_player].sprite))
            sound_play_from_sprite(int16_t(n), players[display_player].sprite);
        break;
    // The sound number is stored in the sprite's vel_y and is checked like one from the script.
    case OP_MIKESND: play_unless_live(s.vel_y); break;

    case OP_OPERATE: operate(); break;
    case OP_RESPAWNHITAG: respawn_by_tag(); break;
    case OP_DEBUG: std::printf("%ld\n", long(n)); break;
    case OP_NULLOP: break;
    }
    // operands were read onto their last word; the next instruction follows
    if (kill_state != SCRIPT_STOP)
        script_ip++;
    // Also the answer when the command stopped the script, because the word was recognised and
    // dealt with.
    return true;
}
