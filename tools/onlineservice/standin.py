#!/usr/bin/python3
"""The online service as the tests start it: service.py's start on loopback with the test hooks,
which a hosted service never has. It ends with the program that started it.

The hooks under /control want the key of control.key (in the service's folder, which never
leaves it) in the "X-Control-Key" header: faults for the SQL replies (/control?fault=none, split,
crlf, lf, error, baddigest, badpadding, oversize, stall, badcounts, cutfield; slowaccounts makes a
reset link take two seconds), statements run as
the database's owner (/control/sql), accounts and sessions made directly (/control/account,
/control/session), the session lifetime (/control/lifetime?seconds=N) and the clock the limits
count in, moved on (/control/clock?advance=SECONDS).
"""
import os
import sys
import time
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app  # noqa: E402
import pymysql  # noqa: E402


class SlowAccounts(app.Accounts):
    """The accounts, whose reset links take seconds to make while the fault "slowaccounts" is on."""

    def __init__(self, service, *args):
        super().__init__(*args)
        self.service = service

    def make_reset(self, email):
        if self.service.fault == "slowaccounts":
            time.sleep(2)
        return super().make_reset(email)


class StandInService(app.Service):
    def __init__(self, settings):
        self.offset = 0.0
        self.fault = "none"
        super().__init__(settings)
        self.control_key = settings["control_key"]

    def make_accounts(self):
        return SlowAccounts(self, self.connector, self.clock)

    def clock(self):
        return time.time() + self.offset


class StandInRequest(app.Request):
    def handle(self):
        if self.path.startswith("/control"):
            try:
                return self.control()
            except (pymysql.MySQLError, KeyError, ValueError) as e:
                return self.reply("error: %s" % (e.args[-1] if e.args else e))
        return super().handle()

    def before_statement(self):
        fault = self.service.fault
        if fault == "error":
            self.reply("error: forced failure")
            return True
        if fault == "stall":
            time.sleep(30)
        return False

    def seal_reply(self, text):
        service, fault = self.service, self.service.fault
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

    def owner(self, database, statement, params=None):
        conn = self.service.connector.connect("owner", database or None)
        try:
            with conn.cursor() as cur:
                cur.execute(statement, params)
                return cur.fetchone() if cur.description else None
        finally:
            conn.close()

    def control(self):
        service, path = self.service, self.path
        if not self.secret_header("X-Control-Key", service.control_key):
            return self.refuse("no control key", answer="error: access denied")
        query = urllib.parse.parse_qs(self.environ.get("QUERY_STRING", ""), keep_blank_values=True)
        first = lambda name: query.get(name, [""])[0]  # noqa: E731
        if path == "/control" and self.environ.get("REQUEST_METHOD") != "POST":
            service.fault = first("fault") or "none"
            return self.reply("ok")
        if path == "/control/lifetime":
            service.accounts.lifetime = max(1, int(first("seconds") or app.SESSION_SECONDS))
            return self.reply("ok")
        if path == "/control/clock":
            service.offset += float(first("advance") or 0)
            return self.reply("ok\n%d\n" % service.clock())
        fields = self.form()
        if fields is None:
            return self.reply("error: bad request")
        if path == "/control/sql":
            row = self.owner(fields.get("database"), fields.get("statement", ""))
            return self.reply("ok\n" + ("" if not row or row[0] is None else str(row[0])))
        if path == "/control/account":
            password = fields.get("password", "")
            code = fields.get("code") or (app.hash_password(password) if password else "")
            userid = int(fields["userid"])
            self.owner("leaderboards", "REPLACE INTO users (userid, name, email, code, fbid, gcid, token, user_state, "
                       "login_tries, steamID) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                       (userid, fields.get("name"), fields.get("email"), code, fields.get("fbid"),
                        fields.get("gcid"), fields.get("token"), fields.get("state", "1"),
                        int(fields.get("tries") or 0), int(fields.get("steamid", "0"))))
            service.accounts.forget_failures(userid)
            return self.reply("ok")
        if path == "/control/session":
            token, lifetime = service.accounts.open_session(int(fields["userid"]))
            return self.reply("ok\n%s\n%d\n" % (token, lifetime))
        return self.reply("not found", 404)


application = app.make_application(StandInService, StandInRequest)


if __name__ == "__main__":
    import service
    sys.exit(service.main(application="standin:application", test_hooks=True))
