// Small shared sector operations: mechanism sounds through a sector's emitter,
// the busy test of activators, tile and type tests, and player locating.
#include "level/level.h"
#include "actors/actors.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Plays the sounds of a sector's mechanism and answers what other level code asks before it acts:
// whether a tag's sectors are still moving, what a tile or lotag allows, and which player is near.
// The sounds depend on an emitter sprite in the sector, whose actor slot remembers between calls
// whether the opening or the closing sound is due. The searches over several players follow
// player_chain_next and use body_of to pass over a player without a valid body. This flag mutes
// one call of sector_trigger_sound, which clears it.
int8_t sector_sound_suppressed;

static uint8_t flags_of_sound(int32_t sound)
{
    return sound >= 0 && sound < SCRIPT_SOUNDS ? sound_flags[sound] : 0;
}

// Returns the emitter's opening sound, even when the closing one was played, or -1 when muted or
// when the sector is out of range or has no emitter.
int16_t sector_trigger_sound(int16_t sector, int16_t source)
{
    if (sector_sound_suppressed) {
        sector_sound_suppressed = 0;
        return -1;
    }
    if (sector < 0 || sector >= num_sectors)
        return -1;
    int16_t e = sector_links.head[sector];
    while (e >= 0 && !(sprites[e].tile == 5 && sprites[e].lotag < 1000))
        e = sector_links.next[e];
    if (e < 0)
        return -1;
    if (source == -1)
        source = e;
    const int16_t open = sprites[e].lotag, close = sprites[e].hitag;
    int32_t &state = actors[e].t[0];
    if (state == 0) {
        // Such a sound is not started here, just reported to the caller, and the state stays at
        // opening.
        if (flags_of_sound(open) & SOUND_FLAG_FULL_VOLUME)
            return open;
        if (open != 0)
            sound_play_from_sprite(open, source);
        // A closing sound left from the last move is cut off, unless it is the same number as the
        // opening sound that has just been started.
        if (close != 0 && close != open && close < SCRIPT_SOUNDS)
            sound_stop_newest(close);
        // split doors play their opening sound on every use
        const int16_t es = sprites[e].sector;
        if (!(es >= 0 && es < num_sectors && (sectors[es].lotag & 0xff) == 22))
            state = 1;
    } else {
        if (close >= SCRIPT_SOUNDS)
            return open;
        if (close != 0)
            sound_play_from_sprite(close, source);
        // A looping sound would not end by itself, and a different closing sound takes the place
        // of the opening one. A plain opening sound without a closing one may play out.
        if ((flags_of_sound(open) & SOUND_FLAG_LOOP) || (close != 0 && close != open))
            sound_stop_newest(open);
        state = 0;
    }
    return open;
}

// One moving sector is enough to hold up the whole tag.
int16_t sector_activator_busy(int16_t tag)
{
    for (int16_t a = status_links.head[8]; a >= 0; a = status_links.next[a]) {
        if (sprites[a].lotag != tag)
            continue;
        const int16_t s = sprites[a].sector;
        for (int32_t i = moving_values.moving_count - 1; i >= 0; i--)
            if (moving_values.moving_sector[i] == s)
                return 1;
        if (s < 0 || s >= ENG_MAX_SECTORS)
            continue;
        for (int16_t j = sector_links.head[s]; j >= 0; j = sector_links.next[j]) {
            if (sprites[j].status != 3)
                continue;
            const int16_t type = sprites[j].lotag;
            const int32_t *t = actors[j].t;
            // Types 11 and 30 show their motion in t[4], the other four in t[0].
            if (((type == 11 || type == 30) && t[4] != 0) ||
                ((type == 18 || type == 20 || type == 31 || type == 32) && t[0] != 0))
                return 1;
        }
    }
    return 0;
}

bool sector_is_door_tile(int16_t tile)
{
    if (tile >= 150 && tile <= 159)
        return true;
    switch (tile) {
    case 395: case 447: case 448: case 449: case 717: case 781: case 1102: case 1144:
    case 1169: case 1178: case 1179: case 4391:
        return true;
    }
    return false;
}

