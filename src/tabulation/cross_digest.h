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
