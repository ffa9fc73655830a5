#pragma once
// The jobs of the options menu. Jobs 1 to 3 work on a data file chosen in the file selector (not
// necessarily the current target's) and hold the exclusive lock of its base; job 4 holds that of the
// data file it writes. None of them reads the definition, but for the separator of jobs 1 to 3 (that of
// the definition of the same base when it reads, else the environment's).

namespace talyx {

void run_pointer_rebuild();   // 1: the pointer file rebuilt from the data file
void run_end_mark_removal();  // 2: 1Ah bytes removed from the data file
void run_blank_removal();     // 3: blanks and tabs removed from the data file
void run_csv_conversion();    // 4: a CSV file converted into a data file
void show_exchange_notes();   // 5: the notes on exchanging data with other software

}  // namespace talyx
