"""The online service as its tests and its load test meet it: the stand-in (standin.py) started
in a fresh folder, requests to it as a game, a browser or a stranger makes them from any loopback
source address, connections a stranger holds open, and the memory of the processes that serve."""
import http.client
import multiprocessing
import os
import selectors
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
sys.dont_write_bytecode = True
from app import Envelope  # noqa: E402


# The source from which the stand-in's nginx takes the address a request names in X-Test-Source.
TEST_SOURCE = "127.0.0.9"
# nginx's answer to a source past its limits.
TURNED_AWAY = 429


def scratch(prefix):
    """A new folder on a memory file system where there is one (a database's files are made there
    in a fraction of the time)."""
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    return tempfile.mkdtemp(prefix=prefix, dir=base)


def at_once(count, work):
    """work(0) .. work(count - 1), each on a thread of its own, all started before any is waited for."""
    threads = [threading.Thread(target=work, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def read_config(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.strip().split("=", 1) for line in f if "=" in line and not line.startswith("#"))


class Started:
    """A service command (standin.py or service.py) running until stop(); ready once it printed
    "ready PORT" (None when it ended first, with its output in .output)."""

    def __init__(self, script, args, wait=180, **popen):
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(TOOLS, script)] + args,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, **popen)
        self.port = None
        line = self.process.stdout.readline().decode()
        if line.startswith("ready "):
            self.port = int(line.split()[1])
            self.output = ""
        else:
            self.process.wait(timeout=wait)
            self.output = self.process.stderr.read().decode()
            self.process.stdout.close()
            self.process.stderr.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=60)
        if self.port:
            self.process.stdout.close()
            self.process.stderr.close()
        return code


class Client:
    """Requests as an install with a given online.cfg makes them."""

    def __init__(self, config_path, trust=None):
        self.config = read_config(config_path)
        address = self.config["ServiceAddress"][len("https://"):]
        self.host, port = address.rsplit(":", 1)
        self.host = self.host.strip("[]")
        self.port = int(port)
        self.envelope = Envelope(self.config["CipherKey"], self.config["CipherIv"])
        self.context = ssl.create_default_context(cafile=trust or self.config.get("TrustedCertificates"))

    def request(self, method, path, body=None, headers=None, source="127.0.0.1", timeout=20, host=None):
        """(status, text, seconds); raises OSError when no answer came within the timeout. A
        source that is not a loopback IPv4 address (an IPv6 address) is one the stand-in's nginx
        takes from the tests' own source, 127.0.0.9."""
        start = time.monotonic()
        stands_for = None
        if not source.startswith("127."):
            source, stands_for = TEST_SOURCE, source
        conn = http.client.HTTPSConnection(self.host, self.port, context=self.context, timeout=timeout,
                                           source_address=(source, 0))
        try:
            all_headers = {"X-Access-Token": self.config["AccessToken"]}
            if stands_for:
                all_headers["X-Test-Source"] = stands_for
            if host:
                all_headers["Host"] = host
            all_headers.update(headers or {})
            conn.request(method, path, body=body, headers=all_headers)
            reply = conn.getresponse()
            text = reply.read().decode("utf-8", "replace")
            return reply.status, text, time.monotonic() - start
        finally:
            conn.close()

    def login(self, email, password, source="127.0.0.1", timeout=20, device=None):
        """The login's answer; device: the token an earlier login of the install was given."""
        fields = {"email": email, "password": password}
        if device:
            fields["device"] = device
        return self.request("POST", "/login/session.php", urllib.parse.urlencode(fields), source=source,
                            timeout=timeout)[1]

    def game_login(self, email, password, source="127.0.0.1", timeout=20, device=None, busy=None, tries=60):
        """A login as the game's player makes it: an answer that the service is busy is tried again
        once its seconds have passed (busy, a list, gets each such answer). The last answer."""
        for _ in range(tries):
            answer = self.login(email, password, source, timeout, device)
            if not answer.startswith("refused\nbusy\n"):
                break
            if busy is not None:
                busy.append(answer)
            time.sleep(int(answer.split("\n")[2]))
        return answer


    def statement(self, text, session=None, path="/verify/post_lb_ss.php", source="127.0.0.1", timeout=20):
        """(answer, seconds): the decrypted result, or the answer as it came."""
        payload = self.envelope.encrypt(text.encode())
        query = urllib.parse.urlencode({"postValue1": self.envelope.digest(payload), "postValue2": payload})
        headers = {"Authorization": "Bearer " + session} if session else {}
        status, body, took = self.request("GET", path + "?" + query, headers=headers, source=source, timeout=timeout)
        if status == 200 and "&" in body and not body.startswith("error"):
            body = self.envelope.decrypt(body.split("&", 1)[1]).decode()
        return body, took


