/*
 * Checks how the updater reads its command line and how a run reports its end. Most tests are
 * tables: a row's arguments go through Read into a CommandLine, and the faults, values or debug
 * output it yields are compared with the row's expectation, wording included. Another test parses
 * the manual page and holds it against the option table, so an option changed in one place must be
 * changed in the other. The last test runs two helper functions in child processes, because both
 * end their process, and compares the whole of stderr and the exit code.
 */
#include "Panel/Engine/RunOutcome.h"
#include "Panel/Engine/UpdaterOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using UpdaterOptions::CommandLine;

// The command line of the program with these arguments.
CommandLine Read(std::vector<std::string> arguments)
{
    // CommandLine takes its first element for the program and never for an option. Without this
    // entry a row's first argument would be skipped, as the last check of the test on values shows
    // with a lone -SILENT.
    arguments.insert(arguments.begin(), "/opt/updater");
    return CommandLine(std::move(arguments));
}

// Turns the faults into text in the order GetFaults gives them. Comparing the result with a row's
// list therefore checks number, order and wording at once, and an empty list means that no fault
// was found.
std::vector<std::string> FaultLines(const CommandLine& options)
{
    std::vector<std::string> lines;
    for (const UpdaterOptions::Fault& fault : options.GetFaults()) {
        lines.push_back(UpdaterOptions::DescribeFault(fault));
    }
    return lines;
}

// Builds the expected line for an unknown argument. A caller that passes its own ending must
// include the final period. The argument is inserted as it stands, so callers write it the way the
// fault shows it: for the byte 0xFF they pass the four characters \xFF.
std::string NotAnOption(const std::string& argument, const std::string& after = ".")
{
    return "The argument \"" + argument + "\" is not one of the updater's options" + after;
}

TEST(UpdaterOptions, AnArgumentThatIsNoOptionIsAFaultNamedWithTheOptionItMostResembles)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> faults;
    };
    // The first two rows are the accepted ones: letter case does not matter, a path may contain a
    // space, and a switch may be repeated. In the expected texts a doubled backslash stands for
    // one printed backslash, while the arguments hold the real character.
    const Case cases[] = {
        {{"-SILENT", "-ABSOLUTE_FIRMWARE_FILE_PATH=/x/a b.bin", "-debug_console"}, {}},
        {{"-silent_if_update_not_needed", "-Start_Update_Automatically", "-SILENT", "-SILENT"}, {}},
        {{"-SILENTX"}, {NotAnOption("-SILENTX", "; the nearest is -SILENT.")}},
        {{"-SILENTLY"}, {NotAnOption("-SILENTLY", "; the nearest is -SILENT.")}},
        {{"--ABSOLUTE_FIRMWARE_FILE_PATH=/x/mine.bin"},
         {NotAnOption("--ABSOLUTE_FIRMWARE_FILE_PATH=/x/mine.bin", "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH=.")}},
        {{"-ABSOLUTE_FIRMWARE_PATH=/x/mine.bin"},
         {NotAnOption("-ABSOLUTE_FIRMWARE_PATH=/x/mine.bin", "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH=.")}},
        {{"/absolute_firmware_file_path=/x/mine.bin"},
         {NotAnOption("/absolute_firmware_file_path=/x/mine.bin", "; the nearest is -ABSOLUTE_FIRMWARE_FILE_PATH=.")}},
        {{"-DEBUG_CONSOLEX"}, {NotAnOption("-DEBUG_CONSOLEX", "; the nearest is -DEBUG_CONSOLE.")}},
        // Nothing near.
        {{"--help"}, {NotAnOption("--help")}},
        {{"-h"}, {NotAnOption("-h")}},
        {{"--version"}, {NotAnOption("--version")}},
        {{""}, {NotAnOption("")}},
        {{"fw-SILENT\xff.bin"}, {NotAnOption("fw-SILENT\\xFF.bin")}},
        // An invisible character keeps it from being an option: the line
        // shows it, and the option it hides.
        {{"-SILENT\u200b"}, {NotAnOption("-SILENT\\u{200B}", "; the nearest is -SILENT.")}},
        {{"-\u00a0SILENT"}, {NotAnOption("-\\u{00A0}SILENT", "; the nearest is -SILENT.")}},
        // An option that takes no value, given one.
        {{"-SILENT=0"}, {NotAnOption("-SILENT=0", ": -SILENT takes no value.")}},
        {{"-return_update_mode_status=1"},
         {NotAnOption("-return_update_mode_status=1", ": -RETURN_UPDATE_MODE_STATUS takes no value.")}},
        // Each fault in the order of the arguments.
        {{"-X", "-SILENT", "-Y"}, {NotAnOption("-X"), NotAnOption("-Y")}},
    };
    for (const Case& c : cases) {
        // Labels a failure with the row's first argument. front() needs a non-empty list, so each
        // row must have at least one argument, even if that is the empty string.
        SCOPED_TRACE(c.arguments.front());
        const CommandLine options = Read(c.arguments);
        EXPECT_EQ(FaultLines(options), c.faults);
        // The options are listed for an argument that is none of them.
        EXPECT_EQ(options.DescribeFaults().find(UpdaterOptions::ListOptions()) != std::string::npos, !c.faults.empty());
    }
}

