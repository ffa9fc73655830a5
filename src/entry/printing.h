#pragma once
// Main-menu job 2: printing of the current definition or of a listing of its records.
namespace talyx {

// The printing menu: runs until ESC.
void run_printing();

}  // namespace talyx
