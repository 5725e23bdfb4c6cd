// The script's conditions at run time. Each test runs where its instruction
// stands, side effects included (sleep, seek point, pickups, hits), and draws
// its random values into named locals in their fixed order.
#include <cstdlib>

#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Two tests treat an actor with this tile differently: OP_IFDEAD counts it dead at strength 0, and
// the facing test in player_situation looks at the nearest other player once more than one is in
// the game.
constexpr int16_t TILE_PLAYER_BODY = 1405;
// count_down_sleep takes one off per counted turn, starting with the turn that set it, so the
// 1536th such turn without a refill makes the sprite dormant.
constexpr int16_t SLEEP_AWAKE = 1536;
// The ray length that can_shoot_target accepts at once, without casting the two side rays.
constexpr int32_t RAY_NOTHING = 1 << 30;

// operand words of a condition (before its jump word); -1: not a condition
int condition_operands(int op)
{
    // The count must match the words the compiled code holds: run_condition steps over that many,
    // and script_if takes the next word as the jump. An op added here also needs a case in
    // run_condition, or its result stays false.
    switch (op) {
    case OP_IFCANSEE: case OP_IFHITWEAPON: case OP_IFDEAD: case OP_IFSQUISHED: case OP_IFONWATER:
    case OP_IFINWATER: case OP_IFCANSHOOTTARGET: case OP_IFACTORNOTSTAYPUT: case OP_IFHITSPACE:
    case OP_IFOUTSIDE: case OP_IFMULTIPLAYER: case OP_IFINSPACE: case OP_IFBULLETNEAR:
    case OP_IFRESPAWN: case OP_IFINOUTERSPACE: case OP_IFNOTMOVING: case OP_IFAWAYFROMWALL:
    case OP_IFCANSEETARGET: case OP_IFNOSOUNDS:
        return 0;
    case OP_IFRND: case OP_IFPDISTL: case OP_IFPDISTG: case OP_IFAI: case OP_IFWASWEAPON:
    case OP_IFACTION: case OP_IFACTIONCOUNT: case OP_IFMOVE: case OP_IFCOUNT: case OP_IFACTOR:
    case OP_IFSTRENGTH: case OP_IFSPAWNEDBY: case OP_IFGAPZL: case OP_IFFLOORDISTL:
    case OP_IFCEILINGDISTL: case OP_IFPHEALTHL: case OP_IFSPRITEPAL: case OP_IFGOTWEAPONCE:
    case OP_IFANGDIFFL: case OP_IFP:
        return 1;
    case OP_IFPINVENTORY:
        return 2;
    }
    // Lets script_condition decline the word, so that script_execute_one offers it to
    // script_command.
    return -1;
}

// A range check to make before indexing sprites; it does not tell whether the slot is in use.
bool valid_sprite(int32_t i) { return i >= 0 && i < ENG_MAX_SPRITES; }

// a body number that is no sprite reads as an empty record
const SpriteRecord &sprite_or_empty(int32_t i)
{
    // Static, so the reference handed out stays valid after the return.
    static const SpriteRecord empty{};
    return valid_sprite(i) ? sprites[i] : empty;
}

bool card_held(const PlayerState &p, uint8_t pal)
{
    // Three palettes map to bits 1, 2 and 4 of key_cards. With key_cards 5, palettes 0 and 23 are
    // held and 21 is not; any other palette gives false.
    switch (pal) {
    case 0: return p.key_cards & 1;
    case 21: return p.key_cards & 2;
    case 23: return p.key_cards & 4;
    }
    return false;
}

bool inventory_differs(const PlayerState &p, const SpriteRecord &s, int32_t kind, int32_t amount)
{
    // Most kinds ask whether the amount is unequal, not whether it is lower: 100 held against 50
    // passes, 50 against 50 fails. Kinds 1 and 6 ignore the amount, though its word is still
    // consumed. Kind 6 takes the card colour from the acting sprite. Unlisted kinds give false.
    switch (kind) {
    case 0: return p.steroids_amount != amount;
    case 1: return p.armour != max_player_health;
    case 2: return p.scuba_amount != amount;
    case 3: return p.holo_amount != amount;
    case 4: return p.jetpack_amount != amount;
    case 6: return card_held(p, s.pal);
    case 7: return p.night_vision_amount != amount;
    case 9: return p.medkit_amount != amount;
    case 10: return p.boots_left != amount;
    }
    return false;
}

