/*
 * Builds a repeatable survey on disk as two files that belong together: BENCH.RSD with the text
 * records and BENCH.EPS with a four-byte offset for each. One loop makes a record field by field
 * from a single random sequence, notes where it starts, and gathers both outputs in memory until
 * they are written out together. The result carries the directory and the data file's size in
 * bytes.
 */
#pragma once
// The generated survey data set of the benchmarks (fixed seed, written in chunks): item 1 the ID; items
// 2-11 and 27-36 single choice 1-5; items 12-19 and 37-40 multiple choice of 1-4 distinct ascending
// digits; items 20-23 a permutation of "1234"; item 24 an age 18-90; item 25 a decimal with one place
// (about 12% empty); item 26 one of 47 ASCII place names; every item but 1 empty in about 5% of
// records; separator ",", cushion "*****". Records are in ID order.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace talyx::bench {

inline constexpr int survey_items = 40;

struct GeneratedSet {
    std::filesystem::path dir;
    std::int64_t data_bytes = 0;
};

inline GeneratedSet generate_survey(const std::filesystem::path& dir, std::int32_t records) {
    static const char* const places[47] = {
        "Hokkaido", "Aomori",    "Iwate",     "Miyagi",    "Akita",    "Yamagata",  "Fukushima", "Ibaraki",
        "Tochigi",  "Gunma",     "Saitama",   "Chiba",     "Tokyo",    "Kanagawa",  "Niigata",   "Toyama",
        "Ishikawa", "Fukui",     "Yamanashi", "Nagano",    "Gifu",     "Shizuoka",  "Aichi",     "Mie",
        "Shiga",    "Kyoto",     "Osaka",     "Hyogo",     "Nara",     "Wakayama",  "Tottori",   "Shimane",
        "Okayama",  "Hiroshima", "Yamaguchi", "Tokushima", "Kagawa",   "Ehime",     "Kochi",     "Fukuoka",
        "Saga",     "Nagasaki",  "Kumamoto",  "Oita",      "Miyazaki", "Kagoshima", "Okinawa"};
    std::filesystem::create_directories(dir);
    std::ofstream data(dir / "BENCH.RSD", std::ios::binary);
    std::ofstream pointers(dir / "BENCH.EPS", std::ios::binary);
    std::uint32_t seed = 20261220;
    // Each call advances the shared seed, so adding, dropping or reordering a single draw changes
    // all the data after it. The product wraps at 32 bits, and the shift drops the low bits, which
    // vary least in such a generator.
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::string chunk, offsets, record;
    std::int64_t at = 0;
    for (std::int32_t id = 1; id <= records; ++id) {
        record = std::to_string(id) + ",";
        for (int item = 2; item <= survey_items; ++item) {
            // An empty item still gets its comma, so later items keep their positions.
            if (next(100) < 5) {
                record += ',';
                continue;
            }
            if ((item >= 2 && item <= 11) || (item >= 27 && item <= 36)) {
                record += static_cast<char>('1' + next(5));
            } else if ((item >= 12 && item <= 19) || item >= 37) {
                // A mask of 1 to 15 always has a bit set, so a choice drawn here is never blank:
                // 10 is binary 1010 and gives "24".
                const std::uint32_t mask = 1 + next(15);
                for (int d = 0; d < 4; ++d)
                    if (mask & (1u << d)) record += static_cast<char>('1' + d);
            } else if (item >= 20 && item <= 23) {
                std::string p = "1234";
                for (int k = 3; k > 0; --k)
                    std::swap(p[static_cast<std::size_t>(k)], p[next(static_cast<std::uint32_t>(k + 1))]);
                record += p;
            } else if (item == 24) {
                record += std::to_string(18 + next(73));
            } else if (item == 25) {
                if (next(100) >= 12) record += std::to_string(next(1000)) + "." + std::to_string(next(10));
            } else {
                record += places[next(47)];
            }
            record += ',';
        }
        record += "*****\r\n";
        // Taken before the record's length is added, so it is the record's first byte. It is
        // stored low byte first: 300 becomes 2C 01 00 00.
        const auto p = static_cast<std::uint32_t>(at);
        for (int b = 0; b < 4; ++b) offsets += static_cast<char>(p >> (8 * b) & 0xFF);
        at += static_cast<std::int64_t>(record.size());
        chunk += record;
        if (chunk.size() > (1u << 20)) {
            data.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            pointers.write(offsets.data(), static_cast<std::streamsize>(offsets.size()));
            chunk.clear();
            offsets.clear();
        }
    }
    // Writes what remains below the chunk limit, which for a small set is everything.
    data.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    pointers.write(offsets.data(), static_cast<std::streamsize>(offsets.size()));
    return {dir, at};
}

}  // namespace talyx::bench
