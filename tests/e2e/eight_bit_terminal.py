#!/usr/bin/env python3
"""A terminal for the start-up probe: runs the program in an 80x25 pty under LANG=C and
answers its cursor position request as the terminal named would, after typing some keys.

Usage: eight_bit_terminal.py PROGRAM HOME ANSWER TYPED
ANSWER: "8bit" (the three bytes took three columns) or "utf8" (one column).
Prints the exit status and then everything the program wrote, and exits 0; exits 1
when the program did not end or did not ask."""

import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

ANSWERS = {"8bit": b"\x1b[5;4R", "utf8": b"\x1b[5;2R"}


def main():
    program, home, answer, typed = sys.argv[1:5]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.update(LANG="C", TERM="xterm-256color", VITRINE_HOME=home, VITRINE_PAUSE_SCALE="0")
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execvpe(program, [program], env)
    os.close(slave)
    seen = b""
    asked = False
    deadline = time.monotonic() + 10
    status = None
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            seen += data
        if not asked and b"\x1b[6n" in seen:
            asked = True
            os.write(master, typed.encode() + ANSWERS[answer])
        if asked and (answer == "8bit" or b"ENTER FILE NAME TO USE" in seen):
            if answer != "8bit":
                os.kill(pid, signal.SIGTERM)
            break
    end = time.monotonic() + 5
    while status is None and time.monotonic() < end:
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(code)
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                seen += os.read(master, 65536)
            except OSError:
                pass
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        print("the program did not end")
        return 1
    if not asked:
        print("the program did not ask where the cursor is")
        return 1
    print(status)
    sys.stdout.write(seen.decode("latin-1"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
