#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's --vcd and --check as a careless script calls them:
files that are no protocols, outputs that are the input, writes that fail,
long protocols, single-dash options.  No display: Qt must never start.

usage: command_line_files.py PROGRAM SCRATCH_FOLDER [SIGROK_CLI] [VCD2FST]
"""
import os
import pty
import resource
import shutil
import signal
import subprocess
import sys
import time
import unittest

PROGRAM = SCRATCH = SIGROK = VCD2FST = ""
HEADER = b"Register A1/3\tRegister E1\r\n"
ENV = dict(os.environ, DISPLAY="", WAYLAND_DISPLAY="", QT_QPA_PLATFORM="keine-anzeige")


def line(a1, a3, e1):
    return f"{a1:08b}"[::-1].encode() + b" " + f"{a3:04b}"[::-1].encode() + b"\t" + f"{e1:08b}"[::-1].encode() + b"\r\n"


def run(*args, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([PROGRAM, *args], env=ENV, timeout=kw.pop("timeout", 60), **kw)


class Base(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(SCRATCH, self.id().split(".")[-1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.prt = self.path("drei.prt")
        self.write(self.prt, HEADER + line(1, 0, 0) + line(0, 8, 255) + line(255, 15, 129))

    def path(self, name):
        return os.path.join(self.dir, name)

    @staticmethod
    def write(path, data):
        with open(path, "wb") as f:
            f.write(data)

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()


class VcdOutputIsTheProtocol(Base):
    def test_refused_whatever_the_path(self):
        os.makedirs(self.path("unter"))
        os.symlink(self.prt, self.path("verweis.vcd"))
        os.link(self.prt, self.path("zweiter.vcd"))
        before = self.read(self.prt)
        for out in (self.prt, self.path("unter/../drei.prt"), self.path("verweis.vcd"), self.path("zweiter.vcd")):
            with self.subTest(out=out):
                r = run("--vcd", self.prt, out)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("Die VCD-Datei ist die Protokolldatei selbst".encode(), r.stderr)
                self.assertEqual(self.read(self.prt), before)


class NoRegularOrHugeProtocol(Base):
    def test_folder_is_an_open_error(self):
        r = run("--vcd", self.dir, self.path("x.vcd"))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("Fehler beim Öffnen der Protokoll-Datei".encode(), r.stderr)
        r = run("--check", self.dir, "--simulate")
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("Fehler beim Öffnen der Protokoll-Datei".encode(), r.stderr)
        self.assertEqual(r.stdout, b"")

    def test_named_pipe_is_an_open_error_at_once(self):
        fifo = self.path("rohr.prt")
        os.mkfifo(fifo)
        r = run("--vcd", fifo, self.path("x.vcd"), timeout=20)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("Fehler beim Öffnen der Protokoll-Datei".encode(), r.stderr)

    def test_sparse_64_gb_converts_its_valid_part(self):
        big = self.path("gross.prt")
        self.write(big, self.read(self.prt) + b"\r\n")  # the empty line ends the data
        os.truncate(big, 64 << 30)
        r = run("--vcd", big, self.path("gross.vcd"))
        self.assertEqual(r.returncode, 0, r.stderr)
        run("--vcd", self.prt, self.path("drei.vcd"))
        self.assertEqual(self.read(self.path("gross.vcd")), self.read(self.path("drei.vcd")))
        r = run("--check", big, "--simulate", "--period", "1")
        self.assertEqual(r.returncode, 1, r.stderr)  # line 2 was recorded with other inputs
        self.assertIn("von 3 Zeilen stimmen überein".encode(), r.stdout)


class VcdWrittenWholeOrNotAtAll(Base):
    def test_a_write_failing_part_way_keeps_the_earlier_file(self):
        out = self.path("welle.vcd")
        earlier = b"x" * 5000
        self.write(out, earlier)
        self.write(self.prt, HEADER + b"".join(line(k, k % 16, k) for k in range(256)))
        # writes beyond 1 KiB fail with EFBIG; SIGXFSZ ignored as the shell passes it on
        r = subprocess.run(["sh", "-c", 'trap "" XFSZ; ulimit -f 2; exec "$0" "$@"', PROGRAM, "--vcd", self.prt, out],
                           env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(b"Fehler beim Erstellen der VCD-Datei", r.stderr)
        self.assertEqual(self.read(out), earlier)
        self.assertEqual(sorted(os.listdir(self.dir)), ["drei.prt", "welle.vcd"])


def max_rss_kib(args):
    """Peak resident memory of one run of the program, in KiB."""
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execve(PROGRAM, [PROGRAM, *args], ENV)
    _, status, usage = os.wait4(pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss


class VcdStreams(Base):
    def test_memory_does_not_grow_with_the_vcd(self):
        small_status, small = max_rss_kib(["--vcd", self.prt, self.path("klein.vcd")])
        self.assertEqual(small_status, 0)
        lines = 1_000_000
        big = self.path("lang.prt")
        pattern = b"".join(line(k, k % 16, 255 - k) for k in range(256))
        with open(big, "wb") as f:
            f.write(HEADER)
            for _ in range(lines // 256):
                f.write(pattern)
        size_kib = os.path.getsize(big) // 1024
        status, peak = max_rss_kib(["--vcd", big, self.path("lang.vcd")])
        self.assertEqual(status, 0)
        vcd_kib = os.path.getsize(self.path("lang.vcd")) // 1024
        self.assertGreater(vcd_kib, size_kib)  # the VCD is larger than the protocol
        # the values of the lines (3 bytes each, doubled by a growing table) and no more
        self.assertLess(peak - small, size_kib // 3, f"{peak} KiB against {small} KiB for a {size_kib} KiB protocol")


class CheckReport(Base):
    def setUp(self):
        super().setUp()
        # recorded E1 differs from the loop-back in every line
        self.slow = self.path("langsam.prt")
        self.write(self.slow, HEADER + b"".join(line(k, 0, k ^ 0x80) for k in range(1, 7)))

    def test_each_differing_line_is_out_before_the_run_ends(self):
        p = subprocess.Popen([PROGRAM, "--check", self.slow, "--simulate", "--period", "700"], env=ENV,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        time.sleep(2.0)  # lines 1 to 3 measured, 4 to 6 still ahead
        p.send_signal(signal.SIGKILL)
        out = p.stdout.read()
        p.stdout.close()
        p.wait()
        rows = [r for r in out.split(b"\n") if r]
        self.assertGreaterEqual(len(rows), 2, out)
        self.assertLess(len(rows), 6, out)
        self.assertTrue(rows[0].startswith(b"1\t10000000\t0000\t"), out)

    def test_progress_line_only_on_a_terminal(self):
        r = run("--check", self.slow, "--simulate", "--period", "5")
        self.assertEqual(r.returncode, 1)
        self.assertNotIn(b"Zeile", r.stderr)
        self.assertNotIn(b"\r", r.stderr)
        master, slave = pty.openpty()
        p = subprocess.Popen([PROGRAM, "--check", self.slow, "--simulate", "--period", "300"], env=ENV,
                             stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        out, _ = p.communicate(timeout=60)
        seen = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        os.close(master)
        self.assertEqual(p.returncode, 1)
        self.assertIn(b"Zeile 6 von 6", seen)
        self.assertIn(b"noch etwa", seen)
        self.assertIn(b"\r", seen)
        self.assertNotIn(b"Zeile 6 von 6", out)  # the report itself stays clean
        self.assertIn("0 von 6 Zeilen stimmen überein".encode(), out)

    def test_a_report_that_cannot_be_written_fails(self):
        with open("/dev/full", "wb") as full:
            r = run("--check", self.prt, "--simulate", "--period", "1", stdout=full)
        self.assertNotEqual(r.returncode, 0)
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"Fehler beim Schreiben des Pr", r.stderr)
        # a pipe whose reader has gone
        rd, wr = os.pipe()
        os.close(rd)
        r = run("--check", self.prt, "--simulate", "--period", "1", stdout=wr)
        os.close(wr)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn(b"Fehler beim Schreiben des Pr", r.stderr)


class StopSignals(Base):
    """Ctrl+C, a kill and a closed terminal end a run the same way."""

    def test_each_signal_ends_check_and_run_as_sigterm_does(self):
        self.write(self.path("endlos.txt"), b"1\t1\t20\r\n0\t2\t20\r\n")
        slow = self.path("langsam.prt")
        self.write(slow, HEADER + b"".join(line(k, 0, k) for k in range(1, 7)))
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for args, status, report in (
                    (["--run", self.path("endlos.txt"), "--simulate"], 0, b""),
                    (["--check", slow, "--simulate", "--period", "700"], 2, "Abgebrochen nach".encode())):
                with self.subTest(signal=sig.name, mode=args[0]):
                    p = subprocess.Popen([PROGRAM, *args], env=ENV, cwd=self.dir, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE)
                    time.sleep(1.0)
                    p.send_signal(sig)
                    out, _ = p.communicate(timeout=60)
                    self.assertEqual(p.returncode, status, out)
                    self.assertIn(report, out)


class RunProtocol(Base):
    """--run --protocol: every line in the file at once, whatever ends the run."""

    def test_a_killed_run_leaves_a_whole_protocol_that_checks_back(self):
        self.write(self.path("endlos.txt"), b"1\t1\t20\r\n0\t2\t20\r\n")
        out = self.path("soll.prt")
        self.write(out, b"x" * 100000)  # an earlier file is overwritten
        p = subprocess.Popen([PROGRAM, "--run", self.path("endlos.txt"), "--simulate", "--protocol", out], env=ENV,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        p.send_signal(signal.SIGKILL)
        p.wait()
        data = self.read(out)
        self.assertTrue(data.startswith(HEADER), data[:40])
        lines = data[len(HEADER):].split(b"\r\n")
        self.assertEqual(lines[-1], b"", data[-40:])  # no line cut off
        lines = lines[:-1]
        self.assertGreater(len(lines), 5)
        expected = [line(1, 0, 1), line(2, 0, 2)]
        self.assertEqual([l + b"\r\n" for l in lines], [expected[k % 2] for k in range(len(lines))])
        r = run("--check", out, "--simulate", "--period", "1")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn(f"{len(lines)} von {len(lines)} Zeilen stimmen überein".encode(), r.stdout)

    def test_the_pattern_itself_under_any_name_is_refused(self):
        pattern = self.path("muster.txt")
        self.write(pattern, b"1\t1\t20\r\n0\t2\t20\r\n")
        os.symlink(pattern, self.path("verweis.prt"))
        os.link(pattern, self.path("zweiter.prt"))
        for out in (pattern, self.path("verweis.prt"), self.path("zweiter.prt")):
            with self.subTest(out=out):
                r = run("--run", pattern, "--simulate", "--steps", "2", "--protocol", out)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("Die Protokolldatei ist die Musterdatei selbst".encode(), r.stderr)
                self.assertEqual(self.read(pattern), b"1\t1\t20\r\n0\t2\t20\r\n")


class SingleDashWords(Base):
    def test_unknown_single_dash_options_are_refused(self):
        for args in (["-vcd", self.prt, self.path("x.vcd")], ["-check", self.prt, "-simulate"], ["-simulate"],
                     ["-platform", "offscreen", "-vcd"]):
            with self.subTest(args=args):
                r = run(*args, timeout=20)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(b"Unbekannte Option", r.stderr)
                self.assertFalse(os.path.exists(self.path("x.vcd")))


class VcdReadBack(Base):
    def test_default_file_read_by_pulseview_and_gtkwave(self):
        out = self.path("drei.vcd")
        self.assertEqual(run("--vcd", self.prt, out).returncode, 0)
        self.assertNotIn(b"\nb", self.read(out))
        if SIGROK:
            r = subprocess.run([SIGROK, "-I", "vcd", "-i", out, "-O", "csv:header=false"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            rows = [bytes(c for c in row if c in b"01") for row in r.stdout.split(b"\n") if row[:1] in (b"0", b"1")]
            # channels in declaration order: A1.0..7, A3.0..3, E1.0..7
            self.assertEqual(rows[:3], [b"10000000" + b"0000" + b"00000000", b"00000000" + b"0001" + b"11111111",
                                        b"11111111" + b"1111" + b"10000001"])
        if VCD2FST:
            r = subprocess.run([VCD2FST, out, self.path("drei.fst")], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)

    def test_vectors_on_request_read_by_gtkwave(self):
        out = self.path("vektoren.vcd")
        self.assertEqual(run("--vcd", "--vectors", self.prt, out).returncode, 0)
        self.assertIn(b"$var wire 8 ! A1 [7:0] $end", self.read(out))
        if VCD2FST:
            fst = self.path("vektoren.fst")
            r = subprocess.run([VCD2FST, out, fst], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.getsize(fst) > 0)


if __name__ == "__main__":
    PROGRAM, SCRATCH = sys.argv[1], sys.argv[2]
    SIGROK = sys.argv[3] if len(sys.argv) > 3 and not sys.argv[3].endswith("NOTFOUND") else ""
    VCD2FST = sys.argv[4] if len(sys.argv) > 4 and not sys.argv[4].endswith("NOTFOUND") else ""
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main(argv=[sys.argv[0], "-v"])
