// The interpreter's frame: one actor's turn, the one-instruction executor
// and its control flow. Code is executed in place, word by word, with the
// compiled jump words: saved games hold the code and the actors' t-words, so
// the layout is the program.
#include <cstdio>
#include <cstdlib>

#include "actors/actors.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

// script_run_actor sets this shared state for one turn, advances the animation and runs
// instructions until the outermost sequence ends. It then frees the sprite if the script killed
// it, or moves it and counts down its sleep. Conditions and commands read the same globals, so
// they are meaningful only during a turn.
int16_t current_actor;
int16_t current_player;
int32_t player_distance;
// Index of the current word in script_code. After operands are read it rests on the last of them,
// so a jump word is at script_ip + 1.
int32_t script_ip;
// SCRIPT_STOP ends the code but the actor still moves and counts down its sleep; SCRIPT_KILL also
// frees its sprite.
int8_t kill_state;
uint32_t script_fault_counts[SCRIPT_FAULTS];

namespace {

// Counts nested script_execute_one calls, so braces, states and conditional statements all add to
// it.
int run_depth;

// standables that go dormant when their sleep runs out
bool standable_sleeps(int16_t tile)
{
    switch (tile) {
    case 675: case 904: case 1026: case 1062: case 1227: case 1228: case 1229: case 1232:
    case 1238: case 1240: case 2566:
        return true;
    }
    return false;
}

// Keeps the native stack bounded whatever the code does: a state that calls
// itself ends the run instead of the program.
struct DepthGuard {
    bool ok;
    // The count rises even when the limit refuses the call, because the destructor lowers it in
    // either case.
    DepthGuard() : ok(++run_depth <= SCRIPT_MAX_RUN_DEPTH) {}
    ~DepthGuard() { run_depth--; }
};

void stop_run(ScriptRunFault fault, int32_t value)
{
    script_run_fault(fault, value);
    // Every enclosing sequence sees this on its next instruction and ends, so the whole nesting
    // unwinds.
    kill_state = SCRIPT_STOP;
}

// the word a jump or call at script_ip + 1 names, 0 when it may not be followed
int32_t jump_target()
{
    if (script_ip + 1 >= script_code_end()) {
        stop_run(SCRIPT_FAULT_REFERENCE, script_ip + 1);
        return 0;
    }
    int32_t target = script_code[script_ip + 1];
    // Valid targets start at 1, which leaves 0 free to report failure.
    if (!script_run_reference_ok(target, 1)) {
        stop_run(SCRIPT_FAULT_REFERENCE, target);
        return 0;
    }
    return target;
}

void run_sequence()
{
    while (!script_execute_one()) {
    }
}

void advance_action(SpriteRecord &s, ActorExtraRecord &a)
{
    if (a.t[4] == 0)
        return;
    ActionRecord action;
    // A bad action is reported without stopping the run; the actor just skips its animation step.
    if (!script_run_reference_ok(a.t[4], SCRIPT_ACTION_WORDS) ||
        !script_read_action(a.t[4], &action)) {
        script_run_fault(SCRIPT_FAULT_REFERENCE, a.t[4]);
        return;
    }
    // lotag is the frame timer, raised by 4 a turn. With a delay of 12 it reads 4, 8, 12 and then
    // 16, so the fourth turn makes the step.
    s.lotag = int16_t(s.lotag + 4);
    if (s.lotag <= action.delay)
        return;
    a.t[2]++;
    s.lotag = 0;
    a.t[3] += action.increment;
    // Absolute values let animations run backwards too. Four frames with increment 5 give 0, 5,
    // 10, 15 and then 0 again.
    if (std::llabs(a.t[3]) >= std::llabs(int64_t(action.frames) * action.increment))
        a.t[3] = 0;
}

void count_down_sleep(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (s.status == STAT_ACTIVE) {
        if (actor_is_enemy(i)) {
            // Enemies wider than 60 keep their sleep count, as do dead ones when respawn_monsters
            // is 1.
            if (s.size_x > 60)
                return;
            if (respawn_monsters == 1 && s.strength <= 0)
                return;
        } else if (respawn_items == 1 && (s.cstat & CSTAT_INVISIBLE)) {
            return;
        }
    } else if (s.status != STAT_STANDABLE || !standable_sleeps(s.tile)) {
        return;
    }
    // A count of 0 means no sleep is running; the sprite goes dormant on the turn that finds 1.
    if (a.sleep_ticks > 1)
        a.sleep_ticks--;
    else if (a.sleep_ticks == 1)
        eng_relink_sprite_status(i, STAT_DORMANT);
}

} // namespace

int32_t script_code_end()
{
    // Word 0 holds the code's length. It is clamped to 1 up to SCRIPT_CODE_WORDS, and an end of 1
    // leaves no word that may be run.
    int32_t end = script_code[0];
    if (end < 1)
        return 1;
    return end > SCRIPT_CODE_WORDS ? SCRIPT_CODE_WORDS : end;
}

bool script_run_reference_ok(int32_t ref, int32_t words)
{
    // The sum is 64-bit so that a huge reference cannot wrap around. With an end of 100, two words
    // at 98 fit and two at 99 do not.
    return ref >= 1 && int64_t(ref) + words <= script_code_end();
}

int32_t script_next_operand()
{
    if (script_ip + 1 >= script_code_end()) {
        stop_run(SCRIPT_FAULT_REFERENCE, script_ip + 1);
        // This 0 looks like a real operand, so a caller must check kill_state before acting on it.
        return 0;
    }
    return script_code[++script_ip];
}

