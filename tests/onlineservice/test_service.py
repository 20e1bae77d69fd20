"""The service a group hosts, as a stranger with the public online.cfg, a player and the host meet
it on loopback: who a failure throttles, a source's limits (an IPv6 /64 one source), slow and
silent clients, memory, the log of refusals, reset links and registrations, head-to-head stakes
and rewards, restarts, starts and certificates. One stand-in serves the cases; the starts of the
host's own command (service.py) use the stand-in's database server as their existing one.
test_load.py holds the load test of a stranger's biggest replies."""
import os
import pwd
import re
import secrets
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import types
import unittest
import urllib.parse

sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools",
                     "onlineservice")
sys.path.insert(0, TOOLS)
import app  # noqa: E402
import service as hosting  # noqa: E402
import statements  # noqa: E402
from clients import TURNED_AWAY, Client, Holder, Started, StandIn, at_once, device_of, read_config, scratch  # noqa: E402

SERVICE = None
BOARD = "sdm_Stourvale_all_fwd"


def setUpModule():
    global SERVICE
    SERVICE = StandIn()


def tearDownModule():
    if SERVICE:
        SERVICE.stop()


def clean():
    for statement in ("DELETE FROM users", "DELETE FROM Service.login_limits", "DELETE FROM Service.sessions",
                      "DELETE FROM Service.resets", "DELETE FROM friends", "DELETE FROM Service.refusals",
                      "DELETE FROM Service.registrations", "DELETE FROM Service.accounts",
                      "DELETE FROM Service.budgets", "DELETE FROM Service.devices"):
        SERVICE.sql(statement)
    SERVICE.control("/control?fault=none")
    SERVICE.control("/control/registration?open=0")
    os.close(os.open(SERVICE.dir + "/links", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600))


def refused(answer, word):
    return answer.startswith("refused\n%s\n" % word)


def turned_away(answer):
    """nginx's answer to a source past its limits."""
    return "%d Too Many Requests" % TURNED_AWAY in answer


