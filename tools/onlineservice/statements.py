"""The statement shapes the game sends, and nothing else: the stand-in service's allow-list.

Every statement that arrives is matched against these templates, written as the game formats
them, with typed holes:
  {int}     a decimal integer                     bound as a parameter
  {qint}    a decimal integer in single quotes    bound as a parameter
  {uint}    a decimal integer that is not negative (a score, a row offset)
  {rows}    a number of rows: 0 to PAGE_ROWS, the most a page of the game shows
  {me}      an integer that must be the session's player        (also {qme}, quoted)
  {text}    a text in single quotes with the game's backslash escapes, bound as a parameter
  {myname}  a quoted text that must be the session player's name
  {myemail} a quoted text that must be the session player's e-mail address
  {address} a quoted socket address of the player's game: empty, or IPv4 digits and a port; what is
            stored is the port with the address the request came from (the game's datagrams go
            to the source the service saw, never to a host a request names)
  {board}   the name of one of the leaderboard tables, checked against their list
  [[...]]   the part between the brackets, any number of times
The matched statement is run as the template's own text with the literals bound as parameters
(never the text that arrived), as a database user with only the grants these statements need.
A template may add a condition of its own ("extra") that keeps a write or read to the rows of the
session's player or match, or a bound on the rows it reads ("rows"). A statement that matches no
template is refused, and so is one longer or with more repeated groups than the game ever sends
("longest", "groups"), before any of its work is done.
"""
import ipaddress
import re

# The rows of a leaderboard or standings page the game asks for at most.
PAGE_ROWS = 150
# The friends a player's list holds (the game refuses a friend past them); a list is read no
# longer.
FRIENDS_PER_ACCOUNT = 100
# The longest statement of a page's names the game sends.
NAMES_LENGTH = 3072
# The game's table ids run from 1 to TABLE_SLOTS - 1: a tournament entry names one of them, and the
# game enters a tournament with one group of values for each of its tables, in a statement shorter
# than its 4,096-byte buffer.
TABLE_SLOTS = 118
ENTRIES_LENGTH = 4095
# The most friends the game keeps (its list's scores are asked in one statement) and the longest
# statement of accounts' names by id it sends.
GAME_FRIENDS = 5000
IDS_LENGTH = 1023


class Refused(Exception):
    """A statement that is not run; the text says why (for the log)."""


class NeedSession(Exception):
    """A statement that needs a session the request did not carry."""


# ---- the templates ----

ROW_COLUMNS = ("SELECT id, tournamentType, DATE_FORMAT(timeStart, '%m/%d/%Y at %H:%i%p'), DATE_FORMAT(timeEnd, "
               "'%m/%d/%Y at %H:%i%p'), startingRetries, userCount, tablesInTournament, active, versionNumber, "
               "tournamentTier, gameType, gameLimit, timeStart FROM Tournament ")
PAST_TIER_ROWS = (
    "SELECT A.id, A.tournamentType, DATE_FORMAT(A.timeStart, '%m/%d/%Y at %H:%i%p'), DATE_FORMAT(A.timeEnd, "
    "'%m/%d/%Y at %H:%i%p'), A.startingRetries, A.userCount, A.tablesInTournament, A.active, A.versionNumber, "
    "A.tournamentTier, A.gameType, A.gameLimit, A.timeStart FROM Tournament A, TournamentOverallStandingsHistory B "
    "WHERE A.timeEnd < NOW() AND A.timeStart >= {text} AND B.userId = {int} AND A.id = B.tournamentId ORDER BY "
    "A.id DESC")
VESK_COLUMNS = "SELECT id, tournamentTitle, tablesInTournament,DATE_FORMAT(timeStart, '%b %D'), "
QUEUE = "HeadToHead_SDM.SearchQueue"
H2H_USERS = "HeadToHead_SDM.users"
LB = ("leaderboards",)
TOURNAMENTS = ("Tournaments",)
BOTH = ("leaderboards", "Tournaments")

