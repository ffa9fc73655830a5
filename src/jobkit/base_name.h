#pragma once
// The base name of a data set or of a file a job makes beside it: the 8.3 check and its notice.
#include <string>
#include <string_view>

namespace talyx {

// True when name is a base name the drives can take: 1-8 bytes, no extension, whole characters, none of
// the reserved characters or blanks.
bool valid_base_name(std::string_view name);

// The notice for a file name that holds more than a base name.
const std::string& name_only_notice();

}  // namespace talyx
