#pragma once
// Runs program code on an in-process host that records the shown text page whenever the program
// presents it, waits for time or waits for a key (then it presses RETURN), on a virtual clock.
#include <functional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/sjis.h"

namespace talyx::testing_datastore {

// The shown page as Shift-JIS text, rows separated by "\n".
inline std::string shown_page() {
    std::string text;
    const TextPage& page = pc98().text.page[0];
    for (int row = 1; row <= text_rows; ++row) {
        for (int col = 1; col <= text_cols; ++col) {
            const std::uint16_t code = page.code[static_cast<std::size_t>(cell_index(col, row))];
            if (!cell_is_right_half(code)) text += cell_to_sjis(code);
        }
        text += '\n';
    }
    return text;
}

struct CaptureHost {
    static inline std::vector<std::string> pages;
    static inline long long clock_ms = 0;

    static void record() {
        std::string page = shown_page();
        if (pages.empty() || pages.back() != page) pages.push_back(std::move(page));
    }
    static void nothing() {}
    static void wait_input(int) {
        record();
        key_press(scan::ret, 0x0D, 0);
    }
    static void now(TimeOfDay& t, DateOfDay& d) {
        const long long s = clock_ms / 1000;
        t.hour = static_cast<int>(12 + s / 3600 % 12);
        t.minute = static_cast<int>(s / 60 % 60);
        t.second = static_cast<int>(s % 60);
        t.hundredths = static_cast<int>(clock_ms % 1000 / 10);
        d = DateOfDay{};
    }
    static void sleep_ms(int ms) {
        record();
        clock_ms += ms;
    }
    static void bell(bool) {}
    static int run_child(const std::string&) { return 0; }

    static const Host& host() {
        static const Host h{"capture", nothing, nothing, record, wait_input, nothing, now, sleep_ms, bell, run_child};
        return h;
    }
};

// Runs f on the capture host; the pages it showed, plus the page left at the end.
inline std::vector<std::string> capture_pages(const std::function<void()>& f) {
    CaptureHost::pages.clear();
    const Host* before = &host();
    set_host(&CaptureHost::host());
    f();
    CaptureHost::record();
    set_host(before);
    return CaptureHost::pages;
}

// True when one of the pages shows the text (UTF-8).
inline bool any_page_shows(const std::vector<std::string>& pages, const std::string& utf8) {
    const std::string& wanted = sj(utf8);
    for (const std::string& p : pages)
        if (p.find(wanted) != std::string::npos) return true;
    return false;
}

}  // namespace talyx::testing_datastore
