"""Strangers beside honest play: ten honest players play from their own addresses with accounts of
their own while a stranger works the service as hard as it can, and every honest request is
answered, 99 in 100 within half a second; on a machine so busy that this is slow already without
the service's part in it, within a few times what it takes beside the strangers' bare requests
(the same processes sending the same requests, which nginx refuses at once without the
application: the machine bears what the strangers' own processes and their connections cost, and
the service none of their work), measured just before. Either bound is far above what the
service's bounded, budgeted work gives, and far below what unbounded work gives (a minute and
more).

The strangers: one source that asks 1,000 times for the biggest replies the service can make (its
friend list, whole leaderboards, the scores and names of as many accounts as a statement holds)
and hangs up; and one free account spread over twenty sources that sends every kind of request
the service takes, each in its costliest form (every statement shape of the game with its repeated
groups as many as the game's largest, or as fit in a request, its pages at their longest and
deepest; logins with its right password and with wrong ones for an honest player's address,
registrations, reset links, searches, match keys, ratings), reading every answer."""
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
import service as hosting  # noqa: E402
import statements  # noqa: E402
from clients import StandIn, device_of  # noqa: E402

BOARD, POSTED = "sdm_Stourvale_all_fwd", "sdm_Stourvale_week_fwd"
STRANGER, HONEST = 7000, [7001 + i for i in range(10)]
# What the board, the accounts, the stranger's friend list and the running tournament's first table
# hold: as long as a stranger could make them before lists were bounded where they are made.
ROWS = 5000
TOURNAMENT = 1
REQUESTS = 1000
# The processes of a stranger: the requests go out as fast as the machine makes them.
STRANGERS = 4
# The free account's sources, and the requests each has under way at once (half of what nginx
# lets a source have).
SOURCES, AT_ONCE = 20, 4
# The longest statement a request carries here: sealed and in its address it fits nginx's 64 KiB.
REQUEST_BYTES = 40000
# The honest answers' 99th percentile beside the strangers: under P99_LIMIT seconds, or under
# SLOWER times what it is beside their bare requests when the machine is that busy. Each player
# makes TURNS requests before the strangers start, and as many after each run of them has ended;
# it logs in again from its install every LOGIN_SECONDS (the first player, whose account strangers
# try, every OWNER_LOGIN_SECONDS).
P99_LIMIT, SLOWER, TURNS = 0.5, 5, 10
LOGIN_SECONDS, OWNER_LOGIN_SECONDS = 6.0, 2.0
# The crowds: FRESH fresh sources, each sending EACH requests one at a time; a household's ten
# players behind one address, HOUSEHOLD_RATE requests a second in all for HOUSEHOLD_SECONDS; twelve
# throw-away accounts. At full scale (PB_LOAD_FULL=1, by hand) as the README gives them; in make test
# at a size that still shows what each would break.
FULL = os.environ.get("PB_LOAD_FULL") == "1"
FRESH, EACH, HOUSEHOLD_SECONDS = (200, 10, 90) if FULL else (60, 4, 20)
HOUSEHOLD_RATE, THROWAWAY = 27, [7100 + n for n in range(12)]
SQL_PATHS = {"leaderboards": "/verify/post_lb_ss.php", "Tournaments": "/verify/post_tpc_ss.php"}


def query(service, statement, path="/verify/post_lb_ss.php"):
    payload = service.envelope.encrypt(statement.encode())
    return path + "?" + urllib.parse.urlencode({"postValue1": service.envelope.digest(payload),
                                                "postValue2": payload})


def raw(service, method, target, session=None, body=None):
    """The bytes of one request on a connection of its own."""
    headers = "X-Access-Token: %s\r\n" % service.config["AccessToken"]
    if session:
        headers += "Authorization: Bearer %s\r\n" % session
    if body is not None:
        headers += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n" % len(body)
    return ("%s %s HTTP/1.1\r\nHost: x\r\n%sConnection: close\r\n\r\n%s" % (method, target, headers,
                                                                             body or "")).encode()


