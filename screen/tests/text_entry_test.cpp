// The one-line entry on the typed-character queue, and the chat line's
// recipient choice and sending.
#include "view_fixture.h"

#include <cstring>

namespace {

// Feeds characters through the typed-character queue into the text entry and the chat line, and
// checks the text, the result, the drawn tiles and the packets. The fixture adds letter widths to
// the ViewTest world and hooks the network so that packets land here instead of being sent. Chat
// runs over several calls, one for each frame: Return on the text moves on to the choice of
// recipient, and a later call sends the message and restores the game mode.
std::vector<std::pair<int16_t, std::vector<uint8_t>>> sent;

// The queue, the key states and the network hook are global, so they are reset before each test,
// and the queue and hook again after it.
struct TextEntryTest : ViewTest {
    void SetUp() override
    {
        // Must come first: it installs the recorder and resets the players, and the lines below
        // build on that.
        ViewTest::SetUp();
        eng_screen_width = 320;
        eng_screen_height = 200;
        // A letter's picture is its character code plus 2789. The common width of 7 makes the text
        // positions in the tests easy to work out.
        for (int c = 33; c <= 126; c++)
            tile_size_x[c + 2789] = 7;
        kb_clear_typed_chars();
        for (auto &k : KeyboardState)
            k.store(0);
        text_entry_length = 0;
        sent.clear();
        // The bytes are copied, so a packet can be checked after the sender has reused its buffer.
        net_send_hook = [](int16_t player, const uint8_t *data, int32_t length) {
            sent.push_back({player, std::vector<uint8_t>(data, data + length)});
        };
        std::memset(message_lines, 0, sizeof message_lines);
        std::memset(message_ticks, 0, sizeof message_ticks);
        message_y = message_target_y = 0;
        // No recipient chosen yet.
        chat_recipient = -1;
        std::strcpy(player_names[0], "ANN");
        packet_interval = 1;
    }
    void TearDown() override
    {
        // Unhooked so that later tests do not add to this list.
        net_send_hook = nullptr;
        kb_clear_typed_chars();
        ViewTest::TearDown();
    }
    // Only queues the characters; nothing is edited until the next call of the entry or the chat
    // line.
    static void type(std::initializer_list<int> chars)
    {
        for (int c : chars)
            kb_queue_typed_char(uint8_t(c));
    }
    // Links players 0 to players - 1 in order, with -1 as the end.
    static void chain(int players)
    {
        players_in_game = players;
        player_chain_head = 0;
        for (int p = 0; p < players; p++)
            player_chain_next[p] = int16_t(p + 1 < players ? p + 1 : -1);
    }
};

TEST_F(TextEntryTest, EditingTable)
{
    // Each case starts from a text and a stored length, types some characters and gives the text
    // left over. The result is 1 for an end by Enter, -1 for Escape and 0 while the entry goes on.
    // An extended key arrives as a zero followed by its code, so both bytes must be taken together
    // or the code would be typed as a letter.
    const struct {
        const char *what;
        const char *start;
        int16_t length;
        std::vector<int> typed;
        int16_t max;
        const char *text;
        int16_t result;
    } cases[] = {
        {"typing is upper-cased", "", 0, {'a', 'b'}, 30, "AB", 0},
        {"Backspace on nothing", "", 0, {8}, 30, "", 0},
        {"Backspace ends the text", "XYZ", 3, {8, 'q'}, 30, "XYQ", 0},
        {"the limit drops the rest", "ABCD", 4, {'e', 'f'}, 5, "ABCDE", 0},
        {"127 and 200 are dropped", "", 0, {127, 200, 31, 'k'}, 30, "K", 0},
        {"Return ends it", "", 0, {'h', 13, 'i'}, 30, "H", 1},
        {"Escape ends it", "", 0, {'h', 27}, 30, "H", -1},
        {"an extended keypad Enter ends it", "", 0, {'h', 0, 0x68}, 30, "H", 1},
        {"another extended key is skipped", "", 0, {0, 0x50, 'h'}, 30, "H", 0},
        // a length longer than the text (another editor's) stays inside it
        {"a stale length", "AB", 25, {8, 8, 8}, 30, "", 0},
    };
    for (const auto &c : cases) {
        // A case that ends early leaves characters behind, such as the i after Return, and they
        // would run into the next one.
        kb_clear_typed_chars();
        // The keys are held down beforehand so that the checks can see which of them the entry
        // releases.
        KeyboardState[KB_RETURN].store(1);
        KeyboardState[KB_KP_ENTER].store(1);
        KeyboardState[KB_ESCAPE].store(1);
        char text[32] = {};
        std::strcpy(text, c.start);
        text_entry_length = c.length;
        for (int ch : c.typed)
            kb_queue_typed_char(uint8_t(ch));
        EXPECT_EQ(hud_text_entry(160, 114, text, c.max, 1), c.result) << c.what;
        EXPECT_STREQ(text, c.text) << c.what;
        // The stored length must follow the text even from a stale start: 25 with the text AB ends
        // at 0 after three Backspaces.
        EXPECT_EQ(text_entry_length, int16_t(std::strlen(c.text))) << c.what;
        // Only a plain Return releases the Return key. A zero before the last character marks the
        // keypad Enter, which leaves it held. The index is used only when the result is 1, where
        // three characters were typed, so it cannot run below zero.
        bool took_enter = c.result == 1 && c.typed[c.typed.size() - 2] != 0;
        EXPECT_EQ(KeyboardState[KB_RETURN].load(), took_enter ? 0 : 1) << c.what;
        EXPECT_EQ(KeyboardState[KB_ESCAPE].load(), c.result == -1 ? 0 : 1) << c.what;
    }
}

TEST_F(TextEntryTest, ThirtyFirstChatCharacterIsDropped)
{
    // Room for 30 characters and the closing zero; one more character would overrun it.
    char text[31] = {};
    for (int i = 0; i < 31; i++)
        type({'a' + i % 26});
    hud_text_entry(160, 155, text, 30, 1);
    EXPECT_EQ(std::strlen(text), 30u);
    EXPECT_EQ(text_entry_length, 30);
}

TEST_F(TextEntryTest, StarsNothingOrTheTextWithTheBlinkingCursor)
{
    // The last argument chooses the display: 998 draws stars, 999 draws nothing, and 1 draws the
    // text itself with 1 as its shade.
    char text[20] = "SECRE";
    text_entry_length = 5;
    game_clock.store(16);               // cursor frame 2
    EXPECT_EQ(hud_text_entry(160, 114, text, 19, 998), 0);
    auto draws = scene_calls_of("draw_screen_tile");
    // Five stars and the cursor, which comes last.
    ASSERT_EQ(draws.size(), 6u);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(draws[i].args[4], '*' + 2789);
        EXPECT_EQ(draws[i].args[5], -26);
    }
    // five stars of 7 centred at 160 - 17 = 143, ending at 178
    EXPECT_EQ(draws[0].args[0] >> 16, 143);
    EXPECT_EQ(draws[5].args[4], 2815);
    // The cursor stands 8 past the end of the text and 4 below its row, at half size, since 65536
    // is full size.
    EXPECT_EQ(draws[5].args[0] >> 16, 178 + 8);
    EXPECT_EQ(draws[5].args[1] >> 16, 118);
    EXPECT_EQ(draws[5].args[2], 32768);