def device_of(answer):
    """The device token a login's answer gives the install, or None."""
    lines = answer.split("\n")
    return lines[7] if answer.startswith("ok\n") and len(lines) > 8 else None


class StandIn(Client):
    """The stand-in with its test hooks."""

    def __init__(self):
        self.folder = scratch("pb-service-test-")
        self.dir = os.path.join(self.folder, "s")
        self.started = Started("standin.py", ["--dir", self.dir, "--config", self.folder + "/online.cfg",
                                              "--timeout", "3"])
        if not self.started.port:
            raise RuntimeError("the stand-in did not start: " + self.started.output[-2000:])
        super().__init__(self.folder + "/online.cfg")
        with open(self.dir + "/control.key") as f:
            self.control_key = f.read().strip()

    def stop(self):
        self.started.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def control(self, path, fields=None):
        body = urllib.parse.urlencode(fields) if fields is not None else None
        status, text, _ = self.request("POST" if body is not None else "GET", path, body,
                                       {"X-Control-Key": self.control_key})
        return text

    def sql(self, statement, database="leaderboards"):
        text = self.control("/control/sql", {"database": database, "statement": statement})
        if not text.startswith("ok\n"):
            raise RuntimeError("%s: %s" % (statement, text))
        return text[3:]

    def account(self, userid, name, email, password):
        assert self.control("/control/account", {"userid": userid, "name": name, "email": email,
                                                 "password": password}) == "ok"

    def session(self, userid):
        text = self.control("/control/session", {"userid": userid})
        assert text.startswith("ok\n"), text
        return text.split("\n")[1]

    def advance(self, seconds):
        assert self.control("/control/clock?advance=%d" % seconds).startswith("ok\n")

    def log(self):
        with open(self.dir + "/service.log", encoding="utf-8") as f:
            return f.read()

    def links(self):
        """The host's file of links (reset links, registrations' links)."""
        try:
            with open(self.dir + "/links", encoding="utf-8") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def link(self, what, seconds=30):
        """The token of the newest link whose line holds `what` (the link desk makes it on a
        thread of its own), or None when none came within the seconds."""
        deadline = time.monotonic() + seconds
        while True:
            lines = [line for line in self.links().splitlines() if what in line]
            if lines or time.monotonic() > deadline:
                return lines[-1].rsplit("token=", 1)[1] if lines else None
            time.sleep(0.05)

    def wait_for_log(self, text, seconds=30):
        """The log once it holds the text (the reset desk writes on a thread of its own)."""
        deadline = time.monotonic() + seconds
        while True:
            log = self.log()
            if text in log or time.monotonic() > deadline:
                return log
            time.sleep(0.05)

    def wait_for_held(self, what, seconds=60):
        """True once the stand-in has said that `what` waits for a fault (stall, holdlinks)."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                with open(self.dir + "/held", encoding="utf-8") as f:
                    if what in f.read():
                        return True
            except FileNotFoundError:
                pass
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)

    def gunicorn(self):
        """The pid of gunicorn's master."""
        with open(os.path.join(self.dir, "gunicorn.pid")) as f:
            return int(f.read().strip())

    def pids(self):
        """The processes that serve requests: gunicorn's and nginx's."""
        found = []
        for name in ("gunicorn.pid", "nginx.pid"):
            with open(os.path.join(self.dir, name)) as f:
                master = int(f.read().strip())
            found.append(master)
            for entry in os.listdir("/proc"):
                if entry.isdigit():
                    try:
                        with open("/proc/%s/stat" % entry) as f:
                            if int(f.read().rsplit(")", 1)[1].split()[1]) == master:
                                found.append(int(entry))
                    except (OSError, ValueError, IndexError):
                        pass
        return found

    def peak_memory(self, work):
        """The most memory() while work() runs."""
        peak = [self.memory()]
        done = threading.Event()

        def watch():
            while not done.wait(0.05):
                peak[0] = max(peak[0], self.memory())
        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            work()
        finally:
            done.set()
            watcher.join()
        return max(peak[0], self.memory())

    def memory(self):
        """The memory of the processes that serve requests, in bytes: their proportional share of
        resident memory (a page they share counted once among them)."""
        total = 0
        for pid in self.pids():
            try:
                with open("/proc/%d/smaps_rollup" % pid) as f:
                    total += sum(int(line.split()[1]) * 1024 for line in f if line.startswith("Pss:"))
            except OSError:
                pass
        return total


