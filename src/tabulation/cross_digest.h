#pragma once
// The digest of a record that the reader's scan-ahead workers make for the cross tabulation while the
// job counts the records before it: everything the table needs of a record of one combination (every
// decomposed or ranked value at most one byte), worked out from the record's fields on the worker's
// thread, so that the job's own thread only finds the cell and counts. A record of several
// combinations gets no digest: the job counts it from its fields as before.
//
// Layout: the head, then one category length per axis, then, for an identity longer than 7 bytes
// (code 0) within the key limit, the identity's bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datastore/record_stream.h"
#include "tabulation/cross_script.h"
#include "tabulation/cross_table.h"

namespace talyx {

namespace cross_digest {

struct Head {
    std::uint64_t code = 0;  // the identity as one number, 0 for a longer one
    std::uint64_t hash = 0;  // the hash of a longer one
    double x = 0;            // the summary value, when valid
    std::uint16_t key_length = 0;
    std::uint16_t id_length = 0;  // the bytes of a longer identity that follow
    std::uint8_t valid = 0;       // the summary value is a number
    std::uint8_t too_long = 0;    // the key passes the limit ("データ長さオーバー")
    std::uint8_t spare[2] = {};
};

// The summary of a run of records the workers digested one after another, when every digest is of a
// short identity (code not 0): the head, the longest category per axis (the axes' bytes, padded to 8),
// with a summary item one RunValue per record in order, then the run's cells in the order first met.
// The job adds it to the table as it would add the digests one by one (add_cross_run).
struct RunHead {
    std::uint32_t cells = 0;
    std::uint32_t records = 0;
};
struct RunValue {
    double x = 0;
    std::uint16_t cell = 0;  // the run's cell of the record
    std::uint8_t valid = 0;
    std::uint8_t spare[5] = {};
};
struct RunCell {
    std::uint64_t code = 0;
    std::int32_t count = 0;
    std::uint16_t key_length = 0;
    std::uint16_t spare = 0;
};
inline constexpr std::size_t most_run_cells = 1024;  // a run of more cells is counted record by record
inline std::size_t run_values_at(int axes) { return sizeof(RunHead) + (static_cast<std::size_t>(axes) + 7) / 8 * 8; }

}  // namespace cross_digest

// What the workers read while a set is counted; made on the job's thread and kept unchanged until the
// reader's line builder is set to none.
struct CrossDigestPlan {
    const CrossSet* set = nullptr;
    int axes = 0;
    ClassWords words;  // the texts of class categories
};

CrossDigestPlan cross_digest_plan(const CrossSet& set);
// The reader's line builder making digests with plan.
LineBuilder cross_digest_builder(const CrossDigestPlan& plan);

}  // namespace talyx
