// Runs 1000 game ticks of the bundled first level with every sleeper awake,
// and of the third level with its effectors running too, and prints the
// median time of one tick over several runs.
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "actors/actors.h"
#include "bench/bench_stress.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "bench/bench_game.h"

namespace {


// Starts the real game on dummy SDL drivers, then takes it through a series of levels and times
// batches of game_tick, and finally explosions, on each. Entering a level is followed by copying
// players here, and every restart copies them back, so the copy must belong to the level loaded
// last: a new level needs a new copy before the next restart. Setups run outside the timed spans.
// Results are kept in variables and printed together at the end.
PlayerState players_at_start[MAX_PLAYERS];

// the effectors that wait to be used, set going as if the player had used them
void start_idle_effectors()
{
    // The loop writes fields and relinks nothing, so following next directly is sound. Effectors
    // that match none of the three cases stay as the level start left them.
    for (int16_t i = status_links.head[STAT_EFFECTOR]; i >= 0; i = status_links.next[i]) {
        SpriteRecord &e = sprites[i];
        if (e.lotag == 30)
            actors[i].t[4] = 1;
        else if (e.lotag == 21)
            actors[i].t[0] = 1;
        else if (e.lotag == 0 && sectors[e.sector].lotag == 30)
            e.strength = 1;
    }
}

// a generated level entered as the user's map
void enter_stress_level(const char *kind)
{
    std::string path = bench_stress_map(kind);
    // A path longer than user_map_name is cut, but still ends in a zero.
    std::snprintf(user_map_name, sizeof(user_map_name), "%s", path.c_str());
    pending_level = current_level = 7;
    pending_volume = current_volume = 0;
    players[0].game_mode = MODE_LEVEL_FINISHED;
    level_load_and_start(players[0].game_mode);
    // From here on both restart functions bring back this level's players, not those of the level
    // before.
    std::memcpy(players_at_start, players, sizeof(players));
}

// the level as it starts, every monster asleep
void restart_asleep()
{
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    // This must follow the load, which works on the same players. It also replaces the restart
    // request in game_mode with the mode held after the level was entered.
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    // With clocks, queued input and the random seed reset, the runs of one measurement begin from
    // the same state.
    random_seed = 1;
}

// the player and its body moved into sector s, just inside its first corner
bool place_player(int16_t s)
{
    // The test point is 128 units along x and y from the first wall's point, so it suits sectors
    // that extend towards larger x and y from that corner. For other shapes the function returns
    // false before it has changed anything.
    const WallRecord &w = walls[sectors[s].first_wall];
    int32_t x = w.x + 128, y = w.y + 128;
    if (!eng_point_in_sector(x, y, s))
        return false;
    PlayerState &p = players[0];
    // The player's height relative to the floor is kept, so it has to be taken while p still holds
    // the old place. With the old floor at 0, p.z at -10240 and the new floor at 4096, dz is
    // -10240 and p.z becomes -6144.
    int32_t dz = p.z - eng_floor_z_at(p.sector, p.x, p.y);
    // Setting the previous position too leaves no difference between the two, so the jump does not
    // look like movement.
    p.x = p.prev_x = x;
    p.y = p.prev_y = y;
    p.z = p.prev_z = eng_floor_z_at(s, x, y) + dz;
    p.sector = s;
    if (p.sprite >= 0) {
        sprites[p.sprite].x = x;
        sprites[p.sprite].y = y;
        // The body stands on the floor itself, without dz.
        sprites[p.sprite].z = eng_floor_z_at(s, x, y);
        eng_relink_sprite_sector(p.sprite, s);
    }
    return true;
}

// Does the same restart as restart_asleep, then makes active those dormant sprites whose tile has
// an actor header in the script; the others stay dormant. The result counts the whole active list,
// including sprites the level itself put there.
int restart_awake()
{
    players[0].game_mode = MODE_RESTART_LEVEL;
    level_load_and_start(players[0].game_mode);
    std::memcpy(players, players_at_start, sizeof(players));
    ticks_executed = tick_clock = 0;
    tick_counter = 0;
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    random_seed = 1;
    // The callback moves the visited sprite to another list, so the walk must not depend on that
    // sprite's links afterwards.
    actor_walk_list(STAT_DORMANT, [](int16_t i) {
        if (script_actor_header_of(sprites[i].tile) != 0)
            eng_relink_sprite_status(i, STAT_ACTIVE);
    });
    int awake = 0;
    actor_walk_list(STAT_ACTIVE, [&](int16_t) { awake++; });
    return awake;
}

} // namespace

