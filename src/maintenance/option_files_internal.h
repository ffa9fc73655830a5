#pragma once
// What the option jobs' file work shares between its files: a new file written beside the one it
// replaces and put in its place.
#include <string>

#include "jobkit/block_writer.h"

namespace talyx {

// The spare beside a file, created: false when it cannot be.
bool create_beside(const std::string& destination, BlockWriter& out, std::string& spare);
// Finishes a new file written beside destination: complete, then moved into place; the spare is removed
// after any failure. Gives rc, or option_file::write_failed when the finish or the move fails.
int put_in_place(int rc, BlockWriter& out, const std::string& spare, const std::string& destination);

}  // namespace talyx
