#pragma once
// The cross table of one cross set: up to 999 cells, one per combination of categories met (in the
// order they were first met), each with its count and, when the set has a summary item, the invalid
// count, the first valid value x0, S1 = sum of (x - x0), S2 = sum of (x - x0)^2, the highest and the
// lowest value. Cell 999 is the overflow cell "その他"; a combination whose key would pass 250 bytes
// is counted in "データ長さオーバー".
//
// A cell is identified by its categories, not by the bytes of a joined key: each axis contributes its
// category in a form of its own (a length byte and the text; for the rank method the value's length,
// the position and the byte kept), so a data byte FDh, FEh or FFh never acts as a marker.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabulation/cross_script.h"

namespace talyx {

inline constexpr int cross_cell_count = 999;              // cell 999 is the overflow cell
inline constexpr int cross_key_limit = 250;               // a longer key is "データ長さオーバー"
inline constexpr std::int64_t cross_table_bytes = 41958;  // what the cell table charges the heap

// Which kind of cell: an ordinary combination, the long-key cell or the overflow cell (both last).
enum class CellKind : std::uint8_t { combination, too_long, other };

struct CrossCell {
    std::string id;  // the combination's categories (ordinary cells)
    CellKind kind = CellKind::combination;
    std::int32_t count = 0;
    std::int32_t invalid = 0;  // summary values that are no number
    double x0 = 0, s1 = 0, s2 = 0, high = 0, low = 0;
    std::string sort_key;   // laid-out key as sorted (rank placeholders as FDh)
    std::string shown_key;  // laid-out key as written (placeholders as "*")
};

struct CrossTable {
    std::vector<CrossCell> cells;     // cells[0 .. used - 1]: cells 1 ..; cells[998]: cell 999
    int used = 0;                     // cells in use below cell 999
    bool other_used = false;          // cell 999 has received a count
    int too_long_cell = -1;           // index of the "データ長さオーバー" cell, -1 before it is met
    std::vector<std::int16_t> slots;  // hash index of the ordinary cells (-1 free)
    // Per slot, the cell's identity as one number when it is 1 to 7 bytes long (its bytes from the
    // lowest up, its length in the top byte), 0 for a longer one: a probe compares numbers only.
    std::vector<std::uint64_t> slot_code;
    std::vector<int> widths;   // per axis: the longest category text met
    std::int64_t charged = 0;  // heap bytes taken for stored keys
    std::vector<int> order;    // after finish_cross_table: cell indexes in sorted order
    // Scratch reused from record to record: the identity being counted (a key within the length limit
    // takes at most 3 bytes per 2 of key, so it stays far below the buffer's size).
    std::array<char, 512> id{};
    std::size_t id_length = 0;
    std::vector<std::string> class_text;  // per axis, the category of a class-intervals axis
    std::vector<std::string_view> value;  // per axis, the value (a blank for an empty decomposed one)
    std::vector<int> positions, position;
};

// Empties the table for a set with axes axes (keys stored so far are given back to the heap).
void clear_cross_table(CrossTable& table, int axes);
// Gives back what the table charged the heap for keys.
void release_cross_keys(CrossTable& table);

// The category text of a class-intervals value: "空のデータ", "無効データ", base " 未満" or "lo～<hi".
std::string class_category(std::string_view value, double step, double base);
// The words of those texts, taken once on the program's thread (the scan-ahead workers build
// categories with a copy of them).
struct ClassWords {
    std::string empty, invalid, under, up_to;
};
const ClassWords& class_words();
std::string class_category(std::string_view value, double step, double base, const ClassWords& words);

// The category of an axis entry for a record's value, as the table counts it: the value itself (a blank
// for an empty decomposed or ranked one) or its class text (kept in class_text), the length it takes in
// the key, and the positions its combinations run through (the value's bytes when decomposed or ranked).
struct AxisCategory {
    std::string_view value;
    std::size_t length = 0;
    int positions = 1;
};
AxisCategory axis_category(const CrossEntry& e, std::string_view value, std::string& class_text,
                           const ClassWords& words);
// A record's summary value under the summary entry's empty-value rule: false when it is no number.
bool summary_value(const CrossEntry& summary_entry, std::string_view summary, double& x);

// One poll tick per combination after a record's first: returns false when ESC stops the job.
using CrossTick = bool (*)(void* context);

enum class CrossAdd { done, stopped, short_of_memory };

// Counts one record: values[k] is the field of axis k, summary the summary item's field (ignored
// without a summary item). Every combination of the axes' positions is counted, the first axis
// fastest; tick is called before every combination but the first.
CrossAdd add_cross_record(CrossTable& table, const CrossSet& set, const std::vector<std::string_view>& values,
                          std::string_view summary, CrossTick tick, void* tick_context);

// Counts one record from the digest the reader's workers made of it (cross_digest.h): the same as
// add_cross_record on the record's fields, for a record of one combination. axes is axis_count(set).
CrossAdd add_cross_digest(CrossTable& table, int axes, bool has_summary, std::string_view digest);

// Counts a run of records from its summary (cross_digest.h) as add_cross_digest would count their
// digests one by one.
CrossAdd add_cross_run(CrossTable& table, int axes, bool has_summary, std::string_view run);
// The most heap bytes add_cross_run may take for the run's keys.
std::int64_t cross_run_keys(std::string_view run);

// Lays the keys out in their columns and sorts the cells (order).
void finish_cross_table(CrossTable& table, const CrossSet& set);

// The eight statistics of a cell as number texts: invalid count, valid count, highest, lowest, sum,
// mean, variance, standard deviation.
std::array<std::string, 8> cross_statistics(const CrossCell& cell);

}  // namespace talyx
