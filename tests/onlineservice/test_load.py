"""A stranger's biggest replies beside honest play: one source asks 1,000 times for the biggest
replies the service can make (its friend list, whole leaderboards, the scores and names of as many
accounts as a statement holds) and hangs up, while honest players play from their own addresses.
Every honest request is answered, 99 in 100 within half a second; on a machine so busy that honest
play alone is slow, within a few times what it takes alone, measured just before. Either bound is
far above what the service's bounded work gives, and far below what unbounded work gives (a
minute and more)."""
import multiprocessing
import os
import socket
import ssl
import sys
import threading
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools",
                     "onlineservice")
sys.path.insert(0, TOOLS)
from clients import StandIn  # noqa: E402

BOARD, POSTED = "sdm_Stourvale_all_fwd", "sdm_Stourvale_week_fwd"
STRANGER, HONEST = 7000, [7001 + i for i in range(10)]
# What the board, the accounts and the stranger's friend list hold: as long as a stranger could make
# them before lists were bounded where they are made.
ROWS = 5000
REQUESTS = 1000
# The stranger's processes (one source): the requests go out as fast as the machine makes them.
STRANGERS = 4
# The honest answers' 99th percentile: under P99_LIMIT seconds, or under SLOWER times what it is
# without the stranger when the machine is that busy. Each player makes TURNS requests alone
# first, and as many after the stranger has hung up.
P99_LIMIT, SLOWER, TURNS = 0.5, 4, 10


def query(service, statement, path="/verify/post_lb_ss.php"):
    payload = service.envelope.encrypt(statement.encode())
    return path + "?" + urllib.parse.urlencode({"postValue1": service.envelope.digest(payload),
                                                "postValue2": payload})


def stranger_requests(service, session):
    """The raw requests of the biggest replies a stranger with one account can ask for: its friend
    list, a whole board, the scores and the names of as many accounts as fit in a request."""
    ids = list(range(1, ROWS + 1))
    scores = "SELECT userid,hiscore FROM %s WHERE userid=1 " % BOARD
    for i in ids[1:]:
        if len(scores) > 30000:
            break
        scores += "or userid=%d " % i
    scores += "ORDER BY userid ASC;"
    names = "SELECT name,userid FROM users WHERE userid IN ('1'"
    for i in ids[1:]:
        if len(names) > 30000:
            break
        names += ",'%d'" % i
    names += ");"
    statements = [
        "SELECT friendid FROM friends WHERE userid=%d AND marked=0;" % STRANGER,
        "SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT 0, %d;" % (BOARD, ROWS),
        "SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT 0, 150;" % BOARD,
        scores,
        names,
    ]
    raw = []
    for statement in statements:
        raw.append(("GET %s HTTP/1.1\r\nHost: x\r\nX-Access-Token: %s\r\nAuthorization: Bearer %s\r\n"
                    "Connection: close\r\n\r\n" % (query(service, statement), service.config["AccessToken"],
                                                   session)).encode())
    return raw


def strange(port, requests, part):
    """One of the stranger's processes: its part of the 1,000 requests from one address, each on
    its own connection, sent as fast as it can; then it hangs up on every one of them unread. The
    stranger's machine is not the service's: here its processes give way to the service's, a little
    only, so that a machine busy with other work does not starve them (a few seconds of processor
    time in all)."""
    os.nice(5)
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    held = []
    for n in range(part, REQUESTS, STRANGERS):
        try:
            s = context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=10,
                                                             source_address=("127.0.8.1", 0)))
            s.sendall(requests[n % len(requests)])
            held.append(s)
        except OSError:
            pass
    for s in held:
        try:
            s.close()
        except OSError:
            pass


