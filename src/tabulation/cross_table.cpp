/*
 * Counts records into a hashed table of category combinations, then sorts the cells and derives
 * their statistics. clear_cross_table must come first, because it sizes the slots and the per-axis
 * scratch that the later steps index. A record arrives as fields, as a digest or within a run;
 * each route ends in find_cell, which returns the index of a cell or makes one through take_cell,
 * charging the heap for its key. add_summary then updates the sums. After the last record
 * finish_cross_table builds the key texts and fills order, and cross_statistics turns one cell
 * into texts.
 */
#include "tabulation/cross_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datastore/item_tables.h"
#include "jobkit/tab_number.h"
#include "machine/memory_budget.h"
#include "tabulation/cross_digest.h"
#include "tabulation/cross_identity.h"
#include "text/number_text.h"
#include "text/sjis.h"

namespace talyx {

namespace {

constexpr std::size_t slot_count = 2048;  // a power of two above twice the 998 ordinary cells
constexpr char placeholder = static_cast<char>(0xFD);
constexpr int other_index = cross_cell_count - 1;

// Heap bytes a stored key takes: its chain of item-table nodes.
std::int64_t key_bytes(std::size_t length) { return std::int64_t{text_nodes(length)} * node_bytes; }

// Leaves id and the two key texts alone: take_cell overwrites id for a combination, and
// finish_cross_table rebuilds both keys.
void reset_cell(CrossCell& c, CellKind kind) {
    c.kind = kind;
    c.count = c.invalid = 0;
    c.x0 = c.s1 = c.s2 = c.high = c.low = 0;
}

const std::string& special_text(CellKind kind) {
    return kind == CellKind::other ? sj("その他") : sj("データ長さオーバー");
}

// A new cell below cell 999 for the current key, or cell 999 when they are all taken; -1 when the
// heap has no room for the key.
int take_cell(CrossTable& t, CellKind kind, std::size_t key_length) {
    // With used at 998 the indexes 0 to 997 are taken, and index 998 is the overflow cell. Its
    // text is charged once, when the first combination lands there.
    if (t.used >= other_index) {
        if (!t.other_used) {
            std::int64_t bytes = key_bytes(1 + special_text(CellKind::other).size());
            if (!mem_take(bytes)) return -1;
            t.charged += bytes;
            t.other_used = true;
            reset_cell(t.cells[other_index], CellKind::other);
        }
        return other_index;
    }
    // The heap is asked before the cell is touched, so a refusal leaves used and the counts as
    // they were. The extra byte for a special cell is the FEh marker that finish_cross_table puts
    // before its text.
    std::int64_t bytes = key_bytes(kind == CellKind::too_long ? 1 + special_text(kind).size() : key_length);
    if (!mem_take(bytes)) return -1;
    t.charged += bytes;
    CrossCell& c = t.cells[static_cast<std::size_t>(t.used)];
    reset_cell(c, kind);
    if (kind == CellKind::combination) c.id.assign(t.id.data(), t.id_length);
    return t.used++;
}

using cross_identity::CellId;

// The cell of the current combination.
int find_cell(CrossTable& t, bool too_long, std::size_t key_length, CellId cell) {
    const std::uint64_t code = cell.code;
    // Long keys share one cell outside the slots, remembered by index. If the table was full
    // before the first long key came, they go to the overflow cell and too_long_cell stays -1.
    if (too_long) {
        if (t.too_long_cell >= 0) return t.too_long_cell;
        int i = take_cell(t, CellKind::too_long, key_length);
        if (i >= 0 && i != other_index) t.too_long_cell = i;
        return i;
    }
    const std::string_view id(t.id.data(), t.id_length);
    const std::size_t mask = slot_count - 1;
    // The shift by 53 keeps the top 11 bits of the product, 0 to 2047, which is exactly the range
    // of slot_count. Changing slot_count means changing the shift as well.
    const std::size_t start = static_cast<std::size_t>(code != 0 ? (code * 0x9E3779B97F4A7C15ull) >> 53 : cell.hash);
    // Linear probing. It ends because at most 998 of the 2048 slots are ever filled, so a free one
    // is always met.
    for (std::size_t s = start & mask;; s = (s + 1) & mask) {
        const std::int16_t at = t.slots[s];
        if (at < 0) {
            // On the short path t.id still holds something older, and take_cell copies the cell's
            // id from there. The bytes are therefore unpacked from the code, lowest first, before
            // the call.
            if (code != 0) {  // a new cell stores its identity's bytes
                t.id_length = static_cast<std::size_t>(code >> 56);
                for (std::size_t b = 0; b < t.id_length; ++b) t.id[b] = static_cast<char>(code >> (8 * b));
            }
            int i = take_cell(t, CellKind::combination, key_length);
            // A combination counted in the overflow cell gets no slot; when it comes again, it
            // walks to the same free slot and is sent to the overflow cell again.
            if (i >= 0 && i != other_index) {
                t.slots[s] = static_cast<std::int16_t>(i);
                t.slot_code[s] = code;
            }
            return i;
        }
        // Equal nonzero codes settle the match, since the code holds the length as well as the
        // bytes. Longer identities all have code 0 and need the full comparison.
        if (t.slot_code[s] == code && (code != 0 || t.cells[static_cast<std::size_t>(at)].id == id)) return at;
    }
}

void add_summary(CrossCell& c, bool valid, double x) {
    if (!valid) {
        ++c.invalid;
        return;
    }
    // The caller must have raised count already: count less invalid is then 1 exactly at the first
    // valid value, which becomes x0. Summing differences from x0 keeps the sums small when the
    // values are large but close together.
    if (c.count - c.invalid == 1) c.x0 = c.high = c.low = x;
    double d = x - c.x0;
    c.s1 += d;
    c.s2 += d * d;
    c.high = std::max(c.high, x);
    c.low = std::min(c.low, x);
}

}  // namespace

// Zeroing charged makes a second call harmless; without it the same bytes would be given back
// twice.
void release_cross_keys(CrossTable& t) {
    if (t.charged > 0) mem_give(t.charged);
    t.charged = 0;
}

// The cells keep their old contents, since reset_cell runs when a cell is taken. The slots must
// all return to -1, or a probe would find cells of the previous set.
void clear_cross_table(CrossTable& t, int axes) {
    release_cross_keys(t);
    t.cells.resize(cross_cell_count);
    t.used = 0;
    t.other_used = false;
    t.too_long_cell = -1;
    t.slots.assign(slot_count, -1);
    t.slot_code.assign(slot_count, 0);
    t.widths.assign(static_cast<std::size_t>(axes), 0);
    t.class_text.resize(static_cast<std::size_t>(axes));
    t.value.resize(static_cast<std::size_t>(axes));
    t.positions.assign(static_cast<std::size_t>(axes), 1);
    t.position.assign(static_cast<std::size_t>(axes), 0);
    t.order.clear();
}

const ClassWords& class_words() {
    static const ClassWords words{sj("空のデータ"), sj("無効データ"), sj(" 未満"), sj("～<")};
    return words;
}

// The classes are counted from base upwards, and a value equal to base opens the first one. With
// step 10 and base 5, the value 27 gives a quotient of 2.2, cut to 2, so the class runs from 25 to
// below 35; the value 3 gets the text for values under 5.
std::string class_category(std::string_view value, double step, double base, const ClassWords& words) {
    if (value.empty()) return words.empty;
    double x = 0;
    if (!tab_number(value, x)) return words.invalid;
    if (x < base) return real_text(base) + words.under;
    // The quotient stays a real: a class far beyond the integer range is never converted. A quotient
    // beyond the reals themselves (a very small step) takes the lower bound from the remainder instead.
    const double q = std::trunc((x - base) / step);
    // When the quotient has overflowed to infinity, q * step would be useless; x less its
    // remainder gives the bound without it.
    const double lo = std::isfinite(q) ? q * step + base : x - std::fmod(x - base, step);
    return real_text(lo) + words.up_to + real_text(lo + step);
}

std::string class_category(std::string_view value, double step, double base) {
    return class_category(value, step, base, class_words());
}

// A decomposed value takes one byte in the key, a ranked one its whole length, yet both run
// through each byte: "ABC" gives lengths 1 and 3, and 3 positions either way. For classes the
// returned view points into class_text, which must stay unchanged while the view is in use.
AxisCategory axis_category(const CrossEntry& e, std::string_view value, std::string& class_text,
                           const ClassWords& words) {
    if (e.method == cross_method::decompose || e.method == cross_method::rank) {
        const std::string_view v = value.empty() ? std::string_view(" ") : value;
        return {v, e.method == cross_method::decompose ? 1 : v.size(), static_cast<int>(v.size())};
    }
    if (e.method == cross_method::classes) {
        class_text = class_category(value, e.step, e.base, words);
        return {class_text, class_text.size(), 1};
    }
    return {value, value.size(), 1};
}

bool summary_value(const CrossEntry& summary_entry, std::string_view summary, double& x) {
    return tab_number(summary.empty() && summary_entry.rule == 2 ? std::string_view("0") : summary, x);
}

namespace {

// The common record (cross_identity::short_as_is_code): one combination, a key within the limit and
// no scratch. False, and nothing counted, for any other.
bool add_short_as_is(CrossTable& t, const CrossSet& set, int n, const std::string_view* values,
                     std::string_view summary, int& cell) {
    const std::uint64_t code =
        cross_identity::short_as_is_code(set.entries.data(), n, [&](int k) { return values[k]; });
    if (code == 0) return false;
    for (int k = 0; k < n; ++k) {
        int& w = t.widths[static_cast<std::size_t>(k)];
        w = std::max(w, static_cast<int>(values[k].size()));
    }
    // The top byte of the code serves as the key length. An as-is axis takes a length byte plus
    // its text in the identity, and its text plus one in the key, so "A" and "12" make 5 in both.
    cell = find_cell(t, false, static_cast<std::size_t>(code >> 56), CellId{code, 0});
    // True with a negative cell means the record was recognised but the heap is short. Returning
    // false would send the caller on to count it by the general path.
    if (cell < 0) return true;
    CrossCell& c = t.cells[static_cast<std::size_t>(cell)];
    ++c.count;
    if (set.has_summary) {
        double x = 0;
        const bool valid = summary_value(set.entries.back(), summary, x);
        add_summary(c, valid, x);
    }
    return true;
}

}  // namespace

CrossAdd add_cross_record(CrossTable& t, const CrossSet& set, const std::vector<std::string_view>& values,
                          std::string_view summary, CrossTick tick, void* tick_context) {
    const int n = axis_count(set);
    if (int cell = 0; add_short_as_is(t, set, n, values.data(), summary, cell))
        return cell < 0 ? CrossAdd::short_of_memory : CrossAdd::done;
    const ClassWords& words = class_words();
    std::size_t key_length = 0;
    for (int k = 0; k < n; ++k) {
        const CrossEntry& e = set.entries[static_cast<std::size_t>(k)];
        const std::string_view value = values[static_cast<std::size_t>(k)];
        // The value as it is, the common axis, without the call.
        const bool as_is = cross_identity::as_is_method(e.method);
        const AxisCategory c = as_is ? AxisCategory{value, value.size(), 1}
                                     : axis_category(e, value, t.class_text[static_cast<std::size_t>(k)], words);
        // The view may point into this axis's own class_text string. One string per axis keeps a
        // second class axis from overwriting the first one's category.
        t.value[static_cast<std::size_t>(k)] = c.value;
        t.positions[static_cast<std::size_t>(k)] = c.positions;
        t.position[static_cast<std::size_t>(k)] = 0;
        int& w = t.widths[static_cast<std::size_t>(k)];
        // Widths grow before the length check, so records that end in the long-key cell widen the
        // columns too.
        w = std::max(w, static_cast<int>(c.length));
        key_length += c.length + 1;
    }
    // Every combination of a record has categories of the same lengths: the key is too long for all
    // of them or for none.
    const bool too_long = key_length > static_cast<std::size_t>(cross_key_limit);

    double x = 0;
    const bool valid = set.has_summary && summary_value(set.entries.back(), summary, x);

    for (bool first = true;; first = false) {
        if (!first && !tick(tick_context)) return CrossAdd::stopped;
        const CellId id = too_long ? CellId{}
                                   : cross_identity::combination_id(t.value.data(), t.position.data(),
                                                                    set.entries.data(), n, t.id.data(), t.id_length);
        int i = find_cell(t, too_long, key_length, id);
        if (i < 0) return CrossAdd::short_of_memory;
        CrossCell& c = t.cells[static_cast<std::size_t>(i)];
        ++c.count;
        if (set.has_summary) add_summary(c, valid, x);

        // Advances the positions like an odometer. Axes of 2 and 3 positions run (0,0), (1,0),
        // (0,1), (1,1), (0,2), (1,2); when the last axis wraps as well, k reaches n and the record
        // is done. Combinations counted before a stop or a heap refusal stay counted.
        int k = 0;
        for (; k < n; ++k) {
            int& p = t.position[static_cast<std::size_t>(k)];
            if (++p < t.positions[static_cast<std::size_t>(k)]) break;
            p = 0;
        }
        if (k == n) return CrossAdd::done;
    }
}

// The digest holds a Head, one length byte per axis and, for a longer identity, its bytes. memcpy
// reads the head because the text need not be aligned for it.
CrossAdd add_cross_digest(CrossTable& t, int axes, bool has_summary, std::string_view digest) {
    cross_digest::Head h;
    std::memcpy(&h, digest.data(), sizeof h);
    const char* lengths = digest.data() + sizeof h;
    for (int k = 0; k < axes; ++k) {
        int& w = t.widths[static_cast<std::size_t>(k)];
        w = std::max(w, static_cast<int>(static_cast<std::uint8_t>(lengths[k])));
    }
    if (h.code == 0 && h.too_long == 0) {  // a longer identity: its bytes follow the lengths
        std::memcpy(t.id.data(), lengths + axes, h.id_length);
        t.id_length = h.id_length;
    }
    const int i = find_cell(t, h.too_long != 0, h.key_length, CellId{h.code, h.hash});
    if (i < 0) return CrossAdd::short_of_memory;
    CrossCell& c = t.cells[static_cast<std::size_t>(i)];
    ++c.count;
    if (has_summary) add_summary(c, h.valid != 0, h.x);
    return CrossAdd::done;
}

// The run holds a RunHead, a length byte per axis, the RunValue records if there is a summary, and
// then the RunCell entries. has_summary must match the way the run was built, or the cells are
// read from the wrong place.
CrossAdd add_cross_run(CrossTable& t, int axes, bool has_summary, std::string_view run) {
    using namespace cross_digest;
    RunHead head;
    std::memcpy(&head, run.data(), sizeof head);
    for (int k = 0; k < axes; ++k) {
        int& w = t.widths[static_cast<std::size_t>(k)];
        w = std::max(w, static_cast<int>(static_cast<std::uint8_t>(run[sizeof head + static_cast<std::size_t>(k)])));
    }
    const char* values = run.data() + run_values_at(axes);
    const char* cells = values + (has_summary ? head.records * sizeof(RunValue) : 0);
    // The run's cells in the order first met: the table's new ones come in the order their records would
    // have made them.
    std::array<std::int16_t, most_run_cells> to{};
    for (std::uint32_t c = 0; c < head.cells; ++c) {
        RunCell rc;
        std::memcpy(&rc, cells + c * sizeof rc, sizeof rc);
        const int i = find_cell(t, false, rc.key_length, CellId{rc.code, 0});
        if (i < 0) return CrossAdd::short_of_memory;
        to[c] = static_cast<std::int16_t>(i);
        // Without a summary a cell's whole count is added at once. With one, the loop below raises
        // it record by record, because add_summary recognises the first valid value by the count.
        if (!has_summary) t.cells[static_cast<std::size_t>(i)].count += rc.count;
    }
    if (has_summary)
        for (std::uint32_t r = 0; r < head.records; ++r) {
            RunValue v;
            std::memcpy(&v, values + r * sizeof v, sizeof v);
            CrossCell& c = t.cells[static_cast<std::size_t>(to[v.cell])];
            ++c.count;
            add_summary(c, v.valid != 0, v.x);
        }
    return CrossAdd::done;
}

std::int64_t cross_run_keys(std::string_view run) {
    using namespace cross_digest;
    RunHead head;
    std::memcpy(&head, run.data(), sizeof head);
    // A stored key within the identity's 7 bytes, for each of the run's cells, and cell 999's text.
    return (head.cells + 1) * std::max(key_bytes(7), key_bytes(1 + special_text(CellKind::other).size()));
}

namespace {

// The category of axis k of an ordinary cell, read from its id at pos, as sorted (rank placeholders
// FDh) and as written ("*"); pos moves past it.
void next_category(const std::string& id, std::size_t& pos, int method, std::string& sorted, std::string& shown) {
    if (method == cross_method::decompose) {
        sorted.push_back(id[pos]);
        shown.push_back(id[pos]);
        ++pos;
        return;
    }
    if (method == cross_method::rank) {
        // The id holds the value's length, the kept position and the kept byte. For "ABC" with
        // position 1 that is 3, 1, "B", giving FDh B FDh for sorting and "*B*" for writing.
        std::size_t length = static_cast<std::uint8_t>(id[pos]);
        std::size_t kept = static_cast<std::uint8_t>(id[pos + 1]);
        char byte = id[pos + 2];
        pos += 3;
        for (std::size_t q = 0; q < length; ++q) {
            sorted.push_back(q == kept ? byte : placeholder);
            shown.push_back(q == kept ? byte : '*');
        }
        return;
    }
    std::size_t length = static_cast<std::uint8_t>(id[pos]);
    sorted.append(id, pos + 1, length);
    shown.append(id, pos + 1, length);
    pos += 1 + length;
}

// Special cells go last whatever their text. Two ordinary cells can tie: "A" and "A " are
// different identities, but look alike once padded to a column of two.
bool cell_before(const CrossCell& a, const CrossCell& b) {
    bool a_special = a.kind != CellKind::combination, b_special = b.kind != CellKind::combination;
    if (a_special != b_special) return b_special;
    return a.sort_key < b.sort_key;
}

}  // namespace

void finish_cross_table(CrossTable& t, const CrossSet& set) {
    const int n = axis_count(set);
    int total = 0;
    for (int w : t.widths) total += w + 1;
    // Each column takes its width plus one for the slash. Widths 3 and 5 give a total of 10; from
    // 255 on the categories are joined without blanks.
    const bool padded = total < 255;

    t.order.clear();
    for (int i = 0; i < t.used; ++i) t.order.push_back(i);
    if (t.other_used) t.order.push_back(other_index);

    for (int i : t.order) {
        CrossCell& c = t.cells[static_cast<std::size_t>(i)];
        c.sort_key.clear();
        c.shown_key.clear();
        if (c.kind != CellKind::combination) {
            // The marker byte FEh sorts the two special cells among themselves; it is not written.
            c.sort_key = "\xFE" + special_text(c.kind);
            c.shown_key = special_text(c.kind);
            continue;
        }
        std::size_t pos = 0, column_end = 0;
        for (int k = 0; k < n; ++k) {
            next_category(c.id, pos, set.entries[static_cast<std::size_t>(k)].method, c.sort_key, c.shown_key);
            // column_end counts the slash after the column. With widths 3 and 5 it is 4 and then
            // 10, so the text is filled up to 3 and then 9 bytes. Both keys have the same length
            // here and take the same blanks.
            column_end += static_cast<std::size_t>(t.widths[static_cast<std::size_t>(k)]) + 1;
            if (padded && c.sort_key.size() + 1 < column_end) {
                std::size_t blanks = column_end - 1 - c.sort_key.size();
                c.sort_key.append(blanks, ' ');
                c.shown_key.append(blanks, ' ');
            }
            if (k + 1 < n) {
                c.sort_key.push_back('/');
                c.shown_key.push_back('/');
            }
        }
    }

    // Gapped insertion sort (Shell sort) with the gaps 1, 4, 13, 40, ..., the first at most m.
    const std::size_t m = t.order.size();
    std::size_t gap = 1;
    while (gap * 3 + 1 <= m) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3) {
        for (std::size_t i = gap; i < m; ++i) {
            // Only indexes move; the cells stay in place, so slots and too_long_cell remain valid.
            int moving = t.order[i];
            std::size_t j = i;
            while (j >= gap && cell_before(t.cells[static_cast<std::size_t>(moving)],
                                           t.cells[static_cast<std::size_t>(t.order[j - gap])])) {
                t.order[j] = t.order[j - gap];
                j -= gap;
            }
            t.order[j] = moving;
        }
    }
}

// The values 10, 12 and 14 leave x0 = 10, s1 = 6 and s2 = 20: the sum is 36, the mean 12, the
// variance (20 - 12) / 2 = 4 and the deviation 2. No valid value gives a mean of 0, and fewer than
// two give a variance of 0, which avoids dividing by zero.
std::array<std::string, 8> cross_statistics(const CrossCell& c) {
    std::int32_t valid = c.count - c.invalid;
    double n = valid;
    double sum = n * c.x0 + c.s1;
    double mean = valid == 0 ? 0 : c.s1 / n + c.x0;
    // Rounding can push the difference slightly below zero, and its square root would then be no
    // number.
    double variance = valid < 2 ? 0 : std::fabs((c.s2 - c.s1 * c.s1 / n) / (n - 1));
    return {int_text(c.invalid, 0), int_text(valid, 0), real_text(c.high),   real_text(c.low),
            real_text(sum),         real_text(mean),    real_text(variance), real_text(std::sqrt(variance))};
}

}  // namespace talyx
