#pragma once
// The files of a data set a job makes anew (a saved design, verification's second set, a split-entry
// disk): a data or pointer file that holds something must not be taken over, and the two empty files are
// made before the definition, so that a definition on the disk always has them. On a failure the job
// removes the files it made, and only those.
#include <string>

namespace talyx {

// An existing file that holds something: a new definition would orphan or wipe its records.
bool holds_data(const std::string& path);

// Creates an empty file; false when the create or the close failed.
bool create_empty(const std::string& path);

// A new set's pointer and data files, and whether each was there before the job made it.
struct NewDataFiles {
    std::string pointer, data;
    bool pointer_existed = false, data_existed = false;
};

// Notes which of the two files are there already, before any is made.
NewDataFiles note_new_data_files(const std::string& pointer, const std::string& data);

// Creates the pointer file, then the data file, empty; the path of the one that failed, or empty.
std::string create_new_data_files(const NewDataFiles& files);

// Deletes those of the two files that were not there before.
void remove_made(const NewDataFiles& files);

}  // namespace talyx