class BiggestReplies(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()
        service = cls.service
        service.sql("INSERT INTO users (userid, name, email) SELECT seq, CONCAT('Player ', seq), CONCAT('p', seq, "
                    "'@x.org') FROM seq_1_to_%d" % ROWS)
        service.sql("INSERT INTO %s (userid, hiscore, time, platform, rank) SELECT seq, seq * 1000, NOW(), 'PC', -1 "
                    "FROM seq_1_to_%d" % (BOARD, ROWS))
        service.account(STRANGER, "Stranger", "stranger@x.org", "password")
        service.sql("INSERT INTO friends (userid, friendid, marked) SELECT %d, seq, 0 FROM seq_1_to_%d" %
                    (STRANGER, ROWS))
        for userid in HONEST:
            service.account(userid, "Honest%d" % userid, "h%d@x.org" % userid, "password")
            service.sql("INSERT INTO friends (userid, friendid, marked) SELECT %d, seq, 0 FROM seq_1_to_10" % userid)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def test_a_stranger_hanging_up_on_its_biggest_replies_stalls_no_honest_player(self):
        service = self.service
        requests = stranger_requests(service, service.session(STRANGER))
        sessions = {userid: service.session(userid) for userid in HONEST}
        alone, beside, failures = [], [], []
        lock = threading.Lock()
        # The players' turns: the phase they count for, and how many each made after the stranger.
        state = {"times": alone, "after": None}
        turned = threading.Condition(lock)
        stop = threading.Event()

        def play(i):
            userid, source = HONEST[i], "127.0.9.%d" % (i + 1)
            session = sessions[userid]
            turns = [
                ("SELECT count(*) FROM %s;" % BOARD, None, '1,1,"%d",' % ROWS),
                ("SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT %d, 100;" % (
                    BOARD, 100 * i), None, "3,100,"),
                ("SELECT friendid FROM friends WHERE userid=%d AND marked=0;" % userid, session, "1,10,"),
                ("SELECT name,userid FROM users WHERE userid IN ('1','2','3');", None, "2,3,"),
                ("INSERT INTO %s (userid,hiscore,time,platform,rank) VALUES(%d,5,NOW(),'PC',-1) ON DUPLICATE KEY "
                 "UPDATE time=IF(hiscore<5,NOW(),time), platform=IF(hiscore<5,'PC',platform), "
                 "hiscore=IF(hiscore<5,5,hiscore);" % (POSTED, userid), session, "0,0,"),
            ]
            n = 0
            while not stop.is_set():
                statement, own, want = turns[n % len(turns)]
                n += 1
                with lock:
                    times, after = state["times"], state["after"]
                try:
                    text, took = service.statement(statement, own, source=source, timeout=60)
                except OSError as e:
                    text, took = "no answer: %s" % e, 60.0
                with turned:
                    times.append(took)
                    if after is not None:
                        after[i] += 1
                    turned.notify_all()
                    if not text.startswith(want):
                        failures.append("%s: %s" % (statement[:60], text[:80]))
                time.sleep(0.05)

        players = [threading.Thread(target=play, args=(i,)) for i in range(len(HONEST))]
        # Started afresh, not forked: a fork while the players' threads hold the TLS library's or
        # the interpreter's locks leaves the child waiting on them for ever.
        strangers = [multiprocessing.get_context("spawn").Process(target=strange, args=(service.port, requests, part),
                                                                  daemon=True) for part in range(STRANGERS)]
        for p in players:
            p.start()
        try:
            with turned:
                self.assertTrue(turned.wait_for(lambda: len(alone) >= TURNS * len(HONEST) or failures, 300))
                state["times"] = beside
            # The players go on while the stranger sends, and until each has made its turns after
            # the stranger hung up.
            for p in strangers:
                p.start()
            deadline = time.monotonic() + 300
            for p in strangers:
                p.join(max(0.0, deadline - time.monotonic()))
            self.assertEqual([p.exitcode for p in strangers], [0] * STRANGERS, "the stranger's processes ended")
            with turned:
                after = state["after"] = [0] * len(HONEST)
                self.assertTrue(turned.wait_for(lambda: min(after) >= TURNS or failures, 600))
        finally:
            stop.set()
            for p in players:
                p.join()

        def p99(times):
            times = sorted(times)
            return times[min(len(times) - 1, int(len(times) * 0.99))]
        limit = max(P99_LIMIT, SLOWER * p99(alone))
        beside.sort()
        figures = ("honest answers beside the stranger: median %.3f s, 99th percentile %.3f s, longest %.3f s of %d "
                   "(alone: 99th percentile %.3f s of %d; the bound %.3f s)" % (
                       beside[len(beside) // 2], p99(beside), beside[-1], len(beside), p99(alone), len(alone), limit))
        sys.stderr.write(figures + "\n")
        self.assertEqual(failures[:10], [])
        self.assertLess(p99(beside), limit, figures)


if __name__ == "__main__":
    unittest.main()
