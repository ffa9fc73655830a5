/*
 * Packs what a record's values say into a short run of bytes and later folds that run into the
 * per-item surveys. build_survey_digest writes one entry per planned item and take_survey_digest
 * reads them back in the same order. An entry does not name its item or give its length, so both
 * must use the same plan, and a change to the layout has to be made in both. survey_digest_builder
 * hands the writer, the plan's address and the worst-case room to the record reader.
 */
#include "statexport/survey_digest.h"

#include <cstring>

#include "datastore/item_tables.h"

namespace talyx {

namespace {

static_assert(max_text_length <= 255, "a value's length, digits and characters fit one byte");

// One above the longest run of plain digits, so the codes 0 to 9 fit the low four bits and leave
// 40h and 80h free.
constexpr std::uint8_t form_follows = 9;
// A decomposed value's first byte holds these above its code.
constexpr std::uint8_t code_mask = 0x0F, repeated_bit = 0x80, digit_set_bit = 0x40;
constexpr std::uint8_t first_digit_code = 0x30;  // the digit set's bit 0: bytes 30h to 3Fh, bits 48 to 63 of
                                                 // the first word of byte_met
constexpr std::size_t form_bytes = 6;
namespace flag {
constexpr std::uint8_t number = 1, negative = 2, leading_zero = 4;
}

}  // namespace

char* build_survey_digest(char* out, const std::string_view* field, std::int32_t, const void* context) {
    const auto& plan = *static_cast<const SurveyDigestPlan*>(context);
    for (std::size_t k = 0; k < plan.items.size(); ++k) {
        const std::string_view value = field[plan.items[k]];
        int n = 0;
        char* const head = out;
        // An empty value leaves n at 0, which is its code. Without the first test it would fail
        // plain_digits and be written as a form.
        if (value.empty() || plain_digits(value, n)) {
            *out++ = static_cast<char>(n);
        } else {
            const ValueForm f = value_form(value);
            // 255 bytes of Shift-JIS take at most 765 in UTF-8, too many for one byte but not for
            // two.
            const auto utf8 = static_cast<std::uint16_t>(f.utf8);
            *out++ = static_cast<char>(form_follows);
            std::memcpy(out, &utf8, 2);
            out[2] = static_cast<char>(f.unmapped);
            out[3] = static_cast<char>((f.number ? flag::number : 0) | (f.negative ? flag::negative : 0) |
                                       (f.leading_zero ? flag::leading_zero : 0));
            out[4] = static_cast<char>(f.int_digits);
            out[5] = static_cast<char>(f.decimals);
            out += form_bytes;
        }
        // take_survey_digest skips on the same two conditions; if they differed, it would read the
        // next item's entry from the wrong byte.
        if (plan.decompose[k] == 0 || value.empty()) continue;
        // The bytes of a decomposed value: as a set of 16 bits when all of them are 30h to 3Fh (digits, as a
        // rule), else as they are after their count.
        std::uint16_t digit_set = 0;
        bool all_digit_codes = true;
        for (const char c : value) {
            // A byte below 30h wraps round to a huge number, so b < 16 tests both ends of the
            // range. The mask keeps the shift below 16 for other bytes, whose set is then not
            // written. "131" gives 000Ah, bits 1 and 3.
            const unsigned b = static_cast<std::uint8_t>(c) - first_digit_code;
            all_digit_codes = all_digit_codes && b < 16;
            digit_set = static_cast<std::uint16_t>(digit_set | (1u << (b & 15)));
        }
        *head = static_cast<char>(*head | (repeats_a_byte(value) ? repeated_bit : 0) |
                                  (all_digit_codes ? digit_set_bit : 0));
        if (all_digit_codes) {
            std::memcpy(out, &digit_set, 2);
            out += 2;
        } else {
            *out++ = static_cast<char>(value.size());
            std::memcpy(out, value.data(), value.size());
            out += value.size();
        }
    }
    return out;
}

std::size_t survey_digest_room(const SurveyDigestPlan& plan) {
    std::size_t room = 0;
    // The worst case: the bytes after their count can take more room than the two-byte set.
    for (const std::uint8_t d : plan.decompose) room += 1 + form_bytes + (d != 0 ? 1 + max_text_length : 0);
    return room;
}

// build_survey_digest is pure (above): the reader's workers may call it while the export takes the
// records before.
LineBuilder survey_digest_builder(const SurveyDigestPlan& plan) {
    LineBuilder b;
    b.build = build_survey_digest;
    // The address is kept, not a copy, so the plan must stay in place while the builder is in use.
    b.context = &plan;
    b.room = survey_digest_room(plan);
    b.only_line = true;
    b.per_record = 0;
    // Not a bound: plain digits take 1 byte, or 3 with their set, but a form takes 7 before any
    // codes. The bound is room.
    for (const std::uint8_t d : plan.decompose) b.per_record += d != 0 ? 4 : 2;
    return b;
}

void take_survey_digest(std::vector<ItemSurvey>& surveys, std::string_view digest, std::int32_t id,
                        const SurveyDigestPlan& plan) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(digest.data());
    const std::size_t n = plan.items.size();
    for (std::size_t k = 0; k < n; ++k) {
        ItemSurvey& s = surveys[k];
        const std::uint8_t head = *p++;
        const std::uint8_t code = head & code_mask;
        if (code == 0) continue;  // empty: nothing to take, not even codes
        if (code < form_follows) {
            take_digits(s, code);
        } else {
            ValueForm f;
            std::uint16_t utf8 = 0;
            std::memcpy(&utf8, p, 2);
            f.utf8 = utf8;
            f.unmapped = p[2];
            f.number = (p[3] & flag::number) != 0;
            f.negative = (p[3] & flag::negative) != 0;
            f.leading_zero = (p[3] & flag::leading_zero) != 0;
            f.int_digits = p[4];
            f.decimals = p[5];
            p += form_bytes;
            take_form(s, f, id, {});
        }
        if (plan.decompose[k] == 0) continue;
        const bool repeated = (head & repeated_bit) != 0;
        if ((head & digit_set_bit) != 0) {
            std::uint16_t digit_set = 0;
            std::memcpy(&digit_set, p, 2);
            p += 2;
            // None of these bytes is 80h or above, so high_byte_id needs no look here as it does
            // in take_codes.
            s.byte_met[0] |= std::uint64_t{digit_set} << first_digit_code;
            s.repeats += repeated ? 1 : 0;
        } else {
            const std::size_t size = *p;
            take_codes(s, std::string_view(reinterpret_cast<const char*>(p + 1), size), repeated, id);
            p += 1 + size;
        }
    }
}

}  // namespace talyx
