#include "tabulation/simple_tally.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "datastore/data_file.h"
#include "datastore/record_stream.h"
#include "datastore/store_state.h"
#include "jobkit/read_status.h"
#include "jobkit/tab_number.h"
#include "jobkit/tally_progress.h"
#include "machine/memory_budget.h"
#include "program/messages.h"
#include "tabulation/category_tables.h"
#include "tabulation/result_block.h"
#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/screen.h"

namespace talyx {

namespace {

constexpr int position_col = 43, position_row = 12;
constexpr std::int64_t node_charge = 16;           // per item of the definition, kept free
constexpr std::int64_t decomposition_table = 255;  // 51 slots of a byte and a count
constexpr std::int64_t class_table = 208;          // 52 counts
constexpr std::int64_t key_tables = 15'323;        // 199 keys of 73 bytes and 199 counts
constexpr std::int64_t sum_tables = 17'408;        // 512 items of accumulators

// Heap charged by a tally, given back however it ends.
struct HeapCharge {
    std::int64_t bytes = 0;
    bool take(std::int64_t n) {
        if (!mem_take(n)) return false;
        bytes += n;
        return true;
    }
    ~HeapCharge() { mem_give(bytes); }
};

std::int64_t item_reserve() { return node_charge * (store().definition.item_count + 1); }

std::vector<int> marked_items(const SimpleTally& job) {
    std::vector<int> items;
    for (int i = 1; i < static_cast<int>(job.selected.size()) && i <= store().definition.item_count; ++i)
        if (job.selected[static_cast<std::size_t>(i)] != 0) items.push_back(i);
    return items;
}

// One table per marked item while the free memory exceeds need each time; the first item that gets none
// and every later one are deselected (with a message naming the last one that has a table). False after
// message 13 when not even the first item got one.
bool take_item_tables(SimpleTally& job, std::vector<int>& items, std::int64_t table, HeapCharge& charge) {
    std::vector<int> kept;
    for (int item : items) {
        if (mem_largest_block() > item_reserve() + table && charge.take(table)) {
            kept.push_back(item);
            continue;
        }
        if (!kept.empty()) {
            char key = box_wait_key;
            message_box(
                sj("メモリーが足りないので、項目 ") + std::to_string(kept.back()) + sj("まで集計します。 Hit Any Key "),
                key);
        }
        for (std::size_t i = static_cast<std::size_t>(item); i < job.selected.size(); ++i) job.selected[i] = 0;
        break;
    }
    items = kept;
    if (items.empty()) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return false;
    }
    return true;
}

// Opens the data set (message 9 when it cannot be), empties the result file (message 18) and shows the
// working notice. False when the tally cannot start.
bool start_tally(SimpleTally& job, RecordStream& s, const std::vector<int>& items) {
    if (!open_record_stream(s)) {
        show_error(msg::data_file_not_opened, box_wait_key, "");
        return false;
    }
    stream_only_fields(s, items);
    if (!truncate_result_file(job.out)) {
        close_record_stream(s);
        return false;
    }
    open_working_notice();
    return true;
}

// What a tally has the reader's workers make of its records (the sum and the decomposition; the others
// read every record's fields): used, the line builder (builder), the counting of one record's line from
// its start, giving its end (line), and of a run of records the workers scanned together (run).
struct NoLines {
    static constexpr bool used = false;
    static constexpr std::size_t least_workers = 1;  // fewer workers: the fields are counted
    LineBuilder builder() const { return {}; }
    const char* line(const char* at) const { return at; }
    void run(const StreamRun&) const {}
};

// Reads every record of the range, calling count for each (or count_run for a run of records the workers
// scanned together, when the tally has lines: polled at the same records). False when ESC stopped the
// pass or a record could not be read (reported, with its ID shown first).
template <class Count, class Position, class Lines = NoLines>
bool read_range(RecordStream& s, const TabOutput& out, Count&& count, Position&& position, const Lines& lines = {}) {
    TallyProgress progress;
    start_pass(progress);
    const bool ahead = scan_ahead_workers(s) > 0;
    for (std::int32_t id = std::max(out.first_id, 1); out.first_id >= 1 && id <= out.last_id; ++id) {
        if constexpr (Lines::used) {
            if (const StreamRun run = ahead ? stream_run(s, id, out.last_id) : StreamRun{};
                run.records > 0 && stream_run_fits(s, run, 0)) {
                for (const std::int32_t end = id + run.records; id < end; ++id)
                    if (poll_due(progress) && poll_for_escape(progress, position_col, position_row, position(id)))
                        return false;
                --id;
                take_stream_run(s, run);
                lines.run(run);
                continue;
            }
        }
        if (poll_due(progress) && poll_for_escape(progress, position_col, position_row, position(id))) return false;
        std::int32_t length = 0;
        const int status = stream_record(s, id, length);
        if (status != record_status::read) {
            show_position(progress, position_col, position_row, position(id));
            report_read_status(status, sj("データが読み込めません。"));
            return false;
        }
        count(s);
    }
    return true;
}

std::string id_text(std::int32_t id) { return std::to_string(id); }

// The pass has stopped: no block is written.
void stop_tally(RecordStream& s) {
    close_record_stream(s);
    close_working_notice(0);
}

void end_message() {
    beep(50);
    close_working_notice(1);
}

void put_block(SimpleTally& job, const BlockLines& lines) {
    if (!write_block(lines)) {
        job.out.route_failed = true;
        return;
    }
    (void)route_result_block(job.out);
}

void report_route_failure(const SimpleTally& job) {
    if (job.out.route_failed) show_error(msg::result_write_failed, box_wait_key, "");
}

// The pass of a tally: opens the data set and the result file, then gives every marked item's value of
// every record of the range to count with that item's table. False when it could not start or stopped
// (ESC or a read error): then no block is written.
// A tally with lines (NoLines tells what it gives): a record the workers made into a line is counted
// from it, a run of them in one step.
template <class Table, class Count, class Position, class Lines = NoLines>
bool count_records(SimpleTally& job, const std::vector<int>& items, std::vector<Table>& tables, Count&& count,
                   Position&& position, const Lines& lines = {}) {
    RecordStream s;
    if (!start_tally(job, s, items)) return false;
    if (Lines::used && scan_ahead_workers(s) >= lines.least_workers) stream_build_lines(s, lines.builder());
    const auto count_record = [&](const RecordStream& r) {
        if constexpr (Lines::used) {
            if (const std::string_view line = stream_line(r); !line.empty()) {
                (void)lines.line(line.data());
                return;
            }
        }
        for (std::size_t k = 0; k < items.size(); ++k) count(tables[k], stream_field(r, items[k]));
    };
    const bool read = read_range(s, job.out, count_record, position, lines);
    stream_build_lines(s, {});
    if (!read) {
        stop_tally(s);
        return false;
    }
    close_record_stream(s);
    return true;
}

std::string padded(std::string label, std::size_t width) {
    if (label.size() < width) label.append(width - label.size(), ' ');
    return label;
}

// ---- the lines and runs of the decomposition, the rank and as-is

// Their lines hold per item a value (or its key): its length byte and its bytes. A run's summary holds
// per item its empty values and how many entries follow, then the entries. Runs for up to 8 items.
constexpr std::size_t most_run_items = 8;
struct alignas(64) ItemLinePlan {  // on a line of its own: the workers read it at every record
    const std::vector<int>& items;
};

char* put_value(char* out, std::string_view v) {
    *out++ = static_cast<char>(v.size());
    std::memcpy(out, v.data(), v.size());
    return out + v.size();
}

// The value at at; at goes past it.
std::string_view take_value(const char*& at) {
    const std::size_t length = static_cast<std::uint8_t>(*at++);
    const std::string_view v(at, length);
    at += length;
    return v;
}

char* put_run_head(char* out, std::uint32_t empty, std::uint32_t met) {
    std::memcpy(out, &empty, 4);
    std::memcpy(out + 4, &met, 4);
    return out + 8;
}

// Adds an item's empty values of the summary at at to empty and gives how many entries follow; at goes
// past the head.
std::uint32_t take_run_head(const char*& at, std::int32_t& empty) {
    std::uint32_t run_empty = 0, met = 0;
    std::memcpy(&run_empty, at, 4);
    std::memcpy(&met, at + 4, 4);
    at += 8;
    empty += static_cast<std::int32_t>(run_empty);
    return met;
}

// ---- one-character decomposition

// The reader's workers copy the decomposed values into lines, and sum a run of them up: per item its
// empty values and its bytes with their counts, in the order first met (so the merge gives the slots in
// the order the records would).
char* build_byte_line(char* out, const std::string_view* field, std::int32_t, const void* context) {
    for (const int item : static_cast<const ItemLinePlan*>(context)->items) out = put_value(out, field[item]);
    return out;
}
char* build_byte_run(char* out, std::size_t, const char* lines, std::size_t records, const void* context) {
    const std::size_t n = static_cast<const ItemLinePlan*>(context)->items.size();
    std::array<std::array<std::uint32_t, 256>, most_run_items> count{};
    std::array<std::array<std::uint8_t, 256>, most_run_items> order;
    std::array<std::uint32_t, most_run_items> empty{}, met{};
    const char* at = lines;
    for (std::size_t r = 0; r < records; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            const std::string_view v = take_value(at);
            if (v.empty()) ++empty[k];
            for (const char c : v) {
                const auto b = static_cast<std::uint8_t>(c);
                if (count[k][b]++ == 0) order[k][met[k]++] = b;
            }
        }
    for (std::size_t k = 0; k < n; ++k) {  // per item: the head, then each byte and its count
        out = put_run_head(out, empty[k], met[k]);
        for (std::uint32_t j = 0; j < met[k]; ++j) {
            const std::uint8_t b = order[k][j];
            *out = static_cast<char>(b);
            std::memcpy(out + 1, &count[k][b], 4);
            out += 5;
        }
    }
    return out;
}
LineBuilder byte_line_builder(const ItemLinePlan& plan) {
    LineBuilder b;
    b.build = build_byte_line;
    b.context = &plan;
    b.room = plan.items.size() * 256;
    b.only_line = true;
    b.per_record = plan.items.size() * 8;
    if (plan.items.size() <= most_run_items) {
        b.run = build_byte_run;
        b.run_room = plan.items.size() * (8 + 256 * 5);
    }
    return b;
}
struct ByteLines {
    static constexpr std::size_t least_workers = 1;
    const ItemLinePlan& plan;
    std::vector<ByteTally>& tables;
    static constexpr bool used = true;
    LineBuilder builder() const { return byte_line_builder(plan); }
    const char* line(const char* at) const {
        for (ByteTally& t : tables) count_bytes(t, take_value(at));
        return at;
    }
    void run(const StreamRun& run) const {
        const char* at = run.summary.data();
        for (ByteTally& t : tables) {
            const std::uint32_t met = take_run_head(at, t.empty);
            for (std::uint32_t j = 0; j < met; ++j, at += 5) {
                std::int32_t n = 0;
                std::memcpy(&n, at + 1, 4);
                count_byte(t, static_cast<std::uint8_t>(*at), n);
            }
        }
    }
};

void tally_decomposition(SimpleTally& job) {
    std::vector<int> items = marked_items(job);
    HeapCharge charge;
    if (!take_item_tables(job, items, decomposition_table, charge)) return;
    std::vector<ByteTally> tables(items.size());
    const ItemLinePlan plan{items};
    if (!count_records(job, items, tables, count_bytes, id_text, ByteLines{plan, tables})) return;
    const std::string title = block_title(sj("単純集計：１字分解 / ID = "), job.out.first_id, job.out.last_id);
    for (std::size_t k = 0; k < items.size(); ++k)
        put_block(job, decomposition_block(tables[k], title, item_heading(items[k])));
    report_route_failure(job);
    end_message();
}

// ---- one-character rank and as-is: all marked items in one pass

// As-is: the reader's workers cut each value to its key into lines (an empty value stays empty), and sum a run of them up: per item its empty values and its keys with
// their counts in the order first met (so the merge gives the entries, and "その他", as the records
// would). Runs for up to 8 items of at most 256 different keys each in the run.
constexpr std::size_t most_run_keys = 256;
char* build_key_line(char* out, const std::string_view* field, std::int32_t, const void* context) {
    for (const int item : static_cast<const ItemLinePlan*>(context)->items) {
        const std::string_view v = field[item];
        out = put_value(out, v.empty() ? v : as_is_key(v));
    }
    return out;
}
char* build_key_run(char* out, std::size_t, const char* lines, std::size_t records, const void* context) {
    const std::size_t n = static_cast<const ItemLinePlan*>(context)->items.size();
    constexpr std::size_t slots = 2 * most_run_keys;                         // a power of two
    std::array<std::array<std::uint16_t, slots>, most_run_items> slot;       // a key + 1, 0 free
    std::array<std::array<const char*, most_run_keys>, most_run_items> key;  // its length byte in the lines
    std::array<std::array<std::uint32_t, most_run_keys>, most_run_items> count;
    std::array<std::uint32_t, most_run_items> empty{}, met{};
    for (std::size_t k = 0; k < n; ++k) slot[k].fill(0);
    const char* at = lines;
    for (std::size_t r = 0; r < records; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            const char* const here = at;
            const std::string_view text = take_value(at);
            const std::size_t length = text.size();
            if (length == 0) {
                ++empty[k];
                continue;
            }
            std::uint64_t h = 1469598103934665603ull;
            for (const char c : text) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
            std::size_t s = (h ^ (h >> 29)) & (slots - 1);
            for (; slot[k][s] != 0; s = (s + 1) & (slots - 1)) {
                const char* other = key[k][slot[k][s] - 1];
                if (static_cast<std::uint8_t>(*other) == length && std::memcmp(other + 1, text.data(), length) == 0)
                    break;
            }
            if (slot[k][s] == 0) {
                if (met[k] == most_run_keys) return out;  // too many keys for a run
                key[k][met[k]] = here;
                count[k][met[k]] = 0;
                slot[k][s] = static_cast<std::uint16_t>(++met[k]);
            }
            ++count[k][slot[k][s] - 1];
        }
    for (std::size_t k = 0; k < n; ++k) {  // per item: the head, then each key and its count
        out = put_run_head(out, empty[k], met[k]);
        for (std::uint32_t j = 0; j < met[k]; ++j) {
            const std::size_t length = static_cast<std::uint8_t>(*key[k][j]);
            std::memcpy(out, key[k][j], 1 + length);
            std::memcpy(out + 1 + length, &count[k][j], 4);
            out += 1 + length + 4;
        }
    }
    return out;
}
LineBuilder key_line_builder(const ItemLinePlan& plan) {
    LineBuilder b;
    b.build = build_key_line;
    b.context = &plan;
    b.room = plan.items.size() * (1 + key_bytes);
    b.only_line = true;
    b.per_record = plan.items.size() * 8;
    if (plan.items.size() <= most_run_items) {
        b.run = build_key_run;
        b.run_room = plan.items.size() * (8 + most_run_keys * (1 + key_bytes + 4));
    }
    return b;
}
struct KeyLines {
    // On two cores the one worker would make the lines and their runs while the caller waits for it.
    static constexpr std::size_t least_workers = 2;
    const ItemLinePlan& plan;
    std::vector<KeyTally>& tables;
    static constexpr bool used = true;
    LineBuilder builder() const { return key_line_builder(plan); }
    const char* line(const char* at) const {
        for (KeyTally& t : tables) {
            const std::string_view key = take_value(at);
            if (key.empty()) ++t.empty;
            else count_key(t, key, 1);
        }
        return at;
    }
    void run(const StreamRun& run) const {
        const char* at = run.summary.data();
        for (KeyTally& t : tables) {
            const std::uint32_t met = take_run_head(at, t.empty);
            for (std::uint32_t j = 0; j < met; ++j) {
                const std::string_view key = take_value(at);
                std::int32_t n = 0;
                std::memcpy(&n, at, 4);
                count_key(t, key, n);
                at += 4;
            }
        }
    }
};

// Rank: the workers copy the values into lines as for the decomposition, and sum a run of them up: per
// item its empty values and its patterns with their counts in the order first met (so the merge gives the
// entries, and "その他", as the records would). Runs for up to 8 items of at most 512 different patterns
// each in the run.
constexpr std::size_t most_run_patterns = 512;
std::uint32_t pattern_code(int position, int byte, int length) {
    return static_cast<std::uint32_t>(position) | static_cast<std::uint32_t>(byte) << 8 |
           static_cast<std::uint32_t>(length) << 16;
}
char* build_rank_run(char* out, std::size_t, const char* lines, std::size_t records, const void* context) {
    const std::size_t n = static_cast<const ItemLinePlan*>(context)->items.size();
    constexpr std::size_t slots = 2 * most_run_patterns;                // a power of two
    std::array<std::array<std::uint16_t, slots>, most_run_items> slot;  // a pattern + 1, 0 free
    std::array<std::array<std::uint32_t, most_run_patterns>, most_run_items> code;
    std::array<std::array<std::uint32_t, most_run_patterns>, most_run_items> count;
    std::array<std::uint32_t, most_run_items> empty{}, met{};
    for (std::size_t k = 0; k < n; ++k) slot[k].fill(0);
    bool full = false;
    const char* at = lines;
    for (std::size_t r = 0; r < records && !full; ++r)
        for (std::size_t k = 0; k < n; ++k) {
            const std::string_view value = take_value(at);
            if (value.empty()) {
                ++empty[k];
                continue;
            }
            for_each_rank_pattern(value, [&](int position, int byte, int kept) {
                if (full) return;
                const std::uint32_t c = pattern_code(position, byte, kept);
                std::size_t s = ((c * 0x9E3779B1u) >> 16) & (slots - 1);
                for (; slot[k][s] != 0 && code[k][slot[k][s] - 1] != c; s = (s + 1) & (slots - 1)) {}
                if (slot[k][s] == 0) {
                    if (met[k] == most_run_patterns) {
                        full = true;  // too many patterns for a run
                        return;
                    }
                    code[k][met[k]] = c;
                    count[k][met[k]] = 0;
                    slot[k][s] = static_cast<std::uint16_t>(++met[k]);
                }
                ++count[k][slot[k][s] - 1];
            });
        }
    if (full) return out;
    for (std::size_t k = 0; k < n; ++k) {  // per item: the head, then each pattern and its count
        out = put_run_head(out, empty[k], met[k]);
        for (std::uint32_t j = 0; j < met[k]; ++j, out += 8) {
            std::memcpy(out, &code[k][j], 4);
            std::memcpy(out + 4, &count[k][j], 4);
        }
    }
    return out;
}
struct RankLines {
    static constexpr std::size_t least_workers = 1;
    const ItemLinePlan& plan;
    std::vector<KeyTally>& tables;
    static constexpr bool used = true;
    LineBuilder builder() const {
        LineBuilder b = byte_line_builder(plan);
        b.run = nullptr;
        if (plan.items.size() <= most_run_items) {
            b.run = build_rank_run;
            b.run_room = plan.items.size() * (8 + most_run_patterns * 8);
        }
        return b;
    }
    const char* line(const char* at) const {
        for (KeyTally& t : tables) count_value(t, take_value(at));
        return at;
    }
    void run(const StreamRun& run) const {
        const char* at = run.summary.data();
        for (KeyTally& t : tables) {
            const std::uint32_t met = take_run_head(at, t.empty);
            for (std::uint32_t j = 0; j < met; ++j, at += 8) {
                std::uint32_t c = 0;
                std::int32_t n = 0;
                std::memcpy(&c, at, 4);
                std::memcpy(&n, at + 4, 4);
                count_pattern(t, static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16),
                              n);
            }
        }
    }
};

