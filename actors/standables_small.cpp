// The smaller kinds of the standable list: the use-key fixture, camera
// screens, columns, shrinking debris, breakable holders, drips, floaters and
// the flickering lights.
#include <cstdlib>

#include "actors/actors.h"
#include "actors/standables.h"
#include "level/level.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Each handler advances one sprite by a tick, with counters and saved values in its t slots.
// Several judge by the distance to the nearest player, and the two flickering kinds share one
// scheme: go_dark saves the size and sets it to zero, and relight gives it back. The index
// declared here is shared state: a camera screen claims it when a player is near and gives it up
// when the player leaves. Handlers that free their sprite return at once, because the slot is no
// longer theirs.
extern int16_t camera_screen_sprite;

namespace {

// the lights only flicker where a player may see them
constexpr int32_t FLICKER_RANGE = 20480;
// the flickering sprite retries its draw until it lights or goes dark for a
// while; a generator that keeps answering "dark at once" cannot hold the tick
constexpr int FLICKER_TRIES = 256;

// The limit itself is outside: a range of 513 accepts a distance of 512 but not 513.
bool player_near(int16_t i, int32_t range)
{
    int32_t d = 0;
    game_find_nearest_player(i, &d);
    return d < range;
}

void set_sector_light(int16_t sector, int8_t shade)
{
    sectors[sector].floor_shade = shade;
    sectors[sector].ceiling_shade = shade;
}

// the lights go dark for a few ticks, keeping their size to come back to
void go_dark(SpriteRecord &s, ActorExtraRecord &a)
{
    // The sprite must have its size when this is called, or zeros would be saved over it; both
    // callers see to that first.
    a.t[0] = s.size_x;
    a.t[1] = s.size_y;
    // The mask leaves either 0 or 4 dark ticks, nothing between.
    a.t[2] = tick_random & 4;
    s.size_x = s.size_y = 0;
}

void relight(SpriteRecord &s, const ActorExtraRecord &a)
{
    // Both sizes being zero is the mark of a dark light, so calling this on a lit one changes
    // nothing.
    if (s.size_x == 0 && s.size_y == 0) {
        s.size_x = uint8_t(a.t[0]);
        s.size_y = uint8_t(a.t[1]);
    }
}

} // namespace

void prop_tick_fixture(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // t[0] is 0 at rest and runs from 1 to 20 in use. Tiles 564 and 565 alternate meanwhile, since
    // reaching 566 wraps back.
    if (a.t[0] > 0 && a.t[0] < 20) {
        a.t[0]++;
        if (++s.tile >= 566)
            s.tile = 564;
    } else if (a.t[0] >= 20) {
        // A player still close starts another run; otherwise the fixture returns to its resting
        // tile.
        if (player_near(i, 513)) {
            a.t[0] = 1;
        } else {
            a.t[0] = 0;
            s.tile = 563;
        }
    }
}

void prop_tick_camera_screen(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.size_x == 0) {
        eng_free_sprite(i);
        return;
    }
    if (player_near(i, 2048)) {
        if (s.vel_y == 1)
            camera_screen_sprite = i;
    } else if (camera_screen_sprite >= 0 && a.t[0] == 1) {
        // Reached just by a screen whose t[0] is 1, so other screens out of range do not clear a
        // view they have no part in.
        camera_screen_sprite = -1;
        a.t[0] = 0;
        eng_fetch_tile(s.tile);
    }
}

void prop_tick_column(int16_t i)
{
    SpriteRecord &s = sprites[i];
    const SectorRecord &sec = sectors[s.sector];
    // Worked out again on each tick, so the column follows a moving floor or ceiling. A gap of
    // 65536 gives 128 + 4 = 132.
    s.size_y = uint8_t((std::abs(sec.ceiling_z - sec.floor_z) >> 9) + 4);
    s.size_x = 16;
    s.z = sec.floor_z;
}

void prop_tick_shrinking_debris(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[0] == 1) {
        a.t[1]++;
        // Every fourth tick is a step. At 32, the eighth step, tile 990 leaves a sprite of tile
        // 1226 behind instead of growing darker.
        if ((a.t[1] & 3) == 0) {
            if (s.tile == 990 && a.t[1] == 32) {
                s.cstat = 0;
                int16_t j = actor_spawn(i, 1226);
                sprites[j].shade = 127;
            } else if (++s.shade >= 64) {
                eng_free_sprite(i);
                return;
            }
            // sizes shrink in int: a byte would wrap below 0 and never go
            int32_t draw_x = eng_rand();
            int32_t size_x = s.size_x - (draw_x & 7);
            // A width of 12 with a draw of 5 leaves 7, below 10, and the debris goes before its
            // height is touched.
            if (size_x < 10) {
                eng_free_sprite(i);
                return;
            }
            s.size_x = uint8_t(size_x);
            int32_t draw_y = eng_rand();
            int32_t size_y = s.size_y - (draw_y & 7);
            if (size_y < 4) {
                eng_free_sprite(i);
                return;
            }
            s.size_y = uint8_t(size_y);
        }
    }
    if (s.tile == 951) {
        actor_fall(i);
        actors[i].ceiling_z = sectors[s.sector].ceiling_z;
    }
}

