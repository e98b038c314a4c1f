// What becomes of each record: the period range and look-up, the three checks
// and their order, the Z1 default, and how the records are taken from the
// file. A rejected file ends the run with status 1 and nothing on standard
// error; the lines written before it stay in the report.

#include <gtest/gtest.h>

#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

// One scenario file "in" and the report "out"; the run is expected to end
// with the reply q after the file (accepted) or at a check (rejected).
Case accepted(std::string name, const std::string& records, const std::string& report) {
    const std::string scenarios = scenario_heading + records;
    return {std::move(name), {{"in", scenarios}}, "in\nout\nq\n", dialogue(1), "", 0,
            {exact("in", scenarios), exact("out", report)}};
}

Case accepted_matching(std::string name, const std::string& records, const std::string& pattern) {
    const std::string scenarios = scenario_heading + records;
    return {std::move(name), {{"in", scenarios}}, "in\nout\nq\n", dialogue(1), "", 0,
            {exact("in", scenarios), matching("out", pattern)}};
}

Case rejected(std::string name, const std::string& records, const std::string& message,
              const std::string& report) {
    const std::string scenarios = scenario_heading + records;
    return {std::move(name),
            {{"in", scenarios}},
            "in\nout\nq\n",
            first_prompt + "\n" + second_prompt + "\n" + message + "\n",
            "",
            1,
            {exact("in", scenarios), exact("out", report)}};
}

const std::string fault_message = "F_RV and F_NM can not be 1 at the same time";
const std::string rjb_message = "R_JB can not be greater than R_Rup";
const std::string rrup_message = "R_Rup can not be less than Z_TOR";

