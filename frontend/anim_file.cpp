// The animation file player: a whole film held in memory becomes 320x200
// pictures, each frame applied as a change to the one before.
//
// The file comes from outside, so every count, size and offset in it is
// checked against the block it lies in before it is used: a damaged film is
// refused at set-up or stops at the frame that is damaged, and nothing is
// ever read outside the file or written outside the page buffer and picture.
#include "frontend/frontend.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include <cstdio>
#include <cstring>

uint8_t anim_loaded;
static AnimPlayerState *anim;

// Operations on a player that is not set up report it and do nothing.
static bool animlib_check(const char *name)
{
    if (anim_loaded && anim)
        return true;
    stub_noop("ANIMLIB_%s: Anim has not been initialized\n", name);   // the error display
    return false;
}

static void anim_damaged(const char *what, int32_t frame)
{
    std::printf("Film is damaged at frame %d: %s.\n", int(frame), what);
}

static AnimPageDescriptor read_descriptor(const uint8_t *p)
{
    return AnimPageDescriptor{eng_get_u16(p), eng_get_u16(p + 2), eng_get_u16(p + 4)};
}

int32_t animlib_setup(AnimPlayerState *state, const uint8_t *data, int32_t length)
{
    anim_loaded = 0;
    anim = nullptr;
    if (!data || length < ANIM_FIRST_PAGE) {
        std::printf("Film is damaged: %d bytes are too few for its header.\n", int(length));
        return -1;
    }
    std::memcpy(state->header, data, sizeof state->header);
    state->page_count = eng_get_u16(data + 6);
    state->record_count = eng_get_u32(data + 8);
    if (state->page_count > ANIM_MAX_PAGES) {
        std::printf("Film is damaged: %u large pages, %d at most.\n", unsigned(state->page_count),
                    ANIM_MAX_PAGES);
        return -1;
    }
    for (int32_t p = 0; p < ANIM_MAX_PAGES; p++)
        state->pages[p] = read_descriptor(data + ANIM_PAGE_TABLE + 6 * p);
    // each page the header counts lies in the file and fits the page buffer
    for (int32_t p = 0; p < int32_t(state->page_count); p++) {
        int64_t start = ANIM_FIRST_PAGE + int64_t(ANIM_PAGE_BYTES) * p;
        const AnimPageDescriptor &d = state->pages[p];
        int64_t need = 8 + int64_t(d.record_count) * 2 + d.data_bytes;
        if (start + need > length || need > ANIM_PAGE_BYTES) {
            std::printf("Film is damaged: large page %d lies past the end of the file.\n", int(p));
            return -1;
        }
    }
    // the file's blue, green, red become red, green, blue
    for (int32_t c = 0; c < 256; c++) {
        const uint8_t *e = data + ANIM_PALETTE + 4 * c;
        state->palette[3 * c] = e[2];
        state->palette[3 * c + 1] = e[1];
        state->palette[3 * c + 2] = e[0];
    }
    state->data = data;
    state->data_length = length;
    state->page_held = ANIM_NO_PAGE;
    state->held = AnimPageDescriptor{};
    state->last_frame = -1;
    // record 0 paints everything; a film stopped early must not show stale memory
    std::memset(state->picture, 0, sizeof state->picture);
    anim = state;
    anim_loaded = 1;
    return 0;
}

void animlib_release()
{
    anim_loaded = 0;
    anim = nullptr;
}

int32_t ANIMLIB_NumFrames()
{
    if (!animlib_check("NumFrames"))
        return 0;
    return int32_t(anim->record_count > 0x7FFFFFFF ? 0x7FFFFFFF : anim->record_count);
}

const uint8_t *ANIMLIB_GetPalette()
{
    if (!animlib_check("GetPalette"))
        return nullptr;
    return anim->palette;
}

// The first page in table order that holds record f; the page count when none does.
int32_t ANIMLIB_findpage(int32_t f)
{
    if (!animlib_check("findpage"))
        return 0;
    int32_t p = 0;
    for (; p < int32_t(anim->page_count); p++) {
        const AnimPageDescriptor &d = anim->pages[p];
        if (d.first_record <= f && f < int32_t(d.first_record) + d.record_count)
            break;
    }
    return p;
}

