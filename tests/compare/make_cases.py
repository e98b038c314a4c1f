#!/usr/bin/python3
"""Writes the cases that compare_programs.sh runs two builds of orvika on.

    make_cases.py REPO_ROOT OUT_DIR

Each case is a directory OUT_DIR/NAME holding
    stdin   the console dialogue, byte for byte
    files/  what the scratch directory holds before the run
    modes   optional: "OCTAL PATH" lines, applied with chmod after the copy
    cpus    the CPU settings to run it under: "all", "one" and/or "two"

Everything is deterministic (fixed seeds), so two runs of the comparison
feed the programs the same bytes. Python 3 standard library only.
"""

import os
import random
import sys

HEADER = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x"
FIELDS = ("PERIOD", "M", "F_RV", "F_NM", "Z_TOR", "DIP", "V_S30", "F_VS", "Z1", "R_Rup", "R_JB", "R_x")
BASE = dict(PERIOD="0.2", M="6.5", F_RV="1", F_NM="0", Z_TOR="3", DIP="45", V_S30="760", F_VS="0",
            Z1="-999", R_Rup="20", R_JB="18.5", R_x="18.5")
PERIODS = ("-1", "-2", "0.01", "0.02", "0.03", "0.04", "0.05", "0.075", "0.1", "0.15", "0.2", "0.25",
           "0.3", "0.4", "0.5", "0.75", "1", "1.5", "2", "3", "4", "5", "7.5", "10")
DIALOGUE = "in.txt\nout.txt\nq\n"

# The program reads ahead in chunks of the whole lines that end within this
# many bytes; the records at a chunk's edges are where the workers hand over
# to the sequential reader, so the edge cases below aim there.
CHUNK_BYTES = 32 * 1024

# Lines of the edge files are padded with blanks to this width (line end
# included), so a line put in keeps every chunk edge where it was.
EDGE_WIDTH = 72


def rec(sep=" ", **values):
    """One record in file order; keyword arguments replace the base values."""
    return sep.join(values.get(f, BASE[f]) for f in FIELDS)


def scen(*records, head=HEADER, end="\n"):
    """A scenario file: the first line, then each record as a line."""
    return "".join(line + end for line in (head,) + records)


class Cases:
    def __init__(self, root):
        self.root = root
        self.names = set()

    def add(self, name, files, dialogue=DIALOGUE, modes=(), cpus="all one"):
        """files: path -> str or bytes (a file) or None (a directory)."""
        assert name not in self.names, name
        self.names.add(name)
        case = os.path.join(self.root, name)
        os.makedirs(os.path.join(case, "files"))
        with open(os.path.join(case, "stdin"), "wb") as f:
            f.write(as_bytes(dialogue))
        for path, content in files.items():
            target = os.path.join(case, "files", path)
            if content is None:
                os.makedirs(target, exist_ok=True)
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(as_bytes(content))
        if modes:
            with open(os.path.join(case, "modes"), "w") as f:
                for mode, path in modes:
                    f.write(f"{mode} {path}\n")
        with open(os.path.join(case, "cpus"), "w") as f:
            f.write(cpus + "\n")


def as_bytes(content):
    return content if isinstance(content, bytes) else content.encode("latin-1")


GOOD = scen(rec(), rec(PERIOD="1", M="7.5", V_S30="270", Z1="100"))


