/*
 * Packs one record's values into a compact byte string, the digest, and later replays it into a
 * StatWriter or as single RowValues. row_digest_plan fixes the order of the variables,
 * build_row_digest writes in that order, and take_value reads it back. The digest holds no
 * variable numbers or offsets, so writer and reader must agree byte for byte, and the variables
 * must be read in order from the first. The record's number is not stored but handed to the
 * reader.
 */
#include "statexport/row_digest.h"

#include <charconv>
#include <cstring>

#include "datastore/item_tables.h"
#include "statexport/utf8_text.h"

namespace talyx {

namespace {

// A number's first byte: missing, a 32-bit integer or a double following, or small_base + a value of
// 0 to 252 (a single choice in one byte).
namespace tag {
constexpr std::uint8_t missing = 0, integer = 1, real = 2, small_base = 3;
}
// 255 - 3 = 252, the largest value that still fits in the head byte.
constexpr std::int32_t largest_small = 255 - tag::small_base;
// A string's length byte; long_text: two bytes of length follow.
constexpr std::uint8_t long_text = 255;
constexpr std::size_t max_utf8 = 3 * max_text_length;

// Rounds up to whole bytes: 8 codes take one byte, 9 take two.
std::size_t code_bytes(int codes) { return static_cast<std::size_t>(codes + 7) / 8; }

// A value of 1 to 9 digits as an integer (exactly the double from_chars gives for it).
bool small_digits(std::string_view v, std::int32_t& value) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the sum below cannot overflow. A
    // sign or a decimal point sends the value to the double form.
    if (v.empty() || v.size() > 9) return false;
    std::int32_t x = 0;
    for (const char c : v) {
        if (c < '0' || c > '9') return false;
        x = x * 10 + (c - '0');
    }
    value = x;
    return true;
}

// Writes a number in its shortest form and returns the place after it: "7" is the single byte 10,
// "300" is the byte 1 and four bytes, "1.5" is the byte 2 and eight bytes. The memcpy calls are
// needed because out may have any alignment.
char* put_number(char* out, std::string_view v) {
    if (v.empty()) {
        *out++ = static_cast<char>(tag::missing);
        return out;
    }
    if (std::int32_t x = 0; small_digits(v, x)) {
        if (x <= largest_small) {
            *out++ = static_cast<char>(tag::small_base + x);
            return out;
        }
        *out++ = static_cast<char>(tag::integer);
        std::memcpy(out, &x, 4);
        return out + 4;
    }
    double value = 0;
    std::from_chars(v.data(), v.data() + v.size(), value);
    *out++ = static_cast<char>(tag::real);
    std::memcpy(out, &value, 8);
    return out + 8;
}

}  // namespace

RowDigestPlan row_digest_plan(const Plan& plan, StatFormat format) {
    RowDigestPlan p;
    p.csv = format == StatFormat::csv;
    for (std::size_t k = 0; k < plan.vars.size(); ++k) {
        const Variable& v = plan.vars[k];
        int codes = 0;
        // Counts the dummies of the same item that directly follow a text variable, since their
        // bits are stored with that text. The dummies still get their own entries in vars, so k
        // means the same variable in both plans.
        while (v.kind == VarKind::text && k + 1 + codes < plan.vars.size() &&
               plan.vars[k + 1 + codes].kind == VarKind::dummy && plan.vars[k + 1 + codes].item == v.item)
            ++codes;
        p.vars.push_back({v.kind, v.item, v.code, codes});
    }
    return p;
}