void tally_keys(SimpleTally& job, bool rank) {
    std::vector<int> items = marked_items(job);
    HeapCharge charge;
    if (mem_largest_block() < key_tables || !charge.take(key_tables) || mem_largest_block() < item_reserve()) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return;
    }
    std::vector<KeyTally> tables(items.size());
    for (KeyTally& t : tables) clear_key_tally(t, rank);
    const std::string first_item = std::to_string(items.front());
    const auto position = [&](std::int32_t id) {
        return cut_text(first_item + "-" + std::to_string(id) + std::string(12, ' '), 14);
    };
    const ItemLinePlan plan{items};
    if (!(rank ? count_records(job, items, tables, count_value, position, RankLines{plan, tables})
               : count_records(job, items, tables, count_value, position, KeyLines{plan, tables})))
        return;
    const std::string title = block_title(rank ? sj("単純集計：１字順位 / ID = ") : sj("単純集計：無加工   / ID = "),
                                          job.out.first_id, job.out.last_id);
    for (std::size_t k = 0; k < items.size(); ++k) {
        put_text(position_col, position_row, padded(std::to_string(items[k]), 14));
        put_block(job, key_block(tables[k], title, item_heading(items[k])));
    }
    end_message();
    report_route_failure(job);
}

// ---- class intervals

