#!/usr/bin/python3
"""The online service under load: starts the stand-in (service.py) in a fresh folder, then holds
50 TCP connections that send nothing and 10 that send a byte a second open (opening them again
when the service closes them) while 20 clients make 200 logins and 2,000 game requests between
them; every request must be answered, none later than --limit seconds. Then 100 wrong passwords
for one account arrive at once: no more than the free tries may be checked, and the right
password must wait.

Prints the figures and exits 0 when every check held, 1 otherwise.
"""
import argparse
import base64
import hashlib
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from app import ACCOUNT_TRIES, Envelope  # noqa: E402


class Client:
    def __init__(self, settings):
        self.host, self.port = settings["ServiceAddress"][len("https://"):].rsplit(":", 1)
        self.port = int(self.port)
        self.token = settings["AccessToken"]
        self.envelope = Envelope(settings["CipherKey"], settings["CipherIv"])
        self.context = ssl.create_default_context(cafile=settings["TrustedCertificates"])
        self.context.check_hostname = False

    def request(self, method, path, body=None, headers=(), timeout=10):
        """(status line and body, seconds); raises OSError when no answer came."""
        start = time.monotonic()
        data = body.encode() if body else b""
        lines = ["%s %s HTTP/1.1" % (method, path), "Host: %s" % self.host, "Connection: close",
                 "X-Access-Token: " + self.token, "Content-Length: %d" % len(data)] + list(headers)
        with socket.create_connection((self.host, self.port), timeout=timeout) as raw:
            with self.context.wrap_socket(raw) as s:
                s.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + data)
                reply = b""
                while True:
                    piece = s.recv(65536)
                    if not piece:
                        break
                    reply += piece
        head, _, content = reply.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 200"):
            raise OSError("answer %r" % head[:40])
        return content.decode("utf-8", "replace"), time.monotonic() - start

    def login(self, email, password):
        return self.request("POST", "/login/session.php", urllib.parse.urlencode(
            {"email": email, "password": password}))

    def statement(self, text):
        payload = self.envelope.encrypt(text.encode())
        query = urllib.parse.urlencode({"postValue1": self.envelope.digest(payload), "postValue2": payload})
        return self.request("GET", "/verify/post_lb_ss.php?" + query)


def hold(port, stop, slow, counts):
    """Keeps a connection open (a byte a second when slow), opening a new one when it closes."""
    while not stop.is_set():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                counts["opened"] += 1
                while not stop.wait(1.0):
                    if slow:
                        s.sendall(b"\x16")
                    else:
                        s.setblocking(False)
                        try:
                            if s.recv(1) == b"":
                                break
                        except BlockingIOError:
                            pass
                        s.setblocking(True)
        except OSError:
            stop.wait(0.2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=float, default=2.0, help="the longest answer allowed, seconds")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pb-load-", dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    service = subprocess.Popen([sys.executable, os.path.join(HERE, "service.py"), "--dir", folder + "/s",
                                "--config", folder + "/online.cfg"], stdout=subprocess.PIPE)
    ok = True
    try:
        line = service.stdout.readline().decode()
        if not line.startswith("ready "):
            print("the service did not start")
            return 1
        settings = dict(l.strip().split("=", 1) for l in open(folder + "/online.cfg") if "=" in l)
        client = Client(settings)
        control = open(folder + "/s/control.key").read().strip()
        for i in range(20):
            client.request("POST", "/control/account", urllib.parse.urlencode(
                {"userid": 2000 + i, "name": "Player%d" % i, "email": "p%d@x.org" % i, "password": "pass word %d" % i}),
                ["X-Control-Key: " + control])
        client.request("POST", "/control/account", urllib.parse.urlencode(
            {"userid": 3000, "name": "Target", "email": "target@x.org", "password": "the right one"}),
            ["X-Control-Key: " + control])

        stop = threading.Event()
        counts = {"opened": 0}
        holders = [threading.Thread(target=hold, args=(client.port, stop, i >= 50, counts), daemon=True)
                   for i in range(60)]
        for t in holders:
            t.start()
        time.sleep(1.5)
        times, failures = [], []
        lock = threading.Lock()

        def player(i):
            for n in range(110):
                try:
                    if n % 11 == 0:
                        text, took = client.login("p%d@x.org" % i, "pass word %d" % i)
                        good = text.startswith("ok\n")
                    else:
                        text, took = client.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")
                        good = "&" in text
                except OSError as e:
                    text, took, good = str(e), 99.0, False
                with lock:
                    times.append(took)
                    if not good:
                        failures.append(text[:80])

        start = time.monotonic()
        players = [threading.Thread(target=player, args=(i,)) for i in range(20)]
        for t in players:
            t.start()
        for t in players:
            t.join()
        elapsed = time.monotonic() - start
        stop.set()
        times.sort()
        late = sum(1 for t in times if t > args.limit)
        print("requests: %d (200 logins, 2000 statements) in %.1f s beside 50 silent and 10 slow connections "
              "(%d opened in all)" % (len(times), elapsed, counts["opened"]))
        print("answers: median %.3f s, 99th percentile %.3f s, longest %.3f s; later than %.1f s: %d; "
              "failed: %d" % (times[len(times) // 2], times[int(len(times) * 0.99)], times[-1], args.limit, late,
                              len(failures)))
        for f in failures[:5]:
            print("  failed: %r" % f)
        if failures:
            with open(folder + "/s/service.log", encoding="utf-8") as log:
                for line in [l for l in log if "refused" in l][:5]:
                    print("  service.log: " + line.rstrip())
        ok = ok and late == 0 and not failures and len(times) == 2200

        answers = [None] * 100

        def guess(i):
            try:
                answers[i] = client.login("target@x.org", "guess %d" % i)[0]
            except OSError as e:
                answers[i] = "no answer: %s" % e
        guesses = [threading.Thread(target=guess, args=(i,)) for i in range(100)]
        for t in guesses:
            t.start()
        for t in guesses:
            t.join()
        words = {}
        for a in answers:
            word = a.split("\n")[1] if a.startswith("refused\n") else a[:30]
            words[word] = words.get(word, 0) + 1
        checked = client.request("POST", "/control/sql", urllib.parse.urlencode(
            {"database": "Service", "statement": "SELECT checked FROM login_limits WHERE subject='u3000'"}),
            ["X-Control-Key: " + control])[0].split("\n")[1]
        right = client.login("target@x.org", "the right one")[0]
        print("100 concurrent wrong passwords: answers %s; passwords checked: %s (free tries %d); the right "
              "password then: %r" % (words, checked, ACCOUNT_TRIES, right.replace("\n", " ").strip()))
        ok = ok and int(checked) <= ACCOUNT_TRIES and right.startswith("refused\ntoo_many_tries\n")
        print("held" if ok else "FAILED")
        return 0 if ok else 1
    finally:
        service.terminate()
        service.wait(timeout=30)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
