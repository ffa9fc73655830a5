#pragma once
// A printer file of the test's own: while the value lives, TALYX_PRINTER names PRINTER.OUT in a fresh
// temporary directory, and printed() gives what reached it.
#include <filesystem>
#include <string>

namespace talyx::test {

struct PrinterSink {
    std::filesystem::path file;
    PrinterSink();   // names the file and closes any earlier printer output
    ~PrinterSink();  // closes the output, forgets the variable and removes the directory
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;
    std::string printed() const;  // ends the output to the file first
};

}  // namespace talyx::test
