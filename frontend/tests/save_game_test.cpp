// Saved games on the bundled first level in mid-play (a door on its way, a
// wall point sliding, a rocket in flight, an awake and a sleeping trooper):
// a save brings the game back exactly and plays on the same; damaged files
// are refused with the game untouched; a failing write keeps the old save.
#include <SDL.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/save_local.h"
#include "launcher/launcher.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "tests/bundled_game.h"

namespace {

namespace fs = std::filesystem;

// Runs the real game in one process and compares its state before and after saves and loads. The
// level is first started from the content folder, then the process moves to a temporary folder
// where the slot files land; before each test that folder is emptied and the level is entered
// again and played to the same busy moment. Snapshot compares raw memory, while play() gives a
// hash per tick under fixed input, which is repeatable only after reset_driver(). Bad files come
// either from altered bytes of a good save or from write_edited(), which captures the game,
// changes the image and writes its fields out.
std::vector<uint8_t> file_bytes(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const char *name, const std::vector<uint8_t> &bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a load opens the same file.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

// the arrays a save converts on their way to the file
struct Snapshot {
    // The blocks lie one after another in the order of the constructor's add() calls. The restore
    // test finds script_code by adding up the sizes of the blocks before it, so a new block ahead
    // of it changes that offset.
    std::vector<uint8_t> bytes;
    Snapshot()
    {
        add(&eng_world, sizeof eng_world);
        add(sprites, sizeof sprites);
        add(actors, sizeof actors);
        add(script_code, sizeof script_code);
        add(script_reference_map, sizeof script_reference_map);
        add(actor_script_table, sizeof actor_script_table);
        add(&moving_values, sizeof moving_values);
        // the save's own message aside
        PlayerState me = players[my_player];
        // A save sets its message in the live player, so the two message fields are cleared in a
        // copy and the running game is left as it is.
        me.quote = me.quote_ticks = 0;
        add(players, sizeof players);
        // Lays the cleared copy over this player's record in the bytes just added. The offset
        // counts back from the end of the buffer, so players has to be the last block at this
        // point.
        std::memcpy(bytes.data() + bytes.size() - sizeof players + size_t(my_player) * sizeof me, &me,
                    sizeof me);
    }
    void add(const void *p, size_t n)
    {
        const uint8_t *b = static_cast<const uint8_t *>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

// the game's hash, less the message on the screen
uint64_t hash_without_quote()
{
    // Clears the two message fields for the length of the hash and then puts them back. A refused
    // load posts a message, which would otherwise look like a change to the game.
    PlayerState &p = players[my_player];
    int16_t quote = p.quote, ticks = p.quote_ticks;
    p.quote = p.quote_ticks = 0;
    uint64_t hash = game_state_hash();
    p.quote = quote;
    p.quote_ticks = ticks;
    return hash;
}

// Returns the lowest matching sprite index, or -1 if there is none. The default status of -1
// accepts a sprite in whichever list it is, apart from the free list.
int16_t find_tile(int32_t tile, int16_t status = -1)
{
    for (int16_t i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status != ENG_FREE_LIST && sprites[i].tile == tile &&
            (status < 0 || sprites[i].status == status))
            return i;
    return -1;
}

class SaveGameTest : public ::testing::Test {
protected:
    // These are static because gtest builds a new fixture object for each test, while the started
    // game and the folder have to last through the whole suite.
    static inline bool started = false;
    static inline fs::path work;

    void SetUp() override
    {
        const char *env = std::getenv("QUORIN_CONTENT_DIR");
        fs::path dir = env ? env : fs::current_path() / "data";
        // The skip returns from SetUp() at once, so work stays empty, and TearDownTestSuite()
        // tests for that before it removes anything.
        if (!fs::exists(dir / "vask3d.grp"))
            GTEST_SKIP() << "no built content";
        if (!started) {
            // The level is started while the current folder is the content folder; the move to the
            // temporary folder comes after it. From then on relative names such as game1.sav refer
            // to the temporary folder.
            ASSERT_EQ(chdir(dir.c_str()), 0);
            ASSERT_TRUE(test_start_first_level(true));
            started = true;
            // the saves of these tests go to a folder of their own
            char name[] = "/tmp/quorin_saves_XXXXXX";
            ASSERT_NE(mkdtemp(name), nullptr);
            work = name;
            ASSERT_EQ(chdir(name), 0);
        }
        // remove_all() is needed because one test leaves a directory named game3.sav.tmp behind,
        // with which a save to slot 3 in a later test would fail.
        for (const auto &entry : fs::directory_iterator(work))
            fs::remove_all(entry.path());
        start_mid_play();
    }

    static void TearDownTestSuite()
    {
        if (!work.empty())
            fs::remove_all(work);
    }

    // The first level entered afresh, then played into the middle of things.
    void start_mid_play()
    {
        // Clears what the previous test left in the actors before the level is entered again.
        std::memset(actors, 0, sizeof actors);
        players[0].game_mode = MODE_RESTART_LEVEL;
        level_load_and_start(players[0].game_mode);
        players[0].game_mode = MODE_IN_GAME;
        // The driver is reset and the random seed fixed before the first tick, so that each test
        // reaches the same moment in play.
        reset_driver();
        random_seed = 777;
        int32_t trooper_tile = script_label_values[script_find_label("TROOPER")];
        int16_t awake = find_tile(int16_t(trooper_tile));
        ASSERT_GE(awake, 0);
        // a second trooper, far behind the first room's pillar, sleeps on
        int16_t sleeper = actor_spawn(players[0].sprite, int16_t(trooper_tile));
        ASSERT_GE(sleeper, 0);
        eng_place_sprite(sleeper, 300, 300, sectors[0].floor_z);
        test_place_player_in_view_of(awake);
        // Gives the trooper up to 200 ticks to notice the player and stops as soon as it leaves
        // the dormant list; the assertion after the loop catches one that stayed asleep.
        for (int t = 0; t < 200 && sprites[awake].status == STAT_DORMANT; t++)
            game_tick();
        ASSERT_NE(sprites[awake].status, STAT_DORMANT) << "the trooper never woke";
        int16_t door = -1;
        // Takes the first sector whose tag has 20 in its low byte. Bits above that byte do not
        // matter to the match.
        for (int16_t s = 0; s < num_sectors && door < 0; s++)
            if ((sectors[s].lotag & 0xFF) == 20)
                door = s;
        ASSERT_GE(door, 0);
        sector_actuate(door, players[0].sprite);
        // a sliding door's point: the one wall target the file names
        sliding_wall = sectors[door].first_wall;
        // Adds a second moving value, the x of the door's first wall, heading 64 units on by 1 at
        // a time. Three ticks later it is still under way, which the count of at least 2 below
        // confirms.
        ASSERT_GE(sector_start_moving_value(door, &walls[sliding_wall].x, walls[sliding_wall].x + 64, 1), 0);
        for (int t = 0; t < 3; t++)
            game_tick();
        // the trooper's rocket leaves its hand in the tick of the save
        game_shoot(awake, 2605);
        ASSERT_GE(find_tile(2605, STAT_PROJECTILE), 0) << "the rocket is in flight";
        ASSERT_GE(moving_values.moving_count, 2) << "the door and the wall point are moving";
        std::snprintf(save_slot_names[1], sizeof save_slot_names[1], "MID PLAY");
    }

    // what a load leaves of the tick driver, so that two runs start alike
    static void reset_driver()
    {
        level_reset_per_level_state();
        level_reset_clocks();
        tick_counter = 0;
        paused = 0;
    }

    // the hashes of n ticks of a fixed input script: walking, turning, firing
    static std::vector<uint64_t> play(int n)
    {
        std::vector<uint64_t> hashes;
        for (int t = 0; t < n; t++) {
            // The input goes into the queue place that the next game_tick() reads, so it has to be
            // written before the call. Masking with INPUT_QUEUE_TICKS - 1 wraps the index and
            // needs a power of two.
            PlayerInput &in = tick_input_queue[ticks_executed & (INPUT_QUEUE_TICKS - 1)][0];
            in = PlayerInput{};
            // The input depends on t alone, so two runs of the same length get the same input.
            // Movement goes from -900 to 900 in 7 ticks, turning from -2 to 2 in 5, and fire comes
            // on ticks 3, 14, 25 and 36 of a run of 40.
            in.move_x = int16_t((t % 7) * 300 - 900);
            in.turn = int8_t(t % 5 - 2);
            in.bits = (t % 11 == 3) ? uint32_t(INPUT_FIRE) : 0u;
            game_tick();
            hashes.push_back(game_state_hash());
        }
        return hashes;
    }

    int16_t sliding_wall = -1;
};

TEST_F(SaveGameTest, ARestoredGameIsTheSavedOneAndPlaysOnTheSame)
{
    Snapshot before;
    ASSERT_EQ(save_write_game(1), 0);
    EXPECT_TRUE(Snapshot().bytes == before.bytes) << "the writer changed the game";
    EXPECT_STREQ(quote_table[122], "GAME SAVED");
    // The first save can leave its message in the player's record, so the two files compared are
    // the second and third, both made with that message already set.
    ASSERT_EQ(save_write_game(1), 0);
    std::vector<uint8_t> first = file_bytes("game1.sav");
    ASSERT_EQ(save_write_game(1), 0);
    EXPECT_TRUE(file_bytes("game1.sav") == first) << "the same game saved twice differs";
    EXPECT_FALSE(fs::exists("game1.sav.tmp"));

    // These are addresses inside the live sectors and walls. The load has to work them out again
    // from the file and arrive at the same ones.
    std::vector<int32_t *> targets(moving_values.moving_value,
                                   moving_values.moving_value + moving_values.moving_count);
    // The load resets the tick driver as well, so the reference hash and the 40 reference ticks
    // are taken after the same reset. Without it the two runs would start from different clocks.
    reset_driver();
    uint64_t at_save = game_state_hash();
    std::vector<uint64_t> after_save = play(40);

    // play on, then wipe what the file must bring back by itself
    play(25);
    // The fill of 0x5A and the zeros make sure that a block the load forgot cannot pass by still
    // holding its old contents.
    std::memset(actors, 0x5A, sizeof actors);
    std::memset(script_code, 0, sizeof script_code);
    std::memset(actor_script_table, 0, sizeof actor_script_table);
    moving_values = MovingValueList{};
    save_slot_names[1][0] = 0;
    ASSERT_EQ(save_read_game(1), 0);

    EXPECT_EQ(game_state_hash(), at_save);
    EXPECT_TRUE(std::memcmp(script_code, before.bytes.data() + sizeof eng_world + sizeof sprites +
                                             sizeof actors,
                            sizeof script_code) == 0);
    ASSERT_EQ(moving_values.moving_count, int32_t(targets.size()));
    for (size_t i = 0; i < targets.size(); i++) {
        // Having the right address is not enough: a restored moving value must also be in the
        // interpolation list again, or it would be drawn in steps.
        EXPECT_EQ(moving_values.moving_value[i], targets[i]) << "target " << i;
        bool drawn_smoothly = false;
        for (int32_t k = 0; k < interp_list.count; k++)
            drawn_smoothly |= interp_list.address[k] == targets[i];
        EXPECT_TRUE(drawn_smoothly) << "target " << i;
    }
    EXPECT_TRUE(std::find(targets.begin(), targets.end(), &walls[sliding_wall].x) != targets.end());
    EXPECT_STREQ(save_slot_names[1], "MID PLAY");
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_EQ(input_sampling_on, 1);
    // Compares 40 hashes, one per tick, so a difference that shows up in a single tick and then
    // vanishes is still found.
    EXPECT_EQ(play(40), after_save);

    // the start-up reader finds the name through the stream reader
    save_slot_names[1][0] = 0;
    save_read_slot_names();
    EXPECT_STREQ(save_slot_names[1], "MID PLAY");
}

// Writes an image of the running game, changed by edit, as slot 4.
void write_edited(const std::function<void(SaveImage &)> &edit)
{
    auto image = std::make_unique<SaveImage>();
    // The image is taken from the running game and only then edited, so the game itself keeps its
    // good values.
    save_capture(image.get(), save_slot_names[4]);
    edit(*image);
    SaveField fields[SAVE_FIELDS];
    save_fields(image.get(), fields);
    std::FILE *f = std::fopen("game4.sav", "wb");
    // The element count is asked of the edited image, and the blocks are written in the normal
    // way. Such a file is well formed, so what gets it refused is the edited value and not broken
    // compression.
    for (const SaveField &field : fields)
        eng_write_compressed(field.data, field.element_size, save_field_count(*image, field), f);
    std::fclose(f);
}

TEST_F(SaveGameTest, DamagedFilesAreRefusedAndTheGameGoesOnUntouched)
{
    ASSERT_EQ(save_write_game(4), 0);
    const std::vector<uint8_t> good = file_bytes("game4.sav");
    // A stored block is a 20-byte header, with the length of the data at byte 12, followed by that
    // data. This gives the size of the first block, whose last byte one of the cases flips.
    const size_t first_block = 20 + eng_get_u32(good.data() + 12);
    auto replace_first = [&](int32_t field_index, int32_t value) {
        // field 1 or 2 rewritten in place of the stored one
        std::FILE *f = std::fopen("game4.sav", "wb");
        size_t at = 0;
        // Steps over field_index whole blocks to find where the one to be replaced begins.
        for (int32_t i = 0; i < field_index; i++)
            at += 20 + eng_get_u32(good.data() + at + 12);
        std::fwrite(good.data(), 1, at, f);
        eng_write_compressed(&value, 4, 1, f);
        // The rest is copied from behind the old block, measured in the good file, because the new
        // block may compress to another length.
        size_t next = at + 20 + eng_get_u32(good.data() + at + 12);
        std::fwrite(good.data() + next, 1, good.size() - next, f);
        std::fclose(f);
    };
    // quote is the number of the message the player should see: 114 for the version, 124 for the
    // number of players and 122 for the other kinds of damage.
    struct Case {
        const char *what;
        std::function<void()> make;
        int16_t quote;
    };
    const Case cases[] = {
        {"another version", [&] { replace_first(0, 117); }, 114},
        {"another player count", [&] { replace_first(1, 2); }, 124},
        {"cut inside the header", [&] { write_bytes("game4.sav", {good.begin(), good.begin() + 30}); }, 122},
        {"cut in the middle", [&] { write_bytes("game4.sav", {good.begin(), good.begin() + long(good.size() / 2)}); }, 122},
        {"its last byte missing", [&] { write_bytes("game4.sav", {good.begin(), good.end() - 1}); }, 122},
        {"a byte after its end", [&] { auto b = good; b.push_back(0); write_bytes("game4.sav", b); }, 122},
        {"a flipped bit", [&] { auto b = good; b[b.size() * 2 / 3] ^= 0x10; write_bytes("game4.sav", b); }, 122},
        {"a flipped bit in the first field", [&] { auto b = good; b[first_block - 1] ^= 1; write_bytes("game4.sav", b); }, 114},
        {"a spent queue past the ring", [] { write_edited([](SaveImage &m) { m.spent_capacity = 1025; }); }, 122},
        {"65 moving values", [] { write_edited([](SaveImage &m) { m.moving_count = 65; }); }, 122},
        {"a moving value on a sector's tag", [] {
             // A target is stored as a byte offset with the sectors first, 40 bytes each. 40 * 3 +
             // 34 = 154 falls inside sector 3, on a field that is not allowed to move.
             write_edited([](SaveImage &m) { m.moving_targets[0] = 40 * 3 + 34; }); }, 122},
        {"a moving value one byte off a wall point", [] {
             // The walls follow the sectors at 40960 and take 32 bytes each. Wall 5 starts at
             // 41120, so 41121 is inside the walls but not on a coordinate.
             write_edited([](SaveImage &m) { m.moving_targets[0] = 40960 + 32 * 5 + 1; }); }, 122},
        {"a code reference off a word", [] {
             write_edited([](SaveImage &m) {
                 // code_map marks the words that hold references, kept as byte offsets into the
                 // code. The first marked one is moved by 2, off the four-byte step, and the loop
                 // stops there.
                 for (int32_t w = 0; w < SCRIPT_CODE_WORDS; w++)
                     if (m.code_map[w]) { m.code[w] += 2; break; }
             }); }, 122},
        {"a code reference past the code", [] {
             write_edited([](SaveImage &m) {
                 // SCRIPT_CODE_WORDS * 4 is the size of the code in bytes, so this reference
                 // points just behind the last word.
                 for (int32_t w = 0; w < SCRIPT_CODE_WORDS; w++)
                     if (m.code_map[w]) { m.code[w] = SCRIPT_CODE_WORDS * 4; break; }
             }); }, 122},
        {"an actor script past the code", [] {
             write_edited([](SaveImage &m) { m.actor_scripts[1680] = SCRIPT_CODE_WORDS * 4 + 4; }); }, 122},
        {"a sprite list that loops", [] {
             write_edited([](SaveImage &m) {
                 // The head of the player list becomes its own successor, so a walk along next
                 // would not end.
                 int16_t h = m.status_links.head[STAT_PLAYER];
                 m.status_links.next[h] = h;
             }); }, 122},
        {"a sprite in a sector past the map", [] {
             // Indexes run from 0 to the count less 1, so the count itself is the smallest value
             // that is out of range. Several cases below use the same edge.
             write_edited([](SaveImage &m) { m.sprites[m.status_links.head[STAT_PLAYER]].sector = m.sector_count; }); }, 122},
        {"a wall pointing past the walls", [] {
             write_edited([](SaveImage &m) { m.walls[7].next_point = m.wall_count; }); }, 122},
        {"a wall facing a sector past the map", [] {
             write_edited([](SaveImage &m) { m.walls[7].other_sector = m.sector_count; }); }, 122},
        {"a wall showing the picture past the last", [] {
             write_edited([](SaveImage &m) { m.walls[7].tile = ENG_MAX_TILES; }); }, 122},
        {"the last sector's walls one past the array", [] {
             write_edited([](SaveImage &m) {
                 // Makes first_wall + wall_count one more than the number of walls: with 100 walls
                 // and a first wall of 96, the count becomes 5 and the range ends at 101.
                 SectorRecord &last = m.sectors[m.sector_count - 1];
                 last.wall_count = int16_t(m.wall_count - last.first_wall + 1);
             }); }, 122},
        {"a player's weapon past the weapons", [] {
             write_edited([](SaveImage &m) { m.player_records[0].weapon = SCRIPT_WEAPONS; }); }, 122},
        {"a broken player chain", [] {
             write_edited([](SaveImage &m) { m.chain_next[m.chain_head] = m.chain_head; }); }, 122},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The file is made before the hash is taken, so the comparison covers the load alone and
        // not the capture inside write_edited().
        c.make();
        uint64_t hash = hash_without_quote();
        std::vector<int32_t> code(script_code, script_code + SCRIPT_CODE_WORDS);
        quote_table[122][0] = 0;
        players[0].quote = 0;
        input_sampling_on = 1;
        // The results differ: 1 is a file that was refused, 0 a loaded game, and -1, checked at
        // the end, a slot without a file.
        EXPECT_EQ(save_read_game(4), 1);
        EXPECT_EQ(hash_without_quote(), hash);
        EXPECT_TRUE(std::equal(code.begin(), code.end(), script_code));
        EXPECT_EQ(input_sampling_on, 1);
        EXPECT_EQ(sample_clock, game_clock.load());
        if (config.messages) {
            EXPECT_EQ(players[0].quote, c.quote);
        }
    }
    // an image edited up to the limits passes: the edits above are what was refused
    write_edited([](SaveImage &m) {
        // The last picture and the last sector are the highest values allowed; one more of each is
        // refused in the cases above.
        m.walls[7].tile = ENG_MAX_TILES - 1;
        m.walls[7].other_sector = int16_t(m.sector_count - 1);
    });
    EXPECT_EQ(save_read_game(4), 0);
    EXPECT_EQ(save_read_game(6), -1) << "no file";
}

TEST_F(SaveGameTest, AFailingWriteKeepsThePreviousSave)
{
    ASSERT_EQ(save_write_game(3), 0);
    const std::vector<uint8_t> good = file_bytes("game3.sav");
    // Moves the player so that a new save would differ from the old one. Otherwise finding the old
    // bytes in the file would prove nothing.
    sprites[players[0].sprite].x += 512;

    // the disk fills up part of the way through
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, to a third of a good save, so the process may raise it again
    // by itself. That is done straight after the save, before the checks.
    small.rlim_cur = good.size() / 3;
    setrlimit(RLIMIT_FSIZE, &small);
    int32_t result = save_write_game(3);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(file_bytes("game3.sav") == good);
    EXPECT_FALSE(fs::exists("game3.sav.tmp"));

    // the temporary file cannot be made at all
    fs::create_directory("game3.sav.tmp");
    // A directory already has the temporary file's name, so opening that file for writing fails
    // before a byte is written.
    EXPECT_EQ(save_write_game(3), -1);
    EXPECT_TRUE(file_bytes("game3.sav") == good);
}

TEST_F(SaveGameTest, SlotsOutsideTheTenAreRefusedAndNegativeOnesBecomeRequests)
{
    save_request_state = 0;
    EXPECT_EQ(save_write_game(10), -1);
    EXPECT_EQ(save_read_game(15), -1);
    // A negative slot n stands for slot -n - 1. So -11 means 10 and is refused without a request,
    // while -3 asks for slot 2 and -10 for slot 9.
    EXPECT_EQ(save_write_game(-11), -1) << "slot 10";
    EXPECT_EQ(save_request_state, 0);
    int32_t v, l, s, p;
    EXPECT_EQ(save_read_header(10, &v, &l, &s, &p), -1);
    for (const char *name : {"game0.sav", "game9.sav", "gameA_00.sav"})
        EXPECT_FALSE(fs::exists(name)) << name;
    // Looks at the whole folder, so a file written under an unexpected name is caught as well.
    for (const auto &entry : fs::directory_iterator(work))
        EXPECT_TRUE(entry.path().extension() != ".sav" && entry.path().extension() != ".tmp")
            << entry.path();

    // A request also returns -1, the same as a refusal; only the save_request fields tell the two
    // apart.
    EXPECT_EQ(save_write_game(-3), -1);
    EXPECT_EQ(save_request_state, 1);
    EXPECT_EQ(save_request_is_save, 1);
    EXPECT_EQ(save_request_slot, 2);
    EXPECT_EQ(save_read_game(-10), -1);
    EXPECT_EQ(save_request_is_save, 0);
    EXPECT_EQ(save_request_slot, 9);
    save_request_state = 0;

    struct Name {
        int32_t slot, player, in_game;
        const char *name;
    };
    // In a game of several players the slot becomes a letter and the player two digits: slot 2 of
    // player 3 gives gameC_03.sav. in_game is above the player number in each case.
    for (const Name &n : {Name{2, 3, 4, "gameC_03.sav"}, Name{0, 11, 12, "gameA_11.sav"},
                          Name{9, 7, 10, "gameJ_07.sav"}}) {
        save_request_state = 2;
        save_request_player = n.player;
        int32_t was = players_in_game;
        players_in_game = n.in_game;
        char name[16];
        save_file_name(n.slot, name);
        // The real player count is put back before the check, and the plain game7.sav below
        // depends on it.
        players_in_game = was;
        EXPECT_STREQ(name, n.name);
    }
    save_request_player = my_player;
    char own[16];
    save_file_name(7, own);
    EXPECT_STREQ(own, "game7.sav");
    // The request state is global, so it is cleared to keep a pending request from reaching the
    // next test.
    save_request_state = 0;
}

TEST_F(SaveGameTest, TheHeaderGivesTheSlotsGameAndPicture)
{
    // the view of the game in play, as the thumbnail grab leaves it
    if (!tile_pixels[SAVE_THUMBNAIL_TILE])
        eng_cache_alloc(&tile_pixels[SAVE_THUMBNAIL_TILE], SAVE_THUMBNAIL_BYTES,
                        &tile_lock[SAVE_THUMBNAIL_TILE]);
    ASSERT_NE(tile_pixels[SAVE_THUMBNAIL_TILE], nullptr);
    // A pattern that changes from byte to byte shows a shifted picture, which a flat fill would
    // not. Byte 1234 is 8641 cut to 8 bits, which is 193.
    for (int32_t i = 0; i < SAVE_THUMBNAIL_BYTES; i++)
        tile_pixels[SAVE_THUMBNAIL_TILE][i] = uint8_t(i * 7 + 3);
    current_difficulty = 3;
    ASSERT_EQ(save_write_game(5), 0);
    // an evicted thumbnail is saved as a blank picture
    eng_cache_release(&tile_pixels[SAVE_THUMBNAIL_TILE]);
    ASSERT_EQ(save_write_game(6), 0);

    // The -1 values cannot be right answers, so an output that the header read leaves unset fails
    // the checks.
    int32_t volume = -1, level = -1, skill = -1, count = -1;
    ASSERT_EQ(save_read_header(5, &volume, &level, &skill, &count), 0);
    EXPECT_EQ(volume, current_volume);
    EXPECT_EQ(level, current_level);
    EXPECT_EQ(skill, 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tile_lock[SAVE_PREVIEW_TILE], 255);
    ASSERT_NE(tile_pixels[SAVE_PREVIEW_TILE], nullptr);
    EXPECT_EQ(tile_size_x[SAVE_PREVIEW_TILE], 100);
    EXPECT_EQ(tile_size_y[SAVE_PREVIEW_TILE], 160);
    EXPECT_EQ(tile_pixels[SAVE_PREVIEW_TILE][1234], uint8_t(1234 * 7 + 3));
    // The same preview picture still holds the pattern of slot 5, so the blank picture of slot 6
    // has to overwrite it. Every 97th byte is sampled.
    ASSERT_EQ(save_read_header(6, &volume, &level, &skill, &count), 0);
    for (int32_t i = 0; i < SAVE_THUMBNAIL_BYTES; i += 97)
        ASSERT_EQ(tile_pixels[SAVE_PREVIEW_TILE][i], 0) << i;
    EXPECT_EQ(save_read_header(7, &volume, &level, &skill, &count), -1);
}

} // namespace

namespace {

TEST_F(SaveGameTest, TheRestoreRedoesTheLockTheSongTheViewAndTheSmoothing)
{
    // three lockable pictures: two shown plain, one already swapped at the save
    const int16_t plain = 10, other = 11, swapped = 12;
    // Each pair is the picture shown and the one kept in aux. With config.out at 1 the load shows
    // 1293, 268 and 268; with it at 0 the walls show 1280, 1298 and 1289, which are the aux
    // values.
    const int16_t tiles[3][2] = {{1280, 1280}, {1298, 1298}, {268, 1289}};
    for (int k = 0; k < 3; k++) {
        walls[plain + k].tile = tiles[k][0];
        walls[plain + k].aux = tiles[k][1];
        animated_walls.entry[animated_walls.count++] = AnimatedWall{int16_t(plain + k), 0, tiles[k][0]};
    }
    // effectors of four kinds, each in a room of its own
    const int16_t kinds[4][2] = {{0, 2}, {17, 6}, {31, 4}, {32, 5}};
    // Each pair is an effector's tag and its sector. The checks after the load expect tag 0 to
    // smooth the wall points, 17 the floor and ceiling, 31 the floor alone and 32 the ceiling
    // alone.
    for (const auto &k : kinds) {
        int16_t e = eng_alloc_sprite(k[1], STAT_EFFECTOR);
        ASSERT_GE(e, 0);
        sprites[e].lotag = k[0];
    }
    // The view is saved in the middle of a chase: the load is expected to bring third_person back
    // as 1 and to start chase_distance again from 0.
    players[0].third_person = 3;
    chase_distance = 65536;
    music_song_index = int8_t(current_volume * 11 + current_level);
    const int32_t saved_level = current_level;
    ASSERT_EQ(save_write_game(2), 0);

    // Changed after the save, so the results show that the load follows the present lock setting
    // and not the one in force when the game was saved.
    config.out = 1;
    music_song_index = 5;               // chosen with the music key: it stays
    display_player = 3;
    ASSERT_EQ(save_read_game(2), 0);
    EXPECT_EQ(walls[plain].tile, 1293);
    EXPECT_EQ(walls[other].tile, 268);
    EXPECT_EQ(walls[swapped].tile, 268);
    EXPECT_EQ(music_song_index, 5);
    EXPECT_EQ(players[0].third_person, 1);
    EXPECT_EQ(chase_distance, 0);
    EXPECT_EQ(display_player, my_player);
    auto smooth = [](const int32_t *value) {
        // Searches the list by address, so it tells the x of a wall from its y and a floor from
        // the ceiling of the same sector.
        for (int32_t k = 0; k < interp_list.count; k++)
            if (interp_list.address[k] == value)
                return true;
        return false;
    };
    const SectorRecord &moved = sectors[2];
    for (int32_t w = moved.first_wall; w < moved.first_wall + moved.wall_count; w++)
        EXPECT_TRUE(smooth(&walls[w].x) && smooth(&walls[w].y)) << "wall " << w;
    EXPECT_TRUE(smooth(&sectors[6].floor_z) && smooth(&sectors[6].ceiling_z));
    EXPECT_TRUE(smooth(&sectors[4].floor_z) && !smooth(&sectors[4].ceiling_z));
    EXPECT_TRUE(!smooth(&sectors[5].floor_z) && smooth(&sectors[5].ceiling_z));

    config.out = 0;
    // Now the song index equals volume * 11 + level of the level being left, so it was not picked
    // by hand, and the load replaces it with the song of the saved level.
    current_level = saved_level + 1;    // the song of the level being left
    music_song_index = int8_t(current_volume * 11 + current_level);
    ASSERT_EQ(save_read_game(2), 0);
    EXPECT_EQ(walls[plain].tile, 1280);
    EXPECT_EQ(walls[other].tile, 1298);
    EXPECT_EQ(walls[swapped].tile, 1289);
    EXPECT_EQ(current_level, saved_level);
    EXPECT_EQ(pending_level, saved_level);
    EXPECT_EQ(music_song_index, current_volume * 11 + saved_level);
}

} // namespace