def error_cases(c):
    # The console's input ends.
    c.add("eof_first_prompt", {"in.txt": GOOD}, dialogue="")
    c.add("eof_second_prompt", {"in.txt": GOOD}, dialogue="in.txt\n")
    c.add("eof_second_prompt_no_line_end", {"in.txt": GOOD}, dialogue="in.txt")
    c.add("eof_first_prompt_after_report", {"in.txt": GOOD}, dialogue="in.txt\nout.txt\n")
    c.add("eof_in_name_prompt", {"in.txt": GOOD}, dialogue="\n")
    c.add("eof_in_name_prompt_report", {"in.txt": GOOD}, dialogue="in.txt\n\n")
    # The scenario file has no first line, or is no file.
    c.add("empty_scenario_file", {"in.txt": ""})
    c.add("scenario_file_missing", {"in.txt": GOOD}, dialogue="nosuch.txt\nout.txt\nq\n")
    c.add("scenario_is_directory", {"data": None}, dialogue="data\nout.txt\nq\n")
    c.add("report_is_directory", {"in.txt": GOOD, "data": None}, dialogue="in.txt\ndata\nq\n")
    c.add("scenario_in_missing_folder", {"in.txt": GOOD}, dialogue="nodir/in.txt\nout.txt\nq\n")
    c.add("report_in_missing_folder", {"in.txt": GOOD}, dialogue="in.txt\nnodir/out.txt\nq\n")
    # File names.
    for i, name in enumerate(["out//x", "out\\/x", "my \\report.txt", "x" * 79 + "/", "/", "a /b"]):
        c.add(f"invalid_report_name_{i}", {"in.txt": GOOD}, dialogue=f"in.txt\n{name}\nq\n")
    c.add("invalid_scenario_name", {"in.txt": GOOD}, dialogue="in//x\nout.txt\nq\n")
    c.add("backslash_pair_name", {"in.txt": GOOD}, dialogue="in.txt\nout\\\\x\nq\n")
    c.add("name_longer_than_80", {"in.txt": GOOD}, dialogue="in.txt\n" + "r" * 79 + "ABCDEFGH\nq\n")
    c.add("name_trailing_blanks", {"in.txt": GOOD}, dialogue="in.txt   \nout.txt \t\nq\n")
    c.add("name_leading_blank", {" in.txt": GOOD, "in.txt": "x\n"}, dialogue=" in.txt\n out.txt\nq\n")
    c.add("name_in_subfolder", {"sub/in.txt": GOOD, "sub2": None}, dialogue="sub/in.txt\nsub2/out.txt\nq\n")
    # Permissions (the comparison may run as root, where some of these read
    # and write anyway; either way the two programs must agree).
    c.add("scenario_mode_000", {"in.txt": GOOD}, modes=[("000", "in.txt")])
    c.add("scenario_read_only", {"in.txt": GOOD}, modes=[("444", "in.txt")])
    c.add("scenario_write_only", {"in.txt": GOOD}, modes=[("222", "in.txt")])
    c.add("report_read_only", {"in.txt": GOOD, "out.txt": "old report\r\n"}, modes=[("444", "out.txt")])
    c.add("report_mode_000", {"in.txt": GOOD, "out.txt": "old report\r\n"}, modes=[("000", "out.txt")])
    c.add("report_in_read_only_folder", {"in.txt": GOOD, "ro": None}, dialogue="in.txt\nro/out.txt\nq\n",
          modes=[("555", "ro")])
    # Values that are no numbers, after a good record (its line stays).
    bad_values = {
        "invalid_char_period": rec(PERIOD="0.2x"),
        "invalid_char_last": rec(R_x="18.5x"),
        "invalid_char_after_tabs": rec(sep="\t", M="6.5r7"),
        "invalid_infinity": rec(R_x="Infinity"),
        "invalid_two_points": rec(DIP="1.2.3"),
        "invalid_letter": rec(V_S30="12a"),
        "invalid_after_comma": "0.2,6.5,1,0,3,45,760,0,-999,20,18.5,5e3x",
        "invalid_after_exponent": rec(M="6.5E1.0"),
        "invalid_on_long_line": " " * 90 + rec(Z1="-99z"),
        "invalid_on_5000_char_line": " " * 5000 + rec(M="6.5x"),
        "invalid_token_of_5000_chars": rec(R_x="7" * 5000 + "x"),
        "invalid_on_second_line": "0.2 6.5 1 0 3 45\n760 0 -999 20 18.5 1#8",
        "invalid_high_byte": rec(M="6\xe95"),
        "out_of_range_1e50": rec(R_x="1e50"),
        "out_of_range_minus_1e50": rec(M="-1e50"),
        "out_of_range_1e39": rec(DIP="1E39"),
        "out_of_range_1e-46": rec(R_x="1E-46"),
        "out_of_range_0e5000": rec(R_x="0E5000"),
        "out_of_range_3.5e38": rec(V_S30="3.5e38"),
        "out_of_range_3.4028236e38": rec(R_x="3.4028236E38"),
        "out_of_range_9.99999999999e38": rec(R_x="9.99999999999E38"),
        "out_of_range_1e-45": rec(R_x="1E-45"),
        "out_of_range_1.4e-45": rec(DIP="1.4E-45"),
        "text_apostrophe": rec(M="'abc'"),
        "text_quote": rec(Z_TOR='"3"'),
        "complex": rec(DIP="(1,2)"),
        "repeat_zero": rec(M="0*1"),
        "repeat_negative": rec(M="-2*3"),
        "repeat_missing": rec(M="*5"),
        "repeat_not_whole": rec(M="2.5*1"),
        "cosh_m_100": rec(M="100"),
        "cosh_z1_20000": rec(Z1="20000"),
        "cosh_z1_inf": rec(Z1="inf"),
        "cosh_m_100_first_period": rec(PERIOD="-1", M="100"),
    }
    for name, line in bad_values.items():
        c.add(name, {"out.txt": "an old report, longer than what the run writes\r\n" * 20,
                     "in.txt": scen(rec(), line, rec(PERIOD="1"))})


