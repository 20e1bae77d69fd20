"""The online service as a web application (WSGI), served by gunicorn (see service.py, which
starts it, and worker.py, the worker that keeps slow or silent connections from holding others).

Its settings come from the JSON file named by ONLINESERVICE_SETTINGS (mode 0600, written by
service.py): the database roles, the access token, cipher key and IV, the control key, the log.

Everything the game ships with (the access token, cipher key and IV of online.cfg) is public, so
the service trusts no install:
  - every game endpoint wants the access token in the "X-Access-Token" header; what a player does
    wants the player's session in "Authorization: Bearer <token>";
  - accounts keep salted scrypt hashes of their passwords; /login/session.php (a POST of email and
    password) checks the password and answers with a random session token and its lifetime, or
    "refused\\n<word>\\n<number>\\n": "bad_password" and the tries left before a wait (the same
    answer, after the same slow hash, for an unknown e-mail), or "too_many_tries" and the seconds
    to wait. The tries are counted per account and per source address, as integers changed in
    one statement each; /login/resetPassword.php makes a one-time link (written to the service's
    log, as no mail is sent) that sets a new password and clears the account's wait;
    /login/logout.php ends a session; /login/register.php is the page that makes an account;
  - the SQL endpoints (postValue1: base64 SHA-256 of postValue2, postValue2: base64 of the
    AES-256-CBC ciphertext of the statement) and the scrambled endpoints run only the statement
    shapes of statements.py, with their literals bound as parameters, as a database user granted
    only what they need; a write is made for the session's player only. Anything else is refused
    and logged (service.log) with the account and the source address. The reply is
    "<digest>&<payload>" with the result set "cols,rows," then '"value",' per field, in which a
    backslash, a double quote, a new line and a carriage return are written \\\\, \\", \\n and \\r;
    encrypted the same way, or "error: ..." in the clear;
  - /h2h/match.php?opponent=ID hands the two matched players of a head-to-head game the same fresh
    key for their datagrams and records the match; the game entry, the wins, losses and ratings of
    a match are written by the service from the scores both players report.
The test hooks under /control (faults for the SQL replies: none, split, crlf, lf, error,
baddigest, badpadding, oversize, stall, badcounts, cutfield; statements run as the owner;
accounts and sessions made directly; the session lifetime) want the key of control.key in the
"X-Control-Key" header; that file never leaves the service's folder.
"""
import base64
import hashlib
import hmac
import html
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse

import pymysql
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

sys.dont_write_bytecode = True  # the modules leave nothing behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import statements  # noqa: E402
import store  # noqa: E402

DATABASES = {
    "/verify/post_lb_ss.php": "leaderboards",
    "/verify/post_td_s.php": "TournamentsDebug",
    "/verify/post_tp_s.php": "Tournaments_PSN",
    "/verify/post_tpc_ss.php": "Tournaments",
    "/verify/post_zide.php": "ZideTest",
    "/cloud/cmd_ss.php": "LMCloud",
    "/verify/post_s.php": "Tournaments",
    "/verify/post_lb_s.php": "leaderboards",
}
# Endpoints of XOR-scrambled statements; post_lb_s.php takes both forms (scrambled: postValue1
# alone). The head-to-head endpoint answers with the first field of the first row only.
SCRAMBLED = {"/verify/post_h2h.php": "leaderboards", "/verify/post_lb_s.php": "leaderboards"}
FIRST_FIELD = {"/verify/post_h2h.php"}

SESSION_SECONDS = 14 * 24 * 3600
MATCH_SECONDS = 4 * 3600
RESET_SECONDS = 3600
BODY_LIMIT = 65536
# scrypt: 16 MiB and about 50 ms a password.
SCRYPT_N, SCRYPT_R, SCRYPT_P = 2 ** 14, 8, 1
# Login tries: free ones, then a wait that starts at FIRST_WAIT seconds and doubles with every
# further failure up to LONGEST_WAIT. A source address has more (players behind one address; its
# count holds its failures and the logins being checked); its failures are forgotten LONGEST_WAIT
# seconds after the last one.
ACCOUNT_TRIES, SOURCE_TRIES = 3, 50
# Look-ups of accounts by e-mail address (a friend added by address) a player may make in an hour.
LOOKUPS = 20
# The most tokens a head-to-head win pays: twice the largest table stake.
MOST_TOKENS = 2000
FIRST_WAIT, LONGEST_WAIT = 30, 900
STATUS = {200: "200 OK", 400: "400 Bad Request", 404: "404 Not Found", 500: "500 Internal Server Error"}


def escape_field(value):
    return value.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\r", "\\r")


def result_text(cursor):
    if cursor.description is None:
        return "0,0,"
    rows = cursor.fetchall()
    out = ["%d,%d," % (len(cursor.description), len(rows))]
    for row in rows:
        for value in row:
            out.append('"%s",' % escape_field("" if value is None else str(value)))
    return "".join(out)


