// A record's values stand in one order in the file, go to the model in
// another and to the report in a third. With every value distinct, a value
// sent to the wrong argument or column changes the line: the binary's line
// must equal the line made here from the model called in its own order.

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "driver/orvika_wex.hpp"
#include <orvika/memory_port.hpp>
#include "tests/support/run_orvika.hpp"
#include "textio/write_line.hpp"

namespace orvika::test {
namespace {

struct Values {
    std::int32_t PeriodIndex;
    float PERIOD, M, F_RV, F_NM, Z_TOR, DIP, V_S30, F_VS, Z1, R_Rup, R_JB, R_x, F_VS0;
};

std::string expected_line(const Values& v) {
    float PSA_Ref = 0, PSA = 0, NL0 = 0, Tau = 0, Sigma_N0 = 0, Total_Sigma = 0;
    orvika_wex(v.PeriodIndex, v.M, v.R_Rup, v.R_JB, v.R_x, v.V_S30, v.F_VS0, v.F_VS, v.Z1, v.DIP,
               v.Z_TOR, v.F_RV, v.F_NM, PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma);
    MemoryPort port("", 9);
    write_fixed_line(port, result_layout,
                     {v.PERIOD, v.M, v.R_Rup, v.R_JB, v.R_x, v.V_S30, v.F_VS, v.Z1, v.F_RV, v.F_NM,
                      v.Z_TOR, v.DIP, PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma},
                     Place{"test"});
    return port.output;
}

TEST(ValueOrders, FileModelAndReportOrdersAreEachKept) {
    // File order: PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x.
    const std::string records =
        "0.3 6.25 0.25 0.5 1.5 60 550 0.75 120 30 22 -12\n"
        "1.5 5.75 0 1 4 35 760 0 -999 45 38 17\n"
        "-2 7.5 1 0 0.5 80 300 1 60 12 3 8\n";
    const Values want[] = {
        {13, 0.3f, 6.25f, 0.25f, 0.5f, 1.5f, 60.0f, 550.0f, 0.75f, 120.0f, 30.0f, 22.0f, -12.0f, 0.0f},
        // Z1 as the default for 760 m/s; F_VS 0 sets F_VS0.
        {18, 1.5f, 5.75f, 0.0f, 1.0f, 4.0f, 35.0f, 760.0f, 0.0f, std::strtof("23.54487", nullptr), 45.0f,
         38.0f, 17.0f, 1.0f},
        {2, -2.0f, 7.5f, 1.0f, 0.0f, 0.5f, 80.0f, 300.0f, 1.0f, 60.0f, 12.0f, 3.0f, 8.0f, 0.0f},
    };
    std::string report = "Veltran and Osterby, 2008\r\n"
                         " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP "
                         "PSA_Ref     PSA     NL0     Tau Sigma_N0 Total_Sigma\r\n";
    for (const Values& v : want) {
        report += expected_line(v);
    }
    TempDir dir;
    write_file(dir.path / "in", "heading\n" + records);
    const RunOutput run = run_orvika(dir.path, "in\nout\nq\n");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path / "out"), report);
}

}  // namespace
}  // namespace orvika::test