struct ClassTally {
    std::array<std::int32_t, 52> count{};
    std::int32_t empty = 0;
    std::int32_t invalid = 0;
};

int class_of(double value, double step, double base) {
    const double x = value - base;
    if (x < 0) return 0;
    const double q = x / step;  // decided in floating point: a quotient beyond any integer is class 51
    return q >= 50 ? 51 : static_cast<int>(q) + 1;
}

std::string class_label(int k, double step, double base) {
    if (k == 0) return real_text(base) + sj(" 未満");
    if (k == 51) return real_text(base + 50 * step) + sj(" 以上");
    return real_text(base + (k - 1) * step) + sj("～");
}

void tally_classes(SimpleTally& job) {
    std::vector<int> items = marked_items(job);
    HeapCharge charge;
    if (!take_item_tables(job, items, class_table, charge)) return;
    std::vector<ClassTally> tables(items.size());
    const auto count = [&](ClassTally& t, std::string_view v) {
        double x = 0;
        if (v.empty()) ++t.empty;
        else if (!tab_number(v, x)) ++t.invalid;
        else ++t.count[static_cast<std::size_t>(class_of(x, job.step, job.base))];
    };
    if (!count_records(job, items, tables, count, id_text)) return;
    const std::string title = block_title(sj("単純集計：階級処理 / ID = "), job.out.first_id, job.out.last_id);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const ClassTally& t = tables[k];
        BlockLines lines{title, item_heading(items[k])};
        if (t.empty > 0) lines.push_back(value_line(sj("空のデータ数   "), t.empty));
        if (t.invalid > 0) lines.push_back(value_line(sj("無効データ数   "), t.invalid));
        lines.push_back(value_line(sj("ﾃﾞｰﾀ") + std::string(11, ' '), sj("ｶｳﾝﾄ")));
        int low = 0, high = -1;
        for (int c = 0; c <= 51; ++c)
            if (t.count[static_cast<std::size_t>(c)] > 0) {
                if (high < 0) low = c;
                high = c;
            }
        for (int c = low; c <= high; ++c)
            lines.push_back(
                value_line(padded(class_label(c, job.step, job.base), 15), t.count[static_cast<std::size_t>(c)]));
        put_block(job, lines);
    }
    report_route_failure(job);
    end_message();
}

