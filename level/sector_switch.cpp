// Activation by tag and the use of switches: a tag fans out to light cyclers,
// activators, respawn markers, master switches, force fields and effectors.
#include "level/level.h"
#include "actors/actors.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Turns the use of a wall or sprite switch into changes in the level. sector_use_switch reads the
// switch, settles key cards and busy sectors, flips the pictures of the switches that share its
// tag, and then hands the tag to the effectors, the activators, the force fields and the master
// switches, in that order. Each of these walks a global list or table and compares tags, so
// nothing points from a switch to what it drives. sector_activate_by_tag can also start from a
// sector, through sector_actuate_or_activate, and ends by firing the respawn markers.
bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

bool is_key_card_lock(int32_t t) { return t == 130 || t == 170; }

// The parts come in pairs, 162/163, 166/167 and 1142/1143, and the higher number is the on
// picture. A new pair must go into combination_on as well, or its on picture would step up instead
// of back.
bool is_combination(int32_t t)
{
    return t == 162 || t == 163 || t == 166 || t == 167 || t == 1142 || t == 1143;
}
bool combination_on(int32_t t) { return t == 163 || t == 167 || t == 1143; }

// switches that flip between an off picture (even offset from the pair's
// first) and an on picture
bool is_two_state(int32_t t)
{
    if (t >= 132 && t <= 141)
        return true;
    switch (t) {
    case 164: case 165: case 168: case 169: case 712: case 713: case 860: case 861: case 862:
    case 863: case 864: case 865: case 1111: case 1112: case 1122: case 1123:
        return true;
    }
    return false;
}
// The answer has meaning just for tiles that is_two_state accepts. A first picture missing here
// would step down instead of up: 712 must give 713, and 713 gives 712 again.
bool is_pair_off(int32_t t)
{
    switch (t) {
    case 132: case 134: case 136: case 138: case 140: case 164: case 168: case 712: case 860:
    case 862: case 864: case 1111: case 1122:
        return true;
    }
    return false;
}

// the picture a switch of the fired tag shows after the use
int16_t flipped(int16_t t, bool is_sprite)
{
    // The lock moves to 131 or 171, which no list here knows, so it keeps that picture when the
    // tag fires again.
    if (t == 130 || t == 170)
        return int16_t(t + 1);
    // This has to come before the pair test, whose range 132 to 141 would flip these two on walls
    // as well.
    if ((t == 140 || t == 141) && !is_sprite)
        return t;
    if (is_two_state(t))
        return int16_t(is_pair_off(t) ? t + 1 : t - 1);
    // Four pictures in a ring: 146, 147, 148, 149 and back to 146.
    if (t >= 146 && t <= 148)
        return int16_t(t + 1);
    if (t == 149)
        return 146;
    return t;
}

// flips every switch of the tag; for combinations, counts the parts and
// the parts that show their wanted state (the used one counts as right)
void flip_switches(int16_t tag, int32_t used, bool used_is_sprite, int32_t *parts, int32_t *right)
{
    *parts = 0;
    *right = 1;
    auto visit = [&](int16_t &tile, int16_t hitag, bool is_sprite, int32_t index) {
        // Parts other than the used one stay as they are and are compared with their hitag, 1 for
        // on and 0 for off. With three parts and one of the others wrong, parts ends at 3 and
        // right at 2.
        if (is_combination(tile)) {
            (*parts)++;
            // Sprites and walls are numbered apart, so the kind must match too: sprite 5 and wall
            // 5 can share a tag.
            if (is_sprite == used_is_sprite && index == used)
                tile = int16_t(combination_on(tile) ? tile - 1 : tile + 1);
            else if (combination_on(tile) ? hitag == 1 : hitag == 0)
                (*right)++;
            return;
        }
        tile = flipped(tile, is_sprite);
    };
    for (int16_t i = status_links.head[0]; i >= 0; i = status_links.next[i])
        if (sprites[i].lotag == tag)
            visit(sprites[i].tile, sprites[i].hitag, true, i);
    for (int32_t w = 0; w < num_walls; w++)
        if (walls[w].lotag == tag)
            visit(walls[w].tile, walls[w].hitag, false, w);
}

// the effectors that answer a switch of their group
void switch_effectors(int16_t tag, PlayerState &p)
{
    for (int16_t i = status_links.head[3]; i >= 0; i = status_links.next[i]) {
        SpriteRecord &e = sprites[i];
        if (e.hitag != tag)
            continue;
        int32_t *t = actors[i].t;
        switch (e.lotag) {
        case 12:
            if (valid_sector(e.sector))
                sectors[e.sector].floor_pal = 0;
            // Starting from 0, the first use gives 1 and the second gives 3, so the counter never
            // rests on 2.
            if (++t[0] == 2)
                t[0] = 3;
            break;
        case 21:
            if (display_player >= 0 && display_player < MAX_PLAYERS)
                player_show_quote(2, &players[display_player]);
            break;
        case 24:
        case 25:
        case 34:
            t[4] = t[4] == 0 ? 1 : 0;
            player_show_quote(t[4] == 1 ? 15 : 2, &p);
            break;
        }
    }
}

}  // namespace