    scene_calls.clear();
    type({'x'});
    EXPECT_EQ(hud_text_entry(160, 114, text, 19, 999), 0);
    EXPECT_TRUE(scene_calls.empty());
    EXPECT_STREQ(text, "SECREX") << "mode 999 still edits";

    scene_calls.clear();
    hud_text_entry(40, 114, text, 19, 1);
    draws = scene_calls_of("draw_screen_tile");
    ASSERT_EQ(draws.size(), 7u);
    EXPECT_EQ(draws[0].args[4], 'S' + 2789);
    EXPECT_EQ(draws[0].args[5], 1);
    // At x = 40 the text starts there instead of being centred: six letters of 7 end at 82, and
    // the cursor follows at 90.
    EXPECT_EQ(draws[6].args[0] >> 16, 40 + 6 * 7 + 8);
}

TEST_F(TextEntryTest, TwoPlayersEnterSendsAtOnceAndShowsItHere)
{
    // With only one other player there is nobody to choose between, so the second call sends
    // without waiting for a key.
    chain(2);
    players[0].game_mode = MODE_IN_GAME | MODE_TYPING_CHAT;
    std::strcpy(chat_text, "");
    text_entry_length = 0;
    type({'h', 'i', 13});
    hud_chat_compose();
    // Return only changes the mode; nothing is sent in the same call.
    EXPECT_TRUE(players[0].game_mode & MODE_CHOOSING_RECIPIENT);
    EXPECT_TRUE(sent.empty());
    hud_chat_compose();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 1);
    // A packet is the byte 4 followed by the line, without a closing zero. The literal is split
    // because the A of the name would otherwise be read as another hex digit of the escape.
    const char want[] = "\x04" "ANN: HI";
    EXPECT_EQ(sent[0].second, std::vector<uint8_t>(want, want + sizeof want - 1));
    EXPECT_STREQ(message_lines[0], "ANN: HI");
    EXPECT_EQ(message_y, 8);
    EXPECT_EQ(message_target_y, 8);
    // Both the typing and the choosing bits are cleared, leaving the mode as it was before the
    // chat.
    EXPECT_EQ(players[0].game_mode, MODE_IN_GAME);
    EXPECT_EQ(chat_recipient, -1);
}

TEST_F(TextEntryTest, FourPlayersChooseTheRecipient)
{
    chain(4);
    // Keys count players from 1, so 3 reaches player 2, and the line is then not shown here. With
    // four players 5 is the choice after the last one and means everybody, as do a and Return.
    // Escape sends nothing.
    const struct {
        int key;
        std::vector<int16_t> to;
        bool shown_here;
    } cases[] = {{'3', {2}, false}, {'a', {1, 2, 3}, true}, {13, {1, 2, 3}, true},
                 {'5', {1, 2, 3}, true}, {27, {}, false}};
    for (const auto &c : cases) {
        sent.clear();
        // Cleared for each case, because the check below takes any text in the first line as a
        // message shown here.
        std::memset(message_lines, 0, sizeof message_lines);
        players[0].game_mode = MODE_IN_GAME | MODE_TYPING_CHAT;
        chat_recipient = -1;
        std::strcpy(chat_text, "");
        text_entry_length = 0;
        type({'y', 'o', 13});
        hud_chat_compose();             // Enter: the recipient screen next
        hud_chat_compose();             // the screen, nothing typed yet
        EXPECT_TRUE(sent.empty());
        type({c.key});
        hud_chat_compose();             // the answer
        hud_chat_compose();             // acted on in the next frame
        std::vector<int16_t> to;
        for (auto &s : sent)
            to.push_back(s.first);
        EXPECT_EQ(to, c.to) << c.key;
        EXPECT_EQ(message_lines[0][0] != 0, c.shown_here) << c.key;
        // The mode is restored after Escape as well as after sending.
        EXPECT_EQ(players[0].game_mode, MODE_IN_GAME) << c.key;
    }
}

}  // namespace