# (template, databases, options); options: public (no session needed), extra (a condition added
# to the statement, with {me} for the session's player and {p0} for the statement's first value),
# match_reset (the player's head-to-head match ends when it runs), handler (the service's own
# method writes what the statement stands for, from what the service knows: the head-to-head
# game entries, records and tokens of the matches it made), lookup (a look-up of an account by e-mail
# address, of which a player may make only a few an hour), rows (the most rows it reads), longest
# (the longest statement of the shape the game sends), groups (the most times the game repeats its
# [[...]] part), run (the SQL run for a statement of the
# shape, written so the database does as little as the answer needs: {board} the board, {all} the
# statement's values, one parameter each; a list of "or" becomes an "IN", which the database looks
# up where it would compare every row with every value).
TEMPLATES = [
    # Leaderboards: pages, ranks and counts are public; a score is posted for the session's player.
    ("SELECT userid,hiscore,1 + (SELECT COUNT(*) FROM {board} a WHERE (a.hiscore>b.hiscore or "
     "(a.hiscore=b.hiscore and a.time<b.time))) AS RANK FROM {board} b WHERE userid={int}; ", LB, {"public": 1}),
    ("INSERT INTO {board} (userid,hiscore,time,platform,rank) VALUES({me},{uint},NOW(),{text},-1) ON DUPLICATE KEY "
     "UPDATE time=IF(hiscore<{uint},NOW(),time), platform=IF(hiscore<{uint},{text},platform), "
     "hiscore=IF(hiscore<{uint},{uint},hiscore);", LB, {}),
    ("SELECT count(*) FROM {board};", LB, {"public": 1}),
    ("SELECT userid,hiscore,platform FROM {board} ORDER BY hiscore desc, time asc LIMIT {uint}, {rows};", LB,
     {"public": 1}),
    # (The game asks the names of a page in statements of at most NAMES_LENGTH bytes.)
    ("SELECT name,userid FROM users WHERE userid IN ({qint}[[,{qint}]]);", LB,
     {"public": 1, "longest": NAMES_LENGTH}),
    ("SELECT userid,hiscore FROM {board} WHERE userid={int} [[or userid={int} ]]ORDER BY userid ASC;", LB,
     {"public": 1, "groups": GAME_FRIENDS - 1,
      "run": "SELECT userid,hiscore FROM {board} WHERE userid IN ({all}) ORDER BY userid ASC;"}),
    # Tournament standings.
    ("SELECT count(*) FROM TournamentOverallStandings WHERE tournamentId={int};", TOURNAMENTS, {"public": 1}),
    ("SELECT count(*) FROM TournamentOverallStandingsHistory WHERE tournamentId={int};", TOURNAMENTS, {"public": 1}),
    ("SELECT userName, cast(totalPoints as decimal(10,2)) FROM TournamentOverallStandings WHERE tournamentId={int} "
     "LIMIT {uint}, {rows};", TOURNAMENTS, {"public": 1}),
    ("SELECT userName, cast(totalPoints as decimal(10,2)) FROM TournamentOverallStandingsHistory WHERE "
     "tournamentId={int} LIMIT {uint}, {rows};", TOURNAMENTS, {"public": 1}),
    ("SELECT count(*) FROM TournamentAllTimeStandings;", TOURNAMENTS, {"public": 1}),
    ("SELECT userName, cast(totalPoints as decimal(10,2)) FROM TournamentAllTimeStandings ORDER BY totalPoints "
     "DESC LIMIT {uint}, {rows};", TOURNAMENTS, {"public": 1}),
    ("SELECT count(*) FROM TournamentEntriesDisplay WHERE tournamentId={int} AND score > 0 AND tableId={int};",
     TOURNAMENTS, {"public": 1}),
    ("SELECT userName,score FROM TournamentEntriesDisplay WHERE tournamentId={int} AND score>0 AND tableId={int} "
     "ORDER BY score DESC LIMIT {uint}, {rows};", TOURNAMENTS, {"public": 1}),
    ("SELECT rank FROM TournamentOverallStandings WHERE tournamentId={int} AND userId={int};", TOURNAMENTS,
     {"public": 1}),
    ("SELECT rank FROM TournamentOverallStandingsHistory WHERE tournamentId={int} AND userId={int};", TOURNAMENTS,
     {"public": 1}),
    ("SELECT id FROM  TournamentAllTimeStandings WHERE userId={int};", TOURNAMENTS, {"public": 1}),
    ("SELECT rank FROM TournamentEntriesDisplay WHERE tournamentId={int} AND tableId={int} AND userId={int};",
     TOURNAMENTS, {"public": 1}),
    # Accounts: names by id are public; look-ups by store id, name or e-mail need a player.
    ("SELECT userid,steamID,name FROM users WHERE steamID={int} ", LB, {"rows": 1}),
    ("SELECT userid,name FROM users WHERE userid={qint} [[OR userid={qint} ]]", LB,
     {"public": 1, "longest": IDS_LENGTH, "run": "SELECT userid,name FROM users WHERE userid IN ({all})"}),
    ("SELECT userid,name FROM users WHERE userid={qint};", LB, {"public": 1}),
    ("SELECT userid,name FROM users WHERE userid={int} OR userid={int};", LB, {"public": 1}),
    ("SELECT userid,name FROM users WHERE email={text};", LB, {"lookup": 1}),
    ("SELECT userid,name FROM users WHERE name={text};", LB, {}),
    ("SELECT userid FROM users WHERE name={text};", LB, {}),
    # Friends: the session player's own list.
    ("SELECT COUNT(*) FROM friends WHERE userid={me} AND marked=0;", LB, {}),
    ("INSERT INTO friends (userid,friendid,marked) VALUES ({me},{int},0) ON DUPLICATE KEY UPDATE marked=0;", LB,
     {"handler": "add_friend"}),
    ("UPDATE friends SET marked=1 WHERE userid={me} AND friendid={int};", LB, {}),
    ("SELECT friendid FROM friends WHERE userid={me} AND marked=0;", LB, {"rows": FRIENDS_PER_ACCOUNT}),
    # Server messages.
    ("SELECT message FROM messages WHERE id={int} AND platform={text} AND language={int}", BOTH, {"public": 1}),
    # Tournaments: the rows are public; the account's own row, its entries and scores are its own.
    ("SELECT name, email, tournamentTier FROM users WHERE userid={qme}", LB, {}),
    ("UPDATE users SET tournamentTier=1 WHERE userid={qme}", LB, {}),
    (ROW_COLUMNS + "WHERE timeStart < NOW() AND timeEnd > NOW();", TOURNAMENTS, {"public": 1}),
    (ROW_COLUMNS + "where timeStart >= NOW();", TOURNAMENTS, {"public": 1}),
    (ROW_COLUMNS + "ORDER BY id DESC LIMIT 3;", TOURNAMENTS, {"public": 1}),
    (ROW_COLUMNS + "WHERE timeStart < NOW() AND timeEnd > NOW() AND tournamentTier = {int}", TOURNAMENTS,
     {"public": 1}),
    (PAST_TIER_ROWS, TOURNAMENTS, {"public": 1}),
    ("SELECT A.id FROM Tournament A WHERE A.timeEnd < NOW() AND A.tournamentTier = 1 ORDER BY A.id DESC",
     TOURNAMENTS, {"public": 1}),
    ("SELECT id FROM TournamentOverallStandings WHERE userId={int};", TOURNAMENTS, {"public": 1}),
    ("SELECT rank FROM TournamentOverallStandingsHistory WHERE userId={int} AND tournamentId={int} ORDER BY "
     "tournamentId DESC;", TOURNAMENTS, {"public": 1}),
    ("SELECT email FROM TournamentInvites WHERE tournamentId={int} AND email={myemail};", TOURNAMENTS, {}),
    ("SELECT userId FROM TournamentEntries WHERE tournamentId={int} AND userId={me}", TOURNAMENTS, {}),
    # Entries and scores go to tournaments that are running only.
    ("INSERT INTO TournamentEntries (tournamentId, userId, tableId, userName) VALUES ({int}, {me}, {int}, {myname})"
     "[[,({int}, {me}, {int}, {myname})]]", TOURNAMENTS,
     {"handler": "tournament_entries", "longest": ENTRIES_LENGTH, "groups": TABLE_SLOTS - 2}),
    ("UPDATE TournamentEntries SET score={uint}, timeStamp=NOW()  WHERE tournamentId={int} AND userId={me} AND "
     "tableId={int} AND score<{uint};", TOURNAMENTS,
     {"extra": " AND tournamentId IN (SELECT id FROM Tournament WHERE timeStart <= NOW() AND timeEnd > NOW())"}),
    (VESK_COLUMNS + "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament WHERE active='1'",
     LB, {"public": 1}),
    (VESK_COLUMNS[:-1] + "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament LIMIT 5", LB,
     {"public": 1}),
    (VESK_COLUMNS + "DATE_FORMAT(timeEnd, '%b %D'), gameLimit  FROM VESK_Tournaments.Tournament WHERE active='0' "
     "&& timeStart > NOW() ", LB, {"public": 1}),
    # Head-to-head: the queue count is public; a player writes its own queue row, claims a waiting
    # player's row only with its own id, reads the address of its matched opponent only.
    ("SELECT COUNT(*) FROM " + QUEUE + " WHERE ready='0';", LB, {"public": 1}),
    ("SELECT COUNT(*) FROM " + QUEUE + " WHERE ready=0;", LB, {"public": 1}),
    ("INSERT INTO " + QUEUE + " (userId,userId2,packet,ready,address) VALUES ({me},0,'','0',{address}) ON "
     "DUPLICATE KEY UPDATE userId2=0,packet='',ready='0',address={address};", LB, {"match_reset": 1}),
    ("DELETE FROM " + QUEUE + " WHERE userId={me};", LB, {"match_reset": 1}),
    ("SELECT userId2 FROM " + QUEUE + " WHERE userId={me};", LB, {}),
    ("SELECT userId FROM " + QUEUE + " WHERE ready='0' AND userId2=0 AND userId>{me} ORDER BY userId LIMIT 1;", LB,
     {}),
    # A claim is made by a waiting player on another waiting player's free row, one row at a time (a
    # player that holds a claim on another row claims no other until its own queue row is written
    # again); it is answered by the claimed row's player only. The address is read by the two
    # players of a match only: each row names the other and both have asked the service for the
    # match's key (Service.matches: the match is made).
    ("UPDATE " + QUEUE + " SET userId2={me} WHERE userId={int} AND userId2=0;", LB,
     {"extra": " AND ready='0' AND userId <> {me} AND EXISTS (SELECT 1 FROM " + QUEUE + " q WHERE q.userId = {me} "
               "AND q.userId2 = 0) AND NOT EXISTS (SELECT 1 FROM " + QUEUE + " c WHERE c.userId2 = {me} AND "
               "c.userId <> {me})"}),
    ("SELECT userId2 FROM " + QUEUE + " WHERE userId={int};", LB, {}),
    ("UPDATE " + QUEUE + " SET userId2={int} WHERE userId={me};", LB,
     {"extra": " AND EXISTS (SELECT 1 FROM " + QUEUE + " q WHERE q.userId = {p0} AND q.userId2 = {me})"}),
    ("SELECT address FROM " + QUEUE + " WHERE userId={int};", LB,
     {"extra": " AND userId2 = {me} AND EXISTS (SELECT 1 FROM " + QUEUE + " q WHERE q.userId = {me} AND q.userId2 = "
               "{p0}) AND EXISTS (SELECT 1 FROM Service.matches m WHERE m.openPair = CONCAT(LEAST({me}, {p0}), ':', "
               "GREATEST({me}, {p0})) AND m.stake IS NOT NULL)"}),
    ("UPDATE " + QUEUE + " SET ready='1' WHERE userId={me}", LB, {}),
    ("UPDATE " + QUEUE + " SET packet = '' WHERE userId = {qint}", LB, {"extra": " AND userId2 = {me}"}),
    ("UPDATE " + QUEUE + " SET packet={text} WHERE userid = {me}", LB, {}),
    ("INSERT INTO HeadToHead_SDM.SessionActivity (userId,friendRequest,friendMode) VALUES ({me},0,1) ON DUPLICATE "
     "KEY UPDATE friendMode=1;", LB, {}),
    ("UPDATE HeadToHead_SDM.SessionActivity SET friendRequest=IF(friendRequest=0,{me},friendRequest) WHERE "
     "userId={int} AND friendMode=1;", LB, {}),
    ("SELECT friendRequest FROM HeadToHead_SDM.SessionActivity WHERE userId={int} AND friendMode=1;", LB, {}),
    ("UPDATE HeadToHead_SDM.SessionActivity SET friendRequest=0 WHERE userId={me} AND friendMode=1;", LB, {}),
    ("SELECT rating,wins,losses,numGames,tokens FROM " + H2H_USERS + " WHERE userid = {int}", LB, {}),
    ("SELECT rating,wins,losses,numGames,tokens FROM " + H2H_USERS + " WHERE userid = {qint}", LB, {}),
    ("INSERT INTO " + H2H_USERS + " (`userid`,`rating`,`wins`,`losses`,`numGames`,`tokens`) VALUES "
     "({me},1000,0,0,0,1000)", LB, {}),
    ("INSERT INTO " + H2H_USERS + " (`userid`,`wins`,`losses`,`numGames`) VALUES ({qme},{int},{int},{int})ON "
     "DUPLICATE KEY UPDATE wins={int},losses={int},numGames={int}", LB, {"handler": "own_record"}),
    ("UPDATE " + H2H_USERS + " SET tokens = {int} WHERE userid = {me}", LB, {"handler": "tokens"}),
    ("SELECT first8Opponents FROM " + H2H_USERS + " WHERE userid = {int}", LB, {}),
    # A game's entry names its match: the first player's, then the second's, each with its own score
    # and the opponent's as it saw it.
    ("INSERT INTO HeadToHead_SDM.GameEntries (`matchId`, `userId1`, `score1`,`score2`,`scoreTime1`,`scoreTime2`,"
     "`userName1`,`userName2`) VALUES ({uint},{me},{uint},{uint},NOW(),NOW(),{myname},{text})", LB,
     {"handler": "first_entry"}),
    ("UPDATE HeadToHead_SDM.GameEntries SET userId2 = {qme}, userName2 = {myname}, score2 = {uint}, score1 = {uint}, "
     "scoreTime2 = NOW(), status = 'scoreUpdate' WHERE matchId = {uint}", LB, {"handler": "second_entry"}),
]