int main()
{
    // The last argument 0 keeps a driver already chosen in the environment. Both variables must be
    // set before SDL_Init reads them.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!bench_enter_content_dir()) {
        std::fprintf(stderr, "bench_ticks: no built content (vask3d.grp) found\n");
        return 1;
    }
    int awake = 0, awake_effectors = 0, effectors = 0;
    {
        BenchQuietStdout quiet;
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        launcher_choice = LauncherChoice{1, 0, 0, 320, 200};
        game_main_prepare(0, nullptr);
        if (game_outer_pass() != 1)
            return 1;
        // Without the timer, game_clock_tick is no longer called in the background, and the ticks
        // measured are those called for below.
        sdl_remove_ticker();
        players[0].game_mode = MODE_RESTART_LEVEL;
        level_load_and_start(players[0].game_mode);
        std::memcpy(players_at_start, players, sizeof(players));
        awake = restart_awake();
    }

    const int ticks = 1000;
    const int runs = 5;
    // Gives the median microseconds per tick. Each run calls setup untimed, then count ticks in
    // one timed span; dividing by count makes results of 100 and 1000 ticks comparable.
    auto median_ticks = [&](int count, auto setup) {
        std::vector<double> per_tick;
        for (int run = 0; run < runs; run++) {
            {
                BenchQuietStdout quiet;
                setup();
            }
            auto start = std::chrono::steady_clock::now();
            {
                // Creating and destroying this object falls inside the timed span, once per run,
                // and is spread over count ticks.
                BenchQuietStdout quiet;
                for (int t = 0; t < count; t++)
                    game_tick();
            }
            auto end = std::chrono::steady_clock::now();
            per_tick.push_back(std::chrono::duration<double, std::micro>(end - start).count() / count);
        }
        std::sort(per_tick.begin(), per_tick.end());
        // With five sorted runs, 5 / 2 is index 2, the third smallest.
        return per_tick[runs / 2];
    };
    // The effectors are set going after the restart, because loading the level again would undo
    // it.
    auto median_tick = [&](bool with_effectors) {
        return median_ticks(ticks, [&] {
            restart_awake();
            if (with_effectors)
                start_idle_effectors();
        });
    };
    double first_level = median_tick(false);

    // the third level moves its sectors: every effector running, every monster awake
    bool has_third = level_file_names[2][0] != '\0';
    double third_level = 0;
    if (has_third) {
        {
            BenchQuietStdout quiet;
            // Levels count from zero, so 2 is the same entry whose file name was tested above.
            current_level = 2;
            players[0].game_mode = MODE_LEVEL_FINISHED;
            level_load_and_start(players[0].game_mode);
            std::memcpy(players_at_start, players, sizeof(players));
            awake_effectors = restart_awake();
            // Counts the complete effector list, not just those that start_idle_effectors changes.
            actor_walk_list(STAT_EFFECTOR, [&](int16_t) { effectors++; });
        }
        third_level = median_tick(true);
    }

    // the generated levels: 2048 monsters awake in the open hall and in the
    // room grid; then the hall asleep with the player in its first sector and
    // in its last; then explosions all over the hall
    int hall_awake = 0, rooms_awake = 0;
    double hall_tick = 0, rooms_tick = 0, asleep_near = 0, asleep_far = 0, blast_us = 0;
    bool far_placed = true;
    {
        BenchQuietStdout quiet;
        enter_stress_level("rooms");
        rooms_awake = restart_awake();
    }
    rooms_tick = median_ticks(100, [&] { restart_awake(); });
    {
        BenchQuietStdout quiet;
        enter_stress_level("hall");
        // The hall is entered last because the two asleep measurements and the explosions below
        // use it as well.
        hall_awake = restart_awake();
    }
    hall_tick = median_ticks(100, [&] { restart_awake(); });
    asleep_near = median_ticks(1000, [&] { restart_asleep(); });
    asleep_far = median_ticks(1000, [&] {
        restart_asleep();
        // The move comes after the restart, which would put the player back at the start. One
        // failure makes far_placed false for good, later runs skip the move, and the time is not
        // printed.
        far_placed = far_placed && place_player(int16_t(num_sectors - 1));
    });
    {
        const int blasts = 256;
        std::vector<double> per_blast;
        for (int run = 0; run < runs; run++) {
            std::vector<int16_t> bombs;
            {
                BenchQuietStdout quiet;
                restart_awake();
                // a bomb's blast at random points of random cells
                uint32_t lcg = 20261227;
                // The generator starts from the same value in every run, so all runs pick the same
                // sequence of sectors.
                for (int b = 0; b < blasts; b++) {
                    lcg = lcg * 1664525u + 1013904223u;
                    // The low bits of such a generator repeat after short periods, so eight of
                    // them are dropped before the remainder is taken.
                    int16_t s = int16_t((lcg >> 8) % uint32_t(num_sectors));
                    const WallRecord &w = walls[sectors[s].first_wall];
                    int16_t i = eng_alloc_sprite(s, STAT_EFFECT);
                    if (i < 0)
                        break;
                    // Clearing the record also wipes its sector and status, which are written
                    // again below to agree with the lists the sprite was allocated in.
                    sprites[i] = SpriteRecord{};
                    sprites[i].x = w.x + 300;
                    sprites[i].y = w.y + 200;
                    sprites[i].z = eng_floor_z_at(s, w.x + 300, w.y + 200) - 2048;
                    sprites[i].sector = s;
                    sprites[i].status = STAT_EFFECT;
                    sprites[i].tile = 21;
                    sprites[i].parent_sprite = i;
                    actors[i] = ActorExtraRecord{};
                    bombs.push_back(i);
                }
            }
            auto start = std::chrono::steady_clock::now();
            {
                BenchQuietStdout quiet;
                // The blasts of one run follow each other without a restart, so later ones meet
                // what earlier ones left behind.
                for (int16_t i : bombs)
                    actor_radius_damage(i, 2048, 10, 20, 30, 40);
            }
            auto end = std::chrono::steady_clock::now();
            // The divisor is the number of bombs really placed, which is below 256 if sprites ran
            // out, and 1 if there were none.
            per_blast.push_back(std::chrono::duration<double, std::micro>(end - start).count() /
                                double(bombs.empty() ? 1 : bombs.size()));
        }
        std::sort(per_blast.begin(), per_blast.end());
        blast_us = per_blast[runs / 2];
    }

    std::printf("active_actors: %d actors\n", awake);
    std::printf("tick_us: %.2f us\n", first_level);
    if (has_third) {
        std::printf("effectors: %d effectors\n", effectors);
        std::printf("active_actors_effectors: %d actors\n", awake_effectors);
        std::printf("tick_us_effectors: %.2f us\n", third_level);
    }
    std::printf("active_actors_hall: %d actors\n", hall_awake);
    std::printf("tick_us_hall_2048: %.1f us\n", hall_tick);
    std::printf("active_actors_rooms: %d actors\n", rooms_awake);
    std::printf("tick_us_rooms_2048: %.1f us\n", rooms_tick);
    std::printf("tick_us_asleep_near: %.2f us\n", asleep_near);
    // A failed placement costs this one figure; the program still ends with 0.
    if (far_placed)
        std::printf("tick_us_asleep_far: %.2f us\n", asleep_far);
    else
        std::fprintf(stderr, "bench_ticks: the player could not be placed in the last sector\n");
    std::printf("radius_damage_us: %.2f us\n", blast_us);
    return 0;
}