void prop_tick_holder(int16_t i)
{
    actor_fall(i);
    if (actor_take_hit(i) < 0)
        return;
    sound_play_from_sprite(18, i);
    for (int k = 0; k < 10; k++)
        actor_spawn_scrap(i);
    // The lotag is the tile number of what is inside; 0 means the holder is empty. It is read
    // before the sprite is freed.
    if (sprites[i].lotag != 0)
        actor_spawn(i, sprites[i].lotag);
    eng_free_sprite(i);
}

void prop_tick_drip(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    // While t[1] counts down the drip hangs unseen at its source; it shows again on the tick the
    // count reaches 0 and falls from the next.
    if (a.t[1] > 0) {
        if (--a.t[1] == 0)
            s.cstat = int16_t(s.cstat & ~CSTAT_INVISIBLE);
        return;
    }
    actor_fall(i);
    actor_move_forward(i, 0x10001);
    if (s.vel_x > 0)
        s.vel_x = int16_t(s.vel_x - 2);
    // No vertical speed after the move means it has landed; until then the tick ends here.
    if (s.vel_z != 0)
        return;
    s.cstat = int16_t(s.cstat | CSTAT_INVISIBLE);
    // A pal of 2 or a hitag other than 0 makes the drip silent.
    if (s.pal != 2 && s.hitag == 0)
        sound_play_from_sprite(92, i);
    // the source must still be a drip: a freed slot keeps its old tile
    int16_t o = s.parent_sprite;
    if (o >= 0 && o < ENG_MAX_SPRITES && sprites[o].status != ENG_FREE_LIST && sprites[o].tile == 660) {
        // The previous height is set too, so the jump back up leaves no difference between the
        // two.
        s.z = a.prev_z = a.t[0];
        int32_t wait_draw = eng_rand();
        // The wait is 48 to 79 ticks, so drips started together drift apart.
        a.t[1] = (wait_draw & 31) + 48;
    } else {
        eng_free_sprite(i);
    }
}

void prop_tick_floater(int16_t i)
{
    SpriteRecord &s = sprites[i];
    // A standing floater gets a little speed so that the move below has something to do; when that
    // move fails, the floater is removed.
    if (s.vel_x == 0)
        s.vel_x = 1;
    if (!actor_move_forward(i, 0x10001)) {
        eng_free_sprite(i);
        return;
    }
    actor_fall(i);
    int32_t rise_draw = eng_rand();
    // About half of the ticks push it upward, working against the fall above.
    if (rise_draw & 1)
        s.vel_z = int16_t(s.vel_z - 256);
    // Speed grows by 0 to 3 a tick until it reaches 48, so it can end at 50 at most.
    if (std::abs(s.vel_x) < 48) {
        int32_t speed_draw = eng_rand();
        s.vel_x = int16_t(s.vel_x + (speed_draw & 3));
    }
}

void prop_tick_flicker_light(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (!player_near(i, FLICKER_RANGE))
        return;
    if (a.t[3] == 0)
        a.t[3] = sectors[s.sector].floor_shade;
    // at most two rounds: a light that goes dark for 0 ticks relights at once
    for (;;) {
        // Four dark ticks count 4, 3, 2, 1 down to 0, and the light comes back on the tick after.
        if (a.t[2] > 0) {
            a.t[2]--;
            set_sector_light(s.sector, 20);
            return;
        }
        if (s.size_x == 0 && s.size_y == 0) {
            relight(s, a);
            break;
        }
        int32_t r = eng_rand();
        // Half of the draws keep the light on. The other half darken it and go round again, where
        // the first dark tick is used up at once.
        if (r & 8)
            break;
        go_dark(s, a);
    }
    if (++s.tile >= 638)
        s.tile = 634;
    int32_t n = tick_random & 7;
    // The width changes to between 8 and 15 while the height stays as relight left it.
    s.size_x = uint8_t(n + 8);
    if (n & 1)
        s.cstat = int16_t(s.cstat ^ CSTAT_TRANSLUCENT);
    if (s.tile == 635) {
        int32_t hum_draw = eng_rand();
        if ((hum_draw & 7) == 0 && sectors[s.sector].floor_tile == 859)
            sound_play_from_sprite(21, i);
    }
    // The odd tiles 635 and 637 light the sector and the even ones dim it to 20, so the room
    // flickers with the picture.
    set_sector_light(s.sector, (s.tile & 1) ? 0 : 20);
}

void prop_tick_flicker_sprite(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (!player_near(i, FLICKER_RANGE))
        return;
    for (int tries = 0; a.t[2] == 0 && tries < FLICKER_TRIES; tries++) {
        // Undoes a dark spell of 0 ticks from the round before, so go_dark below saves the true
        // size again.
        relight(s, a);
        int32_t r = eng_rand();
        if (r & 8) {
            if (++s.tile >= 4529)
                s.tile = 4525;
            if (tick_random & 1)
                s.cstat = int16_t(s.cstat ^ CSTAT_TRANSLUCENT);
            int32_t hum_draw = eng_rand();
            if ((hum_draw & 1) && sectors[s.sector].floor_tile == 859)
                sound_play_from_sprite(21, i);
            return;
        }
        go_dark(s, a);
    }
    // Counts the tick on which the sprite went dark as well. When the tries run out t[2] is 0, and
    // the next tick relights it and starts over.
    if (a.t[2] > 0)
        a.t[2]--;
}
