#pragma once
// The interchange jobs of the maintenance menu: CSV export, CSV import and blank-separated text export.
#include <cstdint>
#include <string>
#include <string_view>

#include "maintenance/item_selection.h"

namespace talyx {

void run_csv_export(ItemFlags& flags);
void run_csv_import(ItemFlags& flags);
void run_text_export(ItemFlags& flags);

// The remembered CSV settings text: file name, 01h, start ID, 02h, end ID. A part that is missing or
// does not read as a number keeps the default given.
struct CsvSettings {
    std::string file;
    std::int32_t start = 1;
    std::int32_t end = 0;
};
CsvSettings parse_csv_settings(std::string_view text, const CsvSettings& defaults);
std::string csv_settings_text(const CsvSettings& settings);

}  // namespace talyx
