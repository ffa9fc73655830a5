#pragma once
// Backup of the current target's three files to a backup set (.BKF, .BKQ, .BKS) and their restore.
#include <string>
#include <string_view>

namespace talyx {

void run_backup();
void run_restore();

// What is wrong with a backup set before it is restored (empty when nothing is): its .BKS size is no
// multiple of 4, or an entry does not point at a record start of the .BKQ (or its end).
std::string backup_set_damage(std::string_view base);

}  // namespace talyx