// The player decides who reads the lock quotes and nothing else; -1 means that nobody does.
void sector_activate_by_tag(int16_t tag, int16_t player)
{
    for (int32_t k = light_cyclers.count - 1; k >= 0; k--) {
        LightCycler &c = light_cyclers.entry[k];
        if (c.tag != tag)
            continue;
        c.on = int16_t(c.on ^ 1);
        if (!valid_sector(c.sector))
            continue;
        SectorRecord &sec = sectors[c.sector];
        // The high shade is set whether the cycler was just switched on or off, so one that stops
        // does not keep the shade it happened to have.
        sec.ceiling_shade = sec.floor_shade = int8_t(c.high_shade);
        for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++)
            if (w >= 0 && w < num_walls)
                walls[w].shade = int8_t(c.high_shade);
    }

    bool split_door_sounded = false;
    for (int16_t a = status_links.head[8]; a >= 0;) {
        // Read before the actuation, so the walk goes on even if the marker leaves the list.
        const int16_t next = status_links.next[a];
        const SpriteRecord &act = sprites[a];
        const int16_t s = act.sector;
        if (act.lotag != tag || !valid_sector(s)) {
            a = next;
            continue;
        }
        SectorRecord &sec = sectors[s];
        if (act.tile == 4) {
            // This marker flips the lock bit and moves nothing, so two activations cancel out.
            sec.lotag = int16_t(sec.lotag ^ SECTOR_LOCKED);
            if (player >= 0 && player < MAX_PLAYERS)
                player_show_quote((sec.lotag & SECTOR_LOCKED) ? 4 : 8, &players[player]);
            a = next;
            continue;
        }
        const bool closed = sec.floor_z == sec.ceiling_z;
        // Hitag 1 acts on a closed sector alone and hitag 2 on an open one alone; with other
        // values the marker acts in both states.
        if ((act.hitag == 1 && !closed) || (act.hitag == 2 && closed)) {
            a = next;
            continue;
        }
        if (sec.lotag < 3) {
            for (int16_t j = sector_links.head[s]; j >= 0; j = sector_links.next[j]) {
                const SpriteRecord &e = sprites[j];
                if (e.status == 3 && (e.lotag == 18 || e.lotag == 31 || e.lotag == 32 || e.lotag == 36)) {
                    // Flips between 0 and 1. For types 18, 31 and 32 sector_activator_busy reads
                    // this same slot.
                    actors[j].t[0] = 1 - actors[j].t[0];
                    sector_trigger_sound(s, j);
                }
            }
        }
        // Several split door sectors may share a tag; the first in the list asks for the sound,
        // and the rest of this call stays silent.
        if (!split_door_sounded && (sec.lotag & 0xff) == 22) {
            split_door_sounded = true;
            sector_trigger_sound(s, a);
        }
        sector_actuate(s, a);
        a = next;
    }

    sector_trigger_respawns(tag);
}

void sector_trigger_respawns(int16_t tag)
{
    for (int16_t i = status_links.head[11]; i >= 0;) {
        const int16_t next = status_links.next[i];
        SpriteRecord &m = sprites[i];
        // With monsters off, a marker whose hitag is an enemy tile is passed over and keeps its
        // strength.
        if (m.tile == 9 && m.lotag == tag && !(actor_tile_is_enemy(m.hitag) && monsters_off)) {
            const int16_t j = actor_spawn(i, 1630);
            if (j >= 0)
                sprites[j].z -= 8192;
            m.strength = 54;
        }
        i = next;
    }
}

void sector_arm_master_switches(int16_t tag)
{
    // Zero is the idle state, so a switch that is already armed is not started over.
    for (int16_t i = status_links.head[6]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == 8 && sprites[i].lotag == tag && sprites[i].vel_y == 0)
            sprites[i].vel_y = 1;
}

void sector_toggle_force_fields(int16_t sprite, int16_t tag)
{
    const bool from_shuttle = sprite >= 0 && sprite < ENG_MAX_SPRITES && sprites[sprite].tile == 1 &&
                              sprites[sprite].lotag == 30;
    for (int32_t k = animated_walls.count - 1; k >= 0; k--) {
        AnimatedWall &entry = animated_walls.entry[k];
        if (entry.wall < 0 || entry.wall >= num_walls)
            continue;
        WallRecord &w = walls[entry.wall];
        // A tag of -1 takes in the whole table instead of one group.
        if (tag != -1 && w.lotag != tag)
            continue;
        if (w.over_tile != 230 && !(w.over_tile >= 663 && w.over_tile <= 665))
            continue;
        entry.word = 0;
        // Each wall turns by its own state, so two walls of a tag that differ swap states rather
        // than come into line.
        if (w.flags != 0) {
            w.flags = 0;
            // Without its tag the field that was just switched off no longer answers the switches
            // that named it.
            if (from_shuttle)
                w.lotag = 0;
        } else {
            w.flags = 85;
        }
    }
}

