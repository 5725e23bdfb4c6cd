// Sound table use: loading sound files, the start rules of positional and
// plain sounds, stops, the position update and the end-of-voice report.
#include "sound/sound.h"
#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include <cstdio>
#include <cstdlib>
#include <utility>

// Decides which sounds may start, keeps track of the positional ones and keeps their data loaded.
// sound_play_at works out distance, angle and pitch, readies the data through sound_make_ready and
// records a voice above 0 in sound_instance; sound_play skips the position work and records
// nothing. While a record lives, sound_update_positions pans its voice. The stop functions only
// ask the driver to stop, and the record goes when sound_voice_done gets the sound's number, so
// slots 0 to live_instances - 1 are the ones in use.
SoundState sound_state[SOUND_COUNT];
SoundInstance sound_instance[SOUND_COUNT][SOUND_SLOTS];
int32_t sound_lengths[SOUND_COUNT];
int32_t ambient_sounds_playing;
void (*sound_driver_hook)(const SoundDriverCall *call);

static constexpr int16_t TILE_EMITTER = 5;
static constexpr int16_t TILE_PLAYER_BODY = 1405;
static constexpr int32_t MAX_HEARD = 31444;
static constexpr int32_t NEAREST = 6720;
static constexpr int32_t INDOOR_CAP = 6144;
static constexpr int32_t EYE_HEIGHT = 6144;
static constexpr int16_t QUOTE_SOUND_MISSING = 113;

static bool valid_sound(int32_t n) { return n >= 0 && n < SOUND_COUNT; }
static bool valid_sprite(int32_t i) { return i >= 0 && i < ENG_MAX_SPRITES; }
static bool valid_sector(int32_t s) { return s >= 0 && s < ENG_MAX_SECTORS; }
static bool has_flag(int16_t n, uint8_t flag) { return sound_flags[n] & flag; }

// the short-wall sounds keep a close, muffled distance wherever they come from
static bool is_close_sound(int16_t n) { return n == 9 || n == 14 || n == 17; }

// the lock byte is compared as a signed value, so 200 and up never match
static bool lock_held(uint8_t lock)
{
    int32_t value = int8_t(lock);
    return value >= SOUND_LOCK_KEEP;
}

// The caller has worked out result before the hook runs, so the hook can watch a call but not
// change its answer.
int32_t sound_driver(SoundDriverOp op, int32_t sound, int32_t result, SoundDriverCall call)
{
    call.op = op;
    call.sound = sound;
    if (sound_driver_hook)
        sound_driver_hook(&call);
    return result;
}

struct Listener {
    int32_t x, y, z;
    int16_t sector;
    int32_t angle;
};

static Listener start_listener()
{
    const PlayerState &p = players[display_player];
    return {p.prev_x, p.prev_y, p.prev_z, p.sector, p.angle + p.head_turn};
}

// While effector_camera_sprite is a valid sprite, running sounds are heard from that camera; new
// starts use start_listener regardless.
static Listener update_listener()
{
    if (valid_sprite(effector_camera_sprite)) {
        const SpriteRecord &c = sprites[effector_camera_sprite];
        return {c.x, c.y, c.z, c.sector, c.angle};
    }
    return start_listener();
}

static bool is_emitter(int16_t sprite) { return sprites[sprite].tile == TILE_EMITTER; }
static bool is_own_body(int16_t sprite)
{
    const SpriteRecord &s = sprites[sprite];
    return s.tile == TILE_PLAYER_BODY && s.vel_y == display_player;
}
static bool listener_under_water(const Listener &l)
{
    return valid_sector(l.sector) && sectors[l.sector].lotag == 2;
}