def bare(requests):
    """The requests without their Host header: nginx answers each with 400 once it has read it (the
    address and the headers whole), before the application."""
    return [request.replace(b"\r\nHost: x\r\n", b"\r\n", 1) for request in requests]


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
    return [raw(service, "GET", query(service, statement), session) for statement in (
        "SELECT friendid FROM friends WHERE userid=%d AND marked=0;" % STRANGER,
        "SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT 0, %d;" % (BOARD, ROWS),
        "SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT 0, 150;" % BOARD,
        scores, names)]


def costliest(template, most=REQUEST_BYTES):
    """The statement of a shape of the game's that makes the service work the most: its repeated
    part as often as the game's own largest allows (or as fits a request), distinct ids that exist,
    pages at their longest and deepest, the biggest board, the running tournament's fullest table."""
    values = {"int": lambda n: str(n), "qint": lambda n: "'%d'" % n, "uint": lambda n: str(ROWS - statements.PAGE_ROWS),
              "rows": lambda n: str(statements.PAGE_ROWS), "me": lambda n: str(STRANGER),
              "qme": lambda n: "'%d'" % STRANGER, "text": lambda n: "'stranger@x.org'",
              "myname": lambda n: "'Stranger'", "myemail": lambda n: "'stranger@x.org'",
              "address": lambda n: "'127.0.0.1:4000'", "board": lambda n: BOARD}
    if template.handler == "tournament_entries":
        return "INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES " + ",".join(
            "(%d, %d, %d, 'Stranger')" % (TOURNAMENT, STRANGER, table) for table in range(1, statements.TABLE_SLOTS))
    longest = min(template.longest or most, most)

    def write(parts, n):
        return "".join(value if kind == "lit" else "" if kind == "repeat" else values[kind](n) for kind, value in parts)
    out = []
    for kind, value in template.parts:
        if kind != "repeat":
            out.append(write([(kind, value)], 1))
            continue
        tail = write(template.parts[template.parts.index((kind, value)) + 1:], 1)
        for n in range(2, (template.groups or 10 ** 6) + 2):
            group = write(value, n)
            if sum(map(len, out)) + len(group) + len(tail) > longest:
                break
            out.append(group)
    return "".join(out)


def scrambled(service, statement):
    key, iv = service.envelope.key, service.envelope.iv
    return bytes(b ^ iv[i % 15] ^ key[i % 15] for i, b in enumerate(statement.encode())).hex()