int32_t sector_is_standing_operable(int16_t lotag)
{
    // The low byte holds the type, so a lotag of 16406 counts as 22.
    switch (lotag & 0xff) {
    case 15: case 16: case 17: case 18: case 19: case 22: case 26:
        return 1;
    }
    return 0;
}

int32_t sector_is_near_operable(int16_t lotag)
{
    const int32_t type = lotag & 0xff;
    // Includes all that sector_is_standing_operable accepts, and adds 9, 20, 21, 23, 25 and 29.
    return type == 9 || (type >= 15 && type <= 23) || type == 25 || type == 26 || type == 29;
}

bool sector_has_activator_or_master(int16_t sector)
{
    if (sector < 0 || sector >= ENG_MAX_SECTORS)
        return false;
    for (int16_t j = sector_links.head[sector]; j >= 0; j = sector_links.next[j])
        if (sprites[j].tile == 2 || sprites[j].tile == 8)
            return true;
    return false;
}

void sector_advance_level()
{
    // The stored level is used up here, so the next advance counts on from it.
    if (secret_return_level != 0) {
        current_level = secret_return_level;
        secret_return_level = 0;
    } else {
        current_level++;
        // Levels count from 0: the first episode wraps after 5, the others after 10.
        if (current_level > (current_volume == 0 ? 5 : 10))
            current_level = 0;
    }
    pending_level = current_level;
}

static bool body_of(int pn, int16_t *body)
{
    *body = players[pn].sprite;
    return *body >= 0 && *body < ENG_MAX_SPRITES;
}

int16_t game_find_player_in_sector(int16_t sector)
{
    int16_t body;
    for (int pn = player_chain_head; pn >= 0; pn = player_chain_next[pn])
        if (body_of(pn, &body) && sprites[body].sector == sector)
            return int16_t(pn);
    return -1;
}

int32_t game_sprite_dist2d(int16_t a, int16_t b)
{
    return game_dist2d(sprites[a].x - sprites[b].x, sprites[a].y - sprites[b].y) + 1;
}

int32_t game_sprite_dist3d(int16_t a, int16_t b)
{
    return game_dist3d(sprites[a].x - sprites[b].x, sprites[a].y - sprites[b].y,
                       (sprites[a].z - sprites[b].z) >> 4);
}

// distances from the players' start-of-tick positions
static int32_t start_of_tick_distance(const PlayerState &p, int32_t x, int32_t y, int32_t z)
{
    // The three parts are simply added, with height scaled down by 16: offsets of 300, 400 and
    // 1600 give 800.
    return eng_abs(p.prev_x - x) + eng_abs(p.prev_y - y) + (eng_abs(p.prev_z - z) >> 4);
}

static bool alive(int pn)
{
    int16_t body;
    return body_of(pn, &body) && sprites[body].strength > 0;
}

int16_t game_find_nearest_player(int16_t sprite, int32_t *distance)
{
    const SpriteRecord &s = sprites[sprite];
    // Alone, the player is returned even when dead, as alive is not asked.
    if (players_in_game < 2) {
        *distance = start_of_tick_distance(players[my_player], s.x, s.y, s.z - 7168);
        return my_player;
    }
    int16_t best = 0;
    // If nobody is alive this value comes back with player 0, so a caller has to look at the
    // distance too. On a tie the earlier player in the chain stays.
    int32_t best_d = 2147483647;
    for (int pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        const int32_t d = start_of_tick_distance(players[pn], s.x, s.y, s.z - 7168);
        if (d < best_d && alive(pn)) {
            best_d = d;
            best = int16_t(pn);
        }
    }
    *distance = best_d;
    return best;
}

int16_t game_find_nearest_other_player(int16_t player, int32_t *distance)
{
    const PlayerState &me = players[player];
    // With no other living player, the caller gets its own number back and the largest distance.
    int16_t best = player;
    int32_t best_d = 2147483647;
    for (int pn = player_chain_head; pn >= 0; pn = player_chain_next[pn]) {
        if (pn == player || !alive(pn))
            continue;
        const int32_t d = start_of_tick_distance(players[pn], me.x, me.y, me.z);
        if (d < best_d) {
            best_d = d;
            best = int16_t(pn);
        }
    }
    *distance = best_d;
    return best;
}
