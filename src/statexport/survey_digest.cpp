#include "statexport/survey_digest.h"

#include <cstring>

#include "datastore/item_tables.h"

namespace talyx {

namespace {

static_assert(max_text_length <= 255, "a value's length, digits and characters fit one byte");

constexpr std::uint8_t form_follows = 9;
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
        if (value.empty() || plain_digits(value, n)) {
            *out++ = static_cast<char>(n);
        } else {
            const ValueForm f = value_form(value);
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
        if (plan.decompose[k] != 0 && !value.empty()) {
            *out++ = repeats_a_byte(value) ? 1 : 0;
            *out++ = static_cast<char>(value.size());
            std::memcpy(out, value.data(), value.size());
            out += value.size();
        }
    }
    return out;
}

std::size_t survey_digest_room(const SurveyDigestPlan& plan) {
    std::size_t room = 0;
    for (const std::uint8_t d : plan.decompose) room += 1 + form_bytes + (d != 0 ? 2 + max_text_length : 0);
    return room;
}

// build_survey_digest is pure (above): the reader's workers may call it while the export takes the
// records before.
LineBuilder survey_digest_builder(const SurveyDigestPlan& plan) {
    LineBuilder b;
    b.build = build_survey_digest;
    b.context = &plan;
    b.room = survey_digest_room(plan);
    b.only_line = true;
    b.per_record = 0;
    for (const std::uint8_t d : plan.decompose) b.per_record += d != 0 ? 8 : 2;
    return b;
}

void take_survey_digest(std::vector<ItemSurvey>& surveys, std::string_view digest, std::int32_t id,
                        const SurveyDigestPlan& plan) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(digest.data());
    const std::size_t n = plan.items.size();
    for (std::size_t k = 0; k < n; ++k) {
        ItemSurvey& s = surveys[k];
        const std::uint8_t code = *p++;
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
        if (plan.decompose[k] != 0) {
            const bool repeated = p[0] != 0;
            const std::size_t size = p[1];
            take_codes(s, std::string_view(reinterpret_cast<const char*>(p + 2), size), repeated, id);
            p += 2 + size;
        }
    }
}

}  // namespace talyx
