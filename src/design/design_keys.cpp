/*
 * Builds the exit list once, on first use, and sorts a field's key result into previous, next or
 * commit; a screen passes the list to its field and then asks the predicates, handling itself
 * whatever none of them accepts.
 */
#include "design/design_keys.h"

#include "ui/keys.h"

namespace talyx {

const std::string& item_field_keys() {
    static const std::string list =
        exit_keys({kt_ctrl_e, kt_ctrl_x, key_text_of(key::up), key_text_of(key::down), kt_shift_return, kt_function});
    return list;
}

bool result_is_previous(std::string_view result) {
    return result_key_is(result, kt_ctrl_e) || result_key_is(result, key_text_of(key::up));
}

bool result_is_next(std::string_view result) {
    return result_key_is(result, kt_ctrl_x) || result_key_is(result, key_text_of(key::down));
}

bool result_is_commit(std::string_view result) {
    return result_function_key_is(result, 'J') || result_key_is(result, kt_shift_return);
}

}  // namespace talyx