TEST(PeriodRangeRun, BoundsPassAndOutsideReturnsToThePromptSilently) {
    const Case cases[] = {
        accepted("the codes -1 and -2 and the 10 s row", code1_record + code2_record + ten_second_record,
                 title_and_heading + code1_line + code2_line + ten_second_line),
        accepted("12 stops the file: the record after it is never read",
                 base_record + "12 7 0 0 2 90 760 0 40 10 8 5\n" + worked_record,
                 title_and_heading + base_line),
        accepted("0.2, 12.0 and 1.0 give one line",
                 worked_record + "12.0 6.5 1 0 3 45 400 1 800 20 15 10\n" +
                     "1.0 6.5 1 0 3 45 400 1 800 20 15 10\n",
                 title_and_heading + worked_line),
        accepted("just below -2 returns too", "-2.0001 7 0 0 2 90 760 0 40 10 8 5\n" + base_record,
                 title_and_heading),
        // Checked before the look-up and the checks: this record would fail all three.
        accepted("outside the range wins over every check", "11 7 1 1 30 90 760 0 40 10 20 5\n",
                 title_and_heading),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(PeriodLookupRun, APeriodOffTheTableEndsTheRunWithItsMessage) {
    const Case cases[] = {
        rejected("0.015", base_record + "0.015 7 0 0 2 90 760 0 40 10 8 5\n" + worked_record,
                 "*  0.015-sec period is not in ORVIKA model.", title_and_heading + base_line),
        rejected("-1.5", "-1.5 7 0 0 2 90 760 0 40 10 8 5\n",
                 "* -1.500-sec period is not in ORVIKA model.", title_and_heading),
        rejected("0.0", "0 7 0 0 2 90 760 0 40 10 8 5\n",
                 "*  0.000-sec period is not in ORVIKA model.", title_and_heading),
        rejected("NaN passes the range test", "nan 7 0 0 2 90 760 0 40 10 8 5\n",
                 "* NaN   -sec period is not in ORVIKA model.", title_and_heading),
        // The look-up comes before the checks.
        rejected("before the checks", "0.011 7 1 1 30 90 760 0 40 10 20 5\n",
                 "*  0.011-sec period is not in ORVIKA model.", title_and_heading),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(ScenarioChecksRun, EachCheckEndsTheRunInOrderAndKeepsEarlierLines) {
    const Case cases[] = {
        rejected("both flags", base_record + "0.01 7 1 1 2 90 760 0 40 10 8 5\n" + worked_record,
                 fault_message, title_and_heading + base_line),
        rejected("flags 0.6 and 0.6", "0.01 7 0.6 0.6 2 90 760 0 40 10 8 5\n", fault_message,
                 title_and_heading),
        rejected("R_JB beyond R_Rup", "0.01 7 0 0 2 90 760 0 40 10 10.01 5\n", rjb_message,
                 title_and_heading),
        rejected("R_Rup below Z_TOR", "0.01 7 0 0 10.5 90 760 0 40 10 8 5\n", rrup_message,
                 title_and_heading),
        rejected("flags and R_JB fail: only the flags message",
                 "0.01 7 1 1 2 90 760 0 40 10 12 5\n", fault_message, title_and_heading),
        rejected("R_JB and R_Rup fail: only the R_JB message",
                 "0.01 7 0 0 30 90 760 0 40 10 12 5\n", rjb_message, title_and_heading),
        // The checks see Z1 as read, and a default Z1 changes none of them.
        rejected("a default Z1 does not save a failing record",
                 "0.01 7 0 0 2 90 760 0 -999 10 12 5\n", rjb_message, title_and_heading),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(ScenarioChecksRun, BoundaryValuesPass) {
    const std::string head = title_and_heading;
    const Case cases[] = {
        accepted_matching("flags 0.5 and 0.5", "0.01 7 0.5 0.5 2 90 760 0 40 10 8 5\n",
                          literal(head) + result_pattern("  0.010 7.00   10.00    8.00    5.00  "
                                                         "760.0  0.0   40.0  0.5  0.5  2.0  90.00")),
        accepted_matching("flags 1 and 0", "0.01 7 1 0 2 90 760 0 40 10 8 5\n",
                          literal(head) + result_pattern("  0.010 7.00   10.00    8.00    5.00  "
                                                         "760.0  0.0   40.0  1.0  0.0  2.0  90.00")),
        accepted_matching("R_JB equal to R_Rup, R_Rup equal to Z_TOR",
                          "0.01 7 0 0 10 90 760 0 40 10 10 5\n",
                          literal(head) + result_pattern("  0.010 7.00   10.00   10.00    5.00  "
                                                         "760.0  0.0   40.0  0.0  0.0 10.0  90.00")),
        accepted_matching("a NaN distance fails no check", "0.01 7 0 0 2 90 760 0 40 nan 8 5\n",
                          literal(head) + result_pattern("  0.010 7.00NaN         8.00    5.00  "
                                                         "760.0  0.0   40.0  0.0  0.0  2.0  90.00")),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// -999 or less asks for the default, which the report shows in place of the
// value read; anything above -999 goes to the model as read.
TEST(DefaultZ1Run, TheReportShowsTheDefault) {
    const std::string head = literal(title_and_heading);
    check_case(accepted_matching(
        "defaults for 760, 270 and 0 m/s, then -998.9 and 0 as read",
        "0.01 7 0 0 2 90 760 0 -999 10 8 5\n"
        "0.01 7 0 0 2 90 270 0 -999 10 8 5\n"
        "0.01 7 0 0 2 90 0 0 -1e4 10 8 5\n"
        "0.01 7 0 0 2 90 760 0 -998.9 10 8 5\n"
        "0.01 7 0 0 2 90 760 0 0 10 8 5\n",
        head +
            result_pattern("  0.010 7.00   10.00    8.00    5.00  760.0  0.0   23.5  0.0  0.0  2.0  90.00") +
            result_pattern("  0.010 7.00   10.00    8.00    5.00  270.0  0.0  327.0  0.0  0.0  2.0  90.00") +
            result_pattern("  0.010 7.00   10.00    8.00    5.00    0.0  0.0  337.2  0.0  0.0  2.0  90.00") +
            result_pattern("  0.010 7.00   10.00    8.00    5.00  760.0  0.0 -998.9  0.0  0.0  2.0  90.00") +
            result_pattern("  0.010 7.00   10.00    8.00    5.00  760.0  0.0    0.0  0.0  0.0  2.0  90.00")));
}

// The reader takes NaN as a number, and the program computes with it: a NaN
// Z1 is not the default, a NaN R_x is not refused. The records before them
// fill a chunk or more, so the batch of a chunk handles them too.
TEST(NanValuesRun, ComputedWithAsRead) {
    std::string records, report = title_and_heading;
    const std::string plain_line =
        "  0.200 6.50   20.00   18.00    1.00  760.0  0.0   23.5  1.0  0.0  3.0  45.00"
        "  0.2556  0.3152 -0.0113  0.3207  0.5350  0.6219\r\n";
    for (int i = 0; i < 3000; ++i) {
        records += "0.2 6.5 1 0 3 45 760 0 -999 20 18 1\n";
        report += plain_line;
    }
    records += "0.2 6.5 1 0 3 45 760 0 NaN 20 18 1\n0.2 6.5 1 0 3 45 760 0 -999 20 18 NaN\n";
    report += "  0.200 6.50   20.00   18.00    1.00  760.0  0.0NaN      1.0  0.0  3.0  45.00"
              "  0.2556  0.3149 -0.0113  0.3207  0.5350  0.6219\r\n";
    report += "  0.200 6.50   20.00   18.00NaN       760.0  0.0   23.5  1.0  0.0  3.0  45.00"
              "NaN     NaN     NaN       0.3207NaN     NaN     \r\n";
    check_case(accepted("NaN Z1 and R_x after 3000 records", records, report));
}

// The first line is dropped whatever it holds; a record may be spread over
// lines or use commas; a last record that the file cuts short is not
// evaluated and leaves the prompt to come again.
TEST(RecordReadingRun, HowRecordsAreTakenFromTheFile) {
    const Case cases[] = {
        {"a first line that looks like a record is lost",
         {{"in", base_record}},
         "in\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", base_record), exact("out", title_and_heading)}},
        accepted("commas, several lines and text after the twelfth value",
                 "0.2,6.5,1,0,3,45\n400 1\n800 20 15 10 junk\n" + base_record,
                 title_and_heading + worked_line + base_line),
        accepted("a short last record writes nothing", base_record + "0.2 6.5 1 0 3\n",
                 title_and_heading + base_line),
        // A slash or a null keeps the value the record before left: nothing is reset.
        accepted_matching(
            "a slash and a null keep the values of the record before",
            worked_record + "0.01 7 0 0 2 90 760 0 /\n" + "0.2,,1,0,3,45,400,1,800,20,15,10\n",
            literal(title_and_heading + worked_line) +
                result_pattern("  0.010 7.00   20.00   15.00   10.00  760.0  0.0  800.0  0.0  0.0  2.0  90.00") +
                result_pattern("  0.200 7.00   20.00   15.00   10.00  400.0  1.0  800.0  1.0  0.0  3.0  45.00")),
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

}  // namespace
}  // namespace orvika::test
