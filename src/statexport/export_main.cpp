// talyx-export: the program entry.
#include <string>
#include <vector>

#include "statexport/stat_export.h"

int main(int argc, char** argv) { return talyx::run_stat_export(std::vector<std::string>(argv + 1, argv + argc)); }
