"""quillmark serve under clients that are slow, too many or leave: headers
and bodies that do not arrive in time are cut, connections past the bound
are refused at once, a client that leaves mid-body is the client's
departure (499) and no server error, and none of it floods the log. On
loopback, with a few dozen connections and timeouts of a second or two."""

import http.client
import socket
import time

import pytest

from service_support import Server, require_web_stack

require_web_stack()

import httpx  # noqa: E402

from test_cli import EXAMPLES  # noqa: E402

NOTICE = (EXAMPLES / "notice.md").read_bytes()
HEAD = b"POST /api/docx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/markdown\r\n"


def connect(server):
    connection = socket.create_connection(("127.0.0.1", server.port), timeout=30)
    return connection


def closed_by_the_server(connection, seconds=30):
    """Reads until the server closes the connection; what it sent."""
    connection.settimeout(seconds)
    received = b""
    while True:
        try:
            chunk = connection.recv(65536)
        except ConnectionResetError:
            return received
        if not chunk:
            return received
        received += chunk


def no_trouble_logged(server):
    logged = server.output()
    assert "Traceback" not in logged and " 500 " not in logged, logged
    return logged


def test_an_idle_connection_outlives_a_clients_pool():
    """A connection left idle for longer than httpx keeps one in its pool
    is still served: the client, not the server, ends an idle connection,
    so that no request goes on one the server is closing that moment."""
    with Server("--renderers", "0") as server:
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        try:
            for _ in range(2):
                connection.request("GET", "/api/health")
                response = connection.getresponse()
                assert response.status == 200 and not response.will_close
                response.read()
                time.sleep(httpx.Limits().keepalive_expiry + 1)
        finally:
            connection.close()
        no_trouble_logged(server)


def test_half_sent_headers_are_cut_after_the_header_timeout():
    with Server("--renderers", "0", "--header-timeout", "1") as server:
        connections = [connect(server) for _ in range(40)]
        for connection in connections:
            connection.sendall(HEAD[:30])  # a request line, cut short
        for connection in connections:  # within the 30 s a read waits; without the timeout, never
            assert closed_by_the_server(connection) == b""
        # A request whose headers arrive in time is served on.
        response = httpx.post(server.url + "/api/docx", content=NOTICE, headers={"Content-Type": "text/markdown"})
        assert response.status_code == 200
        logged = no_trouble_logged(server)
    cut = [line for line in logged.splitlines() if "no request headers within 1 seconds" in line]
    assert 1 <= len(cut) <= 5  # one line a second, the rest counted in it


def test_a_body_that_stops_is_408_after_the_body_timeout():
    with Server("--renderers", "0", "--body-timeout", "1") as server:
        connection = connect(server)
        connection.sendall(HEAD + b"Content-Length: 1000\r\n\r\n" + NOTICE[:100])
        answer = closed_by_the_server(connection)
        assert answer.startswith(b"HTTP/1.1 408 ") and b'"error":"request-timeout"' in answer
        no_trouble_logged(server)


def test_connections_past_the_bound_are_refused_at_once_and_logged_rarely():
    with Server("--renderers", "0", "--max-connections", "10", "--header-timeout", "30") as server:
        held = [connect(server) for _ in range(10)]
        for connection in held:
            connection.sendall(b"GET ")
        time.sleep(0.5)  # the ten are seen before the rest come
        refused = [connect(server) for _ in range(30)]
        answers = [closed_by_the_server(connection) for connection in refused]
        assert all(answer.startswith(b"HTTP/1.1 503 ") for answer in answers)
        for connection in held:
            connection.close()
        time.sleep(0.5)
        assert httpx.get(server.url + "/api/health").status_code == 200
        logged = no_trouble_logged(server)
    lines = [line for line in logged.splitlines() if "refused a connection" in line]
    assert 1 <= len(lines) <= 5


def test_a_client_that_leaves_mid_body_is_499_with_no_traceback():
    with Server("--renderers", "0") as server:
        for _ in range(3):
            connection = connect(server)
            connection.sendall(HEAD + b"Content-Length: 100000\r\n\r\n" + NOTICE[:100])
            time.sleep(0.2)
            connection.close()
        deadline = time.monotonic() + 20
        while server.output().count(" 499 ") < 3:
            assert time.monotonic() < deadline, server.output()
            time.sleep(0.1)
        logged = no_trouble_logged(server)
    assert "ClientDisconnect" not in logged
    assert len([line for line in logged.splitlines() if "POST /api/docx 499 " in line]) == 3


@pytest.mark.parametrize("host, status", [("127.0.0.1", 200), ("localhost", 200), ("rebound.example", 421)])
def test_a_loopback_server_answers_only_to_loopback_names(host, status):
    with Server("--renderers", "0") as server:
        response = httpx.get(server.url + "/api/health", headers={"Host": "%s:%d" % (host, server.port)})
        assert response.status_code == status