class Throttle(unittest.TestCase):
    def setUp(self):
        clean()

    def test_a_strangers_failures_never_keep_the_owner_out(self):
        """A source that fails a thousand times over an hour against an account waits; the owner,
        from an address without failures, logs in at once every time."""
        SERVICE.account(1001, "Owner", "owner@x.org", "the owner's own")
        answers = []

        def guess(attempt):
            answers.append(SERVICE.login("owner@x.org", "guess %d" % attempt, source="127.0.0.2"))
        for round in range(100):  # a thousand tries over the test's hour
            threads = [threading.Thread(target=guess, args=(round * 10 + i,)) for i in range(10)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            SERVICE.advance(36)
            if round % 5 == 0:
                self.assertTrue(SERVICE.login("owner@x.org", "the owner's own", source="127.0.0.3")
                                .startswith("ok\n1001\n"), round)
        self.assertEqual(len(answers), 1000)
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") or refused(a, "busy") or
                            turned_away(a) for a in answers))
        # The stranger's source had its three, then one each time its growing wait ended.
        self.assertLessEqual(sum(refused(a, "bad_password") for a in answers), 3 + 10)
        self.assertLessEqual(int(SERVICE.sql("SELECT allowed FROM Service.login_limits WHERE kind='p' AND "
                                             "subject='127.0.0.2|u1001'")), 3 + 10)

    def test_a_source_spraying_one_password_over_many_accounts_waits_alone(self):
        answers = []

        # Four at a time (the source's requests at a time, which nginx holds it to, are twice that).
        def spray(n):
            for i in range(n * 10, n * 10 + 10):
                answers.append(SERVICE.login("sprayed%d@x.org" % i, "Summer2024", source="127.0.0.4"))
        at_once(4, spray)
        # Each took one of the source's tries, checked while tries were left (the failures of tries
        # checked at the same time start the wait together), or was told to try again while the
        # last ones were being checked.
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") or refused(a, "busy")
                            for a in answers))
        self.assertEqual(SERVICE.sql("SELECT checked FROM Service.login_limits WHERE kind='s' AND "
                                     "subject='127.0.0.4'"), str(app.SOURCE_TRIES))
        self.assertTrue(refused(SERVICE.login("sprayed99@x.org", "Summer2024", source="127.0.0.4"),
                                "too_many_tries"))
        SERVICE.account(1002, "Sam", "sam@x.org", "sam's secret")
        self.assertTrue(refused(SERVICE.login("sam@x.org", "sam's secret", source="127.0.0.4"), "too_many_tries"))
        self.assertTrue(SERVICE.login("sam@x.org", "sam's secret", source="127.0.0.5").startswith("ok\n1002\n"))

    def test_an_install_that_logged_in_before_is_held_back_by_no_strangers_failures(self):
        """Strangers at the owner's address and at ten others try wrong passwords until the account
        waits: the owner's install that logged in before logs in at once; a new install waits, and
        so does the install for another account. The install's own wrong passwords are counted for
        it: after its last it is an install like any other."""
        SERVICE.account(1010, "Ada", "ada@x.org", "ada's secret")
        SERVICE.account(1011, "Bo", "bo@x.org", "bo's secret")
        device = device_of(SERVICE.login("ada@x.org", "ada's secret", source="127.0.13.1"))
        self.assertIsNotNone(device)

        def stranger(n):
            for _ in range(app.PAIR_TRIES):
                SERVICE.login("ada@x.org", "a guess", source="127.0.13.%d" % (n + 1))
        at_once(app.ACCOUNT_TRIES // app.PAIR_TRIES, stranger)
        for source in ("127.0.13.1", "127.0.13.99"):  # the owner's address, and one without failures
            self.assertTrue(refused(SERVICE.login("ada@x.org", "ada's secret", source=source), "too_many_tries"))
            self.assertTrue(SERVICE.login("ada@x.org", "ada's secret", source=source, device=device)
                            .startswith("ok\n1010\n"))
        self.assertEqual([SERVICE.login("bo@x.org", "a guess", source="127.0.13.1", device=device).split("\n")[1]
                          for _ in range(app.PAIR_TRIES)], ["bad_password"] * (app.PAIR_TRIES - 1) + ["too_many_tries"])
        self.assertEqual([SERVICE.login("ada@x.org", "a slip", source="127.0.13.99", device=device) for _ in
                          range(app.DEVICE_TRIES)],
                         ["refused\nbad_password\n%d\n" % n for n in range(app.DEVICE_TRIES - 1, -1, -1)])
        self.assertTrue(refused(SERVICE.login("ada@x.org", "ada's secret", source="127.0.13.99", device=device),
                                "too_many_tries"))

    def test_an_install_proven_for_an_address_passes_that_addresss_waits_alone(self):
        """The waits a process keeps for an address ("x|y@z.org") and for the address its name ends
        with ("y@z.org"): an install proven for one passes that one's waits, never the other's."""
        share = app.PastShare(lambda: 100.0)
        keys = {named: [("a", named), ("p", "127.0.0.9", named)] for named in ("x|y@z.org", "y@z.org")}
        for named in keys:
            for key in keys[named]:
                share.note_login_wait(key, 60.0, frozenset())
        share.device_bound("y@z.org", "bound to y")
        share.device_bound("x|y@z.org", "bound to x|y")
        self.assertEqual(share.login_wait(keys["y@z.org"], "bound to y"), 0.0)
        self.assertEqual(share.login_wait(keys["x|y@z.org"], "bound to x|y"), 0.0)
        self.assertEqual(share.login_wait(keys["x|y@z.org"], "bound to y"), 60.0)
        self.assertEqual(share.login_wait(keys["y@z.org"], "bound to x|y"), 60.0)

    def test_requests_refused_for_what_the_service_holds_cost_the_database_nothing(self):
        """Requests refused for what they carry and for what a process of the service found lately
        (a wait of a count of failures, a session token without a session) are turned away without
        asking the database, past the first sight of it in each process: a login without a
        statement, a statement with the one that counts its refusal for the log; the owner's proven
        install still logs in, and its first wrong password is still counted."""
        SERVICE.account(1012, "Cy", "cy@x.org", "cy's secret")
        SERVICE.account(1013, "Di", "di@x.org", "di's secret")
        device = device_of(SERVICE.login("cy@x.org", "cy's secret", source="127.0.14.1"))
        for n in range(app.ACCOUNT_TRIES // app.PAIR_TRIES):  # the account's count waits
            for _ in range(app.PAIR_TRIES):
                SERVICE.login("cy@x.org", "a guess", source="127.0.14.%d" % (n + 2))
        for _ in range(app.PAIR_TRIES):  # the count of a source and an account waits
            SERVICE.login("di@x.org", "a guess", source="127.0.15.1")
        questions = lambda: int(SERVICE.sql(  # noqa: E731
            "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME='QUESTIONS'"))
        # Each kind without it costs three statements a request or more; with it, each process (eight
        # at most) pays for its first sight, and a statement for the count of its refusal. The frozen clock keeps what the processes found;
        # each kind has a source of its own (nginx holds a source to its rate).
        cases = [
            ("account waits, no device", lambda: SERVICE.login("cy@x.org", "a guess", source="127.0.14.99"),
             "refused\ntoo_many_tries\n", 0.5),
            ("account waits, a fresh device token", lambda: SERVICE.login(
                "cy@x.org", "a guess", source="127.0.14.98", device=secrets.token_hex(32)),
             "refused\ntoo_many_tries\n", 0.5),
            ("source and account wait", lambda: SERVICE.login("di@x.org", "a guess", source="127.0.15.1"),
             "refused\ntoo_many_tries\n", 0.5),
            ("a session token without a session", lambda: SERVICE.statement(
                "SELECT friendid FROM friends WHERE userid=1013 AND marked=0;", "0" * 64, source="127.0.15.3")[0],
             "error: session required", 2),
            ("a token of no session's form", lambda: SERVICE.statement(
                "SELECT friendid FROM friends WHERE userid=1013 AND marked=0;", "x", source="127.0.15.4")[0],
             "error: session required", 2),
        ]
        SERVICE.control("/control/clock?freeze=1")
        try:
            for name, request, answer, each in cases:
                with self.subTest(name):
                    before = questions()
                    answers = [request() for _ in range(100)]
                    self.assertEqual([a for a in answers if not a.startswith(answer)], [])
                    self.assertLess(questions() - before, 100 * each)
            self.assertTrue(SERVICE.login("cy@x.org", "cy's secret", source="127.0.14.97", device=device)
                            .startswith("ok\n1012\n"))
            self.assertEqual(SERVICE.login("cy@x.org", "a slip", source="127.0.14.97", device=device),
                             "refused\nbad_password\n%d\n" % (app.DEVICE_TRIES - 1))
        finally:
            SERVICE.control("/control/clock?freeze=0")

    def test_concurrent_guesses_from_one_source_take_no_more_than_its_tries(self):
        SERVICE.account(1003, "Kai", "kai@x.org", "kai's secret")
        answers = [None] * 100

        def guess(i):
            answers[i] = SERVICE.login("kai@x.org", "guess %d" % i, source="127.0.0.6")
        threads = [threading.Thread(target=guess, args=(i,)) for i in range(100)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertLessEqual(sum(refused(a, "bad_password") for a in answers), app.PAIR_TRIES)
        # Those past the source's requests at a time nginx turned away itself; those that came while
        # the free tries were being checked were told to try again.
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") or refused(a, "busy") or
                            turned_away(a) for a in answers))
        self.assertTrue(refused(SERVICE.login("kai@x.org", "kai's secret", source="127.0.0.6"), "too_many_tries"))
        self.assertTrue(SERVICE.login("kai@x.org", "kai's secret", source="127.0.0.7").startswith("ok\n"))

    def test_concurrent_right_passwords_of_one_account_all_log_in(self):
        """The sessions of one account made at once take locks of the same rows: a statement the
        database undoes for a deadlock is run again, never answered as a failure. A login past the
        tries of the account that are being checked at the time, or not taken in time on a busy
        machine, is told that the service is busy (never that a password was wrong) and logs in
        when it tries again; what the logins cost is the account's, and leaves it its share."""
        SERVICE.account(1005, "Max", "max@x.org", "max's secret")
        answers, busy = [None] * 64, []

        def login(i):
            answers[i] = SERVICE.game_login("max@x.org", "max's secret", source="127.0.7.%d" % (i + 1), timeout=300,
                                            busy=busy)
        at_once(64, login)
        self.assertEqual([a.split("\n")[:2] for a in answers], [["ok", "1005"]] * 64)
        self.assertTrue(all(refused(a, "busy") for a in busy))

    def test_who_asks_is_charged_and_held_to_its_share_in_its_kinds_words(self):
        """A signed-in player's request (its session, a login with its right password, a login from
        an install proven for the account) is charged to its account alone; a request without an
        account to its source. One whose account or source has more work ahead than its allowance
        is answered at once, in the words of its kind, from wherever it comes, and served again once
        its work has worn off; another account is not held back, nor are signed-in players behind
        a source past its share."""
        SERVICE.account(1007, "Flo", "flo@x.org", "password")
        SERVICE.account(1008, "Gus", "gus@x.org", "password")
        flo, gus = SERVICE.session(1007), SERVICE.session(1008)
        read, public = "SELECT COUNT(*) FROM friends WHERE userid=%d AND marked=0;", "SELECT count(*) FROM %s;" % BOARD

        def charged():
            return SERVICE.sql("SELECT GROUP_CONCAT(subject ORDER BY subject) FROM Service.budgets WHERE used > 0")
        self.assertEqual(SERVICE.statement(read % 1007, flo, source="127.0.11.1")[0], '1,1,"0",')
        self.assertEqual(charged(), "a1007")
        self.assertEqual(SERVICE.statement(public, source="127.0.11.1")[0], '1,1,"0",')
        self.assertEqual(charged(), "a1007,s127.0.11.1")
        SERVICE.sql("DELETE FROM Service.budgets")
        # A login's password hash is the account's work when the password is right.
        flo_device = device_of(SERVICE.login("flo@x.org", "password", source="127.0.11.4"))
        gus_device = device_of(SERVICE.login("gus@x.org", "password", source="127.0.11.5"))
        self.assertEqual(charged(), "a1007,a1008")
        self.assertGreater(float(SERVICE.sql("SELECT MIN(used) FROM Service.budgets WHERE used > 0")), 0.01)
        now = int(SERVICE.control("/control/clock?freeze=1").split("\n")[1])
        try:
            for subject in ("a1007", "s127.0.11.2"):  # each ten seconds to wait
                ahead = app.Budget.allowance(subject) + 10 * app.Budget.share(subject)
                SERVICE.sql("REPLACE INTO Service.budgets VALUES ('%s', %f, %d, 0)" % (subject, ahead, now))
            register = urllib.parse.urlencode({"name": "N", "email": "n@x.org", "password": "long enough",
                                               "password2": "long enough"})
            # The wait said: ten seconds, and what the refusals themselves cost.
            busy = re.compile(r"refused\nbusy\n1[01]\n\Z")
            # The account, from elsewhere: its statements and logins, from its proven install too.
            for what, refused_answer in (
                    (lambda: SERVICE.statement(read % 1007, flo, source="127.0.11.3")[0],
                     re.compile("error: too many requests\\Z")),
                    (lambda: SERVICE.login("flo@x.org", "password", source="127.0.11.3"), busy),
                    (lambda: SERVICE.login("flo@x.org", "password", source="127.0.11.3", device=flo_device), busy)):
                self.assertRegex(what(), refused_answer)
                self.assertRegex(what(), refused_answer)  # known here: without the database
            self.assertEqual(SERVICE.statement(read % 1008, gus, source="127.0.11.3")[0], '1,1,"0",')
            # The source: what carries no account, a login not proven for its account included.
            self.assertEqual(SERVICE.statement(public, source="127.0.11.2")[0], "error: too many requests")
            self.assertRegex(SERVICE.login("gus@x.org", "password", source="127.0.11.2"), busy)
            for path, body in (("/login/register.php", register),
                               ("/login/resetPassword.php", urllib.parse.urlencode({"email": "gus@x.org"}))):
                page = SERVICE.request("POST", path, body, source="127.0.11.2")[1]
                self.assertRegex(page, "more requests from your address than it can take now: try again in 1[01] "
                                       "seconds")
            self.assertEqual(SERVICE.links(), "")  # nothing went to the desk
            # A signed-in player behind it plays on, and logs in from its proven install.
            self.assertEqual(SERVICE.statement(read % 1008, gus, source="127.0.11.2")[0], '1,1,"0",')
            self.assertTrue(SERVICE.login("gus@x.org", "password", source="127.0.11.2", device=gus_device)
                            .startswith("ok\n1008\n"))
            SERVICE.advance(12)
            self.assertEqual(SERVICE.statement(public, source="127.0.11.2")[0], '1,1,"0",')
            self.assertEqual(SERVICE.statement(read % 1007, flo, source="127.0.11.2")[0], '1,1,"0",')
            self.assertTrue(SERVICE.login("flo@x.org", "password", source="127.0.11.2").startswith("ok\n1007\n"))
        finally:
            SERVICE.control("/control/clock?freeze=0")
        self.assertIn("past its share of the service", SERVICE.log())

    def test_a_wait_is_told_in_whole_seconds_never_short_of_it(self):
        """A refused client is told a wait it can take at its word: a wait a little over nine
        seconds (the rest of a second that the clock was in when the wait began) is told as ten."""
        self.assertEqual([app.wait_seconds(s) for s in (0.0, 0.2, 1.0, 9.0005, 9.5, 10.0, 29.0003)],
                         [1, 1, 1, 10, 10, 10, 30])

    def test_a_strangers_login_waits_for_a_hash_without_a_place_nor_the_slot_kept_for_known_installs(self):
        """Every hash slot but the one kept for installs proven for their accounts is taken: strangers'
        logins wait for one without holding a working place, are told by their deadline that the
        service is busy (their tries given back), and never take the kept slot; meanwhile the owner
        logs in from its known install and requests without an account are served."""
        SERVICE.account(1030, "Ivy", "ivy@x.org", "ivy's secret")
        device = device_of(SERVICE.login("ivy@x.org", "ivy's secret", source="127.0.22.1"))
        public = "SELECT count(*) FROM %s;" % BOARD
        held = [app.Locked(os.path.join(SERVICE.dir, "hashing.%d" % n)) for n in range(app.HASHES_AT_ONCE - 1)]
        for lock in held:
            lock.__enter__()
        strangers, answers = 24, []
        try:
            threads = [threading.Thread(target=lambda n=n: answers.append(SERVICE.login(
                "nobody%d@x.org" % n, "a guess", source="127.0.22.%d" % (10 + n)))) for n in range(strangers)]
            for t in threads:
                t.start()
            # Each has taken its source's try: it waits for a hash.
            while int(SERVICE.sql("SELECT COUNT(*) FROM Service.login_limits WHERE kind='s' AND subject LIKE "
                                  "'127.0.22.%' AND checked > 0")) < strangers and len(answers) < strangers:
                time.sleep(0.01)
            self.assertEqual(answers, [])
            self.assertTrue(SERVICE.login("ivy@x.org", "ivy's secret", source="127.0.22.1", device=device)
                            .startswith("ok\n1030\n"))
            for n in range(4):
                self.assertEqual(SERVICE.statement(public, source="127.0.22.%d" % (100 + n))[0], '1,1,"0",')
            for t in threads:
                t.join()
        finally:
            for lock in held:
                lock.__exit__()
        self.assertEqual(len(answers), strangers)
        self.assertTrue(all(refused(a, "busy") for a in answers), answers)
        self.assertEqual(SERVICE.sql("SELECT SUM(checked) FROM Service.login_limits WHERE subject LIKE '127.0.22.%'"),
                         "0")

    def test_a_login_past_the_tries_being_checked_is_told_busy(self):
        """When every free try of one of a login's counts is being checked by logins at the same
        time, nothing failed: the login is told that the service is busy, never that it tried too
        often, whichever count it is."""
        SERVICE.account(1031, "Jo", "jo@x.org", "jo's secret")
        for kind, subject, allowed in app.Accounts.counted("127.0.23.1", 1031, "jo@x.org"):
            SERVICE.sql("DELETE FROM Service.login_limits")
            # Touched now, as a login taking its try leaves it: the service now and then sweeps the
            # counts left alone for a day. Now is the service's clock, which the tests before this
            # one moved on by days: the database's would be a day old to it.
            now = int(SERVICE.control("/control/clock").split("\n")[1])
            SERVICE.sql("INSERT INTO Service.login_limits (kind, subject, checked, allowed, touched) VALUES ('%s', "
                        "'%s', %d, %d, %d)" % (kind, subject, allowed, allowed, now))
            self.assertRegex(SERVICE.login("jo@x.org", "jo's secret", source="127.0.23.1"), r"\Arefused\nbusy\n\d+\n",
                             kind)

    def test_an_account_and_a_source_each_have_their_own_allowance(self):
        """An account is held to ten seconds of work ahead, a source without an account (a household's
        games) to forty."""
        SERVICE.account(1032, "Kim", "kim@x.org", "password")
        kim = SERVICE.session(1032)
        read, public = "SELECT COUNT(*) FROM friends WHERE userid=1032 AND marked=0;", "SELECT count(*) FROM %s;" % BOARD
        now = int(SERVICE.control("/control/clock?freeze=1").split("\n")[1])
        try:
            for subject, ahead, served in (("a1032", 9.0, True), ("a1032", 12.0, False), ("s127.0.24.1", 38.0, True),
                                           ("s127.0.24.1", 42.0, False)):
                SERVICE.sql("DELETE FROM Service.budgets")
                SERVICE.sql("REPLACE INTO Service.budgets VALUES ('%s', %f, %d, 0)" % (subject, ahead, now))
                # Each case from a source of its own: nothing is remembered of an earlier refusal.
                answer = (SERVICE.statement(read, kim, source="127.0.25.%d" % int(ahead))[0] if subject[0] == "a" else
                          SERVICE.statement(public, source=subject[1:])[0])
                self.assertEqual(answer == '1,1,"0",', served, (subject, ahead, answer))
                SERVICE.advance(60)
                now += 60
        finally:
            SERVICE.control("/control/clock?freeze=0")

    def test_a_source_that_did_honest_work_goes_before_fresh_ones(self):
        """Without an account, a source whose requests were answered lately ranks before a fresh
        one, however little work the fresh one did; an account's requests go first; a login not
        proven for its account ranks as its source's requests do."""
        now = 10 ** 6
        request = types.SimpleNamespace(service=types.SimpleNamespace(clock=lambda: now))

        def rank(held, **found):
            return app.Request.rank(request, found, held)
        account = rank(["a5"], a5=(0.9 * app.ALLOWANCE, 0))
        honest = rank(["sh"], sh=(0.9 * app.SOURCE_ALLOWANCE, now - 60))
        fresh = rank(["sf"])
        lapsed = rank(["sl"], sl=(0.0, now - app.KNOWN_SECONDS - 1))
        self.assertLess(account, honest)
        self.assertLess(honest, fresh)
        self.assertLess(honest, lapsed)
        self.assertEqual(rank(["sf", "a5"], a5=(0.0, now)), fresh)
        # In one process's line, the honest source is served first.
        gate, order = app.Gate(2, 10), []
        first, light = (gate.enter(rank, time.monotonic() + 60, lambda: False) for rank in (1.0, 0.0))

        def wait(name, rank):
            gate.leave(gate.enter(rank, time.monotonic() + 60, lambda: False, name))
            order.append(name)
        threads = []
        for name, rank_of in (("fresh", fresh), ("honest", honest)):
            threads.append(threading.Thread(target=wait, args=(name, rank_of)))
            threads[-1].start()
            while len(gate.line) < len(threads):
                time.sleep(0.001)
        gate.leave(first)
        for t in threads:
            t.join()
        gate.leave(light)
        self.assertEqual(order, ["honest", "fresh"])

    def test_a_process_works_on_the_requests_whose_subjects_did_least_first(self):
        """The line of one process's requests: a few work at a time, one place kept for light ones
        (of subjects that had little work lately, with an account); the lowest rank goes first, in
        the order they came among equals; a request leaves the line when its time is up or its
        client has gone, and the last in line when too many wait."""
        gate = app.Gate(2, 3)
        order, entered = [], {}

        def soon(seconds=60):
            return time.monotonic() + seconds

        def never():
            return False
        self.assertTrue(gate.enter(1.9, soon(), never))  # a stranger without an account
        self.assertTrue(gate.enter(0.1, soon(), never))  # a light one, in the place kept for it

        def wait(name, rank):
            entered[name] = gate.enter(rank, soon(), never)
            order.append(name)
        threads = []
        for name, rank in (("stranger", 1.9), ("busier", 0.3), ("honest", 0.0), ("second honest", 0.0)):
            threads.append(threading.Thread(target=wait, args=(name, rank)))
            threads[-1].start()
            while len(gate.line) + len(order) < len(threads):
                time.sleep(0.001)
        # The fourth in line: the last of all (the stranger, without an account) leaves it.
        threads[0].join()
        self.assertEqual((order, entered), (["stranger"], {"stranger": None}))
        for n in range(3):
            gate.leave({"heavy": False})
            while len(order) < 2 + n:
                time.sleep(0.001)
        self.assertEqual(order[1:], ["honest", "second honest", "busier"])
        self.assertTrue(all(entered[name] for name in order[1:]))
        self.assertEqual([gate.enter(0.0, soon(0.05), never), gate.enter(0.0, soon(), lambda: True)], [None, None])
        # A place is free, but not the one a heavy request may take.
        gate.leave({"heavy": False})
        self.assertIsNone(gate.enter(app.Gate.LIGHT, soon(0.05), never))
        self.assertTrue(gate.enter(0.0, soon(), never))
        gate.leave({"heavy": True})
        self.assertTrue(gate.enter(app.Gate.LIGHT, soon(), never))
        for t in threads:
            t.join()

        # Within a class, a subject's second request goes after every other subject's first, however
        # little work its subject had: a burst of one account holds back no other.
        gate, order = app.Gate(2, 10), []
        burst, other = gate.enter(0.0, soon(), never, "a1"), gate.enter(0.0, soon(), never, "a9")

        def take(name, rank, subject):
            place = gate.enter(rank, soon(), never, subject)
            order.append(name)
            gate.leave(place)
        threads = []
        for name, rank, subject in (("burst 2", 0.0, "a1"), ("burst 3", 0.0, "a1"), ("busier", 0.4, "a2"),
                                    ("fresh", 2.0, "s10.0.0.1"), ("other", 0.1, "a3")):
            threads.append(threading.Thread(target=take, args=(name, rank, subject)))
            threads[-1].start()
            while len(gate.line) < len(threads):
                time.sleep(0.001)
        gate.leave(other)
        for t in threads:
            t.join()
        gate.leave(burst)
        self.assertEqual(order, ["other", "busier", "burst 2", "burst 3", "fresh"])

    def test_an_ipv6_source_is_its_64_network(self):
        """One machine may hold a whole /64: its addresses are one source for the login throttle
        and for nginx's limits, and another /64 is another source."""
        one, same, other = "2001:db8:1:2::1", "2001:db8:1:2:8000:0:ffff:7", "2001:db8:1:3::1"
        for a, b, alike in ((one, same, True), (one, other, False), ("::ffff:10.0.0.1", "10.0.0.1", True),
                            ("2001:db8::1", "2001:db8:0:0:ffff::", True), ("10.0.0.1", "10.0.0.2", False)):
            self.assertEqual(app.source_key(a) == app.source_key(b), alike, (a, b))
        SERVICE.account(1006, "Vic", "vic@x.org", "vic's secret")
        # The third failure starts the wait.
        self.assertEqual([SERVICE.login("vic@x.org", "guess", source=one).split("\n")[1] for _ in
                          range(app.PAIR_TRIES)], ["bad_password"] * (app.PAIR_TRIES - 1) + ["too_many_tries"])
        self.assertTrue(refused(SERVICE.login("vic@x.org", "guess", source=same), "too_many_tries"))
        self.assertTrue(refused(SERVICE.login("vic@x.org", "guess", source=other), "bad_password"))
        self.assertTrue(SERVICE.login("vic@x.org", "vic's secret", source=other).startswith("ok\n1006\n"))

        # nginx: requests held at the application from one address of the /64 count for the others.
        SERVICE.control("/control?fault=stall")
        held = [None] * hosting.SOURCE_AT_ONCE

        def hold(i):
            # A request that met a probe on its way in is sent again, and so is one that waited for a
            # place of the application's past its time (the places its source may take are held), and
            # one held past its own deadline (answered empty, unworked: on a busy machine the probe
            # may take that long to be turned away).
            late = 0
            while held[i] is None or turned_away(held[i]) or held[i] == app.TOO_MANY or (held[i] == "" and late < 3):
                late += held[i] == ""
                try:
                    held[i] = SERVICE.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;", source=one,
                                                timeout=60)[0]
                except OSError as e:
                    held[i] = str(e)
        holders = [threading.Thread(target=hold, args=(i,)) for i in range(len(held))]
        try:
            for t in holders:
                t.start()
            probe = "/h2h/match.php?opponent=1"
            deadline = time.monotonic() + 30
            turned = False
            while not turned and time.monotonic() < deadline:
                turned = SERVICE.request("GET", probe, source=same)[0] == TURNED_AWAY
                time.sleep(0 if turned else 0.1)
            self.assertTrue(turned, "no address of the /64 was turned away while its eight were held")
            # (A player's request: those held, without an account, take no place kept for it.)
            self.assertEqual(SERVICE.request("GET", probe, source=other, headers={
                "Authorization": "Bearer " + SERVICE.session(1006)})[1], "error: no match")
        finally:
            SERVICE.control("/control?fault=none")
            for t in holders:
                t.join()
        self.assertEqual(held, ['1,1,"0",'] * len(held))