char* build_row_digest(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& plan = *static_cast<const RowDigestPlan*>(context);
    const std::size_t n = plan.vars.size();
    for (std::size_t k = 0; k < n; ++k) {
        const RowDigestPlan::Var& v = plan.vars[k];
        switch (v.kind) {
            // Neither writes anything here: the record's number comes from the reader's id, and a
            // dummy's bit was written with its text.
            case VarKind::record_id:
            case VarKind::dummy: break;
            case VarKind::number: {
                const std::string_view value = field[v.item];
                // For .csv the number's text is kept as it stands behind a length byte, where 0
                // means missing; the other formats get the binary value.
                if (!plan.csv) {
                    out = put_number(out, value);
                    break;
                }
                *out++ = static_cast<char>(value.size());
                if (!value.empty()) std::memcpy(out, value.data(), value.size());
                out += value.size();
                break;
            }
            case VarKind::text: {
                const std::string_view value = field[v.item];
                // The UTF-8 bytes after one length byte, moved on by two when they are 255 or more.
                char* end = put_utf8(out + 1, value);
                const auto size = static_cast<std::uint16_t>(end - (out + 1));
                if (size < long_text) {
                    *out = static_cast<char>(size);
                } else {
                    // The ranges overlap, so memmove is required. For 300 bytes the text moves
                    // from out + 1 to out + 3, the length fills out + 1 and out + 2, and end
                    // becomes out + 303, where the closing zero goes.
                    std::memmove(out + 3, out + 1, size);
                    *out = static_cast<char>(long_text);
                    std::memcpy(out + 1, &size, 2);
                    end += 2;
                }
                *end = '\0';
                out = end + 1;
                // An empty value stores no code bits, and the reader skips them by the same rule;
                // the two tests must stay in step or the variables after this one are read from
                // the wrong place.
                if (v.codes_follow == 0 || value.empty()) break;
                std::uint64_t has[2] = {0, 0};  // the value's bytes below 80h (the only codes), a bit each
                for (const char c : value) {
                    const auto b = static_cast<std::uint8_t>(c);
                    // The upper bits pick the word and the lower six the bit: "A" is 65, so it
                    // sets bit 1 of has[1]. One pass over the value then answers for all its
                    // codes.
                    if (b < 0x80) has[b >> 6] |= std::uint64_t{1} << (b & 63);
                }
                // The bytes are cleared first because the loop only sets bits for codes that are
                // present.
                std::memset(out, 0, code_bytes(v.codes_follow));
                for (int j = 0; j < v.codes_follow; ++j) {
                    const std::uint8_t code = plan.vars[k + 1 + static_cast<std::size_t>(j)].code;
                    // Bit j belongs to the j-th dummy after the text, not to the code's own value:
                    // the tenth (j = 9) is bit 1 of the second byte.
                    if (has[code >> 6] >> (code & 63) & 1) out[j >> 3] |= static_cast<char>(1 << (j & 7));
                }
                out += code_bytes(v.codes_follow);
                break;
            }
        }
    }
    return out;
}

// The upper bound for one digest. A text's 4 is up to three length bytes and the closing zero; a
// number takes its head byte and at most eight bytes, or its text for .csv.
std::size_t row_digest_room(const RowDigestPlan& plan) {
    std::size_t room = 0;
    for (const RowDigestPlan::Var& v : plan.vars) {
        switch (v.kind) {
            case VarKind::record_id: break;
            case VarKind::number: room += 1 + (plan.csv ? max_text_length : 8); break;
            case VarKind::text: room += 4 + max_utf8 + code_bytes(v.codes_follow); break;
            case VarKind::dummy: break;
        }
    }
    return room;
}

// build_row_digest is pure (above): the reader's workers may call it while the export writes the rows
// before.
LineBuilder row_digest_builder(const RowDigestPlan& plan) {
    LineBuilder b;
    b.build = build_row_digest;
    // The builder holds only a pointer to the plan, so the plan must outlive it and stay where it
    // is.
    b.context = &plan;
    b.room = row_digest_room(plan);
    b.only_line = true;
    // A smaller figure than room: 2 for a number where room has at least 9, so it must not be used
    // as a limit.
    for (const RowDigestPlan::Var& v : plan.vars)
        b.per_record += v.kind == VarKind::text ? 8 + code_bytes(v.codes_follow) : v.kind == VarKind::number ? 2 : 0;
    return b;
}

// The reader points into plan and digest without copying them, so both must stay alive while it is
// used.
RowReader row_reader(const RowDigestPlan& plan, std::string_view digest, std::int32_t id) {
    return RowReader{&plan, reinterpret_cast<const std::uint8_t*>(digest.data()), id};
}

