#!/usr/bin/env python3
"""What a user feels: start-up time, key echo latency, the bytes sent to the terminal
and the time of a screen-only listing, for build/vitrine beside a bare ncursesw program
(and, for the listing, the hard copy and the review, beside writing the bytes that the
same screen sends when every piece is drawn, as at the default pauses, and what the hard
copy prints), in an 80x25 pty. Then, without a target, the PDF report through vitrine,
which hands it to vitrine-documents beside it, beside the report of vitrine-documents
run directly; and the web page, the CSV and JSON exports, stats and check beside cat of
the same bytes (check: of the three files it reads).

Usage: pty_bench.py VITRINE BARE [--runs N]
Prints each figure beside its baseline (medians of interleaved runs) and their ratio
(the median of the runs' own ratios), and exits 1 when a target is missed."""

import argparse
import fcntl
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
QUIET = 0.05  # seconds of silence that end one key's output


class Pty:
    def __init__(self, argv, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.started = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.execvpe(argv[0], argv, env)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.seen = b""

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.seen += data
        return data

    def wait_for(self, text, timeout=10.0):
        """Reads until `text` has been sent; returns the moment it arrived."""
        deadline = time.perf_counter() + timeout
        start = len(self.seen)
        while time.perf_counter() < deadline:
            if self.read_some(0.05) and text in self.seen[max(0, start - len(text)):]:
                return time.perf_counter()
        raise TimeoutError(f"never saw {text!r}")

    def drain(self, quiet=QUIET):
        total = 0
        while True:
            data = self.read_some(quiet)
            if not data:
                return total
            total += len(data)

    def send(self, data):
        os.write(self.fd, data)

    def echo(self, key):
        """Sends one key; returns (latency to the first byte, bytes of the echo)."""
        self.drain(0.02)
        sent = time.perf_counter()
        self.send(key)
        first = None
        echoed = b""
        while True:
            data = self.read_some(QUIET if first else 2.0)
            if not data:
                break
            if first is None:
                first = time.perf_counter()
            echoed += data
        if key not in echoed:
            raise RuntimeError(f"{key!r} was not echoed: {echoed!r}")
        return first - sent, len(echoed)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass
        os.close(self.fd)


# Pauses of no length, as the figures are taken; and pauses so short that they take no
# time to speak of, but each still shows its frame, as the default pauses do.
NO_PAUSES = "0"
EVERY_FRAME = "0.000001"


def environment(home, pause_scale=NO_PAUSES):
    env = dict(os.environ)
    env.update(VITRINE_HOME=home, VITRINE_PAUSE_SCALE=pause_scale, TERM="xterm-256color",
               LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    return env


def int_text(n):
    return (" " if n >= 0 else "") + str(n)


def field(text, width):
    return text.encode("ascii")[:width].ljust(width, b" ")


def write_database(folder, name, count):
    """A database of `count` pieces with a sorted index, as the program writes them."""
    drive = os.path.join(folder, "A")
    os.makedirs(drive, exist_ok=True)
    records = []
    names = []
    for r in range(1, count + 1):
        piece_name = f"PIECE {r:04d}"
        names.append((piece_name, r))
        rec = (field(piece_name, 26) + field(f"DESCRIPTION OF PIECE {r}", 30)
               + field("MAKER CO", 20) + field("CARS", 8) + field("1:43", 8)
               + field(f"{r * 3}.50", 10) + field(f"{r}.25", 10) + field("06/85", 5))
        counter = int_text(count if r == 1 else r - 1).encode().ljust(4, b" ")
        records.append(rec + counter + b"\0" * 7)
    with open(os.path.join(drive, name + ".DAT"), "wb") as out:
        out.write(b"".join(records))
    with open(os.path.join(drive, name + ".INF"), "wb") as out:
        out.write(field("CARS", 8) + b" " * 8 * 39)
    index = [b" " * 30]
    for piece_name, r in sorted(names):
        index.append(field(piece_name, 26) + int_text(r).encode().ljust(4, b" "))
    index.append(field("ZZZZZZ", 26) + b"****")
    with open(os.path.join(drive, name + ".KEY"), "wb") as out:
        out.write(b"".join(index))
    return names


def changed_cells_per_piece(count):
    """Non-blank cells that a screen-only listing writes for one piece (its 3 rows
    and the rule), averaged over the listing."""
    cells = 0
    for r in range(1, count + 1):
        row1 = "File# " + int_text(r) + " "
        row23 = (f"PIECE {r:04d}".ljust(26) + "   " + f"DESCRIPTION OF PIECE {r}".ljust(30)
                 + " " + "MAKER CO".ljust(20) + "1:43".ljust(8) + " " * 9 + "CARS".ljust(8)
                 + " " * 8 + "06/85" + " " * 8 + f"${r}.25".rjust(11) + " " * 8
                 + f"${r * 3}.50".rjust(11))
        cells += sum(1 for ch in row1 + row23 if ch != " ") + 78
    return cells / count


def startup_time(argv):
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    p = Pty(argv, environment(home))
    try:
        return p.wait_for(b"PRESS CAP LOCK KEY:") - p.started
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)


def measure_startups(programs, runs):
    """The start-up times of each program; the runs alternate between the programs so
    that a change in the machine's load falls on all of them alike."""
    times = [[] for _ in programs]
    for _ in range(runs):
        for i, argv in enumerate(programs):
            times[i].append(startup_time(argv))
    return times


def open_session(argv, home, in_form=None):
    """A program waiting for keys: the bare one at its line, vitrine at the name
    prompt (in_form False) or in the first field of the piece form (in_form True)."""
    p = Pty(argv, environment(home))
    p.wait_for(b"PRESS CAP LOCK KEY:")
    if in_form is not None:
        p.send(b"A")
        p.wait_for(b"ENTER FILE NAME TO USE")
        if in_form:
            p.send(b"BENCH\r")
            p.wait_for(b"YOUR CHOICE:")
            p.send(b"1")
            p.wait_for(b"ENTER (Q) AT ANY LINE TO QUIT:")
    p.drain()
    return p


def measure_echoes(bare, vitrine, keys, rounds):
    """(median latency, median bytes) of the echo in the bare program, at vitrine's name
    prompt and in its form field, over `rounds` fresh sessions of `keys` keys each (the
    form's name field holds 26 characters). The keys go to the three in turn, so that
    the machine's load falls on all of them alike, each key to another one first."""
    results = [[], [], []]
    for _ in range(rounds):
        homes = [tempfile.mkdtemp(prefix="vitrine-bench-") for _ in range(3)]
        sessions = []
        try:
            sessions = [open_session([bare], homes[0]), open_session([vitrine], homes[1], False),
                        open_session([vitrine], homes[2], True)]
            for i in range(keys):
                key = b"ABCDEFGH"[i % 8:i % 8 + 1]
                # Each key goes first to another of the three, so that none always
                # follows the others' echoes.
                for turn in range(3):
                    k = (i + turn) % 3
                    results[k].append(sessions[k].echo(key))
        finally:
            for session in sessions:
                session.close()
            for home in homes:
                shutil.rmtree(home, ignore_errors=True)
    return [(statistics.median(r[0] for r in result), statistics.median(r[1] for r in result))
            for result in results]


def at_main_menu(vitrine, env):
    """vitrine with the database LIST chosen, at the main menu."""
    p = Pty([vitrine], env)
    p.wait_for(b"PRESS CAP LOCK KEY:")
    p.send(b"A")
    p.wait_for(b"ENTER FILE NAME TO USE")
    p.send(b"LIST\r")
    p.wait_for(b"YOUR CHOICE:")
    return p


def timed_answer(p, key, end):
    """Sends `key` once all before it is drawn: (seconds to `end`, the bytes meanwhile)."""
    p.drain()
    before = len(p.seen)
    sent = time.perf_counter()
    p.send(key)
    done = p.wait_for(end, timeout=120)
    return done - sent, p.seen[before:]


def listing_of_all(vitrine, count, pause_scale, hard_copy_answer, printer=None):
    """The search menu's listing of every piece, the hard copy answered with
    `hard_copy_answer`: (seconds to "PRESS RETURN:", the bytes sent meanwhile)."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    write_database(home, "LIST", count)
    env = environment(home, pause_scale)
    if printer:
        env["VITRINE_PRINTER"] = printer
    p = at_main_menu(vitrine, env)
    try:
        p.send(b"2")
        p.wait_for(b"ENTER CHOICE:")
        p.send(b"6")
        p.wait_for(b"HARDCOPY")
        return timed_answer(p, hard_copy_answer, b"PRESS RETURN:")
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)


def screen_listing(vitrine, count, pause_scale=NO_PAUSES):
    """A screen-only listing of `count` pieces: (seconds from the hard-copy answer to
    "PRESS RETURN:", the bytes sent meanwhile)."""
    return listing_of_all(vitrine, count, pause_scale, b"N")


def review_all(vitrine, count, pause_scale=NO_PAUSES):
    """The review of every piece (main menu 5): (seconds from the choice to "END OF
    FILES: PRESS RETURN:", the bytes sent meanwhile)."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    write_database(home, "LIST", count)
    p = at_main_menu(vitrine, environment(home, pause_scale))
    try:
        return timed_answer(p, b"5", b"END OF FILES: PRESS RETURN:")
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)


def hard_copy(vitrine, count, pause_scale=NO_PAUSES):
    """A listing of `count` pieces on the screen and the printer (a file): (seconds from
    the hard-copy answer to "PRESS RETURN:", the bytes sent to the terminal meanwhile,
    the bytes printed)."""
    folder = tempfile.mkdtemp(prefix="vitrine-bench-printer-")
    printed = os.path.join(folder, "printer.txt")
    try:
        seconds, sent = listing_of_all(vitrine, count, pause_scale, b"Y", printed)
        with open(printed, "rb") as job:
            return seconds, sent, job.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def appended_bytes(data):
    """Seconds to append `data` to a file at once: the floor of printing it."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    try:
        started = time.perf_counter()
        with open(os.path.join(home, "printer.txt"), "ab") as out:
            out.write(data)
        return time.perf_counter() - started
    finally:
        shutil.rmtree(home, ignore_errors=True)


def measure_review(vitrine, bare, count, runs):
    """The times of the review without pauses and of writing the bytes that the review
    sends when it draws every piece, alternating."""
    review, floor = [], []
    for _ in range(runs):
        review.append(review_all(vitrine, count)[0])
        _, every_frame = review_all(vitrine, count, EVERY_FRAME)
        floor.append(written_bytes(bare, every_frame))
    return review, floor


def measure_hard_copy(vitrine, bare, count, runs):
    """The times of the hard copy without pauses and of writing the bytes that it sends
    to the screen when it draws every piece and to the printer, alternating. The hard
    copy never pauses, so it draws no frame of its own between the pieces: the screen's
    share of its floor is the screen listing's when that draws every piece, which shows
    the same rows."""
    listing, floor = [], []
    for _ in range(runs):
        listing.append(hard_copy(vitrine, count)[0])
        _, _, printed = hard_copy(vitrine, count, EVERY_FRAME)
        _, every_frame = screen_listing(vitrine, count, EVERY_FRAME)
        floor.append(written_bytes(bare, every_frame) + appended_bytes(printed))
    return listing, floor


def written_bytes(bare, data):
    """Seconds that the same terminal takes to receive `data` written at once by a
    program that does nothing else: the floor of drawing it."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    path = os.path.join(home, "frames")
    with open(path, "wb") as out:
        out.write(data)
    p = Pty([bare, "--write", path], environment(home))
    try:
        p.wait_for(b"READY")
        p.drain(0.01)
        sent = time.perf_counter()
        p.send(b"x")
        return p.wait_for(data[-20:], timeout=120) - sent
    finally:
        p.close()
        shutil.rmtree(home, ignore_errors=True)


def measure_listing(vitrine, bare, count, runs):
    """The times of the screen-only listing without pauses and of writing the bytes
    that the listing sends when it draws every piece (a floor that stays what a user
    sees at the default pauses, however few frames the listing itself draws),
    alternating; the bytes per piece of that listing, and the bytes of the one timed."""
    listing, floor, sizes, sent = [], [], [], []
    for _ in range(runs):
        seconds, data = screen_listing(vitrine, count)
        listing.append(seconds)
        sent.append(len(data))
        _, every_frame = screen_listing(vitrine, count, EVERY_FRAME)
        sizes.append(len(every_frame))
        floor.append(written_bytes(bare, every_frame))
    return listing, floor, statistics.median(sizes) / count, statistics.median(sent)


def report_times(argvs, home, runs):
    """The seconds of each command line, its standard output thrown away; the runs
    alternate between them."""
    times = [[] for _ in argvs]
    for _ in range(runs):
        for i, argv in enumerate(argvs):
            started = time.perf_counter()
            subprocess.run(argv, env=environment(home), check=True, stdout=subprocess.DEVNULL)
            times[i].append(time.perf_counter() - started)
    return times


def measure_report(vitrine, pieces, runs):
    """(through vitrine, vitrine-documents directly) for a report of `pieces` pieces."""
    documents = os.path.join(os.path.dirname(os.path.abspath(vitrine)), "vitrine-documents")
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    try:
        write_database(home, "REPORT", pieces)
        args = ["report", "A:REPORT", "-o", os.path.join(home, "report.pdf")]
        return report_times([[vitrine] + args, [documents] + args], home, runs)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def measure_page(vitrine, pieces, runs):
    """(export --format html, cat of the page's bytes) for `pieces` pieces, both to
    /dev/null: the page against the floor of writing the same bytes."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    try:
        write_database(home, "PAGE", pieces)
        page = os.path.join(home, "page.html")
        export = [vitrine, "export", "--format", "html", "A:PAGE"]
        with open(page, "wb") as out:
            subprocess.run(export, env=environment(home), check=True, stdout=out)
        return report_times([export, ["cat", page]], home, runs)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def measure_outputs(vitrine, pieces, runs):
    """For export CSV and JSON, stats and check of `pieces` pieces: (the command, cat of
    what it writes, or for check of the three files it reads), each pair alternating."""
    home = tempfile.mkdtemp(prefix="vitrine-bench-")
    try:
        write_database(home, "OUT", pieces)
        drive = os.path.join(home, "A")
        results = []
        for name, args in (("export CSV", ["export", "A:OUT"]),
                           ("export JSON", ["export", "--format", "json", "A:OUT"]),
                           ("stats", ["stats", "A:OUT"])):
            argv = [vitrine] + args
            output = os.path.join(home, "output")
            with open(output, "wb") as out:
                subprocess.run(argv, env=environment(home), check=True, stdout=out)
            results.append((name, *report_times([argv, ["cat", output]], home, runs)))
        files = [os.path.join(drive, "OUT" + ext) for ext in (".DAT", ".INF", ".KEY")]
        results.append(("check", *report_times([[vitrine, "check", "A:OUT"], ["cat"] + files], home, runs)))
        return results
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vitrine")
    parser.add_argument("bare")
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()

    rows = []
    missed = []

    def figure(name, mine, theirs, limit=None, unit="ms", scale=1000.0):
        """A figure beside its baseline. Given the times of interleaved runs, it shows
        their medians, and as its ratio the median of the runs' own ratios: each run's
        two times are taken one after the other, so that a change in the machine's
        speed between runs falls on both of them alike."""
        if isinstance(mine, list):
            ratio = statistics.median(m / t for m, t in zip(mine, theirs))
            mine, theirs = statistics.median(mine), statistics.median(theirs)
        else:
            ratio = mine / theirs if theirs else float("inf")
        ok = limit is None or ratio <= limit
        rows.append((name, mine * scale, theirs * scale, ratio, limit, ok, unit))
        if not ok:
            missed.append(name)

    mine, theirs = measure_startups([[args.vitrine], [args.bare]], args.runs)
    figure("start-up to first screen", mine, theirs, 1.2)
    (bare_latency, bare_bytes), (name_latency, name_bytes), (form_latency, form_bytes) = \
        measure_echoes(args.bare, args.vitrine, 24, 3)
    figure("key echo, name prompt", name_latency, bare_latency, 1.2)
    figure("key echo, form field", form_latency, bare_latency, 1.2)
    figure("bytes per echoed key, name prompt", name_bytes, bare_bytes, None, "B", 1)
    figure("bytes per echoed key, form field", form_bytes, bare_bytes, None, "B", 1)
    if name_bytes > 2 or form_bytes > 2:
        missed.append("at most 2 bytes per echoed key")
    pieces = 999
    listing, floor, per_piece, sent = measure_listing(args.vitrine, args.bare, pieces, 5)
    figure("listing bytes per piece vs changed cells", per_piece, changed_cells_per_piece(pieces),
           1.3, "B", 1)
    figure(f"screen listing of {pieces} vs writing every frame", listing, floor, 1.0)
    figure("bytes of the listing without pauses", sent, per_piece * pieces, None, "B", 1)
    printed, floor = measure_hard_copy(args.vitrine, args.bare, pieces, 15)
    figure(f"hard copy of {pieces} vs writing its bytes", printed, floor, 1.0)
    review, floor = measure_review(args.vitrine, args.bare, pieces, 15)
    figure(f"review of {pieces} vs writing every frame", review, floor, 1.0)
    handed, direct = measure_report(args.vitrine, 20, 20)
    figure("report of 20 pieces vs vitrine-documents alone", handed, direct)
    page, cat = measure_page(args.vitrine, pieces, 40)
    figure(f"web page of {pieces} pieces vs cat of its bytes", page, cat, 2.0)
    for name, mine, floor in measure_outputs(args.vitrine, pieces, 40):
        what = "the three files" if name == "check" else "its output"
        figure(f"{name} of {pieces} vs cat of {what}", mine, floor, 2.0)

    print(f"{'figure':44} {'vitrine':>10} {'baseline':>10} {'ratio':>7}  target")
    for name, mine, theirs, ratio, limit, ok, unit in rows:
        target = f"<= {limit}" if limit else ""
        mark = "" if ok else "  MISSED"
        print(f"{name:44} {mine:8.2f}{unit:>2} {theirs:8.2f}{unit:>2} {ratio:7.2f}  {target}{mark}")
    if missed:
        print("missed: " + ", ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
