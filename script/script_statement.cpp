// Statements inside actor and state bodies: commands, conditions with their
// jump words, else, blocks and state calls.
#include "script/script.h"

#include <cstring>

// How the words after each opcode are read.
enum StatementShape : uint8_t {
    SHAPE_NONE,          // opcode alone
    SHAPE_NUMBERS,       // a fixed count of numbers
    SHAPE_PALFROM,       // up to 4 numbers, padded with 0
    SHAPE_MOVE,          // reference, then one flags word
    SHAPE_STATE,         // state call
    SHAPE_CONDITION,     // a fixed count of numbers, jump word, statement
    SHAPE_IFP,           // one OR-ed flags word, jump word, statement
    SHAPE_ELSE,
    SHAPE_OPEN_BLOCK,
    SHAPE_CLOSE_BLOCK,
};

// numbers is the exact count for SHAPE_NUMBERS and SHAPE_CONDITION and the upper limit for
// SHAPE_PALFROM; the other shapes do not use it.
struct StatementForm {
    StatementShape shape;
    uint8_t numbers;
};

// An opcode missing from the switch counts as standing alone, and numbers written after it would
// then be reported as unknown key words. New body opcodes with operands therefore need a case
// here.
static StatementForm statement_form(int op)
{
    switch (op) {
    case OP_ADDAMMO: case OP_ADDWEAPON: case OP_SIZETO: case OP_DEBRIS: case OP_ADDINVENTORY:
    case OP_GUTS: case OP_SIZEAT:
        return {SHAPE_NUMBERS, 2};
    case OP_STRENGTH: case OP_SHOOT: case OP_SPAWN: case OP_CSTAT: case OP_COUNT: case OP_DEBUG:
    case OP_ENDOFGAME: case OP_SPRITEPAL: case OP_CACTOR: case OP_QUOTE: case OP_MONEY:
    case OP_ADDKILLS: case OP_ADDSTRENGTH: case OP_CSTATOR: case OP_MAIL: case OP_PAPER:
    case OP_SLEEPTIME: case OP_CLIPDIST: case OP_SOUND: case OP_SOUNDONCE: case OP_STOPSOUND:
    case OP_GLOBALSOUND: case OP_LOTSOFGLASS: case OP_ADDPHEALTH: case OP_ACTION: case OP_AI:
        return {SHAPE_NUMBERS, 1};
    case OP_HITRADIUS: return {SHAPE_NUMBERS, 5};
    case OP_PALFROM: return {SHAPE_PALFROM, 4};
    case OP_MOVE: return {SHAPE_MOVE, 1};
    case OP_STATE: return {SHAPE_STATE, 0};
    case OP_IFCANSEE: case OP_IFHITWEAPON: case OP_IFDEAD: case OP_IFSQUISHED:
    case OP_IFONWATER: case OP_IFINWATER: case OP_IFCANSHOOTTARGET: case OP_IFACTORNOTSTAYPUT:
    case OP_IFHITSPACE: case OP_IFOUTSIDE: case OP_IFMULTIPLAYER: case OP_IFINSPACE:
    case OP_IFBULLETNEAR: case OP_IFRESPAWN: case OP_IFINOUTERSPACE: case OP_IFNOTMOVING:
    case OP_IFAWAYFROMWALL: case OP_IFCANSEETARGET: case OP_IFNOSOUNDS:
        return {SHAPE_CONDITION, 0};
    case OP_IFRND: case OP_IFPDISTL: case OP_IFPDISTG: case OP_IFAI: case OP_IFWASWEAPON:
    case OP_IFACTION: case OP_IFACTIONCOUNT: case OP_IFMOVE: case OP_IFCOUNT: case OP_IFACTOR:
    case OP_IFSTRENGTH: case OP_IFSPAWNEDBY: case OP_IFGAPZL: case OP_IFFLOORDISTL:
    case OP_IFCEILINGDISTL: case OP_IFPHEALTHL: case OP_IFSPRITEPAL: case OP_IFGOTWEAPONCE:
    case OP_IFANGDIFFL:
        return {SHAPE_CONDITION, 1};
    case OP_IFPINVENTORY: return {SHAPE_CONDITION, 2};
    case OP_IFP: return {SHAPE_IFP, 0};
    case OP_ELSE: return {SHAPE_ELSE, 0};
    case OP_LEFTBRACE: return {SHAPE_OPEN_BLOCK, 0};
    case OP_RIGHTBRACE: return {SHAPE_CLOSE_BLOCK, 0};
    default: return {SHAPE_NONE, 0};
    }
}