namespace {

// Reads the value of variable k and hands it to put (missing, number, integer or text): the one reading of
// a digest, for the writer and for read_row_value alike.
template <class Put>
[[gnu::always_inline]] inline void take_value(RowReader& r, std::size_t k, Put& put) {
    const RowDigestPlan::Var& v = r.plan->vars[k];
    // p is a reference to r.at, so each read moves the reader on to the next variable; skipping or
    // repeating a k would misread the rest.
    const std::uint8_t*& p = r.at;
    switch (v.kind) {
        case VarKind::record_id: put.integer(k, r.id); break;
        case VarKind::number: {
            const std::uint8_t head = *p++;
            if (r.plan->csv) {
                if (head == 0) put.missing(k);
                else put.number_text(k, std::string_view(reinterpret_cast<const char*>(p), head));
                p += head;
            } else if (head >= tag::small_base) {
                put.number(k, head - tag::small_base);
            } else if (head == tag::integer) {
                std::int32_t x = 0;
                std::memcpy(&x, p, 4);
                p += 4;
                put.number(k, x);
            } else if (head == tag::real) {
                double x = 0;
                std::memcpy(&x, p, 8);
                p += 8;
                put.number(k, x);
            } else {
                put.missing(k);
            }
            break;
        }
        case VarKind::text: {
            std::uint16_t size = *p++;
            if (size == long_text) {
                std::memcpy(&size, p, 2);
                p += 2;
            }
            put.text(k, std::string_view(reinterpret_cast<const char*>(p), size));
            // Steps over the text and its closing zero.
            p += size + 1;
            // The codes of an earlier text are forgotten here, so after an empty text the dummies
            // come out as missing and not as 0.
            r.codes = nullptr;
            r.first_code = k + 1;
            if (v.codes_follow != 0 && size != 0) {
                r.codes = p;
                p += code_bytes(v.codes_follow);
            }
            break;
        }
        case VarKind::dummy:
            if (r.codes == nullptr) {
                put.missing(k);
            } else {
                // With the text at k = 4, first_code is 5 and the dummy at k = 7 reads bit 2.
                // Dummies do not move r.at, because the text already stepped over their bytes.
                const std::size_t j = k - r.first_code;
                put.integer(k, r.codes[j >> 3] >> (j & 7) & 1);
            }
            break;
    }
}

// The values as RowValue.
struct ValueTaker {
    // A text value is a view into the digest, so it is valid only as long as the digest's bytes.
    RowValue value;
    void missing(std::size_t) { value.kind = RowValue::Kind::missing; }
    void number(std::size_t, double x) {
        value.kind = RowValue::Kind::number;
        value.number = x;
    }
    void number_text(std::size_t, std::string_view t) {
        value.kind = RowValue::Kind::text;
        value.text = t;
    }
    void integer(std::size_t, std::int32_t x) {
        value.kind = RowValue::Kind::integer;
        value.integer = x;
    }
    void text(std::size_t, std::string_view t) {
        value.kind = RowValue::Kind::text;
        value.text = t;
    }
};

// The values to the writer.
struct WriterTaker {
    StatWriter& w;
    void missing(std::size_t k) { put_missing(w, k); }
    void number(std::size_t k, double x) { put_number(w, k, x, {}); }
    // Only digests built for .csv come this way: the number goes on as text, with 0 in the place
    // of the double.
    void number_text(std::size_t k, std::string_view t) { put_number(w, k, 0, t); }
    void integer(std::size_t k, std::int32_t x) { put_integer(w, k, x); }
    // put_string_z gets a pointer straight into the digest, where the zero byte stored after the
    // text ends it.
    void text(std::size_t k, std::string_view t) { put_string_z(w, k, t.data(), t.size()); }
};

}  // namespace

// Call it with k = 0, 1, 2 and so on with the same reader, even for variables whose value is not
// wanted, since each call moves the reader.
RowValue read_row_value(RowReader& r, std::size_t k) {
    ValueTaker taker;
    take_value(r, k, taker);
    return taker.value;
}

void put_row_digest(StatWriter& w, const RowDigestPlan& plan, std::string_view digest, std::int32_t id) {
    RowReader r = row_reader(plan, digest, id);
    WriterTaker taker{w};
    // Goes through all variables in plan order, which is the order the digest was built in.
    for (std::size_t k = 0; k < plan.vars.size(); ++k) take_value(r, k, taker);
}

}  // namespace talyx
