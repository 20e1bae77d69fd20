"""The online service's databases: their schema (made or upgraded at every start), the private
MariaDB server of the tests and of playing by hand, or an existing MariaDB server named in a
settings file of mode 0600.

The settings file of an existing server holds "name=value" lines:
  host=db.example.org       (or socket=/run/mysqld/mysqld.sock)
  port=3306
  user=pinball              the user that makes and upgrades the schema and, where it may, the
  password=...              service's two users of least privilege and their grants
  game_user=... game_password=...          optional: the user of the game's statements
  accounts_user=... accounts_password=...  optional: the user of logins and sessions
Without the optional pairs the service makes the two users itself ("silverdrome_game" and
"silverdrome_accounts", for the host the server sees it come from) with passwords it keeps in its
own settings; with them it uses them as they are (an administrator made them with grants()).
"""
import ctypes
import os
import pwd
import random
import secrets
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time

import pymysql

SCHEMA_VERSION = 5
# The most a statement of the game's or the accounts' user may take: the database stops it then
# (max_statement_time, which ends a wait for a lock too), and the service gives up on a server that
# has not answered a little later.
DATABASE_SECONDS = 5
# Where a start by cron or a service manager, whose PATH may lack the system's folders, finds the
# database's and the web server's programs.
SYSTEM_FOLDERS = ("/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin")

GROUP_KEYS = (
    "HOF Challenge_S1_Williams Challenge_S1_Bally Challenge_S1_Halvard_Gottlieb Challenge_S1_All "
    "Challenge_S2_Williams Challenge_S2_Gottlieb Challenge_S2_Bally_Halvard Challenge_S2_All "
    "Challenge_S3_Williams Challenge_S3_Bally_Halvard Challenge_S3_All Challenge_S4_Williams_Sega "
    "Challenge_S4_Bally_Data_East Challenge_S4_All Challenge_S5_Williams Challenge_S5_Bally_Sega "
    "Challenge_S5_Gottlieb Challenge_S5_All Challenge_S6_Williams_Bally Challenge_S6_Gottlieb "
    "Challenge_S6_All Stourvale Hollistrand Mirendal Wethercote Palsenor Umberlyn Felmarch Trevanick "
    "Fenwarrick Varnhollow Ustavel NHB Wendlebury Gilmorrow SRH Zephrymoor Marlowgate Ferrowick "
    "Zennorvale Pemberlow Draxholt Zalemburg Kestrabel Grisselby Lindqvor Galdrun Easthollow Millbrecken "
    "Dunmarrow Morvane Rothwyn Dapplemere Lumbreck Embervick Vantelmoor Ulverwick Ivorstane Yarrowind "
    "Brackenfold Plimvarr Mondrasse Jorvanel Threnby Corvallen Colvenhurst Kilnavar Rilmoore Thistlegate "
    "Jasperholm Tessmoor Ilvesmark Cresswater Belvardine Qualmbury Quillmere Velmour%s Arkenfell Oskadale "
    "Kingsvarrow Inglevarre Jesmondale%s Larkspindle Yellowmere Owlsmere Ysolvane Quarrendon%s Pellaquin "
    "Abermoss Marrowdeep Glimmerholt Salvington Ashvenna Norrvasset Samvrey Strevenna Gravenholt Orrisford "
    "Brisvane Westeray Wynholm Penhallow Estrovel Halvercross Drosselmay Jadevarn Cadwellin Heskarra "
    "Rossendrel Fallowmere Ormsdale Abbotsreach Heatherwick Hobbrenna Ironvale Vorlisse Nettlevane "
    "Grantholme Foxendale Lambrecourt Kelvarn").split()
VARIANTS = {"Velmour%s": "_Gold", "Jesmondale%s": "_Assault", "Quarrendon%s": "Super"}
DATABASE_NAMES = ("leaderboards", "TournamentsDebug", "Tournaments_PSN", "Tournaments", "ZideTest", "LMCloud",
                  "VESK_Tournaments", "HeadToHead_SDM", "Service")
TEXT = " ENGINE=Aria DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"
# The service's own counts, sessions and matches: rows locked one at a time, each statement atomic.
ROWS = " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"


# The database's answers that a statement lost a deadlock (the transaction was undone) or waited too
# long for a lock (the statement was undone; 1467 for the lock of a table's next AUTO_INCREMENT
# value): the work is run again, a few times.
RETRIED_ERRORS = (1213, 1205, 1467)
TRIES = 6


def retriable(error):
    return isinstance(error, pymysql.MySQLError) and bool(error.args) and error.args[0] in RETRIED_ERRORS


