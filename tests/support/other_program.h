#pragma once
// Another program beside the one under test, as a forked child: one that holds a lock until it goes, and
// one that runs keys until they run out, tells the test, and waits for more.
#include <sys/types.h>

#include <functional>
#include <string>

namespace talyx::test {

// A child that takes a lock (take, true when it got it) and keeps it until end() or the value goes.
// The test fails (non-fatally) when the child got no lock; taken says whether it did.
struct OtherProgram {
    explicit OtherProgram(const std::function<bool()>& take);
    // A lock on a host file, as the program's own lock call takes it.
    OtherProgram(const std::string& lock_file, bool exclusive);
    ~OtherProgram() { end(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Kills the child: its lock goes with it.
    void end();

    pid_t pid = -1;
    bool taken = false;
};

// A child that runs run (then ends with status 0). run starts its session and then calls
// pause_when_keys_run_out(): when its keys run out it tells the test and waits for more_keys.
struct PausingProgram {
    explicit PausingProgram(const std::function<void()>& run);
    ~PausingProgram();
    PausingProgram(const PausingProgram&) = delete;
    PausingProgram& operator=(const PausingProgram&) = delete;

    // Waits until the child's keys ran out; false when it ended or the pipe broke first.
    bool paused();
    // Gives the child more keys (a key script); false when the write failed.
    bool more_keys(const std::string& keys);
    // Waits for the child's end; its wait status.
    int wait_end();

    pid_t pid = -1;
    int paused_pipe[2] = {-1, -1}, more_pipe[2] = {-1, -1};
};

// In a PausingProgram's child, after its session started: keys running out pause it as above.
void pause_when_keys_run_out();

}  // namespace talyx::test