// A value in a word of its own would be an unknown argument by itself, yet it is folded into its
// option's fault. The suggested spelling uses that word: "2" gives -DEVICE_PID=2, and "=x.bin"
// loses its sign to give -FIRMWARE_IMAGE_NAME=x.bin. If an option follows instead, the suggestion
// shows the placeholder PATH.
TEST(UpdaterOptions, AValueOptionGivenWronglyIsOneFaultAndItsStrayValueNoOther)
{
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> faults;
    };
    const std::string image = "The firmware image cannot be sent: ";
    // The number rows guard against lenient parsing. 4294967297 is 2^32 + 1 and would pass as 1 if
    // it were cut to 32 bits before the range check. A parser that skips white space would accept
    // a tab before the 2; the expected "\\x092" is the escaped tab followed by that digit. A port
    // starts at 1, an ID at 0. In "::loghost" the port is the empty text between the two colons.
    const Case cases[] = {
        {{"-DEVICE_PID", "2", "-SILENT"}, {"-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2)."}},
        {{"-DEVICE_PID=", "2"}, {"-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2)."}},
        {{"-DEVICE_PID:2"}, {"-DEVICE_PID= needs \"=\" and its value in the same word (-DEVICE_PID=2)."}},
        // The next word is an option: no value was meant for it.
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH", "-SILENT"},
         {image + "-ABSOLUTE_FIRMWARE_FILE_PATH= needs \"=\" and its value in the same word "
                  "(-ABSOLUTE_FIRMWARE_FILE_PATH=PATH), so it names no file (no other image is sent in its place)"}},
        {{"-FIRMWARE_IMAGE_NAME", "=x.bin"},
         {image + "-FIRMWARE_IMAGE_NAME= needs \"=\" and its value in the same word (-FIRMWARE_IMAGE_NAME=x.bin), so "
                  "it names no file (no other image is sent in its place)"}},
        {{"-DEBUG_CONSOLE 5000"},
         {"-DEBUG_CONSOLE: needs \":\" and its value in the same word (-DEBUG_CONSOLE:5000)."}},
        // Without a value and nothing after it: not used, no fault.
        {{"-DEVICE_PID=", "-SILENT"}, {}},
        // Twice: the same value is one value; different ones are said once.
        {{"-DEVICE_PID=1", "-DEVICE_PID=1"}, {}},
        {{"-DEVICE_PID=1", "-device_pid=2", "-DEVICE_PID=3"},
         {"-DEVICE_PID= is given twice with different values (\"1\", then \"2\")."}},
        {{"-DEVICE_PID=", "-DEVICE_PID=5"}, {"-DEVICE_PID= is given twice with different values (\"\", then \"5\")."}},
        // A name, not a path: it would reach outside the program's folder.
        {{"-FIRMWARE_IMAGE_NAME=../../q.bin"},
         {image +
          "-FIRMWARE_IMAGE_NAME= takes the name of a file in the program's folder, not a path "
          "(\"../../q.bin\"), so it names no file (a file elsewhere is named by -ABSOLUTE_FIRMWARE_FILE_PATH=)"}},
        {{"-FIRMWARE_IMAGE_NAME=.."},
         {image + "-FIRMWARE_IMAGE_NAME= takes the name of a file in the program's folder, not a path (\"..\"), so "
                  "it names no file (a file elsewhere is named by -ABSOLUTE_FIRMWARE_FILE_PATH=)"}},
        {{"-FIRMWARE_IMAGE_NAME=..fw.bin"}, {}},
        {{"-FIRMWARE_IMAGE_NAME=a.bin", "-FIRMWARE_IMAGE_NAME=b.bin"},
         {image + "-FIRMWARE_IMAGE_NAME= is given twice with different values, so it names no one file (no image is "
                  "sent)"}},
        // Numbers: whole, decimal, within the range.
        {{"-DEVICE_PID=65535", "-DEVICE_VID=0", "-DEVICE_BOOTLOADER_PID=007"}, {}},
        {{"-DEVICE_PID=65536"}, {"The value \"65536\" of -DEVICE_PID= is not a whole decimal number from 0 to 65535."}},
        {{"-DEVICE_VID=4294967297"},
         {"The value \"4294967297\" of -DEVICE_VID= is not a whole decimal number from 0 to 65535."}},
        {{"-DEVICE_BOOTLOADER_PID=0x10"},
         {"The value \"0x10\" of -DEVICE_BOOTLOADER_PID= is not a whole decimal number from 0 to 65535."}},
        {{"-DEVICE_PID=\t2"}, {"The value \"\\x092\" of -DEVICE_PID= is not a whole decimal number from 0 to 65535."}},
        {{"-DEBUG_CONSOLE:0"}, {"The port \"0\" of -DEBUG_CONSOLE: is not a whole decimal number from 1 to 65535."}},
        {{"-DEBUG_CONSOLE::loghost"},
         {"The port \"\" of -DEBUG_CONSOLE: is not a whole decimal number from 1 to 65535."}},
        {{"-DEBUG_CONSOLE:12ab"},
         {"The port \"12ab\" of -DEBUG_CONSOLE: is not a whole decimal number from 1 to 65535."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const CommandLine options = Read(c.arguments);
        EXPECT_EQ(FaultLines(options), c.faults);
        // Not a matter of an unknown option: no listing.
        EXPECT_EQ(options.DescribeFaults().find("The updater's options"), std::string::npos);
    }
}

