"""python -m zeli: the zeli program, compiled into the module (the `zeli` command runs this too).

With arguments it is the command line (zeli FILE -t T ...), without them the console dialogue;
the options, the output and the exit status are the program's.
"""

import os
import signal
import sys

from . import _core


def _argument_bytes(argument) -> bytes:
    """An argument's bytes as the program would get them in argv, whatever Python decoded. argv
    can't hold a NUL: the program would see the argument cut there, a file name cut short."""
    encoded = os.fsencode(argument)
    if b"\0" in encoded:
        raise ValueError(f"zeli: the argument {os.fsdecode(argument)!r} holds a NUL character, which no argument "
                         f"or file name can hold")
    return encoded


def main(arguments=None) -> int:
    """Runs the program on `arguments` (sys.argv[1:] when None) and returns its exit status."""
    if arguments is None:
        arguments = sys.argv[1:]
    # The program writes to the process's own standard output and error: what Python holds in its
    # buffers goes first, so that the lines keep their order.
    sys.stdout.flush()
    sys.stderr.flush()
    # As the program: Ctrl-C ends it at once, and a closed pipe (zeli ... | head) ends it quietly.
    # Python would otherwise wait for the run to return and turn the pipe into an error.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    if hasattr(signal, "SIGPIPE"):
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    return _core.run_program([b"zeli"] + [_argument_bytes(argument) for argument in arguments])


if __name__ == "__main__":
    sys.exit(main())
