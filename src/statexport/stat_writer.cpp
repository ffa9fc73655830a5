/*
 * Writes a plan's rows in one of two ways chosen by the format: through ReadStat calls, or for the
 * .csv as a line built in place and sent out when the row ends. begin_stat_file comes first, then
 * for each row begin_row, one put call per variable in the plan's order and end_row, and last
 * end_stat_file and free_stat_writer. The put functions return nothing: a failure sticks in the
 * writer's failed flag, and end_row and end_stat_file pass it on. A variable is known by its index
 * in the plan, which the lists of handles and types share.
 */
#include "statexport/stat_writer.h"

#include <readstat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "statexport/variable_names.h"

namespace talyx {
namespace {

// The context is the StatWriter given when writing began. A result of -1 makes the library stop
// with a write error, while the cause stays with the OutputFile.
ssize_t data_writer(const void* data, size_t len, void* ctx) {
    auto* w = static_cast<StatWriter*>(ctx);
    return output_write(*w->out, data, len) ? static_cast<ssize_t>(len) : -1;
}

void error_handler(const char* message, void* ctx) {
    auto* w = static_cast<StatWriter*>(ctx);
    if (w->error.empty() && message != nullptr) w->error = message;
}

// Keeps the first failure's text: the handler's message if one came, else the library's words for
// the code. A later call that succeeds gives true but leaves failed set, so the row still fails at
// end_row.
bool check(StatWriter& w, readstat_error_t e) {
    if (e == READSTAT_OK) return true;
    if (!w.failed && w.error.empty()) w.error = readstat_error_message(e);
    w.failed = true;
    return false;
}

// put_integer picks its insert call by this type. Transport files have no integer types, hence the
// doubles for .xpt.
readstat_type_t type_of(const Variable& v, StatFormat format) {
    switch (v.kind) {
        case VarKind::record_id: return format == StatFormat::xpt ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_INT32;
        case VarKind::dummy: return format == StatFormat::xpt ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_INT8;
        case VarKind::text: return READSTAT_TYPE_STRING;
        default: return READSTAT_TYPE_DOUBLE;
    }
}

// RFC 4180: a field with a comma, a double quote or a line end goes between double quotes, its quotes
// doubled; strings are quoted always, so that a spreadsheet sees text.
char* put_csv_text(char* out, std::string_view utf8) {
    *out++ = '"';
    // A quote is put down ahead of the character, but out moves past it only when the character is
    // itself a quote; otherwise the character overwrites it. So a"b comes out as "a""b".
    for (const char c : utf8) {
        *out = '"';
        out += c == '"';
        *out++ = c;
    }
    *out++ = '"';
    return out;
}

// The most bytes a field of the variable takes in a row: its comma, quotes and doubled quotes, or a
// number's sign, leading "0", point and decimals.
std::size_t csv_room(const Variable& v) {
    // Width 4 gives 11: the comma, two outer quotes and four bytes that may all double.
    if (v.kind == VarKind::text) return 2 * static_cast<std::size_t>(v.width) + 3;
    // The 16 also covers the comma and the 12 bytes that put_integer may use.
    return static_cast<std::size_t>(v.width) + static_cast<std::size_t>(v.decimals) + 16;
}

bool begin_csv(StatWriter& w, const Plan& plan, bool bom) {
    std::string header = bom ? "\xEF\xBB\xBF" : "";
    std::size_t room = 2;
    for (std::size_t i = 0; i < plan.vars.size(); ++i) {
        if (i > 0) header += ',';
        header += plan.vars[i].name;
        room += csv_room(plan.vars[i]);
    }
    header += "\r\n";
    // Sized once for the longest row, with 2 bytes for its line end. Fields are written through
    // bare pointers without a check, so the widths in the plan must hold for the values.
    w.line.assign(room, '\0');
    return output_write(*w.out, header.data(), header.size());
}

// The next field's place in the row, after its comma.
char* csv_field(StatWriter& w, std::size_t var) {
    // The comma is put down even for the first variable, whose field then starts on top of it. If
    // that field is missing, used stays 0 and the next comma or the line end takes the same byte.
    char* at = w.line.data() + w.used;
    *at = ',';
    return at + (var > 0 ? 1 : 0);
}

void csv_end_field(StatWriter& w, const char* end) { w.used = static_cast<std::size_t>(end - w.line.data()); }

bool begin_readstat(StatWriter& w, const Plan& plan, const StatFileSpec& spec) {
    w.rs = readstat_writer_init();
    if (w.rs == nullptr) return check(w, READSTAT_ERROR_MALLOC);
    readstat_writer_t* rs = w.rs;
    if (!check(w, readstat_set_data_writer(rs, data_writer))) return false;
    if (!check(w, readstat_writer_set_error_handler(rs, error_handler))) return false;
    if (!plan.file_label.empty() && !check(w, readstat_writer_set_file_label(rs, plan.file_label.c_str())))
        return false;
    if (!check(w, readstat_writer_set_file_timestamp(rs, spec.stamp))) return false;
    switch (spec.format) {
        case StatFormat::sav:
            if (!check(w, readstat_writer_set_compression(rs, READSTAT_COMPRESS_ROWS))) return false;
            break;
        case StatFormat::zsav:
            if (!check(w, readstat_writer_set_compression(rs, READSTAT_COMPRESS_BINARY))) return false;
            break;
        // Release 118 of .dta holds its strings in UTF-8, as put_string hands them over.
        case StatFormat::dta:
            if (!check(w, readstat_writer_set_file_format_version(rs, 118))) return false;
            break;
        case StatFormat::xpt:
            if (!check(w, readstat_writer_set_file_format_version(rs, 5))) return false;
            break;
        case StatFormat::csv: break;
    }
    for (const Variable& v : plan.vars) {
        const readstat_type_t type = type_of(v, spec.format);
        const std::size_t width = type == READSTAT_TYPE_STRING ? static_cast<std::size_t>(v.width) : 0;
        readstat_variable_t* var = readstat_add_variable(rs, v.name.c_str(), type, width);
        if (var == nullptr) return check(w, READSTAT_ERROR_MALLOC);
        readstat_variable_set_label(var, v.label.c_str());
        readstat_variable_set_format(var, format_text(v, spec.format).c_str());
        readstat_variable_set_measure(var, v.kind == VarKind::text ? READSTAT_MEASURE_NOMINAL : READSTAT_MEASURE_SCALE);
        w.vars.push_back(var);
        w.types.push_back(type);
    }
    const long rows = static_cast<long>(spec.rows);
    readstat_error_t begun = READSTAT_OK;
    switch (spec.format) {
        // The address of w becomes the context of both callbacks, so w must not move until the
        // library is done with it.
        case StatFormat::dta: begun = readstat_begin_writing_dta(rs, &w, rows); break;
        case StatFormat::xpt: begun = readstat_begin_writing_xport(rs, &w, rows); break;
        // Serves .sav and .zsav; the compression set above tells them apart.
        default: begun = readstat_begin_writing_sav(rs, &w, rows); break;
    }
    if (!check(w, begun)) return false;
    // Validated before the first row: the library crashes in a row begun after a failed validation.
    if (!check(w, readstat_validate_metadata(rs))) return false;
    for (readstat_variable_t* var : w.vars)
        if (!check(w, readstat_validate_variable(rs, var))) return false;
    return true;
}

}  // namespace

char* put_number_text(char* out, std::string_view text, int decimals) {
    // An empty string_view may hold a null pointer, which memcpy must not get even for 0 bytes;
    // frac is one when the text has no point.
    auto put = [&out](std::string_view part) {
        if (!part.empty()) std::memcpy(out, part.data(), part.size());
        out += part.size();
    };
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') *out++ = text[i++];
    const std::size_t dot = text.find('.', i);
    // "-.5" at 2 decimals: the sign is out already, the empty integer part becomes 0, the 5 is
    // copied and one zero added, giving "-0.50".
    const std::string_view int_part = text.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
    if (int_part.empty()) *out++ = '0';
    put(int_part);
    if (decimals <= 0) return out;
    *out++ = '.';
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    put(frac);
    // This only pads: a fraction longer than decimals stays as it was copied.
    for (int k = static_cast<int>(frac.size()); k < decimals; ++k) *out++ = '0';
    return out;
}

bool begin_stat_file(StatWriter& w, const Plan& plan, const StatFileSpec& spec, OutputFile& out) {
    w.format = spec.format;
    // Pointers to out and plan are kept, so both must outlive the writing.
    w.out = &out;
    w.plan = &plan;
    const bool ok = spec.format == StatFormat::csv ? begin_csv(w, plan, spec.bom) : begin_readstat(w, plan, spec);
    if (!ok) w.failed = true;
    return ok && !out.failed;
}

void begin_row(StatWriter& w) {
    if (w.format == StatFormat::csv) w.used = 0;
    else check(w, readstat_begin_row(w.rs));
}

void put_missing(StatWriter& w, std::size_t var) {
    if (w.format == StatFormat::csv) return csv_end_field(w, csv_field(w, var));
    check(w, readstat_insert_missing_value(w.rs, w.vars[var]));
}

void put_number(StatWriter& w, std::size_t var, double value, std::string_view text) {
    // The .csv uses the text and leaves value unread, the library the other way round, so a caller
    // needs to fill in just the one its format takes.
    if (w.format == StatFormat::csv)
        return csv_end_field(w, put_number_text(csv_field(w, var), text, w.plan->vars[var].decimals));
    check(w, readstat_insert_double_value(w.rs, w.vars[var], value));
}

void put_integer(StatWriter& w, std::size_t var, std::int32_t value) {
    if (w.format == StatFormat::csv) {
        char* at = csv_field(w, var);
        if (value >= 0 && value <= 9) {
            *at = static_cast<char>('0' + value);
            return csv_end_field(w, at + 1);
        }
        // The longest value, -2147483648, takes 11 characters, so 12 bytes suffice and the error
        // code needs no look.
        return csv_end_field(w, std::to_chars(at, at + 12, value).ptr);
    }
    readstat_variable_t* v = w.vars[var];
    // The library refuses a value whose type is not the one the variable was declared with.
    switch (w.types[var]) {
        case READSTAT_TYPE_INT8: check(w, readstat_insert_int8_value(w.rs, v, static_cast<std::int8_t>(value))); break;
        case READSTAT_TYPE_INT32: check(w, readstat_insert_int32_value(w.rs, v, value)); break;
        default: check(w, readstat_insert_double_value(w.rs, v, value)); break;
    }
}

void put_string(StatWriter& w, std::size_t var, std::string_view utf8) {
    if (w.format == StatFormat::csv) {
        char* at = csv_field(w, var);
        // An empty string leaves the field empty, just like a missing value, instead of writing a
        // pair of quotes.
        return csv_end_field(w, utf8.empty() ? at : put_csv_text(at, utf8));
    }
    // The library reads up to a NUL, which a string_view does not promise, hence the copy.
    w.scratch.assign(utf8);
    check(w, readstat_insert_string_value(w.rs, w.vars[var], w.scratch.c_str()));
}

void put_string_z(StatWriter& w, std::size_t var, const char* utf8, std::size_t size) {
    if (w.format == StatFormat::csv) return put_string(w, var, std::string_view(utf8, size));
    check(w, readstat_insert_string_value(w.rs, w.vars[var], utf8));
}

bool end_row(StatWriter& w) {
    // A failure in any call of the row ends here, before an incomplete .csv line can go out.
    if (w.failed) return false;
    if (w.format == StatFormat::csv) {
        w.line[w.used++] = '\r';
        w.line[w.used++] = '\n';
        if (!output_write(*w.out, w.line.data(), w.used)) w.failed = true;
        return !w.failed;
    }
    return check(w, readstat_end_row(w.rs));
}

bool end_stat_file(StatWriter& w) {
    if (w.failed) return false;
    // Each .csv row went out at its end_row, so nothing is left to write.
    if (w.format == StatFormat::csv) return true;
    return check(w, readstat_end_writing(w.rs));
}

// A second call finds rs null and frees nothing. The variable handles belong to the library's
// writer and go with it, so the lists are emptied too; failed and error stay for the caller's
// message.
void free_stat_writer(StatWriter& w) {
    if (w.rs != nullptr) readstat_writer_free(w.rs);
    w.rs = nullptr;
    w.vars.clear();
    w.types.clear();
}

}  // namespace talyx