def check_cases(c):
    lines = {
        "period_0.015": rec(PERIOD="0.015"),
        "period_0.0": rec(PERIOD="0.0"),
        "period_minus_1.5": rec(PERIOD="-1.5"),
        "period_minus_zero": rec(PERIOD="-0"),
        "period_nan": rec(PERIOD="NaN"),
        "period_minus_nan": rec(PERIOD="-nan"),
        "period_subnormal": rec(PERIOD="1.5E-45"),
        "period_9.999": rec(PERIOD="9.999"),
        "fault_flags_1_1": rec(F_RV="1", F_NM="1"),
        "fault_flags_0.6_0.6": rec(F_RV="0.6", F_NM="0.6"),
        "rjb_above_rrup": rec(R_JB="20.001"),
        "rrup_below_ztor": rec(Z_TOR="20.5"),
        "flags_and_rjb_both_fail": rec(F_RV="1", F_NM="1", R_JB="30"),
        "rjb_and_ztor_both_fail": rec(R_JB="30", Z_TOR="25"),
    }
    for name, line in lines.items():
        c.add(name, {"in.txt": scen(rec(PERIOD="0.5"), line, rec())})
    # Passes, with the edge values of each check.
    c.add("checks_pass_at_edges", {"in.txt": scen(
        rec(F_RV="0.5", F_NM="0.5"), rec(F_RV="1", F_NM="0"), rec(F_RV="0", F_NM="1"),
        rec(R_JB="20"), rec(Z_TOR="20"), rec(R_Rup="3", R_JB="3", Z_TOR="3"),
        rec(F_RV="nan", R_JB="nan", Z_TOR="nan"), rec(R_Rup="nan"),
        rec(Z1="-998.9"), rec(Z1="0"), rec(Z1="-999", V_S30="270"), rec(Z1="-1e30", V_S30="0"),
        rec(Z1="nan"), rec(F_VS="0.5"), rec(F_VS="-0"), rec(F_VS="1"), rec(F_VS="nan"))})
    # The period range.
    c.add("period_12_back_to_prompt", {"in.txt": scen(rec(), rec(PERIOD="12"), rec(PERIOD="1"))})
    c.add("period_minus_2.5", {"in.txt": scen(rec(PERIOD="-2.5"), rec())})
    c.add("period_inf", {"in.txt": scen(rec(PERIOD="inf"), rec())})
    c.add("period_minus_inf", {"in.txt": scen(rec(PERIOD="-INF"), rec())})
    c.add("period_just_above_10", {"in.txt": scen(rec(PERIOD="10.000001"), rec())})
    c.add("period_12_then_second_pair", {"in.txt": scen(rec(PERIOD="1"), rec(PERIOD="12", M="5.5", Z1="250")),
                                         "b.txt": scen("0.2 /", ",,,,,,,,,,,,")},
          dialogue="in.txt\nout.txt\nb.txt\nout-b.txt\nq\n")
    c.add("every_period", {"in.txt": scen(*[rec(PERIOD=p) for p in PERIODS],
                                          *[rec(PERIOD=p, M="5.5", F_RV="0", F_NM="1", V_S30="270", F_VS="1",
                                                Z1="-999", R_Rup="80", R_JB="79", R_x="-40") for p in PERIODS],
                                          rec(PERIOD="-2."), rec(PERIOD="+10"), rec(PERIOD="1.0E1"),
                                          rec(PERIOD="7.5E0"), rec(PERIOD=".075"), rec(PERIOD="0.7500"))})