bool player_situation(int32_t flags)
{
    // The flags are alternatives: the first requested situation that holds returns true, so flags
    // 0x3 accept a slow actor or a fast one without the run key. Bits not requested have no
    // influence.
    const SpriteRecord &s = sprites[current_actor];
    const PlayerState &p = players[current_player];
    const SpriteRecord &body = sprite_or_empty(p.sprite);
    uint32_t input = tick_inputs[current_player].bits;
    bool run = input & INPUT_RUN;
    // The speed tested below is that of the acting sprite, not of the player's body. Speeds from
    // -7 to -1 match none of the speed flags.
    int32_t v = s.vel_x;
    if ((flags & 0x8) && p.standing_on_floor && (input & INPUT_CROUCH))
        return true;
    if ((flags & 0x10) && p.jump_counter == 0 && !p.standing_on_floor && p.vel_z > 2048)
        return true;
    if ((flags & 0x20) && p.jump_counter > 348)
        return true;
    if ((flags & 0x1) && v >= 0 && v < 8)
        return true;
    if ((flags & 0x2) && v >= 8 && !run)
        return true;
    if ((flags & 0x4) && v >= 8 && run)
        return true;
    // Heights grow downwards, so this asks for a player more than 12288 units above the actor.
    if ((flags & 0x40) && p.z < s.z - 12288)
        return true;
    if ((flags & 0x80) && v <= -8 && !run)
        return true;
    if ((flags & 0x100) && v <= -8 && run)
        return true;
    if ((flags & 0x200) && (p.kick_ticks > 0 || (p.weapon == 0 && p.weapon_anim > 0)))
        return true;
    // A body of size exactly 32 satisfies neither this flag nor 0x4000, which needs more than 32.
    if ((flags & 0x400) && body.size_x < 32)
        return true;
    if ((flags & 0x800) && p.jetpack_on)
        return true;
    if ((flags & 0x1000) && p.steroids_amount > 0 && p.steroids_amount < 400)
        return true;
    if ((flags & 0x2000) && p.standing_on_floor)
        return true;
    if ((flags & 0x4000) && body.size_x > 32 && body.strength > 0 && p.exit_countdown == 0)
        return true;
    if ((flags & 0x8000) && body.strength <= 0)
        return true;
    if (flags & 0x10000) {
        int32_t a;
        if (s.tile == TILE_PLAYER_BODY && players_in_game > 1) {
            int32_t distance;
            int16_t q = game_find_nearest_other_player(current_player, &distance);
            // Giving up here skips no other flag, because the facing test is the last one.
            if (q < 0 || q >= MAX_PLAYERS)
                return false;
            const PlayerState &other = players[q];
            // The direction runs from the other player to the current one, so this measures how
            // squarely the other player faces the current one. The branch below measures how the
            // current player faces the actor.
            a = game_angle_diff(other.angle, eng_angle_of(p.x - other.x, p.y - other.y));
        } else {
            a = game_angle_diff(p.angle, eng_angle_of(s.x - p.x, s.y - p.y));
        }
        // A full turn is 2048 units, so this accepts less than 22.5 degrees to either side.
        if (a > -128 && a < 128)
            return true;
    }
    return false;
}