// distance from the listener to the point (x, y, z) of the sprite, with the
// emitters' own range, the table's offset and the muffling of hidden sources
static int32_t heard_distance(const Listener &l, int16_t n, int16_t sprite, int32_t x, int32_t y,
                              int32_t z)
{
    const SpriteRecord &s = sprites[sprite];
    int32_t d = game_dist3d(l.x - x, l.y - y, (l.z - z) >> 4);
    if (is_emitter(sprite) && s.lotag < 999 && valid_sector(s.sector) &&
        (sectors[s.sector].lotag & 255) < 9 && !has_flag(n, SOUND_FLAG_FULL_VOLUME)) {
        // a hitag of -1 would divide by zero: it carries as far as 0
        int32_t range = s.hitag + 1 != 0 ? s.hitag + 1 : 1;
        // A range of 16384 leaves d alone and a smaller one makes the sound fade sooner: hitag
        // 8191 gives 8192, so 1000 becomes 2000. The shift needs 64 bits, since d << 14 overflows
        // 32 bits from 131072 up.
        d = int32_t((int64_t(d) << 14) / range);
    }
    return d;
}

static int32_t offset_and_hidden(const Listener &l, int16_t n, int16_t sprite, int32_t d)
{
    d += sound_distance_offset[n];
    if (d < 0)
        d = 0;
    const SpriteRecord &s = sprites[sprite];
    // A source out of sight sounds one thirty-second farther away: 6400 becomes 6600. Emitters are
    // exempt, and a distance of 0 skips the sight test.
    if (d != 0 && !is_emitter(sprite) &&
        !eng_line_of_sight(l.x, l.y, l.z - EYE_HEIGHT, l.sector, s.x, s.y, s.z - EYE_HEIGHT,
                           s.sector))
        d += d >> 5;
    return d;
}

static int32_t listener_angle(const Listener &l, int32_t x, int32_t y)
{
    // A full turn is 2048. The vector runs from the source to the listener, and the mask wraps the
    // difference into 0 to 2047: listener angle 512 and vector angle 1024 give 1536.
    return (l.angle + 2048 - eng_angle_of(l.x - x, l.y - y)) & 2047;
}

static int32_t sound_pitch(int16_t n)
{
    // The table may hold the two bounds in either order. high itself is not drawn: bounds -100 and
    // 100 give -100 to 99. Equal bounds must return early, since the modulus would be 0.
    int32_t low = sound_pitch_from[n], high = sound_pitch_to[n];
    if (low > high)
        std::swap(low, high);
    if (low == high)
        return sound_pitch_from[n];
    int32_t draw = std::rand();        // audible variety only: the world's seed stays untouched
    return low + draw % (high - low);
}

int32_t sound_cache_file(int16_t n)
{
    if (!valid_sound(n) || !config.sound_toggle || fx_device == 13)
        return 0;
    int32_t handle = eng_file_open(sound_file_names[n], use_internal_defaults);
    if (handle < 0) {
        std::snprintf(quote_table[QUOTE_SOUND_MISSING], SCRIPT_QUOTE_LENGTH, "Sound %s(#%ld) not found.",
                      sound_file_names[n], long(n));
        player_show_quote(QUOTE_SOUND_MISSING, &players[my_player]);
        return 0;
    }
    SoundState &st = sound_state[n];
    int32_t length = eng_file_length(handle);
    sound_lengths[n] = length;
    st.lock = SOUND_LOCK_KEEP;
    eng_cache_alloc(&st.data, length, &st.lock);
    // A failed allocation is turned into -1, so it leaves by the same path as a short read.
    int32_t got = st.data ? eng_file_read(handle, st.data, length) : -1;
    eng_file_close(handle);
    if (got != length) {
        // a short read would hand the driver whatever the block held before
        eng_cache_release(&st.data);
        return 0;
    }
    return 1;
}

// loads the sound or renews the lock of its loaded block; false when it cannot load
static bool sound_make_ready(int16_t n)
{
    SoundState &st = sound_state[n];
    if (!st.data)
        return sound_cache_file(n) == 1;
    if (lock_held(st.lock))
        st.lock++;
    else
        st.lock = SOUND_LOCK_KEEP;
    return true;
}

// loop start from the data's header; a file too short to hold one loops from 0
static int32_t loop_start_of(int16_t n)
{
    if (sound_lengths[n] < 22)
        return 0;
    return eng_get_u16(sound_state[n].data + 20);
}

// A VOC file starts with the C of Creative, a WAV with the R of RIFF. The data must be loaded, so
// callers run sound_make_ready first.
static int32_t is_wav(int16_t n) { return sound_state[n].data[0] != 'C'; }

