// Driver start-up, the menu sounds and the song start.
#include "sound/tests/sound_fixture.h"
#include "launcher/launcher.h"

// Checks driver start-up, the round of menu sounds and the conditions for starting a song, without
// real audio. Effects calls are read back from driver_calls, and songs from played, which the
// recorder backend fills in place of a MIDI player. The settings under test are globals, so the
// fixture and the tests set them before each use.
extern int32_t sound_voice_count;

namespace {

std::vector<std::string> played;
int32_t record_play(const char *file)
{
    played.push_back(file);
    return 0;
}
void record_stop() {}
const MciBackend recorder = {record_play, record_stop};

class SoundDeviceTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        mci_set_backend(&recorder);
        // Sent after the recorder is in place, so closing a leftover song reaches it; played is
        // cleared afterwards.
        mci_send_string("CLOSE MUSIC");
        played.clear();
        config.music_toggle = 1;
        music_device = 0;
        slow_uart_mode = 0;
        connection_count = 1;
    }
    void TearDown() override
    {
        mci_send_string("CLOSE MUSIC");
        mci_set_backend(nullptr);
        SoundTest::TearDown();
    }
};

TEST_F(SoundDeviceTest, MenuSoundsGoRoundTheList)
{
    for (int16_t n : menu_sound_list)
        write_sound(n);
    EXPECT_EQ(menu_sound_list[5], 0);
    menu_sound_index = 0;
    std::vector<int32_t> heard;
    // One start more than the list has entries: the 17th moves the index from 16 to 0, so the 18th
    // plays sound 17 again and leaves 1.
    for (int k = 0; k < 18; k++) {
        sound_play_next_sample();
        heard.push_back(last_start()->sound);
    }
    EXPECT_EQ(heard[0], 17);
    EXPECT_EQ(heard[5], 0);
    EXPECT_EQ(heard[16], 219);
    EXPECT_EQ(heard[17], 17);
    EXPECT_EQ(menu_sound_index, 1);
}

TEST_F(SoundDeviceTest, EffectsStartUpWithTheSilentDriver)
{
    sound_voice_count = 8;
    fx_channels = 2, fx_bits = 16, fx_mix_rate = 22050;
    sound_init_device();
    std::vector<SoundDriverOp> ops;
    for (const SoundDriverCall &c : driver_calls)
        ops.push_back(c.op);
    // the absent driver answers 1: no volume or stereo, the error text twice
    EXPECT_EQ(ops, (std::vector<SoundDriverOp>{SDRV_INIT, SDRV_ERROR_TEXT, SDRV_SET_CALLBACK,
                                               SDRV_ERROR_TEXT}));
    EXPECT_EQ(driver_calls[0].voices, 8);
    EXPECT_EQ(driver_calls[0].rate, 22050);

    // Emptied so that index 0 is the new SDRV_INIT call. With 8 voices set, the slow link cuts the
    // request to 4.
    driver_calls.clear();
    slow_uart_mode = 1;
    connection_count = 2;
    sound_init_device();
    EXPECT_EQ(driver_calls[0].voices, 4);
    EXPECT_EQ(driver_calls[0].channels, 1);
    EXPECT_EQ(driver_calls[0].bits, 8);
    EXPECT_EQ(driver_calls[0].rate, 8000);

    driver_calls.clear();
    fx_device = 13;
    sound_init_device();
    sound_close_device();
    EXPECT_TRUE(driver_calls.empty());
}

TEST_F(SoundDeviceTest, SongsStartOnlyWhenMusicMayPlay)
{
    // The length is given because the text holds zero bytes, which would end a plain C string
    // after MThd.
    std::ofstream("E1L1.MID", std::ios::binary) << std::string("MThd\0\0\0\6", 8);
    struct Case {
        const char *name;
        int32_t toggle, device, slow, connections;
        size_t plays;
    };
    const Case cases[] = {
        {"music on", 1, 0, 0, 1, 1},
        {"music off", 0, 0, 0, 1, 0},
        {"no music device", 1, 13, 0, 1, 0},
        {"slow link between machines", 1, 0, 1, 2, 0},
        {"slow link alone", 1, 0, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the song of the case before, so each case starts with none playing and its count
        // stands alone.
        mci_send_string("CLOSE MUSIC");
        played.clear();
        config.music_toggle = c.toggle;
        music_device = c.device;
        slow_uart_mode = int8_t(c.slow);
        connection_count = int16_t(c.connections);
        music_start_song("E1L1.MID");
        EXPECT_EQ(played.size(), c.plays);
    }
    slow_uart_mode = 0;
    connection_count = 1;
}

}  // namespace