def retried(work):
    """The result of work(), run again after a short pause of a random length when the database
    undid it for a deadlock or a lock it waited too long for."""
    for attempt in range(TRIES):
        try:
            return work()
        except pymysql.MySQLError as e:
            if not retriable(e) or attempt == TRIES - 1:
                raise
            time.sleep(random.uniform(0.002, 0.02) * (attempt + 1))
    return None


def write_private(path, data, mode=0o600):
    """Writes a file under a fresh name no one else can have made (no link is followed), synced,
    and renames it into place."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, partial = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            os.fchmod(f.fileno(), mode)
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(partial, path)
    except BaseException:
        try:
            os.unlink(partial)
        except OSError:
            pass
        raise


def program(name):
    """The path of one of the programs the service runs, found on PATH or in the system's folders;
    RuntimeError when it is in neither."""
    found = shutil.which(name) or shutil.which(name, path=os.pathsep.join(SYSTEM_FOLDERS))
    if not found:
        raise RuntimeError("%s is not installed (scripts/setup.sh --host installs it)" % name)
    return found


def die_with_parent():
    """Run in a child before it starts: the child gets SIGTERM when the service's command ends,
    however it ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, 15)  # PR_SET_PDEATHSIG, SIGTERM


def board_tables():
    names = []
    for key in GROUP_KEYS:
        forms = [key % "", key % VARIANTS[key]] if key in VARIANTS else [key]
        for form in forms:
            for span in ("_all", "_week", "_month"):
                names.append("sdm_%s%s_fwd" % (form, span))
    return names