def free_form_cases(c):
    c.add("commas", {"in.txt": scen(
        rec(sep=","), rec(sep=", "), rec(sep=" ,"), rec(sep=" , "), rec(sep=",\t"),
        rec(sep=",") + ",", rec(sep=",") + ",,,junk")})
    c.add("nulls", {"in.txt": scen(
        rec(PERIOD="1", M="7", V_S30="400", Z1="55"),
        "0.2,,1,0,3,45,760,0,-999,20,18.5,18.5",
        ",6.6/",
        "0.5,,,,,,,,,,,",
        ",,,,,,,,,,,,",
        ",,,,/",
        "  ,  , 0.3 ,\t, 1 , , , , , , , 5",
        "0.2 6.5,,0,3 45 760 0 -999 20 18.5 18.5")})
    c.add("null_z1_keeps_default", {"in.txt": scen(
        rec(V_S30="760", Z1="-999"),
        "0.2 6.5 1 0 3 45 270 0,,20 18.5 18.5",
        rec(V_S30="270", Z1="-999"),
        "0.2 6.5 1 0 3 45,,0,,20 18.5 18.5",
        "1 6.5 1 0 3 45 1200 1 , , 20 18.5 18.5")})
    c.add("null_first_record_of_run", {"in.txt": scen(",6.5,1,0,3,45,760,0,-999,20,18.5,18.5", rec())})
    c.add("all_null_first_record", {"in.txt": scen("/", rec())})
    c.add("repeats", {"in.txt": scen(
        "0.2 6.5 3*0.5 45 760 0 -999 20 18.5 18.5",
        "0.2 6.5 2*0.5 3 45 760 0 -999 20 2*18.5",
        "0.2 6.5 1 0 3 45 760 0 -999 20 5*18.5",
        "0.3 6.5 2* 3 45 760 0 -999 20 18.5 18.5",
        "0.4 6.5 3*,7 760 0 -999 20 18.5 18.5",
        "0.5 6.5 1 0 3 45 760 0 -999 20 2*\t17",
        "1*0.2 1*6.5 2*0.5 2*3 1*760 0 1*-999 3*20",
        "0.2 6.5 2*2.5E-1 3 45 760 0 -999 20 18.5 18.5",
        "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 2*",
        "0.2 6.5 1 0 3 45 760 0 -999 2*",
        "20 18.5",
        "3*")})
    c.add("repeat_twelve_ones", {"in.txt": scen(rec(), "12*1")})
    c.add("slashes", {"in.txt": scen(
        rec(PERIOD="1", M="7.2", Z1="300"),
        "0.2 6.5 /",
        "/",
        rec() + "/",
        "0.2 6.5 1 0 3 45 760 0 -999 20/junk",
        "0.2 6.5 1 0 3 45\n760 0 / 1 2 3",
        "  /  ",
        "0.3,6.5,1,0,3,45,760,0,-999,20,18.5,,/",
        "2*/")})
    c.add("spread_over_lines", {"in.txt": scen(
        "0.2 6.5 1 0\n3 45 760 0\n-999 20 18.5 18.5",
        "0.2\n6.5\n1\n0\n3\n45\n760\n0\n-999\n20\n18.5\n18.5",
        "0.2 6.5 1 0 3 45\n\n   \n\t\n760 0 -999 20 18.5",
        "18.5 0.3 0.4 junk",
        "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 junk 1 2",
        "0.2,6.5,1,0,3,45,\n760,0,-999,20,18.5,18.5",
        "0.2,6.5,1,0,3,45\n,,0,,20,18.5,18.5")})
    c.add("number_spellings", {"in.txt": scen(
        rec(R_x="25"), rec(R_x="25."), rec(R_x="+25"), rec(R_x="2.5E1"), rec(R_x="2.5e+1"),
        rec(R_x="2.5D1"), rec(R_x="2.5Q1"), rec(R_x="2.5+1"), rec(R_x="250E-1"), rec(R_x=".25E2"),
        rec(R_x="1.5E"), rec(R_x="1.5E+"), rec(R_x="1.5-3"), rec(R_x="E5"), rec(R_x="-0"), rec(R_x="--5"),
        rec(R_x="+-5"), rec(R_x="0-5"), rec(R_x="-"), rec(R_x="."), rec(R_x="-.e-7"), rec(R_x="inf"),
        rec(R_x="-NaN"), rec(R_x="nan"), rec(DIP="3.4028235E38"), rec(DIP="1.5E-45"),
rec(V_S30="0.12345678901234"), rec(V_S30="760.00000000000001"),
        rec(V_S30="123456789012345678"), rec(V_S30="0000000000000000000760"), rec(M="6.4999999999"),
        rec(M="65d-1"), rec(M="0.65q+1"), rec(Z1="-9.99E2"), rec(Z1="-998.99999"), rec(R_Rup="2.0E+01"),
        rec(R_x="1.17549435E-38"), rec(R_x="1.4012985E-45"),
        rec(R_x="0" * 300 + "1.5"), rec(R_x="-" + "0" * 260 + "2"), rec(R_x="1" + "0" * 30 + "E-30"),
        rec(M="1" + "2" * 60 + "E-60"))})
    c.add("tabs", {"in.txt": scen(
        rec(sep="\t"), "\t" + rec(sep="\t \t"), rec(sep=" \t"), rec() + "\t", "\t\t" + rec(sep=",\t"))})
    c.add("crlf", {"in.txt": scen(rec(), rec(PERIOD="1", sep=","), "0.2 6.5 1 0\r\n3 45 760 0 -999 20 18.5 18.5",
                                   "0.3 6.5 /", "", rec(PERIOD="2"), end="\r\n")},
          dialogue="in.txt\r\nout.txt\r\nq\r\n")
    c.add("cr_only", {"in.txt": scen(rec(), rec(PERIOD="1"), end="\r")})
    c.add("cr_inside_line", {"in.txt": "hdr\n" + rec() + "\r1 2 3\n" + rec(PERIOD="1") + "\n" + "0.2 6.5\r7\n1 0 3 45 760 0 -999 20 18.5 18.5\n"})
    c.add("no_last_line_end", {"in.txt": scen(rec(), rec(PERIOD="1"))[:-1]})
    c.add("no_last_line_end_slash", {"in.txt": scen(rec(), "0.5 6 /")[:-1]})
    c.add("short_last_record", {"in.txt": scen(rec(), "0.3 6.0 1 0 3")},
          dialogue="in.txt\nout.txt\nb.txt\nout.txt\nq\n")
    c.add("short_last_record_then_nulls", {"in.txt": scen(rec(), "1 7.7 0 1 3"), "b.txt": scen(",,,,,,,,,,,,")},
          dialogue="in.txt\nout.txt\nb.txt\nout-b.txt\nq\n")
    c.add("long_lines", {"in.txt": scen(
        " " * 100 + rec(),
        rec() + " " + "junk " * 40,
        rec(sep=" " * 8),
        rec(sep="," + " " * 7) + "," * 50,
        head="H" * 300)})
    c.add("long_first_line_only", {"in.txt": scen(head="first line " * 30)})
    c.add("long_line_junk_after_record", {"in.txt": scen(rec() + " " + "#" * 40000, rec(PERIOD="1"))})
    c.add("blank_lines", {"in.txt": scen("", "   ", "\t", rec(), "", "", rec(PERIOD="1"), "  \t  ", "")})
    c.add("only_first_line", {"in.txt": scen()})
    c.add("only_blank_lines", {"in.txt": scen("", "  ", "")})
    c.add("first_line_is_record", {"in.txt": scen(rec(PERIOD="1"), head=rec(PERIOD="0.5"))})
    c.add("bytes_in_dropped_text", {"in.txt": b"\x00\xff\x80 header\n" + rec().encode() + b" \x00\x01\xfe junk\n" +
                                    rec(PERIOD="1").encode() + b"\n"})
    c.add("nan_and_inf_values", {"in.txt": scen(
        rec(M="nan"), rec(V_S30="inf"), rec(V_S30="-inf"), rec(R_x="-inf"),
        rec(M="-nan", R_Rup="inf", R_JB="inf"), rec(DIP="nan"), rec(Z_TOR="-inf"), rec(V_S30="0"),
        rec(V_S30="-760"), rec(M="0"), rec(R_Rup="0", R_JB="0", Z_TOR="0"), rec(R_x="-1e30"),
        rec(M="9.5"), rec(M="-5"))})


