// Effects mover: one pass over the effects list each tick, short-lived
// sprites animating, falling and removing themselves.
#include <algorithm>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Guards every use of a parent or player sprite here: the index must be in range, the slot not
// free and its sector valid, since a stored index can outlive its sprite.
bool sprite_in_use(int16_t s)
{
    return s >= 0 && s < ENG_MAX_SPRITES && sprites[s].status != ENG_FREE_LIST &&
           sprites[s].sector >= 0 && sprites[s].sector < ENG_MAX_SECTORS;
}

void red_flash(PlayerState &p, uint8_t red)
{
    p.flash_level = 32;
    p.flash_r = red;
    p.flash_g = 0;
    p.flash_b = 0;
}

void tick_script_effect(int16_t i)
{
    int32_t d = 0;
    int16_t p = game_find_nearest_player(i, &d);
    script_run_actor(i, p, d);
}

void tick_flicker(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // a lotag of -1 would divide by zero: flicker as fast as lotag 0
    int32_t rate = std::max<int32_t>(s.lotag + 1, 1);
    // Shade is 127 for 5 of every 32 steps, and a step lasts rate ticks. With a lotag of 3 that
    // means 20 ticks out of 128.
    s.shade = ((tick_random / rate) & 31) <= 4 ? 127 : -127;
}

void tick_sinking(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // Sinking ends after 182 ticks. Each lowers the sprite by 16 to 31 units, and every ninth adds
    // one to its height, 20 times in all.
    if (a.t[0] == 182)
        return;
    const int32_t r = eng_rand();
    s.z += 16 + (r & 15);
    a.t[0]++;
    if (a.t[0] % 9 == 0)
        s.size_y++;
}

void tick_level_end_button(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[0] == 0)
        return;
    a.t[0]++;
    // The parent's vel_y holds a player number. Without a usable parent the button still changes
    // its tiles, but no player's level end is started.
    int32_t pn = sprite_in_use(s.parent_sprite) ? sprites[s.parent_sprite].vel_y : -1;
    PlayerState *p = pn >= 0 && pn < MAX_PLAYERS ? &players[pn] : nullptr;
    if (a.t[0] == 8)
        s.tile = 143;
    if (a.t[0] == 16) {
        s.tile = 144;
        if (p)
            p->level_end_ticks = 1;
    }
    if (p && p->level_end_ticks == 26)
        s.tile = 145;
}

void tick_burst_child(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    const int16_t pi = s.parent_sprite;
    if (!sprite_in_use(pi)) {
        // the shell is gone: nothing left to follow
        eng_free_sprite(i);
        return;
    }
    int32_t size = s.size_x;
    if (a.t[1] > 0 && --a.t[1] == 0) {
        eng_free_sprite(i);
        return;
    }
    const SpriteRecord &p = sprites[pi];
    if (actors[pi].t[1] == 0) {
        if (a.t[0] < 64) {
            a.t[0]++;
            size += 3;
        }
    } else if (a.t[0] > 64) {
        a.t[0]--;
        size -= 3;
    }
    // The child restarts from the shell's position each tick and then walks t[0] steps outwards,
    // so t[0] sets its distance. The shell's t[0] is added to the angle, which makes the children
    // circle.
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    s.angle = int16_t((s.angle + actors[pi].t[0]) & 2047);
    size = std::clamp<int32_t>(size, 1, 64);
    s.size_x = s.size_y = uint8_t(size);
    // Shade follows size: 64 gives -16 and 1 gives -48.
    s.shade = int8_t((size >> 1) - 48);
    for (int32_t k = 0; k < a.t[0]; k++)
        actor_move_forward(i, 0x10001);
}

void tick_splash(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    a.t[0]++;
    // The sector is checked on the first tick alone, when both counters are still at their start;
    // only lotags 1 and 2 keep the splash. After that, five rounds of three ticks end it on the
    // fifteenth.
    if (a.t[0] == 1 && a.t[1] == 0) {
        int16_t lotag = sectors[s.sector].lotag;
        if (lotag != 1 && lotag != 2) {
            eng_free_sprite(i);
            return;
        }
        if (sound_live_instances(22) == 0)
            sound_play_from_sprite(22, i);
    }
    if (a.t[0] == 3) {
        a.t[0] = 0;
        if (++a.t[1] == 5)
            eng_free_sprite(i);
    }
}

void tick_trail(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (!sprite_in_use(s.parent_sprite))
        return;
    a.t[0]++;
    // The copy is solid for two ticks, translucent for two, has both translucent flags for three,
    // and is freed on the eighth.
    if (a.t[0] > 7) {
        eng_free_sprite(i);
        return;
    }
    if (a.t[0] > 4)
        s.cstat |= CSTAT_TRANSLUCENT | CSTAT_TRANSLUCENT2;
    else if (a.t[0] > 2)
        s.cstat |= CSTAT_TRANSLUCENT;
    s.offset_x = sprites[s.parent_sprite].offset_x;
    s.offset_y = sprites[s.parent_sprite].offset_y;
}

// lives one full pass, goes on the next
void tick_bolt_copy(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.strength == 999)
        eng_free_sprite(i);
    else
        s.strength = 999;
}

void tick_tongue_tip(int16_t i)
{
    int32_t d = 0;
    int16_t pn = game_find_nearest_player(i, &d);
    if (pn >= 0 && pn < MAX_PLAYERS && d < 512) {
        PlayerState &p = players[pn];
        red_flash(p, 32);
        // As the tip lasts two passes, a player who stays within 512 can lose up to 8 strength to
        // one tip.
        if (sprite_in_use(p.sprite))
            sprites[p.sprite].strength = int16_t(sprites[p.sprite].strength - 4);
    }
    tick_bolt_copy(i);
}

// Chooses the handler by tile, once actor_begin_tick has allowed the turn. The tile is read before
// any handler runs, so a handler that changes it takes effect on the next tick. Tiles without a
// case go on to the falling pieces.
void tick_effect(int16_t i)
{
    if (!actor_begin_tick(i))
        return;
    const int16_t tile = sprites[i].tile;
    switch (tile) {
    case 661: case 1261: case 1620: case 1630: case 1656: case 1671: case 1890:
    case 2200: case 2219: case 2270: case 2310: case 2329: case 2612:
        tick_script_effect(i);
        break;
    case 925: case 926: case 1007: case 1008: case 1009: case 1046:
        tick_flicker(i);
        break;
    case 2296: case 2297: case 2298: case 2299:
        tick_sinking(i);
        break;
    case 142: case 143: case 144: case 145:
        tick_level_end_button(i);
        break;
    case 2590:
        tick_burst_child(i);
        break;
    case 1380:
        tick_splash(i);
        break;
    case 4095:
        tick_trail(i);
        break;
    case 1860: case 1861:
        tick_tongue_tip(i);
        break;
    case 1625:
        tick_bolt_copy(i);
        break;
    case 1647:
        eng_free_sprite(i);
        break;
    default:
        actor_tick_effect_piece(i);
        break;
    }
}

}  // namespace

void actor_tick_misc()
{
    actor_walk_list(STAT_EFFECT, tick_effect);
}