// False does not mean that nothing changed: a lock may have started the card animation, and an
// unfinished combination has still turned the used part.
bool sector_use_switch(int16_t player, int32_t index, int8_t is_sprite)
{
    if (index < 0 || player < 0 || player >= MAX_PLAYERS)
        return false;
    if (is_sprite ? index >= ENG_MAX_SPRITES : index >= num_walls)
        return false;
    PlayerState &p = players[player];
    // Taken as copies because flip_switches rewrites the tile, and the tests on t below need the
    // picture from before the use.
    int16_t tag, sound, t;
    int32_t x, y;
    uint8_t pal;
    if (is_sprite) {
        const SpriteRecord &s = sprites[index];
        tag = s.lotag, sound = s.hitag, x = s.x, y = s.y, t = s.tile, pal = s.pal;
    } else {
        const WallRecord &w = walls[index];
        tag = w.lotag, sound = w.hitag, x = w.x, y = w.y, t = w.tile, pal = w.pal;
    }
    // Zero means no link; let through, it would match everything that carries no tag.
    if (tag == 0)
        return false;
    const int16_t body = p.sprite;
    const int16_t from = is_sprite ? int16_t(index) : body;

    if (is_key_card_lock(t) && p.card_anim == 0) {
        // the card animation calls again when the card is in
        int16_t card, quote;
        switch (pal) {
        case 0: card = 1, quote = 70; break;
        case 21: card = 2, quote = 71; break;
        case 23: card = 4, quote = 72; break;
        default: return false;
        }
        // Cards are bits, so several can be held: with key_cards at 5, palettes 0 and 23 start the
        // animation and palette 21 shows quote 71.
        if (p.key_cards & card) {
            p.card_anim = 1;
            if (is_sprite)
                p.card_sprite = int16_t(index);
            else
                p.card_wall = int16_t(index);
        } else {
            player_show_quote(quote, &p);
        }
        return false;
    }
    if (is_key_card_lock(t) || is_two_state(t) || (t >= 146 && t <= 149)) {
        if (sector_activator_busy(tag))
            return false;
    } else if (!is_combination(t) && !sector_is_door_tile(t)) {
        return false;
    }

    int32_t parts, right;
    flip_switches(tag, index, is_sprite != 0, &parts, &right);

    // Leaving here also keeps -1 away from sector_toggle_force_fields, where it would reach all
    // the fields.
    if (tag == -1) {
        players[my_player].game_mode = MODE_LEVEL_FINISHED;
        sector_advance_level();
        return true;
    }

    if (is_combination(t)) {
        sound_play_at(t == 1142 || t == 1143 ? 272 : 76, from, x, y, p.z);
        if (parts != right)
            return false;
        sound_play_at(83, body, x, y, p.z);
    }

    // Each of the four pictures fires a tag of its own: with tag 20, picture 148 fires 22. A map
    // has to keep tags 20 to 23 for such a switch.
    if (t >= 146 && t <= 149)
        tag = int16_t(tag + t - 146);

    switch_effectors(tag, p);
    sector_activate_by_tag(tag, player);
    sector_toggle_force_fields(body, tag);
    sector_arm_master_switches(tag);

    // A combination part holds its wanted state in the hitag, so it must leave before the hitag is
    // read as a sound.
    if (is_combination(t))
        return true;
    if (sound == 0) {
        if (!sector_is_door_tile(t))
            sound_play_at(76, from, x, y, p.z);
    } else if (is_sprite && sound > 0 && sound < SCRIPT_SOUNDS && !(sound_flags[sound] & SOUND_FLAG_VOICE)) {
        sound_play_at(sound, int16_t(index), x, y, p.z);
    } else {
        sound_play_from_sprite(sound, body);
    }
    return true;
}

void sector_actuate_or_activate(int16_t sector, int16_t source)
{
    if (sector < 0 || sector >= num_sectors)
        return;
    bool has_activator = false;
    for (int16_t j = sector_links.head[sector]; j >= 0;) {
        const int16_t next = sector_links.next[j];
        if (sprites[j].tile == 2) {
            has_activator = true;
            sector_activate_by_tag(sprites[j].lotag, -1);
        }
        j = next;
    }
    // A sector with activators is not moved directly; their tags decide what happens, which may
    // include other sectors.
    if (!has_activator)
        sector_actuate(sector, source);
}
