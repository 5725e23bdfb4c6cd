// The transport elevator start: a call from a floor (or the elevator's own
// arrival) starts or stops every elevator of the group together.
#include "actors/actors.h"
#include "level/level.h"
#include "sound/sound.h"

int16_t sector_start_transport_elevator(int16_t e, int16_t direction)
{
    const SpriteRecord &s = sprites[e];
    const SectorRecord &here = sectors[s.sector];
    bool answered = false;
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0 && !answered; k = status_links.next[k]) {
        const SpriteRecord &o = sprites[k];
        if (o.lotag != 17 || o.hitag != s.hitag)
            continue;
        // away from its resting floor, or a floor of the group lies that way
        answered = eng_abs(here.floor_z - actors[e].t[2]) > o.vel_y ||
                   sectors[o.sector].hitag == here.hitag - direction;
    }
    if (!answered)
        return 1;
    sound_play_from_sprite(direction != 0 ? 71 : 73, e);
    for (int16_t k = status_links.head[STAT_EFFECTOR]; k >= 0; k = status_links.next[k])
        if (sprites[k].lotag == 17 && sprites[k].hitag == s.hitag) {
            actors[k].t[0] = direction;
            actors[k].t[1] = direction;
        }
    return 0;
}
