// Thousands of seeded mutations of one valid scenario file, each run through
// the real binary. Whatever the bytes, the program must end by itself, quickly,
// with one of its own exit statuses (never a signal, never the fault status
// 240), leave a report made only of whole lines, and report the records that
// lie wholly before the first changed byte exactly as for the unmutated file.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace {

using orvika::test::ChildResult;
using orvika::test::ChildSetup;

// One record per line, so a record lies before a byte when its line end does.
// Periods from both code rows and the table's ends, default and given Z1,
// hanging-wall and footwall sites, both velocity flags.
const std::string valid_file =
    "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n"
    "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n"
    "-1 7.25 0 1 0 90 270 1 -999 105.3 100 -100\n"
    "-2 5.5 0 0 2 60 400 1 120 30 25 -5\n"
    "0.01 7.0 1 0 1.5 30 1130 0 -999 12 8 10\n"
    "10 8.0 0 0 0 90 180 1 500 200 199 199\n"
    "0.075 6.0 0 1 5 50 560 0 -999 15 10 -10\n"
    "1 6.75 0.5 0.5 4 70 300 0 250 50 45 40\n"
    "3 7.5 1 0 0 20 250 1 -999 5 0 3\n"
    "0.3 5.0 0 0 10 80 900 0 30 10 0 0\n"
    "0.5 6.2 0 0 0 90 620 1 -998.9 80 80 80\n"
    "2 7.8 1 0 2 35 350 0 -999 25 2 24\n"
    "0.04 4.5 0 0 3 90 1500 1 5 3 0 -1\n";

// The console dialogue of every run: the file pair, then quit at the next
// first prompt (reached after the end of the file or an out-of-range period).
const std::string dialogue = "in.txt\nout.txt\nq\n";

const std::string title = "Veltran and Osterby, 2008";
const std::string heading =
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP PSA_Ref     PSA"
    "     NL0     Tau Sigma_N0 Total_Sigma";

// Splits a report into its lines; false when it is not made of whole lines
// ending in CR LF, or a line is not the title, the heading or a result line.
bool split_report(const std::string& report, std::vector<std::string>& results, std::string& why) {
    results.clear();
    std::size_t at = 0;
    std::size_t number = 0;
    while (at < report.size()) {
        std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos) {
            why = "a torn last line at byte " + std::to_string(at);
            return false;
        }
        std::string line = report.substr(at, end - at);
        at = end + 2;
        ++number;
        // A run that gives up and comes back to the prompt may add nothing; the
        // same report name is never given twice here, so one title and heading.
        if (number == 1 ? line != title : number == 2 ? line != heading : line.size() != 125 ||
                                                                           line.find_first_of("\r\n") != std::string::npos) {
            why = "line " + std::to_string(number) + " is not whole: [" + line + "]";
            return false;
        }
        if (number > 2) results.push_back(line);
    }
    if (number < 2) {
        why = "no title and heading";
        return false;
    }
    return true;
}

// The records of `text` that end (line feed included) before byte `limit`.
std::size_t records_before(const std::string& text, std::size_t limit) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < limit && i < text.size(); ++i)
        if (text[i] == '\n') ++lines;
    return lines == 0 ? 0 : lines - 1;  // the first line is never a record
}

