// The console dialogue through the real binary: when the reply ends the run,
// when it is a file name, and what the console shows byte for byte.

#include <gtest/gtest.h>

#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

const std::string scenarios = scenario_heading + base_record;
const std::string report = title_and_heading + base_line;

TEST(ConsoleDialogue, Cases) {
    const Case cases[] = {
        {"q ends the run at once", {}, "q\n", first_prompt + "\n", "", 0, {}},
        {"q with blanks ends the run", {}, "q      \n", first_prompt + "\n", "", 0, {}},
        {"q with a carriage return ends the run", {}, "q\r\n", first_prompt + "\n", "", 0, {}},
        {"characters after the 80th are not compared",
         {},
         "q" + std::string(79, ' ') + "xyz\n",
         first_prompt + "\n",
         "",
         0,
         {}},
        {"upper-case Q is a file name",
         {{"Q", scenarios}},
         "Q\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("Q", scenarios), exact("out", report)}},
        {"a leading blank makes q a file name",
         {{" q", scenarios}},
         " q\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact(" q", scenarios), exact("out", report)}},
        {"q then other characters within 80 is a file name",
         {{"q.txt", scenarios}},
         "q.txt\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("q.txt", scenarios), exact("out", report)}},
        {"q to the second prompt names the report",
         {{"data.txt", scenarios}},
         "data.txt\nq\nq\n",
         dialogue(1),
         "",
         0,
         {exact("data.txt", scenarios), exact("q", report)}},
        {"several scenario files in one run",
         {{"a.txt", scenario_heading + base_record}, {"b.txt", scenario_heading + worked_record}},
         "a.txt\na.rep\nb.txt\nb.rep\nq\n",
         dialogue(2),
         "",
         0,
         {exact("a.txt", scenario_heading + base_record),
          exact("b.txt", scenario_heading + worked_record),
          exact("a.rep", title_and_heading + base_line),
          exact("b.rep", title_and_heading + worked_line)}},
        {"the same report name again appends a second report",
         {{"a.txt", scenario_heading + base_record}, {"b.txt", scenario_heading + worked_record}},
         "a.txt\nout\nb.txt\nout\nq\n",
         dialogue(2),
         "",
         0,
         {exact("a.txt", scenario_heading + base_record),
          exact("b.txt", scenario_heading + worked_record),
          exact("out", title_and_heading + base_line + title_and_heading + worked_line)}},
        // Bound again after another report, the first file starts over from
        // its first byte: it was closed when the second name was given.
        {"another report name closes the first",
         {{"a.txt", scenario_heading + base_record},
          {"b.txt", scenario_heading + worked_record},
          {"c.txt", scenario_heading + code2_record}},
         "a.txt\none\nb.txt\ntwo\nc.txt\none\nq\n",
         dialogue(3),
         "",
         0,
         {exact("a.txt", scenario_heading + base_record),
          exact("b.txt", scenario_heading + worked_record),
          exact("c.txt", scenario_heading + code2_record),
          exact("one", title_and_heading + code2_line),
          exact("two", title_and_heading + worked_line)}},
        {"a file of only its first line gives title and heading and asks again",
         {{"data.txt", scenario_heading}},
         "data.txt\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("data.txt", scenario_heading), exact("out", title_and_heading)}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// Everything the console shows in a session of two file pairs and a rejected
// record: no prompt keeps its leading blank, every line end is written just
// before the next line, and the run's end writes the last one.
TEST(ConsoleDialogue, ExactBytesOfAWholeSession) {
    check_case({"whole session",
                {{"a.txt", scenario_heading + base_record},
                 {"b.txt", scenario_heading + "0.01 7 0 0 2 90 760 0 40 10 12 5\n"}},
                "a.txt\nout\nb.txt\nout\n",
                "Give Input File Name (q to quit): \n"
                "Give Output File Name: \n"
                "Give Input File Name (q to quit): \n"
                "Give Output File Name: \n"
                "R_JB can not be greater than R_Rup\n",
                "",
                1,
                {exact("a.txt", scenario_heading + base_record),
                 exact("b.txt", scenario_heading + "0.01 7 0 0 2 90 760 0 40 10 12 5\n"),
                 exact("out", title_and_heading + base_line + title_and_heading)}});
}

}  // namespace
}  // namespace orvika::test
