/*
 * Turns the argument list into an ExportOptions in one pass from left to right, stopping at the
 * first error with a one-line reason. Number ranges are read by small helpers that accept a piece
 * only when all of it is used up. Checks that need the whole command line, such as the presence of
 * OUT, its extension and --bom against the format, come after the loop, so options may stand
 * before or after OUT.
 */
#include "statexport/export_options.h"

#include <charconv>
#include <utility>

namespace talyx {
namespace {

bool read_positive(std::string_view text, std::int32_t& n) {
    // The first character must be a digit because from_chars would take a minus sign; an empty
    // text has no front to look at.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // All three tests are needed: ec catches 2147483648, which does not fit, the end test catches
    // "12x", and n >= 1 catches "0".
    return ec == std::errc() && end == text.data() + text.size() && n >= 1;
}

// A single number is a range of one: "8" gives 8 to 8. The split is at the first dash, so "1-2-3"
// leaves "2-3" as the end and fails there, as do "5-" and "-5".
bool parse_range(std::string_view text, NumberRange& range) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!read_positive(text, range.first)) return false;
        range.last = range.first;
        return true;
    }
    return read_positive(text.substr(0, dash), range.first) && read_positive(text.substr(dash + 1), range.last) &&
           range.first <= range.last;
}

}  // namespace

bool format_of_path(std::string_view path, StatFormat& format) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "run.sav/out" has no extension, and
    // "out." has an empty one.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) || dot + 1 == path.size())
        return false;
    std::string ext;
    // Only A to Z are lowered, so the result does not depend on the locale.
    for (const char c : path.substr(dot + 1)) ext += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    static constexpr std::pair<std::string_view, StatFormat> table[] = {{"sav", StatFormat::sav},
                                                                        {"zsav", StatFormat::zsav},
                                                                        {"dta", StatFormat::dta},
                                                                        {"xpt", StatFormat::xpt},
                                                                        {"csv", StatFormat::csv}};
    for (const auto& [name, f] : table)
        if (ext == name) {
            format = f;
            return true;
        }
    return false;
}

bool parse_number_list(std::string_view text, std::vector<NumberRange>& list) {
    list.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        NumberRange r;
        // An empty piece fails in parse_range, which rejects "", "1,,2" and "1," alike; after a
        // last comma at equals the size, where substr still gives an empty view.
        if (!parse_range(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at), r))
            return false;
        list.push_back(r);
        if (comma == std::string_view::npos) return true;
        at = comma + 1;
    }
}

bool parse_export_options(const std::vector<std::string>& args, ExportOptions& o, std::string& error) {
    o = ExportOptions{};
    bool has_out = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Help ends the parse with true before OUT is looked for, so the caller must test help
            // before it uses the other options. An error in an earlier argument still comes first.
            o.help = true;
            return true;
        }
        if (arg == "--bom" || arg == "--plan") {
            (arg == "--bom" ? o.bom : o.plan) = true;
            continue;
        }
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            std::string_view name = arg, value;
            bool has_value = false;
            // The split is at the first "=", so a value may hold more of them: "--data=a=b.EDF"
            // gives "a=b.EDF".
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                has_value = true;
            }
            // The name is checked before a value is fetched, so an unknown option does not swallow
            // the next argument. "--bom=1" ends here too, since the flags match only as whole
            // words.
            if (name != "--data" && name != "--ids" && name != "--items" && name != "--multi" && name != "--names") {
                error = "unknown option " + std::string(name);
                return false;
            }
            if (!has_value) {
                if (i + 1 >= args.size()) {
                    error = std::string(name) + " needs a value";
                    return false;
                }
                // The next argument is taken as it is, even when it starts with a dash, and the
                // extra step of i keeps the loop from reading it again.
                value = args[++i];
            }
            if (name == "--data" || name == "--names") {
                if (value.empty()) {
                    error = std::string(name) + " needs a value";
                    return false;
                }
                (name == "--data" ? o.data : o.names_file) = std::string(value);
                continue;
            }
            if (name == "--ids") {
                o.has_ids = parse_range(value, o.ids);
                if (!o.has_ids) {
                    error = "--ids wants FIRST-LAST, not " + std::string(value);
                    return false;
                }
                continue;
            }
            std::vector<NumberRange>& list = name == "--items" ? o.items : o.multi;
            // The list is cleared before it is filled, so a repeated --items or --multi replaces
            // the earlier list and does not add to it.
            if (!parse_number_list(value, list)) {
                error = std::string(name) + " wants a list such as 1-5,8, not " + std::string(value);
                return false;
            }
            if (name == "--items") o.has_items = true;
            continue;
        }
        // A lone "-" is no option and goes on as the output name, where the missing extension
        // rejects it.
        if (arg.size() > 1 && arg.front() == '-') {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (has_out) {
            error = "one output file only (" + o.out + ", " + std::string(arg) + ")";
            return false;
        }
        o.out = std::string(arg);
        has_out = true;
    }
    if (!has_out) {
        error = "no output file";
        return false;
    }
    if (!format_of_path(o.out, o.format)) {
        error = o.out + ": the extension names no format (.sav, .zsav, .dta, .xpt, .csv)";
        return false;
    }
    if (o.bom && o.format != StatFormat::csv) {
        error = "--bom is for .csv files only";
        return false;
    }
    return true;
}

const char* export_usage() {
    return "usage: talyx-export OUT [--data PATH.EDF] [--ids FIRST-LAST] [--items LIST] [--multi LIST]\n"
           "                    [--names FILE] [--bom] [--plan]\n"
           "  OUT     .sav (SPSS), .zsav (SPSS, zlib), .dta (Stata 118), .xpt (SAS transport 5) or .csv (UTF-8)\n"
           "  --data  the data set's .EDF (default: the current target of TALYX.DEF)\n"
           "  --ids   the records to export (default: all); --items, --multi: lists such as 1-5,8\n"
           "  --names a CSV file of item,name lines; --bom: a byte-order mark before a .csv\n"
           "  --plan  print the variables, one a line, and write nothing\n";
}

}  // namespace talyx