static bool voice_sound_live()
{
    for (int16_t i = 0; i < SOUND_COUNT; i++)
        if (has_flag(i, SOUND_FLAG_VOICE) && sound_state[i].live_instances > 0)
            return true;
    return false;
}

// Returns the driver's answer once a start is tried, -1 when a rule refuses it, and 0 when the
// data cannot be loaded or a global sound is passed on. The point x, y, z serves this start alone;
// sound_update_positions goes by the sprite.
int32_t sound_play_at(int16_t n, int16_t sprite, int32_t x, int32_t y, int32_t z)
{
    // a start from no sprite has no place to be heard from
    if (!valid_sound(n) || !valid_sprite(sprite))
        return -1;
    const PlayerState &local = players[my_player];
    // The driver is asked for a voice only after the tests before it pass. The instance limit
    // keeps the slot written further down below SOUND_SLOTS. An exit countdown of 1 to 78 blocks
    // starts, while 0 or 79 does not.
    if (fx_device == 13 || (has_flag(n, SOUND_FLAG_ADULT) && config.out) || !config.sound_toggle ||
        sound_state[n].live_instances >= SOUND_SLOTS ||
        !sound_driver(SDRV_VOICE_AVAILABLE, n, stub_one(sound_priority[n])) ||
        (local.exit_countdown > 0 && local.exit_countdown < 79) || (local.game_mode & MODE_MENU))
        return -1;

    // A global sound leaves before the rules on whose voice is heard and on one voice at a time.
    // Whether sound_play started it is not passed back.
    if (has_flag(n, SOUND_FLAG_GLOBAL)) {
        sound_play(n);
        return 0;
    }

    const SpriteRecord &s = sprites[sprite];
    if (has_flag(n, SOUND_FLAG_VOICE)) {
        if (!config.voice_toggle)
            return -1;
        if (players_in_game > 1 && s.tile == TILE_PLAYER_BODY && s.vel_y != display_player &&
            game_type != 1)
            return -1;
        if (voice_sound_live())
            return -1;
    }

    Listener l = start_listener();
    int32_t d = heard_distance(l, n, sprite, x, y, z);
    int32_t pitch = sound_pitch(n);
    d = offset_and_hidden(l, n, sprite, d);

    // Close sounds are never too far to start, and under water their drawn pitch drops by 1024.
    // The others get a fixed -768 there, except voices, and are refused beyond 31444 unless an
    // emitter makes them.
    if (is_close_sound(n)) {
        if (d > INDOOR_CAP)
            d = INDOOR_CAP;
        if (listener_under_water(l))
            pitch -= 1024;
    } else {
        if (listener_under_water(l) && !has_flag(n, SOUND_FLAG_VOICE))
            pitch = -768;
        if (d > MAX_HEARD && !is_emitter(sprite))
            return -1;
    }

    SoundState &st = sound_state[n];
    // A repeat from the sprite in slot 0, a start with two already live or a dead enemy's sound
    // asks for the newest voice to end first. The count falls when the driver reports that end,
    // not here.
    if (st.live_instances > 0 && !is_emitter(sprite)) {
        if (sound_instance[n][0].sprite == sprite || st.live_instances >= 2 ||
            (actor_is_enemy(sprite) && s.strength <= 0))
            sound_stop_newest(n);
    }

    int32_t angle;
    if (is_own_body(sprite)) {
        angle = 0;
        d = 0;
    } else {
        angle = listener_angle(l, x, y);
    }

    if (!sound_make_ready(n))
        return 0;

    // Full volume is applied before the floor, so such a sound goes out at 6720, which is 105
    // after the shift and matches the unlooped start in sound_play. Close sounds, capped at 6144,
    // end up there too.
    if (has_flag(n, SOUND_FLAG_FULL_VOLUME))
        d = 0;
    if (d < NEAREST)
        d = NEAREST;

    int32_t voice;
    if (has_flag(n, SOUND_FLAG_LOOP)) {
        if (st.live_instances > 0)
            return -1;
        int32_t loop_start = loop_start_of(n), loop_end = loop_start + sound_lengths[n];
        SoundDriverCall c{};
        // angle carries the distance as well, so a looped start has no direction until
        // sound_update_positions pans it.
        c.pitch = pitch, c.angle = d >> 6, c.distance = d >> 6, c.loop_start = loop_start,
        c.loop_end = loop_end, c.wav = is_wav(n);
        // the looped start, VOC or WAV form by the first byte of the data
        voice = sound_driver(SDRV_START_LOOPED, n,
                       stub_one(st.data, loop_start, loop_end, pitch, d >> 6, d >> 6, 0,
                                sound_priority[n], n), c);
    } else {
        SoundDriverCall c{};
        c.pitch = pitch, c.angle = angle >> 6, c.distance = d >> 6, c.wav = is_wav(n);
        // the positional start, VOC or WAV form by the first byte of the data
        voice = sound_driver(SDRV_START_POSITIONAL, n,
                       stub_one(st.data, pitch, angle >> 6, d >> 6, sound_priority[n], n), c);
    }

    if (voice > 0) {
        sound_instance[n][st.live_instances] = {sprite, voice};
        st.live_instances++;
        return voice;
    }
    // No voice means no end-of-voice report to lower the lock, so it is given back here.
    st.lock--;
    return voice;
}

