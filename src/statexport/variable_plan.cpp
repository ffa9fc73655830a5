/*
 * Makes the list of variables to export from the requested items and their surveys: the record ID,
 * then per item its own variable followed by its 0/1 variables. Planner carries the names taken
 * and the plan through the steps. The names given by the user are all entered before an item is
 * named, so that no derived name can take one of them. The first refusal ends the planning, and
 * the plan returned then holds the reason beside the variables made so far. format_text and
 * plan_line describe finished variables.
 */
#include "statexport/variable_plan.h"

#include <algorithm>
#include <cstdio>

#include "datastore/attribute_string.h"
#include "statexport/utf8_text.h"
#include "statexport/variable_names.h"

namespace talyx {
namespace {

constexpr int max_number_width = 40;  // SPSS's widest F format
constexpr int max_number_decimals = 16;
constexpr std::size_t max_codes = 50;  // as many bytes as the one-character decomposition counts

// Label limits: bytes, or characters for Stata.
struct LabelRules {
    std::size_t variable = 255;
    std::size_t file = 64;
    bool characters = false;
};

LabelRules label_rules(StatFormat format) {
    switch (format) {
        case StatFormat::dta: return {80, 80, true};
        case StatFormat::xpt: return {40, 40, false};
        default: return {255, 64, false};
    }
}

std::string cut_label(std::string_view utf8, std::size_t limit, bool characters) {
    return characters ? cut_utf8_chars(utf8, limit) : cut_utf8_bytes(utf8, limit);
}

std::size_t label_size(std::string_view utf8, bool characters) { return characters ? utf8_chars(utf8) : utf8.size(); }

std::string item_text(int item) { return "item " + std::to_string(item); }

// A printable code as itself, any other byte in hex.
std::string code_text(std::uint8_t code) {
    // The blank, 20h, is left out of the printable ones and shown as "20h", since it could not be
    // seen in a label or message.
    if (code > 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", code);
    return hex;
}

// True for an empty list as well, so add_item tests for that first.
bool only_number_bytes(std::string_view list) {
    for (const char c : list)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    return true;
}

// Why the item's values are not numbers (empty when they are).
std::string not_numbers(const ItemSurvey& s, int& width) {
    if (!s.numbers)
        return "\"" + to_utf8(s.first_failure) + "\" (ID " + std::to_string(s.failure_id) + ") is no plain number";
    // Zeros can be put back only by filling up to one fixed width. "007" and "012" both return
    // from 7 and 12 at width 3, but with "007" and "12" the second would come back as "012".
    if (s.leading_zero_id != 0 && (s.min_int_digits != s.max_int_digits || s.negative))
        return "\"" + to_utf8(s.first_leading_zero) + "\" (ID " + std::to_string(s.leading_zero_id) +
               ") has a leading zero, and the values differ in their integer digits or sign";
    // The widest part of each kind is added up, even when no single value has them all: "-12.5"
    // and "3.25" give 1 + 2 + 3 = 6. At least one integer column is kept for values such as ".5"
    // and for an item without values.
    width = (s.negative ? 1 : 0) + std::max(1, s.max_int_digits) + (s.max_decimals > 0 ? s.max_decimals + 1 : 0);
    if (width > max_number_width || s.max_decimals > max_number_decimals)
        return "the values need " + std::to_string(width) + " columns and " + std::to_string(s.max_decimals) +
               " decimals, more than a number format holds";
    return {};
}

struct Planner {
    // A reference, so the request must outlive the planner.
    const PlanRequest& request;
    Plan plan;
    NameRules rules;
    LabelRules labels;
    TakenNames taken;
    std::vector<std::string> entry_of;  // per item number: its --names entry, or empty

    // One place more than there are items, because item numbers start at 1 and index entry_of
    // directly.
    explicit Planner(const PlanRequest& r)
        : request(r),
          rules(name_rules(r.format)),
          labels(label_rules(r.format)),
          entry_of(static_cast<std::size_t>(r.item_count) + 1) {}

    // Keeps the first reason and returns false, so that a step can stop with "return refuse(...)".
    bool refuse(std::string why) {
        if (plan.refusal.empty()) plan.refusal = std::move(why);
        return false;
    }

    bool take_entries() {
        // Entered before the user's names, so that a line asking for RECID in any case is refused.
        taken.take("RECID", "RECID");
        for (const NameEntry& e : request.names) {
            const std::string where = "--names line " + std::to_string(e.line) + ": ";
            // Must come before entry_of is indexed with the number below.
            if (e.item < 1 || e.item > request.item_count)
                return refuse(where + "there is no item " + std::to_string(e.item));
            const std::string name = spelled(e.name, rules);
            if (!valid_name(name, rules))
                return refuse(where + "\"" + e.name +
                              "\" is no valid name here (a letter, then letters, digits and _, at most " +
                              std::to_string(rules.max_bytes) + " bytes, no reserved word)");
            // Tested before the name itself, so that an item given the same name on two lines is
            // reported as named twice and not as clashing with itself.
            if (!entry_of[static_cast<std::size_t>(e.item)].empty())
                return refuse(where + item_text(e.item) + " is named twice");
            if (taken.taken(name))
                return refuse(where + "\"" + e.name + "\" is already given to " + taken.holder_of(name));
            entry_of[static_cast<std::size_t>(e.item)] = name;
            taken.take(name, item_text(e.item));
        }
        return true;
    }

    // The item's own name: its entry, else its name made half-width when that is valid and free, else
    // "Q" + item number.
    std::string item_name(const PlanItem& it) {
        const std::string& entry = entry_of[static_cast<std::size_t>(it.item)];
        // take_entries has already entered this name, so it is not taken again.
        if (!entry.empty()) return entry;
        // A full-width "Ｑ１" becomes "Q1". A name in Japanese characters stays invalid and leads to
        // the fallback below.
        const std::string derived = spelled(half_width_ascii(to_utf8(it.name)), rules);
        const std::string fallback = "Q" + std::to_string(it.item);
        if (valid_name(derived, rules)) {
            if (!taken.taken(derived)) {
                taken.take(derived, item_text(it.item));
                return derived;
            }
            // The name is valid but held by another variable. That is worth a warning, while a
            // name that was never valid is replaced without one.
            const std::string name = unique_name(fallback, rules, taken);
            plan.warnings.push_back(item_text(it.item) + ": the name " + derived + " is taken by " +
                                    taken.holder_of(derived) + "; named " + name);
            taken.take(name, item_text(it.item));
            return name;
        }
        const std::string name = unique_name(fallback, rules, taken);
        // unique_name returns its base unchanged when it is free, so a difference means that a
        // number was added.
        if (spelled(name, rules) != spelled(fallback, rules))
            plan.warnings.push_back(item_text(it.item) + ": the name " + fallback + " is taken by " +
                                    taken.holder_of(fallback) + "; named " + name);
        taken.take(name, item_text(it.item));
        return name;
    }

    std::string dummy_name(const std::string& base, int item, std::uint8_t code) {
        const std::string suffix = code_suffix(code);
        // Base "AGE" and code "1" give "AGE_1". In a transport file "QUESTION_1" is 10 bytes, over
        // the limit of 8, so item 7 falls back to "Q7_1".
        const std::string wanted = spelled(base + "_" + suffix, rules);
        const std::string who = item_text(item) + " code " + code_text(code);
        if (valid_name(wanted, rules) && !taken.taken(wanted)) {
            taken.take(wanted, who);
            return wanted;
        }
        const std::string name = unique_name("Q" + std::to_string(item) + "_" + suffix, rules, taken);
        // A wanted name that is only too long or reserved is replaced without a warning, as no
        // other variable holds it.
        if (taken.taken(wanted))
            plan.warnings.push_back(who + ": the name " + wanted + " is taken by " + taken.holder_of(wanted) +
                                    "; named " + name);
        taken.take(name, who);
        return name;
    }

    std::string label_of(std::string_view utf8) const { return cut_label(utf8, labels.variable, labels.characters); }

    // A dummy's label: the item's name, " = " and the code, the name cut so that the code stays.
    std::string dummy_label(std::string_view item_label, std::uint8_t code) const {
        const std::string tail = " = " + code_text(code);
        // With a limit of 40 and the tail " = 1", 36 are left for the item's name. The min keeps
        // the subtraction from going below zero.
        const std::size_t room = labels.variable - std::min(labels.variable, label_size(tail, labels.characters));
        return cut_label(item_label, room, labels.characters) + tail;
    }

    // The decomposition's codes: the allowed list's bytes in its order, then the bytes met outside it, ascending.
    bool codes_of(const PlanItem& it, const ItemSurvey& s, std::vector<std::uint8_t>& codes) {
        // Marks the bytes already listed, so that one repeated in the allowed list, or both
        // allowed and met, gives one variable.
        std::array<bool, 256> in{};
        for (const char c : allowed_characters(it.attributes)) {
            const auto b = static_cast<std::uint8_t>(c);
            if (b >= 0x80)
                return refuse(item_text(it.item) +
                              ": its allowed characters hold a byte of 80h or above, which no 0/1 variable takes");
            if (!in[b]) codes.push_back(b);
            in[b] = true;
        }
        for (int b = 0; b < 256; ++b)
            if (byte_met_at(s, static_cast<std::uint8_t>(b)) && !in[static_cast<std::size_t>(b)])
                codes.push_back(static_cast<std::uint8_t>(b));
        // The loop above may have added bytes of 80h or above to codes; this refusal keeps them
        // from becoming variables. It also comes before the count, so that the record's ID is
        // reported and not just a number of codes.
        if (s.high_byte_id != 0)
            return refuse(item_text(it.item) + ": the value of ID " + std::to_string(s.high_byte_id) +
                          " holds a byte of 80h or above, which no 0/1 variable takes");
        if (codes.size() > max_codes)
            return refuse(item_text(it.item) + ": " + std::to_string(codes.size()) + " codes, more than " +
                          std::to_string(max_codes));
        if (s.repeats > 0)
            plan.warnings.push_back(item_text(it.item) + ": " + std::to_string(s.repeats) +
                                    " values hold a code more than once; each counts once");
        return true;
    }

    bool add_item(const PlanItem& it, const ItemSurvey& s) {
        Variable v;
        v.item = it.item;
        // Comes first because the messages below quote the name. The name stays taken even if the
        // item is then refused.
        v.name = item_name(it);
        const std::string utf8_name = to_utf8(it.name);
        v.label = label_of(utf8_name);
        // The flag is read as a digit and its lowest bit decides: "1" and "3" mean characters, "0"
        // and "2" do not.
        const bool character_type = (csv_flag(it.attributes) - '0') & 1;
        const std::string allowed = allowed_characters(it.attributes);
        const bool list_says_digits = !allowed.empty() && only_number_bytes(allowed);
        v.kind = VarKind::text;
        // A number needs an item that is not decomposed, is not of character type, and has either
        // no allowed list or one made of digits, "." and "-" alone.
        if (!it.decompose && !character_type && (allowed.empty() || list_says_digits)) {
            int width = 1;
            const std::string why = not_numbers(s, width);
            if (why.empty()) {
                v.kind = VarKind::number;
                v.width = width;
                v.decimals = s.max_decimals;
                // The zero-filled formats in format_text have no decimals, so the mark is set for
                // whole numbers only.
                v.leading_zeros = s.leading_zero_id != 0 && s.max_decimals == 0;
            } else if (list_says_digits) {
                // Warned about only when the allowed list promised numbers; an item without a list
                // becomes a string with no message.
                plan.warnings.push_back(item_text(it.item) + " (" + v.name + "): " + why + "; written as strings");
            }
        }
        if (v.kind == VarKind::text) {
            // In UTF-8 bytes, and at least 1 so that an item without values still has a column.
            v.width = static_cast<int>(std::max<std::size_t>(1, s.max_utf8));
            if (request.format == StatFormat::xpt && s.over_xpt_id != 0)
                return refuse(item_text(it.item) + " (" + v.name + "): the value of ID " +
                              std::to_string(s.over_xpt_id) + " is longer than a transport file's 200 bytes");
        }
        if (s.unmapped > 0)
            plan.warnings.push_back(item_text(it.item) + " (" + v.name + "): " + std::to_string(s.unmapped) +
                                    " characters have no UTF-8 character and are written as 〓");
        std::vector<std::uint8_t> codes;
        // Done before the item's variable is added, so that a refused item leaves none of its
        // variables in the plan.
        if (it.decompose && !codes_of(it, s, codes)) return false;
        // Copied because v is moved into the plan on the next line and its name is gone
        // afterwards.
        const std::string base = v.name;
        plan.vars.push_back(std::move(v));
        for (const std::uint8_t code : codes) {
            Variable d;
            d.kind = VarKind::dummy;
            d.item = it.item;
            d.code = code;
            d.name = dummy_name(base, it.item, code);
            // Gets the full name, not v.label, which may already be cut without regard to the code
            // that follows.
            d.label = dummy_label(utf8_name, code);
            plan.vars.push_back(std::move(d));
        }
        return true;
    }
};

}  // namespace

Plan make_plan(const PlanRequest& request) {
    Planner p(request);
    p.plan.file_label = cut_label(to_utf8(request.title), p.labels.file, p.labels.characters);
    Variable id;
    id.kind = VarKind::record_id;
    id.name = "RECID";
    id.label = "ID";
    // As many columns as the highest ID has digits: 12345 gives 5. An empty file, with 0 or less,
    // still gives 1.
    id.width = static_cast<int>(std::to_string(std::max<std::int32_t>(1, request.max_id)).size());
    p.plan.vars.push_back(id);
    // Must run before add_item: it enters RECID and the user's names, which the names of the items
    // have to avoid.
    if (!p.take_entries()) return p.plan;
    if (request.items.empty()) {
        p.refuse("no item to export");
        return p.plan;
    }
    // surveys runs parallel to items, so it needs an entry for each of them in the same order.
    for (std::size_t i = 0; i < request.items.size(); ++i)
        if (!p.add_item(request.items[i], request.surveys[i])) return p.plan;
    return p.plan;
}

// A number of width 6 with 2 decimals gives "%6.2f" for Stata and "F6.2" for the others. Width 3
// with leading zeros gives "%03.0f", "Z3." and "N3"; a string of 12 bytes gives "%12s", "$12." and
// "A12".
std::string format_text(const Variable& v, StatFormat format) {
    char out[32];
    // add_item sets no width for a 0/1 variable; its one digit needs one column.
    const int w = v.kind == VarKind::dummy ? 1 : v.width;
    const int d = v.kind == VarKind::number ? v.decimals : 0;
    const bool text = v.kind == VarKind::text;
    const bool zeros = v.kind == VarKind::number && v.leading_zeros;
    switch (format) {
        case StatFormat::dta:
            if (text) std::snprintf(out, sizeof out, "%%%ds", w);
            else if (zeros) std::snprintf(out, sizeof out, "%%0%d.0f", w);
            else std::snprintf(out, sizeof out, "%%%d.%df", w, d);
            break;
        case StatFormat::xpt:
            if (text) std::snprintf(out, sizeof out, "$%d.", w);
            else if (zeros) std::snprintf(out, sizeof out, "Z%d.", w);
            else if (d == 0) std::snprintf(out, sizeof out, "F%d.", w);
            else std::snprintf(out, sizeof out, "F%d.%d", w, d);
            break;
        default:
            if (text) std::snprintf(out, sizeof out, "A%d", w);
            else if (zeros) std::snprintf(out, sizeof out, "N%d", w);
            else std::snprintf(out, sizeof out, "F%d.%d", w, d);
            break;
    }
    return out;
}

std::string plan_line(const Variable& v, StatFormat format) {
    // Indexed by the value of the kind, so the order here must follow that of VarKind.
    static constexpr const char* kinds[] = {"int32", "numeric", "string", "int8"};
    // Item numbers start at 1, so 0 marks a variable that belongs to no item. The label stands
    // last, where a tab inside it cannot shift another column.
    std::string line = v.name + "\t" + (v.item == 0 ? std::string("-") : std::to_string(v.item)) + "\t" +
                       (v.kind == VarKind::dummy ? code_suffix(v.code) : std::string("-")) + "\t" +
                       kinds[static_cast<int>(v.kind)] + "\t" + format_text(v, format) + "\t" + v.label;
    return line;
}

}  // namespace talyx
