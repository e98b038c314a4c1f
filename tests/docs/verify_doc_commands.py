"""Every fenced block of the README and docs/ does what the page says: run,
compiled or compared, by the word after its opening fence.

    sh, bash     run with bash -eu, as a shell runs it; it must succeed
    console      `$ ` lines run in turn, each one's output compared with the
                 lines under it (trailing blanks and CRs aside)
    python       run with the build's interpreter and package; it must succeed
    cpp          compiled and linked against the core library, then run; a
                 block without main() is the body of one (its #include lines
                 above it). "prints `...`" just after it: its output, compared
    text         output or a synopsis, shown only
    cmake        a consumer's CMakeLists.txt: the package stage builds
                 examples/cpp-consumer, which is the same
    LANG norun   shown, not run: an install, a server, an interactive
                 session, or the suite itself

Any other word, or none, fails the test. Blocks run in a scratch folder
holding a copy of examples/ and build/ (a link to the build tree), the
shell's at its top, Python's in examples/.

Environment (ctest sets it): ORVIKA_SOURCE, ORVIKA_BUILD, ORVIKA_PYTHON
(the interpreter, empty where the build has no Python package), CXX,
ORVIKA_CORE_LIBRARY and ORVIKA_CORE_LINK (the core library and the layers
under it, and what they link).
"""

from __future__ import annotations

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

SOURCE = Path(os.environ["ORVIKA_SOURCE"])
BUILD = Path(os.environ["ORVIKA_BUILD"])
DOCUMENTS = [SOURCE / "README.md", SOURCE / "CHANGELOG.md", SOURCE / "python" / "README.md", SOURCE / "web" / "README.md",
             *sorted((SOURCE / "docs").glob("*.md"))]
SHOWN_ONLY = {"text", "cmake"}


@dataclass
class Block:
    path: Path
    line: int
    words: list[str]
    body: str
    after: str  # the text up to the next block

    @property
    def where(self) -> str:
        return f"{self.path.relative_to(SOURCE)}:{self.line}"


def blocks(path: Path) -> list[Block]:
    lines = path.read_text(encoding="utf-8").split("\n")
    found: list[Block] = []
    i = 0
    while i < len(lines):
        m = re.match(r"^(\s*)```(.*)$", lines[i])
        if not m:
            i += 1
            continue
        indent, words, start = len(m.group(1)), m.group(2).split(), i
        i += 1
        body = []
        while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
            body.append(lines[i][indent:])
            i += 1
        i += 1
        after = []
        j = i
        while j < len(lines) and not lines[j].lstrip().startswith("```"):
            after.append(lines[j])
            j += 1
        found.append(Block(path, start + 1, words, "\n".join(body) + "\n", "\n".join(after)))
    return found


def environment() -> dict[str, str]:
    env = dict(os.environ)
    env["PATH"] = f"{BUILD}{os.pathsep}{env.get('PATH', '')}"
    env["PYTHONPATH"] = str(BUILD / "python")
    env["MPLBACKEND"] = "Agg"
    return env


def scratch() -> Path:
    top = Path(tempfile.mkdtemp(prefix="orvika-docs-"))
    shutil.copytree(SOURCE / "examples", top / "examples")
    (top / "build").symlink_to(BUILD)
    return top


def run(argv: list[str], cwd: Path, what: str, **options) -> subprocess.CompletedProcess:
    done = subprocess.run(argv, cwd=cwd, env=environment(), capture_output=True, timeout=600, **options)
    if done.returncode != 0:
        raise AssertionError(f"{what}: exit status {done.returncode}\n"
                             f"stdout:\n{done.stdout.decode('latin1')}\nstderr:\n{done.stderr.decode('latin1')}")
    return done


def tidy(text: str) -> list[str]:
    lines = [line.rstrip(" \t\r") for line in text.split("\n")]
    while lines and lines[-1] == "":
        lines.pop()
    return lines


