#pragma once
// The benchmark data set: a survey of 40 items in the shape the outside tools were timed on, generated
// with a fixed seed and written in chunks (the data set is never held in memory).
//   item 1        the ID
//   items 2-11, 27-36   single choice 1-5
//   items 12-19, 37-40  multiple choice: 1 to 4 distinct ascending digits 1-9
//   items 20-23   a permutation of "1234"
//   item 24       an age 18-90
//   item 25       a decimal with one place (about 12% empty)
//   item 26       one of 47 ASCII place names
// Every item but 1 is empty in about 5% of records; separator ",", cushion "*****".
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline constexpr int survey_items = 40;

inline const char* const places[47] = {
    "Hokkaido", "Aomori",    "Iwate",     "Miyagi",    "Akita",    "Yamagata",  "Fukushima", "Ibaraki",
    "Tochigi",  "Gunma",     "Saitama",   "Chiba",     "Tokyo",    "Kanagawa",  "Niigata",   "Toyama",
    "Ishikawa", "Fukui",     "Yamanashi", "Nagano",    "Gifu",     "Shizuoka",  "Aichi",     "Mie",
    "Shiga",    "Kyoto",     "Osaka",     "Hyogo",     "Nara",     "Wakayama",  "Tottori",   "Shimane",
    "Okayama",  "Hiroshima", "Yamaguchi", "Tokushima", "Kagawa",   "Ehime",     "Kochi",     "Fukuoka",
    "Saga",     "Nagasaki",  "Kumamoto",  "Oita",      "Miyazaki", "Kagoshima", "Okinawa"};

struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

inline void append_value(std::string& r, int item, std::int64_t id, Random& rnd) {
    if (item == 1) {
        r += std::to_string(id);
        return;
    }
    if (rnd.below(100) < 5) return;  // empty in about 5% of records
    if ((item >= 2 && item <= 11) || (item >= 27 && item <= 36)) {
        r += static_cast<char>('1' + rnd.below(5));
    } else if ((item >= 12 && item <= 19) || item >= 37) {
        const int count = 1 + rnd.below(4);
        int chosen = 0;
        while (__builtin_popcount(static_cast<unsigned>(chosen)) < count) chosen |= 1 << rnd.below(9);
        for (int d = 0; d < 9; ++d)
            if (chosen & (1 << d)) r += static_cast<char>('1' + d);
    } else if (item >= 20 && item <= 23) {
        std::string p = "1234";
        for (int i = 3; i > 0; --i)
            std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(rnd.below(i + 1))]);
        r += p;
    } else if (item == 24) {
        r += std::to_string(18 + rnd.below(73));
    } else if (item == 25) {
        if (rnd.below(100) < 7) return;  // with the 5% above: about 12% empty
        const int tenths = rnd.below(1000);
        r += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    } else {
        r += places[rnd.below(47)];
    }
}

// Writes SURVEY.EDF, SURVEY.RSD and SURVEY.EPS of `records` records into dir. Gives the data file's size.
inline std::int64_t write_survey(const std::filesystem::path& dir, std::int64_t records) {
    std::filesystem::create_directories(dir);
    {
        std::ofstream edf(dir / "SURVEY.EDF", std::ios::binary);
        edf << "BENCH\r\n" << survey_items << "\r\n";
        for (int i = 1; i <= survey_items; ++i) edf << "Q" << i << "\r\n";
        for (int i = 1; i <= survey_items; ++i) edf << "\x01 \x02N\x06\x07\x08\x09\r\n";
        edf << "4\r\n25\r\n5\r\n,\r\n";
    }
    std::ofstream data(dir / "SURVEY.RSD", std::ios::binary);
    std::ofstream pointers(dir / "SURVEY.EPS", std::ios::binary);
    Random rnd;
    std::string chunk, entries;
    std::int64_t offset = 0;
    constexpr std::size_t chunk_bytes = std::size_t{4} << 20;
    for (std::int64_t id = 1; id <= records; ++id) {
        const auto p = static_cast<std::uint32_t>(offset + static_cast<std::int64_t>(chunk.size()));
        for (int b = 0; b < 4; ++b) entries += static_cast<char>(p >> (8 * b) & 0xFF);
        for (int item = 1; item <= survey_items; ++item) {
            append_value(chunk, item, id, rnd);
            chunk += ',';
        }
        chunk += "*****\r\n";
        if (chunk.size() >= chunk_bytes) {
            data.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            pointers.write(entries.data(), static_cast<std::streamsize>(entries.size()));
            offset += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
            entries.clear();
        }
    }
    data.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    pointers.write(entries.data(), static_cast<std::streamsize>(entries.size()));
    return offset + static_cast<std::int64_t>(chunk.size());
}

}  // namespace bench
