#pragma once
// Variable names as the statistics programs take them: an ASCII letter, then letters, digits and "_", no
// SPSS or Stata reserved word, at most 64 bytes (.sav, .zsav, .csv), 32 (.dta) or 8 in upper case (.xpt),
// unique regardless of case.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "statexport/export_options.h"

namespace talyx {

struct NameRules {
    std::size_t max_bytes = 64;
    bool upper = false;  // names are upper case (the transport file)
};
NameRules name_rules(StatFormat format);

// The name as the format spells it (upper case for the transport file).
std::string spelled(std::string_view name, const NameRules& rules);
[[nodiscard]] bool valid_name(std::string_view name, const NameRules& rules);
// The part of a decomposition variable's name that stands for a code: a digit or letter as it is, any
// other byte "x" and two hex digits.
std::string code_suffix(std::uint8_t code);

// The names given so far, each with who holds it ("item 3", "RECID"), compared regardless of case.
struct TakenNames {
    std::map<std::string, std::string> holder;
    [[nodiscard]] bool taken(std::string_view name) const;
    // Who holds the name (empty when nobody does).
    std::string holder_of(std::string_view name) const;
    void take(std::string_view name, std::string who);
};
// base when it is valid and free, else base + "_2", "_3", ... (base cut to make room), valid and free.
std::string unique_name(std::string_view base, const NameRules& rules, const TakenNames& taken);

}  // namespace talyx