class Log:
    """service.log: one line per refused request (never a secret but the reset links)."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600))

    def write(self, text):
        line = "%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), text.replace("\n", " ").replace("\r", " ")[:600])
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line)


def hash_password(password, salt=None):
    salt = salt or secrets.token_bytes(16)
    digest = hashlib.scrypt(password.encode(), salt=salt, n=SCRYPT_N, r=SCRYPT_R, p=SCRYPT_P, dklen=32)
    return "scrypt$%d$%d$%d$%s$%s" % (SCRYPT_N, SCRYPT_R, SCRYPT_P, base64.b64encode(salt).decode(),
                                      base64.b64encode(digest).decode())


# The code an unknown e-mail's password is checked against, so that its answer takes as long.
DUMMY_CODE = hash_password(secrets.token_hex(16))


def check_password(password, code):
    try:
        kind, n, r, p, salt, digest = code.split("$")
        n, r, p = int(n), int(r), int(p)
        if kind != "scrypt" or n > 2 ** 20 or r > 16 or p > 4:
            return False
        want = base64.b64decode(salt)
        got = hashlib.scrypt(password.encode(), salt=want, n=n, r=r, p=p, dklen=32, maxmem=2 ** 27)
        return hmac.compare_digest(got, base64.b64decode(digest))
    except (ValueError, TypeError):
        return False


def token_hash(token):
    return hashlib.sha256(token.encode()).hexdigest()


class Accounts:
    """Passwords, logins, limits and sessions, as the database user 'accounts'."""

    def __init__(self, connector):
        self.connector = connector
        self.lifetime = SESSION_SECONDS

    def run(self, statement, params=(), fetch=True):
        conn = self.connector.connect("accounts", "leaderboards")
        try:
            with conn.cursor() as cur:
                count = cur.execute(statement, params)
                return cur.fetchall() if fetch and cur.description else count
        finally:
            conn.close()

    # ---- the limits: a try is taken (one UPDATE) before a password is checked ----

    def take_try(self, kind, subject):
        """0 when a try was taken, else the seconds to wait."""
        allowed = ACCOUNT_TRIES if kind == "a" else SOURCE_TRIES
        now = int(time.time())
        if secrets.randbelow(200) == 0:
            # Now and then the counts left alone for a day, whose waits have passed, are dropped.
            self.run("DELETE FROM Service.login_limits WHERE touched < %s AND waitUntil < %s",
                     (now - 86400, now - 86400), False)
        for _ in range(2):
            self.run("INSERT IGNORE INTO Service.login_limits (kind, subject, allowed, touched) VALUES (%s, %s, %s, "
                     "%s)", (kind, subject, allowed, now), False)
            if kind == "s":
                # A source's failures are forgotten a while after its last one.
                self.run("UPDATE Service.login_limits SET checked=0, allowed=%s, waitUntil=0 WHERE kind='s' AND "
                         "subject=%s AND lastFailure > 0 AND lastFailure < %s AND waitUntil < %s",
                         (allowed, subject, now - LONGEST_WAIT, now), False)
            taken = self.run("UPDATE Service.login_limits SET checked=checked+1, touched=%s WHERE kind=%s AND "
                             "subject=%s AND checked < allowed AND waitUntil <= %s", (now, kind, subject, now), False)
            if taken == 1:
                return 0
            rows = self.run("SELECT waitUntil FROM Service.login_limits WHERE kind=%s AND subject=%s",
                            (kind, subject))
            if rows:
                # A try that is out while others are being checked waits the first wait.
                return max(1, (rows[0][0] - now) if rows[0][0] > now else FIRST_WAIT)
        return FIRST_WAIT

    def give_back(self, kind, subject):
        self.run("UPDATE Service.login_limits SET checked=checked-1 WHERE kind=%s AND subject=%s AND checked > 0",
                 (kind, subject), False)

    def failed(self, kind, subject):
        """Counts a failure whose try was taken: the try that uses the last free one starts a wait,
        after which one more try is allowed. The tries left before a wait."""
        now = int(time.time())
        self.run("UPDATE Service.login_limits SET waitUntil=IF(checked >= allowed, %s + LEAST(%s, %s << "
                 "LEAST(allowed - %s, 10)), waitUntil), allowed=IF(checked >= allowed, allowed + 1, allowed), "
                 "lastFailure=%s WHERE kind=%s AND subject=%s",
                 (now, LONGEST_WAIT, FIRST_WAIT, ACCOUNT_TRIES if kind == "a" else SOURCE_TRIES, now, kind,
                  subject), False)
        rows = self.run("SELECT allowed - checked, waitUntil FROM Service.login_limits WHERE kind=%s AND "
                        "subject=%s", (kind, subject))
        if not rows or rows[0][1] > now:
            return 0
        return max(0, rows[0][0])

    def look_up(self, player):
        """True while the player has made fewer than LOOKUPS look-ups of accounts by e-mail address
        in the last hour (one statement: the count and its hour change together)."""
        now = int(time.time())
        self.run("INSERT IGNORE INTO Service.login_limits (kind, subject, allowed) VALUES ('f', %s, %s)",
                 ("u%d" % player, LOOKUPS), False)
        return self.run("UPDATE Service.login_limits SET checked=IF(waitUntil <= %s, 1, checked + 1), "
                        "waitUntil=IF(waitUntil <= %s, %s, waitUntil) WHERE kind='f' AND subject=%s AND "
                        "(waitUntil <= %s OR checked < allowed)", (now, now, now + 3600, "u%d" % player, now),
                        False) == 1

    def clear(self, kind, subject):
        self.run("DELETE FROM Service.login_limits WHERE kind=%s AND subject=%s", (kind, subject), False)

    def login(self, email, password, source):
        """(answer, third line or row, userid or 0): "ok" with the account's userid, name, fbid,
        gcid; else the refusal's word and its number."""
        userid = 0
        if email:
            rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
            if rows:
                userid = rows[0][0]
            else:
                rows = self.run("SELECT userid FROM users_other WHERE name=%s", (email,))
                userid = -rows[0][0] if rows else 0
        subject = ("u%d" % userid) if userid else ("e" + email.strip().lower()[:250])
        wait = self.take_try("s", source)
        if wait:
            return "too_many_tries", wait, userid
        wait = self.take_try("a", subject)
        if wait:
            self.give_back("s", source)
            return "too_many_tries", wait, userid
        row = None
        if userid:
            rows = self.run("SELECT code,name,fbid,gcid,user_state FROM users WHERE userid=%s", (userid,))
            row = rows[0] if rows else None
        code = row[0] if row and row[0] and len(row[0]) >= 2 else None
        right = check_password(password, code or DUMMY_CODE) and code is not None
        if right:
            self.clear("a", subject)
            self.give_back("s", source)
            activated = row[4] is not None and not str(row[4]).startswith("0")
            if not activated:
                return "not_activated", "", userid
            return "ok", (userid, row[1] or "", row[2] or "", row[3] or ""), userid
        if userid and row is None:
            # An account of another platform has no login here.
            self.give_back("a", subject)
            self.give_back("s", source)
            return "no_account", "", userid
        left = min(self.failed("a", subject), self.failed("s", source))
        if left == 0:
            return "too_many_tries", self.wait_of(subject, source), userid
        return "bad_password", left, userid

    def wait_of(self, subject, source):
        now = int(time.time())
        rows = self.run("SELECT MAX(waitUntil) FROM Service.login_limits WHERE (kind='a' AND subject=%s) OR "
                        "(kind='s' AND subject=%s)", (subject, source))
        return max(1, (rows[0][0] or now) - now)

    # ---- reset links ----

    def make_reset(self, email):
        """(token, userid) of a fresh one-time reset link for the account, or None."""
        rows = self.run("SELECT userid FROM users WHERE email=%s", (email,))
        if not rows:
            return None
        token = secrets.token_hex(32)
        self.run("DELETE FROM Service.resets WHERE expires < NOW()", (), False)
        self.run("INSERT INTO Service.resets (tokenHash, userid, expires) VALUES (%s, %s, NOW() + INTERVAL %s "
                 "SECOND)", (token_hash(token), rows[0][0], RESET_SECONDS), False)
        return token, rows[0][0]

    def use_reset(self, token, password):
        """The account whose password the link set (its tries cleared), or 0."""
        if not token or len(token) > 128:
            return 0
        rows = self.run("SELECT userid FROM Service.resets WHERE tokenHash=%s AND expires > NOW()",
                        (token_hash(token),))
        if not rows or self.run("DELETE FROM Service.resets WHERE tokenHash=%s", (token_hash(token),), False) != 1:
            return 0  # unknown, expired or used by a request at the same time
        userid = rows[0][0]
        self.run("UPDATE users SET code=%s WHERE userid=%s", (hash_password(password), userid), False)
        self.clear("a", "u%d" % userid)
        return userid

    # ---- sessions ----

    def open_session(self, userid):
        token = secrets.token_hex(32)
        self.run("DELETE FROM Service.sessions WHERE expires < NOW()", (), False)
        self.run("INSERT INTO Service.sessions (tokenHash, userid, expires) VALUES "
                 "(%s, %s, NOW() + INTERVAL %s SECOND)", (token_hash(token), userid, self.lifetime), False)
        return token, self.lifetime

    def session(self, token):
        """(userid, name, email) of a session that has not expired, else None."""
        if not token or len(token) > 128:
            return None
        rows = self.run("SELECT s.userid, u.name, u.email FROM Service.sessions s LEFT JOIN users u ON "
                        "u.userid = s.userid WHERE s.tokenHash=%s AND s.expires > NOW()", (token_hash(token),))
        return tuple(rows[0]) if rows else None

    def close_session(self, token):
        self.run("DELETE FROM Service.sessions WHERE tokenHash=%s", (token_hash(token),), False)

    def register(self, name, email, password):
        """None when the account was made, else what is wrong."""
        if not name or len(name) > 63 or any(ord(c) < 32 or ord(c) == 127 for c in name):
            return "A name of 1 to 63 characters is needed."
        if len(email) > 254 or "@" not in email or "." not in email or any(ord(c) <= 32 for c in email):
            return "A valid e-mail address is needed."
        if not 8 <= len(password) <= 63:
            return "A password of 8 to 63 characters is needed."
        code = hash_password(password)
        for _ in range(5):
            try:
                self.run("INSERT INTO users (userid, name, email, code, user_state, login_tries) SELECT "
                         "GREATEST(COALESCE(MAX(userid), 0) + 1, 1000), %s, %s, %s, '1', 0 FROM users",
                         (name, email, code), False)
                return None
            except pymysql.err.IntegrityError as e:
                # The name or the e-mail is taken (the keys are unique); a clash on the new id is
                # tried again.
                if e.args and e.args[0] == 1062 and "PRIMARY" not in str(e.args[-1]):
                    return "That name or e-mail address already has an account."
        return "The account could not be made; try again."


