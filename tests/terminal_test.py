#!/usr/bin/python3
"""zeli FILE at a pseudo-terminal, as a person runs it: the threshold is asked only when standard
input and output are both the terminal; a signal at the closing pause leaves the terminal as it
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
    # Output_ZELI.csv beside the data set, in a sticky folder anyone may write to, is another
    # user's link to root's file: refused, the file kept. The user's own link there is followed.
    shared = os.path.join(folder, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    shutil.copy(os.path.join(folder, "five.csv"), shared)
    root_file = os.path.join(folder, "root_file")
    with open(root_file, "w") as file:
        file.write("root file\n")
    link = os.path.join(shared, "Output_ZELI.csv")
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


def main():
    zeli, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(os.path.join(examples, "five.csv"), folder)
        signals_at_the_pause(zeli, folder)
        output_not_a_terminal(zeli, folder)
        if os.geteuid() == 0:
            foreign_link_beside_the_data_set(zeli, folder)
        else:
            print("SKIP: another user's link beside the data set: making it needs root")
    print(f"terminal_test: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