INT_LIMIT = 2 ** 63


# ---- matching ----

class Template:
    TOKEN = re.compile(r"\{(int|qint|uint|rows|me|qme|text|myname|myemail|address|board)\}|\[\[|\]\]")

    def __init__(self, text, databases, options):
        self.text = text
        self.databases = databases
        self.public = bool(options.get("public"))
        self.extra = options.get("extra", "")
        self.match_reset = bool(options.get("match_reset"))
        self.handler = options.get("handler")
        self.lookup = bool(options.get("lookup"))
        self.rows = options.get("rows")
        self.longest = options.get("longest")
        self.groups = options.get("groups")
        self.run = options.get("run")
        self.parts = self.parse(text)
        self.owner = "{me}" in text or "{qme}" in text or "{my" in text or bool(self.extra)

    @classmethod
    def parse(cls, text):
        stack = [[]]
        at = 0
        for m in cls.TOKEN.finditer(text):
            if m.start() > at:
                stack[-1].append(("lit", text[at:m.start()]))
            if m.group(0) == "[[":
                stack.append([])
            elif m.group(0) == "]]":
                body = stack.pop()
                stack[-1].append(("repeat", body))
            else:
                stack[-1].append((m.group(1), None))
            at = m.end()
        if at < len(text):
            stack[-1].append(("lit", text[at:]))
        assert len(stack) == 1, text
        return stack[0]


