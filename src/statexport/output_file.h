#pragma once
// The export's output: a temporary file beside OUT that takes the bytes, synced and renamed over OUT when
// complete; on any failure it is removed and OUT stays as it was. Its writes, flush, sync, close and
// rename pass the fault injector and the kill points (host_file_fault), so tests can fail or end each.
#include <cstddef>
#include <string>
#include <vector>

namespace talyx {

struct OutputFile {
    std::string out;   // host path
    std::string temp;  // the temporary file beside it
    int fd = -1;
    std::vector<char> buffer;
    int error = 0;  // errno of the first failure (0: none)
    bool failed = false;
};

// Creates the temporary file beside out: false (with error set) when it cannot be made.
[[nodiscard]] bool open_output(OutputFile& f, const std::string& out);
// Takes bytes (buffered; each call is one write of the fault injector's count). False once a write failed.
[[nodiscard]] bool output_write(OutputFile& f, const void* data, std::size_t n);
// Writes what is buffered, syncs, closes and renames the temporary file over OUT, then syncs the
// directory (its failure ignored: the file is in place). False (temporary file removed) on a failure.
[[nodiscard]] bool commit_output(OutputFile& f);
// Closes and removes the temporary file; OUT is left as it was.
void abandon_output(OutputFile& f);

}  // namespace talyx
