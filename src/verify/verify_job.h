#pragma once
// One run of the verification of the current target (A): its journal, read into memory each time the
// menu opens, and the keys records are known by.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "verify/verify_journal.h"
#include "verify/verify_tables.h"

namespace talyx {

struct VerifyJob {
    std::string first_set;     // A's definition file (the current target)
    std::string journal_path;  // A's base + ".VFY"
    VerifySettings settings;
    DecisionTable decisions;
    KeyerTable keyers;
    std::vector<std::string> verified_sets;  // the verified data sets the journal names, oldest first
    std::int64_t journal_bytes = 0;          // the journal's whole lines
    std::int64_t charged = 0;                // heap bytes the tables hold
};

// A's journal: its base + ".VFY".
std::string journal_path_of(std::string_view first_set);
// The default names beside A: its base cut to 7 bytes (whole characters) followed by suffix, with extension.
std::string name_beside(std::string_view first_set, char suffix, std::string_view extension);

// The key as the tables hold it: the ID itself, or the digest of the key's text. false for a key of the ID
// that is no ID (a damaged journal).
[[nodiscard]] bool key_code(const VerifySettings& s, std::string_view key, std::uint64_t& code);

// Reads the journal into job (settings, decisions, keyers, verified sets), charging the heap for the tables.
// false after message 8 with the journal's path (a journal that does not read is never written) or 13.
[[nodiscard]] bool load_journal(VerifyJob& job);
// Gives back what the tables held.
void release_journal(VerifyJob& job);

}  // namespace talyx
