// Keys from the window's key-down events: the typed-character queue of text
// entry and the key test of waits that have no time limit of their own.
// Both are fed by the driver's event pump on the main thread.
#include "launcher/launcher.h"
#include "buildsource/sdl_driver.h"
#include <SDL.h>
#include <chrono>

constexpr int32_t TYPED_QUEUE_SIZE = 64;
static uint8_t typed_queue[TYPED_QUEUE_SIZE];
static int32_t typed_head, typed_tail;     // read at head, write at tail
static int32_t any_key_presses;          // Return, Space and Escape downs so far
static int32_t any_key_counted;          // presses the last key test has seen
static std::chrono::steady_clock::time_point any_key_last_test;

void kb_on_key_down(int32_t sym, int32_t unicode)
{
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE || sym == SDLK_ESCAPE)
        any_key_presses++;

    int32_t c = 0;
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)
        c = 13;
    else if (sym == SDLK_ESCAPE)
        c = 27;
    else if (sym == SDLK_BACKSPACE)
        c = 8;
    else if (unicode >= 32 && unicode < 127)
        c = unicode;
    else if (unicode == 0 && sym >= 32 && sym < 127)
        c = sym;   // no translation: the unshifted key
    if (c != 0)
        kb_queue_typed_char(uint8_t(c));
}

void kb_queue_typed_char(uint8_t c)
{
    int32_t next = (typed_tail + 1) % TYPED_QUEUE_SIZE;
    if (next == typed_head)
        return;    // full: drop the newest
    typed_queue[typed_tail] = c;
    typed_tail = next;
}

int32_t kb_typed_chars_waiting()
{
    return (typed_tail - typed_head + TYPED_QUEUE_SIZE) % TYPED_QUEUE_SIZE;
}

int32_t kb_get_typed_char()
{
    if (typed_head == typed_tail)
        return 0;
    int32_t c = typed_queue[typed_head];
    typed_head = (typed_head + 1) % TYPED_QUEUE_SIZE;
    return c;
}

void kb_clear_typed_chars()
{
    typed_head = typed_tail = 0;
}

int32_t kb_test_any_key()
{
    // waits of this kind do not always flip pages, so they pump the events themselves
    sdl_pump_events();
    // a wait asks again within milliseconds; after a longer gap this is a new
    // wait, and keys pressed before it (opening doors, say) must not end it
    auto now = std::chrono::steady_clock::now();
    bool new_wait = now - any_key_last_test > std::chrono::milliseconds(500);
    any_key_last_test = now;
    int32_t pressed = !new_wait && any_key_presses != any_key_counted;
    any_key_counted = any_key_presses;
    return pressed;
}
