"""Generated scenario files in every form the program's reader takes."""

from __future__ import annotations

import random

from orvika import PERIODS

PERIOD_TEXTS = ["-1", "-2", "0.01", "0.02", "0.03", "0.04", "0.05", "0.075", "0.1", "0.15", "0.2",
                "0.25", "0.3", "0.4", "0.5", "0.75", "1", "1.5", "2", "3", "4", "5", "7.5", "10"]
assert len(PERIOD_TEXTS) == len(PERIODS)


def _spellings(hundredths: int) -> list[str]:
    """Ways to write hundredths / 100 that the reader takes as the same float."""
    whole, frac = divmod(abs(hundredths), 100)
    sign = "-" if hundredths < 0 else ""
    plain = f"{sign}{whole}.{frac:02d}"
    forms = [plain, f"{sign}{whole}.{frac:02d}0", f"{sign}{abs(hundredths) / 100:.2f}E0",
             f"{sign}{abs(hundredths)}E-2", f"{sign}{abs(hundredths)}D-2", f"{sign}{abs(hundredths)}-2"]
    if frac == 0:
        forms += [f"{sign}{whole}", f"{sign}{whole}.", f"+{plain}" if not sign else f"-0{plain[1:]}"]
    return forms


def _record(rng: random.Random) -> list[int]:
    """One valid record, each value an integer number of hundredths, except the period."""
    z_tor = rng.randint(0, 1500)
    r_rup = z_tor + rng.randint(0, 30000)
    style = rng.randint(0, 2)
    return [
        rng.randrange(len(PERIOD_TEXTS)),          # index into PERIOD_TEXTS
        rng.randint(450, 800),                     # M
        100 if style == 1 else 0,                  # F_RV
        100 if style == 2 else 0,                  # F_NM
        z_tor,                                     # Z_TOR
        rng.randint(2000, 9000),                   # DIP
        rng.randint(15000, 150000),                # V_S30
        rng.randint(0, 1) * 100,                   # F_VS
        -99900 if rng.random() < 0.4 else rng.randint(500, 100000),  # Z1
        r_rup,                                     # R_Rup
        rng.randint(0, r_rup),                     # R_JB
        rng.randint(-20000, 20000),                # R_x
    ]


def _passes_checks(v: list[int]) -> bool:
    return v[2] + v[3] <= 100 and v[10] <= v[9] and v[9] >= v[4]


def generated_scenario_file(records: int, seed: int) -> bytes:
    """A scenario file of valid records written every way the reader allows:
    blanks, tabs and commas, records over several lines, empty lines, null
    values (two commas, a leading comma, r*, a slash) that keep the previous
    record's value, repeats r*v, junk after the last value, every spelling of
    a number. It ends with a period out of range and a record after it."""
    rng = random.Random(seed)
    lines = ["PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x (never read)"]
    store: list[int] | None = None
    for _ in range(records):
        want = _record(rng)
        # Nulls keep the store's value: choose them where the record that
        # results still passes the checks.
        null = [False] * 12
        if store is not None:
            for k in range(12):
                if rng.random() < 0.12:
                    trial = [store[j] if (null[j] or j == k) else want[j] for j in range(12)]
                    if _passes_checks(trial):
                        null[k] = True
            effective = [store[k] if null[k] else want[k] for k in range(12)]
            if not _passes_checks(effective):
                null = [False] * 12
        # A slash ends the read: the rest keeps the store's values.
        slash_at = None
        if store is not None and rng.random() < 0.05:
            slash_at = rng.randint(1, 11)
            effective = [store[k] if (null[k] or k >= slash_at) else want[k] for k in range(12)]
            if not _passes_checks(effective):
                slash_at = None
        tokens: list[str] = []
        k = 0
        while k < 12:
            if slash_at is not None and k == slash_at:
                tokens.append("/")
                break
            if null[k]:
                run = 1
                while k + run < 12 and null[k + run] and (slash_at is None or k + run < slash_at):
                    run += 1
                if rng.random() < 0.5:
                    tokens.append(f"{run}*")
                else:
                    # After a value its separating comma comes first; at the
                    # start of a read a comma is a null already.
                    tokens.append("," * (run + (1 if tokens else 0)))
                k += run
                continue
            text = PERIOD_TEXTS[want[0]] if k == 0 else rng.choice(_spellings(want[k]))
            run = 1
            while (k + run < 12 and not null[k + run] and want[k + run] == want[k] and k > 0
                   and (slash_at is None or k + run < slash_at)):
                run += 1
            if run > 1 and rng.random() < 0.7:
                tokens.append(f"{run}*{text}")
                k += run
            else:
                tokens.append(text)
                k += 1
        if store is None:
            store = [0] * 12
        for j in range(12):
            if not null[j] and (slash_at is None or j < slash_at):
                store[j] = want[j]
        lines.extend(_layout(tokens, rng))
    lines.append("12 6.5 1 0 3 45 760 0 -999 20 18.5 18.5")
    lines.append("0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5")
    return ("\r\n".join(lines) + "\r\n").encode()


def _layout(tokens: list[str], rng: random.Random) -> list[str]:
    """Tokens joined by random separators, sometimes over several lines."""
    out: list[str] = []
    line = ""
    after_commas = False
    for i, t in enumerate(tokens):
        if t.startswith(","):
            line += t
            after_commas = True
        else:
            if after_commas:
                # One more comma here would be one more null.
                line += rng.choice(["", " ", "\t"])
            elif line:
                line += rng.choice([" ", "  ", "\t", ",", " , "])
            line += t
            after_commas = False
        if i < len(tokens) - 1 and t != "/" and rng.random() < 0.06:
            out.append(line)
            if rng.random() < 0.3:
                out.append("")
            line = ""
    if tokens[-1] != "/" and rng.random() < 0.1:
        line += " junk after the record"
    out.append(line)
    return out
