#!/usr/bin/python3
"""The online service under load: starts the stand-in (standin.py) in a fresh folder, then holds
2,100 TCP connections that send nothing, 100 that send a TLS handshake a byte a second and 200
requests whose body comes a byte a second open (opening them again when the service closes them),
from loopback addresses of their own, while 20 clients, each from an address of its own, make 200
logins and 2,000 game requests between them: every request must be answered, none later than
--limit seconds. Then 64 logins arrive at once from 64 addresses: the memory of the processes that
serve (nginx's and gunicorn's, their proportional share) must stay under --memory MB. Then 100
wrong passwords for one account arrive at once from one address: no more than its free tries may
be checked (nginx turns away those past the address's requests at a time), and the right password
from another address must log in at once. (tests/onlineservice/test_load.py holds the test of a
stranger's biggest replies.)

Prints the figures and exits 0 when every check held, 1 otherwise.
"""
import argparse
import os
import resource
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app import PAIR_TRIES  # noqa: E402
from clients import Holder, StandIn, at_once  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=float, default=2.0, help="the longest answer allowed, seconds")
    parser.add_argument("--memory", type=float, default=300, help="the most memory allowed, MB")
    args = parser.parse_args()
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    service = StandIn()
    ok = True
    try:
        for i in range(20):
            service.account(2000 + i, "Player%d" % i, "p%d@x.org" % i, "pass word %d" % i)
        service.account(3000, "Target", "target@x.org", "the right one")

        holder = Holder(service.port, service.config["AccessToken"], 2100, 100, 200,
                        ["127.0.2.%d" % n for n in range(1, 41)])
        times, failures, late_kinds = [], [], {"login": 0, "statement": 0}
        lock = threading.Lock()

        def player(i):
            source = "127.0.5.%d" % (i + 1)
            for n in range(110):
                try:
                    if n % 11 == i % 11:
                        _, text, took = service.request("POST", "/login/session.php", urllib.parse.urlencode(
                            {"email": "p%d@x.org" % i, "password": "pass word %d" % i}), source=source,
                            timeout=args.limit * 5)
                        good = text.startswith("ok\n")
                    else:
                        text, took = service.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;", source=source,
                                                       timeout=args.limit * 5)
                        good = text == '1,1,"0",'
                except OSError as e:
                    text, took, good = "no answer: %s" % e, 99.0, False
                with lock:
                    times.append(took)
                    if took > args.limit:
                        late_kinds["login" if n % 11 == i % 11 else "statement"] += 1
                    if not good:
                        failures.append(text[:80])

        start = time.monotonic()
        at_once(20, player)
        elapsed = time.monotonic() - start
        opened = holder.close()
        times.sort()
        late = sum(1 for t in times if t > args.limit)
        print("requests: %d (200 logins, 2000 statements) in %.1f s beside 2,100 silent connections, 100 slow "
              "handshakes and 200 slow bodies (%d opened in all)" % (len(times), elapsed, opened))
        print("answers: median %.3f s, 99th percentile %.3f s, longest %.3f s; later than %.1f s: %d (%d logins, %d "
              "statements); failed: %d" % (times[len(times) // 2], times[int(len(times) * 0.99)], times[-1], args.limit,
                                          late, late_kinds["login"], late_kinds["statement"], len(failures)))
        for f in failures[:5]:
            print("  failed: %r" % f)
        ok = ok and late == 0 and not failures and len(times) == 2200

        before = service.memory()
        unanswered = []

        def login(i):
            try:
                service.login("nobody%d@x.org" % i, "x", source="127.0.1.%d" % (i + 1))
            except OSError:
                unanswered.append(i)
        peak = service.peak_memory(lambda: at_once(64, login))
        after = service.memory()
        print("64 concurrent logins (%d unanswered): memory of nginx and gunicorn %.0f MB before, %.0f MB at most, "
              "%.0f MB after (at most %.0f MB allowed)" % (len(unanswered), before / 2 ** 20, peak / 2 ** 20,
                                                           after / 2 ** 20, args.memory))
        ok = ok and peak < args.memory * 2 ** 20

        answers = [None] * 100

        def guess(i):
            try:
                answers[i] = service.login("target@x.org", "guess %d" % i, source="127.0.0.2")
            except OSError as e:
                answers[i] = "no answer: %s" % e
        at_once(100, guess)
        words = {}
        for a in answers:
            word = a.split("\n")[1] if a.startswith("refused\n") else "turned away" if "429 Too Many" in a else a[:30]
            words[word] = words.get(word, 0) + 1
        checked = service.sql("SELECT checked FROM Service.login_limits WHERE kind='p' AND "
                              "subject='127.0.0.2|u3000'")
        right = service.login("target@x.org", "the right one", source="127.0.0.3")
        print("100 concurrent wrong passwords from one address: answers %s; passwords checked: %s (free tries %d); "
              "the right password from another address then: %r" % (words, checked, PAIR_TRIES,
                                                                     right.split("\n")[0]))
        ok = ok and int(checked) <= PAIR_TRIES and right.startswith("ok\n3000\n")
        print("the machine's load average: %.1f %.1f %.1f on %d processors" % (os.getloadavg() + (os.cpu_count(),)))
        print("held" if ok else "FAILED")
        return 0 if ok else 1
    finally:
        service.stop()


if __name__ == "__main__":
    sys.exit(main())