def dialogue_cases(c):
    a = scen(rec(), rec(PERIOD="1", M="7.5", V_S30="270", Z1="100"))
    b = scen(rec(PERIOD="0.3", M="5.5", F_RV="0", F_NM="1"), rec(PERIOD="3", R_x="-10"))
    c.add("two_pairs", {"a.txt": a, "b.txt": b}, dialogue="a.txt\nra.txt\nb.txt\nrb.txt\nq\n")
    c.add("same_scenario_again", {"a.txt": a}, dialogue="a.txt\nra.txt\na.txt\nrb.txt\nq\n")
    c.add("same_scenario_again_dot", {"a.txt": a}, dialogue="a.txt\nra.txt\n./a.txt\nrb.txt\nq\n")
    c.add("same_scenario_again_case", {"a.txt": a}, dialogue="a.txt\nra.txt\nA.TXT\nrb.txt\nq\n")
    c.add("same_scenario_after_other", {"a.txt": a, "b.txt": b},
          dialogue="a.txt\nra.txt\nb.txt\nrb.txt\na.txt\nrc.txt\nq\n")
    c.add("same_report_again", {"a.txt": a, "b.txt": b}, dialogue="a.txt\nr.txt\nb.txt\nr.txt\nq\n")
    c.add("same_report_again_dot", {"a.txt": a, "b.txt": b}, dialogue="a.txt\nr.txt\nb.txt\n./r.txt\nq\n")
    c.add("report_back_to_first", {"a.txt": a, "b.txt": b, "c.txt": a},
          dialogue="a.txt\nr1.txt\nb.txt\nr2.txt\nc.txt\nr1.txt\nq\n")
    c.add("existing_report_longer", {"a.txt": a, "r.txt": "line of an older report\r\n" * 30},
          dialogue="a.txt\nr.txt\nq\n")
    c.add("existing_report_other_pair", {"a.txt": a, "b.txt": b, "r.txt": "x" * 5000 + "\n"},
          dialogue="a.txt\nr.txt\nb.txt\nr2.txt\nq\n")
    c.add("report_is_scenario", {"a.txt": a}, dialogue="a.txt\na.txt\nq\n")
    c.add("report_named_q", {"a.txt": a}, dialogue="a.txt\nq\nq\n")
    for i, reply in enumerate(["q", "q   ", "q\r", "q" + " " * 100 + "x", "Q", " q", "qx", "q\t"]):
        c.add(f"quit_reply_{i}", {"in.txt": GOOD, "Q": GOOD}, dialogue=f"{reply}\nout.txt\nq\n")
    c.add("quit_without_line_end", {"in.txt": GOOD}, dialogue="in.txt\nout.txt\nq")
    c.add("empty_reply_first", {"in.txt": GOOD}, dialogue="\nin.txt\nout.txt\nq\n")
    c.add("empty_reply_second", {"in.txt": GOOD}, dialogue="in.txt\n\nout.txt\nq\n")
    c.add("empty_replies_repeated", {"in.txt": GOOD}, dialogue="\n\n   \n\t\nin.txt\n    \n\nout.txt\nq\n")
    c.add("empty_reply_invalid_then_valid", {"in.txt": GOOD}, dialogue="in.txt\n\nout//x\nout.txt\nq\n")
    c.add("empty_reply_long_name", {"in.txt": GOOD}, dialogue="in.txt\n\n" + "n" * 300 + "\nq\nq\n")
    c.add("empty_reply_missing_file", {"in.txt": GOOD}, dialogue="\nnosuch\nout.txt\nq\n")
    c.add("three_pairs_with_errors_last", {"a.txt": a, "b.txt": b, "c.txt": scen(rec(M="6.5x"))},
          dialogue="a.txt\nra.txt\nb.txt\nrb.txt\nc.txt\nrb.txt\nq\n")


