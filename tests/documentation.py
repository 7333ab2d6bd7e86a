"""The documentation holds as written: every link between the README and the pages of docs/ leads
to a file and heading that exist, the quick start's scripts are there, and every `$ zeli ...`
example of the README and docs/command-line.md, run on the shipped data sets, prints the lines
shown (standard error's `zeli:` lines, then standard output's). The pages show the examples run in
/home/me/project.

Usage: documentation.py ZELI SOURCE, or documentation.py --self-test."""

import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

PAGES_WITH_COMMANDS = ["README.md", "docs/command-line.md"]
LINK = re.compile(r"\]\(([^)\s]+)\)")


def slug(heading):
    """The anchor GitHub gives a heading: lower case, punctuation dropped, spaces as hyphens."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def outside_fences(text):
    """The lines of a Markdown text that are not in a fenced block."""
    inside = False
    for line in text.splitlines():
        if line.startswith("```"):
            inside = not inside
        elif not inside:
            yield line


def anchors(path):
    return {slug(line.lstrip("#")) for line in outside_fences(path.read_text()) if re.match(r"#{1,6} ", line)}


def broken_links(source):
    """Each relative link of README.md and docs/*.md whose file or heading is not there."""
    broken = []
    for page in [source / "README.md", *sorted((source / "docs").glob("*.md"))]:
        for line in outside_fences(page.read_text()):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                file_part, _, anchor = target.partition("#")
                linked = (page.parent / file_part).resolve() if file_part else page
                where = f"{page.relative_to(source)}: {target}"
                if not linked.exists():
                    broken.append(f"{where}: no file {file_part}")
                elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                    broken.append(f"{where}: no heading #{anchor} in {linked.relative_to(source)}")
    return broken


def command_examples(text):
    """(command, expected lines) for each `$ zeli ...` line in the fenced blocks of a page."""
    examples, inside, current = [], False, None
    for line in text.splitlines():
        if line.startswith("```"):
            inside, current = not inside, None
        elif inside and line.startswith("$ "):
            current = None
            if line.startswith("$ zeli "):
                current = (line[2:], [])
                examples.append(current)
        elif inside and current is not None:
            current[1].append(line)
    return examples


def write_pandas_export(bzr, path):
    """bzr.csv as pandas writes a frame of it: the index in front, text ids, SMILES, the activity last."""
    lines = bzr.read_text().splitlines()
    header = lines[0].split(",")
    rows = [",".join(["", "chembl_id", "smiles", *header[2:], "pIC50"])]
    for number, line in enumerate(lines[1:]):
        fields = line.split(",")
        rows.append(",".join([str(number), f"CHEMBL{fields[0]}", "c1ccccc1" + "C" * (number % 7), *fields[2:], fields[1]]))
    path.write_text("\n".join(rows) + "\n")


def example_differences(zeli, source):
    """Each command example whose output differs from the lines its page shows."""
    differences = []
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        (work / "examples").mkdir()
        for name in ("five.csv", "bzr.csv"):
            (work / "examples" / name).write_bytes((source / "examples" / name).read_bytes())
        write_pandas_export(source / "examples" / "bzr.csv", work / "export.csv")
        for page in PAGES_WITH_COMMANDS:
            examples = command_examples((source / page).read_text())
            if not examples:
                differences.append(f"{page}: no `$ zeli` example found")
            for command, shown in examples:
                completed = subprocess.run([zeli, *shlex.split(command)[1:]], cwd=work, capture_output=True,
                                           text=True, stdin=subprocess.DEVNULL)
                output = completed.stderr.replace(str(work), "/home/me/project") + completed.stdout
                got = output.splitlines()
                if completed.returncode != 0 or got != shown:
                    differences.append(f"{page}: `{command}` exits {completed.returncode} and prints\n"
                                       + "\n".join(got) + "\ninstead of\n" + "\n".join(shown))
    return differences


def missing_quick_start_scripts(source):
    """The quick start's commands, each a script of the checkout that can run."""
    text = (source / "README.md").read_text()
    block = re.search(r"## Quick start\n.*?```\n(.*?)```", text, re.DOTALL)
    if not block:
        return ["README.md: no quick start block"]
    commands = [line.split()[0] for line in block.group(1).splitlines() if line.strip()]
    missing = [f"README.md quick start: {c} is not an executable script" for c in commands
               if not (source / c).is_file() or not (source / c).stat().st_mode & 0o111]
    if "scripts/run-tests" not in commands:
        missing.append("README.md quick start: scripts/run-tests, the test command, is not there")
    return missing


def self_test():
    """The link check on a small tree with planted faults: a check that never fires must fail."""
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        (root / "docs").mkdir()
        (root / "README.md").write_text("# zeli\n\n## The report: Output_ZELI.csv\n\n[a](docs/page.md#its-here) "
                                        "[b](#the-report-output_zelicsv) [c](https://example.org/x)\n"
                                        "```\n[not a link](nowhere.md)\n```\n")
        (root / "docs" / "page.md").write_text("# Page\n\n## It's here\n\n[back](../README.md)\n")
        assert broken_links(root) == [], broken_links(root)
        (root / "docs" / "page.md").write_text("# Page\n\n## It's here\n\n[gone](missing.md) [no heading](../README.md#nowhere)\n")
        found = broken_links(root)
        assert len(found) == 2 and "no file missing.md" in found[0] and "no heading #nowhere" in found[1], found
        assert command_examples("```\n$ zeli a -t 1\nx\n$ ls\ny\n```\n$ zeli b\n") == [("zeli a -t 1", ["x"])]
    print("documentation self-test: passed")


def main():
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        return 0
    zeli, source = str(pathlib.Path(sys.argv[1]).resolve()), pathlib.Path(sys.argv[2]).resolve()
    failures = broken_links(source) + missing_quick_start_scripts(source) + example_differences(zeli, source)
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"documentation: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
