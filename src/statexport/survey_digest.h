#pragma once
// The first pass's digest of a record, made by the reader's scan-ahead workers while the export takes in
// the records before it: per exported item what its value says (value_survey.h), worked out on the
// worker's thread, so that the export's own thread only takes the forms in. The export makes the digest
// of a record the workers left itself, with the same builder, so every record goes the same way.
//
// Layout, per exported item in the export's order: one byte, 0 for an empty value, 1 to 8 for that many
// plain digits (plain_digits), 9 for a form that follows in six bytes (its UTF-8 size in two, characters
// without one, the number flags, integer digits, decimals). For a non-empty value of an item that is
// also decomposed the first byte also says whether a byte of the value occurs twice (80h) and whether
// its bytes follow as a set of 16 bits for bytes 30h to 3Fh (40h; digits, as a rule), else as their
// count and the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datastore/record_stream.h"
#include "statexport/value_survey.h"

namespace talyx {

// What the workers read while the records are surveyed; made on the export's thread and kept unchanged
// until the reader's line builder is set to none. On a cache line of its own: the workers read it at
// every record, and the export's variables beside it change at every record.
struct alignas(64) SurveyDigestPlan {
    std::vector<int> items;               // the exported items' slots, in the export's order
    std::vector<std::uint8_t> decompose;  // per entry of items: 1 when the item is also decomposed
};

// The digest of a record from its fields at out (room: survey_digest_room), giving its end. Pure.
char* build_survey_digest(char* out, const std::string_view* field, std::int32_t length, const void* plan);
std::size_t survey_digest_room(const SurveyDigestPlan& plan);
// The reader's line builder making digests with plan.
LineBuilder survey_digest_builder(const SurveyDigestPlan& plan);
// Takes a record's digest into the surveys (one per exported item). The first failing value's and the
// first leading zero's texts are left empty, their IDs set: the caller reads them afterwards.
void take_survey_digest(std::vector<ItemSurvey>& surveys, std::string_view digest, std::int32_t id,
                        const SurveyDigestPlan& plan);

}  // namespace talyx
