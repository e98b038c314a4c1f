// Which texts bind, under which name, and which names denote one file.
#include <gtest/gtest.h>

#include "runtime/file_name.hpp"

namespace orvika {
namespace {

std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

struct NameCase {
    std::string text;
    NameCheck result;
    std::string name;
};

TEST(CheckFileName, Table) {
    const NameCase cases[] = {
        {padded(""), NameCheck::no_name, ""},
        {"", NameCheck::no_name, ""},
        {padded("data.txt"), NameCheck::name, "data.txt"},
        {padded("  lead.txt"), NameCheck::name, "  lead.txt"},
        {padded("two words.txt"), NameCheck::name, "two words.txt"},
        {padded("out\\\\report.txt"), NameCheck::name, "out\\\\report.txt"},
        {padded("out/report.txt"), NameCheck::name, "out/report.txt"},
        {padded("/abs/report.txt"), NameCheck::name, "/abs/report.txt"},
        {padded("out/\\report.txt"), NameCheck::name, "out/\\report.txt"},
        // A separator followed by blanks is not the text's last character.
        {padded("out/"), NameCheck::name, "out/"},
        {padded("out//report.txt"), NameCheck::invalid, ""},
        {padded("out\\/report.txt"), NameCheck::invalid, ""},
        {padded("my \\report.txt"), NameCheck::invalid, ""},
        {padded("my /report.txt"), NameCheck::invalid, ""},
        {padded(" /report.txt"), NameCheck::invalid, ""},
        {std::string(79, 'a') + "/", NameCheck::invalid, ""},
        {std::string(79, 'a') + "\\", NameCheck::invalid, ""},
        // A reply line is checked as the whole text it is.
        {"reply/", NameCheck::invalid, ""},
        // A NUL byte names no file, wherever it stands: the file system would
        // stop the name there and reach "out.txt" or "rep".
        {padded(std::string("out.txt\0zz", 10)), NameCheck::invalid, ""},
        {padded(std::string("rep\0ort.txt", 11)), NameCheck::invalid, ""},
        {padded(std::string("\0", 1)), NameCheck::invalid, ""},
        {std::string("data.txt", 8) + std::string(71, ' ') + std::string(1, '\0'), NameCheck::invalid, ""},
        {std::string("reply\0", 6), NameCheck::invalid, ""},
    };
    for (const NameCase& c : cases) {
        CheckedName checked = check_file_name(c.text);
        EXPECT_EQ(checked.result, c.result) << '"' << c.text << '"';
        EXPECT_EQ(checked.name, c.name) << '"' << c.text << '"';
    }
}

struct SameCase {
    const char* a;
    const char* b;
    bool same;
};

TEST(SameFile, Table) {
    const char* cwd = "/home/User/run";
    const SameCase cases[] = {
        {"data.txt", "data.txt", true},
        {"data.txt", "DATA.TXT", true},
        {"data.txt", "./data.txt", true},
        {"data.txt", ".\\data.txt", true},
        {"data.txt", "././data.txt", true},
        {"data.txt", "/home/user/run/data.txt", true},
        {"data.txt", "\\HOME\\USER\\RUN\\DATA.TXT", true},
        {"../data.txt", "/home/user/data.txt", true},
        {"..\\..\\data.txt", "/home/data.txt", true},
        {"sub/data.txt", "SUB\\data.txt", true},
        {"data.txt", "data.txt ", false},
        {"data.txt", " data.txt", false},
        {"data.txt", "other.txt", false},
        // No other normalisation: an inner "..", a doubled separator, a "./"
        // after a "../" each make two spellings of one file differ.
        {"sub/../data.txt", "data.txt", false},
        {"sub//data.txt", "sub/data.txt", false},
        {"./../data.txt", "/home/user/data.txt", false},
        {"C:\\data.txt", "c:/DATA.TXT", true},
        {"C:\\data.txt", "data.txt", false},
    };
    for (const SameCase& c : cases) {
        EXPECT_EQ(same_file(c.a, c.b, cwd), c.same) << c.a << " vs " << c.b;
    }
}

TEST(AbsoluteForm, ParentGroupsShortenTheDirectory) {
    EXPECT_EQ(absolute_form("../x", "/a/b"), "\\a\\x");
    EXPECT_EQ(absolute_form("../../x", "/a/b"), "\\x");
    EXPECT_EQ(absolute_form("../../../x", "/a/b"), "\\x");
    EXPECT_EQ(absolute_form("X", "/"), "\\x");
}

TEST(SystemName, BackslashesBecomeSlashes) {
    EXPECT_EQ(system_name(".\\data.txt"), "./data.txt");
    EXPECT_EQ(system_name("out\\\\Report.TXT"), "out//Report.TXT");
    EXPECT_EQ(system_name(" a b"), " a b");
}

}  // namespace
}  // namespace orvika
