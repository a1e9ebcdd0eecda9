"""The usage statistics service: takes form posts at its report path and answers "1", as the real
service does for a report it accepts. Every report is recorded; a test chooses other answers
(for example "1\\n", a status, a stall) with the usual fault rules for that path."""

from urllib.parse import urlsplit

from .http import HttpService

REPORT_PATH = "/tools/game_box/pts/web/TV_usage.php"


class StatsService(HttpService):
    name = "stats"

    def respond(self, req, fault, body):
        if urlsplit(req.path).path != REPORT_PATH:
            return self.send(req, 404, [("Content-Type", "text/plain")], b"not found\n", fault)
        if req.command != "POST":
            return self.send(req, 405, [("Allow", "POST")], b"method not allowed\n", fault)
        return self.send(req, 200, [("Content-Type", "text/html")], b"1", fault)