class Matcher:
    """Matches a statement against one template, collecting the SQL to run and its parameters."""

    INT = re.compile(r"-?[0-9]{1,19}")  # ASCII digits only (\d takes every script's)
    ADDRESS = re.compile(r"(?:([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3}):([0-9]{1,5}))?\Z")
    QUOTED = re.compile(r"'((?:[^'\\]|\\.)*)'", re.S)
    NAME = re.compile(r"[A-Za-z0-9_]{1,96}")
    UNESCAPE = {"0": "\0", "n": "\n", "r": "\r", "Z": "\x1a", "t": "\t", "b": "\b"}

    def __init__(self, statement, context, groups=None):
        self.s = statement
        self.context = context
        self.groups = groups
        self.sql = []
        self.params = []
        self.board = None

    def run(self, parts, at):
        for kind, value in parts:
            if kind == "lit":
                if not self.s.startswith(value, at):
                    return -1
                self.sql.append(value.replace("%", "%%"))
                at += len(value)
            elif kind == "repeat":
                repeats = 0
                while True:
                    mark = (len(self.sql), len(self.params))
                    end = self.run(value, at)
                    if end < 0 or end == at:
                        del self.sql[mark[0]:]
                        del self.params[mark[1]:]
                        break
                    at = end
                    repeats += 1
                    if self.groups is not None and repeats > self.groups:
                        raise Refused("more groups of values than the game sends (%d)" % self.groups)
            else:
                at = self.hole(kind, at)
                if at < 0:
                    return -1
        return at

    def number(self, at, quoted):
        if quoted:
            if not self.s.startswith("'", at):
                return None, -1
            at += 1
        m = self.INT.match(self.s, at)
        if not m:
            return None, -1
        value = int(m.group(0))
        if not -INT_LIMIT <= value < INT_LIMIT:
            raise Refused("a number out of range")
        at = m.end()
        if quoted:
            if not self.s.startswith("'", at):
                return None, -1
            at += 1
        return value, at

    def text(self, at):
        m = self.QUOTED.match(self.s, at)
        if not m:
            return None, -1
        raw, out, i = m.group(1), [], 0
        while i < len(raw):
            if raw[i] == "\\" and i + 1 < len(raw):
                out.append(self.UNESCAPE.get(raw[i + 1], raw[i + 1]))
                i += 2
            else:
                out.append(raw[i])
                i += 1
        return "".join(out), m.end()

    def hole(self, kind, at):
        if kind in ("int", "qint", "uint", "rows", "me", "qme"):
            value, end = self.number(at, kind.startswith("q"))
            if end < 0:
                return -1
            if kind in ("uint", "rows") and value < 0:
                raise Refused("a negative score, count or offset (%d)" % value)
            if kind == "rows" and value > PAGE_ROWS:
                raise Refused("more rows than a page of the game shows (%d)" % value)
            if kind in ("me", "qme"):
                if value != self.context.player():
                    raise Refused("a statement for another player (%d)" % value)
            self.params.append(value)
            self.sql.append("%s")
            return end
        if kind == "address":
            value, end = self.text(at)
            if end < 0:
                return -1
            m = self.ADDRESS.match(value)
            if not m or (m.group(1) and (max(int(x) for x in m.groups()[:4]) > 255 or
                                         not 0 < int(m.group(5)) < 65536)):
                raise Refused("a queue address that is not an IPv4 address and port")
            # The game's own port, at the address its request came from.
            source = self.context.source_ipv4()
            self.params.append("%s:%d" % (source, int(m.group(5))) if m.group(1) and source else "")
            self.sql.append("%s")
            return end
        if kind in ("text", "myname", "myemail"):
            value, end = self.text(at)
            if end < 0:
                return -1
            if kind == "myname" and value != self.context.player_name():
                raise Refused("a name that is not the session player's")
            if kind == "myemail" and value != self.context.player_email():
                raise Refused("an e-mail address that is not the session player's")
            self.params.append(value)
            self.sql.append("%s")
            return end
        if kind == "board":
            m = self.NAME.match(self.s, at)
            if not m:
                return -1
            if m.group(0) not in self.context.boards:
                return -1  # not a board: maybe another shape's table
            self.sql.append("`%s`" % m.group(0))
            self.board = m.group(0)
            return m.end()
        return -1


