/*
 * Exercises the machine services (memory budget, clock, buzzer, front-end calls, printer, child
 * programs, environment) and checks return values, session counters, and files and exit codes on
 * the real host. Tests that expect exact clock times or beep counts call start_session() first.
 * Environment variables, the host and the drive map belong to the whole process, so a test that
 * changes one resets it before it ends.
 */
#include "machine/machine_services.h"

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "dos/dos_files.h"
#include "host/host_headless.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"
#include "machine/program_services.h"
#include "machine/time_of_day.h"
#include "support/run_talyx.h"
#include "support/session.h"

namespace talyx {
namespace {

TEST(MemoryBudget, TakeGiveMarkAndRelease) {
    test::start_session();
    set_memory_budget(1000);
    EXPECT_EQ(mem_free(), 1000);
    EXPECT_TRUE(mem_take(400));
    // The mark is set with 400 bytes taken. Releasing to it gives back the 600 taken later but not
    // those 400, which mem_give(400) returns.
    std::int64_t mark = heap_mark();
    EXPECT_TRUE(mem_take(600));
    EXPECT_FALSE(mem_take(1));  // exhausted: nothing taken
    EXPECT_EQ(mem_free(), 0);
    heap_release(mark);
    EXPECT_EQ(mem_free(), 600);
    EXPECT_EQ(mem_largest_block(), 600);
    mem_give(400);
    EXPECT_EQ(mem_free(), 1000);
    mem_give(50);  // more than was taken never raises the budget
    EXPECT_EQ(mem_free(), 1000);
    EXPECT_FALSE(mem_take(-5));
}

TEST(MemoryBudget, EnvironmentValues) {
    // The fallback serves an unset or empty variable, and also text that is not wholly a number
    // with an optional K, M or G or that does not fit 64 bits. "0" is a valid budget, not a
    // request for the default.
    const std::int64_t fallback = 64LL * 1024 * 1024;
    struct Case {
        const char* value;
        std::int64_t bytes;
    } cases[] = {{nullptr, fallback},
                 {"", fallback},
                 {"5000", 5000},
                 {"0", 0},
                 {"64K", 65536},
                 {"2m", 2 * 1024 * 1024},
                 {"1G", 1024LL * 1024 * 1024},
                 {"-1", fallback},
                 {"12x", fallback},
                 {"K", fallback},
                 {"99999999999999999999", fallback}};
    for (const auto& c : cases) EXPECT_EQ(memory_budget_from_env(c.value), c.bytes) << (c.value ? c.value : "(unset)");
}

TEST(MachineServices, VirtualTimePassesOnlyWhenTheProgramWaits) {
    test::start_session();
    TimeOfDay t = time_of_day();
    DateOfDay d = date_of_day();
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 120000);
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 19930401);
    delay_ms(1500);
    t = time_of_day();
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 50);
    // 12:00:01.50 plus twelve hours is 00:00:01.50, so the date must move on to the 2nd.
    delay_ms(12 * 3600 * 1000);
    d = date_of_day();
    EXPECT_EQ(d.day, 2);
    EXPECT_EQ(time_of_day().hour, 0);
}

TEST(MachineServices, BuzzerCountsSwitchOnsAndFrontEndCallsAreRecorded) {
    test::start_session();
    buzzer(true);
    // The buzzer is already on, so this call adds nothing: on, on, off, on makes two beeps.
    buzzer(true);
    buzzer(false);
    buzzer(true);
    EXPECT_EQ(test::beeps(), 2);
    front_end_call(0x7F, 0x1234);
    ASSERT_EQ(pc98().front_end_calls.size(), 1u);
    EXPECT_EQ(pc98().front_end_calls[0], (std::pair<int, std::uint16_t>(0x7F, 0x1234)));
}

int bells_rung = 0;

TEST(MachineServices, TheBellCanBeSilenced) {
    test::start_session();
    Host counting = host();
    counting.bell = [](bool on) { bells_rung += on ? 1 : 0; };
    // The host is passed by address and counting is a local, so the headless host is put back
    // before the test returns.
    set_host(&counting);
    bells_rung = 0;
    buzzer(true);
    buzzer(false);
    // Set between two beeps of one session, so the variable must take effect without a restart.
    setenv("TALYX_BELL", "off", 1);
    buzzer(true);
    buzzer(false);
    unsetenv("TALYX_BELL");
    set_host(headless_host());
    EXPECT_EQ(bells_rung, 1);
    EXPECT_EQ(test::beeps(), 2);  // a silent beep is still a beep
}

