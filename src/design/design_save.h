#pragma once
// The save step of the new design: the definition file, its empty data and pointer files, and the
// environment file naming the new data set as the current target.
#include <string>

namespace talyx {

// Asks for the definition path (the data directory, file_name and ".EDF", all three changeable) and
// writes the new data set there. Does nothing and gives false without items or without a file name.
// false after ESC; refusals and failures offer the field again. On success the new data set is the
// current target and nothing of it is missing; a failure leaves no file of it behind and the target as
// it was.
[[nodiscard]] bool save_new_design(const std::string& file_name);

}  // namespace talyx