def corpus_cases(c, repo):
    corpus = os.path.join(repo, "fuzz", "corpus", "fuzz_record_loop")
    for entry in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, entry), "rb") as f:
            c.add(f"corpus_{entry[:12]}", {"in.txt": f.read()})
    with open(os.path.join(repo, "examples", "scenarios.txt"), "rb") as f:
        example = f.read()
    c.add("example", {"scenarios.txt": example}, dialogue="scenarios.txt\nmy-report.txt\nq\n")
    c.add("example_twice", {"scenarios.txt": example, "again.txt": example},
          dialogue="scenarios.txt\nmy-report.txt\nagain.txt\nmy-report.txt\nq\n")


# Large files: plain records, one per line, as the multi-threaded path takes them.

def plain_records(count, seed):
    r = random.Random(seed)
    out = []
    for _ in range(count):
        style = r.randint(0, 2)
        z_tor = r.randint(0, 150)
        r_rup = r.randint(z_tor * 10, 30000)
        values = dict(PERIOD=r.choice(PERIODS), M=f"{r.randint(450, 800) / 100:.2f}",
                      F_RV="1" if style == 1 else "0", F_NM="1" if style == 2 else "0",
                      Z_TOR=f"{z_tor / 10:.1f}", DIP=str(r.randint(20, 90)),
                      V_S30=f"{r.randint(1500, 15000) / 10:.1f}", F_VS=str(r.randint(0, 1)),
                      Z1="-999" if r.randint(0, 3) == 0 else f"{r.randint(50, 10000) / 10:.1f}",
                      R_Rup=f"{r_rup / 100:.2f}", R_JB=f"{r.randint(0, r_rup) / 100:.2f}",
                      R_x=f"{r.randint(-r_rup, r_rup) / 100:.2f}")
        out.append(values)
    return out


def line_of(values, sep=" "):
    return sep.join(values[f] for f in FIELDS)


def chunk_starts(lines):
    """The record index at which each chunk of read-ahead begins (lines with their line ends)."""
    starts, i = [], 0
    while i < len(lines):
        starts.append(i)
        used = len(lines[i])
        i += 1
        while i < len(lines) and used + len(lines[i]) <= CHUNK_BYTES:
            used += len(lines[i])
            i += 1
    return starts