std::size_t first_difference(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

ChildResult run_once(const orvika::test::TempDir& dir, const std::string& scenario) {
    std::filesystem::remove(dir / "out.txt");
    orvika::test::write_file(dir / "in.txt", scenario);
    ChildSetup setup;
    setup.program = orvika::test::orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = dialogue;
    return orvika::test::run_child(setup, 10.0);
}

// Deterministic on every platform: raw engine output, no distributions.
struct Dice {
    std::mt19937 engine;
    explicit Dice(std::uint32_t seed) : engine(seed) {}
    std::size_t below(std::size_t n) { return n == 0 ? 0 : engine() % n; }
};

const std::vector<std::string> odd_tokens = {
    "1e50",   "1E39",    "0E5000", "1E-46", "1.5E-45", "3.4028235E38", "*5",    "0*5",
    "2*",     "3*,7",    "2*0.5",  "2.5*3", "'x'",     "\"a\"",        "(1,2)", "/",
    ",,",     ",",       "inf",    "-NaN",  "Infinity", "12.0",        "-3",    "0.015",
    "100",    "20000",   "--5",    "0.2x",  "1.2.3",   "E5",           "-",     ".",
    "1.5-3",  "2.5Q1",   "-999",   "1e4968", "1e4969", "9*",           "-1*2",  "1,5e3x"};

using namespace std::string_literals;
const std::string odd_bytes = "0123456789.+-eEdDqQ*/,'\"() \t\r\n\0\x7f\xff"s;

std::string mutate_bytes(std::string s, Dice& dice) {
    switch (dice.below(5)) {
        case 0:  // flip one bit
            if (!s.empty()) s[dice.below(s.size())] ^= static_cast<char>(1u << dice.below(8));
            break;
        case 1:  // any byte
            if (!s.empty()) s[dice.below(s.size())] = static_cast<char>(dice.below(256));
            break;
        case 2: {  // a few separators, signs, letters, NULs
            std::string bytes;
            for (std::size_t n = 1 + dice.below(6); n > 0; --n)
                bytes += odd_bytes[dice.below(odd_bytes.size())];
            s.insert(dice.below(s.size() + 1), bytes);
            break;
        }
        case 3: {  // delete a run
            std::size_t at = dice.below(s.size());
            s.erase(at, 1 + dice.below(16));
            break;
        }
        default:  // NUL bytes
            s.insert(dice.below(s.size() + 1), std::string(1 + dice.below(3), '\0'));
            break;
    }
    return s;
}

std::string mutate_tokens(std::string s, Dice& dice) {
    // Replace one blank-separated token by a token the grammar treats apart.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' && s[i] != '\n' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\n'))
            starts.push_back(i);
    std::size_t at = starts[dice.below(starts.size())];
    std::size_t end = s.find_first_of(" \n", at);
    if (end == std::string::npos) end = s.size();
    s.replace(at, end - at, odd_tokens[dice.below(odd_tokens.size())]);
    return s;
}

std::vector<std::size_t> line_starts(const std::string& s) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && i + 1 < s.size()) starts.push_back(i + 1);
    return starts;
}

std::string mutate_lines(std::string s, Dice& dice) {
    std::vector<std::size_t> starts = line_starts(s);
    std::size_t pick = dice.below(starts.size());
    std::size_t from = starts[pick];
    std::size_t to = pick + 1 < starts.size() ? starts[pick + 1] : s.size();
    std::string line = s.substr(from, to - from);
    switch (dice.below(6)) {
        case 0:  // duplicate a line
            s.insert(to, line.back() == '\n' ? line : line + "\n");
            break;
        case 1:  // drop a line
            s.erase(from, to - from);
            break;
        case 2:  // a record spread over two lines
            if (std::size_t blank = line.find(' '); blank != std::string::npos) s[from + blank] = '\n';
            break;
        case 3:  // a carriage return alone ends a line
            if (line.size() > 1) s[from + dice.below(line.size() - 1)] = '\r';
            break;
        case 4:  // CR LF line ends from here on
            for (std::size_t i = s.size(); i-- > from;)
                if (s[i] == '\n') s.insert(i, "\r");
            break;
        default:  // cut the file anywhere
            s.resize(dice.below(s.size() + 1));
            break;
    }
    return s;
}

using Mutator = std::string (*)(std::string, Dice&);

struct Family {
    const char* name;
    Mutator mutate;
    std::uint32_t seed;
    int cases;
    int max_stack;  // mutations applied on top of each other, 1 to this
};

// A family's cases in parts of their own, so that they run side by side:
// each part draws every case before its own from the family's dice, and so
// judges the very cases the family as one would.
struct FamilyPart {
    Family family;
    int first;  // the part's cases are first .. first + count - 1
    int count;
    std::string name;
};

void PrintTo(const FamilyPart& part, std::ostream* os) { *os << part.name; }

constexpr int cases_a_part = 150;

std::vector<FamilyPart> in_parts(std::initializer_list<Family> families) {
    std::vector<FamilyPart> parts;
    for (const Family& family : families) {
        const int count = (family.cases + cases_a_part - 1) / cases_a_part;
        for (int k = 0; k < count; ++k) {
            const int first = k * cases_a_part;
            parts.push_back({family, first, std::min(cases_a_part, family.cases - first),
                             std::string(family.name) + "_" + std::to_string(k + 1) + "of" + std::to_string(count)});
        }
    }
    return parts;
}

