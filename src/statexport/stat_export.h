#pragma once
// talyx-export: the current target's records (or --data's) as a statistics file, by a command of its own
// (docs/STATISTICS_EXPORT.md). No screen: messages go to standard error in UTF-8, the numbered texts where
// one fits.
#include <string>
#include <vector>

namespace talyx {

// Exit statuses.
namespace export_status {
inline constexpr int written = 0;
inline constexpr int usage = 1;         // an unknown option, an extension that is no format, a list outside
inline constexpr int refused = 2;       // 0 items, a bad --names entry, a value too long for the format
inline constexpr int unreadable = 3;    // no target, a damaged definition or record
inline constexpr int not_writable = 4;  // OUT's directory missing or read-only, a full disk
inline constexpr int in_use = 5;        // a writer holds the data set
}  // namespace export_status

// The whole run on the arguments after the program's name; the exit status. Only status 0 leaves a new
// OUT. Expects the program's state as a fresh process has it.
int run_stat_export(const std::vector<std::string>& args);

}  // namespace talyx