TEST(UpdaterOptions, AnOptionsValueIsTheFirstArgumentsRestAndANumberIsReadOnlyWithinItsRange)
{
    // The quotes around the image name are dropped from the value. Leading zeros do not make a
    // number octal: 00042 is 42, not 34.
    const CommandLine options = Read({"-FIRMWARE_IMAGE_NAME=\"a b.bin\"", "-device_pid=00042",
                                      "-DEVICE_VID=", "-DEVICE_BOOTLOADER_PID=70000", "-SILENT"});
    EXPECT_TRUE(options.Has(UpdaterOptions::Id::kFirmwareImageName));
    EXPECT_EQ(options.GetValue(UpdaterOptions::Id::kFirmwareImageName), "a b.bin");
    EXPECT_EQ(options.GetNumber(UpdaterOptions::Id::kDevicePid), 42u);
    // An option with nothing after its "=" counts as not given for Has, and IsGivenEmpty tells it
    // apart from one that is absent.
    EXPECT_FALSE(options.Has(UpdaterOptions::Id::kDeviceVid));
    EXPECT_TRUE(options.IsGivenEmpty(UpdaterOptions::Id::kDeviceVid));
    // 70000 is above 65535, so there is no number at all rather than one cut to 16 bits, which
    // would be 4464.
    EXPECT_EQ(options.GetNumber(UpdaterOptions::Id::kDeviceBootloaderPid), std::nullopt);
    EXPECT_TRUE(options.Has(UpdaterOptions::Id::kSilent));
    // -SILENT is also the beginning of this longer option's name, so a match by prefix would
    // wrongly report both.
    EXPECT_FALSE(options.Has(UpdaterOptions::Id::kSilentIfUpdateNotNeeded));
    // The program is never an option.
    EXPECT_FALSE(CommandLine(std::vector<std::string>{"-SILENT"}).Has(UpdaterOptions::Id::kSilent));
}

TEST(UpdaterOptions, TheDebugOutputIsTheUdpLogWhenAPortIsGivenElseTheConsole)
{
    struct Case {
        std::vector<std::string> arguments;
        bool console;
        // -1 means that no UDP log was asked for; it lies outside the valid ports.
        std::int32_t port;
        const char* host;
    };
    // The host is all that follows the second colon, so "5000:a:b" gives port 5000 and host "a:b",
    // and "50:" gives an empty host. The option's name matches in any case, but the host keeps the
    // case it was typed in.
    const Case cases[] = {
        {{}, false, -1, ""},
        {{"-SILENT"}, false, -1, ""},
        {{"-debug_console"}, true, -1, ""},
        {{"-DEBUG_CONSOLE:5000"}, false, 5000, ""},
        {{"-DEBUG_CONSOLE:5000:loghost", "-SILENT"}, false, 5000, "loghost"},
        {{"-Debug_Console:5564:LogHost"}, false, 5564, "LogHost"},
        {{"-DEBUG_CONSOLE:50:"}, false, 50, ""},
        {{"-DEBUG_CONSOLE:7"}, false, 7, ""},
        {{"-DEBUG_CONSOLE:5000:a:b"}, false, 5000, "a:b"},
        // Both: the log, and the console asked for too.
        {{"-DEBUG_CONSOLE:6000", "-DEBUG_CONSOLE"}, true, 6000, ""},
        // Only an argument that begins with the option counts.
        {{"-ABSOLUTE_FIRMWARE_FILE_PATH=/x/-DEBUG_CONSOLE:5000.bin"}, false, -1, ""},
    };
    for (const Case& c : cases) {
        // The first row has no arguments, and front() on an empty vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
        const CommandLine options = Read(c.arguments);
        EXPECT_TRUE(options.GetFaults().empty());
        const ZEK::DebugOutputRequest request = options.GetDebugOutputRequest();
        EXPECT_EQ(request.console, c.console);
        EXPECT_EQ(request.udpPort, c.port);
        EXPECT_EQ(request.udpHost, c.host);
    }
}