class SlowClients(unittest.TestCase):
    def setUp(self):
        clean()

    def test_slow_and_silent_connections_keep_no_request_waiting(self):
        """2,100 silent connections, 100 sending their handshake a byte a second and 200 sending a
        body a byte a second, held open while players log in and play: every player's request is
        answered meanwhile (a request thread held by a slow client would keep them waiting as long
        as the connections are held; how fast they are answered, tools/onlineservice/loadtest.py
        measures with twenty players and ten times the requests)."""
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hard < 8192:
            self.skipTest("the machine allows %d open files, too few for 2,400 connections" % hard)
        resource.setrlimit(resource.RLIMIT_NOFILE, (8192, hard))
        players = 5
        for i in range(players):
            SERVICE.account(2000 + i, "Player%d" % i, "p%d@x.org" % i, "pass word %d" % i)
        holder = Holder(SERVICE.port, SERVICE.config["AccessToken"], 2100, 100, 200,
                        ["127.0.2.%d" % n for n in range(1, 41)])
        failed = []
        try:
            def player(i):
                for n in range(11):
                    source = "127.0.10.%d" % (i + 1)
                    try:
                        if n == i % 11:
                            form = urllib.parse.urlencode({"email": "p%d@x.org" % i, "password": "pass word %d" % i})
                            text = SERVICE.request("POST", "/login/session.php", form, timeout=60, source=source)[1]
                            good = text.startswith("ok\n")
                        else:
                            text = SERVICE.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;", timeout=60,
                                                     source=source)[0]
                            good = text == '1,1,"0",'
                    except OSError as e:
                        text, good = "no answer (%s): %s" % ("login" if n == i % 11 else "statement", e), False
                    if not good:
                        failed.append(text[:80])
            at_once(players, player)
        finally:
            opened = holder.close()
        self.assertEqual(failed, [])
        self.assertGreaterEqual(opened, 2400)


class Memory(unittest.TestCase):
    def setUp(self):
        clean()

    def test_64_concurrent_logins_and_a_huge_friend_list_stay_under_300_mb(self):
        """The processes that serve (a worker for each processor) share what they loaded before
        they started, and at most four passwords are hashed at a time in all of them. A friend
        list stored longer than a list holds (from before the bound) is read no longer."""
        def logins():
            threads = [threading.Thread(target=SERVICE.login, args=("nobody%d@x.org" % i, "x"),
                                        kwargs={"source": "127.0.1.%d" % (i + 1), "timeout": 300}) for i in range(64)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        self.assertLess(SERVICE.peak_memory(logins), 300 * 2 ** 20)

        SERVICE.account(3001, "Popular", "popular@x.org", "password")
        SERVICE.sql("INSERT INTO friends (userid, friendid, marked) SELECT 3001, seq, 0 FROM seq_1_to_400000")
        session = SERVICE.session(3001)
        answers = []

        def readers():
            def read(i):
                answers.append(SERVICE.statement("SELECT friendid FROM friends WHERE userid=3001 AND marked=0;",
                                                 session, source="127.0.6.%d" % (i + 1), timeout=120)[0])
            at_once(67, read)
        self.assertLess(SERVICE.peak_memory(readers), 300 * 2 ** 20)
        self.assertEqual(len(answers), 67)
        for answer in answers:
            self.assertEqual(answer.split(",")[:2], ["1", str(app.FRIENDS_PER_ACCOUNT)], answer[:40])

    def test_an_account_keeps_bounded_sessions_and_friends(self):
        SERVICE.account(3002, "Many", "many@x.org", "password")
        for _ in range(app.SESSIONS_PER_ACCOUNT + 5):
            SERVICE.session(3002)
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM Service.sessions WHERE userid=3002"),
                         str(app.SESSIONS_PER_ACCOUNT))
        # The list holds as many friends as the game's (which refuses the next): one more is not
        # taken; a removed one makes room, and its row goes with the next one added.
        self.assertEqual(app.FRIENDS_PER_ACCOUNT, 100)
        SERVICE.sql("INSERT INTO friends (userid, friendid, marked) SELECT 3002, seq, 0 FROM seq_1_to_%d" %
                    (app.FRIENDS_PER_ACCOUNT - 1))
        session = SERVICE.session(3002)

        def add(friend):
            SERVICE.statement("INSERT INTO friends (userid,friendid,marked) VALUES (3002,%d,0) ON DUPLICATE KEY "
                              "UPDATE marked=0;" % friend, session)
        for friend in (900001, 900002):
            add(friend)
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM friends WHERE userid=3002"),
                         str(app.FRIENDS_PER_ACCOUNT))
        SERVICE.statement("UPDATE friends SET marked=1 WHERE userid=3002 AND friendid=900001;", session)
        add(900003)
        self.assertEqual(SERVICE.sql("SELECT CONCAT_WS('/',COUNT(*),SUM(marked=0),SUM(friendid=900003)) FROM friends "
                                     "WHERE userid=3002"), "%d/%d/1" % ((app.FRIENDS_PER_ACCOUNT,) * 2))

    def test_the_log_is_rotated(self):
        folder = scratch("pb-log-")
        try:
            log = app.Log(folder + "/service.log", limit=1000, kept=2)
            for i in range(200):
                log.write("refused request %d" % i)
            names = sorted(name for name in os.listdir(folder) if not name.endswith(".lock"))
            self.assertEqual(names, ["service.log", "service.log.1", "service.log.2"])
            for name in names:
                self.assertLessEqual(os.path.getsize(os.path.join(folder, name)), 1000)
            with open(folder + "/service.log") as f:
                self.assertIn("refused request 199", f.read())
        finally:
            shutil.rmtree(folder)