def check_console(block: Block, top: Path) -> None:
    commands: list[tuple[str, list[str]]] = []
    lines = block.body.rstrip("\n").split("\n")
    k = 0
    while k < len(lines):
        if not lines[k].startswith("$ "):
            raise AssertionError(f"{block.where}: console output before any command: {lines[k]!r}")
        command = lines[k][2:]
        while command.endswith("\\") and k + 1 < len(lines):
            k += 1
            command = command + "\n" + lines[k]
        k += 1
        output = []
        while k < len(lines) and not lines[k].startswith("$ "):
            output.append(lines[k])
            k += 1
        commands.append((command, output))
    script = ["set -eu"]
    for n, (command, _) in enumerate(commands):
        script += [f"printf '\\n@@@{n}@@@\\n'", command]
    done = run(["bash", "-c", "\n".join(script)], top, block.where)
    parts = re.split(r"\n@@@\d+@@@\n", "\n" + done.stdout.decode("latin1"))[1:]
    for (command, expected), got in zip(commands, parts):
        if tidy(got) != tidy("\n".join(expected)):
            raise AssertionError(f"{block.where}: `{command}` printed\n{got}\nwhere the page shows\n"
                                 + "\n".join(expected))


def check_cpp(block: Block, top: Path) -> None:
    includes = [l for l in block.body.split("\n") if l.startswith("#include")]
    rest = "\n".join(l for l in block.body.split("\n") if not l.startswith("#include"))
    source = block.body if re.search(r"\bint main\s*\(", block.body) else \
        "\n".join(includes) + "\n\nint main() {\n" + rest + "\n}\n"
    folder = Path(tempfile.mkdtemp(dir=top))
    (folder / "snippet.cpp").write_text(source, encoding="utf-8")
    compiler = shlex.split(os.environ.get("CXX", "c++"))
    run(compiler + ["-std=c++20", "-Wall", "-Wextra", "-Werror", "-Wno-unused-variable",
                    "-Wno-unused-but-set-variable", f"-I{SOURCE / 'include'}", "snippet.cpp",
                    *shlex.split(os.environ["ORVIKA_CORE_LIBRARY"]),
                    *shlex.split(os.environ.get("ORVIKA_CORE_LINK", "")),
                    "-o", "snippet"], folder, f"{block.where}: compiling")
    done = run([str(folder / "snippet")], folder, f"{block.where}: running")
    said = re.match(r"\s*prints `([^`]*)`", block.after)
    if said and done.stdout.decode("latin1").strip() != said.group(1).strip():
        raise AssertionError(f"{block.where}: printed {done.stdout!r}, the page says `{said.group(1)}`")


def check(block: Block, top: Path) -> str:
    if not block.words:
        raise AssertionError(f"{block.where}: a block without a word after its fence")
    language, marks = block.words[0], block.words[1:]
    if marks == ["norun"]:
        return "shown"
    if marks:
        raise AssertionError(f"{block.where}: unknown marks {marks}")
    if language in SHOWN_ONLY:
        return "shown"
    if language in ("sh", "bash"):
        run(["bash", "-eu", "-c", block.body], top, block.where)
    elif language == "console":
        check_console(block, top)
    elif language == "python":
        python = os.environ.get("ORVIKA_PYTHON", "")
        if not python:
            return "skipped: no Python package in this build"
        (top / "examples" / "snippet.py").write_text(block.body, encoding="utf-8")
        run([python, "snippet.py"], top / "examples", block.where)
    elif language == "cpp":
        check_cpp(block, top)
    else:
        raise AssertionError(f"{block.where}: no rule for ```{language}")
    return "checked"


def main() -> int:
    counts: dict[str, int] = {}
    failed = 0
    for path in DOCUMENTS:
        for block in blocks(path):
            top = scratch()
            try:
                outcome = check(block, top)
            except (AssertionError, subprocess.TimeoutExpired) as e:
                failed += 1
                outcome = "failed"
                print(f"FAILED {e}", file=sys.stderr)
            finally:
                shutil.rmtree(top, ignore_errors=True)
            counts[outcome] = counts.get(outcome, 0) + 1
            print(f"{outcome:8} {block.where} {' '.join(block.words)}")
    print(", ".join(f"{n} {what}" for what, n in sorted(counts.items())))
    checked = counts.get("checked", 0)
    if checked == 0:
        print("no block was checked", file=sys.stderr)
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
