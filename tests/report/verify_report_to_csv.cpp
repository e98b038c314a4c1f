// Report text in, exact CSV out: fields are cut at their columns (not at
// blanks), keep the digits the report shows, and Inf, NaN and asterisk fields
// turn into cells a CSV reader understands without losing track of any.

#include <gtest/gtest.h>

#include "report/csv_writer.hpp"
#include "report/report_reader.hpp"
#include "tests/report/report_fixture.hpp"

namespace {

using namespace orvika::report;
using namespace orvika::test;

// Sends report text built from fixture helpers through read_report and write_csv, and compares the
// CSV with the expected bytes. cases() holds the table of reports and rows, and
// ExactCsvForEachFixture runs each entry through both steps. The other two tests stop after
// read_report and look at the Report itself: its line and report numbers, the field values and the
// field kinds. This header goes in front of each case's rows, so a report without result lines
// must still give the header alone. Its 18 names set the order of the cells in each row.
const std::string header =
    "PERIOD,M,R_Rup,R_JB,R_x,V_S30,F_VS,Z1,F_RV,F_NM,Z_TOR,DIP,PSA_Ref,PSA,NL0,Tau,Sigma_N0,"
    "Total_Sigma\n";

struct CsvCase {
    const char* name;
    std::string report;
    std::string csv;  // after the header row
    // Counts fields, not lines: five asterisk fields on one line and one on another give 6.
    std::size_t asterisk_fields;
    // Holds each affected line once, however many of its fields are asterisks, numbered from 1
    // through the whole text with heading lines included. The 6 fields of the asterisk case
    // therefore give just {3, 5}.
    std::vector<std::size_t> asterisk_lines;
};

std::vector<CsvCase> cases() {
    return {
        {"worked example lines",
         report_text({std::string(worked_line_1), std::string(worked_line_2)}),
         "0.200,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.1235,0.0988,-0.0321,"
         "0.3456,0.5000,0.6123\n"
         "-1.000,7.25,105.30,100.00,-100.00,270.0,1.0,327.0,0.0,1.0,0.0,90.00,12.5000,,0.0000,"
         "0.0150,0.5500,0.6264\n",
         1,
         {4}},
        {"one spectrum of three periods",
         report_text({spectrum_line("0.010", "0.2687", "0.2986"),
                      spectrum_line("1.000", "0.0500", "0.0612"),
                      spectrum_line("10.000", "0.0021", "0.0030")}),
         "0.010,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.2687,0.2986,-0.0321,"
         "0.3456,0.5000,0.6000\n"
         "1.000,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.0500,0.0612,-0.0321,"
         "0.3456,0.5000,0.6000\n"
         "10.000,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.0021,0.0030,-0.0321,"
         "0.3456,0.5000,0.6000\n",
         0,
         {}},
        {"full-width fields touching their neighbours",
         report_text({result_line({"10.000", "10.00", "99999.99", "-9999.99", "12345.67", "99999.9",
                                   "999.9", "99999.9", "999.9", "-99.9", "999.9", "9999.99",
                                   "100.0000", "123.4567", "-99.9999", "999.9999", "0.0000",
                                   "1.0000"})}),
         "10.000,10.00,99999.99,-9999.99,12345.67,99999.9,999.9,99999.9,999.9,-99.9,999.9,9999.99,"
         "100.0000,123.4567,-99.9999,999.9999,0.0000,1.0000\n",
         0,
         {}},
        {"Inf, -Inf, NaN and -NaN at the left of their fields",
         report_text({spectrum_line("0.200", "-Inf", "Inf", "NaN"),
                      result_line({"NaN", "6.50", "20.00", "18.50", "18.50", "760.0", "0.0", "40.5",
                                   "1.0", "0.0", "3.0", "45.00", "0.1235", "0.0988", "-NaN", "-Inf",
                                   "0.5000", "0.6123"})}),
         "0.200,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,-inf,inf,-0.0321,0.3456,"
         "0.5000,nan\n"
         "nan,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.1235,0.0988,-nan,-inf,"
         "0.5000,0.6123\n",
         0,
         {}},
        {"asterisk fields anywhere become empty cells, counted",
         report_text({result_line({"0.200", "*", "*", "18.50", "18.50", "760.0", "0.0", "*", "1.0",
                                   "0.0", "3.0", "45.00", "*", "*", "-0.0321", "0.3456", "0.5000",
                                   "0.6123"}),
                      spectrum_line("0.300", "0.1000", "0.1100"),
                      spectrum_line("0.400", "*", "0.1100")}),
         "0.200,,,18.50,18.50,760.0,0.0,,1.0,0.0,3.0,45.00,,,-0.0321,0.3456,0.5000,0.6123\n"
         "0.300,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.1000,0.1100,-0.0321,"
         "0.3456,0.5000,0.6000\n"
         "0.400,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,,0.1100,-0.0321,0.3456,"
         "0.5000,0.6000\n",
         6,
         {3, 5}},
        {"several reports in one file, one of them empty",
         report_text({spectrum_line("0.010", "0.2687", "0.2986")}) + report_start() +
             report_text({std::string(worked_line_2)}),
         "0.010,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.2687,0.2986,-0.0321,"
         "0.3456,0.5000,0.6000\n"
         "-1.000,7.25,105.30,100.00,-100.00,270.0,1.0,327.0,0.0,1.0,0.0,90.00,12.5000,,0.0000,"
         "0.0150,0.5500,0.6264\n",
         1,
         {8}},
        {"a report without result lines", report_start(), "", 0, {}},
    };
}

TEST(ReportToCsv, ExactCsvForEachFixture) {
    // The vector that cases() returns lives until the loop ends, so the reference stays valid in
    // each round.
    for (const CsvCase& c : cases()) {
        SCOPED_TRACE(c.name);
        CsvText csv = write_csv(read_report(c.report));
        // The whole text is compared at once, so an extra row, a lost digit or a missing last line
        // end fails the case.
        EXPECT_EQ(csv.text, header + c.csv);
        EXPECT_EQ(csv.asterisk_fields, c.asterisk_fields);
        EXPECT_EQ(csv.asterisk_lines, c.asterisk_lines);
    }
}

TEST(ReportToCsv, CountsReportsAndNumbersLinesAcrossThem) {
    Report report = read_report(report_text({spectrum_line("0.010", "0.2687", "0.2986")}) +
                                report_start() + report_text({spectrum_line("0.020", "1.0000", "2.0000")}));
    EXPECT_EQ(report.report_count, 3u);
    // Stops the test here if the count is wrong, as the checks below index both lines.
    ASSERT_EQ(report.lines.size(), 2u);
    EXPECT_EQ(report.lines[0].line_number, 3u);
    EXPECT_EQ(report.lines[0].report_number, 1u);
    EXPECT_EQ(report.lines[1].line_number, 8u);
    EXPECT_EQ(report.lines[1].report_number, 3u);
}

TEST(ReportToCsv, ValuesAreReadFromTheShownDigits) {
    Report report = read_report(report_text({std::string(worked_line_2)}));
    // Refers into report, which has to outlive it; at(0) throws rather than reading past the end
    // if no line was found.
    const auto& f = report.lines.at(0).fields;
    EXPECT_EQ(f[col_period].value, -1.0);
    EXPECT_EQ(f[col_r_x].value, -100.0);
    EXPECT_EQ(f[col_z1].value, 327.0);
    // An asterisk field is told by its kind alone; nothing is asked of its value.
    EXPECT_EQ(f[col_psa].kind, FieldKind::asterisks);
    // An exact comparison of doubles: the reader must give the same double as the compiler makes
    // of 0.6264, with no rounding error added on the way.
    EXPECT_EQ(f[col_total_sigma].value, 0.6264);
}

}  // namespace