class Resets(unittest.TestCase):
    def setUp(self):
        clean()

    def ask(self, email, host=None, source="127.0.0.1"):
        return SERVICE.request("POST", "/login/resetPassword.php", urllib.parse.urlencode({"email": email}),
                               host=host, source=source)

    def use(self, token, password):
        return SERVICE.request("POST", "/login/resetPassword.php", urllib.parse.urlencode(
            {"token": token, "password": password, "password2": password}))[1]

    def test_a_reset_link_is_the_services_own_and_a_reset_ends_sessions_and_other_links(self):
        SERVICE.account(4001, "Rae", "rae@x.org", "old password")
        session = SERVICE.session(4001)
        self.ask("rae@x.org", host="attacker.example")
        older = SERVICE.link("reset link for account 4001")
        self.assertIn("%s/login/resetPassword.php?token=%s" % (SERVICE.config["ServiceAddress"], older),
                      SERVICE.links())
        self.assertNotIn(older, SERVICE.log())
        self.ask("rae@x.org")
        deadline = time.monotonic() + 30
        while SERVICE.link("reset link for account 4001") == older and time.monotonic() < deadline:
            time.sleep(0.05)
        newer = SERVICE.link("reset link for account 4001")
        self.assertNotEqual(newer, older)
        self.assertIn("The new password is set", self.use(newer, "a new password"))
        self.assertIn("not valid", self.use(older, "another password"))
        self.assertEqual(SERVICE.statement("SELECT friendid FROM friends WHERE userid=4001 AND marked=0;", session)[0],
                         "error: session required")
        self.assertTrue(SERVICE.login("rae@x.org", "a new password").startswith("ok\n4001\n"))

    def test_the_reset_page_answers_at_once_whether_or_not_the_address_has_an_account(self):
        """The page answers, the same, while the work that depends on the address has not been
        done: it waits here until the answers have come."""
        SERVICE.account(4002, "Ty", "ty@x.org", "password")
        SERVICE.control("/control?fault=holdlinks")
        pages = []
        try:
            for email, source in (("ty@x.org", "127.0.3.1"), ("nobody@x.org", "127.0.3.2")):
                pages.append(self.ask(email, source=source)[1])
            self.assertTrue(SERVICE.wait_for_held("a reset link for ty@x.org"))
            self.assertIsNone(SERVICE.link("reset link for account 4002", seconds=0))
        finally:
            SERVICE.control("/control?fault=none")
        self.assertIn("If an account has this address", pages[0])
        self.assertEqual(pages[0], pages[1])
        self.assertIsNotNone(SERVICE.link("reset link for account 4002"))

    def test_a_link_passed_on_survives_strangers_requests_and_a_flood_of_refusals(self):
        """Strangers' reset requests for the owner's address never retire the link the host
        passed on (they make a few more, then none); the links are in the host's own file, and a
        source's flood of refusals is one line of the log and a count."""
        SERVICE.account(4003, "Oz", "oz@x.org", "old password")
        self.ask("oz@x.org", source="127.0.3.3")
        passed_on = SERVICE.link("reset link for account 4003")
        self.assertIsNotNone(passed_on)

        def stranger(i):
            for _ in range(app.RESET_ASKS + 2):
                self.ask("oz@x.org", source="127.0.3.%d" % (10 + i))
        at_once(5, stranger)
        SERVICE.wait_for_log("links wait already")
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM Service.resets WHERE userid=4003"),
                         str(app.RESETS_PER_ACCOUNT))

        flood = "SELECT user, password FROM mysql.user;"

        # Half of what nginx lets a source send at once and at a time: every one reaches the service.
        senders = hosting.SOURCE_AT_ONCE // 2
        each = hosting.SOURCE_BURST // 2 // senders
        answers = []

        def refused_statements(i):
            for _ in range(each):
                answers.append(SERVICE.statement(flood, source="127.0.3.40")[0])
        before = SERVICE.log()
        at_once(senders, refused_statements)
        self.assertEqual(answers, ["error: statement refused"] * each * senders)
        log = SERVICE.log()[len(before):]
        self.assertEqual(log.count("refused /verify/post_lb_ss.php from 127.0.3.40"), 1, log)
        # Once the interval has passed the next refusal is written with the count of the others.
        SERVICE.advance(app.REFUSAL_SECONDS)
        SERVICE.statement(flood, source="127.0.3.40")
        counted = re.search(r"refused (\d+) more from 127\.0\.3\.40 ", SERVICE.wait_for_log("more from 127.0.3.40"))
        self.assertIsNotNone(counted)
        self.assertEqual(int(counted.group(1)), each * senders - 1)

        self.assertIn(passed_on, SERVICE.links())
        self.assertIn("The new password is set", self.use(passed_on, "the owner's new one"))
        self.assertTrue(SERVICE.login("oz@x.org", "the owner's new one").startswith("ok\n4003\n"))

    def test_a_refusal_whose_interval_another_request_opened_meanwhile_is_counted_in_it(self):
        """A request at the same time as a source's first refusal can miss its row when it counts
        and find it when it looks: its refusal is counted in the interval that runs, not written
        as a first one with a count of an interval that has not passed."""
        flood = "SELECT user, password FROM mysql.user;"
        before = SERVICE.log()
        SERVICE.control("/control?fault=refusalbetween")
        try:
            self.assertEqual(SERVICE.statement(flood, source="127.0.3.41")[0], "error: statement refused")
        finally:
            SERVICE.control("/control?fault=none")
        log = SERVICE.log()[len(before):]
        self.assertNotIn("127.0.3.41", log)
        self.assertEqual(SERVICE.sql("SELECT refused FROM Service.refusals WHERE source='127.0.3.41'"), "3")

    def test_each_interval_of_refusals_has_one_first_line_and_its_count_from_its_start(self):
        """Refusals of one source in three intervals back to back, each from exactly the end of the
        one before: each interval's first refusal is a line of its own, the others of an interval
        are one count, from the interval's start, once it has passed."""
        flood, source = "SELECT user, password FROM mysql.user;", "127.0.3.42"
        start = int(SERVICE.control("/control/clock?freeze=1").split("\n")[1])
        try:
            before = SERVICE.log()
            for sent in (3, 4, 1):
                for _ in range(sent):
                    self.assertEqual(SERVICE.statement(flood, source=source)[0], "error: statement refused")
                SERVICE.advance(app.REFUSAL_SECONDS)
            log = SERVICE.log()[len(before):]
        finally:
            SERVICE.control("/control/clock?freeze=0")
        self.assertEqual(log.count("refused /verify/post_lb_ss.php from %s" % source), 3, log)
        at = lambda t: time.strftime("%H:%M:%S", time.localtime(t))  # noqa: E731
        self.assertEqual(re.findall(r"refused (\d+) more from %s in the \d+ seconds from (\S+) " % re.escape(source),
                                    log),
                         [("2", at(start)), ("3", at(start + app.REFUSAL_SECONDS))], log)


    def test_links_that_have_expired_leave_room_for_a_new_one(self):
        SERVICE.account(4004, "Ivy", "ivy@x.org", "old password")
        for n in range(app.RESETS_PER_ACCOUNT):
            self.ask("ivy@x.org", source="127.0.3.5")
            deadline = time.monotonic() + 30
            while SERVICE.links().count("reset link for account 4004") <= n and time.monotonic() < deadline:
                time.sleep(0.05)
        self.ask("ivy@x.org", source="127.0.3.5")
        SERVICE.wait_for_log("reset link for account 4004 refused")
        self.assertEqual(SERVICE.links().count("reset link for account 4004"), app.RESETS_PER_ACCOUNT)
        SERVICE.sql("UPDATE Service.resets SET expires = NOW() - INTERVAL 1 SECOND WHERE userid=4004")
        self.ask("ivy@x.org", source="127.0.3.5")
        deadline = time.monotonic() + 30
        while SERVICE.links().count("reset link for account 4004") <= app.RESETS_PER_ACCOUNT and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        newest = SERVICE.link("reset link for account 4004")
        self.assertEqual(SERVICE.links().count("reset link for account 4004"), app.RESETS_PER_ACCOUNT + 1)
        self.assertIn("The new password is set", self.use(newest, "a new password"))

    def test_a_reset_and_a_registration_are_their_sources_work(self):
        """Neither carries an account: the page's work and the link desk's (the address looked up,
        the link written) are charged to the source that asked, which its share then holds to."""
        SERVICE.account(4005, "Jo", "jo@x.org", "old password")
        SERVICE.control("/control/clock?freeze=1")  # no work wears off meanwhile
        try:
            register = urllib.parse.urlencode({"name": "Newbie", "email": "newbie@x.org", "password": "long enough",
                                               "password2": "long enough"})
            for source, path, body, link in (
                    ("127.0.3.6", "/login/resetPassword.php", urllib.parse.urlencode({"email": "jo@x.org"}),
                     "reset link for account 4005"),
                    ("127.0.3.7", "/login/register.php", register, 'registration of "Newbie"')):
                work = "SELECT COALESCE(SUM(used), 0) FROM Service.budgets WHERE subject='s%s'" % source
                SERVICE.control("/control?fault=holdlinks")
                try:
                    SERVICE.request("POST", path, body, source=source)
                    page = float(SERVICE.sql(work))
                    self.assertGreater(page, 0, path)
                finally:
                    SERVICE.control("/control?fault=none")
                self.assertIsNotNone(SERVICE.link(link))
                deadline = time.monotonic() + 30
                while float(SERVICE.sql(work)) <= page and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertGreater(float(SERVICE.sql(work)), page, "the link desk's work of " + path)
            self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM Service.budgets WHERE subject LIKE 'a%'"), "0")
        finally:
            SERVICE.control("/control/clock?freeze=0")


