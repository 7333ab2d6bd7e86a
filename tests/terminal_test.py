#!/usr/bin/python3
"""zeli FILE at a pseudo-terminal, as a person runs it: the threshold is asked only when standard
input and output are both the terminal; several files dropped are each read and reported in
turn; a refusal speaks to whoever dropped the file; a signal at the closing pause leaves the terminal as it
was; the report beside the data set follows no other user's link in a shared folder.

Usage: terminal_test.py ZELI EXAMPLES. Prints a line per failed check and a summary; exit 1 on
any failure.
"""

import fcntl
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 60  # seconds for any one wait; the runs take well under one
failures = []
passed = 0


def check(name, condition, detail=""):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(name)
        print(f"FAIL: {name}" + (f" ({detail})" if detail else ""))


def controlling_terminal():
    """In the child: its own session, with the pseudo-terminal on standard input as its terminal,
    so that Ctrl-C typed there reaches it as SIGINT."""
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class TerminalRun:
    """zeli with standard input (and output, unless a file is given) on a new pseudo-terminal."""

    def __init__(self, zeli, arguments, folder, stdout=None):
        self.master, self.slave = pty.openpty()
        self.output = b""
        self.process = subprocess.Popen([zeli] + arguments, cwd=folder, stdin=self.slave,
                                        stdout=self.slave if stdout is None else stdout,
                                        stderr=subprocess.PIPE, preexec_fn=controlling_terminal)

    def read_until(self, text):
        """What the terminal shows, until `text` (bytes) appears; False when it does not in time."""
        deadline = time.monotonic() + TIMEOUT
        while text not in self.output and time.monotonic() < deadline:
            try:
                os.set_blocking(self.master, False)
                self.output += os.read(self.master, 4096)
            except (BlockingIOError, OSError):
                time.sleep(0.02)
        return text in self.output

    def type(self, text):
        os.write(self.master, text)

    def finish(self):
        """The exit status (None when zeli ran past the time limit and was killed) and standard error."""
        try:
            _, errors = self.process.communicate(timeout=TIMEOUT)
            status = self.process.returncode
        except subprocess.TimeoutExpired:
            self.process.kill()
            _, errors = self.process.communicate()
            status = None
        return status, errors.decode(errors="replace")

    def echoes(self):
        """Whether the terminal echoes and reads whole lines, as a shell leaves it."""
        flags = termios.tcgetattr(self.slave)[3]
        return bool(flags & termios.ECHO) and bool(flags & termios.ICANON)

    def close(self):
        os.close(self.master)
        os.close(self.slave)


def signals_at_the_pause(zeli, folder):
    # Ctrl-C and Ctrl-\ typed at the pause, and SIGTERM sent to it: the terminal echoes again, and
    # zeli ends through the signal.
    ways = [("Ctrl-C", b"\x03", signal.SIGINT), ("Ctrl-\\", b"\x1c", signal.SIGQUIT),
            ("SIGTERM", None, signal.SIGTERM)]
    for name, key, number in ways:
        run = TerminalRun(zeli, ["five.csv"], folder)
        asked = run.read_until(b"greater than zero):")
        check(f"{name} at the pause: the threshold is asked", asked, run.output[-200:])
        run.type(b"6\n")
        paused = run.read_until(b"Press any key")
        check(f"{name} at the pause: the pause is reached", paused, run.output[-200:])
        # The pause sets the terminal up only after writing its line: wait until echo is off.
        deadline = time.monotonic() + TIMEOUT
        while paused and run.echoes() and time.monotonic() < deadline:
            time.sleep(0.02)
        if key is None:
            run.process.send_signal(number)
        else:
            run.type(key)
        status, errors = run.finish()
        check(f"{name} at the pause: ends zeli by {number.name}", status == -number, f"status {status}; {errors}")
        check(f"{name} at the pause: the terminal echoes again", run.echoes())
        run.close()


def output_not_a_terminal(zeli, folder):
    # zeli FILE > out.txt from a terminal: the prompt would go into the file and zeli would wait
    # unseen. It is the usage error of a missing threshold instead, at once.
    with open(os.path.join(folder, "out.txt"), "wb") as out:
        run = TerminalRun(zeli, ["five.csv"], folder, stdout=out)
        status, errors = run.finish()
        run.close()
    check("output to a file: the usage error", status == 2 and "give one or more thresholds" in errors,
          f"status {status}; {errors}")