def schema():
    """The tables of the current version, each made only when missing."""
    board = ("CREATE TABLE IF NOT EXISTS %s (userid BIGINT PRIMARY KEY, hiscore BIGINT NOT NULL DEFAULT 0, "
             "time DATETIME, platform VARCHAR(8), rank INT)" + TEXT)
    for db in DATABASE_NAMES:
        yield "CREATE DATABASE IF NOT EXISTS %s CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci" % db
    yield ("CREATE TABLE IF NOT EXISTS leaderboards.users (userid BIGINT PRIMARY KEY, name VARCHAR(64), "
           "email VARCHAR(255), code VARCHAR(255), fbid VARCHAR(64), gcid VARCHAR(64), token VARCHAR(64), "
           "user_state VARCHAR(8) DEFAULT '1', login_tries INT NOT NULL DEFAULT 0, steamID BIGINT DEFAULT 0, "
           "tournamentTier INT DEFAULT 0, UNIQUE KEY name (name), UNIQUE KEY email (email))" + TEXT)
    yield "CREATE TABLE IF NOT EXISTS leaderboards.users_other (userid BIGINT PRIMARY KEY, name VARCHAR(64))" + TEXT
    yield ("CREATE TABLE IF NOT EXISTS leaderboards.messages (id INT, message TEXT, platform VARCHAR(16), "
           "language INT)" + TEXT)
    for name in board_tables():
        yield board % ("leaderboards." + name)
    yield ("CREATE TABLE IF NOT EXISTS Tournaments.Tournament (id INT PRIMARY KEY AUTO_INCREMENT, tournamentType "
           "INT DEFAULT 0, timeStart DATETIME, timeEnd DATETIME, startingRetries INT DEFAULT 0, userCount BIGINT "
           "DEFAULT 0, tablesInTournament VARCHAR(512) DEFAULT '', active INT DEFAULT 1, versionNumber INT "
           "DEFAULT 7, tournamentTier INT DEFAULT 0, gameType INT DEFAULT 0, gameLimit INT DEFAULT 0)" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS Tournaments.TournamentEntries (tournamentId BIGINT, userId BIGINT, tableId "
           "INT, userName VARCHAR(64), score BIGINT NOT NULL DEFAULT 0, timeStamp DATETIME, "
           "PRIMARY KEY (tournamentId, userId, tableId))" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS Tournaments.TournamentInvites (tournamentId BIGINT, email VARCHAR(255))"
           + TEXT)
    for name in ("TournamentOverallStandings", "TournamentOverallStandingsHistory"):
        yield ("CREATE TABLE IF NOT EXISTS Tournaments.%s (id INT PRIMARY KEY AUTO_INCREMENT, tournamentId BIGINT, "
               "userId BIGINT, userName VARCHAR(64), totalPoints DOUBLE DEFAULT 0, rank INT)" % name + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS Tournaments.TournamentAllTimeStandings (id INT PRIMARY KEY AUTO_INCREMENT, "
           "userId BIGINT, userName VARCHAR(64), totalPoints DOUBLE DEFAULT 0)" + TEXT)
    yield ("CREATE OR REPLACE VIEW Tournaments.TournamentEntriesDisplay AS SELECT e.tournamentId, e.userId, "
           "e.tableId, e.userName, e.score, 1 + (SELECT COUNT(*) FROM Tournaments.TournamentEntries o WHERE "
           "o.tournamentId = e.tournamentId AND o.tableId = e.tableId AND o.score > e.score) AS rank "
           "FROM Tournaments.TournamentEntries e")
    yield "CREATE OR REPLACE VIEW Tournaments.messages AS SELECT * FROM leaderboards.messages"
    yield ("CREATE TABLE IF NOT EXISTS VESK_Tournaments.Tournament (id INT PRIMARY KEY AUTO_INCREMENT, "
           "tournamentTitle VARCHAR(128) DEFAULT '', tablesInTournament VARCHAR(512) DEFAULT '', timeStart "
           "DATETIME, timeEnd DATETIME, gameLimit INT DEFAULT 0, active VARCHAR(4) DEFAULT '1')" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS HeadToHead_SDM.SearchQueue (userId BIGINT PRIMARY KEY, userId2 BIGINT "
           "DEFAULT 0, packet VARCHAR(1024) DEFAULT '', ready VARCHAR(4) DEFAULT '0', address VARCHAR(64) "
           "DEFAULT '')" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS HeadToHead_SDM.SessionActivity (userId BIGINT PRIMARY KEY, friendRequest "
           "BIGINT DEFAULT 0, friendMode INT DEFAULT 0)" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS HeadToHead_SDM.users (userid BIGINT PRIMARY KEY, rating INT DEFAULT 1000, "
           "wins INT DEFAULT 0, losses INT DEFAULT 0, numGames INT DEFAULT 0, tokens INT DEFAULT 1000, "
           "first8Opponents VARCHAR(255) DEFAULT '')" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS HeadToHead_SDM.GameEntries (id INT PRIMARY KEY AUTO_INCREMENT, userId1 "
           "BIGINT, score1 BIGINT, score2 BIGINT, scoreTime1 DATETIME, scoreTime2 DATETIME, userName1 "
           "VARCHAR(65), userName2 VARCHAR(65), userId2 BIGINT, status VARCHAR(32), matchId BIGINT, "
           "UNIQUE KEY matchId (matchId))" + TEXT)
    yield ("CREATE TABLE IF NOT EXISTS leaderboards.friends (userid BIGINT, friendid BIGINT, marked INT DEFAULT 0, "
           "PRIMARY KEY (userid, friendid))" + TEXT)
    # The service's own: sessions (a token kept only as its SHA-256 digest), the login limits,
    # the one-time reset links, the head-to-head matches it made.
    yield ("CREATE TABLE IF NOT EXISTS Service.sessions (tokenHash CHAR(64) PRIMARY KEY, userid BIGINT NOT NULL, "
           "expires DATETIME NOT NULL, n BIGINT NOT NULL AUTO_INCREMENT, UNIQUE KEY n (n), KEY userid (userid))"
           + ROWS)
    yield ("CREATE TABLE IF NOT EXISTS Service.login_limits (kind CHAR(1) NOT NULL, subject VARCHAR(255) NOT NULL, "
           "checked INT NOT NULL DEFAULT 0, allowed INT NOT NULL, waitUntil BIGINT NOT NULL DEFAULT 0, "
           "lastFailure BIGINT NOT NULL DEFAULT 0, touched BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (kind, subject))" + ROWS)
    yield ("CREATE TABLE IF NOT EXISTS Service.resets (tokenHash CHAR(64) PRIMARY KEY, userid BIGINT NOT NULL, "
           "expires DATETIME NOT NULL, n BIGINT NOT NULL AUTO_INCREMENT, UNIQUE KEY n (n), KEY userid (userid))"
           + ROWS)
    # A match: the table each player plays (tableA, tableB) and the stake fixed once both have
    # asked for the match's key; each player's report of its own score (scoreA, scoreB) and of the
    # other's (seenA is what A saw of B, seenB what B saw of A); rated 0 while a report is missing,
    # 1 rated and rewarded from the own scores, 3 changing no record (a day's rewards are spent or
    # an account is too new); 2, written by older versions only, was a dispute. seq orders a
    # player's matches however close together they were made. (tokensA and tokensB are no longer written: the stake is the service's.)
    yield ("CREATE TABLE IF NOT EXISTS Service.matches (matchId BIGINT PRIMARY KEY, seq BIGINT NOT NULL "
           "AUTO_INCREMENT, userA BIGINT NOT NULL, userB BIGINT NOT NULL, matchKey CHAR(64) NOT NULL, made DATETIME "
           "NOT NULL, openPair VARCHAR(48), tableA INT, tableB INT, stake INT, scoreA BIGINT, scoreB BIGINT, seenA "
           "BIGINT, seenB BIGINT, rated INT NOT NULL DEFAULT 0, tokensA INT, tokensB INT, paid INT NOT NULL DEFAULT "
           "0, UNIQUE KEY openPair (openPair), UNIQUE KEY seq (seq), KEY userA (userA), KEY userB (userB))" + ROWS)
    # The rewarded matches of two accounts on a day, and of one account, counted in one statement
    # each.
    yield ("CREATE TABLE IF NOT EXISTS Service.pair_rewards (pair VARCHAR(48) NOT NULL, day DATE NOT NULL, "
           "rewards INT NOT NULL DEFAULT 0, PRIMARY KEY (pair, day))" + ROWS)
    yield ("CREATE TABLE IF NOT EXISTS Service.account_rewards (userid BIGINT NOT NULL, day DATE NOT NULL, "
           "rewards INT NOT NULL DEFAULT 0, PRIMARY KEY (userid, day))" + ROWS)
    # When an account was made (in the seconds the service's limits count in); an account without
    # a row is older than the table.
    yield "CREATE TABLE IF NOT EXISTS Service.accounts (userid BIGINT PRIMARY KEY, made BIGINT NOT NULL)" + ROWS
    # Registrations waiting for their address to be proven: the account is made when the link the
    # host passed on is followed with the registration's password.
    yield ("CREATE TABLE IF NOT EXISTS Service.registrations (tokenHash CHAR(64) PRIMARY KEY, name VARCHAR(64) NOT "
           "NULL, email VARCHAR(255) NOT NULL, code VARCHAR(255) NOT NULL, expires DATETIME NOT NULL, n BIGINT NOT "
           "NULL AUTO_INCREMENT, UNIQUE KEY n (n), KEY email (email))" + ROWS)
    # The refusals of a source not yet written to the log: the first of an interval is written,
    # the others are counted and written as one line once the interval has passed.
    yield ("CREATE TABLE IF NOT EXISTS Service.refusals (source VARCHAR(80) NOT NULL, kind VARCHAR(80) NOT NULL, "
           "since BIGINT NOT NULL, refused INT NOT NULL DEFAULT 0, PRIMARY KEY (source, kind), KEY since (since))"
           + ROWS)
    # The work a source or an account had of the service lately, in seconds, as it stood at stamp
    # (it wears off at the rate of a source's or an account's share), and when a request of it was
    # last answered with the work it asked for (honest). In memory: it is lost, and need not be
    # kept, when the server stops.
    yield ("CREATE TABLE IF NOT EXISTS Service.budgets (subject VARCHAR(80) NOT NULL PRIMARY KEY, used DOUBLE NOT "
           "NULL, stamp DOUBLE NOT NULL, honest DOUBLE NOT NULL DEFAULT 0) ENGINE=MEMORY DEFAULT CHARSET=ascii "
           "MAX_ROWS=200000")
    # The installs that have logged in to an account with its password (a device token, kept as its
    # SHA-256 digest, one row for each account it logged in to): their logins are not held back by
    # the failures others make, and their own wrong passwords are counted here (in the seconds the
    # service's limits count in).
    yield ("CREATE TABLE IF NOT EXISTS Service.devices (tokenHash CHAR(64) NOT NULL, userid BIGINT NOT NULL, expires "
           "BIGINT NOT NULL, failures INT NOT NULL DEFAULT 0, n BIGINT NOT NULL AUTO_INCREMENT, PRIMARY KEY "
           "(tokenHash, userid), UNIQUE KEY n (n), KEY userid (userid))" + ROWS)
    yield "CREATE TABLE IF NOT EXISTS Service.schema_version (version INT NOT NULL)" + ROWS


def upgrades(cur):
    """Brings the tables of an older version to the current one (the tables' data kept)."""
    cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='Service' AND "
                "table_name='schema_version'")
    version = 0
    if cur.fetchone()[0]:
        cur.execute("SELECT MAX(version) FROM Service.schema_version")
        version = cur.fetchone()[0] or 0
    cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='leaderboards' AND "
                "table_name='users'")
    if not cur.fetchone()[0]:
        return None  # nothing yet: the schema is made as it stands
    if version >= SCHEMA_VERSION:
        return version
    if version < 2:
        upgrade_to_2(cur)
    cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='Service' AND "
                "table_name='matches'")
    if cur.fetchone()[0]:
        # Version 3: a player's matches in the order they were made, both views of a match's scores.
        cur.execute("ALTER TABLE Service.matches ADD COLUMN IF NOT EXISTS seq BIGINT NOT NULL AUTO_INCREMENT, "
                    "ADD UNIQUE KEY IF NOT EXISTS seq (seq), ADD COLUMN IF NOT EXISTS seenA BIGINT, "
                    "ADD COLUMN IF NOT EXISTS seenB BIGINT")
        # Version 4: the tables of the two players and the stake fixed from them; a match made
        # before has none and pays nothing.
        cur.execute("ALTER TABLE Service.matches ADD COLUMN IF NOT EXISTS tableA INT, ADD COLUMN IF NOT EXISTS "
                    "tableB INT, ADD COLUMN IF NOT EXISTS stake INT")
        if version < 4:
            cur.execute("UPDATE Service.matches SET stake=0 WHERE stake IS NULL")
    cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='Service' AND "
                "table_name='budgets'")
    if cur.fetchone()[0]:
        # Version 5: when a subject's request was last answered with its work.
        cur.execute("ALTER TABLE Service.budgets ADD COLUMN IF NOT EXISTS honest DOUBLE NOT NULL DEFAULT 0")
    for table in ("sessions", "resets"):
        cur.execute("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='Service' AND "
                    "table_name=%s", (table,))
        if cur.fetchone()[0]:
            # Version 3: an account's newest sessions and links are kept, in the order they were made.
            cur.execute("ALTER TABLE Service.%s ADD KEY IF NOT EXISTS userid (userid), ADD COLUMN IF NOT EXISTS n "
                        "BIGINT NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY IF NOT EXISTS n (n)" % table)
    return version


def upgrade_to_2(cur):
    # Version 1 (text tables, login tries as text, no unique names): names and e-mails must be
    # unique before the keys are added; the start stops and says which are not.
    cur.execute("SELECT name FROM leaderboards.users WHERE name IS NOT NULL GROUP BY name HAVING COUNT(*) > 1 "
                "UNION SELECT email FROM leaderboards.users WHERE email IS NOT NULL GROUP BY email HAVING "
                "COUNT(*) > 1")
    twice = [row[0] for row in cur.fetchall()]
    if twice:
        raise RuntimeError("accounts share a name or an e-mail address (%s): give each its own before the "
                           "upgrade" % ", ".join(repr(t) for t in twice[:20]))
    cur.execute("SELECT table_schema, table_name FROM information_schema.tables WHERE table_type='BASE TABLE' "
                "AND table_schema IN (%s)" % ",".join("'%s'" % d for d in DATABASE_NAMES))
    for db, table in cur.fetchall():
        cur.execute("ALTER TABLE `%s`.`%s` CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
                    % (db, table))
    for db in DATABASE_NAMES:
        cur.execute("ALTER DATABASE %s CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci" % db)
    cur.execute("UPDATE leaderboards.users SET login_tries='0' WHERE login_tries IS NULL OR login_tries NOT "
                "REGEXP '^[0-9]{1,9}$'")
    cur.execute("ALTER TABLE leaderboards.users MODIFY login_tries INT NOT NULL DEFAULT 0, "
                "ADD UNIQUE KEY IF NOT EXISTS name (name), ADD UNIQUE KEY IF NOT EXISTS email (email)")
    cur.execute("ALTER TABLE HeadToHead_SDM.GameEntries ADD COLUMN IF NOT EXISTS matchId BIGINT, "
                "ADD UNIQUE KEY IF NOT EXISTS matchId (matchId)")


def make_schema(conn):
    with conn.cursor() as cur:
        before = upgrades(cur)
        for statement in schema():
            cur.execute(statement)
        cur.execute("DELETE FROM Service.schema_version")
        cur.execute("INSERT INTO Service.schema_version VALUES (%s)", (SCHEMA_VERSION,))
    return before


def grants(boards, game="'game'@'localhost'", accounts="'accounts'@'localhost'"):
    """What the two database users of the service may do: the game's user runs the game's statements
    and the head-to-head results, the accounts' user checks passwords and keeps sessions and limits
    (each named as 'user'@'host', quoted)."""
    def on(table, rights, user=game):
        return "GRANT %s ON %s TO %s" % (rights, table, user)
    for name in boards:
        yield on("leaderboards.`%s`" % name, "SELECT, INSERT, UPDATE")
    yield on("leaderboards.users", "SELECT (userid, name, email, steamID, tournamentTier), UPDATE (tournamentTier)")
    yield on("leaderboards.messages", "SELECT")
    yield on("leaderboards.friends", "SELECT, INSERT, UPDATE, DELETE")
    for table in ("Tournament", "TournamentInvites", "TournamentOverallStandings",
                  "TournamentOverallStandingsHistory", "TournamentAllTimeStandings", "TournamentEntriesDisplay",
                  "messages"):
        yield on("Tournaments." + table, "SELECT")
    yield on("Tournaments.TournamentEntries", "SELECT, INSERT, UPDATE")
    yield on("VESK_Tournaments.Tournament", "SELECT")
    yield on("HeadToHead_SDM.SearchQueue", "SELECT, INSERT, UPDATE, DELETE")
    yield on("HeadToHead_SDM.SessionActivity", "SELECT, INSERT, UPDATE")
    yield on("HeadToHead_SDM.users", "SELECT, INSERT, UPDATE")
    yield on("HeadToHead_SDM.GameEntries", "SELECT, INSERT, UPDATE")
    yield on("Service.matches", "SELECT, INSERT, UPDATE")
    yield on("Service.pair_rewards", "SELECT, INSERT, UPDATE, DELETE")
    yield on("Service.account_rewards", "SELECT, INSERT, UPDATE, DELETE")
    yield on("Service.accounts", "SELECT")
    yield on("leaderboards.users", "SELECT, INSERT, UPDATE", accounts)
    yield on("leaderboards.users_other", "SELECT", accounts)
    yield on("Service.sessions", "SELECT, INSERT, DELETE", accounts)
    yield on("Service.devices", "SELECT, INSERT, UPDATE, DELETE", accounts)
    yield on("Service.login_limits", "SELECT, INSERT, UPDATE, DELETE", accounts)
    yield on("Service.resets", "SELECT, INSERT, DELETE", accounts)
    yield on("Service.registrations", "SELECT, INSERT, DELETE", accounts)
    yield on("Service.accounts", "SELECT, INSERT", accounts)
    yield on("Service.refusals", "SELECT, INSERT, UPDATE, DELETE", accounts)
    yield on("Service.budgets", "SELECT, INSERT, UPDATE, DELETE", accounts)


def make_users(cur, names, host, kept):
    """Makes (or keeps) the two users of least privilege and grants them what they need: their
    settings, with the passwords of kept (the service's settings) where it has them."""
    roles = {}
    quoted = {}
    for role, name in names.items():
        password = (kept.get(role) or {}).get("password") or secrets.token_urlsafe(24)
        cur.execute("CREATE USER IF NOT EXISTS %s@%s IDENTIFIED BY %s", (name, host, password))
        cur.execute("ALTER USER %s@%s IDENTIFIED BY %s", (name, host, password))
        roles[role] = {"user": name, "password": password}
        quoted[role] = "'%s'@'%s'" % (name.replace("'", "''"), host.replace("'", "''"))
    for statement in grants(board_tables(), quoted["game"], quoted["accounts"]):
        cur.execute(statement)
    return roles


def read_settings_file(path):
    """The settings of an existing server; refused unless the file is the caller's, mode 0600."""
    st = os.stat(path)
    if not stat.S_ISREG(st.st_mode) or st.st_uid != os.getuid() or st.st_mode & 0o077:
        raise RuntimeError("%s must be a file of yours that only you can read (mode 0600)" % path)
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#") and "=" in line:
                name, value = line.split("=", 1)
                values[name.strip()] = value.strip()
    if not values.get("user") or not (values.get("host") or values.get("socket")):
        raise RuntimeError("%s needs user= and host= (or socket=)" % path)
    return values


class TimedConnection(pymysql.connections.Connection):
    """A connection that adds the database's work for it to the work of the thread that uses it
    (database_seconds()): the processor time of the server's thread that serves the connection,
    where the server runs on this machine, serves each connection on a thread of its own and lets
    its threads be read (a connection by socket); otherwise the time the thread waits for and reads
    the server's answers, which a busy machine makes longer than the work."""

    clock = None  # the path of the server thread's processor time, when it can be read

    def connect(self, sock=None):
        self.clock = None
        super().connect(sock)
        if not self.unix_socket:
            return
        try:
            pid = struct.unpack("3i", self._sock.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                                            struct.calcsize("3i")))[0]
            with self.cursor() as cur:
                cur.execute("SELECT TID, @@thread_handling FROM information_schema.PROCESSLIST WHERE ID = "
                            "CONNECTION_ID()")
                row = cur.fetchone()
            if pid > 0 and row and row[0] and row[1] == "one-thread-per-connection":
                path = "/proc/%d/task/%d/schedstat" % (pid, row[0])
                if server_time(path) is not None:
                    self.clock = path
        except (OSError, pymysql.MySQLError, struct.error):
            self.clock = None

    def _execute_command(self, command, sql):
        if self.clock and self not in open_connections():
            # The server's work for this thread counts from here.
            open_connections()[self] = server_time(self.clock) or 0.0
        return super()._execute_command(command, sql)

    def _read_packet(self, *args, **kwargs):
        if self.clock:
            return super()._read_packet(*args, **kwargs)
        start = time.monotonic()
        try:
            return super()._read_packet(*args, **kwargs)
        finally:
            SPENT.seconds = getattr(SPENT, "seconds", 0.0) + time.monotonic() - start

    def settle(self):
        """Adds the server's work for this connection so far to the calling thread's, which uses
        the connection no longer (it goes back to the idle ones, or is closed)."""
        since = open_connections().pop(self, None)
        if since is not None:
            SPENT.seconds = getattr(SPENT, "seconds", 0.0) + max(0.0, (server_time(self.clock) or since) - since)

    def close(self):
        self.settle()
        super().close()


SPENT = threading.local()


def open_connections():
    """{connection: the server's processor time when the calling thread began to use it}."""
    return SPENT.__dict__.setdefault("open", {})


def server_time(path):
    """The processor time, in seconds, of a thread of the database's server (its schedstat), or
    None when it cannot be read (the thread has ended)."""
    try:
        fd = os.open(path, os.O_RDONLY)
        try:
            return int(os.read(fd, 128).split()[0]) / 1e9
        finally:
            os.close(fd)
    except (OSError, ValueError, IndexError):
        return None


def database_seconds():
    """The database's work for the calling thread so far, in seconds (see TimedConnection)."""
    spent = getattr(SPENT, "seconds", 0.0)
    for conn, since in open_connections().items():
        now = server_time(conn.clock)
        if now is not None:
            spent += max(0.0, now - since)
    return spent


class Connector:
    """Opens connections for a role ('owner', 'game', 'accounts') from plain settings, so the
    web application's processes can open them as the starting command does. A thread keeps the
    connections it uses (kept()) until it gives them back (release(): before a request waits for
    its turn, and when it is answered) to the process's few idle ones (POOLED of each kind), which
    the next thread takes up: a process holds about as many connections as it has requests at work,
    not one for each of its threads. A connection is checked before a use that follows a pause.
    The game's and the accounts' users run each statement for DATABASE_SECONDS at most, waits for
    locks included."""

    POOLED = 4

    def __init__(self, settings):
        self.settings = settings
        self.local = threading.local()
        self.lock = threading.Lock()
        self.idle = {}

    def kept(self, role, database=None):
        conns = self.local.__dict__.setdefault("conns", {})
        conn, used = conns.get((role, database), (None, 0.0))
        if conn is None:
            with self.lock:
                idle = self.idle.get((role, database))
                if idle:
                    conn, used = idle.pop()
        if conn is not None and time.monotonic() - used > 1.0:
            try:
                conn.ping(reconnect=False)
            except pymysql.MySQLError as e:
                self.drop(role, database)
                if "timed out" in str(e):
                    raise  # a server that does not answer: the request fails now, not after a new try
                conn = None
        if conn is None:
            conn = self.connect(role, database)
        conns[(role, database)] = (conn, time.monotonic())
        return conn

    def release(self):
        """Gives the calling thread's connections back to the process's idle ones (closing those
        past POOLED of a kind)."""
        conns = self.local.__dict__.setdefault("conns", {})
        for conn, _ in conns.values():
            conn.settle()
        extra = []
        with self.lock:
            for key, kept in conns.items():
                idle = self.idle.setdefault(key, [])
                (idle if len(idle) < self.POOLED else extra).append(kept)
        conns.clear()
        for conn, _ in extra:
            try:
                conn.close()
            except pymysql.MySQLError:
                pass

    def drop(self, role, database=None):
        """Closes a kept connection (after a failure, or with rows left unread)."""
        conn, _ = self.local.__dict__.setdefault("conns", {}).pop((role, database), (None, 0.0))
        if conn is not None:
            try:
                conn.close()
            except pymysql.MySQLError:
                pass

    def connect(self, role, database=None):
        s = self.settings[role]
        args = dict(user=s["user"], database=database, autocommit=True, charset="utf8mb4", connect_timeout=5)
        if role != "owner":
            # The server stops a statement after DATABASE_SECONDS; one that stops answering fails the
            # request a few seconds later (the owner's upgrades at the start may take longer).
            args.update(read_timeout=DATABASE_SECONDS + 3, write_timeout=DATABASE_SECONDS + 3,
                        init_command="SET SESSION max_statement_time=%d, lock_wait_timeout=%d, "
                                     "innodb_lock_wait_timeout=%d" % ((DATABASE_SECONDS,) * 3))
        if s.get("password"):
            args["password"] = s["password"]
        if s.get("socket"):
            args["unix_socket"] = s["socket"]
        else:
            args["host"] = s["host"]
            args["port"] = int(s.get("port") or 3306)
        return TimedConnection(**args)


class PrivateServer:
    """A MariaDB server of the service's own: a data folder inside the service's folder, a socket
    there, no network port; its owner's account logs in by socket authentication."""

    def __init__(self, folder):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.socket = os.path.join(folder, "mysql.sock")
        self.process = None
        self.owner = pwd.getpwuid(os.getuid()).pw_name

    def start(self):
        # Without a binary log, new AUTO_INCREMENT values need no lock of the whole table (mode 2).
        options = ["--no-defaults", "--innodb-buffer-pool-size=8M", "--innodb-log-file-size=4M",
                   "--innodb-autoinc-lock-mode=2"]
        user = ["--user=root"] if os.getuid() == 0 else []
        if not os.path.isdir(self.data):
            self.install(options, user)
        log = open(os.path.join(self.folder, "mariadb.log"), "ab")
        self.process = subprocess.Popen(
            [program("mariadbd")] + options + ["--datadir=" + self.data, "--socket=" + self.socket, "--skip-networking",
                                      "--pid-file=" + os.path.join(self.folder, "mariadb.pid"),
                                      "--skip-log-bin", "--performance-schema=OFF", "--max-connections=800",
                                      "--character-set-server=utf8mb4",
                                      "--collation-server=utf8mb4_unicode_ci"] + user,
            stdout=log, stderr=log, preexec_fn=die_with_parent)
        owner = {"user": self.owner, "socket": self.socket}
        for _ in range(600):
            try:
                Connector({"owner": owner}).connect("owner").close()
                break
            except pymysql.err.OperationalError as e:
                if e.args and e.args[0] in (1045, 1698):
                    raise RuntimeError("the private database in %s does not let %s in by socket authentication (its "
                                       "set-up named another account): move %s away to set it up again" %
                                       (self.data, self.owner, self.data))
                if self.process.poll() is not None:
                    raise RuntimeError("mariadbd ended; see " + os.path.join(self.folder, "mariadb.log"))
                time.sleep(0.05)
        else:
            raise RuntimeError("mariadbd did not answer")
        return owner

    def install(self, options, user):
        # The data folder's first set-up; on a loaded machine it has failed once in a while, so a
        # failed set-up is tried once more from an empty folder, and its output goes to stderr.
        # The account that logs in by socket authentication is named here: left to itself the
        # set-up names the one in $USER, which a start by cron or a service manager may not have
        # (or have as another's).
        command = ([program("mariadb-install-db")] + options[:1] + ["--datadir=" + self.data] + user +
                   ["--auth-root-authentication-method=socket", "--auth-root-socket-user=" + self.owner,
                    "--skip-test-db"] + options[1:])
        for attempt in (1, 2):
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if done.returncode == 0:
                return
            output = done.stdout.decode("utf-8", "replace").strip().splitlines()
            sys.stderr.write("service: mariadb-install-db failed (try %d of 2, exit %d):\n%s\n" %
                             (attempt, done.returncode, "\n".join(output[-20:])))
            shutil.rmtree(self.data, ignore_errors=True)
        raise RuntimeError("mariadb-install-db failed twice")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()


def prepare_private(owner, kept):
    """The schema on the private server, and its two users (their passwords held only in the
    service's settings file, mode 0600): the settings of the three roles."""
    conn = Connector({"owner": owner}).connect("owner")
    try:
        make_schema(conn)
        with conn.cursor() as cur:
            roles = make_users(cur, {"game": "game", "accounts": "accounts"}, "localhost", kept)
    finally:
        conn.close()
    for role in roles.values():
        role["socket"] = owner["socket"]
    roles["owner"] = owner
    return roles


def prepare_existing(path, kept):
    """The schema on an existing server named by a settings file, and the service's users of least
    privilege (made here unless the file names them): the settings of the three roles."""
    values = read_settings_file(path)
    base = {k: values[k] for k in ("host", "port", "socket") if values.get(k)}
    roles = {"owner": dict(base, user=values["user"], password=values.get("password", ""))}
    given = [role for role in ("game", "accounts") if values.get(role + "_user")]
    for role in given:
        roles[role] = dict(base, user=values[role + "_user"], password=values.get(role + "_password", ""))
    conn = Connector(roles).connect("owner")
    try:
        make_schema(conn)
        if len(given) < 2:
            with conn.cursor() as cur:
                # The users are made for the host the server sees the service come from.
                cur.execute("SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', -1)")
                host = cur.fetchone()[0]
                try:
                    made = make_users(cur, {"game": "silverdrome_game", "accounts": "silverdrome_accounts"},
                                      host, kept)
                except pymysql.err.OperationalError as e:
                    raise RuntimeError(
                        "%s may not make the service's two users and their grants (%s): give it CREATE USER and "
                        "the GRANT OPTION on the service's databases, or name users an administrator made in "
                        "game_user= and accounts_user= (README, \"Hosting the service\")" % (values["user"],
                                                                                           e.args[-1]))
            for role in ("game", "accounts"):
                if role not in given:
                    roles[role] = dict(base, **made[role])
    finally:
        conn.close()
    return roles
