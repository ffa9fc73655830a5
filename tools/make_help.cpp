// make_help SOURCE OUTPUT: builds the help file (TALYX.HLP) from its UTF-8 source (help/talyx_help.txt;
// docs/HELP.md describes both). The output is Shift-JIS with CR LF line ends: a header with the page count
// and the record numbers of the pages, padded with blanks to whole 80-byte records, then every page from a
// record boundary, ended by its "/P" line and padded the same way. A source the program could not show as
// written is refused with the line at fault named, and nothing is written. Exit status: 0 written, 1 the
// source is refused, 2 a file could not be read or written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "text/number_text.h"
#include "text/sjis.h"
#include "text/text_utils.h"

using namespace talyx;

namespace {

constexpr int max_pages = 100;
constexpr int max_page_lines = 99;    // the "/P" line makes the 100th
constexpr std::size_t max_line = 70;  // bytes the viewer keeps of a line
constexpr std::size_t max_menu = 66;  // the widest menu the help window holds
constexpr std::size_t record = 80;    // bytes of a record of the file
constexpr std::size_t header_line = 70;

struct Line {
    std::string text;  // Shift-JIS
    int source_line = 0;
};

struct Page {
    int number = 0;
    int source_line = 0;
    std::vector<Line> lines;
};

struct Refusal {
    int line = 0;
    std::string what;
};

bool is_menu(const Page& p) { return !p.lines.empty() && p.lines[0].text == "/MENU"; }
bool is_note(const std::string& item) { return !item.empty() && (item[0] == '*' || item[0] == '-'); }

// "@page n" with an optional remark after a blank: the page number, or 0 when the line is malformed.
int page_number(const std::string& line) {
    std::size_t at = 5;
    if (at >= line.size() || line[at] != ' ') return 0;
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t digits = at;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == at || digits - at > 3 || (digits < line.size() && line[digits] != ' ')) return 0;
    return std::stoi(line.substr(at, digits - at));
}

// A line of a page in Shift-JIS, or a refusal.
bool page_line(const std::string& utf8, int number, std::vector<Line>& lines, Refusal& refusal) {
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) {
            refusal = {number, "a TAB or control character (the viewer shows neither)"};
            return false;
        }
    int dropped = 0;
    std::string sjis = utf8_to_sjis(utf8, dropped);
    if (dropped > 0) {
        refusal = {number, "a character without a Shift-JIS code"};
        return false;
    }
    if (sjis.size() > max_line) {
        refusal = {number,
                   "a line of " + std::to_string(sjis.size()) + " bytes (at most " + std::to_string(max_line) + ")"};
        return false;
    }
    if (sjis.substr(0, 2) == "/P") {
        refusal = {number, "a line starting with /P would end the page there"};
        return false;
    }
    lines.push_back({sjis, number});
    return true;
}

bool read_pages(std::istream& in, std::vector<Page>& pages, Refusal& refusal) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@page", 0) == 0) {
            const int n = page_number(line);
            if (n == 0) {
                refusal = {number, "\"@page\" needs a page number (1-100)"};
                return false;
            }
            const int expected = static_cast<int>(pages.size()) + 1;
            if (n != expected) {
                refusal = {number, "page " + std::to_string(n) + " where page " + std::to_string(expected) +
                                       " comes next (pages run 1, 2, 3, ... without gaps or repeats)"};
                return false;
            }
            if (n > max_pages) {
                refusal = {number, "more than " + std::to_string(max_pages) + " pages"};
                return false;
            }
            pages.push_back({n, number, {}});
            continue;
        }
        if (pages.empty()) continue;  // a comment before the first page
        if (!page_line(line, number, pages.back().lines, refusal)) return false;
    }
    if (pages.empty()) {
        refusal = {number, "no \"@page\" line: the file would have no page"};
        return false;
    }
    for (Page& p : pages)
        while (!p.lines.empty() && p.lines.back().text.empty()) p.lines.pop_back();
    return true;
}

bool check_menu(const Page& p, int page_count, Refusal& refusal) {
    if (p.lines.size() < 3 || p.lines[1].text.empty()) {
        refusal = {p.source_line, "a menu page needs a title and at least one topic"};
        return false;
    }
    for (std::size_t i = 1; i < p.lines.size(); ++i) {
        const Line& l = p.lines[i];
        if (l.text.empty()) {
            refusal = {l.source_line, "an empty line in a menu page (it would end the list of topics)"};
            return false;
        }
        if (l.text.size() > max_menu) {
            refusal = {l.source_line, "a menu line of " + std::to_string(l.text.size()) + " bytes (at most " +
                                          std::to_string(max_menu) + ")"};
            return false;
        }
        if (i == 1 || is_note(l.text)) continue;
        const int slash = find_last("/", l.text);
        const int target =
            slash == 0 ? 0 : int_value(std::string_view(l.text).substr(static_cast<std::size_t>(slash)), 1);
        if (target < 1 || target > page_count) {
            refusal = {l.source_line, "a topic that does not end in \"/\" and the number of a page of the file"};
            return false;
        }
    }
    return true;
}

bool check_pages(const std::vector<Page>& pages, Refusal& refusal) {
    for (const Page& p : pages) {
        if (static_cast<int>(p.lines.size()) > max_page_lines) {
            refusal = {p.source_line, "page " + std::to_string(p.number) + " has " + std::to_string(p.lines.size()) +
                                          " lines (at most " + std::to_string(max_page_lines) + ")"};
            return false;
        }
        if (is_menu(p) && !check_menu(p, static_cast<int>(pages.size()), refusal)) return false;
    }
    return true;
}

void pad_to_record(std::string& bytes) { bytes.append((record - bytes.size() % record) % record, ' '); }

std::string page_bytes(const Page& p) {
    std::string bytes;
    for (const Line& l : p.lines) bytes += l.text + "\r\n";
    bytes += "/P\r\n";
    pad_to_record(bytes);
    return bytes;
}

// The header for the pages' record counts: the page count, then the record numbers on lines of at most
// 70 bytes. It takes whole records itself, which moves every page; the smallest size that holds it wins.
std::string header_bytes(const std::vector<std::string>& bodies) {
    for (std::size_t header_records = 1;; ++header_records) {
        std::string header = std::to_string(bodies.size()) + "\r\n";
        std::string line;
        std::size_t at = header_records;
        for (std::size_t p = 0; p <= bodies.size(); ++p) {
            const std::string number = std::to_string(at);
            if (!line.empty() && line.size() + 1 + number.size() > header_line) {
                header += line + "\r\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + number;
            if (p < bodies.size()) at += bodies[p].size() / record;
        }
        header += line + "\r\n";
        if (header.size() <= header_records * record) {
            pad_to_record(header);
            return header;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_help SOURCE OUTPUT\n";
        return 2;
    }
    const std::string source = argv[1], output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot be read\n";
        return 2;
    }
    std::vector<Page> pages;
    Refusal refusal;
    if (!read_pages(in, pages, refusal) || !check_pages(pages, refusal)) {
        std::cerr << source << ":" << refusal.line << ": " << refusal.what << "\n";
        return 1;
    }
    std::vector<std::string> bodies;
    for (const Page& p : pages) bodies.push_back(page_bytes(p));
    std::string file = header_bytes(bodies);
    for (const std::string& body : bodies) file += body;

    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) {
            std::cerr << temporary << ": cannot be written\n";
            std::remove(temporary.c_str());
            return 2;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot be written\n";
        std::remove(temporary.c_str());
        return 2;
    }
    return 0;
}