def every_kind(service, session, victim):
    """The raw requests of every kind the service takes, each in its costliest form, as one source of
    the free account sends them: a public statement without the session (charged to the source
    alone), the others with it."""
    requests = []
    for template in statements.COMPILED:
        statement = costliest(template)
        requests.append(raw(service, "GET", query(service, statement, SQL_PATHS[template.databases[0]]),
                            None if template.public else session))
    # Scrambled, a statement takes twice its length in the address.
    biggest = costliest(next(t for t in statements.COMPILED if t.groups and t.databases == ("leaderboards",)),
                        REQUEST_BYTES * 3 // 4 // 2)
    for path in ("/verify/post_lb_s.php", "/verify/post_h2h.php"):
        requests.append(raw(service, "GET", path + "?postValue1=" + scrambled(service, biggest)))
    form = urllib.parse.urlencode
    password = "the stranger's own"
    requests += [
        raw(service, "POST", "/login/session.php", body=form({"email": victim, "password": "a guess"})),
        raw(service, "POST", "/login/register.php", body=form({"name": "Squat%d" % os.getpid(), "email": victim,
                                                               "password": password, "password2": password})),
        raw(service, "POST", "/login/register.php", body=form({"token": "0" * 64, "password": password})),
        raw(service, "GET", "/login/register.php?token=" + "0" * 64),
        raw(service, "POST", "/login/resetPassword.php", body=form({"email": victim})),
        raw(service, "POST", "/login/resetPassword.php", body=form({"token": "0" * 64, "password": password,
                                                                    "password2": password})),
        raw(service, "GET", "/login/resetPassword.php?token=" + "0" * 64),
        raw(service, "POST", "/login/logout.php", "0" * 64, body=""),
        raw(service, "GET", "/h2h/match.php?opponent=%d&table=12" % HONEST[0], session),
        raw(service, "GET", "/ranking/rank_game_entry.php?userIdA=%d&numGamesA=1" % STRANGER, session),
        raw(service, "GET", "/nothing/here.php"),
    ]
    return requests


def logins(service):
    """The free account's logins with its right password, as one source sends them (last: an account
    keeps its newest sessions only, so that until then the session of the other requests works)."""
    return [raw(service, "POST", "/login/session.php", body=urllib.parse.urlencode(
        {"email": "stranger@x.org", "password": "password"}))] * AT_ONCE


def strange(port, requests, part):
    """One of the first stranger's processes: its part of the 1,000 requests from one address, each
    on its own connection, sent as fast as it can; then it hangs up on every one of them unread. The
    stranger's machine is not the service's: here its processes give way to the service's, a little
    only, so that a machine busy with other work does not starve them (a few seconds of processor
    time in all)."""
    os.nice(5)
    context = insecure()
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


def insecure():
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context


def every_kind_from(port, requests, sources, answers):
    """One of the free account's processes: each of its sources sends its requests, AT_ONCE at a
    time."""
    send_from(port, [(source, requests, AT_ONCE, 0.0) for source in sources], answers)


def send_from(port, plan, answers):
    """One of the strangers' processes: plan is [(source, requests, at once, pace)]: from each
    source, so many connections at a time send its requests in turn (each connection one every
    pace seconds at most), each on a connection of its own, reading every answer; the answers'
    first lines are counted, and the counts put in `answers` (a shared dictionary) under the
    process's id."""
    os.nice(5)
    context = insecure()
    counted = {}
    lock = threading.Lock()

    def send(source, mine, pace):
        due = time.monotonic()
        for request in mine:
            time.sleep(max(0.0, due - time.monotonic()))
            due = time.monotonic() + pace
            try:
                with context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=60,
                                                                  source_address=(source, 0))) as s:
                    s.sendall(request)
                    data = b""
                    while True:
                        piece = s.recv(65536)
                        if not piece:
                            break
                        data += piece
                head, _, body = data.partition(b"\r\n\r\n")
                word = head.split(b" ")[1].decode() if head else "none"
                if body.startswith(b"error:") or body.startswith(b"refused"):
                    word += " " + body.split(b"\n")[0 if body.startswith(b"error") else 1][:40].decode()
            except OSError as e:
                word = "no answer (%s)" % type(e).__name__
            with lock:
                counted[word] = counted.get(word, 0) + 1
    threads = [threading.Thread(target=send, args=(source, requests[n::at_once], pace))
               for source, requests, at_once, pace in plan for n in range(at_once)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    answers[os.getpid()] = counted


def parent(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return 0


def p99(times):
    times = sorted(times)
    return times[min(len(times) - 1, int(len(times) * 0.99))]


def added(answers):
    """The counts of every_kind_from's processes, added up."""
    counted = {}
    for part in answers.values():
        for word, count in part.items():
            counted[word] = counted.get(word, 0) + count
    return counted


class Strangers(unittest.TestCase):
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
        service.sql("INSERT INTO Tournament (id, timeStart, timeEnd) VALUES (%d, NOW() - INTERVAL 1 DAY, NOW() + "
                    "INTERVAL 1 DAY)" % TOURNAMENT, "Tournaments")
        service.sql("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName, score) SELECT %d, seq, 1, "
                    "CONCAT('Player ', seq), seq * 10 FROM seq_1_to_%d" % (TOURNAMENT, ROWS), "Tournaments")
        for userid in HONEST:
            service.account(userid, "Honest%d" % userid, "h%d@x.org" % userid, "password")
            service.sql("INSERT INTO friends (userid, friendid, marked) SELECT %d, seq, 0 FROM seq_1_to_10" % userid)
        # Each honest game has logged in once before: its session, and its install's device token.
        cls.sessions, cls.devices = {}, {}
        for i, userid in enumerate(HONEST):
            answer = service.login("h%d@x.org" % userid, "password", source="127.0.9.%d" % (i + 1))
            cls.sessions[userid], cls.devices[userid] = answer.split("\n")[2], device_of(answer)
        for userid in THROWAWAY:
            service.account(userid, "Throwaway%d" % userid, "t%d@x.org" % userid, "password")
        # The costliest read anyone may make (a public statement in its costliest form), as a stranger
        # finds it: the one that makes the service work the most (the work its source is charged).
        costs = []
        for n, template in enumerate(t for t in statements.COMPILED if t.public):
            statement, path, source = costliest(template), SQL_PATHS[template.databases[0]], "127.0.30.%d" % (n + 1)
            if not service.statement(statement, None, path, source=source, timeout=60)[0].startswith("error"):
                costs.append((float(service.sql("SELECT COALESCE(SUM(used), 0) FROM Service.budgets WHERE subject="
                                                 "'s%s'" % source)), statement, path))
        cls.read_work, cls.read, cls.read_path = max(costs)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def setUp(self):
        self.service.sql("DELETE FROM Service.budgets")

    def play_beside(self, bare_rounds, rounds, source=lambda i: "127.0.9.%d" % (i + 1), pace=0.05,
                    players=len(HONEST)):
        """The honest players (the first `players` of them, each from source(i), one request each
        pace seconds at most, logging in from its install now and then) play for
        TURNS requests each; then while the strangers' processes run with their requests bare (round
        after round, each round's processes at once), and on until each player has made TURNS after
        they ended; then likewise beside the strangers' processes with their requests as they are:
        (baseline, beside, failures, bound), the times of the honest answers beside the bare
        requests and beside the strangers, and the bound of their 99th percentile beside the
        strangers."""
        service = self.service
        sessions = self.sessions
        first, baseline, beside, failures = [], [], [], []
        # The honest logins told that the service was busy (each then tried again).
        busy = self.busy = []
        lock = threading.Lock()
        # The players' turns: the phase they count for, and how many each made after its strangers.
        state = {"times": first, "after": None}
        turned = threading.Condition(lock)
        stop = threading.Event()

        def play(i):
            userid, address = HONEST[i], source(i)
            # A logged-in game sends its session with every request.
            turns = [
                ("SELECT count(*) FROM %s;" % BOARD, '1,1,"%d",' % ROWS, None),
                ("SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT %d, 100;" % (
                    BOARD, 100 * i), "3,100,", None),
                ("SELECT friendid FROM friends WHERE userid=%d AND marked=0;" % userid, "1,10,", None),
                ("SELECT name,userid FROM users WHERE userid IN ('1','2','3');", "2,3,", None),
                ("INSERT INTO %s (userid,hiscore,time,platform,rank) VALUES(%d,5,NOW(),'PC',-1) ON DUPLICATE KEY "
                 "UPDATE time=IF(hiscore<5,NOW(),time), platform=IF(hiscore<5,'PC',platform), "
                 "hiscore=IF(hiscore<5,5,hiscore);" % (POSTED, userid), "0,0,", None),
                ("SELECT userName,score FROM TournamentEntriesDisplay WHERE tournamentId=%d AND score>0 AND tableId=1 "
                 "ORDER BY score DESC LIMIT %d, 100;" % (TOURNAMENT, 100 * i), "2,100,", "/verify/post_tpc_ss.php"),
            ]
            n, due = 0, time.monotonic()
            every = OWNER_LOGIN_SECONDS if i == 0 else LOGIN_SECONDS
            login_due = time.monotonic() + every * (i + 1) / players
            while not stop.is_set():
                statement, want, path = turns[n % len(turns)]
                login = time.monotonic() >= login_due
                if login:
                    login_due += every
                else:
                    n += 1
                with lock:
                    times, after = state["times"], state["after"]
                try:
                    if login:
                        # The game logs in again (another device, a new start): its install has logged
                        # in to the account before. Told that the service is busy (its password hash not
                        # taken in time on a busy machine), it tries again as the game does; its time is
                        # the whole wait.
                        start = time.monotonic()
                        text = service.game_login("h%d@x.org" % userid, "password", address, 60,
                                                  self.devices[userid], busy=busy)
                        took = time.monotonic() - start
                        statement, want = "a login", "ok\n%d\n" % userid
                        if text.startswith(want):
                            sessions[userid] = text.split("\n")[2]
                    else:
                        text, took = service.statement(statement, sessions[userid], path or "/verify/post_lb_ss.php",
                                                       source=address, timeout=60)
                except OSError as e:
                    text, took = "no answer: %s" % e, 60.0
                with turned:
                    times.append(took)
                    if after is not None:
                        after[i] += 1
                    turned.notify_all()
                    if not text.startswith(want):
                        failures.append("%s: %s" % (statement[:60], text[:80]))
                due = max(due + pace, time.monotonic() - pace)
                time.sleep(max(0.0, due - time.monotonic()))

        def phase(times, phase_rounds):
            """The players count their answers in `times` while the rounds run, and on until each
            has made its turns after they ended."""
            with turned:
                state["times"], state["after"] = times, None
            deadline = time.monotonic() + 600
            for strangers in phase_rounds:
                for p in strangers:
                    p.start()
                for p in strangers:
                    p.join(max(0.0, deadline - time.monotonic()))
                self.assertEqual([p.exitcode for p in strangers], [0] * len(strangers), "the strangers' processes "
                                 "ended")
            with turned:
                after = state["after"] = [0] * players
                self.assertTrue(turned.wait_for(lambda: min(after) >= TURNS or failures, 600))

        threads = [threading.Thread(target=play, args=(i,)) for i in range(players)]
        for t in threads:
            t.start()
        try:
            with turned:
                self.assertTrue(turned.wait_for(lambda: len(first) >= TURNS * players or failures, 300))
            phase(baseline, bare_rounds)
            phase(beside, rounds)
        finally:
            stop.set()
            for t in threads:
                t.join()
        return baseline, beside, failures, max(P99_LIMIT, SLOWER * p99(baseline))

    def check(self, what, baseline, beside, failures, limit):
        beside.sort()
        figures = ("honest answers beside %s: median %.3f s, 99th percentile %.3f s, longest %.3f s of %d (beside its "
                   "bare requests: median %.3f s, 99th percentile %.3f s of %d; the bound %.3f s; the machine's load "
                   "%.1f on %d processors; %d logins told busy and tried again)" % (
                       what, beside[len(beside) // 2], p99(beside), beside[-1], len(beside),
                       sorted(baseline)[len(baseline) // 2], p99(baseline), len(baseline), limit, os.getloadavg()[0],
                       len(os.sched_getaffinity(0)), len(self.busy)))
        sys.stderr.write(figures + "\n")
        if failures:
            # What the service said of the honest players' refused requests.
            said = [line for line in self.service.log().splitlines() if "127.0.9." in line and "refused" in line]
            self.assertEqual(failures[:10], [], "\n".join(said[-20:]))
        self.assertLess(p99(beside), limit, figures)

    def test_a_stranger_hanging_up_on_its_biggest_replies_stalls_no_honest_player(self):
        service = self.service
        requests = stranger_requests(service, service.session(STRANGER))
        # Started afresh, not forked: a fork while the players' threads hold the TLS library's or
        # the interpreter's locks leaves the child waiting on them for ever.
        strangers = [[multiprocessing.get_context("spawn").Process(target=strange, args=(service.port, sent, part),
                                                                   daemon=True) for part in range(STRANGERS)]
                     for sent in (bare(requests), requests)]
        self.check("a stranger hanging up on its biggest replies", *self.play_beside([strangers[0]], [strangers[1]]))

    def test_one_account_over_twenty_sources_asking_the_costliest_of_every_kind_stalls_no_honest_player(self):
        """Twenty sources of one free account each send every kind of request in its costliest form:
        the account and the sources soon have more work of the service than their share, and what
        they ask then is refused at once, while the honest players go first all along."""
        service = self.service
        requests = every_kind(service, service.session(STRANGER), "h%d@x.org" % HONEST[0])
        self.assertGreater(len(requests), len(statements.COMPILED))
        sources = ["127.0.20.%d" % (n + 1) for n in range(SOURCES)]
        spawn = multiprocessing.get_context("spawn")
        manager = spawn.Manager()
        answers, bare_answers = manager.dict(), manager.dict()

        def run(kinds, counts):
            return [[spawn.Process(target=every_kind_from, args=(service.port, sent, sources[part::STRANGERS], counts),
                                   daemon=True) for part in range(STRANGERS)] for sent in kinds]
        bare_rounds = run((bare(requests), bare(logins(service))), bare_answers)
        rounds = run((requests, logins(service)), answers)
        start = time.monotonic()
        connected, watching = [0], threading.Event()

        def watch():  # the database's connections (the watch's own one included)
            while not watching.wait(0.2):
                connected[0] = max(connected[0], int(service.sql(
                    "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                    "VARIABLE_NAME='THREADS_CONNECTED'") or 0))
        watcher = threading.Thread(target=watch)
        watcher.start()
        try:
            results = self.play_beside(bare_rounds, rounds)
        finally:
            watching.set()
            watcher.join()
        counted, bare_counted = added(answers), added(bare_answers)
        manager.shutdown()
        used = service.sql("SELECT GROUP_CONCAT(subject, '=', ROUND(used, 1) ORDER BY used DESC SEPARATOR ' ') FROM "
                           "Service.budgets WHERE subject LIKE 's127.0.20.%' OR subject = 'a" + str(STRANGER) + "'")
        kinds = ", ".join("%s: %d" % item for item in sorted(counted.items(), key=lambda item: -item[1]))
        sys.stderr.write("the free account's %d requests over %d sources (%.0f s in all): %s; its work of late: "
                         "%s; the database's connections at most %d\n" % (sum(counted.values()), SOURCES,
                                                                         time.monotonic() - start, kinds, used,
                                                                         connected[0]))
        self.check("one account over twenty sources asking the costliest of every kind", *results)
        self.assertEqual(sum(counted.values()), (len(requests) + AT_ONCE) * SOURCES)
        # The bare requests were nginx's alone.
        self.assertEqual(bare_counted, {"400": (len(requests) + AT_ONCE) * SOURCES})
        # A process holds about as many of the database's connections as it has requests at work (a
        # thread gives its connections back before it waits for its turn), with its few idle ones
        # and those of the threads that are asking whether a request may work (more at a time on a
        # slow machine), not one for each of its threads.
        processes = sum(parent(pid) == service.gunicorn() for pid in service.pids())
        self.assertLessEqual(connected[0], 30 * processes)

    def crowd(self, what, plan, **play):
        """The honest players play beside a crowd of strangers (plan: send_from's, split among
        STRANGERS processes), whose requests are first sent bare: every honest request is answered,
        99 in 100 within the bound. The counts of the strangers' answers."""
        service = self.service
        spawn = multiprocessing.get_context("spawn")
        manager = spawn.Manager()
        answers, bare_answers = manager.dict(), manager.dict()

        def processes(sent, counts):
            return [[spawn.Process(target=send_from, args=(service.port, sent[part::STRANGERS], counts), daemon=True)
                     for part in range(STRANGERS) if sent[part::STRANGERS]]]
        bare_plan = [(source, bare(requests), at_once, pace) for source, requests, at_once, pace in plan]
        results = self.play_beside(processes(bare_plan, bare_answers), processes(plan, answers), **play)
        counted = added(answers)
        manager.shutdown()
        sys.stderr.write("%s: the strangers' %d requests: %s\n" % (what, sum(counted.values()), ", ".join(
            "%s: %d" % item for item in sorted(counted.items(), key=lambda item: -item[1]))))
        self.check(what, *results)
        self.assertEqual(sum(counted.values()), sum(len(requests) for _, requests, _, _ in plan))
        return counted

    def read_request(self, session=None):
        return raw(self.service, "GET", query(self.service, self.read, self.read_path), session)

    def wrong_login(self, email):
        return raw(self.service, "POST", "/login/session.php", body=urllib.parse.urlencode(
            {"email": email, "password": "a guess"}))

    def test_ten_signed_in_players_behind_one_address_play_as_freely_as_apart(self):
        """A household or a club: the ten honest players behind one address, HOUSEHOLD_RATE requests
        a second in all (their logins among them), beside a stranger without an account on the same
        address reading the costliest read three at a time (within nginx's rate for the address):
        the players' work is their accounts', and none of it is refused."""
        shared = "127.0.9.100"
        reads = int(HOUSEHOLD_SECONDS * (hosting.SOURCE_RATE - HOUSEHOLD_RATE) * 0.7)
        pace = 3.0 / ((hosting.SOURCE_RATE - HOUSEHOLD_RATE) * 0.7)
        self.crowd("ten players behind one address", [(shared, [self.read_request()] * reads, 3, pace)],
                   source=lambda i: shared, pace=len(HONEST) / HOUSEHOLD_RATE)

    def test_a_stranger_behind_the_owners_address_never_keeps_the_owner_out(self):
        """A stranger behind the address of the first player tries wrong passwords for its account
        every half second: the owner's logins, from its install, are taken every time."""
        owner = HONEST[0]
        counted = self.crowd("a stranger behind the owner's address", [
            ("127.0.9.1", [self.wrong_login("h%d@x.org" % owner)] * (HOUSEHOLD_SECONDS * 2), 1, 0.5)])
        self.assertGreater(counted.get("200 too_many_tries", 0), 0)

    def test_wrong_logins_for_unknown_accounts_from_a_shared_address_keep_no_player_there_out(self):
        """Forty wrong logins for accounts that do not exist, from the address five of the players
        share: their logins are taken every time."""
        shared = "127.0.9.200"
        counted = self.crowd("forty wrong logins for unknown accounts from a shared address", [
            (shared, [self.wrong_login("nobody%d@x.org" % n) for n in range(40)], 4, 0.0)],
            source=lambda i: shared if i < 5 else "127.0.9.%d" % (i + 1), pace=len(HONEST) / HOUSEHOLD_RATE)
        self.assertGreater(counted.get("200 too_many_tries", 0), 0)

    def test_fresh_sources_go_after_the_players_and_refused_statements_take_no_place(self):
        """FRESH fresh sources each send the costliest read anyone may make, one at a time, and as
        many send statements the service refuses: the players go first."""
        refused = raw(self.service, "GET", query(self.service, "SELECT user, password FROM mysql.user;"))
        counted = self.crowd("%d fresh sources of the costliest read and of refused statements" % (2 * FRESH), [
            ("127.0.%d.%d" % (31 + n // 250, n % 250 + 1), [self.read_request()] * EACH, 1, 0.0)
            for n in range(FRESH)] + [
            ("127.0.%d.%d" % (33 + n // 250, n % 250 + 1), [refused] * EACH, 1, 0.0) for n in range(FRESH)])
        self.assertEqual(counted.get("200 error: statement refused", 0), FRESH * EACH)

    def test_a_wrong_password_flood_from_many_sources_never_keeps_the_owner_out(self):
        """FRESH sources each try wrong passwords for the first player's account, one at a time: its
        owner's logins, from its install, are taken every time."""
        owner = HONEST[0]
        self.crowd("a wrong-password flood for one account from %d sources" % FRESH, [
            ("127.0.%d.%d" % (35 + n // 250, n % 250 + 1), [self.wrong_login("h%d@x.org" % owner)] * EACH, 1, 0.0)
            for n in range(FRESH)])

    def test_throw_away_accounts_reading_keep_no_player_from_logging_in(self):
        """Twelve fresh accounts each read the costliest read, three at a time, as long as their own
        shares allow: the players' logins and requests go first."""
        service = self.service
        self.crowd("twelve throw-away accounts reading", [
            ("127.0.37.%d" % (n + 1), [self.read_request(service.session(userid))] * (EACH * 15), 3, 0.0)
            for n, userid in enumerate(THROWAWAY)])


if __name__ == "__main__":
    unittest.main()
