#include "tabulation/cross_digest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "tabulation/cross_identity.h"

namespace talyx {

namespace {

constexpr std::size_t most_axes = 20;  // a set holds at most 19 entries

// Bytes a digest may take: the head, the lengths and a longer identity within the key limit (at most
// 3 bytes per 2 of key).
constexpr std::size_t digest_room = sizeof(cross_digest::Head) + most_axes + 2 * cross_key_limit;

// The head of a record of a short identity (no hash, no bytes after the lengths, a key within the
// limit as long as the identity), stored in four words: a head built on the stack and copied would be
// read back in wider loads than its narrow fields were written in, which stalls.
void write_short_head(char* out, std::uint64_t code, double x, std::uint8_t valid) {
    using cross_digest::Head;
    static_assert(sizeof(Head) == 32 && offsetof(Head, code) == 0 && offsetof(Head, hash) == 8 &&
                  offsetof(Head, x) == 16 && offsetof(Head, key_length) == 24 && offsetof(Head, id_length) == 26 &&
                  offsetof(Head, valid) == 28 && offsetof(Head, too_long) == 29);
    const std::uint64_t hash = 0;
    const std::uint64_t last = (code >> 56) | std::uint64_t{valid} << 32;  // key_length and valid, the rest 0
    std::memcpy(out, &code, 8);
    std::memcpy(out + 8, &hash, 8);
    std::memcpy(out + 16, &x, 8);
    std::memcpy(out + 24, &last, 8);
}

// As add_cross_record reads a record, for one of a single combination; nothing (the end at out) for
// any other. It runs on the reader's workers, so it is pure: it reads only the record's fields and the
// plan (made on the job's thread, the class texts included) and writes only the digest at out.
char* build_digest(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& plan = *static_cast<const CrossDigestPlan*>(context);
    const CrossSet& set = *plan.set;
    const int n = plan.axes;
    char* const lengths = out + sizeof(cross_digest::Head);
    cross_digest::Head h;
    if (set.has_summary) {
        const CrossEntry& s = set.entries.back();
        double x = 0;
        h.valid = summary_value(s, field[s.item], x) ? 1 : 0;
        h.x = x;
    }
    // The common record: its identity is one number and its key is as long.
    const auto field_of = [&](int k) { return field[set.entries[static_cast<std::size_t>(k)].item]; };
    if (const std::uint64_t code = cross_identity::short_as_is_code(set.entries.data(), n, field_of); code != 0) {
        for (int k = 0; k < n; ++k) lengths[k] = static_cast<char>(field_of(k).size());
        write_short_head(out, code, h.x, h.valid);
        return lengths + n;
    }
    // Room for the class categories' texts, one per worker thread: the reader gives a builder no room of
    // its own, and each record writes the texts afresh before it reads them, so nothing is carried from
    // one record to the next. It stays outside the job's state for that reason.
    thread_local std::array<std::string, most_axes> class_text;
    std::array<std::string_view, most_axes> value;
    std::array<int, most_axes> position{};
    std::size_t key_length = 0;
    for (int k = 0; k < n; ++k) {
        const CrossEntry& e = set.entries[static_cast<std::size_t>(k)];
        const AxisCategory c = axis_category(e, field[e.item], class_text[static_cast<std::size_t>(k)], plan.words);
        if (c.positions > 1) return out;  // more than one combination
        value[static_cast<std::size_t>(k)] = c.value;
        lengths[k] = static_cast<char>(c.length);
        key_length += c.length + 1;
    }
    h.key_length = static_cast<std::uint16_t>(key_length);
    h.too_long = key_length > static_cast<std::size_t>(cross_key_limit) ? 1 : 0;
    std::size_t id_length = 0;
    if (h.too_long == 0) {
        const cross_identity::CellId id = cross_identity::combination_id(value.data(), position.data(),
                                                                         set.entries.data(), n, lengths + n, id_length);
        h.code = id.code;
        h.hash = id.hash;
        if (id.code != 0) id_length = 0;
    }
    h.id_length = static_cast<std::uint16_t>(id_length);
    std::memcpy(out, &h, sizeof h);
    return lengths + n + id_length;
}

// The run's summary (cross_digest::RunHead), or nothing (out) when a digest is not of a short
// identity or the run meets more cells than a summary holds. Pure as build_digest is.
char* build_run(char* out, std::size_t, const char* lines, std::size_t records, const void* context) {
    using namespace cross_digest;
    const auto& plan = *static_cast<const CrossDigestPlan*>(context);
    const int n = plan.axes;
    const bool summary = plan.set->has_summary;
    constexpr std::size_t slots = 2 * most_run_cells;  // a power of two
    std::array<std::uint16_t, slots> slot;             // a cell + 1, 0 free
    std::array<std::uint64_t, slots> slot_code;
    std::array<RunCell, most_run_cells> cell;
    slot.fill(0);
    std::array<std::uint8_t, most_axes> widths{};
    char* const values = out + run_values_at(n);
    std::size_t cells = 0;
    const char* at = lines;
    for (std::size_t r = 0; r < records; ++r) {
        Head h;
        std::memcpy(&h, at, sizeof h);
        if (h.code == 0 || h.too_long != 0) return out;
        for (int k = 0; k < n; ++k)
            widths[static_cast<std::size_t>(k)] =
                std::max(widths[static_cast<std::size_t>(k)], static_cast<std::uint8_t>(at[sizeof h + k]));
        at += sizeof h + static_cast<std::size_t>(n) + h.id_length;
        std::size_t s = static_cast<std::size_t>((h.code * 0x9E3779B97F4A7C15ull) >> 53) & (slots - 1);
        while (slot[s] != 0 && slot_code[s] != h.code) s = (s + 1) & (slots - 1);
        if (slot[s] == 0) {
            if (cells == most_run_cells) return out;
            cell[cells] = RunCell{h.code, 0, h.key_length, 0};
            slot_code[s] = h.code;
            slot[s] = static_cast<std::uint16_t>(++cells);
        }
        const std::uint16_t c = static_cast<std::uint16_t>(slot[s] - 1);
        ++cell[c].count;
        if (summary) {
            const RunValue v{h.x, c, h.valid, {}};
            std::memcpy(values + r * sizeof v, &v, sizeof v);
        }
    }
    const RunHead head{static_cast<std::uint32_t>(cells), static_cast<std::uint32_t>(records)};
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + sizeof head, widths.data(), static_cast<std::size_t>(n));
    char* const cells_at = values + (summary ? records * sizeof(RunValue) : 0);
    std::memcpy(cells_at, cell.data(), cells * sizeof(RunCell));
    return cells_at + cells * sizeof(RunCell);
}

}  // namespace

CrossDigestPlan cross_digest_plan(const CrossSet& set) { return {&set, axis_count(set), class_words()}; }

// build_digest is pure (above): the reader's workers may call it while the job's thread counts.
LineBuilder cross_digest_builder(const CrossDigestPlan& plan) {
    LineBuilder b;
    b.build = build_digest;
    b.context = &plan;
    b.room = digest_room;
    b.only_line = true;
    b.per_record = sizeof(cross_digest::Head) + static_cast<std::size_t>(plan.axes) + 8;
    b.run = build_run;
    b.run_room = cross_digest::run_values_at(plan.axes) + cross_digest::most_run_cells * sizeof(cross_digest::RunCell);
    b.run_per_record = plan.set->has_summary ? sizeof(cross_digest::RunValue) : 0;
    return b;
}

}  // namespace talyx