int32_t sound_play_from_sprite(int16_t n, int16_t sprite)
{
    if (!valid_sound(n) || !valid_sprite(sprite))
        return -1;
    const SpriteRecord &s = sprites[sprite];
    return sound_play_at(n, sprite, s.x, s.y, s.z);
}

// Leaves no record in sound_instance, so the position update and the stop functions cannot find a
// voice begun here.
int32_t sound_play(int16_t n)
{
    if (!valid_sound(n))
        return 0;
    if (fx_device == 13 || !config.sound_toggle ||
        (has_flag(n, SOUND_FLAG_VOICE) && !config.voice_toggle) ||
        (has_flag(n, SOUND_FLAG_ADULT) && config.out) ||
        !sound_driver(SDRV_VOICE_AVAILABLE, n, stub_one(sound_priority[n])))
        return 0;
    int32_t pitch = sound_pitch(n);
    if (!sound_make_ready(n))
        return 0;
    SoundState &st = sound_state[n];
    int32_t result;
    SoundDriverCall c{};
    c.pitch = pitch, c.wav = is_wav(n);
    if (has_flag(n, SOUND_FLAG_LOOP)) {
        int32_t loop_start = loop_start_of(n), loop_end = loop_start + sound_lengths[n];
        c.angle = 150, c.distance = 150, c.loop_start = loop_start, c.loop_end = loop_end;
        result = sound_driver(SDRV_START_LOOPED, n,
                        stub_one(st.data, loop_start, loop_end, pitch, 150, 150, 150,
                                 sound_priority[n], n), c);
    } else {
        c.angle = 0, c.distance = 105;
        result = sound_driver(SDRV_START_POSITIONAL, n,
                        stub_one(st.data, pitch, 0, 105, sound_priority[n], n), c);
    }
    if (result <= 0)
        st.lock--;
    return 0;
}

// live_instances stays as it is until sound_voice_done lowers it, so a second call before that
// report names the same voice again.
void sound_stop_newest(int16_t n)
{
    if (!valid_sound(n) || sound_state[n].live_instances <= 0)
        return;
    SoundDriverCall c{};
    c.voice = sound_instance[n][sound_state[n].live_instances - 1].voice;
    sound_driver(SDRV_STOP, n, stub_one(c.voice), c);
    stub_noop(n);                       // the driver's second stop by sound number
}

void sound_stop_for_sprite(int16_t n, int16_t sprite)
{
    if (!valid_sound(n))
        return;
    for (int32_t j = 0; j < sound_state[n].live_instances; j++)
        if (sound_instance[n][j].sprite == sprite) {
            SoundDriverCall c{};
            c.voice = sound_instance[n][j].voice;
            sound_driver(SDRV_STOP, n, stub_one(c.voice), c);
            return;
        }
}