// Brings the page's record sizes and data into the page buffer (sizes
// were checked against the file at set-up).
int32_t ANIMLIB_loadpage(int32_t page, uint8_t *buffer)
{
    if (!animlib_check("loadpage"))
        return -1;
    if (page < 0 || page >= int32_t(anim->page_count))
        return -1;
    if (anim->page_held == page)
        return 0;
    const uint8_t *start = anim->data + ANIM_FIRST_PAGE + int64_t(ANIM_PAGE_BYTES) * page;
    anim->page_held = uint16_t(page);
    anim->held = read_descriptor(start);
    anim->page_copies++;
    // the page's own descriptor counts, but no more than the table promised lies in the file
    const AnimPageDescriptor &t = anim->pages[page];
    if (anim->held.record_count != t.record_count || anim->held.data_bytes != t.data_bytes ||
        anim->held.first_record != t.first_record) {
        anim->page_held = ANIM_NO_PAGE;
        return -1;
    }
    std::memcpy(buffer, start + 8, size_t(t.record_count) * 2 + t.data_bytes);
    return 0;
}

// Record f of the held page, prefix skipped, then decoded into the picture.
int32_t ANIMLIB_renderframe(int32_t f, const uint8_t *buffer)
{
    if (!animlib_check("renderframe"))
        return -1;
    const AnimPageDescriptor &d = anim->held;
    int32_t index = f - d.first_record;
    if (index < 0 || index >= d.record_count)
        return -1;
    int64_t offset = int64_t(d.record_count) * 2;
    for (int32_t k = 0; k < index; k++)
        offset += eng_get_u16(buffer + 2 * k);
    int64_t size = eng_get_u16(buffer + 2 * index);
    int64_t end = int64_t(d.record_count) * 2 + d.data_bytes;
    if (offset + size > end || size < 4)
        return -1;
    const uint8_t *record = buffer + offset;
    int64_t skip = 4;
    if (record[1])
        skip += (eng_get_u16(record + 2) + 1) & ~1;
    if (skip > size)
        return -1;
    return animlib_decode(record + skip, int32_t(size - skip), anim->picture);
}

int32_t ANIMLIB_drawframe(int32_t f)
{
    if (!animlib_check("drawframe"))
        return -1;
    int32_t page = ANIMLIB_findpage(f);
    if (page >= int32_t(anim->page_count)) {
        anim_damaged("no large page holds it", f);
        return -1;
    }
    if (ANIMLIB_loadpage(page, anim->page_buffer) < 0) {
        anim_damaged("its large page does not match the page table", f);
        return -1;
    }
    if (ANIMLIB_renderframe(f, anim->page_buffer) < 0) {
        anim_damaged("its record runs outside the page or the picture", f);
        return -1;
    }
    return 0;
}

const uint8_t *ANIMLIB_DrawFrame(int32_t n)
{
    if (!animlib_check("DrawFrame") || n < 0)
        return nullptr;
    int32_t from = anim->last_frame != -1 && anim->last_frame <= n ? anim->last_frame : 0;
    for (int32_t f = from; f < n; f++)
        if (ANIMLIB_drawframe(f) < 0) {
            anim->last_frame = -1;
            return nullptr;
        }
    anim->last_frame = n;
    return anim->picture;
}

// One record's commands against the picture; 0 at the end mark, -1 for data
// that would leave the record or the picture.
int32_t animlib_decode(const uint8_t *data, int32_t size, uint8_t *picture)
{
    int32_t at = 0, pos = 0;
    auto copy = [&](int32_t n) {
        if (n > size - at || n > ANIM_PICTURE_BYTES - pos)
            return false;
        std::memcpy(picture + pos, data + at, size_t(n));
        at += n;
        pos += n;
        return true;
    };
    auto run = [&](int32_t n) {
        if (at >= size || n > ANIM_PICTURE_BYTES - pos)
            return false;
        std::memset(picture + pos, data[at++], size_t(n));
        pos += n;
        return true;
    };
    auto skip = [&](int32_t n) {
        if (n > ANIM_PICTURE_BYTES - pos)
            return false;
        pos += n;
        return true;
    };
    while (at < size) {
        int32_t b = data[at++];
        bool ok;
        if (b >= 1 && b <= 127) {
            ok = copy(b);
        } else if (b == 0) {
            if (at >= size)
                return -1;
            ok = run(data[at++]);
        } else if (b > 128) {
            ok = skip(b - 128);
        } else {
            if (size - at < 2)
                return -1;
            int32_t w = eng_get_u16(data + at);
            at += 2;
            if (w == 0)
                return 0;
            ok = w < 32768 ? skip(w) : w < 49152 ? copy(w - 32768) : run(w - 49152);
        }
        if (!ok)
            return -1;
    }
    return -1;   // the record ended without its end mark
}