bool got_weapon_once(int32_t n)
{
    // Outside a multiplayer game of type 1 or 2 the answer is false and nothing is recorded.
    if (players_in_game <= 1 || (game_type != 1 && game_type != 2))
        return false;
    const SpriteRecord &s = sprites[current_actor];
    PlayerState &p = players[current_player];
    // Both forms of the test succeed only for a sprite that is its own parent.
    bool own_parent = s.parent_sprite == current_actor;
    if (n == 0) {
        // Clamped to the 16 entries the list is used for, so a count out of range cannot send the
        // loop past them.
        int count = p.weapon_pickup_count < 0 ? 0 : p.weapon_pickup_count > 16 ? 16 : p.weapon_pickup_count;
        for (int k = 0; k < count; k++)
            if (p.weapon_pickups[k] == s.tile)
                return own_parent;
        return false;
    }
    // A nonzero operand records the tile without looking for a duplicate. Once 16 are stored
    // nothing more is added, yet the result still depends on own_parent alone.
    if (p.weapon_pickup_count >= 0 && p.weapon_pickup_count < 16)
        p.weapon_pickups[p.weapon_pickup_count++] = s.tile;
    return own_parent;
}

bool away_from_wall()
{
    const SpriteRecord &s = sprites[current_actor];
    // The corners of a square reaching 108 units from the actor on both axes; all four must lie in
    // the actor's own sector.
    const int32_t offsets[4][2] = {{108, 108}, {-108, -108}, {108, -108}, {-108, 108}};
    for (const auto &o : offsets) {
        // Reset for each corner, so that the search does not start from where the previous corner
        // ended.
        int16_t sector = s.sector;
        eng_find_sector(s.x + o[0], s.y + o[1], &sector);
        if (sector != s.sector)
            return false;
    }
    return true;
}

bool no_sounds()
{
    // Sound 0 is left out, and for the others just instance 0 is compared with the actor. The live
    // count is checked first, so a silent sound is not asked for its sprite.
    for (int16_t n = 1; n < SCRIPT_SOUNDS; n++)
        if (sound_live_instances(n) > 0 && sound_instance_sprite(n, 0) == current_actor)
            return false;
    return true;
}

bool respawns()
{
    // The order decides for a sprite that fits both kinds: an enemy follows respawn_monsters even
    // if it is also a usable item.
    if (actor_is_enemy(current_actor))
        return respawn_monsters != 0;
    if (actor_is_usable_item(current_actor))
        return respawn_inventory != 0;
    return respawn_items != 0;
}

bool can_see()
{
    SpriteRecord &s = sprites[current_actor];
    ActorExtraRecord &a = actors[current_actor];
    const PlayerState &p = players[current_player];
    int16_t target = p.sprite;
    // With a hologram out there are two random draws, otherwise one. A visible hologram replaces
    // the player as the target for the rest of the test.
    if (valid_sprite(p.holo_sprite)) {
        int32_t holo_draw = eng_rand();
        const SpriteRecord &h = sprites[p.holo_sprite];
        if (eng_line_of_sight(s.x, s.y, s.z - (holo_draw & 8191), s.sector, h.x, h.y, h.z, h.sector))
            target = p.holo_sprite;
    }
    // Drawn before the target is checked, so an invalid target uses up the same random values as a
    // valid one. Moving the draw below the return would shift every later random result.
    int32_t eye_draw = eng_rand();
    if (!valid_sprite(target))
        return false;
    const SpriteRecord &t = sprites[target];
    bool result;
    // The eye is raised by a random 0 to 12032 units, and the line ends 6144 above the target's
    // own height.
    if (eng_line_of_sight(s.x, s.y, s.z - (eye_draw & 0x2F00), s.sector, t.x, t.y, t.z - 6144,
                          t.sector)) {
        a.seen_x = t.x;
        a.seen_y = t.y;
        result = true;
    } else {
        // Without a clear line the actor may still succeed by finding a point to go to; -1 means
        // there was none.
        result = actor_find_seek_point(current_actor, target, &a.seen_x, &a.seen_y) != -1;
    }
    // The refill covers the two statuses that count_down_sleep counts down.
    if (result && (s.status == STAT_ACTIVE || s.status == STAT_STANDABLE))
        a.sleep_ticks = SLEEP_AWAKE;
    return result;
}

bool can_see_target()
{
    const SpriteRecord &s = sprites[current_actor];
    const PlayerState &p = players[current_player];
    int32_t eye_draw = eng_rand();
    // The mask keeps bits 1, 8 and 32, so the eye is raised by 0 to 41 steps of 256, at most 10496
    // units. Unlike can_see, this ignores holograms and looks for no seek point.
    return eng_line_of_sight(s.x, s.y, s.z - ((eye_draw & 41) << 8), s.sector, p.x, p.y, p.z,
                             sprite_or_empty(p.sprite).sector);
}

