"""python -m zeli: the zeli program, compiled into the module (the `zeli` command runs this too).

With arguments it is the command line (zeli FILE -t T ...), without them the console dialogue;
the options, the output and the exit status are the program's.
"""

import os
import signal
import sys

from . import _core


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
    # The arguments' bytes as the program would get them in argv, whatever Python decoded.
    return _core.run_program([b"zeli"] + [os.fsencode(argument) for argument in arguments])


if __name__ == "__main__":
    sys.exit(main())