def pad(text):
    assert len(text) < EDGE_WIDTH, text
    return text.ljust(EDGE_WIDTH - 1) + "\n"


# Each kind of line put in among plain records: from the values of the
# record it replaces, the line (or two lines, which replace two records).
ANOMALIES = {
    "null_z1": lambda v: [" ".join(v[f] for f in FIELDS[:8]) + ",," + " ".join(v[f] for f in FIELDS[9:])],
    "two_lines": lambda v: [" ".join(v[f] for f in FIELDS[:6]), " ".join(v[f] for f in FIELDS[6:])],
    "bad_value": lambda v: [line_of(dict(v, M=v["M"] + "x"))],
    "check_fails": lambda v: [line_of(dict(v, R_JB=str(float(v["R_Rup"]) + 1)))],
    "period_12": lambda v: [line_of(dict(v, PERIOD="12"))],
    "slash": lambda v: [" ".join(v[f] for f in FIELDS[:4]) + " /"],
    "cosh": lambda v: [line_of(dict(v, M="100"))],
    "period_not_in_table": lambda v: [line_of(dict(v, PERIOD="0.015"))],
    "commas_and_repeat": lambda v: [",".join(v[f] for f in FIELDS[:10]) + ",2*" + v["R_JB"]],
    "blank_line": lambda v: ["", line_of(v)],
}

# After these the run goes on with another file pair: a record of nulls and a
# slash that take the rest of their values from the last record the big file left.
FOLLOW = scen("0.2 /", ",,,,,,,,,,,,", ",,,,,,,,,-999")


