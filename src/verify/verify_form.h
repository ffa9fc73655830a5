#pragma once
// Menu item 1: the blind form. The second keyer keys the paper forms again into B on the entry screen's
// layout, field rules and keys; A's record is held in a table of its own and shown only in the question
// window, which stops the form where a field left differs from A and is not settled.
#include <cstdint>
#include <string>

#include "datastore/item_tables.h"
#include "datastore/record_stream.h"
#include "entry/data_entry.h"
#include "verify/verify_job.h"
#include "verify/verify_pass.h"
#include "verify/verify_sets.h"

namespace talyx {

void run_verify_form(VerifyJob& job);

// One run of the form (for its own files).
struct VerifyForm {
    VerifyJob& job;
    VerifyPair pair;
    PassIndex index;
    EntryState entry;           // B's record on screen
    RecordStream first;         // A, open while the form runs
    ItemTable first_values;     // A's record matching the one on screen
    std::int32_t first_id = 0;  // 0: A has none
    std::string keyer;          // the name typed at the start ("2回目" when none)
    bool new_record = false;    // the record on screen was B's next new one when it was read
};

// The question of an open field: true when it was decided (journaled, B's value set), false on ESC or when
// the journal could not be written (message 12): the field is edited again.
[[nodiscard]] bool ask_field(VerifyForm& form, int item);
// The question of a record A does not have, at its end: keep or drop, journaled; ESC leaves it undecided.
void ask_second_only(VerifyForm& form);
// What the form holds while it runs: B's lock exclusive, A's shared, the key indexes, A's stream open.
// false after the message that refuses it.
[[nodiscard]] bool open_form(VerifyForm& form);
void close_form(VerifyForm& form);
// The record of B with form.entry.current_id read (a new one past the last), and A's matching record into
// its table. false after the message of a failed read.
[[nodiscard]] bool read_form_record(VerifyForm& form);
// The first field after item `after` of the record on screen that is open (0: none).
int first_open_field(const VerifyForm& form, int after);
// The record's key as the journal writes it, and as the tables hold it.
std::string form_key(const VerifyForm& form);
std::uint64_t form_key_code(const VerifyForm& form);
// The keyer of the record on screen: B's keyer item, else the name typed.
std::string form_keyer(const VerifyForm& form);

}  // namespace talyx
