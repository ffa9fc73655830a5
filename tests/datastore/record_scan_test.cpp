// The record scan for any x86-64 against its second compilation for AVX2 and POPCNT (the one the reader
// runs where the processor has them): the same fields, counts, nodes, lengths and statuses for records
// of every shape, asked for every few slots or all of them, with the bytes ending anywhere.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datastore/record_stream_internal.h"

namespace talyx::stream_scan {
namespace {

// Feeds both scans from one block in memory. It has nothing to add when a scan runs out of bytes,
// so more() only says whether the file ends there or further bytes would follow.
struct MemorySource {
    const char* bytes;
    std::int64_t size;
    bool file_end;
    const char* base() const { return bytes; }
    std::int64_t end() const { return size; }
    More more(std::int64_t, int&) const { return file_end ? More::end_of_file : More::out_of_bytes; }
};

// For each slot c, the smallest wanted slot above c, or table_slots + 2 when none is left. With
// {2, 3}, entries 0 and 1 give 2, entry 2 gives 3 and the rest the end value. The first match
// wins, so wanted must be ascending.
NextRead next_read_for(const std::vector<int>& wanted) {
    NextRead n{};
    for (int c = 0; c < static_cast<int>(n.size()); ++c) {
        n[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(table_slots + 2);
        for (const int w : wanted)
            if (w > c) {
                n[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(w);
                break;
            }
    }
    return n;
}

// Puts a result into one comparable line. Wanted slots above the record's count are left out, as
// are slots nobody asked for, so the scans may differ there.
std::string described(const RawRecord& r, const std::vector<int>& wanted) {
    std::string d = std::to_string(r.status) + " " + std::to_string(r.count) + " " + std::to_string(r.pieces) + " " +
                    std::to_string(r.length);
    for (const int w : wanted)
        if (w <= r.count) {
            const RawField& f = r.field[static_cast<std::size_t>(w)];
            d += " " + std::to_string(f.at) + "/" + std::to_string(f.kept) + "/" + std::to_string(f.end);
        }
    return d;
}

TEST(RecordScan, BothCompilationsFindTheSameFields) {
    if (!scan_v3()) GTEST_SKIP() << "this processor runs the plain scan only";
#if defined(TALYX_SCAN_V3)
    // Lengths on both sides of the 11-byte node limit, plus an empty value and one beyond the 255
    // bytes a slot keeps.
    const std::string shapes[] = {
        "", "1", "12", "12345678901", "123456789012", std::string(30, 'w'), std::string(300, 'L'), "3"};
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    std::vector<int> every;
    for (int i = 1; i <= 41; ++i) every.push_back(i);
    const std::vector<std::vector<int>> asked = {every, {2, 3}, {2, 3, 4, 25}, {12}, {1, 40, 41}};
    for (int round = 0; round < 400; ++round) {
        const int items = 1 + static_cast<int>(random() % 40);
        std::string record;
        // With 4 items this gives 5, 4 or 3 fields; with 1 item it can give 0, leaving only the
        // record appended below.
        const int fields = items + 1 - static_cast<int>(random() % 3);  // a few end early by their CR
        for (int k = 1; k <= fields; ++k) {
            record += shapes[random() % std::size(shapes)];
            record += k == fields ? "\r\n" : ",";
        }
        record += "next,record\r\n";
        // Anywhere from no bytes to all of them, so a cut can also fall between CR and LF.
        const auto cut = static_cast<std::int64_t>(random() % (record.size() + 1));
        for (const std::vector<int>& wanted : asked) {
            const NextRead next = next_read_for(wanted);
            for (const bool file_end : {false, true}) {
                for (const std::int64_t size : {static_cast<std::int64_t>(record.size()), cut}) {
                    MemorySource a{record.data(), size, file_end}, b = a;
                    RawRecord plain, wide;
                    scan_record(a, 0, items, ',', next.data(), plain);
                    v3::scan_record(b, 0, items, ',', next.data(), wide);
                    ASSERT_EQ(described(wide, wanted), described(plain, wanted))
                        << testing::PrintToString(record.substr(0, static_cast<std::size_t>(size))) << " items "
                        << items;
                }
            }
        }
    }
#endif
}

}  // namespace
}  // namespace talyx::stream_scan