def big_cases(c):
    three = "all one two"
    # Edge files: fixed-width lines, so the chunk edges are known. Every
    # kind goes at the first and the last line of a chunk (the first one
    # handed out, and one far past the first round of read-ahead) and at the
    # file's last record; most also at its first record and mid-chunk.
    sizes = (20000, 50000, 100000)
    base = plain_records(max(sizes), seed=1000)
    base_lines = [pad(line_of(v)) for v in base]
    n = 0
    for kind, make in ANOMALIES.items():
        for where in ("first_record", "chunk_last", "chunk_first", "far_chunk_first", "middle", "last_record"):
            if where in ("middle", "first_record") and kind in ("cosh", "period_not_in_table", "blank_line"):
                continue
            count = sizes[n % len(sizes)]
            n += 1
            records = base[:count]
            lines = base_lines[:count]
            starts = chunk_starts(lines)
            at = {"first_record": 0,
                  "chunk_last": starts[1] - 1,
                  "chunk_first": starts[1],
                  "far_chunk_first": starts[min(60, len(starts) - 2)],
                  "middle": starts[len(starts) // 2] + 200,
                  "last_record": count - 1}[where]
            new = make(records[at])
            if len(new) == 2 and at == count - 1:
                at -= 1
            if kind == "null_z1" and at > 0:
                lines[at - 1] = pad(line_of(dict(records[at - 1], Z1="-999")))
            lines[at:at + len(new)] = [pad(t) for t in new]
            # After a period of 12 the same file is given again: its records
            # go on from the line after that record. Otherwise another file
            # takes values from the record the big file left in the store.
            if kind == "period_12":
                dialogue = "big.txt\nbig-report.txt\nbig.txt\nagain.txt\nfollow.txt\nfollow-report.txt\nq\n"
            else:
                dialogue = "big.txt\nbig-report.txt\nfollow.txt\nfollow-report.txt\nq\n"
            c.add(f"edge_{kind}_{where}", {"big.txt": HEADER + "\n" + "".join(lines), "follow.txt": FOLLOW},
                  dialogue=dialogue, cpus=three)

    # Files of ordinary lines (no padding).
    plain = [line_of(v) for v in plain_records(100000, seed=7)]
    body = "\n".join(plain) + "\n"
    c.add("big_plain_100k", {"big.txt": HEADER + "\n" + body, "follow.txt": FOLLOW},
          dialogue="big.txt\nbig-report.txt\nfollow.txt\nfollow-report.txt\nq\n", cpus=three)
    c.add("big_plain_no_last_line_end", {"big.txt": HEADER + "\n" + body[:-1]}, cpus=three,
          dialogue="big.txt\nbig-report.txt\nq\n")
    c.add("big_plain_short_last_record", {"big.txt": HEADER + "\n" + body + "0.2 6.5 1 0 3\n", "follow.txt": FOLLOW},
          dialogue="big.txt\nbig-report.txt\nfollow.txt\nfollow-report.txt\nq\n", cpus=three)
    c.add("big_same_report_twice", {"big.txt": HEADER + "\n" + body, "big2.txt": HEADER + "\n" + body[:1000000]},
          dialogue="big.txt\nr.txt\nbig2.txt\nr.txt\nq\n", cpus=three)
    c.add("big_long_first_line", {"big.txt": "#" * 50000 + "\n" + body[:2000000]}, cpus=three,
          dialogue="big.txt\nbig-report.txt\nq\n")
    c.add("big_existing_longer_report", {"big.txt": HEADER + "\n" + "\n".join(plain[:30000]) + "\n",
                                         "big-report.txt": "z" * 125 + "\r\n" + ("y" * 123 + "\r\n") * 40000},
          dialogue="big.txt\nbig-report.txt\nq\n", cpus=three)

    crlf = "\r\n".join(plain[:50000]) + "\r\n"
    c.add("big_crlf_50k", {"big.txt": HEADER + "\r\n" + crlf, "follow.txt": FOLLOW},
          dialogue="big.txt\r\nbig-report.txt\r\nfollow.txt\r\nfollow-report.txt\r\nq\r\n", cpus=three)
    crlf_lines = plain[:50000]
    crlf_lines[41234] = line_of(dict(plain_records(1, 3)[0], DIP="4.5.6"))
    c.add("big_crlf_bad_value", {"big.txt": HEADER + "\r\n" + "\r\n".join(crlf_lines) + "\r\n"},
          dialogue="big.txt\r\nbig-report.txt\r\nq\r\n", cpus=three)

    # Plain records with a line of another kind every so often: the work
    # goes back and forth between the workers and the sequential reader.
    r = random.Random(11)
    mixed = list(plain[:60000])
    kinds = [
        lambda v: ",".join(v[f] for f in FIELDS),
        lambda v: "\t".join(v[f] for f in FIELDS),
        lambda v: " ".join(v[f] for f in FIELDS[:8]) + ",," + " ".join(v[f] for f in FIELDS[9:]),
        lambda v: " ".join(v[f] for f in FIELDS[:5]) + "\n" + " ".join(v[f] for f in FIELDS[5:]),
        lambda v: " ".join(v[f] for f in FIELDS[:4]) + " /",
        lambda v: "",
        lambda v: "   \t",
        lambda v: line_of(v) + " trailing junk 1 2 3",
        lambda v: line_of(dict(v, R_x=v["R_x"] + "E0")),
        lambda v: line_of(dict(v, M="nan")),
        lambda v: line_of(dict(v, R_x="inf")),
        lambda v: line_of(dict(v, Z1="-999.0", V_S30="0")),
        lambda v: "2*" + v["PERIOD"] + " " + " ".join(v[f] for f in FIELDS[2:]),
        lambda v: " ".join(v[f] for f in FIELDS[:11]) + " 1*" + v["R_x"],
        lambda v: "," + " ".join(v[f] for f in FIELDS[1:]),
        lambda v: line_of(v) + "\r",
        lambda v: " " * 85 + line_of(v),
        lambda v: line_of(v) + " " + "-" * 33000,
        lambda v: "0.2 6.5 1 0 3 45\n\n\n760 0 -999 20 18.5 18.5",
    ]
    at = 0
    while True:
        at += r.randint(1, 700)
        if at >= len(mixed):
            break
        v = plain_records(1, seed=at)[0]
        mixed[at] = kinds[at % len(kinds)](v)
    c.add("big_mixed_lines", {"big.txt": HEADER + "\n" + "\n".join(mixed) + "\n", "follow.txt": FOLLOW},
          dialogue="big.txt\nbig-report.txt\nfollow.txt\nfollow-report.txt\nq\n", cpus=three)
    dense = list(plain[:30000])
    for i in range(3, len(dense), 3):
        dense[i] = kinds[(i // 3) % len(kinds)](plain_records(1, seed=i)[0])
    c.add("big_dense_mixed_lines", {"big.txt": HEADER + "\n" + "\n".join(dense) + "\n"},
          dialogue="big.txt\nbig-report.txt\nq\n", cpus=three)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_cases.py REPO_ROOT OUT_DIR")
    repo, out = sys.argv[1], sys.argv[2]
    c = Cases(out)
    error_cases(c)
    check_cases(c)
    free_form_cases(c)
    dialogue_cases(c)
    corpus_cases(c, repo)
    big_cases(c)


if __name__ == "__main__":
    main()
