#pragma once
// The variable plan: RECID, then each chosen item, followed by its 0/1 variables when it is decomposed;
// each with its name, label, type, width and decimals, decided from the definition and the first pass.
#include <cstdint>
#include <string>
#include <vector>

#include "statexport/export_options.h"
#include "statexport/value_survey.h"

namespace talyx {

enum class VarKind {
    record_id,  // the record's ID, a 32-bit integer
    number,     // an item's values as numbers; empty values missing
    text,       // an item's values as UTF-8 strings
    dummy,      // 1 when the item's value holds the code, 0 when not, missing for an empty value
};

struct Variable {
    VarKind kind = VarKind::number;
    int item = 0;           // 0 for RECID
    std::uint8_t code = 0;  // a dummy's byte
    std::string name;
    std::string label;  // UTF-8, cut to the format's limit
    int width = 1;      // numbers: the whole width with sign and point; strings: UTF-8 bytes
    int decimals = 0;
    bool leading_zeros = false;  // printed with leading zeros as typed (01-47)
};

struct PlanItem {
    int item = 0;
    std::string name;        // Shift-JIS
    std::string attributes;  // the attribute string
    bool decompose = false;  // in --multi
};

struct NameEntry {
    int item = 0;
    std::string name;
    int line = 0;  // in the names file
};

struct PlanRequest {
    StatFormat format = StatFormat::sav;
    std::string title;  // Shift-JIS
    int item_count = 0;
    std::vector<PlanItem> items;
    std::vector<ItemSurvey> surveys;  // one per item of items
    std::int32_t max_id = 0;
    std::vector<NameEntry> names;
};

struct Plan {
    std::vector<Variable> vars;
    std::string file_label;  // UTF-8, cut
    std::vector<std::string> warnings;
    std::string refusal;  // why the export is refused (status 2); empty when it is not
};

Plan make_plan(const PlanRequest& request);

// The variable's display format as the file's format writes it ("F5.1", "N2", "A12"; "%5.1f", "%02.0f",
// "%12s"; "F5.1", "Z2.", "$12.").
std::string format_text(const Variable& v, StatFormat format);
// The plan's line of one variable: name, item (or "-"), code (or "-"), type, format, label; tabs between.
std::string plan_line(const Variable& v, StatFormat format);

}  // namespace talyx