class Holder:
    """Connections a stranger holds open, in a process of its own: silent ones, ones that send a
    TLS handshake a byte a second, and requests whose body comes a byte a second; each opened again
    when the service closes it."""

    def __init__(self, port, token, silent, slow, bodies, sources):
        self.port, self.token, self.sources = port, token, sources
        self.kinds = ["silent"] * silent + ["slow"] * slow + ["body"] * bodies
        self.opened = multiprocessing.Value("i", 0)
        self.ready = multiprocessing.Event()
        self.stop = multiprocessing.Event()
        self.process = multiprocessing.get_context("fork").Process(target=self.run, daemon=True)
        self.process.start()
        self.ready.wait(120)

    def connect(self, i):
        kind = self.kinds[i]
        s = socket.create_connection(("127.0.0.1", self.port), timeout=10,
                                     source_address=(self.sources[i % len(self.sources)], 0))
        if kind == "body":
            s = self.context.wrap_socket(s)
            s.sendall(("POST /login/session.php HTTP/1.1\r\nHost: x\r\nX-Access-Token: %s\r\nContent-Type: "
                       "application/x-www-form-urlencoded\r\nContent-Length: 60000\r\n\r\n" % self.token).encode())
        s.setblocking(False)
        self.opened.value += 1
        self.open[i] = s
        self.selector.register(s, selectors.EVENT_READ, i)

    def run(self):
        self.selector = selectors.DefaultSelector()
        self.context = ssl.create_default_context()
        self.context.check_hostname = False
        self.context.verify_mode = ssl.CERT_NONE
        self.open = {}
        for i in range(len(self.kinds)):
            self.connect(i)
        self.ready.set()
        last = 0.0
        while not self.stop.is_set():
            for key, _ in self.selector.select(0.2):
                i = key.data
                try:
                    data = key.fileobj.recv(4096)
                except (ssl.SSLWantReadError, BlockingIOError):
                    continue
                except OSError:
                    data = b""
                if not data:
                    self.selector.unregister(key.fileobj)
                    key.fileobj.close()
                    try:
                        self.connect(i)
                    except OSError:
                        pass
            if time.monotonic() - last >= 1.0:
                last = time.monotonic()
                for i, s in list(self.open.items()):
                    if self.kinds[i] == "silent":
                        continue
                    try:
                        s.send(b"a" if self.kinds[i] == "body" else b"\x16")
                    except (OSError, ssl.SSLWantWriteError):
                        pass

    def close(self):
        self.stop.set()
        self.process.join(30)
        return self.opened.value