// a cast along the actor's angle turned by turn: false when it is blocked
// within limit or meets one of the actor's own kind
bool ray_clear(int16_t turn, int32_t limit)
{
    SpriteRecord &s = sprites[current_actor];
    int16_t angle = s.angle;
    // The cast takes its direction from the sprite, so the angle is turned for the call and must
    // be put back before any return; otherwise a mere test would turn the actor.
    s.angle = int16_t(angle + turn);
    int16_t hit = -1;
    int32_t d = game_ray_distance_sprite_hit(current_actor, &hit);
    s.angle = angle;
    if (d <= limit)
        return false;
    return !(valid_sprite(hit) && sprites[hit].tile == s.tile);
}

bool can_shoot_target()
{
    // At 1024 units or closer no ray is cast at all.
    if (player_distance <= 1024)
        return true;
    const SpriteRecord &s = sprites[current_actor];
    // Enemies wider than 56 need more room ahead and spread their side rays further, by 48 angle
    // units instead of 16.
    bool big = actor_is_enemy(current_actor) && s.size_x > 56;
    int32_t limit = big ? 3084 : 768;
    int16_t step = big ? 48 : 16;
    int16_t hit = -1;
    int32_t d = game_ray_distance_sprite_hit(current_actor, &hit);
    if (d == RAY_NOTHING)
        return true;
    // A hit on a sprite with the same tile refuses the shot at any distance, which keeps actors
    // from firing into their own kind.
    if (d <= limit || (valid_sprite(hit) && sprites[hit].tile == s.tile))
        return false;
    return ray_clear(step, limit) && ray_clear(int16_t(-step), 768);
}