class MutatedScenarios : public ::testing::TestWithParam<FamilyPart> {
protected:
    static void SetUpTestSuite() {
        orvika::test::TempDir dir;
        ChildResult base = run_once(dir, valid_file);
        ASSERT_TRUE(base.exited && base.status == 0) << base.err;
        std::string why;
        ASSERT_TRUE(split_report(orvika::test::read_file(dir / "out.txt"), baseline(), why)) << why;
        ASSERT_EQ(baseline().size(), 12u);
    }
    static std::vector<std::string>& baseline() {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Everything asserted of one run over `mutated`; an empty text when it holds.
std::string judge(const orvika::test::TempDir& dir, const std::string& mutated,
                  const std::vector<std::string>& baseline) {
    ChildResult r = run_once(dir, mutated);
    if (r.timed_out) return "did not end within the time limit";
    if (!r.exited) return "ended by signal " + std::to_string(r.signal);
    const int statuses[] = {0, 1, 4, 8, 12};
    if (std::find(std::begin(statuses), std::end(statuses), r.status) == std::end(statuses))
        return "exit status " + std::to_string(r.status) + "; stderr: " + r.err;
    if (orvika::test::has_sanitizer_report(r.err)) return "sanitizer report: " + r.err;
    // A normal end and a rejected file say nothing on standard error; a
    // run-time error always does.
    if ((r.status <= 1) != r.err.empty())
        return "exit status " + std::to_string(r.status) + " with stderr [" + r.err + "]";
    std::vector<std::string> results;
    std::string why;
    if (!split_report(orvika::test::read_file(dir / "out.txt"), results, why)) return why;
    std::size_t kept = records_before(mutated, first_difference(mutated, valid_file));
    if (results.size() < kept)
        return std::to_string(kept) + " records lie before the change but only " +
               std::to_string(results.size()) + " result lines";
    for (std::size_t i = 0; i < kept; ++i)
        if (results[i] != baseline[i]) return "result line " + std::to_string(i + 1) + " differs";
    return {};
}

TEST_P(MutatedScenarios, EndCleanlyWithWholeLinesAndAnUnchangedPrefix) {
    const FamilyPart& part = GetParam();
    const Family& family = part.family;
    orvika::test::TempDir dir;
    Dice dice(family.seed);
    int failures = 0;
    for (int i = 0; i < part.first + part.count && failures < 5; ++i) {
        std::string mutated = valid_file;
        for (std::size_t n = 1 + dice.below(static_cast<std::size_t>(family.max_stack)); n > 0; --n)
            mutated = family.mutate(mutated, dice);
        if (i < part.first) continue;
        std::string fault = judge(dir, mutated, baseline());
        if (!fault.empty()) {
            ++failures;
            // Keep the input that shows the fault next to the test's output.
            std::string keep = std::string("robustness-") + family.name + "-" + std::to_string(i) + ".txt";
            orvika::test::write_file(keep, mutated);
            ADD_FAILURE() << family.name << " case " << i << " (input kept as " << keep << "): " << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, MutatedScenarios,
                         ::testing::ValuesIn(in_parts({Family{"bytes", mutate_bytes, 11u, 1200, 3},
                                                       Family{"tokens", mutate_tokens, 23u, 900, 2},
                                                       Family{"lines", mutate_lines, 37u, 600, 3}})),
                         [](const ::testing::TestParamInfo<FamilyPart>& part) { return part.param.name; });

// Inputs far beyond any real file: a 10 MB line and a 100,000-character token,
// in the first line, inside a record and as a record of their own.
TEST(HugeScenarioInputs, EndCleanlyWithWholeLines) {
    std::vector<std::string> baseline;
    {
        orvika::test::TempDir dir;
        ASSERT_EQ(run_once(dir, valid_file).status, 0);
        std::string why;
        ASSERT_TRUE(split_report(orvika::test::read_file(dir / "out.txt"), baseline, why)) << why;
    }
    const std::string ten_mb_blanks(10u << 20, ' ');
    std::string ten_mb_values;
    while (ten_mb_values.size() < (10u << 20)) ten_mb_values += "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 ";
    const std::string long_digits = std::string(100000, '0') + "1";
    const std::string long_number = "1" + std::string(99999, '0');
    const std::string long_letters(100000, 'x');
    std::string tail = valid_file.substr(valid_file.find('\n') + 1);
    std::string second_record_line = valid_file.substr(0, line_starts(valid_file)[2]);
    std::string after = valid_file.substr(second_record_line.size());
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a 10 MB first line", ten_mb_blanks + "x\n" + tail},
        {"a 10 MB line of records", second_record_line + ten_mb_values + "\n" + after},
        {"a 10 MB line of blanks before a record", second_record_line + ten_mb_blanks + "\n" + after},
        {"a 10 MB line without an end", second_record_line + ten_mb_values},
        {"100,000 leading zeros", second_record_line + long_digits + " 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n" + after},
        {"a 100,000-digit number", second_record_line + "0.2 " + long_number + " 1 0 3 45 760 0 -999 20 18.5 18.5\n" + after},
        {"a 100,000-letter token", second_record_line + long_letters + "\n" + after},
        {"a 100,000-digit repeat count", second_record_line + long_number + "*0.2\n" + after},
        {"a 100,000-character trailing token", second_record_line + "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 " + long_letters + "\n" + after},
    };
    orvika::test::TempDir dir;
    for (const Case& c : cases) EXPECT_EQ(judge(dir, c.text, baseline), "") << c.what;
}

}  // namespace