TEST(MachineServices, FrontEndCommandGetsTheValueAsAnArgumentWithoutAShell) {
    test::start_session();
    test::TempDir dir;
    std::string log = (dir.path / "calls").string();
    auto script = dir.write("fep.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> " + log + "\n");
    chmod(script.c_str(), 0755);
    // A shell would run the $(touch ...) part and create calls.bad. Split at blanks alone it
    // arrives as two plain words, and the value follows as the last argument in four hex digits.
    setenv("TALYX_FEP_COMMAND", (script.string() + " --mode $(touch " + log + ".bad)").c_str(), 1);
    front_end_call(0x7F, 0x00AB);
    unsetenv("TALYX_FEP_COMMAND");
    EXPECT_EQ(dir.read("calls"), "[--mode][$(touch][" + log + ".bad)][00AB]");
    EXPECT_FALSE(dir.exists("calls.bad"));
    EXPECT_TRUE(front_end_present(0x7F));
    setenv("TALYX_FEP", "absent", 1);
    EXPECT_FALSE(front_end_present(0x7F));
    unsetenv("TALYX_FEP");
}

TEST(MachineServices, PrinterBytesGoToAFileOrACommand) {
    test::TempDir dir;
    std::string file = (dir.path / "lpt.out").string();
    setenv("TALYX_PRINTER", file.c_str(), 1);
    EXPECT_TRUE(printer_ready());
    printer_send(
        "\x1b"
        "K\x30\x21");
    printer_send("\r\n");
    printer_close();
    printer_send("more");  // appended after a reopen
    printer_close();
    EXPECT_EQ(dir.read("lpt.out"),
              "\x1b"
              "K\x30\x21\r\nmore");

    // A leading | makes the rest a command that reads the bytes from its standard input. Its
    // output file is read right after printer_close(), so the close must wait for the command to
    // end.
    setenv("TALYX_PRINTER", ("|cat > '" + (dir.path / "spool").string() + "'").c_str(), 1);
    EXPECT_TRUE(printer_ready());
    printer_send("page\x0C");
    printer_close();
    EXPECT_EQ(dir.read("spool"), "page\x0C");

    setenv("TALYX_PRINTER", (dir.path / "missing" / "x").c_str(), 1);
    EXPECT_FALSE(printer_ready());
    printer_close();
    unsetenv("TALYX_PRINTER");
}

TEST(MachineServices, ChildProgramsRunThroughTheInterpreter) {
    test::start_session();
    test::TempDir dir;
    std::string out = (dir.path / "out").string();
    // An empty program name runs the command interpreter; /C is accepted in either case.
    EXPECT_EQ(run_program("", "/C exit 3"), 3);
    EXPECT_EQ(run_program("", " /c echo hi > '" + out + "'"), 0);
    EXPECT_EQ(dir.read("out"), "hi\n");
    EXPECT_EQ(run_program("/bin/sh", " -c 'exit 4'"), 4);
    EXPECT_EQ(run_program("/no/such/program", ""), 127);
}

TEST(MachineServices, ProgramsNamedByDosPathsRunFromTheirMappedFile) {
    test::start_session();
    test::TempDir dir;
    // The blank and the apostrophe in the directory name would break a command line built without
    // quoting. The script exits with its first argument, so the exit code shows that the argument
    // arrived.
    auto script = dir.write("it's here/RUN.SH", "#!/bin/sh\nexit $1\n");
    chmod(script.c_str(), 0755);
    std::vector<DriveMapping> saved = drive_map();
    set_drive_map({DriveMapping{'C', (dir.path / "it's here").string(), false}});
    EXPECT_EQ(run_program("C:\\RUN.SH", " 5"), 5);
    EXPECT_EQ(run_program("c:\\run.sh", "6 "), 6);
    set_drive_map(saved);
}

TEST(MachineServices, EnvironmentValuesComeAsShiftJis) {
    setenv("TALYX_TEST_VALUE", "集計", 1);
    // The host's UTF-8 value arrives as two Shift-JIS characters, 8F57h and 8C76h.
    EXPECT_EQ(dos_getenv("TALYX_TEST_VALUE"), "\x8F\x57\x8C\x76");
    unsetenv("TALYX_TEST_VALUE");
    EXPECT_EQ(dos_getenv("TALYX_TEST_VALUE"), "");
}

}  // namespace
}  // namespace talyx