// The manual page names the table's options in the table's order, each with
// its value's name as the listing gives it.
TEST(UpdaterOptions, TheManualPageListsTheTablesOptions)
{
    std::ifstream page(ZEK_UPDATER_MANUAL_PAGE);
    ASSERT_TRUE(page) << ZEK_UPDATER_MANUAL_PAGE;
    std::vector<std::string> listed;
    std::string line;
    bool inOptions = false;
    bool tag = false;
    while (std::getline(page, line)) {
        if (line.starts_with(".SH ")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions) {
            continue;
        }
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) {
            continue;
        }
        // Clearing the flag here means that just the line right after .TP is read as an option;
        // the description lines below it are skipped.
        tag = false;
        // ".B \-NAME" or ".BI \-NAME= VALUE": the words after the macro.
        std::istringstream words(line.substr(line.find(' ') + 1));
        // Joining the words without spaces turns "\-NAME= VALUE" into "\-NAME=VALUE", the form
        // that name and placeholder make together in the table. If the tag line has no space, find
        // gives npos, and adding 1 wraps to 0, so the whole line is taken.
        std::string form;
        for (std::string word; words >> word;) {
            form += word;
        }
        // Each pass removes one backslash and keeps its dash, so "\-NAME" becomes "-NAME" and the
        // loop ends when no such pair is left.
        for (std::size_t at; (at = form.find("\\-")) != std::string::npos;) {
            form.erase(at, 1);
        }
        listed.push_back(form);
    }
    std::vector<std::string> table;
    for (const UpdaterOptions::Option& option : UpdaterOptions::GetOptions()) {
        table.push_back(std::string(option.name) + std::string(option.placeholder));
    }
    EXPECT_EQ(listed, table);
}

// The program holds its last line back until it ends: lines written after
// the outcome was recorded, on any thread, come before it; a later outcome
// takes the place of an earlier one.
void RunThatHoldsItsLastLine()
{
    RunEnd::HoldLastLine();
    RunEnd::Set(RunOutcome::kUpdateNotMade, "an outcome overtaken");
    RunEnd::Set(RunOutcome::kUpdateMade, "the outcome");
    std::fprintf(stderr, "a line about the surroundings\n");
    // join() makes sure that the thread's line is written before Finish runs, which fixes the
    // order of the lines the test expects.
    std::thread([] { std::fprintf(stderr, "a line of another thread\n"); }).join();
    std::exit(RunEnd::Finish());
}

// There is no exit call here: EndNowBySignal has to end the process itself, after writing the held
// outcome and then its own line. The expected code 130 is 128 plus signal number 2, and it
// replaces the 0 that the recorded outcome would give.
void RunEndedBySignal()
{
    RunEnd::HoldLastLine();
    RunEnd::Set(RunOutcome::kUpdateMade, "the outcome");
    RunEnd::EndNowBySignal(2, "the signal's line");
}

TEST(RunOutcome, TheLastLineIsWrittenLastAndTheExitCodeIsTheOutcomes)
{
    // In this style the child process starts the test program afresh and runs up to the
    // EXPECT_EXIT statement, instead of going on from a bare fork. The patterns below are anchored
    // at both ends, so an extra line, such as the overtaken outcome, would fail the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunThatHoldsItsLastLine(), ::testing::ExitedWithCode(0),
                "^a line about the surroundings\na line of another thread\nthe outcome\n$");
    EXPECT_EXIT(RunEndedBySignal(), ::testing::ExitedWithCode(130), "^the outcome\nthe signal's line\n$");
}

} // namespace