class Context:
    """What a match checks against: the session's player (asked for only when a template needs it),
    the leaderboard tables and the address the request came from."""

    def __init__(self, boards, session, source=""):
        self.boards = boards
        self.session = session  # a callable giving (userid, name, email), or None without a session
        self.source = source

    def source_ipv4(self):
        """The request's source as IPv4 digits (also one mapped into IPv6), or "" for another."""
        try:
            ip = ipaddress.ip_address(self.source)
        except ValueError:
            return ""
        if ip.version == 6:
            ip = ip.ipv4_mapped
        return str(ip) if ip else ""

    def _player(self):
        if self.session is None:
            raise NeedSession()
        return self.session()

    def player(self):
        return self._player()[0]

    def player_name(self):
        return self._player()[1] or ""

    def player_email(self):
        return self._player()[2] or ""


class _Anyone:
    """Equal to every player, name and address: the shape check of a statement without a session."""

    def __eq__(self, other):
        return True

    def __ne__(self, other):
        return False

    __hash__ = None


ANYONE = _Anyone()
COMPILED = [Template(*t) for t in TEMPLATES]


def match(statement, database, context):
    """The template, the SQL to run and its parameters; Refused (with the reason) or NeedSession."""
    refusal = None
    for template in COMPILED:
        if database not in template.databases:
            continue
        if template.longest and len(statement) > template.longest:
            # No more work than a length: a statement of the shape the game never sends so long.
            if statement.startswith(template.text[:24]):
                refusal = refusal or "a statement longer than the game's (%d bytes)" % len(statement)
            continue
        if not template.public and context.session is None:
            # A statement of this shape is told that it needs a session.
            probe = Matcher(statement, Context(context.boards, lambda: (ANYONE, ANYONE, ANYONE), context.source),
                            template.groups)
            try:
                if probe.run(template.parts, 0) == len(statement):
                    raise NeedSession()
            except Refused:
                pass
            continue
        m = Matcher(statement, context, template.groups)
        try:
            end = m.run(template.parts, 0)
        except Refused as e:
            refusal = refusal or str(e)
            continue
        if end != len(statement):
            continue
        sql = "".join(m.sql)
        params = list(m.params)
        if template.run:
            sql = template.run.replace("{board}", "`%s`" % m.board).replace("{all}", ", ".join(["%s"] * len(params)))
        extra = ""
        if template.extra:
            extra = template.extra.replace("%", "%%")
            for hole in re.findall(r"\{(me|p0)\}", extra):
                params.append(context.player() if hole == "me" else m.params[0])
            extra = re.sub(r"\{(me|p0)\}", "%s", extra)
        if template.rows:
            extra += " LIMIT %d" % template.rows
        if extra:
            sql = sql.rstrip()
            if sql.endswith(";"):
                sql = sql[:-1] + extra + ";"
            else:
                sql += extra
        return template, sql, tuple(params)
    raise Refused(refusal or "a statement outside the allow-list")


def shape(statement, database, boards, source=""):
    """Refused (with the reason) unless the statement has the shape of one of the game's with its
    values within the game's bounds, whoever sends it: what a statement carries itself, checked
    before anything is asked of the database (whose player it is for is checked once the session
    is known)."""
    match(statement, database, Context(boards, lambda: (ANYONE, ANYONE, ANYONE), source))
