"""The control channel: tests choose faults and read back the requests the services received.

    POST /fault      {"service": "files", "path": "/a.bin", ...rule}   set (replace) one rule
    POST /fault      {"service": "files", "path": "/a.bin", "clear": true}   remove it
    POST /reset      forget every rule and every recorded request
    GET  /requests   recorded requests as JSON (?service=NAME to filter)
    GET  /requests.txt   the same as text blocks: "service method target", header lines, blank line
    GET  /state      the state file's content
    POST /stop       stop every service and end the process
"""

import json
from urllib.parse import parse_qs, urlsplit

from .http import HttpService


class ControlService(HttpService):
    name = "control"
    record_requests = False

    def __init__(self, board, stop_event, state):
        self.state = state  # callable giving the state document
        super().__init__(board, stop_event)

    def respond(self, req, fault, body):
        url = urlsplit(req.path)
        query = parse_qs(url.query)
        route = (req.command, url.path)
        try:
            if route == ("POST", "/fault"):
                rule = json.loads(body or b"{}")
                service, path = rule.pop("service"), rule.pop("path")
                if rule.pop("clear", False):
                    self.board.clear_fault(service, path)
                else:
                    self.board.set_fault(service, path, rule)
                return self._answer(req, 200, {"ok": True})
            if route == ("POST", "/reset"):
                self.board.reset()
                return self._answer(req, 200, {"ok": True})
            if route == ("GET", "/requests"):
                return self._answer(req, 200, self.board.requests(_one(query, "service")))
            if route == ("GET", "/requests.txt"):
                text = "".join(_as_text(r) for r in self.board.requests(_one(query, "service")))
                return self.send(req, 200, [("Content-Type", "text/plain; charset=utf-8")],
                                 text.encode("utf-8"))
            if route == ("GET", "/state"):
                return self._answer(req, 200, self.state())
            if route == ("POST", "/stop"):
                self._answer(req, 200, {"ok": True})
                self.stop_event.set()
                return
        except (KeyError, ValueError, TypeError) as error:
            return self._answer(req, 400, {"error": str(error)})
        return self._answer(req, 404, {"error": "no such control request"})

    def _answer(self, req, status, document):
        self.send(req, status, [("Content-Type", "application/json")],
                  json.dumps(document, ensure_ascii=False).encode("utf-8"))


def _one(query, key):
    values = query.get(key)
    return values[0] if values else None


def _as_text(request):
    lines = ["%s %s %s" % (request["service"], request["method"], request["target"])]
    lines += ["%s: %s" % (name, value) for name, value in request["headers"]]
    return "\n".join(lines) + "\n\n"