class Registration(unittest.TestCase):
    def setUp(self):
        clean()

    def register(self, name, email, password="long enough", source="127.0.4.1"):
        return SERVICE.request("POST", "/login/register.php", urllib.parse.urlencode(
            {"name": name, "email": email, "password": password, "password2": password}), source=source)

    def finish(self, token, password):
        return SERVICE.request("POST", "/login/register.php", urllib.parse.urlencode(
            {"token": token, "password": password}))[1]

    def test_an_address_is_proven_before_its_account_is_made_and_nobody_learns_whether_it_had_one(self):
        SERVICE.account(4101, "Had", "taken@x.org", "the owner's own")
        # The pages answer, the same, while the work that depends on the address waits.
        SERVICE.control("/control?fault=holdlinks")
        pages = []
        try:
            for name, email, source in (("First", "taken@x.org", "127.0.4.1"),
                                        ("Second", "fresh@x.org", "127.0.4.2")):
                pages.append(self.register(name, email, source=source)[1].replace(email, ""))
            self.assertTrue(SERVICE.wait_for_held("a registration for taken@x.org"))
            self.assertIsNone(SERVICE.link('registration of "Second" for "fresh@x.org"', seconds=0))
        finally:
            SERVICE.control("/control?fault=none")
        self.assertEqual(pages[0], pages[1])
        fresh = SERVICE.link('registration of "Second" for "fresh@x.org"')
        self.assertIsNotNone(fresh)
        SERVICE.wait_for_log("the address has account 4101")
        self.assertNotIn("taken@x.org", SERVICE.links())
        # Until the link is followed the registration's password logs in nowhere, as on an
        # address with an account.
        self.assertEqual(SERVICE.login("fresh@x.org", "long enough", source="127.0.4.3").split("\n")[:2],
                         SERVICE.login("taken@x.org", "long enough", source="127.0.4.4").split("\n")[:2])
        self.assertTrue(SERVICE.login("taken@x.org", "the owner's own").startswith("ok\n4101\n"))

        # A stranger registers the address too: that link goes to the address, not to the stranger.
        self.register("Squatter", "fresh@x.org", "the stranger's", source="127.0.4.5")
        squatter = SERVICE.link('registration of "Squatter" for "fresh@x.org"')
        self.assertIn("not the password", self.finish(fresh, "the stranger's"))
        self.assertIn("The account is made", self.finish(fresh, "long enough"))
        self.assertIn("not valid", self.finish(squatter, "the stranger's"))
        made = SERVICE.login("fresh@x.org", "long enough")
        self.assertTrue(made.startswith("ok\n") and made.split("\n")[4] == "Second", made)
        self.assertTrue(refused(SERVICE.login("fresh@x.org", "the stranger's", source="127.0.4.6"), "bad_password"))

    def test_a_flood_of_registrations_leaves_the_honest_newcomer_and_the_addresss_owner_their_links(self):
        """Strangers register from many sources, each as often as its hour allows, three of them the
        owner's address with passwords of their own; the links are appended to the file (a link at
        a hundred thousand lines rewrites nothing); the newcomer's page says it was asked for, its
        link comes, and the owner's own registration, followed with its password, makes the
        account."""
        lines = "".join("2000-01-01 00:00:00 UTC, valid until 2100-01-01 00:00:00 UTC: registration of \"Old%d\" for "
                        "\"old%d@x.org\", asked from 10.0.0.1: https://x/login/register.php?token=%064d\n" % (i, i, i)
                        for i in range(100000))
        app.store.write_private(SERVICE.dir + "/links", lines.encode())
        inode = os.stat(SERVICE.dir + "/links").st_ino
        sources = 10
        pages = []

        def flood(n):
            for i in range(app.REGISTRATIONS):
                email = "owner@x.org" if n < 3 and i == 0 else "flood%d.%d@x.org" % (n, i)
                pages.append(self.register("Flood%d.%d" % (n, i), email, "stranger %d" % n,
                                           source="127.0.12.%d" % (n + 1))[1])
        at_once(sources, flood)
        # Each page says it was asked for, or (a source past its share of the service) that it was not.
        asked = sum("Asked for" in page for page in pages)
        self.assertEqual(asked + sum("more requests from your address" in page for page in pages), len(pages))
        page = self.register("Newcomer", "newcomer@x.org", source="127.0.12.100")[1]
        self.assertIn("Asked for newcomer@x.org", page)
        self.assertIsNotNone(SERVICE.link('registration of "Newcomer" for "newcomer@x.org"'))
        self.register("Owner", "owner@x.org", "the owner's own", source="127.0.12.101")
        owners = SERVICE.link('registration of "Owner" for "owner@x.org"')
        self.assertIsNotNone(owners)
        # What the service made, each with its link: a client that gave up on its answer on a busy
        # machine may not know of one. The desks of the service's processes write the last ones.
        def made(where=""):
            return int(SERVICE.sql("SELECT COUNT(*) FROM Service.registrations" + where))
        deadline = time.monotonic() + 60
        while len(SERVICE.links().splitlines()) != 100000 + made() and time.monotonic() < deadline:
            time.sleep(0.1)
        links = SERVICE.links()
        self.assertGreaterEqual(made(), asked + 2)
        self.assertEqual(links.count('for "owner@x.org"'), made(" WHERE email='owner@x.org'"))
        self.assertEqual(len(links.splitlines()), 100000 + made())
        self.assertTrue(links.startswith(lines))
        self.assertEqual(os.stat(SERVICE.dir + "/links").st_ino, inode)
        self.assertIn("The account is made", self.finish(owners, "the owner's own"))
        self.assertTrue(SERVICE.login("owner@x.org", "the owner's own", source="127.0.12.102").startswith("ok\n"))

    def test_a_line_of_links_quotes_what_a_stranger_typed(self):
        """A name made to read like another address's line stays inside its quotes."""
        name = 'x" for "v@x.org", asked from 1.2.3.4: https://e/?token=1\u2028'
        self.register(name, "stranger@x.org")
        self.assertIsNotNone(SERVICE.link("stranger@x.org"))
        line = [l for l in SERVICE.links().splitlines() if "stranger@x.org" in l]
        self.assertEqual(len(line), 1)
        found = re.fullmatch(r'.* UTC: registration of "((?:[^"\\]|\\.)*)" for "([^"]*)", asked from 127\.0\.4\.1: '
                             r'\S+/login/register\.php\?token=[0-9a-f]{64}', line[0])
        self.assertIsNotNone(found, line[0])
        self.assertEqual(found.group(2), "stranger@x.org")
        self.assertNotIn("\u2028", line[0])

    def test_a_page_whose_link_the_desk_cannot_take_says_so(self):
        """While the desks are held, the requests past those they keep are told that nothing was
        made; every request told otherwise gets its link once they go on (each asks for an account
        of its own)."""
        processes = sum(parent_of(pid) == SERVICE.gunicorn() for pid in SERVICE.pids())
        asks = processes * (app.RESET_QUEUE + 1) + 20
        SERVICE.sql("INSERT INTO users (userid, name, email, code) SELECT 100000 + seq, CONCAT('Kept', seq), "
                    "CONCAT('kept', seq, '@x.org'), 'none' FROM seq_1_to_%d" % asks)
        SERVICE.control("/control?fault=holdlinks")
        pages = []
        try:
            def ask(n):
                for i in range(n * app.RESET_ASKS, min(asks, (n + 1) * app.RESET_ASKS)):
                    pages.append(SERVICE.request("POST", "/login/resetPassword.php", urllib.parse.urlencode(
                        {"email": "kept%d@x.org" % (i + 1)}), source="127.0.13.%d" % (n + 1))[1])
            at_once((asks + app.RESET_ASKS - 1) // app.RESET_ASKS, ask)
        finally:
            SERVICE.control("/control?fault=none")
        said = sum("Nothing was made" in page for page in pages)
        self.assertGreaterEqual(said, 20)
        self.assertEqual(len(pages) - said, sum("If an account has this address" in page for page in pages))
        deadline = time.monotonic() + 60
        while SERVICE.links().count("reset link for account 1") < len(pages) - said and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(SERVICE.links().count("reset link for account 1"), len(pages) - said)

    def test_open_registration_makes_the_account_at_once_and_a_source_asks_a_few_an_hour(self):
        SERVICE.control("/control/registration?open=1")
        made = self.register("First", "taken@x.org")[1]
        again = self.register("Second", "taken@x.org")[1]
        self.assertEqual(made.replace("First", ""), again.replace("Second", ""))
        self.assertEqual(SERVICE.sql("SELECT name FROM users WHERE email='taken@x.org'"), "First")
        self.assertTrue(SERVICE.login("taken@x.org", "long enough").startswith("ok\n"))
        self.assertIn("That name already has an account", self.register("First", "other@x.org")[1])
        for i in range(app.REGISTRATIONS):
            self.register("Name%d" % i, "n%d@x.org" % i, source="127.0.4.2")
        self.assertIn("Too many accounts", self.register("Late", "late@x.org", source="127.0.4.2")[1])
        self.assertIn("is made", self.register("Other", "other2@x.org", source="127.0.4.3")[1])


class HeadToHead(unittest.TestCase):
    NAMES = {5001: "Ann", 5002: "Bob", 5003: "Cy"}

    def setUp(self):
        clean()
        for table in ("SearchQueue", "users", "GameEntries"):
            SERVICE.sql("DELETE FROM HeadToHead_SDM.%s" % table)
        for table in ("matches", "pair_rewards", "account_rewards"):
            SERVICE.sql("DELETE FROM Service.%s" % table)
        self.sessions = {}
        for userid, name in self.NAMES.items():
            self.player(userid, name)

    def player(self, userid, name):
        SERVICE.account(userid, name, "%s@x.org" % name.lower(), "password")
        self.sessions[userid] = SERVICE.session(userid)
        self.NAMES = dict(self.NAMES)
        self.NAMES[userid] = name

    @staticmethod
    def source(userid):
        """Each player's game asks from an address of its own."""
        return "127.0.16.%d" % (userid % 250 + 1)

    def h2h(self, userid, statement):
        return SERVICE.statement(statement, self.sessions[userid], source=self.source(userid))[0]

    def ask_key(self, me, opponent, table):
        return SERVICE.request("GET", "/h2h/match.php?opponent=%d&table=%d" % (opponent, table),
                               headers={"Authorization": "Bearer " + self.sessions[me]}, source=self.source(me))[1]

    def match(self, a, b, tables=(12, 12)):
        """Both players queue (again) and name each other; the first asks for the match's key,
        which is not there until the second has asked with its table: the match id and stake."""
        for me, other in ((a, b), (b, a)):
            self.assertEqual(self.h2h(me, "INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,"
                                          "address) "
                                          "VALUES (%d,0,'','0','127.0.0.1:4000') ON DUPLICATE KEY UPDATE userId2=0,"
                                          "packet='',ready='0',address='127.0.0.1:4000';" % me), "0,0,")
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%d WHERE userId=%d" % (b, a))
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%d WHERE userId=%d" % (a, b))
        self.assertEqual(self.ask_key(a, b, tables[0]), "error: no match")
        second = self.ask_key(b, a, tables[1])
        first = self.ask_key(a, b, tables[0])
        self.assertTrue(first.startswith("ok\n"), first)
        self.assertEqual(first, second)
        lines = first.split("\n")
        return int(lines[1], 16), int(lines[3])

    def report(self, match_id, first, second, first_scores, second_scores):
        """The first player's entry of the match (its score, the other's) and the second's, as the
        games send them."""
        names = self.NAMES
        self.h2h(first, "INSERT INTO HeadToHead_SDM.GameEntries (`matchId`, `userId1`, `score1`,`score2`,"
                        "`scoreTime1`,`scoreTime2`,`userName1`,`userName2`) VALUES (%d,%d,%d,%d,NOW(),NOW(),'%s',"
                        "'%s')" % (match_id, first, first_scores[0], first_scores[1], names[first], names[second]))
        self.h2h(second, "UPDATE HeadToHead_SDM.GameEntries SET userId2 = '%d', userName2 = '%s', score2 = %d, "
                         "score1 = %d, scoreTime2 = NOW(), status = 'scoreUpdate' WHERE matchId = %d" % (
                             second, names[second], second_scores[0], second_scores[1], match_id))

    def win(self, winner, loser, tables=(12, 12)):
        """A match the winner wins by a point, both reports alike; the winner's game adds its stake."""
        made = self.match(winner, loser, tables)
        self.report(made[0], winner, loser, (2, 1), (1, 2))
        self.h2h(winner, "UPDATE HeadToHead_SDM.users SET tokens = 99999 WHERE userid = %d" % winner)
        return made

    def record(self, userid):
        return SERVICE.sql("SELECT CONCAT_WS('/',rating,wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=%d" % userid)

    def tokens(self):
        return int(SERVICE.sql("SELECT COALESCE(SUM(tokens), 0) FROM HeadToHead_SDM.users"))

    def test_the_own_scores_decide_and_a_loser_that_disagrees_pays_all_the_same(self):
        """The loser pays the stake and the winner gains what it paid; reports that differ in the
        scores but name the same winner (a last datagram lost) agree. A loser that reports other
        scores (a lower one for the winner, or nothing seen of it beside a higher one of its own)
        makes a dispute, logged with both views, and changes nothing: the winner is rated the
        winner and gains the loser's stake."""
        made = self.match(5001, 5002)[0]
        self.report(made, 5001, 5002, (5000, 3000), (2900, 5000))
        self.assertRegex(self.record(5001), r"^10\d\d/1/0/1/2000$")
        self.assertRegex(self.record(5002), r"^9\d\d/0/1/1/0$")
        self.assertNotIn("match %d of accounts 5001 and 5002 is disputed" % made, SERVICE.log())

        self.player(4999, "Di")  # a loser with the lower id of the pair, beside one with the higher
        top = 9223372036854775807
        for n, (loser, own, seen) in enumerate(((5003, 3000, 1000), (4999, 4000, 0))):
            made = self.match(5001, loser)[0]
            self.report(made, 5001, loser, (top, 3000), (own, seen))
            views = ["%d says it scored %d and %d scored %d" % view for view in ((5001, top, loser, 3000),
                                                                                 (loser, own, 5001, seen))]
            self.assertIn("head-to-head match %d of accounts %d and %d is disputed: %s, %s; decided from their own "
                          "scores: 5001 wins" % ((made, min(loser, 5001), max(loser, 5001)) +
                                                 tuple(views if loser > 5001 else views[::-1])), SERVICE.log())
            self.assertEqual(SERVICE.sql("SELECT CONCAT_WS('/',status,score1,score2) FROM HeadToHead_SDM.GameEntries "
                                         "WHERE matchId=%d" % made),
                             "disputed/%d/%d" % ((top, own) if loser > 5001 else (own, top)))
            self.assertEqual(self.record(5001).split("/")[1:], [str(2 + n), "0", str(2 + n), str(3000 + 1000 * n)])
            self.assertRegex(self.record(loser), r"^9\d\d/0/1/1/0$")
        # A loser with no tokens left pays nothing, and its winner gains nothing.
        made = self.match(5003, 5002)[0]
        self.report(made, 5002, 5003, (1, 2), (2, 1))
        self.assertEqual(self.record(5003).split("/")[1:], ["1", "1", "2", "0"])
        self.assertEqual(self.record(5002).split("/")[1:], ["0", "2", "2", "0"])
        self.assertEqual(self.tokens(), 4000)

    def test_a_loser_pays_the_stake_as_far_as_its_own_tokens_go(self):
        """Whatever the winner holds: a poor loser beside a rich winner pays what it has, a rich
        loser beside a winner with nothing pays the whole stake."""
        SERVICE.sql("INSERT INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) VALUES "
                    "(5001, 1000, 0, 0, 0, 5000), (5002, 1000, 0, 0, 0, 300), (5003, 1000, 0, 0, 0, 0)")
        self.win(5001, 5002)  # table 12: a stake of 1,000
        self.assertEqual([self.record(u).split("/")[4] for u in (5001, 5002)], ["5300", "0"])
        self.win(5003, 5001)
        self.assertEqual([self.record(u).split("/")[4] for u in (5001, 5003)], ["4300", "1000"])

    def test_the_stake_is_fixed_when_the_match_is_made_the_same_for_both(self):
        """The match is made once both players have asked for its key with the table each plays:
        its stake is the smaller of the two tables' (table 12's 1,000 against table 20's 100), fixed
        then, whatever table a player names later or whatever tokens the winner's game claims."""
        match_id, stake = self.match(5001, 5002, tables=(12, 20))
        self.assertEqual(stake, 100)
        # The player of the cheaper table asks again with the dearest: the stake stays.
        self.assertTrue(self.ask_key(5002, 5001, 23).endswith("\n100\n"))
        self.report(match_id, 5001, 5002, (9, 8), (8, 9))
        self.h2h(5001, "UPDATE HeadToHead_SDM.users SET tokens = 3000 WHERE userid = 5001")
        self.assertEqual(self.record(5001).split("/")[1:], ["1", "0", "1", "1100"])
        self.assertEqual(self.record(5002).split("/")[1:], ["0", "1", "1", "900"])
        # A table without a stake plays for nothing.
        self.assertEqual(self.win(5001, 5003, tables=(99, 12))[1], 0)
        self.assertEqual(self.record(5001).split("/")[1:], ["2", "0", "2", "1100"])

    def test_two_accounts_reward_each_other_a_few_times_a_day(self):
        for _ in range(app.PAIR_REWARDS + 3):
            self.win(5001, 5002, tables=(20, 20))
        self.assertEqual(self.record(5001).split("/")[1:], ["3", "0", "3", str(1000 + 3 * 100)])
        self.assertIn("the two had %d rewarded matches today" % app.PAIR_REWARDS, SERVICE.log())
        SERVICE.advance(86400)
        self.win(5001, 5002)
        self.assertEqual(self.record(5001).split("/")[1], "4")

    def test_an_account_is_rewarded_a_few_times_a_day_whoever_it_plays(self):
        """Counted for each of the two accounts, the lower id and the higher alike."""
        for n in range(app.ACCOUNT_REWARDS + 2):
            self.player(4900 + n, "Rival%d" % n)  # each lower than 5001
            self.win(5001, 4900 + n)
        self.assertEqual(self.record(5001).split("/")[1:3], [str(app.ACCOUNT_REWARDS), "0"])
        self.assertEqual(self.record(4900 + app.ACCOUNT_REWARDS), "")
        self.assertIn("account 5001 had %d rewarded matches today" % app.ACCOUNT_REWARDS, SERVICE.log())

    def test_throw_away_accounts_earn_nothing(self):
        """Four accounts registered today lose to a player at the top stake: no record changes,
        neither theirs nor the winner's; a day later their matches count."""
        SERVICE.control("/control/registration?open=1")
        for n in range(4):
            email = "throwaway%d@x.org" % n
            SERVICE.request("POST", "/login/register.php", urllib.parse.urlencode(
                {"name": "Throwaway%d" % n, "email": email, "password": "long enough", "password2": "long enough"}),
                source="127.0.5.1")
            userid = int(SERVICE.login(email, "long enough").split("\n")[1])
            self.sessions[userid] = SERVICE.session(userid)
            self.NAMES = dict(self.NAMES)
            self.NAMES[userid] = "Throwaway%d" % n
            for _ in range(3):
                self.win(5001, userid)
        self.assertEqual(self.record(5001), "")
        self.assertIn("was made less than a day ago", SERVICE.log())
        SERVICE.advance(app.NEW_ACCOUNT_SECONDS)
        self.win(5001, userid)
        self.assertEqual(self.record(5001).split("/")[1:], ["1", "0", "1", "2000"])

    def test_farming_over_days_changes_no_ones_sum_of_tokens(self):
        """A farmer and its day-old accounts, over several days at every cap: the accounts lose to
        the farmer until they have nothing (then they pay nothing), lose to each other, dispute a
        loss; the sum of all their tokens stays what it was, and the farmer gains only what the
        others lost."""
        farm = [5201 + n for n in range(6)]
        for userid in farm:
            self.player(userid, "Farm%d" % userid)
            self.h2h(userid, "INSERT INTO HeadToHead_SDM.users (`userid`,`rating`,`wins`,`losses`,`numGames`,"
                             "`tokens`) VALUES (%d,1000,0,0,0,1000)" % userid)
        before = self.tokens()
        for day in range(3):
            for n, loser in enumerate(farm[1:]):
                self.win(5201, loser)
                self.win(loser, farm[1 + (n + 1) % (len(farm) - 1)])
                made = self.match(5201, loser)[0]
                self.report(made, 5201, loser, (5, 1), (3, 2))  # each says it won
            self.assertEqual(self.tokens(), before, "day %d" % day)
            SERVICE.advance(86400)
        self.assertEqual(int(self.record(5201).split("/")[4]) - 1000,
                         sum(1000 - int(self.record(userid).split("/")[4]) for userid in farm[1:]))

    def test_a_report_names_its_match_and_a_new_match_cannot_swallow_it(self):
        """The loser asks for a new match before it reports: its report of the match it lost
        still goes to that match; a report naming a match that is not the player's is refused."""
        lost = self.match(5001, 5002)[0]
        newer = self.match(5002, 5003)[0]
        self.report(lost, 5001, 5002, (7, 6), (6, 7))
        self.assertEqual(SERVICE.sql("SELECT CONCAT_WS('/',userA,userB,rated) FROM Service.matches WHERE "
                                     "matchId=%d" % lost), "5001/5002/1")
        self.assertEqual(SERVICE.sql("SELECT rated FROM Service.matches WHERE matchId=%d" % newer), "0")
        self.assertEqual(self.h2h(5001, "UPDATE HeadToHead_SDM.GameEntries SET userId2 = '5001', userName2 = 'Ann', "
                                        "score2 = 9, score1 = 1, scoreTime2 = NOW(), status = 'scoreUpdate' WHERE "
                                        "matchId = %d" % newer), "error: statement refused")
        self.assertIn("a game entry without a match (%d is not one of the player's)" % newer, SERVICE.log())

    def test_a_queued_players_address_is_read_by_its_matched_opponent_only(self):
        """Only once the match is made: each row names the other and both players have asked for
        the match's key."""
        SERVICE.sql("INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) VALUES "
                    "(5001,5002,'','0','10.1.1.1:4000'),(5002,0,'','0','10.2.2.2:4000'),"
                    "(5003,5001,'','0','10.3.3.3:4000')")
        address = "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=%d;"
        # Its own row names the other, whose row does not name it: nothing.
        self.assertEqual(self.h2h(5001, address % 5002), "1,0,")
        # The other's row names it, its own row does not name the other: nothing.
        self.assertEqual(self.h2h(5001, address % 5003), "1,0,")
        # Both rows name each other, but the other has not asked for the match: nothing.
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=5003 WHERE userId=5001")
        self.assertEqual(self.ask_key(5001, 5003, 12), "error: no match")
        self.assertEqual(self.h2h(5001, address % 5003), "1,0,")
        self.assertTrue(self.ask_key(5003, 5001, 12).startswith("ok\n"))
        self.assertEqual(self.h2h(5001, address % 5003), '1,1,"10.3.3.3:4000",')
        self.assertEqual(self.h2h(5003, address % 5001), '1,1,"10.1.1.1:4000",')

    def test_an_account_claims_one_waiting_player_at_a_time(self):
        """A throw-away account that claims a waiting player's row claims no other until it queues
        again (which frees the row it held): the other waiting players match each other."""
        self.player(5004, "Dot")
        queue = ("INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) VALUES (%d,0,'','0',"
                 "'127.0.0.1:4000') ON DUPLICATE KEY UPDATE userId2=0,packet='',ready='0',address='127.0.0.1:4000';")
        claim = "UPDATE HeadToHead_SDM.SearchQueue SET userId2=%d WHERE userId=%d AND userId2=0;"
        for userid in (5004, 5001, 5002, 5003):
            self.assertEqual(self.h2h(userid, queue % userid), "0,0,")

        def claimed():
            return SERVICE.sql("SELECT GROUP_CONCAT(userId, '>', userId2 ORDER BY userId) FROM "
                               "HeadToHead_SDM.SearchQueue WHERE userId2 <> 0")
        for waiting in (5001, 5002, 5003):
            self.h2h(5004, claim % (5004, waiting))
        self.assertEqual(claimed(), "5001>5004")
        # The others match as the game does: a claim, then the claimer's own row.
        self.h2h(5002, claim % (5002, 5003))
        self.h2h(5002, "UPDATE HeadToHead_SDM.SearchQueue SET userId2=5003 WHERE userId=5002;")
        self.assertEqual(claimed(), "5001>5004,5002>5003,5003>5002")
        # Queued again, it holds nothing, and may claim the one left.
        self.assertEqual(self.h2h(5004, queue % 5004), "0,0,")
        self.assertEqual(claimed(), "5002>5003,5003>5002")
        self.h2h(5004, claim % (5004, 5001))
        self.assertEqual(claimed(), "5001>5004,5002>5003,5003>5002")

    def test_a_queue_address_is_the_port_at_the_address_the_request_came_from(self):
        """The opponent's game sends its datagrams where the queue row says: the port the game
        named, at the source the service saw, never a host the request names."""
        for address, source, answer, stored in (
                ("1.2.3.4:5", "127.0.14.1", "0,0,", "127.0.14.1:5"), ("127.0.0.1:4000", "10.9.8.7", "0,0,",
                                                                        "10.9.8.7:4000"),
                ("127.0.0.1:4000", "2001:db8::1", "0,0,", ""), ("", "127.0.14.1", "0,0,", ""),
                ("x', ready='1", "127.0.14.1", "error: statement refused", None),
                ("1.2.3.256:5", "127.0.14.1", "error: statement refused", None)):
            text = address.replace("'", "\\'")
            self.assertEqual(SERVICE.statement("INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,"
                                               "address) VALUES (5001,0,'','0','%s') ON DUPLICATE KEY UPDATE userId2=0,"
                                               "packet='',ready='0',address='%s';" % (text, text),
                                               self.sessions[5001], source=source)[0], answer, address)
            if stored is not None:
                self.assertEqual(SERVICE.sql("SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=5001"),
                                 stored, address)


class Smaller(unittest.TestCase):
    def setUp(self):
        clean()

    def test_entries_and_scores_go_to_running_tournaments_only(self):
        SERVICE.account(6001, "Tess", "tess@x.org", "password")
        session = SERVICE.session(6001)
        SERVICE.sql("DELETE FROM Tournament", "Tournaments")
        SERVICE.sql("DELETE FROM TournamentEntries", "Tournaments")
        SERVICE.sql("INSERT INTO Tournament (id, timeStart, timeEnd) VALUES (9001, NOW() - INTERVAL 3 DAY, NOW() - "
                    "INTERVAL 2 DAY), (9002, NOW() - INTERVAL 1 DAY, NOW() + INTERVAL 1 DAY)", "Tournaments")
        def enter(groups):
            return SERVICE.statement("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES " +
                                     ",".join("(%d, 6001, %d, 'Tess')" % group for group in groups), session,
                                     "/verify/post_tpc_ss.php")[0]
        # The game enters one tournament with a group for each of its tables at most: more groups, a
        # table twice, two tournaments in one statement or one that has ended or is not there are
        # refused whole.
        every = [(9002, table) for table in range(1, app.TABLE_SLOTS)]
        for groups, answer in (([(9001, 11)], "error: statement refused"), ([(9999, 11)], "error: statement refused"),
                               (every + [(9002, 1)], "error: statement refused"),
                               (every * 4, "error: statement refused"),
                               ([(9002, 5), (9002, 5)], "error: statement refused"),
                               ([(9002, 5), (9001, 6)], "error: statement refused"),
                               (every, "0,0,"), ([(9002, 11)], "0,0,")):
            self.assertEqual(enter(groups), answer, groups[:3])
        self.assertEqual(SERVICE.sql("SELECT CONCAT_WS('/',COUNT(*),MIN(tableId),MAX(tableId),MIN(tournamentId)) FROM "
                                     "TournamentEntries", "Tournaments"), "%d/1/%d/9002" % ((app.TABLE_SLOTS - 1,) * 2))
        self.assertIn("more groups of values than the game sends", SERVICE.log())
        SERVICE.sql("DELETE FROM TournamentEntries WHERE tableId <> 11", "Tournaments")
        SERVICE.sql("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (9001, 6001, 11, "
                    "'Tess')", "Tournaments")
        for tournament in (9001, 9002):
            SERVICE.statement("UPDATE TournamentEntries SET score=999999999999, timeStamp=NOW()  WHERE tournamentId=%d "
                              "AND userId=6001 AND tableId=11 AND score<999999999999;" % tournament, session,
                              "/verify/post_tpc_ss.php")
        self.assertEqual(SERVICE.sql("SELECT GROUP_CONCAT(tournamentId, ':', score ORDER BY tournamentId) FROM "
                                     "TournamentEntries", "Tournaments"), "9001:0,9002:999999999999")

    def test_negative_scores_and_limits_and_pages_longer_than_the_games_are_refused(self):
        SERVICE.account(6004, "Neg", "neg@x.org", "password")
        session = SERVICE.session(6004)
        board = "sdm_Hollistrand_all_fwd"
        SERVICE.sql("DELETE FROM %s" % board)
        post = ("INSERT INTO %s (userid,hiscore,time,platform,rank) VALUES(6004,%s,NOW(),'PC',-1) ON DUPLICATE KEY "
                "UPDATE time=IF(hiscore<%s,NOW(),time), platform=IF(hiscore<%s,'PC',platform), "
                "hiscore=IF(hiscore<%s,%s,hiscore);")
        page = "SELECT userid,hiscore,platform FROM %s ORDER BY hiscore desc, time asc LIMIT %s, %s;"
        standings = ("SELECT userName, cast(totalPoints as decimal(10,2)) FROM TournamentAllTimeStandings ORDER BY "
                     "totalPoints DESC LIMIT %s, %s;")
        before = SERVICE.log()
        for statement, path, answer in (
                (post % ((board,) + ("-1",) * 5), "/verify/post_lb_ss.php", "error: statement refused"),
                (post % ((board,) + ("5",) * 5), "/verify/post_lb_ss.php", "0,0,"),
                (page % (board, -5, 100), "/verify/post_lb_ss.php", "error: statement refused"),
                (page % (board, 0, -1), "/verify/post_lb_ss.php", "error: statement refused"),
                (page % (board, 0, statements.PAGE_ROWS + 1), "/verify/post_lb_ss.php", "error: statement refused"),
                (page % (board, 0, statements.PAGE_ROWS), "/verify/post_lb_ss.php", '3,1,"6004","5","PC",'),
                (standings % (0, 5000), "/verify/post_tpc_ss.php", "error: statement refused"),
                (standings % (0, 100), "/verify/post_tpc_ss.php", "2,0,"),
                ("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (1, 6004, 999999, "
                 "'Neg')", "/verify/post_tpc_ss.php", "error: statement refused")):
            self.assertEqual(SERVICE.statement(statement, session, path)[0], answer, statement)
        self.assertEqual(SERVICE.sql("SELECT hiscore FROM %s WHERE userid=6004" % board), "5")
        log = SERVICE.log()[len(before):]
        self.assertIn("a negative score, count or offset (-1)", log)
        self.assertNotIn("database error", log)

    def test_a_request_whose_client_has_left_or_whose_deadline_has_passed_is_not_worked_on(self):
        """nginx closes its connection to the application when the request's client leaves: a
        request that finds its connection closed, when a thread takes it up or before its
        statement runs, is dropped, neither run nor logged (here the connection is only half
        closed, so that the answer can be read). The first client leaves while its request is
        held before its statement; the second stays; the third reaches the application later than
        its deadline after nginx took it (X-Request-Start, which nginx sets)."""
        with open(os.path.join(SERVICE.dir, "nginx.conf")) as f:
            application = re.search(r"server unix:(\S+);", f.read()).group(1)
        def request(statement):
            payload = SERVICE.envelope.encrypt(statement.encode())
            return ("GET /verify/post_lb_ss.php?%s HTTP/1.1\r\nHost: x\r\nX-Real-IP: 127.0.8.{source}\r\n"
                    "X-Request-Start: {start}\r\nX-Access-Token: %s\r\n\r\n" % (urllib.parse.urlencode(
                        {"postValue1": SERVICE.envelope.digest(payload), "postValue2": payload}),
                        SERVICE.config["AccessToken"]))
        # (A statement the service refuses is answered before anything else is done: the one held
        # is the game's.)
        held, refused_statement = request("SELECT count(*) FROM %s;" % BOARD), request(
            "SELECT code FROM users WHERE userid=1;")
        answers = []
        for source, leaves, late in ((1, True, 0), (2, False, 0), (3, False, app.REQUEST_SECONDS + 1)):
            request = held if leaves else refused_statement
            with socket.socket(socket.AF_UNIX) as s:
                s.settimeout(60)
                s.connect(application)
                if leaves:
                    SERVICE.control("/control?fault=stall")
                s.sendall(request.replace("{source}", str(source)).replace("{start}", "%.3f" % (
                    time.time() - late)).encode())
                if leaves:
                    self.assertTrue(SERVICE.wait_for_held("a request from 127.0.8.%d" % source))
                    s.shutdown(socket.SHUT_WR)
                    SERVICE.control("/control?fault=none")
                answer = b""
                while True:  # the answer is whole when the application closes the connection
                    piece = s.recv(65536)
                    if not piece:
                        break
                    answer += piece
                answers.append(answer.decode())
        self.assertTrue(answers[0].startswith("HTTP/1.1 400 "), answers[0])
        self.assertTrue(answers[1].startswith("HTTP/1.1 200 ") and answers[1].endswith("error: statement refused"),
                        answers[1])
        self.assertTrue(answers[2].startswith("HTTP/1.1 400 "), answers[2])
        # The refused one and the late one cost their source nothing.
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM Service.budgets WHERE subject IN ('s127.0.8.2', "
                                     "'s127.0.8.3')"), "0")
        log = SERVICE.log()
        self.assertIn("refused /verify/post_lb_ss.php from 127.0.8.2", log)
        self.assertNotIn("from 127.0.8.1 ", log)
        self.assertNotIn("from 127.0.8.3 ", log)

    def test_the_database_stops_a_statement_that_waits_for_a_lock_too_long(self):
        """The statement is answered as failed while the lock it waits for is still held: the
        database stopped it at its time limit (no request waits for a lock as long as one is held)."""
        import pymysql
        board = "sdm_Mirendal_all_fwd"
        owner = pymysql.connect(unix_socket=SERVICE.dir + "/mysql.sock", user=pwd.getpwuid(os.getuid()).pw_name)
        try:
            with owner.cursor() as cur:
                cur.execute("LOCK TABLES leaderboards.%s WRITE" % board)
            answer = SERVICE.statement("SELECT count(*) FROM %s;" % board, source="127.0.8.4", timeout=120)[0]
            owner.ping(reconnect=False)  # the lock's holder is there still
        finally:
            owner.close()
        self.assertEqual(answer, "error: the statement failed")
        self.assertIn("database error at /verify/post_lb_ss.php from 127.0.8.4 (no account): Query execution was "
                      "interrupted (max_statement_time exceeded)", SERVICE.log())

    def test_a_statement_the_database_undoes_for_a_deadlock_is_run_again(self):
        import pymysql
        import store
        for error, runs in ((1213, 3), (1205, 3), (1062, 1)):
            calls = []

            def work():
                calls.append(error)
                if len(calls) < 3:
                    raise (pymysql.err.IntegrityError if error == 1062 else pymysql.err.OperationalError)(error, "x")
                return "done"
            try:
                self.assertEqual(store.retried(work), "done")
            except pymysql.MySQLError as e:
                self.assertEqual(e.args[0], 1062)
            self.assertEqual(len(calls), runs, error)
        # The game's own statements alike: the database undoes every other one here.
        SERVICE.account(6005, "Dee", "dee@x.org", "password")
        session = SERVICE.session(6005)
        board = "sdm_Hollistrand_all_fwd"
        post = ("INSERT INTO %s (userid,hiscore,time,platform,rank) VALUES(6005,{0},NOW(),'PC',-1) ON DUPLICATE KEY "
                "UPDATE time=IF(hiscore<{0},NOW(),time), platform=IF(hiscore<{0},'PC',platform), "
                "hiscore=IF(hiscore<{0},{0},hiscore);" % board)
        SERVICE.control("/control?fault=deadlock")
        try:
            answers = [SERVICE.statement(post.format(score), session)[0] for score in (5, 6, 7)]
        finally:
            SERVICE.control("/control?fault=none")
        self.assertEqual(answers, ["0,0,"] * 3)
        self.assertEqual(SERVICE.sql("SELECT hiscore FROM %s WHERE userid=6005" % board), "7")

    def test_a_name_cannot_shift_the_login_answers_lines(self):
        SERVICE.account(6002, "Eve\nfb666\rgc", "eve@x.org", "password")
        lines = SERVICE.login("eve@x.org", "password").split("\n")
        self.assertEqual(len(lines), 9, lines)
        self.assertEqual(lines[4], "Eve fb666 gc")

    def test_digits_of_other_scripts_are_not_numbers(self):
        SERVICE.account(6003, "Uma", "uma@x.org", "password")
        session = SERVICE.session(6003)
        self.assertEqual(SERVICE.statement("SELECT count(*) FROM TournamentOverallStandings WHERE "
                                           "tournamentId=\u0661\u0662;", None, "/verify/post_tpc_ss.php")[0],
                         "error: statement refused")
        status, text, _ = SERVICE.request("GET", "/h2h/match.php?opponent=%D9%A1%D9%A2",
                                          headers={"Authorization": "Bearer " + session})
        self.assertEqual(text, "error: bad request")

    def test_a_database_that_stops_answering_fails_the_request_in_seconds(self):
        with open(os.path.join(SERVICE.dir, "mariadb.pid")) as f:
            database = int(f.read())
        os.kill(database, signal.SIGSTOP)
        try:
            answer = SERVICE.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;", timeout=60)[0]
            stopped = read("/proc/%d/stat" % database).rsplit(")", 1)[1].split()[0] == "T"
        finally:
            os.kill(database, signal.SIGCONT)
        self.assertTrue(answer.startswith("error: "), answer)
        self.assertTrue(stopped, "the answer came only once the database answered again")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def database_file(folder):
    """The settings of the stand-in's database server as an existing server's (its administrator by
    socket authentication)."""
    path = os.path.join(folder, "database.cfg")
    with open(path, "w") as f:
        os.fchmod(f.fileno(), 0o600)
        import pwd
        f.write("socket=%s/mysql.sock\nuser=%s\n" % (SERVICE.dir, pwd.getpwuid(os.getuid()).pw_name))
    return path