// Reserves the jump word, compiles one statement and points the jump behind it.
static void compile_jump_and_statement(bool skip_comments)
{
    // The target is not known until the body is compiled, so its place is kept and filled in last.
    // With the jump word at 20 and a body in words 21 to 24, word 20 gets 25.
    int32_t jump = script_write_position;
    if (!script_emit(0, true))
        return;
    if (skip_comments) {
        // A comment is a keyword statement too, and without this loop it would be taken as the
        // body of the condition.
        for (int k = script_peek_keyword(); k == OP_COMMENT || k == OP_BLOCKCOMMENT;
             k = script_peek_keyword()) {
            // True can mean that nothing was read, and peeking again would then find the same
            // comment without end.
            if (script_compile_statement())
                break;
        }
    }
    script_compile_statement();
    script_set_word(jump, script_write_position, true);
}

static void compile_state_call()
{
    script_read_label_name();
    const char *name = script_label_names[script_label_count];
    int label = -1;
    if (script_keyword_index(name, (int)std::strlen(name)) >= 0)
        script_error("Symbol '%s' is a key word.\n", name);
    else if ((label = script_find_label(name)) < 0)
        script_error("State '%s' not found.\n", name);
    if (label < 0) {
        // no call remains that would run word 0
        script_drop_words(1);
        return;
    }
    script_emit(script_label_values[label], script_label_is_reference[label]);
}

// The opcode word is already written when this runs. True is returned for '}' alone, which ends
// the loop of the enclosing block.
bool script_compile_body_statement(int op)
{
    StatementForm form = statement_form(op);
    switch (form.shape) {
    case SHAPE_NONE:
        return false;
    case SHAPE_NUMBERS:
        for (int k = 0; k < form.numbers; k++)
            script_get_number();
        return false;
    case SHAPE_PALFROM: {
        int32_t start = script_write_position;
        for (int k = 0; k < form.numbers && script_peek_keyword() < 0; k++)
            script_get_number();
        // Two numbers given means two zeros added. The script_halted test is needed because
        // script_emit stops moving the write position once the code is full.
        while (script_write_position < start + form.numbers && !script_halted)
            script_emit(0, false);
        return false;
    }
    case SHAPE_MOVE:
        script_get_number();
        script_read_flags_word();
        return false;
    case SHAPE_STATE:
        compile_state_call();
        return false;
    case SHAPE_CONDITION:
        for (int k = 0; k < form.numbers; k++)
            script_get_number();
        compile_jump_and_statement(true);
        // Counted after the body, so an 'else' inside the body cannot be paired with this
        // condition.
        script_open_if_count++;
        return false;
    case SHAPE_IFP: {
        int32_t flags = 0;
        do {
            int32_t v;
            if (script_read_number(&v))
                flags |= v;
        } while (script_peek_keyword() < 0);
        script_emit(flags, false);
        compile_jump_and_statement(true);
        script_open_if_count++;
        return false;
    }
    case SHAPE_ELSE:
        if (script_open_if_count == 0) {
            // Takes back the opcode; the statement after the stray 'else' is then compiled as an
            // ordinary one.
            script_drop_words(1);
            script_error("Found 'else' with no 'if'.\n");
            return false;
        }
        script_open_if_count--;
        compile_jump_and_statement(false);
        return false;
    case SHAPE_OPEN_BLOCK:
        script_brace_depth++;
        // Ends at the matching '}', at the end of the text or on a halt. The result is not passed
        // on, since false lets the outer block continue behind this one.
        while (!script_compile_statement()) {
        }
        return false;
    case SHAPE_CLOSE_BLOCK:
        script_brace_depth--;
        if (script_brace_depth < 0)
            script_error("Found more '}' than '{'.\n");
        return true;
    }
    return false;
}

bool script_compile_statement()
{
    if (script_error_count > 12 || script_halted || script_text_end - script_text_pos <= 1)
        return true;
    int op = script_get_keyword();
    // The bad token is already reported and passed; false keeps the loop going so that later
    // errors are shown too.
    if (op < 0)
        return false;
    if (script_halted)
        return true;
    // Blocks and condition bodies recurse through this function, so the limit bounds the call
    // stack. A condition with a braced body uses two levels before its inner statements.
    if (script_nesting >= SCRIPT_MAX_NESTING) {
        script_error("Nesting exceeds limit of %ld.\n", (long)SCRIPT_MAX_NESTING);
        script_halted = 1;
        return true;
    }
    script_nesting++;
    bool end = false;
    if (!script_compile_declaration(op))
        end = script_compile_body_statement(op);
    script_nesting--;
    return end;
}