void sound_update_positions()
{
    ambient_sounds_playing = 0;
    Listener l = update_listener();
    for (int16_t n = 0; n < SOUND_COUNT; n++) {
        // The count is read on every round, since a stop inside the loop may bring an end report
        // that shrinks it.
        for (int32_t j = 0; j < sound_state[n].live_instances; j++) {
            int16_t s = sound_instance[n][j].sprite;
            if (!valid_sprite(s))
                continue;
            const SpriteRecord &sp = sprites[s];
            int32_t angle = 0, d = 0;
            if (!is_own_body(s)) {
                angle = listener_angle(l, sp.x, sp.y);
                d = heard_distance(l, n, s, sp.x, sp.y, sp.z);
            }
            d = offset_and_hidden(l, n, s, d);
            // Counted before the distance and loading steps, so an emitter adds to the total even
            // if its voice is not panned this time.
            if (is_emitter(s) && sp.lotag < 999)
                ambient_sounds_playing++;
            if (is_close_sound(n)) {
                if (d > INDOOR_CAP)
                    d = INDOOR_CAP;
            } else if (d > MAX_HEARD && !is_emitter(s)) {
                sound_stop_newest(n);
                continue;
            }
            if (!sound_state[n].data && !sound_cache_file(n))
                continue;
            if (has_flag(n, SOUND_FLAG_FULL_VOLUME))
                d = 0;
            if (d < NEAREST)
                d = NEAREST;
            SoundDriverCall c{};
            c.voice = sound_instance[n][j].voice, c.angle = angle >> 6, c.distance = d >> 6;
            sound_driver(SDRV_PAN, n, stub_one(c.voice, angle >> 6, d >> 6), c);
        }
    }
}

// value is a sound number, not a voice, so the report cannot say which instance ended. The first
// matching emitter is taken to be the one; failing that, the last slot is dropped.
void sound_voice_done(int32_t value)
{
    // remote sounds report negative numbers; their locks never read 200 or more
    if (!valid_sound(value))
        return;
    int16_t n = int16_t(value);
    SoundState &st = sound_state[n];
    if (st.live_instances > 0) {
        int32_t last = st.live_instances - 1;
        if (!has_flag(n, SOUND_FLAG_FULL_VOLUME)) {
            for (int32_t j = 0; j <= last; j++) {
                int16_t s = sound_instance[n][j].sprite;
                if (!valid_sprite(s) || !is_emitter(s) || sprites[s].lotag >= 999 ||
                    !valid_sector(sprites[s].sector) || sectors[sprites[s].sector].lotag >= 3)
                    continue;
                actors[s].t[0] = 0;
                // The last record fills the hole so the live slots stay packed: with 3 live and
                // the match in slot 0, slot 2 is copied there and cleared, and the count drops to
                // 2.
                if (j != last)
                    sound_instance[n][j] = sound_instance[n][last];
                break;
            }
        }
        st.live_instances--;
        sound_instance[n][last].sprite = -1;
    }
    // Outside the block above because a sound begun by sound_play has no live instance yet holds
    // the lock too.
    st.lock--;
}

void sound_release_locks()
{
    for (SoundState &st : sound_state)
        if (lock_held(st.lock))
            st.lock = SOUND_LOCK_KEEP - 1;
    for (uint8_t &lock : remote_sound_locks)
        if (lock_held(lock))
            lock = SOUND_LOCK_KEEP - 1;
}

int32_t sound_live_instances(int16_t n) { return valid_sound(n) ? sound_state[n].live_instances : 0; }

int16_t sound_instance_sprite(int16_t n, int32_t slot)
{
    // Slots are checked against the live count, not SOUND_SLOTS: an untouched record holds sprite
    // 0, which is a valid sprite number.
    if (!valid_sound(n) || slot < 0 || slot >= sound_state[n].live_instances)
        return -1;
    return sound_instance[n][slot].sprite;
}

// A lock of 200 reads as -56 and 199 as -57; a number outside the table gives 0.
int8_t sound_lock_byte(int16_t n) { return valid_sound(n) ? int8_t(sound_state[n].lock) : 0; }