// a condition with its operands read; kept apart from the test of whether op
// is a condition, which every command passes through first
[[gnu::noinline]] bool run_condition(int op, int operands)
{
    // Each read moves script_ip onto the word it returns. For a one-operand condition at 100,
    // script_ip ends at 101, the jump word is at 102 and the statement starts at 103, as script_if
    // expects.
    int32_t n = operands >= 1 ? script_next_operand() : 0;
    int32_t m = operands >= 2 ? script_next_operand() : 0;
    // An operand beyond the code has already stopped the run. True still has to be returned: false
    // would pass the word on to script_command and possibly to the opcode fault, which removes the
    // actor.
    if (kill_state != SCRIPT_RUNNING)
        return true;

    SpriteRecord &s = sprites[current_actor];
    ActorExtraRecord &a = actors[current_actor];
    PlayerState &p = players[current_player];
    // the actor's sector, read by the few tests that need it
    auto sector = [&]() -> const SectorRecord & {
        // Stands in for a sector number out of range, so the sector tests need no check of their
        // own.
        static const SectorRecord outside{};
        return s.sector >= 0 && s.sector < ENG_MAX_SECTORS ? sectors[s.sector] : outside;
    };
    bool result = false;
    switch (op) {
    case OP_IFRND: {
        int32_t draw = eng_rand();
        // A higher n passes more often. With n = 64 the shifted draw must reach 191: a draw of
        // 50000 gives 195 and passes, 40000 gives 156 and fails.
        result = (draw >> 8) >= 255 - n;
        break;
    }
    case OP_IFHITWEAPON: result = actor_take_hit(current_actor) >= 0; break;
    case OP_IFSQUISHED: result = actor_check_squished(current_actor, current_player) == 1; break;
    case OP_IFDEAD:
        // At strength exactly 0 an ordinary actor is not yet dead here, while OP_IFSTRENGTH with
        // operand 0 already passes.
        result = s.tile == TILE_PLAYER_BODY ? s.strength <= 0 : s.strength < 0;
        break;
    case OP_IFACTORNOTSTAYPUT: result = a.stay_sector == -1; break;
    case OP_IFWASWEAPON:
    case OP_IFSPAWNEDBY: result = a.hit_tile == n; break;
    case OP_IFAI: result = a.t[5] == n; break;
    case OP_IFACTION: result = a.t[4] == n; break;
    // t[2] counts the animation steps made by advance_action, not turns.
    case OP_IFACTIONCOUNT: result = a.t[2] >= n; break;
    case OP_IFMOVE: result = a.t[1] == n; break;
    case OP_IFCOUNT: result = a.t[0] >= n; break;
    case OP_IFACTOR: result = s.tile == n; break;
    case OP_IFSTRENGTH: result = s.strength <= n; break;
    case OP_IFSPRITEPAL: result = s.pal == n; break;
    case OP_IFPHEALTHL: result = sprite_or_empty(p.sprite).strength < n; break;
    case OP_IFONWATER:
        // The 64-bit difference cannot overflow for extreme heights; the same holds for the gap
        // and distance tests below.
        result = std::llabs(int64_t(s.z) - sector().floor_z) < 8192 && sector().lotag == 1;
        break;
    case OP_IFINWATER: result = sector().lotag == 2; break;
    case OP_IFOUTSIDE: result = sector().ceiling_flags & SURF_SKY; break;
    case OP_IFINSPACE: result = sector_ceiling_in_space(s.sector); break;
    case OP_IFINOUTERSPACE: result = sector_floor_in_space(s.sector); break;
    case OP_IFMULTIPLAYER: result = players_in_game > 1; break;
    case OP_IFHITSPACE: result = tick_inputs[current_player].bits & INPUT_OPEN; break;
    // Operands of the height tests are in units of 256. A gap of 20000 becomes 78, which passes
    // for n = 79 but not for 78; the floor and ceiling tests also accept equality.
    case OP_IFGAPZL: result = (int64_t(a.floor_z) - a.ceiling_z) >> 8 < n; break;
    case OP_IFFLOORDISTL: result = int64_t(a.floor_z) - s.z <= int64_t(n) * 256; break;
    case OP_IFCEILINGDISTL: result = int64_t(s.z) - a.ceiling_z <= int64_t(n) * 256; break;
    // Passes when the top two bits of the move result read 2 or 3, that is 0x8000 or 0xC000.
    case OP_IFNOTMOVING: result = (a.move_result & 0xC000) > 0x4000; break;
    case OP_IFAWAYFROMWALL: result = away_from_wall(); break;
    case OP_IFANGDIFFL: result = std::abs(game_angle_diff(p.angle, s.angle)) <= n; break;
    case OP_IFBULLETNEAR: result = actor_evade_projectile(current_actor) == 1; break;
    case OP_IFNOSOUNDS: result = no_sounds(); break;
    case OP_IFRESPAWN: result = respawns(); break;
    case OP_IFP: result = player_situation(n); break;
    case OP_IFPINVENTORY: result = inventory_differs(p, s, n, m); break;
    case OP_IFGOTWEAPONCE: result = got_weapon_once(n); break;
    case OP_IFCANSEE: result = can_see(); break;
    case OP_IFCANSHOOTTARGET: result = can_shoot_target(); break;
    case OP_IFPDISTL:
    case OP_IFPDISTG:
        script_if(op == OP_IFPDISTL ? player_distance < n : player_distance > n);
        // after the statement, so that a sleeptime there is overruled
        if (player_distance > 16384 && a.sleep_ticks == 0)
            a.sleep_ticks = SLEEP_AWAKE;
        // The statement has already run, so leaving the switch with a break would run script_if a
        // second time.
        return true;
    case OP_IFCANSEETARGET: {
        // Kept in a local because the statement may move things; the refill below follows what was
        // seen before it ran.
        bool clear = can_see_target();
        script_if(clear);
        if (clear)
            a.sleep_ticks = SLEEP_AWAKE;
        return true;
    }
    }
    script_if(result);
    return true;
}

} // namespace

bool script_condition(int op)
{
    int operands = condition_operands(op);
    // False means that the word is no condition, not that the condition failed; a failed one has
    // already taken its jump and returns true.
    return operands >= 0 && run_condition(op, operands);
}
