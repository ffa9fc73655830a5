#pragma once
// The five tallies of the simple tabulation. Each reads the records of the range once (all marked items
// in one pass), writes one result block per item into the work file and routes it, under the working
// notice; failures are reported inside. ESC during the pass ends the job with no block written.
#include <vector>

#include "jobkit/tab_output.h"

namespace talyx {

enum class TallyMethod { decomposition = 1, rank = 2, as_is = 3, classes = 4, sums = 5 };

struct SimpleTally {
    TallyMethod method = TallyMethod::decomposition;
    std::vector<char> selected;  // index 1 .. N: 1 marked
    double step = 0, base = 0;   // class intervals
    int null_rule = 1;           // sum and mean: 1 an empty value is not counted, 2 it counts as 0
    TabOutput out;
};

void run_simple_tally(SimpleTally& job);

}  // namespace talyx
