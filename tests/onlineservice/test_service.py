"""The service a group hosts, as a stranger with the public online.cfg, a player and the host meet
it on loopback: who a failure throttles, slow and silent clients, memory, reset links, head-to-head
reports, restarts and certificates. One stand-in serves the cases; the starts of the host's own
command (service.py) use the stand-in's database server as their existing one."""
import os
import shutil
import signal
import ssl
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools",
                     "onlineservice")
sys.path.insert(0, TOOLS)
import app  # noqa: E402
from clients import Client, Holder, Started, StandIn, read_config, scratch  # noqa: E402

SERVICE = None


def setUpModule():
    global SERVICE
    SERVICE = StandIn()


def tearDownModule():
    if SERVICE:
        SERVICE.stop()


def clean():
    for statement in ("DELETE FROM users", "DELETE FROM Service.login_limits", "DELETE FROM Service.sessions",
                      "DELETE FROM Service.resets", "DELETE FROM friends"):
        SERVICE.sql(statement)
    SERVICE.control("/control?fault=none")


def refused(answer, word):
    return answer.startswith("refused\n%s\n" % word)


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
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") for a in answers))
        # The stranger's source had its three, then one each time its growing wait ended.
        self.assertLessEqual(sum(refused(a, "bad_password") for a in answers), 3 + 10)
        self.assertLessEqual(int(SERVICE.sql("SELECT allowed FROM Service.login_limits WHERE kind='p' AND "
                                             "subject='127.0.0.2|u1001'")), 3 + 10)

    def test_a_source_spraying_one_password_over_many_accounts_waits_alone(self):
        answers = []

        def spray(first):
            for i in range(first, first + 5):
                answers.append(SERVICE.login("sprayed%d@x.org" % i, "Summer2024", source="127.0.0.4"))
        threads = [threading.Thread(target=spray, args=(n * 5,)) for n in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # Each took one of the source's tries, checked while tries were left (the failures of tries
        # checked at the same time start the wait together).
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") for a in answers))
        self.assertEqual(SERVICE.sql("SELECT checked FROM Service.login_limits WHERE kind='s' AND "
                                     "subject='127.0.0.4'"), str(app.SOURCE_TRIES))
        self.assertTrue(refused(SERVICE.login("sprayed99@x.org", "Summer2024", source="127.0.0.4"),
                                "too_many_tries"))
        SERVICE.account(1002, "Sam", "sam@x.org", "sam's secret")
        self.assertTrue(refused(SERVICE.login("sam@x.org", "sam's secret", source="127.0.0.4"), "too_many_tries"))
        self.assertTrue(SERVICE.login("sam@x.org", "sam's secret", source="127.0.0.5").startswith("ok\n1002\n"))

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
        self.assertTrue(all(refused(a, "bad_password") or refused(a, "too_many_tries") for a in answers))
        self.assertTrue(refused(SERVICE.login("kai@x.org", "kai's secret", source="127.0.0.6"), "too_many_tries"))
        self.assertTrue(SERVICE.login("kai@x.org", "kai's secret", source="127.0.0.7").startswith("ok\n"))


class SlowClients(unittest.TestCase):
    def setUp(self):
        clean()

    def test_slow_and_silent_connections_keep_no_request_waiting(self):
        """2,100 silent connections, 100 sending their handshake a byte a second and 200 sending a
        body a byte a second: players' statements are each answered within two seconds, their
        logins within two seconds more than a login took before the connections were held (a
        password's check takes what the machine gives it). (Five players here;
        tools/onlineservice/loadtest.py runs twenty with ten times the requests.)"""
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hard < 8192:
            self.skipTest("the machine allows %d open files, too few for 2,400 connections" % hard)
        resource.setrlimit(resource.RLIMIT_NOFILE, (8192, hard))
        players = 5
        for i in range(players):
            SERVICE.account(2000 + i, "Player%d" % i, "p%d@x.org" % i, "pass word %d" % i)
        alone = 0
        for i in range(players):
            alone = max(alone, SERVICE.request("POST", "/login/session.php", urllib.parse.urlencode(
                {"email": "p%d@x.org" % i, "password": "pass word %d" % i}))[2])
        holder = Holder(SERVICE.port, SERVICE.config["AccessToken"], 2100, 100, 200,
                        ["127.0.2.%d" % n for n in range(1, 9)])
        late, failed = [], []
        try:
            def player(i):
                for n in range(11):
                    try:
                        if n == i % 11:
                            form = urllib.parse.urlencode({"email": "p%d@x.org" % i, "password": "pass word %d" % i})
                            _, text, took = SERVICE.request("POST", "/login/session.php", form, timeout=2 + alone)
                            good = text.startswith("ok\n")
                            took -= alone
                        else:
                            text, took = SERVICE.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;", timeout=2)
                            good = text == '1,1,"0",'
                    except OSError as e:
                        kind = "login" if n == i % 11 else "statement"
                        text, took, good = "no answer (%s): %s" % (kind, e), 99, False
                    if took > 2:
                        late.append(took)
                    if not good:
                        failed.append(text[:80])
            threads = [threading.Thread(target=player, args=(i,)) for i in range(players)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        finally:
            opened = holder.close()
        self.assertEqual(failed, [])
        self.assertEqual(late, [])
        self.assertGreaterEqual(opened, 2400)


class Memory(unittest.TestCase):
    def setUp(self):
        clean()

    def test_64_concurrent_logins_and_a_huge_friend_list_stay_under_300_mb(self):
        def logins():
            threads = [threading.Thread(target=SERVICE.login, args=("nobody%d@x.org" % i, "x"),
                                        kwargs={"source": "127.0.1.%d" % (i + 1)}) for i in range(64)]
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
            def read():
                answers.append(SERVICE.statement("SELECT friendid FROM friends WHERE userid=3001 AND marked=0;",
                                                 session, timeout=120)[0])
            threads = [threading.Thread(target=read) for _ in range(67)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        self.assertLess(SERVICE.peak_memory(readers), 300 * 2 ** 20)
        self.assertEqual(len(answers), 67)
        for answer in answers:
            rows = int(answer.split(",")[1])
            self.assertTrue(0 < rows < 400000, answer[:40])
            self.assertLessEqual(len(answer.encode()), app.REPLY_LIMIT + 20)

    def test_an_account_keeps_bounded_sessions_and_friends(self):
        SERVICE.account(3002, "Many", "many@x.org", "password")
        for _ in range(app.SESSIONS_PER_ACCOUNT + 5):
            SERVICE.session(3002)
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM Service.sessions WHERE userid=3002"),
                         str(app.SESSIONS_PER_ACCOUNT))
        SERVICE.sql("INSERT INTO friends (userid, friendid, marked) SELECT 3002, seq, 0 FROM seq_1_to_%d" %
                    (app.FRIENDS_PER_ACCOUNT - 1))
        session = SERVICE.session(3002)
        for friend in (900001, 900002):
            SERVICE.statement("INSERT INTO friends (userid,friendid,marked) VALUES (3002,%d,0) ON DUPLICATE KEY "
                              "UPDATE marked=0;" % friend, session)
        self.assertEqual(SERVICE.sql("SELECT COUNT(*) FROM friends WHERE userid=3002"),
                         str(app.FRIENDS_PER_ACCOUNT))

    def test_the_log_is_rotated(self):
        folder = scratch("pb-log-")
        try:
            log = app.Log(folder + "/service.log", limit=1000, kept=2)
            for i in range(200):
                log.write("refused request %d" % i)
            names = sorted(os.listdir(folder))
            self.assertEqual(names, ["service.log", "service.log.1", "service.log.2"])
            for name in names:
                self.assertLessEqual(os.path.getsize(os.path.join(folder, name)), 1000)
            with open(folder + "/service.log") as f:
                self.assertIn("refused request 199", f.read())
        finally:
            shutil.rmtree(folder)


def reset_link(log, userid):
    at = log.rfind("reset link for account %d asked from" % userid)
    if at < 0:
        return None
    return log[at:log.index("\n", at)].split(": ", 1)[1]


class Resets(unittest.TestCase):
    def setUp(self):
        clean()

    def ask(self, email, host=None, source="127.0.0.1"):
        return SERVICE.request("POST", "/login/resetPassword.php", urllib.parse.urlencode({"email": email}),
                               host=host, source=source)

    def use(self, link, password):
        token = link.split("token=", 1)[1]
        return SERVICE.request("POST", "/login/resetPassword.php", urllib.parse.urlencode(
            {"token": token, "password": password, "password2": password}))[1]

    def test_a_reset_link_is_the_services_own_and_a_reset_ends_sessions_and_other_links(self):
        SERVICE.account(4001, "Rae", "rae@x.org", "old password")
        session = SERVICE.session(4001)
        self.ask("rae@x.org", host="attacker.example")
        older = reset_link(SERVICE.wait_for_log("reset link for account 4001"), 4001)
        self.assertTrue(older.startswith("%s/login/resetPassword.php?token=" % SERVICE.config["ServiceAddress"]),
                        older)
        self.ask("rae@x.org")
        log = SERVICE.wait_for_log(older + "\n")
        deadline = time.monotonic() + 30
        while reset_link(log, 4001) == older and time.monotonic() < deadline:
            log = SERVICE.log()
        newer = reset_link(log, 4001)
        self.assertNotEqual(newer, older)
        self.assertIn("The new password is set", self.use(newer, "a new password"))
        self.assertIn("not valid", self.use(older, "another password"))
        self.assertEqual(SERVICE.statement("SELECT friendid FROM friends WHERE userid=4001 AND marked=0;", session)[0],
                         "error: session required")
        self.assertTrue(SERVICE.login("rae@x.org", "a new password").startswith("ok\n4001\n"))

    def test_the_reset_page_answers_at_once_whether_or_not_the_address_has_an_account(self):
        SERVICE.account(4002, "Ty", "ty@x.org", "password")
        SERVICE.control("/control?fault=slowaccounts")  # making a link takes two seconds
        for email, source in (("ty@x.org", "127.0.3.1"), ("nobody@x.org", "127.0.3.2")):
            status, page, took = self.ask(email, source=source)
            self.assertIn("If an account has this address", page)
            self.assertLess(took, 1.5, email)
        self.assertIsNotNone(reset_link(SERVICE.wait_for_log("reset link for account 4002"), 4002))

    def test_registration_tells_nobody_whether_an_address_has_an_account(self):
        def register(name, email, source="127.0.4.1"):
            return SERVICE.request("POST", "/login/register.php", urllib.parse.urlencode(
                {"name": name, "email": email, "password": "long enough", "password2": "long enough"}),
                source=source)[1]
        made = register("First", "taken@x.org")
        again = register("Second", "taken@x.org")
        self.assertEqual(made.replace("First", ""), again.replace("Second", ""))
        self.assertEqual(SERVICE.sql("SELECT name FROM users WHERE email='taken@x.org'"), "First")
        self.assertIn("That name already has an account", register("First", "other@x.org"))
        threads = [threading.Thread(target=register, args=("Name%d" % i, "n%d@x.org" % i, "127.0.4.2"))
                   for i in range(app.REGISTRATIONS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertIn("Too many accounts", register("Late", "late@x.org", source="127.0.4.2"))
        self.assertIn("is made", register("Other", "other2@x.org", source="127.0.4.3"))


class HeadToHead(unittest.TestCase):
    def setUp(self):
        clean()
        for table in ("SearchQueue", "users", "GameEntries"):
            SERVICE.sql("DELETE FROM HeadToHead_SDM.%s" % table)
        SERVICE.sql("DELETE FROM Service.matches")
        SERVICE.sql("DELETE FROM Service.pair_rewards")
        self.sessions = {}
        for userid, name in ((5001, "Ann"), (5002, "Bob"), (5003, "Cy")):
            SERVICE.account(userid, name, "%s@x.org" % name.lower(), "password")
            self.sessions[userid] = SERVICE.session(userid)

    def h2h(self, userid, statement):
        return SERVICE.statement(statement, self.sessions[userid])[0]

    def match(self, a, b):
        """Both players queue (again), name each other, and get the match's key: the match id."""
        for me, other in ((a, b), (b, a)):
            self.assertEqual(self.h2h(me, "INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,"
                                          "address) "
                                          "VALUES (%d,0,'','0','127.0.0.1:4000') ON DUPLICATE KEY UPDATE userId2=0,"
                                          "packet='',ready='0',address='127.0.0.1:4000';" % me), "0,0,")
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%d WHERE userId=%d" % (b, a))
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=%d WHERE userId=%d" % (a, b))
        status, text, _ = SERVICE.request("GET", "/h2h/match.php?opponent=%d" % b,
                                          headers={"Authorization": "Bearer " + self.sessions[a]})
        self.assertTrue(text.startswith("ok\n"), text)
        return int(text.split("\n")[1], 16)

    def report(self, first, second, first_scores, second_scores):
        """The first player's entry (its score, the other's) and the second's, as the games send them."""
        names = {5001: "Ann", 5002: "Bob", 5003: "Cy"}
        self.h2h(first, "INSERT INTO HeadToHead_SDM.GameEntries (`userId1`, `score1`,`score2`,`scoreTime1`,"
                        "`scoreTime2`,`userName1`,`userName2`) VALUES (%d,%d,%d,NOW(),NOW(),'%s','%s')" % (
                            first, first_scores[0], first_scores[1], names[first], names[second]))
        self.h2h(second, "UPDATE HeadToHead_SDM.GameEntries SET userId2 = '%d', userName2 = '%s', score2 = %d, "
                         "score1 = %d, scoreTime2 = NOW(), status = 'scoreUpdate' WHERE userName1 = '%s'" % (
                             second, names[second], second_scores[0], second_scores[1], names[first]))

    def record(self, userid):
        return SERVICE.sql("SELECT CONCAT_WS('/',rating,wins,losses,numGames,tokens) FROM HeadToHead_SDM.users "
                           "WHERE userid=%d" % userid)

    def test_a_match_is_rated_only_when_both_reports_agree(self):
        self.match(5001, 5002)
        self.report(5001, 5002, (9223372036854775807, 1000), (1000, 500))
        self.assertEqual(self.record(5001), "")
        self.assertIn("the reports disagree", SERVICE.log())
        self.assertEqual(SERVICE.sql("SELECT status FROM HeadToHead_SDM.GameEntries"), "disputed")

        self.match(5001, 5002)
        self.report(5001, 5002, (5000, 3000), (3000, 5000))
        self.h2h(5001, "UPDATE HeadToHead_SDM.users SET tokens = 3000 WHERE userid = 5001")
        self.assertRegex(self.record(5001), r"^10\d\d/1/0/1/3000$")
        self.assertRegex(self.record(5002), r"^9\d\d/0/1/1/0$")  # the loser's stake is taken

    def test_two_accounts_reward_each_other_a_few_times_a_day(self):
        for _ in range(app.PAIR_REWARDS + 3):
            self.match(5001, 5002)
            self.report(5001, 5002, (2, 1), (1, 2))
            self.h2h(5001, "UPDATE HeadToHead_SDM.users SET tokens = %s WHERE userid = 5001" % (
                int(SERVICE.sql("SELECT tokens FROM HeadToHead_SDM.users WHERE userid=5001") or 1000) + 200))
        self.assertEqual(self.record(5001).split("/")[1:], ["3", "0", "3", str(1000 + 3 * 200)])
        SERVICE.advance(86400)
        self.match(5001, 5002)
        self.report(5001, 5002, (2, 1), (1, 2))
        self.assertEqual(self.record(5001).split("/")[1], "4")

    def test_a_report_goes_to_the_players_newest_match_however_close_the_two_were_made(self):
        made = [self.match(5001, 5002), self.match(5001, 5003), self.match(5001, 5002), self.match(5001, 5003)]
        self.assertEqual(len(set(made)), 4)
        self.report(5001, 5003, (7, 6), (6, 7))
        self.assertEqual(SERVICE.sql("SELECT CONCAT_WS('/',userA,userB,rated) FROM Service.matches WHERE "
                                     "matchId=%d" % made[-1]), "5001/5003/1")

    def test_a_queued_players_address_is_read_by_its_matched_opponent_only(self):
        SERVICE.sql("INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,address) VALUES "
                    "(5001,5002,'','0','10.1.1.1:4000'),(5002,0,'','0','10.2.2.2:4000'),"
                    "(5003,5001,'','0','10.3.3.3:4000')")
        # Its own row names the other, whose row does not name it: nothing.
        self.assertEqual(self.h2h(5001, "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=5002;"), "1,0,")
        # The other's row names it, its own row does not name the other: nothing.
        self.assertEqual(self.h2h(5001, "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=5003;"), "1,0,")
        SERVICE.sql("UPDATE HeadToHead_SDM.SearchQueue SET userId2=5003 WHERE userId=5001")
        self.assertEqual(self.h2h(5001, "SELECT address FROM HeadToHead_SDM.SearchQueue WHERE userId=5003;"),
                         '1,1,"10.3.3.3:4000",')

    def test_a_queue_address_is_an_address(self):
        for address, answer in (("1.2.3.4:5", "0,0,"), ("", "0,0,"), ("x', ready='1", "error: statement refused"),
                                ("1.2.3.256:5", "error: statement refused")):
            text = address.replace("'", "\\'")
            self.assertEqual(self.h2h(5001, "INSERT INTO HeadToHead_SDM.SearchQueue (userId,userId2,packet,ready,"
                                            "address) VALUES (5001,0,'','0','%s') ON DUPLICATE KEY UPDATE userId2=0,"
                                            "packet='',ready='0',address='%s';" % (text, text)), answer, address)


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
        for tournament in (9001, 9002, 9999):
            SERVICE.statement("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (%d, "
                              "6001, "
                              "11, 'Tess')" % tournament, session, "/verify/post_tpc_ss.php")
        self.assertEqual(SERVICE.sql("SELECT GROUP_CONCAT(tournamentId) FROM TournamentEntries", "Tournaments"), "9002")
        SERVICE.sql("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES (9001, 6001, 11, "
                    "'Tess')", "Tournaments")
        for tournament in (9001, 9002):
            SERVICE.statement("UPDATE TournamentEntries SET score=999999999999, timeStamp=NOW()  WHERE tournamentId=%d "
                              "AND userId=6001 AND tableId=11 AND score<999999999999;" % tournament, session,
                              "/verify/post_tpc_ss.php")
        self.assertEqual(SERVICE.sql("SELECT GROUP_CONCAT(tournamentId, ':', score ORDER BY tournamentId) FROM "
                                     "TournamentEntries", "Tournaments"), "9001:0,9002:999999999999")

    def test_a_name_cannot_shift_the_login_answers_lines(self):
        SERVICE.account(6002, "Eve\nfb666\rgc", "eve@x.org", "password")
        lines = SERVICE.login("eve@x.org", "password").split("\n")
        self.assertEqual(len(lines), 8, lines)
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
            stopped = open("/proc/%d/stat" % database).read().rsplit(")", 1)[1].split()[0] == "T"
        finally:
            os.kill(database, signal.SIGCONT)
        self.assertTrue(answer.startswith("error: "), answer)
        self.assertTrue(stopped, "the answer came only once the database answered again")


def database_file(folder):
    """The settings of the stand-in's database server as an existing server's (its administrator by
    socket authentication)."""
    path = os.path.join(folder, "database.cfg")
    with open(path, "w") as f:
        os.fchmod(f.fileno(), 0o600)
        import pwd
        f.write("socket=%s/mysql.sock\nuser=%s\n" % (SERVICE.dir, pwd.getpwuid(os.getuid()).pw_name))
    return path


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

    def test_it_goes_on_when_the_shell_that_started_it_ends(self):
        command = "%s/service.py --dir %s/s --config %s/online.cfg --database %s >%s/out 2>&1 & echo $!" % (
            TOOLS, self.folder, self.folder, database_file(self.folder), self.folder)
        pid = int(subprocess.run(["sh", "-c", command], stdout=subprocess.PIPE, check=True).stdout)
        try:
            deadline = time.monotonic() + 120
            while "ready" not in open(self.folder + "/out").read() and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(1)
            install = Client(os.path.join(self.folder, "online.cfg"))
            self.assertEqual(install.statement("SELECT count(*) FROM sdm_Stourvale_all_fwd;")[0], '1,1,"0",')
        finally:
            os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 60
            while os.path.exists("/proc/%d" % pid) and time.monotonic() < deadline:
                time.sleep(0.1)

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
