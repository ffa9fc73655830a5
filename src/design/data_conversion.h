#pragma once
// The conversion of the design change ("M) 決 定 (データ転送)"): the questions and checks, the new
// definition, data and pointer files built in the work files, the question whether to keep the old
// files, and the new set put in place of the old one together.
#include "design/design_change.h"

namespace talyx {

// How a conversion ended: leave ends the design change menu (after a conversion, or when the user or a
// check stopped it before anything was written); failure returns to the menu with the new design.
enum class ConversionEnd { leave, failure };

ConversionEnd convert_design(const DesignChange& change);

}  // namespace talyx
