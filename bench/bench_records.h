#pragma once
// Records for the benchmarks' data sets: pseudo-random decimal values of 1 to 6 bytes, separator ",",
// a cushion of 5, always the same for the same seed.
#include <cstdint>
#include <string>

namespace talyx::bench {

struct RecordMaker {
    std::uint32_t seed;
    std::uint32_t next() { return seed = seed * 1103515245u + 12345u; }
    // Replaces record with the next record of items values.
    void make(std::string& record, int items) {
        record.clear();
        for (int i = 0; i < items; ++i) {
            const int len = 1 + static_cast<int>(next() >> 16) % 6;
            for (int k = 0; k < len; ++k) record += static_cast<char>('0' + (next() >> 16) % 10);
            record += ',';
        }
        record += "*****\r\n";
    }
};

}  // namespace talyx::bench
