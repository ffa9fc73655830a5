/*
 * Parses text as a finite number no larger in magnitude than largest_real; on refusal value
 * becomes 0.
 */
#include "tabulation/tab_number.h"

#include <cmath>

#include "text/number_text.h"

namespace talyx {

bool tab_number(std::string_view text, double& value) {
    if (!parse_real(text, value) || !std::isfinite(value) || std::fabs(value) > largest_real) {
        value = 0;
        return false;
    }
    return true;
}

}  // namespace talyx