class Matches:
    """The head-to-head matches the service made: one fresh key for the two players of a match,
    handed out once both queue rows name each other, and the scores each reports of its game."""

    def __init__(self, connector):
        self.connector = connector

    def conn(self):
        return self.connector.connect("game", "HeadToHead_SDM")

    def key(self, me, opponent):
        if me == opponent:
            return None
        a, b = min(me, opponent), max(me, opponent)
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("SELECT COUNT(*) FROM SearchQueue a, SearchQueue b WHERE a.userId=%s AND "
                            "a.userId2=%s AND b.userId=%s AND b.userId2=%s", (me, opponent, opponent, me))
                if cur.fetchone()[0] != 1:
                    return None
                pair = "%d:%d" % (a, b)
                cur.execute("INSERT IGNORE INTO Service.matches (matchId, userA, userB, matchKey, made, openPair) "
                            "VALUES (%s, %s, %s, %s, NOW(), %s)",
                            (secrets.randbits(62) + 1, a, b, secrets.token_hex(32), pair))
                cur.execute("SELECT matchId, matchKey FROM Service.matches WHERE openPair=%s", (pair,))
                row = cur.fetchone()
                return (row[0], bytes.fromhex(row[1])) if row else None
        finally:
            conn.close()

    def forget(self, player):
        """A player who queues again (or leaves the queue) gets no more keys of its old match; the
        match stays for its results."""
        conn = self.conn()
        try:
            with conn.cursor() as cur:
                cur.execute("UPDATE Service.matches SET openPair=NULL WHERE (userA=%s OR userB=%s) AND openPair IS "
                            "NOT NULL", (player, player))
        finally:
            conn.close()

    @staticmethod
    def latest(cur, player, what):
        cur.execute("SELECT matchId, userA, userB FROM Service.matches WHERE (userA=%s OR userB=%s) AND made > "
                    "NOW() - INTERVAL %s SECOND ORDER BY made DESC LIMIT 1", (player, player, MATCH_SECONDS))
        row = cur.fetchone()
        if not row:
            raise statements.Refused("%s without a match of the service's" % what)
        return row

    def claim_tokens(self, cur, player, tokens):
        """The tokens the winner's game adds (twice the table's stake, which only the game knows):
        the increase, at most MOST_TOKENS, is kept with the player's latest match and paid once the
        match's scores show the player won it."""
        match_id, a, b = self.latest(cur, player, "tokens")
        cur.execute("SELECT tokens FROM HeadToHead_SDM.users WHERE userid=%s", (player,))
        row = cur.fetchone()
        claim = max(0, min(MOST_TOKENS, tokens - (row[0] if row else 1000)))
        side = "tokensA" if player == a else "tokensB"
        if cur.execute("UPDATE Service.matches SET %s=%%s WHERE matchId=%%s AND %s IS NULL" % (side, side),
                       (claim, match_id)) != 1:
            raise statements.Refused("a second token claim for match %d" % match_id)
        self.pay(cur, match_id)

    @staticmethod
    def pay(cur, match_id):
        cur.execute("SELECT userA, userB, scoreA, scoreB, tokensA, tokensB FROM Service.matches WHERE matchId=%s "
                    "AND rated=1 AND paid=0", (match_id,))
        row = cur.fetchone()
        if not row or row[2] == row[3]:
            return
        winner, claim = (row[0], row[4]) if row[2] > row[3] else (row[1], row[5])
        if claim is None or cur.execute("UPDATE Service.matches SET paid=1 WHERE matchId=%s AND paid=0",
                                        (match_id,)) != 1:
            return
        cur.execute("UPDATE HeadToHead_SDM.users SET tokens=tokens+%s WHERE userid=%s", (claim, winner))

    def report(self, cur, player, score):
        """Records the session player's score of its latest match; the game entry is written from
        the match, and once both have reported, both players' records."""
        match_id, a, b = self.latest(cur, player, "a game entry")
        side = "scoreA" if player == a else "scoreB"
        if cur.execute("UPDATE Service.matches SET %s=%%s WHERE matchId=%%s AND %s IS NULL" % (side, side),
                       (score, match_id)) != 1:
            raise statements.Refused("a second score for match %d" % match_id)
        cur.execute("SELECT scoreA, scoreB FROM Service.matches WHERE matchId=%s", (match_id,))
        score_a, score_b = cur.fetchone()
        cur.execute("SELECT userid, name FROM leaderboards.users WHERE userid IN (%s, %s)", (a, b))
        names = dict(cur.fetchall())
        cur.execute("INSERT INTO HeadToHead_SDM.GameEntries (matchId, userId1, userName1, userId2, userName2, score1, scoreTime1, "
                    "score2, scoreTime2, status) VALUES (%s, %s, %s, %s, %s, %s, IF(%s IS NULL, NULL, NOW()), %s, "
                    "IF(%s IS NULL, NULL, NOW()), %s) ON DUPLICATE KEY UPDATE "
                    "scoreTime1=IF(score1 <=> VALUES(score1), scoreTime1, NOW()), score1=VALUES(score1), "
                    "scoreTime2=IF(score2 <=> VALUES(score2), scoreTime2, NOW()), score2=VALUES(score2), "
                    "status=VALUES(status)",
                    (match_id, a, names.get(a, ""), b, names.get(b, ""), score_a, score_a, score_b, score_b,
                     "scoreUpdate" if score_b is not None else None))
        if score_a is None or score_b is None:
            return
        if cur.execute("UPDATE Service.matches SET rated=1 WHERE matchId=%s AND rated=0", (match_id,)) != 1:
            return
        for user in (a, b):
            cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                        "VALUES (%s, 1000, 0, 0, 0, 1000)", (user,))
        cur.execute("SELECT userid, rating, first8Opponents FROM HeadToHead_SDM.users WHERE userid IN (%s, %s)", (a, b))
        found = {r[0]: (r[1], r[2] or "") for r in cur.fetchall()}
        share_a = 1.0 if score_a > score_b else 0.0 if score_a < score_b else 0.5
        for user, other, share in ((a, b, share_a), (b, a, 1.0 - share_a)):
            rating, firsts = found[user]
            expected = 1 / (1 + 10 ** (max(-4000, min(4000, found[other][0] - rating)) / 400))
            listed = [x for x in firsts.split(",") if x]
            if len(listed) < 8:
                listed.append(str(found[other][0]))
            cur.execute("UPDATE HeadToHead_SDM.users SET rating=%s, wins=wins+%s, losses=losses+%s, numGames=numGames+1, "
                        "first8Opponents=%s WHERE userid=%s",
                        (int(round(rating + 32 * (share - expected))), int(share == 1.0), int(share == 0.0),
                         ",".join(listed), user))
        self.pay(cur, match_id)


