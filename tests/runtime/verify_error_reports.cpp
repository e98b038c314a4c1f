// Each run-time error condition gives its exact report text and exit status,
// and report_error really ends the process with that status.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>

#include "runtime/error_report.hpp"
#include "core/error_text.hpp"
#include <orvika/unit.hpp>

namespace orvika {
namespace {

// The units as a report carries them.
constexpr std::int32_t scenario_unit = unit_number(Unit::scenario_file);
// The expected texts below spell these numbers out as digits: this one is the 5 in "unit= 5",
// scenario_unit the 2 and report_unit the 9. Renumbering a Unit therefore fails the table until
// its strings follow.
constexpr std::int32_t input_unit = unit_number(Unit::standard_input);
constexpr std::int32_t report_unit = unit_number(Unit::report_file);

// Its text is the closing line of each report that uses it. The table's rows copy it while they
// are initialised, so it has to stay defined above them.
const Place driver_place{"In the driver, reading a scenario record"};

struct ReportCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    ErrorCode code;
    ErrorDetail detail;
    Place place;
    // The whole report, final newline included. The death test also takes its pattern from here,
    // so the text must begin with a plain word.
    const char* expected;
    int status;
};

// The detail's position counts from 0: 5 in "1 0.2X 3" gives "Position 6" and five blanks before
// the marker. A record in the detail is not always printed: the rows for complex numbers and
// repeat counts echo it, those for out_of_range and text_for_number do not.
const ReportCase report_cases[] = {
    {"end_of_file", ErrorCode::end_of_file, {.channel = scenario_unit}, driver_place,
     "End of file during read, unit= 2\nIn the driver, reading a scenario record\n", 12},
    {"end_of_console", ErrorCode::end_of_file, {.channel = input_unit}, {"In the driver, reading a reply"},
     "End of file during read, unit= 5\nIn the driver, reading a reply\n", 12},
    {"permission", ErrorCode::permission_denied, {.channel = report_unit, .text = "write"}, driver_place,
     "Permission to write denied, unit= 9\nIn the driver, reading a scenario record\n", 12},
    // strerror's text is lower-cased, the operation's name stays as it is.
    {"system", ErrorCode::system_error, {.channel = report_unit, .text = "fTruncate", .sys_errno = ENOSPC},
     driver_place,
     "System error: no space left on device (fTruncate, errno 28), unit= 9\n"
     "In the driver, reading a scenario record\n",
     12},
    {"directory", ErrorCode::directory_transfer, {.channel = report_unit}, driver_place,
     "Cannot read or write a directory, unit= 9\nIn the driver, reading a scenario record\n", 8},
    {"invalid_name", ErrorCode::invalid_file_name, {.channel = report_unit}, driver_place,
     "Invalid file name for binding, unit= 9\nIn the driver, reading a scenario record\n", 8},
    // The character appears as it is, upper case included; the marker stands
    // under it (position counted from 1 in the position line).
    {"decimal_character", ErrorCode::invalid_decimal_character,
     {.channel = scenario_unit, .character = 'X', .record = "1 0.2X 3", .position = 5}, driver_place,
     "Invalid decimal character X, unit= 2\nPosition 6 in the record:\n1 0.2X 3\n     ?\n"
     "In the driver, reading a scenario record\n",
     4},
    {"decimal_character_first", ErrorCode::invalid_decimal_character,
     {.channel = scenario_unit, .character = 'x', .record = "x", .position = 0}, driver_place,
     "Invalid decimal character x, unit= 2\nPosition 1 in the record:\nx\n?\n"
     "In the driver, reading a scenario record\n",
     4},
    {"out_of_range", ErrorCode::value_out_of_range, {.channel = scenario_unit, .text = "1e50", .record = "1e50"},
     driver_place, "Value (1e50) out of range, unit= 2\nIn the driver, reading a scenario record\n", 8},
    {"text_for_number", ErrorCode::text_for_number, {.channel = scenario_unit, .record = "'a'"}, driver_place,
     "Number expected but text given, unit= 2\nIn the driver, reading a scenario record\n", 4},
    {"complex", ErrorCode::invalid_complex_number, {.channel = scenario_unit, .record = "1 (2,3) 4"}, driver_place,
     "Invalid complex number, unit= 2\n1 (2,3) 4\nIn the driver, reading a scenario record\n", 8},
    {"repeat", ErrorCode::invalid_repeat_count, {.channel = scenario_unit, .record = "0*5 1"}, driver_place,
     "Invalid repeat count, unit= 2\n0*5 1\nIn the driver, reading a scenario record\n", 8},
    // Inside the model a second line names the driver's call.
    {"cosh", ErrorCode::cosh_range, {.value = -96.0},
     {"In the model routine, the attenuation term", "Called from the driver, evaluating the model"},
     "Argument of cosh out of range: -96.000000 (limit 89.415)\n"
     "In the model routine, the attenuation term\nCalled from the driver, evaluating the model\n",
     8},
};

class ErrorReport : public ::testing::TestWithParam<ReportCase> {};

// Builds the text and looks up the status without ending the process, so a mismatch shows the full
// strings.
TEST_P(ErrorReport, TextAndStatus) {
    const ReportCase& c = GetParam();
    EXPECT_EQ(error_report_text(c.code, c.detail, c.place), c.expected);
    EXPECT_EQ(error_exit_status(c.code), c.status);
}

TEST_P(ErrorReport, EndsTheProcessWithItsStatusAndReport) {
    const ReportCase& c = GetParam();
    // The death test's regex would need escaping; the exact text is checked
    // above, here the message line's start suffices.
    std::string first_word(c.expected, std::string(c.expected).find_first_of(" :"));
    // The statement runs in a child process, and a report_error that returned would fail the test.
    // The pattern may match anywhere in the child's standard error; for "Value (1e50) out of
    // range" it is just "Value", which keeps the parentheses out of the regex.
    EXPECT_EXIT(report_error(c.code, c.detail, c.place), ::testing::ExitedWithCode(c.status), first_word);
}

// A new row in the table gets both tests from here, under names ending in its own, such as
// "TextAndStatus/cosh".
INSTANTIATE_TEST_SUITE_P(EveryCondition, ErrorReport, ::testing::ValuesIn(report_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(EndRun, NormalEndIsSilentWithStatusZero) {
    // The anchors matter: an empty pattern would accept any output, while "^$" demands that
    // nothing was written to standard error.
    EXPECT_EXIT(end_run(), ::testing::ExitedWithCode(0), "^$");
}

TEST(EndRun, RejectedFileEndsWithStatusOne) {
    // Status 1 stays apart from the 4, 8 and 12 of the reported errors, and this end too must
    // print nothing.
    EXPECT_EXIT(end_run_rejected(), ::testing::ExitedWithCode(1), "^$");
}

TEST(ReportError, StatusStaysWhenStandardErrorIsClosed) {
    // The close happens in the child only, so the test's own standard error survives. The report
    // then has nowhere to go, hence the empty pattern; what counts is the 8 that the table also
    // gives for invalid_file_name.
    EXPECT_EXIT(
        {
            ::close(STDERR_FILENO);
            report_error(ErrorCode::invalid_file_name, {.channel = report_unit}, driver_place);
        },
        ::testing::ExitedWithCode(8), "");
}

}  // namespace
}  // namespace orvika