def foreign_link_beside_the_data_set(zeli, folder):
    # The report beside the data set, in a sticky folder anyone may write to, is another
    # user's link to root's file: refused, the file kept. The user's own link there is followed.
    shared = os.path.join(folder, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    shutil.copy(os.path.join(folder, "five.csv"), shared)
    root_file = os.path.join(folder, "root_file")
    with open(root_file, "w") as file:
        file.write("root file\n")
    link = os.path.join(shared, "five ZELI 6.csv")
    os.symlink(root_file, link)
    for owner, followed in (("nobody", False), ("root", True)):
        os.system(f"chown -h {owner} '{link}'")
        run = TerminalRun(zeli, ["shared/five.csv"], folder)
        run.read_until(b"greater than zero):")
        run.type(b"6\n")
        run.read_until(b"Press any key")
        run.type(b"x")
        status, errors = run.finish()
        run.close()
        with open(root_file) as file:
            kept = file.read() == "root file\n"
        if followed:
            check("the user's own link beside the data set: followed", status == 0 and not kept,
                  f"status {status}; {errors}")
        else:
            check("another user's link beside the data set: refused, the file kept",
                  status == 1 and kept and "belongs to nobody" in errors, f"status {status}; {errors}")


def drop(zeli, files, folder, answers):
    """zeli FILE... at the terminal, as dropping files runs it: `answers` typed one at each
    threshold prompt, then a key at the pause. The run's status, screen and standard error."""
    run = TerminalRun(zeli, files, folder)
    for answer in answers:
        run.read_until(b"greater than zero):")
        run.type(answer + b"\n")
    run.read_until(b"Press any key")
    run.type(b"x")
    status, errors = run.finish()
    run.close()
    return status, run.output.decode(errors="replace"), errors


def several_files_dropped(zeli, folder):
    # Each data set in turn, with its own threshold and a report named after both; one pause.
    shutil.copy(os.path.join(folder, "five.csv"), os.path.join(folder, "cinq.csv"))
    status, screen, errors = drop(zeli, ["five.csv", "cinq.csv"], folder, [b"6", b"6.5"])
    reports = [os.path.join(folder, name) for name in ("five ZELI 6.csv", "cinq ZELI 6.5.csv")]
    check("two files dropped: a report each, named after the data set and the threshold",
          status == 0 and all(os.path.exists(report) for report in reports), f"status {status}; {errors}")
    check("two files dropped: each summary, one pause",
          screen.count("Read 5 compounds with 1 descriptor.") == 2 and screen.count("Press any key") == 1, screen)
    check("two files dropped: each report's place",
          all(f'zeli: the report is "{report}"' in errors for report in reports), errors)
    # An empty class: the index line shows NaN as the table under it does.
    status, screen, errors = drop(zeli, ["five.csv"], folder, [b"100"])
    check("an index that is not a number: nan on its line and in the table",
          status == 0 and "(ZELI):nan\r\n" in screen and "100,0,5,0,5,nan" in screen, screen)
    # A report that would land on another data set dropped with it is refused; that data set is kept.
    shutil.copy(os.path.join(folder, "five.csv"), reports[0])
    status, screen, errors = drop(zeli, ["five.csv", "five ZELI 6.csv"], folder, [b"6", b"6"])
    with open(reports[0], "rb") as kept, open(os.path.join(folder, "five.csv"), "rb") as original:
        check("a report that would replace another dropped data set: refused, the data set kept",
              status == 1 and kept.read() == original.read() and "would replace a data set" in errors,
              f"status {status}; {errors}")


def refusals_for_a_dropped_file(zeli, folder):
    # The message names no option; its command lines, run as shown, read the file.
    with open(os.path.join(folder, "two activities.csv"), "w") as file:
        file.write("id,pIC50,pKi,d1\na,6,6.1,1\nb,7,7.2,2\nc,5,5.3,4\nd,8,8.1,3\n")
    with open(os.path.join(folder, "README.txt"), "w") as file:
        file.write("Read me first\nThis folder holds data sets.\n")
    for name, says in (("two activities.csv", "2 columns are named as activities"),
                       ("README.txt", "line 1 holds no")):
        status, screen, errors = drop(zeli, [name], folder, [])
        message = errors.split("\nOr run it")[0]
        check(f"{name} dropped: refused in words for whoever dropped it",
              status == 1 and says in message and "--" not in message and "is not given" not in message, errors)
        commands = [line.strip() for line in errors.splitlines() if line.startswith("  zeli ")]
        for command in commands:
            ran = subprocess.run(["sh", "-c", command.replace("zeli ", "\"$ZELI\" ", 1).replace("THRESHOLD", "6.5")],
                                 cwd=folder, capture_output=True, env=dict(os.environ, ZELI=zeli))
            check(f"{name} dropped: the command line shown reads the file ({command})", ran.returncode == 0,
                  ran.stderr.decode(errors="replace"))
        check(f"{name} dropped: a command line is shown when a way was tried",
              (len(commands) == 2) == (name == "two activities.csv"), errors)


def main():
    zeli, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(examples, "five.csv"), folder)
        signals_at_the_pause(zeli, folder)
        output_not_a_terminal(zeli, folder)
        several_files_dropped(zeli, folder)
        refusals_for_a_dropped_file(zeli, folder)
        if os.geteuid() == 0:
            foreign_link_beside_the_data_set(zeli, folder)
        else:
            print("SKIP: another user's link beside the data set: making it needs root")
    print(f"terminal_test: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
