#pragma once
// The second pass's digest of a record, made by the reader's scan-ahead workers while the export writes
// the rows before it: every value of the row as the writer takes it (a number parsed, a string in UTF-8,
// a 0/1 variable decided), so that the export's own thread only hands the values to the writer. The
// export makes the digest of a record the workers left itself, with the same builder.
//
// Layout, per variable of the plan in its order: RECID nothing (the export knows the ID); a number one
// byte, 0 when missing, 1 with a 32-bit integer or 2 with a double following, 3 + the value for one of 0
// to 252 (for the .csv instead its length byte and its text, length 0 when missing); a string its UTF-8
// length in a byte (255: in the two bytes after it), its bytes and a NUL, and when its item's 0/1
// variables follow, their values a bit each (the first in the lowest bit), all missing when the string
// is empty; a 0/1 variable nothing more.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datastore/record_stream.h"
#include "statexport/stat_writer.h"
#include "statexport/variable_plan.h"

namespace talyx {

// What the workers read while the rows are written; made on the export's thread from the plan and kept
// unchanged until the reader's line builder is set to none. On a cache line of its own: the workers read
// it at every record, and the export's variables beside it change at every record.
struct alignas(64) RowDigestPlan {
    struct Var {
        VarKind kind = VarKind::number;
        int item = 0;
        std::uint8_t code = 0;
        int codes_follow = 0;  // a string's count of 0/1 variables of its item that come next
    };
    std::vector<Var> vars;
    bool csv = false;  // numbers as their text
};

RowDigestPlan row_digest_plan(const Plan& plan, StatFormat format);
// The digest of a record from its fields at out (room: row_digest_room), giving its end. Pure.
char* build_row_digest(char* out, const std::string_view* field, std::int32_t length, const void* plan);
std::size_t row_digest_room(const RowDigestPlan& plan);
// The reader's line builder making digests with plan.
LineBuilder row_digest_builder(const RowDigestPlan& plan);
// One value of a row as its digest gives it.
struct RowValue {
    enum class Kind { missing, number, integer, text } kind = Kind::missing;
    double number = 0;         // number (binary formats)
    std::int32_t integer = 0;  // RECID and 0/1 variables
    std::string_view text;     // text: UTF-8 with a NUL after it; a .csv number: its text
};
// Reads a row's digest value by value, in the plan's order.
struct RowReader {
    const RowDigestPlan* plan = nullptr;
    const std::uint8_t* at = nullptr;
    std::int32_t id = 0;
    const std::uint8_t* codes = nullptr;  // the bits of the 0/1 variables that follow, null when missing
    std::size_t first_code = 0;           // the variable of the lowest bit
};
RowReader row_reader(const RowDigestPlan& plan, std::string_view digest, std::int32_t id);
RowValue read_row_value(RowReader& r, std::size_t var);
// Hands the row of record id in its digest to the writer (begin_row and end_row are the caller's).
void put_row_digest(StatWriter& w, const RowDigestPlan& plan, std::string_view digest, std::int32_t id);

}  // namespace talyx
