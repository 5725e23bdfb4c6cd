// The compiler's words and messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/script.h"
#include "script_support.h"

namespace {

class ScriptCompiler : public ::testing::Test {
protected:
    // The compiler writes to global tables and counters, so a test that compiles more than once
    // has to reset them between texts as well.
    void SetUp() override { script_test_reset(); }
};

// The six labels in the summary are the define, two actions, the move, the ai and the state. Each
// name is declared before the line that uses it.
const char *const mini_script =
    "define TESTTILE 3000\n"
    "action AWALK 0 4 5 1 12\n"
    "action ASTAND 0 4\n"
    "move MFAST 200 -50\n"
    "ai AISEEK AWALK MFAST 1 4 16\n"
    "state checkdist\n"
    "  ifpdistl 4096 killit\n"
    "ends\n"
    "actor TESTTILE 10 ASTAND MFAST 8\n"
    "  state checkdist\n"
    "  ifp 1 4 { sound 5 palfrom 32 } else move MFAST 1 8\n"
    "enda\n";

TEST_F(ScriptCompiler, MiniScriptCompilesToTheHandWrittenWords)
{
    std::string out = compile_text(crlf(mini_script));
    EXPECT_EQ(out, "Compiling: 'GAME.CON'.\nCode Size:176 bytes(6 labels).\n");
    // Entry k is script_code[k + 1], because word 0 holds the end position and is not listed.
    // References count from word 0: ifpdistl sits at 16 and its false jump, 20, is the "ends"
    // word. The failed ifp goes to 39, the else word itself, and the else jumps to 44, the enda.
    // Flags are OR-ed, so 1 4 16 becomes 21, and palfrom is filled up with zeros to four values.
    std::vector<int> expected = {
        0, 4, 5, 1, 12,                  // AWALK
        0, 4, 0, 0, 0,                   // ASTAND
        200, -50,                        // MFAST
        1, 11, 21,                       // AISEEK
        8, 4096, 20, 22, 18,             // state checkdist
        10, 6, 11, 8,                    // header
        17, 16,                          // state call
        51, 5, 39,                       // ifp 1 4
        29, 15, 5, 14, 32, 0, 0, 0, 30,  // the block
        10, 44,                          // else
        32, 11, 9,                       // move MFAST 1 8
        4};
    EXPECT_EQ(compiled_words(), expected);
    // 44 words follow word 0, so the end is 45, and 44 * 4 gives the 176 bytes reported.
    EXPECT_EQ(script_code[0], 45);
    // The declarations and the state take words 1 to 20, so the actor's header begins at 21.
    EXPECT_EQ(actor_script_table[3000], 21);
    EXPECT_EQ(actor_kind_table[3000], 0);
    EXPECT_EQ(script_label_count, 6);

    // exactly the words that hold references are marked for the saved game
    std::vector<int> references;
    for (int w = 0; w < 45; w++)
        if (script_word_is_reference(w))
            references.push_back(w);
    // These are the end position, the ai's action and move (13, 14), the header's action and move
    // (22, 23), the state call (26), the jumps (18, 29, 40) and the move operand (42). Plain
    // numbers such as the flags 21 at word 15 must stay unmarked, even though they could pass for
    // positions.
    EXPECT_EQ(references, (std::vector<int>{0, 13, 14, 18, 22, 23, 26, 29, 40, 42}));
}

// The two counts are totals for the whole snippet, not for the one message. "define action 5"
// counts 2 errors, since the 5 left over is then read as a statement and refused.
struct MessageCase {
    std::string source;     // "\n" becomes CR LF; the file gets a final CR LF
    const char *message;    // the console line, exactly
    int errors;
    int warnings;
};

// Each snippet gives its message on the line named in it.
const std::vector<MessageCase> message_cases = {
    {"actor 3000 nullop\n{ifp\nenda\n", "  * ERROR!(L2) Expecting a SPACE or CR between '{' and 'ifp'.\n", 1, 0},
    {"actor 3000 nullop\n}x\nenda\n", "  * ERROR!(L2) Expecting a SPACE or CR between '}' and 'x'.\n", 1, 0},
    {"//x\n", "  * ERROR!(L1) Expecting a SPACE between '//' and 'x'.\n", 1, 0},
    {"\n/*x\n", "  * ERROR!(L2) Expecting a SPACE between '/*' and 'x'.\n", 1, 0},
    {"*/x\n", "  * ERROR!(L1) Expecting a SPACE between '*/' and 'x'.\n", 1, 0},
    {"foo\n", "  * ERROR!(L1) Expecting key word, but found 'foo'.\n", 1, 0},
    {"actor 3000\nstrength bar\nenda\n", "  * ERROR!(L2) Parameter 'bar' is undefined.\n", 1, 0},
    {"define action 5\n", "  * ERROR!(L1) Symbol 'action' is a key word.\n", 2, 0},
    {"actor 3000\n state nowhere\nenda\n", "  * ERROR!(L2) State 'nowhere' not found.\n", 1, 0},
    {"\n/* open\n\n", "  * ERROR!(L2) Found '/*' with no '*/'.\n", 1, 0},
    {"ends\n", "  * ERROR!(L1) Found 'ends' with no 'state'.\n", 1, 0},
    {"state s\n{\nends\n", "  * ERROR!(L3) Found more '{' than '}' before 'ends'.\n", 1, 0},
    {"actor 3000 { }\n}\nstate s\nends\n", "  * ERROR!(L2) Found more '}' than '{'.\n", 1, 0},
    {"enda\n", "  * ERROR!(L1) Found 'enda' without defining 'actor'.\n", 1, 0},
    {"actor 3000\n{\nenda\n", "  * ERROR!(L3) Found more '{' than '}' before 'enda'.\n", 1, 0},
    {"state s\nactor 3000\nenda\nends\n", "  * ERROR!(L2) Found 'actor' within 'state'.\n", 1, 0},
    {"actor 3000\nactor 3001\nenda\n", "  * ERROR!(L2) Found 'actor' within 'actor'.\n", 1, 0},
    {"state s\nuseractor 1 3000\nenda\nends\n", "  * ERROR!(L2) Found 'useritem' within 'state'.\n", 1, 0},
    {"actor 3000\nuseractor 1 3001\nenda\n", "  * ERROR!(L2) Found 'useritem' within 'actor'.\n", 1, 0},
    {"actor 3000\nelse killit\nenda\n", "  * ERROR!(L2) Found 'else' with no 'if'.\n", 1, 0},
    {"\ninclude NOSUCH.CON\n", "  * ERROR!(L2) Could not find 'NOSUCH.CON'.\n", 1, 0},
    {"definevolumename 0 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH\n",
     "  * ERROR!(L1) Volume name exceeds character size limit of 32.\n", 1, 0},
    {"defineskillname 0 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH\n",
     "  * ERROR!(L1) Skill name exceeds character size limit of 32.\n", 1, 0},
    {"definelevelname 0 0 " + std::string(128, 'A') + " 01:00 01:00 X\n",
     "  * ERROR!(L1) Level file name exceeds character size limit of 128.\n", 1, 0},
    {"definelevelname 0 0 A.MAP 01:00 01:00 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH\n",
     "  * ERROR!(L1) Level name exceeds character size limit of 32.\n", 1, 0},
    {"definequote 192 too far\n", "  * ERROR!(L1) Quote amount exceeds limit of 192 characters.\n", 1, 0},
    {"definequote 1 "
     "0123456789012345678901234567890123456789012345678901234567890123456789\n",
     "  * ERROR!(L1) Quote exceeds character size limit of 64.\n", 1, 0},
    {"definesound 450 A.WAV 0 0 0 0 0\n", "  * ERROR!(L1) Exceeded sound limit of 450.\n", 1, 0},
    {"definesound 1 ABCDEFGHIJKLMN 0 0 0 0 0\n",
     "  * ERROR!(L1) Sound filename exceeded limit of 13 characters.\n", 1, 0},
    {"define A 1\ndefine A 2\n", "  * WARNING.(L2) Duplicate definition 'A' ignored.\n", 0, 1},
    {"action A 1\naction A 2\n", "  * WARNING.(L2) Duplicate action 'A' ignored.\n", 0, 1},
    {"ai A 1\nai A 2\n", "  * WARNING.(L2) Duplicate ai 'A' ignored.\n", 0, 1},
    {"move A 1\nmove A 2\n", "  * WARNING.(L2) Duplicate move 'A' ignored.\n", 0, 1},
    // limits of our own, in the same style: an index or name out of range is
    // not written, but the script still compiles
    {"actor 9216\nenda\n", "  * WARNING.(L1) Tile number exceeds limit of 9216.\n", 0, 1},
    {"useractor 1 -1\nenda\n", "  * WARNING.(L1) Tile number exceeds limit of 9216.\n", 0, 1},
    {"definelevelname 4 0 A.MAP 01:00 01:00 X\n", "  * WARNING.(L1) Volume number exceeds limit of 4.\n", 0, 1},
    {"definelevelname 0 11 A.MAP 01:00 01:00 X\n", "  * WARNING.(L1) Level number exceeds limit of 11.\n", 0, 1},
    {"definevolumename -1 X\n", "  * WARNING.(L1) Volume number exceeds limit of 4.\n", 0, 1},
    {"defineskillname 5 X\n", "  * WARNING.(L1) Skill number exceeds limit of 5.\n", 0, 1},
    {"definequote -1 X\n", "  * ERROR!(L1) Quote amount exceeds limit of 192 characters.\n", 1, 0},
    {"definesound -1 A.WAV 0 0 0 0 0\n", "  * ERROR!(L1) Exceeded sound limit of 450.\n", 1, 0},
    {"music 5 A\n", "  * WARNING.(L1) Volume number exceeds limit of 4.\n", 0, 1},
    {"music 1 ABCDEFGHIJKLM.MID\n", "  * WARNING.(L1) Music name exceeds character size limit of 12.\n", 0, 1},
    {"define " + std::string(64, 'A') + " 1\n",
     "  * WARNING.(L1) Label name exceeds character size limit of 63.\n", 0, 1},
};

TEST_F(ScriptCompiler, EachMessageAppearsWithItsTextAndLine)
{
    for (const MessageCase &c : message_cases) {
        // Cut to 60 characters because some snippets carry very long names.
        SCOPED_TRACE(c.source.substr(0, 60));
        script_test_reset();
        // The extra CR LF is the pair the compiler drops, so the snippet keeps its own last line
        // end.
        std::string out = compile_text(crlf(c.source) + "\r\n");
        // The output holds other lines too, so the message is searched for rather than compared
        // whole.
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(script_error_count, c.errors) << out;
        EXPECT_EQ(script_warning_count, c.warnings) << out;
        char summary[64];
        // The summary gives both counts even when one of them is 0.
        std::snprintf(summary, sizeof summary, "Found %d warning(s), %d error(s).\n", c.warnings,
                      c.errors);
        EXPECT_NE(out.find(summary), std::string::npos) << out;
        // warnings alone still report the code size
        EXPECT_EQ(out.find("Code Size:") != std::string::npos, c.errors == 0) << out;
    }
}

TEST_F(ScriptCompiler, BraceErrorLeavesTheRestCompiling)
{
    std::string out = compile_text(crlf("actor 3000 killit\n{ifp\nkillit\nenda\n"));
    // The refused "{ifp" writes no word and opens no block. What remains is the four header words,
    // both killits and enda, and enda finds no open brace to complain about.
    EXPECT_EQ(compiled_words(), (std::vector<int>{0, 0, 0, 0, 22, 22, 4}));
    EXPECT_EQ(script_error_count, 1);
}

TEST_F(ScriptCompiler, LineFeedAfterLabelNameIsCountedOnce)
{
    std::string out = compile_text(crlf("define A\n1\nbogus\n"));
    EXPECT_NE(out.find("(L3) Expecting key word, but found 'bogus'"), std::string::npos) << out;
    script_test_reset();
    // The same check with bare line feeds, so this text does not go through crlf. Its final CR LF
    // is there for the compiler to drop.
    out = compile_text("state s\nbogus\nends\r\n");
    EXPECT_NE(out.find("(L2) Expecting key word, but found 'bogus'"), std::string::npos) << out;
}

TEST_F(ScriptCompiler, TabBelongsToALabelName)
{
    // A tab does not end a name, so one label called "A", tab, "B" is defined with value 5 and the
    // actor's plain A finds nothing.
    std::string out = compile_text(crlf("define A\tB 5\nactor 3000 A enda\n"));
    EXPECT_STREQ(script_label_names[0], "A\tB");
    EXPECT_NE(out.find("Parameter 'A' is undefined"), std::string::npos) << out;
}

TEST_F(ScriptCompiler, TwelveErrorsGoOnAndTheThirteenthStops)
{
    std::string bad12;
    for (int i = 0; i < 12; i++)
        bad12 += "bad\n";
    std::string out = compile_text(crlf(bad12 + "actor 3000 enda\n"));
    // The twelve refused words leave no code behind, so the actor after them still begins at word
    // 1.
    EXPECT_EQ(actor_script_table[3000], 1);
    EXPECT_NE(out.find("Found 0 warning(s), 12 error(s).\n"), std::string::npos);
    EXPECT_EQ(out.find("Too many"), std::string::npos);

    script_test_reset();
    out = compile_text(crlf(bad12 + "bad\nactor 3000 enda\n"));
    // 0 means that the tile has no script: the actor after the thirteenth error was not compiled.
    EXPECT_EQ(actor_script_table[3000], 0);
    EXPECT_NE(out.find("  * ERROR! Too many warnings or errors.\n"), std::string::npos);
    // The error that stops the compile is counted, but the "Too many" line is not.
    EXPECT_NE(out.find("Found 0 warning(s), 13 error(s).\n"), std::string::npos);
}

TEST_F(ScriptCompiler, NumbersReadLabelsFirstThenDecimal)
{
    // A label may look like a number: 10 is looked up first and gives 20. Otherwise the leading
    // decimal digits count, so 12ab gives 12, while a lone minus and 0x10 both give 0.
    compile_text(crlf("define 10 20\nactor 3000 12ab - 0x10 10 enda\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{12, 0, 0, 20, 4}));
    script_test_reset();
    // Values too large for an int stop at its limits instead of wrapping around. The two header
    // values not given are 0.
    compile_text(crlf("actor 3000 99999999999 -99999999999 enda\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{2147483647, (int)-2147483648, 0, 0, 4}));
}

TEST_F(ScriptCompiler, GoldenStatementForms)
{
    // The move and the header take words 1 to 6, so a body starts at word 7. In the first case the
    // command is at 7, its operand at 8 and the jump at 9, holding 11, the enda after killit. With
    // nested ifs both false jumps hold 12, the position of the shared else word. A declaration
    // after an if writes nothing, so that jump goes straight to the enda at 10.
    struct Case {
        const char *body;
        std::vector<int> words;   // after the 4 header words, before enda
    } cases[] = {
        {"ifpdistl 4096 killit", {8, 4096, 11, 22}},
        {"ifp 1 4 killit", {51, 5, 11, 22}},
        {"palfrom 32", {14, 32, 0, 0, 0}},
        {"palfrom 1 2 3 4", {14, 1, 2, 3, 4}},
        {"hitradius 1 2 3 4 5", {50, 1, 2, 3, 4, 5}},
        {"move M 1 8", {32, 1, 9}},
        {"move M", {32, 1, 0}},
        {"ifcount 4 // note\n killit", {46, 4, 11, 22}},
        {"ifdead /* note */ // note\n killit", {26, 10, 22}},
        {"ifpinventory 3 0 killit", {75, 3, 0, 12, 22}},
        {"ifrnd 4 define X 1", {3, 4, 10}},
        {"ifdead { killit } else killit", {26, 12, 29, 22, 30, 10, 15, 22}},
        {"ifdead ifcansee killit else killit", {26, 12, 5, 12, 22, 10, 15, 22}},
        {"ifdead killit cstat 1 else fall", {26, 10, 22, 40, 1, 10, 15, 16}},
        {"addammo 1 2 sizeto 3 4 sound 5 tip", {2, 1, 2, 28, 3, 4, 15, 5, 84}},
        {"gamestartup 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30",
         {60, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        script_test_reset();
        // The move is declared first so that the bodies can name M, whose record is at word 1.
        std::string text = std::string("move M 0 0\nactor 3000 1 0 0 0\n") + c.body + "\nenda\n";
        std::string out = compile_text(crlf(text));
        EXPECT_EQ(script_error_count, 0) << out;
        std::vector<int> words = compiled_words();
        // Six words ahead of the body and the enda make 7. With fewer, the range below would run
        // backwards, so the test has to stop here.
        ASSERT_GE(words.size(), 7u);
        // Takes off the two move words and the four header words in front, and the enda behind.
        EXPECT_EQ(std::vector<int>(words.begin() + 6, words.end() - 1), c.words);
        EXPECT_EQ(words.back(), OP_ENDA);
    }
}

TEST_F(ScriptCompiler, DeclarationsAndDeadWords)
{
    // a duplicate action still writes its five words
    compile_text(crlf("action A 1\naction A 2 3\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{1, 0, 0, 0, 0, 2, 3, 0, 0, 0}));
    // The name stays with the first record at word 1. The second one, at word 6, takes up space
    // but cannot be reached by its name.
    EXPECT_EQ(script_label_values[0], 1);

    // a keyword name leaves the define word, and its value is read as a statement
    script_test_reset();
    std::string out = compile_text(crlf("define ifp 5\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{OP_DEFINE}));
    EXPECT_NE(out.find("Symbol 'ifp' is a key word"), std::string::npos);
    EXPECT_NE(out.find("Expecting key word, but found '5'"), std::string::npos);
    // One error is for the key word used as a name, the other for the 5 read as a statement.
    EXPECT_EQ(script_error_count, 2);

    // a missing state leaves no call to word 0
    script_test_reset();
    compile_text(crlf("actor 3000 state nowhere killit enda\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{0, 0, 0, 0, 22, 4}));

    // header values: numbers until a keyword, then the flags OR-ed
    script_test_reset();
    // The first three numbers are stored as they are, and those after them merge into the fourth
    // word: 4, 8 and 16 make 28. An actor with fewer values gets zeros for the rest.
    compile_text(crlf("actor 3000 5 enda\nactor 3001 1 2 3 4 8 16 enda\n"));
    EXPECT_EQ(compiled_words(), (std::vector<int>{5, 0, 0, 0, 4, 1, 2, 3, 28, 4}));
}

TEST_F(ScriptCompiler, StrayClosingBraceEndsTheCompile)
{
    // Most errors let the compile go on, but a closing brace at the top level ends it. Its own
    // word, 30, is already written by then, and the actor on the next line gets no script.
    std::string out = compile_text(crlf("}\nactor 3000 enda\n"));
    EXPECT_EQ(actor_script_table[3000], 0);
    EXPECT_EQ(compiled_words(), (std::vector<int>{30}));
}

TEST_F(ScriptCompiler, MainFileLosesItsLastTwoBytes)
{
    std::string out = compile_text("actor 3000 killit enda\n");   // bare LF: "end" is left
    EXPECT_NE(out.find("Expecting key word, but found 'end'"), std::string::npos) << out;
    script_test_reset();
    // Here the dropped pair is the whole text, and an empty script compiles without complaint.
    EXPECT_EQ(compile_text("\r\n"), "Compiling: 'GAME.CON'.\nCode Size:0 bytes(0 labels).\n");
    script_test_reset();
    // One byte is less than the two to be dropped, so the length must stop at 0 and not go below
    // it.
    EXPECT_EQ(compile_text("x"), "Compiling: 'GAME.CON'.\nCode Size:0 bytes(0 labels).\n");
}

// ---------------------------------------------------------------------------
// limits: each one an error, nothing written past an array

TEST_F(ScriptCompiler, CodeArrayFullIsAnErrorNotAnOverrun)
{
    std::string text = "actor 3000\n";
    // Each statement takes two words, so 10240 of them need 20480, more than the 20460 available
    // even without the header.
    for (int i = 0; i < SCRIPT_CODE_WORDS / 2 + 10; i++)
        text += "count 1\n";
    text += "enda\n";
    std::string out = compile_text(crlf(text));
    EXPECT_NE(out.find("Exceeded code size limit of 20460 words."), std::string::npos);
    EXPECT_EQ(script_error_count, 1);
    // Writing fills the array to its last word and stops exactly at the limit.
    EXPECT_EQ(script_write_position, SCRIPT_CODE_WORDS);
}

TEST_F(ScriptCompiler, LabelCountIsLimited)
{
    std::string text;
    for (int i = 0; i < SCRIPT_MAX_LABELS + 2; i++)
        text += "define L" + std::to_string(i) + " " + std::to_string(i) + "\n";
    std::string out = compile_text(crlf(text));
    EXPECT_NE(out.find("(L2817) Exceeded label limit of 2816."), std::string::npos) << out.substr(0, 200);
    EXPECT_EQ(script_label_count, SCRIPT_MAX_LABELS);
    // Each label over the limit is an error of its own, and the compile goes on after it.
    EXPECT_EQ(script_error_count, 2);
}

TEST_F(ScriptCompiler, DeepNestingIsAnError)
{
    std::string text = "actor 3000\n";
    // 5000 open braces go far past the nesting limit of 256. Only the message is checked here, not
    // the number of errors.
    for (int i = 0; i < 5000; i++)
        text += "{ ";
    text += "\nenda\n";
    std::string out = compile_text(crlf(text));
    EXPECT_NE(out.find("Nesting exceeds limit of 256."), std::string::npos);
}

TEST_F(ScriptCompiler, OversizedMainTextIsRefused)
{
    // One byte over the limit, and all spaces, so the size is the only thing that can be reported.
    std::string text(SCRIPT_TEXT_BYTES + 1, ' ');
    std::string out = compile_text(text);
    EXPECT_NE(out.find("(L1) Script file exceeds text buffer size limit of 294912 bytes."),
              std::string::npos);
    EXPECT_EQ(script_error_count, 1);
}

TEST_F(ScriptCompiler, TimesAtTheEndOfTheTextStayInside)
{
    // PAR is cut short by the end of the text: the missing characters read as zeros
    std::string out = compile_text("definelevelname 0 0 A.MAP 01:3\r\n");
    // Dropping the last two bytes leaves "01:3". The 3 is read as tens of seconds and the missing
    // digit as 0, so the time is 1:30, or 90 seconds, stored as 90 * 26 = 2340.
    EXPECT_EQ(level_par_times[0], (1 * 60 + 30) * 26);
    // The file name comes before the times and is stored whole even though the rest of the line is
    // cut off.
    EXPECT_STREQ(level_file_names[0], "A.MAP");
}

} // namespace