// ---- sum and mean

struct SumTally {
    std::int32_t n = 0;
    double x0 = 0, s1 = 0, s2 = 0, highest = 0, lowest = 0;
};

void add_value(SumTally& t, double x) {
    if (t.n == 0) t.x0 = t.highest = t.lowest = x;
    ++t.n;
    const double d = x - t.x0;  // shifted by the first value, so the squares stay small
    t.s1 += d;
    t.s2 += d * d;
    if (x > t.highest) t.highest = x;
    if (x < t.lowest) t.lowest = x;
}

// A value counted in a sum: a number, or 0 for an empty value when the rule says so.
bool sum_value(std::string_view v, bool empty_is_zero, double& x) {
    if (!v.empty()) return tab_number(v, x);
    x = 0;
    return empty_is_zero;
}

// The reader's workers read the values of a sum into lines: per item a byte (1: a value) and the value.
struct alignas(64) SumLinePlan {  // on a line of its own: the workers read it at every record
    const std::vector<int>& items;
    bool empty_is_zero = false;
};
char* build_sum_line(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& plan = *static_cast<const SumLinePlan*>(context);
    for (const int item : plan.items) {
        double x = 0;
        const bool valid = sum_value(field[item], plan.empty_is_zero, x);
        *out++ = valid ? 1 : 0;
        if (!valid) continue;
        std::memcpy(out, &x, sizeof x);
        out += sizeof x;
    }
    return out;
}
// Every run of lines is counted as it stands: the summary only says so.
char* build_sum_run(char* out, std::size_t, const char*, std::size_t, const void*) {
    *out = 1;
    return out + 1;
}
LineBuilder sum_line_builder(const SumLinePlan& plan) {
    LineBuilder b;
    b.build = build_sum_line;
    b.context = &plan;
    b.room = plan.items.size() * (1 + sizeof(double));
    b.only_line = true;
    b.per_record = b.room;
    b.run = build_sum_run;
    b.run_room = 1;
    return b;
}

