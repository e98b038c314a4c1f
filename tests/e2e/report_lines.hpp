#pragma once
// Texts the end-to-end cases are built from: the console's two prompts as the
// console shows them, the report's fixed first two lines, and scenarios whose
// whole result line is known (the model values agree with the model's own
// worked examples to the four decimals printed).

#include <string>

#include "tests/support/run_orvika.hpp"

namespace orvika::test {

inline const std::string first_prompt = "Give Input File Name (q to quit): ";
inline const std::string second_prompt = "Give Output File Name: ";

// The console for n scenario/report pairs and then the reply q: each prompt
// after the first is preceded by the line end pending from the one before, and
// the run's end writes the last pending line end.
inline std::string dialogue(int pairs) {
    std::string out = first_prompt;
    for (int i = 0; i < pairs; ++i) {
        out += "\n" + second_prompt + "\n" + first_prompt;
    }
    return out + "\n";
}

inline const std::string title_and_heading =
    "Veltran and Osterby, 2008\r\n"
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP PSA_Ref     "
    "PSA     NL0     Tau Sigma_N0 Total_Sigma\r\n";

inline const std::string scenario_heading = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n";

// Records in file order: PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x.
inline const std::string base_record = "0.01 7 0 0 2 90 760 0 40 10 8 5\n";
inline const std::string base_line =
    "  0.010 7.00   10.00    8.00    5.00  760.0  0.0   40.0  0.0  0.0  2.0  90.00"
    "  0.2460  0.2912 -0.0056  0.2637  0.4495  0.5204\r\n";

inline const std::string code1_record = "-1 7 0 0 2 90 760 0 40 10 8 5\n";
inline const std::string code1_line =
    " -1.000 7.00   10.00    8.00    5.00  760.0  0.0   40.0  0.0  0.0  2.0  90.00"
    "  0.2460  0.2912 -0.0056  0.2637  0.4495  0.5204\r\n";

inline const std::string code2_record = "-2 7 0 0 2 90 760 0 40 10 8 5\n";
inline const std::string code2_line =
    " -2.000 7.00   10.00    8.00    5.00  760.0  0.0   40.0  0.0  0.0  2.0  90.00"
    " 15.5647 21.3079 -0.0017  0.2381  0.4629  0.5204\r\n";

inline const std::string ten_second_record = "10 7 0 0 2 90 760 0 40 10 8 5\n";
inline const std::string ten_second_line =
    " 10.000 7.00   10.00    8.00    5.00  760.0  0.0   40.0  0.0  0.0  2.0  90.00"
    "  0.0040  0.0054  0.0000  0.5542  0.5493  0.7803\r\n";

// Every input distinct where it can be, so a value sent to the wrong argument
// or column shows.
inline const std::string worked_record = "0.2 6.5 1 0 3 45 400 1 800 20 15 10\n";
inline const std::string worked_line =
    "  0.200 6.50   20.00   15.00   10.00  400.0  1.0  800.0  1.0  0.0  3.0  45.00"
    "  0.3111  0.5862 -0.1243  0.3207  0.5170  0.5884\r\n";

// A result line whose first 77 columns (the scenario) are known and whose six
// model values are any text of their 48 columns.
inline std::string result_pattern(const std::string& scenario_columns) {
    return literal(scenario_columns) + "[^\r\n]{48}\r\n";
}

}  // namespace orvika::test