void script_run_fault(ScriptRunFault fault, int32_t value)
{
    static const char *const messages[SCRIPT_FAULTS] = {
        "Script: word %ld at %ld is no instruction; the actor is removed.\n",
        "Script: reference %ld at %ld lies outside the code; the run stops.\n",
        "Script: nesting deeper than %ld at %ld; the run stops.\n",
    };
    // Every fault is counted, but just the first of each kind is printed, so a broken script does
    // not flood the output.
    if (script_fault_counts[fault]++ == 0)
        std::printf(messages[fault], long(fault == SCRIPT_FAULT_DEPTH ? SCRIPT_MAX_RUN_DEPTH : value),
                    long(script_ip));
}

void script_run_actor(int16_t actor, int16_t player, int32_t distance)
{
    if (actor < 0 || actor >= ENG_MAX_SPRITES || player < 0 || player >= MAX_PLAYERS)
        return;
    current_actor = actor;
    current_player = player;
    player_distance = distance;
    SpriteRecord &s = sprites[actor];
    ActorExtraRecord &a = actors[actor];
    if (s.status == ENG_FREE_LIST)
        return;

    int32_t header = script_actor_header_of(s.tile);
    if (header == 0)
        return;
    // The extra word ensures that the first instruction after the header is inside the code as
    // well.
    if (!script_run_reference_ok(header, SCRIPT_HEADER_WORDS + 1)) {
        script_run_fault(SCRIPT_FAULT_REFERENCE, header);
        return;
    }
    script_ip = header + SCRIPT_HEADER_WORDS;
    kill_state = SCRIPT_RUNNING;

    // An actor outside the world is removed before its code runs; an enemy still counts as killed
    // for this player.
    if (s.sector < 0 || s.sector >= ENG_MAX_SECTORS) {
        if (actor_is_enemy(actor))
            players[player].enemies_killed++;
        eng_free_sprite(actor);
        return;
    }

    // Done before the code runs, so its action tests see this turn's step.
    advance_action(s, a);
    run_depth = 0;
    run_sequence();

    if (kill_state == SCRIPT_KILL) {
        // Cleared before the sprite is freed, so the player does not keep pointing at a slot that
        // may be used again.
        if (players[player].stomp_target == actor)
            players[player].stomp_target = -1;
        eng_free_sprite(actor);
        return;
    }
    actor_move_by_flags();
    // the move may have taken the sprite out of the world
    if (s.status == ENG_FREE_LIST)
        return;
    count_down_sleep(actor);
}

int script_execute_one()
{
    if (kill_state != SCRIPT_RUNNING)
        return 1;
    DepthGuard depth;
    if (!depth.ok) {
        stop_run(SCRIPT_FAULT_DEPTH, 0);
        return 1;
    }
    if (script_ip < 1 || script_ip >= script_code_end()) {
        stop_run(SCRIPT_FAULT_REFERENCE, script_ip);
        return 1;
    }
    int32_t op = script_code[script_ip];
    switch (op) {
    case OP_ENDA:
    case OP_ENDS:
    case OP_BREAK:
        // read again by every enclosing loop, which unwinds them all
        return 1;
    case OP_RIGHTBRACE:
        script_ip++;
        return 1;
    case OP_LEFTBRACE:
        script_ip++;
        run_sequence();
        return 0;
    case OP_STATE: {
        int32_t target = jump_target();
        if (target == 0)
            return 0;
        // Two words are skipped on return, the state word and its target. The position is kept
        // here because OP_ENDS does not move script_ip.
        int32_t back = script_ip + 2;
        script_ip = target;
        run_sequence();
        script_ip = back;
        return 0;
    }
    // Reached in sequence after a taken branch, so it jumps past the other one; script_if enters
    // the else branch itself.
    case OP_ELSE: {
        int32_t target = jump_target();
        if (target != 0)
            script_ip = target;
        return 0;
    }
    case OP_KILLIT:
        script_ip++;
        kill_state = SCRIPT_KILL;
        return 0;
    }
    if (op >= OP_ADDAMMO && op < SCRIPT_KEYWORDS && (script_condition(op) || script_command(op)))
        return 0;
    // a declaration word, or misaligned code: treated like the declarations
    // that can never stand in a body
    script_run_fault(SCRIPT_FAULT_OPCODE, op);
    kill_state = SCRIPT_KILL;
    return 0;
}

void script_if(bool result)
{
    // Evaluating the condition may already have ended the run.
    if (kill_state != SCRIPT_RUNNING)
        return;
    if (result) {
        // Steps over the last condition word and the jump word to the statement, which is one
        // instruction or one braced block.
        script_ip += 2;
        // The return value can be dropped: a break leaves script_ip on its own word, and the
        // enclosing sequence reads it again.
        script_execute_one();
        return;
    }
    int32_t target = jump_target();
    if (target == 0)
        return;
    script_ip = target;
    if (script_code[script_ip] == OP_ELSE) {
        script_ip += 2;
        script_execute_one();
    }
}

int16_t game_angle_diff(int32_t a, int32_t b)
{
    // Gives the shortest turn from a to b, from -1024 to 1024. For a = 2000 and b = 100, a becomes
    // -48 and the result is 148.
    a &= 2047;
    b &= 2047;
    if (std::abs(a - b) >= 1024) {
        if (b > 1024)
            b -= 2048;
        if (a > 1024)
            a -= 2048;
    }
    return int16_t(b - a);
}
