"""gunicorn's threaded worker, with no connection able to hold the others.

A new connection waits in the worker's event loop (not in a thread) until it sends something,
and is closed when it sends nothing for the keep-alive time. Once it has sent something, a
thread runs its TLS handshake and reads its request within a deadline (READ_SECONDS from the
moment it became readable): a client that sends a byte a second is closed at the deadline, and
the handshake never runs in the thread that accepts connections.
"""
import selectors
import socket
import ssl
import time
from functools import partial

from gunicorn import http
from gunicorn.workers import gthread

READ_SECONDS = 5.0
WRITE_SECONDS = 10.0


class DeadlineSocket:
    """A socket whose reads end at a deadline, however slowly the other side sends."""

    def __init__(self, sock):
        self._sock = sock
        self.deadline = time.monotonic() + READ_SECONDS

    def recv(self, size, *args):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise socket.timeout("the request took too long")
        self._sock.settimeout(left)
        return self._sock.recv(size, *args)

    def sendall(self, data, *args):
        self._sock.settimeout(WRITE_SECONDS)
        return self._sock.sendall(data, *args)

    def send(self, data, *args):
        self._sock.settimeout(WRITE_SECONDS)
        return self._sock.send(data, *args)

    def __getattr__(self, name):
        return getattr(self._sock, name)


class Connection(gthread.TConn):
    context = None

    def init(self):
        self.initialized = True
        if self.parser is None:
            raw = self.sock
            raw.setblocking(True)
            if self.cfg.is_ssl:
                if Connection.context is None:
                    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
                    context.minimum_version = ssl.TLSVersion.TLSv1_2
                    context.load_cert_chain(self.cfg.certfile, self.cfg.keyfile)
                    Connection.context = context
                raw = Connection.context.wrap_socket(raw, server_side=True, do_handshake_on_connect=False)
            self.sock = DeadlineSocket(raw)
            self.parser = http.RequestParser(self.cfg, self.sock, self.client)
        else:
            self.sock.setblocking(True)
        self.sock.deadline = time.monotonic() + READ_SECONDS


class ThreadWorker(gthread.ThreadWorker):
    def accept(self, server, listener):
        try:
            sock, client = listener.accept()
        except EnvironmentError:
            return
        conn = Connection(self.cfg, sock, client, server)
        self.nr_conns += 1
        conn.set_timeout()
        with self._lock:
            self._keep.append(conn)
            self.poller.register(conn.sock, selectors.EVENT_READ, partial(self.on_readable, conn))

    def reuse_connection(self, conn, client):
        self.on_readable(conn, client)

    def on_readable(self, conn, client):
        with self._lock:
            self.poller.unregister(client)
            try:
                self._keep.remove(conn)
            except ValueError:
                return  # closed by the keep-alive sweep meanwhile
        self.enqueue_req(conn)

    def handle(self, conn):
        try:
            return super().handle(conn)
        except Exception:
            return (False, conn)
