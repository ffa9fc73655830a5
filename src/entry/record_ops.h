#pragma once
// The record operations of the entry screen: insert (f4), delete (f5), the search and its repetition
// (f6, f7) and the processing program (f9). Each is called with the screen's state between records (the
// record on screen written when it was changed) and returns to the screen.
#include <cstdint>
#include <string_view>

#include "entry/data_entry.h"

namespace talyx {

// f4: empty records before the current ID (none on the new record). The screen reads its ID again.
void insert_records(const EntryState& state);
// f5: the current record taken out after a y/n answer (nothing on the new record).
void delete_current_record(const EntryState& state);
// f6: the search dialog, then the search; a match becomes the current ID and item. Without one (ESC, a
// refusal, no match) the record on screen stays and is not read again (reload false).
void search_dialog(EntryState& state);
// f7: the search of the last settings from the ID after the current one; found or not as f6.
void repeat_search(EntryState& state);
// f9: the record handed to the data set's processing program and read back from it; true when the values
// on screen were replaced (the screen then keeps them as changed).
bool run_processing_program();

// Whether a value matches the search text by a method (1 contains, 2 equals, 3 begins with, 4 at least,
// 5 below; numbers for 4 and 5 read as the tabulations read them).
bool value_matches(int method, std::string_view value, std::string_view text);

// How a search ended.
enum class SearchEnd {
    found,
    none,     // no record matched ("みつかりません" was shown)
    refused,  // the settings or the start ID were outside their ranges: nothing was read
    unread,   // the files did not open (no message)
    failed,   // a record could not be read (its message was shown)
};
// Searches from start_id on with the settings; found_id is the match's ID.
SearchEnd search_records(const SearchSettings& settings, std::int32_t start_id, std::int32_t& found_id);

}  // namespace talyx
