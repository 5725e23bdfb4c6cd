// Sound emitters and respawn markers: ambient sounds by range with a voice
// limit, random sounds by sector, track emitters, and the markers that bring
// a tile back some ticks after their trigger.
#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

// the sound layer's count of playing emitter sounds and the effects device's
// voices, and the stop of one sprite's instance of a sound
extern int32_t ambient_sounds_playing;
extern int32_t sound_voice_count;
void sound_stop_for_sprite(int16_t sound, int16_t sprite);

namespace {

constexpr int16_t TILE_EMITTER = 5;
constexpr int16_t TILE_RESPAWN = 9;
constexpr int16_t RESPAWN_IDLE = 53;
constexpr int16_t RESPAWN_DUE = 66;
constexpr uint8_t SOUND_AMBIENT = 2;
constexpr uint8_t SOUND_RANDOM = 16;

int16_t display_body()
{
    return display_player >= 0 && display_player < MAX_PLAYERS ? players[display_player].sprite : -1;
}

bool valid_sprite(int16_t sprite) { return sprite >= 0 && sprite < ENG_MAX_SPRITES; }

void tick_respawn_marker(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.strength == RESPAWN_DUE) {
        actor_spawn(i, s.hitag);
        eng_free_sprite(i);
    } else if (s.strength > RESPAWN_IDLE) {
        s.strength++;
    }
}

void tick_track_emitter(int16_t i)
{
    int16_t body = display_body();
    if (!valid_sprite(body))
        return;
    ActorExtraRecord &a = actors[i];
    int32_t d = game_sprite_dist2d(body, i);
    // the track player is absent: only the state is kept
    if (d < sprites[i].hitag && a.t[0] == 0)
        a.t[0] = 1;
    else if (d >= sprites[i].hitag && a.t[0] == 1)
        a.t[0] = 0;
}

// false when the voice limit keeps the emitter silent for this tick
bool tick_ambient(int16_t i, int16_t body)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    int32_t d = game_sprite_dist3d(body, i);
    if (d < s.hitag && a.t[0] == 0) {
        if (ambient_sounds_playing == sound_voice_count) {
            // make room by silencing a farther emitter, if one plays
            int16_t farther = -1;
            for (int16_t g = status_links.head[STAT_EMITTER]; g >= 0 && farther < 0;
                 g = status_links.next[g])
                if (g != i && sprites[g].tile == TILE_EMITTER && sprites[g].lotag < 999 &&
                    actors[g].t[0] == 1 && game_sprite_dist3d(g, body) > d)
                    farther = g;
            if (farther < 0)
                return false;
            sound_stop_for_sprite(sprites[farther].lotag, farther);
        }
        sound_play_from_sprite(s.lotag, i);
        a.t[0] = 1;
    } else if (d >= s.hitag && a.t[0] == 1) {
        a.t[0] = 0;
        sound_stop_for_sprite(s.lotag, i);
    }
    return true;
}

bool local_player_in(int16_t sector)
{
    for (int16_t p = player_chain_head; p >= 0 && p < MAX_PLAYERS; p = player_chain_next[p])
        if (p == my_player)
            return players[p].sector == sector;
    return false;
}

void tick_random_sound(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.t[4] >= 1) {
        a.t[4]--;
        return;
    }
    if (!local_player_in(s.sector))
        return;
    uint32_t r = uint32_t(int32_t(tick_random));
    uint32_t choices = uint32_t(int32_t(s.hitag) + 1);
    // a range of no choices plays the first; a number past the table is not played
    int32_t sound = s.lotag + int32_t(choices != 0 ? r % choices : 0);
    if (sound >= 0 && sound < SCRIPT_SOUNDS)
        sound_play(int16_t(sound));
    a.t[4] = int32_t(tick_random) % 1040 + 1040;
}

void tick_emitter(int16_t i)
{
    SpriteRecord &s = sprites[i];
    if (s.tile == TILE_RESPAWN) {
        tick_respawn_marker(i);
        return;
    }
    if (s.tile != TILE_EMITTER)
        return;
    ActorExtraRecord &a = actors[i];
    if (a.t[1] != config.sound_toggle) {
        a.t[1] = config.sound_toggle;
        a.t[0] = 0;
    }
    if (s.lotag >= 1000 && s.lotag <= 1999) {
        tick_track_emitter(i);
        return;
    }
    // only numbers of the sound table have flags to read
    if (s.lotag < 0 || s.lotag >= SCRIPT_SOUNDS)
        return;
    if (s.sector < 0 || s.sector >= num_sectors)
        return;
    const SectorRecord &sec = sectors[s.sector];
    if (uint16_t(sec.lotag) > 8 || !config.ambience_toggle || sec.floor_z == sec.ceiling_z)
        return;
    uint8_t flags = sound_flags[s.lotag];
    if (flags & SOUND_AMBIENT) {
        int16_t body = display_body();
        if (valid_sprite(body) && !tick_ambient(i, body))
            return;
    }
    if (flags & SOUND_RANDOM)
        tick_random_sound(i);
}

} // namespace

void actor_tick_sound_emitters()
{
    actor_walk_list(STAT_EMITTER, tick_emitter);
}