struct SumLines {
    static constexpr std::size_t least_workers = 1;
    const SumLinePlan& plan;
    std::vector<SumTally>& tables;
    static constexpr bool used = true;
    LineBuilder builder() const { return sum_line_builder(plan); }
    const char* line(const char* at) const {
        for (SumTally& t : tables) {
            if (*at++ == 0) continue;
            double x = 0;
            std::memcpy(&x, at, sizeof x);
            at += sizeof x;
            add_value(t, x);
        }
        return at;
    }
    void run(const StreamRun& run) const {
        const char* at = run.lines.data();
        for (std::int32_t r = 0; r < run.records; ++r) at = line(at);
    }
};

void tally_sums(SimpleTally& job) {
    std::vector<int> items = marked_items(job);
    HeapCharge charge;
    if (mem_largest_block() < sum_tables + item_reserve() || !charge.take(sum_tables)) {
        show_error(msg::out_of_memory, box_wait_key, "");
        return;
    }
    std::vector<SumTally> tables(items.size());
    const bool empty_is_zero = job.null_rule == 2;
    const auto count = [&](SumTally& t, std::string_view v) {
        double x = 0;
        if (sum_value(v, empty_is_zero, x)) add_value(t, x);
    };
    const SumLinePlan plan{items, empty_is_zero};
    const SumLines lines{plan, tables};
    if (!count_records(job, items, tables, count, id_text, lines)) return;
    const std::string title = block_title(sj("単純集計：数値処理 / ID = "), job.out.first_id, job.out.last_id);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const SumTally& t = tables[k];
        const double n = t.n;
        const double sum = n * t.x0 + t.s1;
        const double mean = t.n == 0 ? 0 : t.s1 / n + t.x0;
        const double variance = t.n < 2 ? 0 : std::fabs((t.s2 - t.s1 * t.s1 / n) / (n - 1));
        put_block(
            job,
            {title, item_heading(items[k]), value_line(sj("有効データ数   "), t.n),
             value_line(sj("  最 大 値     "), real_text(t.highest)),
             value_line(sj("  最 小 値     "), real_text(t.lowest)), value_line(sj("  合    計     "), real_text(sum)),
             value_line(sj("  平    均     "), real_text(mean)), value_line(sj("  分    散     "), real_text(variance)),
             value_line(sj("  標準偏差     "), real_text(std::sqrt(variance)))});
    }
    report_route_failure(job);
    end_message();
}

}  // namespace

void run_simple_tally(SimpleTally& job) {
    if (marked_items(job).empty()) return;
    switch (job.method) {
        case TallyMethod::decomposition: tally_decomposition(job); break;
        case TallyMethod::rank: tally_keys(job, true); break;
        case TallyMethod::as_is: tally_keys(job, false); break;
        case TallyMethod::classes: tally_classes(job); break;
        case TallyMethod::sums: tally_sums(job); break;
    }
}

}  // namespace talyx