class Envelope:
    """The request and reply protection, written here independently of the game's code."""

    def __init__(self, key, iv):
        self.key = key.encode()
        self.iv = iv.encode()

    @staticmethod
    def digest(text):
        return base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()

    def verify(self, digest, text):
        return hmac.compare_digest(self.digest(text).encode(), digest.encode())

    def encrypt(self, data, pad=True):
        if pad:
            padder = padding.PKCS7(128).padder()
            data = padder.update(data) + padder.finalize()
        enc = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).encryptor()
        return base64.b64encode(enc.update(data) + enc.finalize()).decode()

    def decrypt(self, text):
        dec = Cipher(algorithms.AES(self.key), modes.CBC(self.iv)).decryptor()
        data = dec.update(base64.b64decode(text)) + dec.finalize()
        unpadder = padding.PKCS7(128).unpadder()
        return unpadder.update(data) + unpadder.finalize()

    def seal(self, text):
        payload = self.encrypt(text.encode())
        return self.digest(payload) + "&" + payload


class Service:
    def __init__(self, settings):
        self.connector = store.Connector(settings["roles"])
        self.token = settings["token"]
        self.envelope = Envelope(settings["key"], settings["iv"])
        self.log = Log(settings["log"])
        self.control_key = settings["control_key"]
        self.fault = "none"
        self.accounts = Accounts(self.connector)
        self.matches = Matches(self.connector)
        self.boards = frozenset(store.board_tables())

    def run_sql(self, database, statement, session, first_field=False):
        """Runs an allowed statement; raises statements.Refused or statements.NeedSession."""
        context = statements.Context(self.boards, (lambda: session) if session else None)
        template, sql, params = statements.match(statement, database, context)
        if template.lookup and not self.accounts.look_up(context.player()):
            raise statements.Refused("more than %d look-ups by e-mail address in an hour" % LOOKUPS)
        conn = self.connector.connect("game", database)
        try:
            with conn.cursor() as cur:
                if template.handler:
                    getattr(self, template.handler)(cur, context.player(), params)
                    return "" if first_field else "0,0,"
                cur.execute(sql, params)
                if template.match_reset:
                    self.matches.forget(context.player())
                if first_field:
                    row = cur.fetchone() if cur.description else None
                    return "" if not row or row[0] is None else str(row[0])
                return result_text(cur)
        finally:
            conn.close()

    # The head-to-head statements whose values the service takes from the match, not the player.
    def first_entry(self, cur, player, params):
        self.matches.report(cur, player, params[1])  # (me, score1, score2, myname, opponent's name)

    def second_entry(self, cur, player, params):
        self.matches.report(cur, player, params[2])  # (me, myname, score2, opponent's name)

    def tokens(self, cur, player, params):
        self.matches.claim_tokens(cur, player, params[0])  # (tokens, me)

    def own_record(self, cur, player, params):
        cur.execute("INSERT IGNORE INTO HeadToHead_SDM.users (userid, rating, wins, losses, numGames, tokens) "
                    "VALUES (%s, 1000, 0, 0, 0, 1000)", (player,))