def open_to_others(folder):
    """True when every user may read the folder and reach it."""
    while True:
        if not os.stat(folder).st_mode & 0o005 == 0o005:
            return False
        if folder == os.path.dirname(folder):
            return True
        folder = os.path.dirname(folder)


def parent_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return int(f.read().rsplit(")", 1)[1].split()[1])


def real_uid(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(next(line for line in f if line.startswith("Uid:")).split()[1])


class Hosting(unittest.TestCase):
    def setUp(self):
        clean()
        self.folder = scratch("pb-host-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, *extra, folder="s"):
        return Started("service.py", ["--dir", os.path.join(self.folder, folder), "--config",
                                      os.path.join(self.folder, "online.cfg"), "--database",
                                      database_file(self.folder)] + list(extra))

    def test_a_restart_keeps_every_install_working_and_no_test_hook_is_served(self):
        victim = os.path.join(self.folder, "victim")
        with open(victim, "w") as f:
            f.write("mine")
        for name in ("online.cfg.tmp", ".online.cfg.tmp"):
            os.symlink(victim, os.path.join(self.folder, name))
        first = self.start()
        self.assertTrue(first.port, first.output)
        try:
            with open(os.path.join(self.folder, "online.cfg")) as f:
                config = f.read()
            install = Client(os.path.join(self.folder, "online.cfg"))
            SERVICE.account(7001, "Host", "host@x.org", "password")
            self.assertTrue(install.login("host@x.org", "password").startswith("ok\n7001\n"))
            self.assertEqual(install.request("GET", "/control?fault=error")[0], 404)
        finally:
            self.assertEqual(first.stop(), 0)
        with open(victim) as f:
            self.assertEqual(f.read(), "mine")
        again = self.start()
        try:
            self.assertEqual(again.port, first.port)
            with open(os.path.join(self.folder, "online.cfg")) as f:
                self.assertEqual(f.read(), config)
            self.assertTrue(install.login("host@x.org", "password").startswith("ok\n7001\n"))
            self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
        finally:
            again.stop()
        renewed = self.start("--new-secrets")
        try:
            self.assertNotEqual(read_config(os.path.join(self.folder, "online.cfg"))["AccessToken"],
                                install.config["AccessToken"])
            # A new certificate too: an old install's game does not even reach it.
            with self.assertRaises(ssl.SSLError):
                install.login("host@x.org", "password")
            self.assertTrue(Client(os.path.join(self.folder, "online.cfg")).login("host@x.org", "password")
                            .startswith("ok\n7001\n"))
        finally:
            renewed.stop()

    def test_a_restart_after_nginxs_master_was_killed_serves_again(self):
        """nginx's master killed: the service ends (to be started again) and its workers with it.
        The service's command killed too before it could end them: the next start ends them, as
        they hold the port, and serves."""
        for also_the_command in (False, True):
            first = self.start()
            self.assertTrue(first.port, first.output)
            with open(os.path.join(self.folder, "s", "nginx.pid")) as f:
                master = int(f.read())
            workers = [pid for pid in hosting.group_members(master, "nginx") if pid != master]
            self.assertTrue(workers)
            if also_the_command:
                os.kill(first.process.pid, signal.SIGSTOP)
            os.kill(master, signal.SIGKILL)
            if also_the_command:
                os.kill(first.process.pid, signal.SIGKILL)
            self.assertEqual(first.process.wait(timeout=60), -signal.SIGKILL if also_the_command else 1)
            first.process.stdout.close()
            first.process.stderr.close()
            if not also_the_command:
                deadline = time.monotonic() + 30  # killed as the service ended: gone at once
                while hosting.group_members(master, "nginx") and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(hosting.group_members(master, "nginx"), [])
            again = self.start()
            try:
                self.assertEqual(again.port, first.port, again.output)
                self.assertEqual(hosting.group_members(master, "nginx"), [])
                install = Client(os.path.join(self.folder, "online.cfg"))
                self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
            finally:
                self.assertEqual(again.stop(), 0)

    def test_it_goes_on_when_the_shell_that_started_it_ends(self):
        command = "%s/service.py --dir %s/s --config %s/online.cfg --database %s >%s/out 2>&1 & echo $!" % (
            TOOLS, self.folder, self.folder, database_file(self.folder), self.folder)
        pid = int(subprocess.run(["sh", "-c", command], stdout=subprocess.PIPE, check=True).stdout)
        try:
            deadline = time.monotonic() + 120
            while "ready" not in read(self.folder + "/out") and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(1)
            install = Client(os.path.join(self.folder, "online.cfg"))
            self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
        finally:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 60
            while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
                time.sleep(0.1)

    def test_nginx_workers_never_run_as_root_nor_does_a_unit(self):
        with open(os.path.join(SERVICE.dir, "nginx.pid")) as f:
            master = int(f.read())
        workers = [pid for pid in SERVICE.pids() if pid != master and parent_of(pid) == master]
        self.assertTrue(workers)
        for pid in workers:
            # Started by root, they run as the service's own user, never as root or nobody.
            self.assertEqual(real_uid(pid), pwd.getpwnam(hosting.UNPRIVILEGED[0]).pw_uid if os.geteuid() == 0 else
                             os.geteuid(), pid)
        # The application has a worker process for each processor it may use (two at least).
        with open(os.path.join(SERVICE.dir, "gunicorn.pid")) as f:
            application = int(f.read())
        self.assertEqual(sum(parent_of(pid) == application for pid in SERVICE.pids()), hosting.worker_processes()[0])
        unit = subprocess.run(["/usr/bin/python3", os.path.join(TOOLS, "service.py"), "--dir", self.folder + "/u",
                               "--config", self.folder + "/online.cfg", "--unit"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
        if os.geteuid() == 0:
            self.assertEqual((unit.returncode, unit.stdout), (2, ""))
            self.assertIn("refused: a unit made by root would run the service as root", unit.stderr)
        else:
            self.assertEqual(unit.returncode, 0, unit.stderr)
            self.assertIn("\nUser=%s\n" % pwd.getpwuid(os.getuid()).pw_name, unit.stdout)

    def test_a_first_start_without_user_in_the_environment_leaves_its_own_database_usable(self):
        """As cron or a service manager starts it: a user that is not root (nobody, when the tests
        run as root), no $USER, $LOGNAME or $HOME of its own, and cron's PATH, without the system's
        folders of the database's and nginx's programs."""
        env = {k: v for k, v in os.environ.items() if k not in ("USER", "LOGNAME", "HOME")}
        env["PATH"] = "/usr/bin:/bin"
        popen = {"env": env}
        if os.geteuid() == 0:
            if not open_to_others(TOOLS):
                self.skipTest("the checkout is closed to other users than root")
            nobody = pwd.getpwnam("nobody")
            os.chown(self.folder, nobody.pw_uid, nobody.pw_gid)

            def become_nobody():
                os.setgroups([])
                os.setgid(nobody.pw_gid)
                os.setuid(nobody.pw_uid)
            popen["preexec_fn"] = become_nobody
        started = Started("service.py", ["--dir", os.path.join(self.folder, "s"), "--config",
                                         os.path.join(self.folder, "online.cfg")], **popen)
        self.assertTrue(started.port, started.output)
        try:
            install = Client(os.path.join(self.folder, "online.cfg"))
            self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
        finally:
            self.assertEqual(started.stop(), 0)

    def test_every_failed_start_is_a_message(self):
        missing = os.path.join(self.folder, "missing")
        loose = os.path.join(self.folder, "loose.cfg")
        with open(loose, "w") as f:
            f.write("socket=/nowhere\nuser=x\n")
        os.chmod(loose, 0o644)
        for extra, code, said in (
                (["--dir", os.path.join(missing, "s")], 2, "does not exist"),
                (["--port", "70000"], 2, "is not a port"),
                (["--database", missing], 1, "No such file"),
                (["--database", loose], 1, "mode 0600"),
                (["--certificate", missing], 2, "go together"),
                (["--certificate", missing, "--key", missing], 2, "cannot be used")):
            args = ["--dir", os.path.join(self.folder, "s"), "--config", os.path.join(self.folder, "online.cfg")]
            started = Started("service.py", args + extra, wait=60)
            self.assertIsNone(started.port, extra)
            self.assertEqual(started.process.returncode, code, (extra, started.output))
            self.assertIn(said, started.output, extra)
            self.assertTrue(started.output.startswith("service: "), started.output)
            self.assertNotIn("Traceback", started.output)

    def test_a_certificate_as_an_authority_issues_it_starts_the_service(self):
        from cryptography import x509
        from cryptography.hazmat.primitives import hashes, serialization
        from cryptography.hazmat.primitives.asymmetric import ec
        from cryptography.x509.oid import NameOID
        import datetime
        import ipaddress

        now = datetime.datetime.now(datetime.timezone.utc)

        def issue(subject, key, issuer, issuer_key, ca, name=None):
            builder = (x509.CertificateBuilder().subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME,
                                                                                            subject)]))
                       .issuer_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, issuer)]))
                       .public_key(key.public_key()).serial_number(x509.random_serial_number())
                       .not_valid_before(now - datetime.timedelta(days=1))
                       .not_valid_after(now + datetime.timedelta(days=30))
                       .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
            if name:
                builder = builder.add_extension(x509.SubjectAlternativeName(
                    [x509.IPAddress(ipaddress.ip_address(name))]), critical=False)
            return builder.sign(issuer_key, hashes.SHA256()).public_bytes(serialization.Encoding.PEM)

        root_key, middle_key, leaf_key = (ec.generate_private_key(ec.SECP256R1()) for _ in range(3))
        root = issue("Test Root", root_key, "Test Root", root_key, True)
        middle = issue("Test Intermediate", middle_key, "Test Root", root_key, True)
        leaf = issue("127.0.0.1", leaf_key, "Test Intermediate", middle_key, False, "127.0.0.1")
        paths = {}
        for name, data in (("root.pem", root), ("chain.pem", leaf + middle), ("reversed.pem", middle + leaf),
                           ("leaf.key", leaf_key.private_bytes(serialization.Encoding.PEM,
                                                               serialization.PrivateFormat.PKCS8,
                                                               serialization.NoEncryption()))):
            paths[name] = os.path.join(self.folder, name)
            with open(paths[name], "wb") as f:
                f.write(data)
        wrong = self.start("--certificate", paths["reversed.pem"], "--key", paths["leaf.key"], folder="r")
        self.assertIsNone(wrong.port)
        self.assertEqual(wrong.process.returncode, 2)
        self.assertIn("first certificate", wrong.output)

        started = self.start("--certificate", paths["chain.pem"], "--key", paths["leaf.key"])
        self.assertTrue(started.port, started.output)
        try:
            install = Client(os.path.join(self.folder, "online.cfg"), trust=paths["root.pem"])
            self.assertNotIn("TrustedCertificates", install.config)
            self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
        finally:
            started.stop()


if __name__ == "__main__":
    unittest.main()
