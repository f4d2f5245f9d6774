"""quillmark serve and the signals that end it: with several workers it
exits as the signal would, as one does; SIGHUP stops it as SIGTERM does,
letting a request in flight finish; SIGKILL to the main process leaves no
worker, LibreOffice or private directory behind for long, and a directory
a killed server left is removed by the next. On loopback, a few processes
at a time."""

import os
import signal
import socket
import time

import pytest

from service_support import RENDER_REASON, Server, alive, command_line, descendants, renders, require_web_stack

require_web_stack()

import httpx  # noqa: E402

from test_cli import EXAMPLES  # noqa: E402

NOTICE = (EXAMPLES / "notice.md").read_bytes()
needs_libreoffice = pytest.mark.skipif(not renders(), reason=RENDER_REASON)


def left_behind(pids, seconds=15):
    """The command lines of `pids` still running after `seconds` at most."""
    deadline = time.monotonic() + seconds
    while [pid for pid in pids if alive(pid)] and time.monotonic() < deadline:
        time.sleep(0.1)
    return [command_line(pid) for pid in pids if alive(pid)]


def private_directories(tmp_path):
    return sorted(entry.name for entry in tmp_path.iterdir() if entry.name.startswith("quillmark-serve-"))


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT])
def test_two_workers_exit_as_the_signal_would(number):
    with Server("--renderers", "0", "--workers", "2") as server:
        below = descendants(server.process.pid)
        server.process.send_signal(number)
        assert server.process.wait(60) == -number  # 143 or 130 in a shell, as with one worker
        assert left_behind(below) == []


@pytest.mark.parametrize("workers", ["1", "2"])
def test_sighup_stops_the_server_and_lets_the_request_in_flight_finish(workers):
    with Server("--renderers", "0", "--workers", workers) as server:
        connection = socket.create_connection(("127.0.0.1", server.port), timeout=30)
        connection.sendall(b"POST /api/docx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/markdown\r\n"
                           b"Content-Length: %d\r\n\r\n" % len(NOTICE) + NOTICE[:100])
        time.sleep(0.5)  # the request is in flight when the signal comes
        server.process.send_signal(signal.SIGHUP)
        time.sleep(0.5)
        connection.sendall(NOTICE[100:])
        answer = b""
        while b"\r\n\r\n" not in answer:
            answer += connection.recv(65536)
        assert answer.startswith(b"HTTP/1.1 200 ")
        assert server.process.wait(60) == -signal.SIGHUP


@needs_libreoffice
def test_sighup_leaves_no_private_directory(tmp_path):
    with Server("--renderers", "1", environment={"TMPDIR": str(tmp_path)}) as server:
        assert len(private_directories(tmp_path)) == 1
        below = descendants(server.process.pid)
        server.process.send_signal(signal.SIGHUP)
        assert server.process.wait(60) == -signal.SIGHUP
        assert left_behind(below) == []
    assert private_directories(tmp_path) == []


@needs_libreoffice
def test_sigkill_to_a_two_worker_server_leaves_nothing_within_seconds(tmp_path):
    with Server("--renderers", "1", "--workers", "2", environment={"TMPDIR": str(tmp_path)}) as server:
        deadline = time.monotonic() + 120
        while len([pid for pid in descendants(server.process.pid) if b"soffice" in command_line(pid)]) < 2:
            assert time.monotonic() < deadline
            time.sleep(0.2)
        below = descendants(server.process.pid)
        assert len(private_directories(tmp_path)) == 2
        server.process.kill()
        server.process.wait(10)
        assert left_behind(below) == []
        with pytest.raises(httpx.ConnectError):
            httpx.get(server.url + "/api/health", timeout=5)
    assert private_directories(tmp_path) == []


@needs_libreoffice
def test_a_directory_a_killed_server_left_is_removed_at_start(tmp_path):
    dead = os.fork()
    if dead == 0:
        os._exit(0)
    os.waitpid(dead, 0)  # a pid that no longer runs
    stale = tmp_path / ("quillmark-serve-%d-abc" % dead)
    (stale / "profile").mkdir(parents=True)
    (stale / "in.docx").write_bytes(b"a client's document")
    live = tmp_path / ("quillmark-serve-%d-def" % os.getpid())
    live.mkdir()
    with Server("--renderers", "1", environment={"TMPDIR": str(tmp_path)}):
        assert not stale.exists() and live.exists()


@needs_libreoffice
def test_sigterm_while_libreoffice_starts_ends_it(tmp_path):
    program = tmp_path / "soffice"  # a LibreOffice that hangs at start, its pid written first
    program.write_text("#!/bin/sh\necho $$ > %s/pid\nexec sleep 3600\n" % tmp_path)
    program.chmod(0o755)
    with Server("--renderers", "1", "--libreoffice", str(program), ready_renderers=False) as server:
        deadline = time.monotonic() + 60
        while not (tmp_path / "pid").exists():
            assert time.monotonic() < deadline
            time.sleep(0.1)
        office = int((tmp_path / "pid").read_text())
        assert server.health()["libreoffice"]["ready"] == 0  # still starting: the server knows no pid
        assert server.stop() == -signal.SIGTERM  # and nothing below the server is left
    assert left_behind([office]) == []
