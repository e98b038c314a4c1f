// orvika-sites end to end: a site so far away that a distance overflows a
// float is named by its line of the sites file (or its place in the grid)
// with the reason; a sites file named as the output, by any name, is refused
// before anything is written; -o writes through a link to standard output
// and keeps an existing file's mode; a sites file without line ends (a
// device that never ends) is refused in little memory, naming the line.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/sanitizers.hpp"

namespace {

namespace fs = std::filesystem;
using orvika::test::ChildResult;
using orvika::test::ChildSetup;
using orvika::test::TempDir;

// Runs orvika-sites on small inputs and checks where its output goes and what it refuses.
// run_sites adds a fixed rupture and scenario to the arguments, so a test names only its sites and
// its output; the memory test starts the tool through a shell and spells out the same options
// itself. Afterwards `entries` lists the scratch directory, which shows both a file that should
// not be there and one that has gone missing.
fs::path sites_binary() { return fs::path(orvika::test::orvika_bin()).parent_path() / "orvika-sites"; }

// `args` is taken by value, so the options appended here do not reach the caller's list.
ChildResult run_sites(const fs::path& dir, std::vector<std::string> args) {
    for (const char* a : {"--rupture", "0,0,0,45,2,10,10", "--periods", "1", "--M", "7", "--F_RV", "0", "--F_NM",
                          "0", "--F_VS", "0", "--V_S30", "760"}) {
        args.push_back(a);
    }
    ChildSetup setup;
    setup.program = sites_binary().string();
    setup.args = args;
    setup.cwd = dir.string();
    return orvika::test::run_child(setup, 60.0);
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SitesOutput, verify_a_site_too_far_for_a_float_is_named_with_the_reason) {
    TempDir dir;
    orvika::test::write_file(dir.path / "st.txt", "# east north\n34.2 1e300\n");
    ChildResult r = run_sites(dir.path, {"--sites", "st.txt", "-o", "out.txt"});
    EXPECT_TRUE(r.exited && r.status == 2);
    EXPECT_EQ(r.err, "orvika-sites: st.txt: line 2: the site (34.2, 1e+300) is too far from the rupture: its "
                     "R_Rup is beyond the largest distance a scenario file holds (the largest float, about "
                     "3.4e38 km)\n");
    // The grid runs east first: (0, 0), (1, 0), (0, -1e39). The first site out of range is
    // therefore number 3, counted from 1, after two good ones.
    r = run_sites(dir.path, {"--east", "0:1:2", "--north", "0:-1e39:2", "-o", "out.txt"});
    EXPECT_TRUE(r.exited && r.status == 2);
    EXPECT_EQ(r.err, "orvika-sites: site 3 of the grid (0, -1e+39) is too far from the rupture: its R_Rup is "
                     "beyond the largest distance a scenario file holds (the largest float, about 3.4e38 km)\n");
    EXPECT_EQ(entries(dir.path), std::vector<std::string>{"st.txt"});
}

TEST(SitesOutput, verify_the_sites_file_as_the_output_is_refused) {
    TempDir dir;
    const std::string sites = "0 0\n5 5\n";
    orvika::test::write_file(dir.path / "st.txt", sites);
    fs::create_symlink("st.txt", dir.path / "link.txt");
    // The same file by its plain name, by a longer path and through a symbolic link: comparing
    // names would catch only the first. The message repeats the output as it was typed.
    for (std::string output : {"st.txt", "./st.txt", "link.txt"}) {
        SCOPED_TRACE(output);
        const ChildResult r = run_sites(dir.path, {"--sites", "st.txt", "-o", output});
        EXPECT_TRUE(r.exited && r.status == 2);
        EXPECT_EQ(r.err, "orvika-sites: cannot write '" + output +
                             "': it is the input file 'st.txt', which writing would destroy; nothing was written\n");
        EXPECT_EQ(orvika::test::read_file(dir.path / "st.txt"), sites);
        // The link must survive as well, and no other file may appear.
        EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"link.txt", "st.txt"}));
    }
}

TEST(SitesOutput, verify_o_writes_through_a_link_to_standard_output_and_keeps_a_mode) {
    TempDir dir;
    fs::create_symlink("/dev/stdout", dir.path / "out");
    const std::vector<std::string> grid{"--east", "0:1:2", "--north", "0:1:2"};
    std::vector<std::string> args = grid;
    args.insert(args.end(), {"-o", "out"});
    ChildResult r = run_sites(dir.path, args);
    EXPECT_TRUE(r.exited && r.status == 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x  east north\n"));
    // Still a link, so the tool wrote through it and did not put a regular file in its place.
    EXPECT_TRUE(fs::is_symlink(dir.path / "out"));
    // The same grid is written to kept.txt next, so this text is what that file must hold, with
    // nothing of "old" left.
    const std::string to_stdout = r.out;

    orvika::test::write_file(dir.path / "kept.txt", "old\n");
    ASSERT_EQ(::chmod((dir.path / "kept.txt").c_str(), 0600), 0);
    args = grid;
    args.insert(args.end(), {"-o", "kept.txt"});
    r = run_sites(dir.path, args);
    EXPECT_TRUE(r.exited && r.status == 0) << r.err;
    EXPECT_EQ(orvika::test::read_file(dir.path / "kept.txt"), to_stdout);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path / "kept.txt").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(entries(dir.path), (std::vector<std::string>{"kept.txt", "out"}));
}

TEST(SitesOutput, verify_a_sites_file_without_line_ends_is_refused_in_little_memory) {
    if (orvika::test::under_sanitizer) GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    TempDir dir;
    orvika::test::write_file(dir.path / "long.txt", "0 0\n5 5\n" + std::string(70000, '1') + "\n");
    for (const auto& [path, line] : {std::pair<std::string, int>{"/dev/zero", 1}, {"long.txt", 3}}) {
        SCOPED_TRACE(path);
        ChildSetup setup;
        // After -c and the script, sh takes the next argument as $0, here the tool, and the rest
        // as "$@". ulimit -v counts in kilobytes, and exec puts the tool in the shell's place, so
        // the exit status and the time limit's kill concern the tool itself.
        setup.program = "/bin/sh";
        // Under 100 MB of address space: the whole of /dev/zero would never fit.
        setup.args = {"-c", "ulimit -v 100000 && exec \"$0\" \"$@\"", sites_binary().string(), "--sites", path,
                      "--rupture", "0,0,0,45,2,10,10", "--periods", "1", "--M", "7", "--F_RV", "0", "--F_NM", "0",
                      "--F_VS", "0", "--V_S30", "760", "-o", "out.txt"};
        setup.cwd = dir.path.string();
        const ChildResult r = orvika::test::run_child(setup, 60.0);
        EXPECT_TRUE(r.exited && r.status == 2) << r.err;
        EXPECT_EQ(r.err, "orvika-sites: " + path + ": line " + std::to_string(line) +
                             ": longer than 65536 characters\n");
    }
    EXPECT_EQ(entries(dir.path), std::vector<std::string>{"long.txt"});
}

}  // namespace