REGISTER_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Create an account</title></head>
<body><h1>Create an account</h1>
<p>%s</p>
<form method="post" action="/login/register.php">
<p><label>Name <input name="name" maxlength="63" required></label></p>
<p><label>E-mail <input name="email" type="email" value="%s" maxlength="254" required></label></p>
<p><label>Password <input name="password" type="password" minlength="8" maxlength="63" required></label></p>
<p><label>Password again <input name="password2" type="password" minlength="8" maxlength="63" required></label></p>
<p><button type="submit">Create Account</button></p>
</form></body></html>
"""
RESET_ASK_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Reset a password</title></head>
<body><h1>Reset a password</h1><p>%s</p>
<form method="post" action="/login/resetPassword.php">
<p><label>E-mail <input name="email" type="email" maxlength="254" required></label></p>
<p><button type="submit">Ask for a reset link</button></p>
</form></body></html>
"""
RESET_SET_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Set a new password</title></head>
<body><h1>Set a new password</h1><p>%s</p>
<form method="post" action="/login/resetPassword.php">
<input type="hidden" name="token" value="%s">
<p><label>Password <input name="password" type="password" minlength="8" maxlength="63" required></label></p>
<p><label>Password again <input name="password2" type="password" minlength="8" maxlength="63" required></label></p>
<p><button type="submit">Set the password</button></p>
</form></body></html>
"""
PAGE = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>%s</p></body></html>"


class Request:
    """One request: the handlers answer through reply() and refuse()."""

    def __init__(self, service, environ):
        self.service = service
        self.environ = environ
        self.path = environ.get("PATH_INFO", "")
        self.source = environ.get("REMOTE_ADDR", "?")
        self.status = 200
        self.kind = "text/plain"
        self.pieces = 1
        self.data = b""
        self._session = False

    def reply(self, body, status=200, pieces=1, kind="text/plain"):
        self.data = body.encode() if isinstance(body, str) else body
        self.status, self.pieces, self.kind = status, pieces, kind

    def who(self):
        session = self.session()
        return ("account %d" % session[0]) if session else "no account"

    def refuse(self, reason, text="", answer="error: statement refused", account=None):
        self.service.log.write("refused %s from %s (%s): %s%s" % (
            self.path, self.source, account or self.who(), reason, (": " + text[:300]) if text else ""))
        return self.reply(answer)

    # ---- who asks ----

    def header(self, name):
        return self.environ.get("HTTP_" + name.upper().replace("-", "_"), "")

    def secret_header(self, name, want):
        got = self.header(name)
        return bool(got) and hmac.compare_digest(got.encode(), want.encode())

    def game(self):
        """True for a request that carries the access token (every install has it)."""
        return self.secret_header("X-Access-Token", self.service.token)

    def session(self):
        """The session player's (userid, name, email), or None."""
        if self._session is False:
            auth = self.header("Authorization")
            self._session = (self.service.accounts.session(auth[7:].strip()) if auth.startswith("Bearer ")
                             else None)
        return self._session

    def body(self):
        try:
            length = int(self.environ.get("CONTENT_LENGTH") or "0")
        except ValueError:
            return None
        if length < 0 or length > BODY_LIMIT:
            return None
        return self.environ["wsgi.input"].read(length).decode("utf-8", "replace")

    def form(self):
        text = self.body()
        if text is None:
            return None
        return {k: v[0] for k, v in urllib.parse.parse_qs(text, keep_blank_values=True).items()}

    def unscramble(self, text):
        raw = bytes.fromhex(text)
        key, iv = self.service.envelope.key, self.service.envelope.iv
        return bytes(b ^ iv[i % 15] ^ key[i % 15] for i, b in enumerate(raw)).decode()

    # ---- requests ----

    def handle(self):
        try:
            if self.environ.get("REQUEST_METHOD") == "POST":
                self.do_post()
            else:
                self.do_get()
        except pymysql.MySQLError as e:
            self.service.log.write("database error at %s from %s: %s" % (self.path, self.source, e.args[-1]))
            self.reply("error: the service's database failed")
        except Exception as e:  # answered, and said in the log, never a request left without a reply
            self.service.log.write("failure at %s from %s: %s: %s" % (self.path, self.source, type(e).__name__, e))
            self.reply("error: the service failed")

    def do_get(self):
        query = urllib.parse.parse_qs(self.environ.get("QUERY_STRING", ""), keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]
        path = self.path
        if path.startswith("/control"):
            return self.control(path, first, None)
        if path == "/login/register.php":
            return self.reply(REGISTER_PAGE % ("", html.escape(first("txtEmail"))), kind="text/html")
        if path == "/login/resetPassword.php":
            if first("token"):
                return self.reply(RESET_SET_PAGE % ("", html.escape(first("token"))), kind="text/html")
            return self.reply(RESET_ASK_PAGE % "", kind="text/html")
        if path not in DATABASES and path not in SCRAMBLED and path not in (
                "/ranking/rank_game_entry.php", "/h2h/match.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if path == "/h2h/match.php":
            return self.match_key(first)
        if path == "/ranking/rank_game_entry.php":
            return self.rank(first, query)
        if path in SCRAMBLED and not first("postValue2"):
            return self.scrambled(path, first("postValue1"))
        if path not in DATABASES:
            return self.reply("not found", 404)
        return self.sealed(path, first("postValue1"), first("postValue2"))

    def do_post(self):
        path = self.path
        if path.startswith("/control"):
            return self.control(path, None, self.form())
        if path == "/login/register.php":
            return self.register(self.form())
        if path == "/login/resetPassword.php":
            return self.reset(self.form())
        if path not in ("/login/session.php", "/login/logout.php"):
            return self.reply("not found", 404)
        if not self.game():
            return self.refuse("no access token", answer="error: access denied")
        if path == "/login/logout.php":
            auth = self.header("Authorization")
            if auth.startswith("Bearer "):
                self.service.accounts.close_session(auth[7:].strip())
            return self.reply("ok")
        fields = self.form()
        if fields is None:
            return self.reply("error: bad request")
        email = fields.get("email", "")
        answer, detail, userid = self.service.accounts.login(email, fields.get("password", ""), self.source)
        if answer != "ok":
            account = ("account %d" % userid) if userid else "no account"
            self.service.log.write("login refused from %s (%s, e-mail %r): %s" % (
                self.source, account, email[:100], answer))
            return self.reply("refused\n%s\n%s\n" % (answer, detail))
        token, lifetime = self.service.accounts.open_session(detail[0])
        return self.reply("ok\n%d\n%s\n%d\n%s\n%s\n%s\n" % (detail[0], token, lifetime, detail[1], detail[2],
                                                            detail[3]))

    def sealed(self, path, value1, value2):
        service = self.service
        if not service.envelope.verify(value1, value2):
            return self.refuse("a request that failed its digest", answer="error: the request failed its digest")
        try:
            statement = service.envelope.decrypt(value2).decode()
        except ValueError:
            return self.refuse("a request that could not be read", answer="error: the request could not be read")
        fault = service.fault
        if fault == "error":
            return self.reply("error: forced failure")
        if fault == "stall":
            time.sleep(30)
        text = self.run_statement(DATABASES[path], statement)
        if text is None:
            return None
        if fault == "badcounts":
            text = "2000000000,2000000000,\"1\","
        elif fault == "cutfield":
            text = "2,2,\"1\",\"2\",\"3"
        body = service.envelope.seal(text)
        if fault == "split":
            return self.reply(body, pieces=3)
        if fault == "crlf":
            body += "\r\n"
        elif fault == "lf":
            body += "\n"
        elif fault == "baddigest":
            body = ("A" if body[0] != "A" else "B") + body[1:]
        elif fault == "badpadding":
            data = text.encode()
            data += b"\x00" * (16 - len(data) % 16)
            payload = service.envelope.encrypt(data + b"\x07" * 15 + b"\x05", pad=False)
            body = service.envelope.digest(payload) + "&" + payload
        elif fault == "oversize":
            body = "A" * 300000 + "&" + body
        return self.reply(body)

    def scrambled(self, path, value1):
        try:
            statement = self.unscramble(value1)
        except ValueError:
            return self.refuse("a request that could not be read", answer="error: the request could not be read")
        text = self.run_statement(SCRAMBLED[path], statement, path in FIRST_FIELD)
        return None if text is None else self.reply(text)

    def run_statement(self, database, statement, first_field=False):
        """The result text of an allowed statement; None once a refusal or an error is answered."""
        try:
            return self.service.run_sql(database, statement, self.session(), first_field)
        except statements.NeedSession:
            self.refuse("no session", statement, "error: session required")
        except statements.Refused as e:
            self.refuse(str(e), statement)
        except pymysql.MySQLError as e:
            self.service.log.write("database error at %s from %s (%s): %s: %s" % (
                self.path, self.source, self.who(), e.args[-1], statement[:300]))
            self.reply("error: the statement failed")
        return None

    def rank(self, first, query):
        """The rating request of a game: the service computes ratings itself from the scores both
        players report, so a request for the session's own player is answered and changes nothing."""
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        try:
            if first("postValue1"):
                text = self.unscramble(first("postValue1"))
                values = dict(part.split("=", 1) for part in text.split(",") if "=" in part)
            else:
                values = {name: items[0] for name, items in query.items()}
            user = str(values.get("userIdA", "")).strip("'")
            if not user.lstrip("-").isdigit() or len(user) > 19:
                return self.reply("error: bad request")
            if int(user) != session[0]:
                return self.refuse("a rating update for another player (%s)" % user)
            return self.reply("ok")
        except ValueError:
            return self.reply("error: bad request")

    def match_key(self, first):
        session = self.session()
        if session is None:
            return self.refuse("no session", answer="error: session required")
        try:
            opponent = int(first("opponent"))
        except ValueError:
            return self.reply("error: bad request")
        found = self.service.matches.key(session[0], opponent)
        if not found:
            return self.reply("error: no match")
        return self.reply("ok\n%016x\n%s\n" % (found[0], found[1].hex()))

    def register(self, fields):
        if fields is None:
            return self.reply("bad request", 400)
        name, email = fields.get("name", "").strip(), fields.get("email", "").strip()
        password = fields.get("password", "")
        if password != fields.get("password2", ""):
            problem = "The two passwords differ."
        else:
            problem = self.service.accounts.register(name, email, password)
        if problem:
            self.service.log.write("registration refused from %s (e-mail %r): %s" % (self.source, email[:100],
                                                                                     problem))
            return self.reply(REGISTER_PAGE % (html.escape(problem), html.escape(email)), kind="text/html")
        return self.reply(PAGE % ("The account of %s is made: log in from the game with your e-mail address and "
                                  "password." % html.escape(email)), kind="text/html")

    def reset(self, fields):
        """Asks for a reset link (written to the service's log, as no mail is sent), or sets the new
        password with one."""
        if fields is None:
            return self.reply("bad request", 400)
        token = fields.get("token", "")
        if not token:
            email = fields.get("email", "").strip()
            made = self.service.accounts.make_reset(email) if email else None
            if made:
                host = self.environ.get("HTTP_HOST", "")
                self.service.log.write("reset link for account %d asked from %s: https://%s/login/resetPassword.php"
                                       "?token=%s" % (made[1], self.source, host, made[0]))
            else:
                self.service.log.write("reset link refused from %s (no account, e-mail %r)" % (self.source,
                                                                                              email[:100]))
            return self.reply(PAGE % "If an account has this address, the person who runs the service now has "
                              "its reset link.", kind="text/html")
        password = fields.get("password", "")
        if password != fields.get("password2", "") or not 8 <= len(password) <= 63:
            return self.reply(RESET_SET_PAGE % ("Two equal passwords of 8 to 63 characters are needed.",
                                                html.escape(token)), kind="text/html")
        userid = self.service.accounts.use_reset(token, password)
        if not userid:
            self.service.log.write("reset refused from %s: an unknown, used or expired link" % self.source)
            return self.reply(PAGE % "This link is not valid (any more): ask for a new one.", kind="text/html")
        self.service.log.write("password of account %d reset from %s" % (userid, self.source))
        return self.reply(PAGE % "The new password is set: log in from the game.", kind="text/html")

    # ---- the test hooks ----

    def control(self, path, first, fields):
        service = self.service
        if not self.secret_header("X-Control-Key", service.control_key):
            return self.refuse("no control key", answer="error: access denied")
        if path == "/control" and first:
            service.fault = first("fault") or "none"
            return self.reply("ok")
        if path == "/control/lifetime" and first:
            service.accounts.lifetime = max(1, int(first("seconds") or SESSION_SECONDS))
            return self.reply("ok")
        if fields is None:
            return self.reply("error: bad request")
        try:
            if path == "/control/sql":
                conn = service.connector.connect("owner", fields.get("database") or None)
                try:
                    with conn.cursor() as cur:
                        cur.execute(fields.get("statement", ""))
                        row = cur.fetchone() if cur.description else None
                        return self.reply("ok\n" + ("" if not row or row[0] is None else str(row[0])))
                finally:
                    conn.close()
            if path == "/control/account":
                password = fields.get("password", "")
                code = fields.get("code") or (hash_password(password) if password else "")
                conn = service.connector.connect("owner", "leaderboards")
                try:
                    with conn.cursor() as cur:
                        cur.execute("REPLACE INTO users (userid, name, email, code, fbid, gcid, token, user_state, "
                                    "login_tries, steamID) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                                    (int(fields["userid"]), fields.get("name"), fields.get("email"), code,
                                     fields.get("fbid"), fields.get("gcid"), fields.get("token"),
                                     fields.get("state", "1"), int(fields.get("tries") or 0),
                                     int(fields.get("steamid", "0"))))
                        cur.execute("DELETE FROM Service.login_limits WHERE kind='a' AND subject=%s",
                                    ("u%d" % int(fields["userid"]),))
                finally:
                    conn.close()
                return self.reply("ok")
            if path == "/control/session":
                token, lifetime = service.accounts.open_session(int(fields["userid"]))
                return self.reply("ok\n%s\n%d\n" % (token, lifetime))
        except (pymysql.MySQLError, KeyError, ValueError) as e:
            return self.reply("error: %s" % (e.args[-1] if e.args else e))
        return self.reply("not found", 404)


def load_settings():
    path = os.environ.get("ONLINESERVICE_SETTINGS", "")
    if not path:
        raise RuntimeError("ONLINESERVICE_SETTINGS names no settings file")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


_service = None
_service_lock = threading.Lock()


def application(environ, start_response):
    global _service
    if _service is None:
        with _service_lock:
            if _service is None:
                _service = Service(load_settings())
    request = Request(_service, environ)
    request.handle()
    data = request.data
    start_response(STATUS.get(request.status, "%d Error" % request.status), [
        ("Content-Type", request.kind + ("; charset=utf-8" if request.kind == "text/html" else "")),
        ("Content-Length", str(len(data))), ("Cache-Control", "no-store")])
    if request.pieces <= 1:
        return [data]

    def pieces():
        step = max(1, len(data) // request.pieces)
        for start in range(0, len(data), step):
            yield data[start:start + step]
            time.sleep(0.05)
    return pieces()
