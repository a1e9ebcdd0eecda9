"""The board shared by every service: faults chosen by the test, and the requests received."""

import base64
import threading

# Keys a fault rule may carry; anything else is refused so that a misspelt key fails loudly.
FAULT_KEYS = {
    "status",          # int: answer with this status instead of the service's own answer
    "body",            # text (UTF-8): the body of that answer (also on its own, with status 200)
    "body_base64",     # the same for binary bodies
    "headers",         # {name: value}: extra response headers
    "content_length",  # "missing" (no header, connection closed after the body) or a wrong int
    "chunked",         # true: send the body with chunked transfer encoding
    "drop_after",      # int: close the connection after this many body bytes
    "stall",           # seconds to wait; before the status line unless stall_after is given
    "stall_after",     # int: body bytes to send before the stall (the rest follows afterwards)
    "ignore_range",    # true: answer 200 with the whole file whatever Range asks for
    "times",           # int: the rule is removed after this many requests (default: stays)
}


class Fault:
    """One rule for one (service, path): how to answer, or how to spoil the answer."""

    def __init__(self, rule=None):
        rule = dict(rule or {})
        unknown = set(rule) - FAULT_KEYS
        if unknown:
            raise ValueError("unknown fault keys: " + ", ".join(sorted(unknown)))
        self.status = _optional_int(rule, "status")
        self.body = None
        if "body" in rule:
            self.body = str(rule["body"]).encode("utf-8")
        if "body_base64" in rule:
            self.body = base64.b64decode(rule["body_base64"])
        headers = rule.get("headers", {})
        if not isinstance(headers, dict):
            raise ValueError("headers must be an object")
        self.headers = [(str(k), str(v)) for k, v in headers.items()]
        content_length = rule.get("content_length")
        if content_length not in (None, "missing") and not isinstance(content_length, int):
            raise ValueError('content_length must be "missing" or an integer')
        self.content_length = content_length
        self.chunked = bool(rule.get("chunked", False))
        self.drop_after = _optional_int(rule, "drop_after")
        self.stall = float(rule.get("stall", 0) or 0)
        self.stall_after = _optional_int(rule, "stall_after")
        self.ignore_range = bool(rule.get("ignore_range", False))
        self.times = _optional_int(rule, "times")

    @property
    def replaces_answer(self):
        return self.status is not None or self.body is not None

    @property
    def spoils_stream(self):
        return (self.chunked or self.content_length is not None or self.drop_after is not None
                or self.stall_after is not None)


def _optional_int(rule, key):
    value = rule.get(key)
    if value is None:
        return None
    if not isinstance(value, int) or isinstance(value, bool):
        raise ValueError(key + " must be an integer")
    return value


NO_FAULT = Fault()


class Board:
    def __init__(self):
        self._lock = threading.Lock()
        self._faults = {}
        self._requests = []

    def set_fault(self, service, path, rule):
        fault = Fault(rule)
        with self._lock:
            self._faults[(service, path)] = fault

    def clear_fault(self, service, path):
        with self._lock:
            self._faults.pop((service, path), None)

    def take_fault(self, service, target):
        """The rule for a request target: an exact match of the whole target (with its query)
        wins over a match of the path alone. Counts down rules with a limited number of uses."""
        path = target.split("?", 1)[0]
        with self._lock:
            for key in ((service, target), (service, path)):
                fault = self._faults.get(key)
                if fault is None:
                    continue
                if fault.times is not None:
                    fault.times -= 1
                    if fault.times <= 0:
                        del self._faults[key]
                return fault
        return NO_FAULT

    def record(self, service, method, target, headers, body):
        entry = {
            "service": service,
            "method": method,
            "target": target,
            "headers": [[name, value] for name, value in headers],
            "body": body.decode("utf-8", "replace"),
            "body_base64": base64.b64encode(body).decode("ascii"),
        }
        with self._lock:
            self._requests.append(entry)

    def requests(self, service=None):
        with self._lock:
            return [r for r in self._requests if service in (None, r["service"])]

    def reset(self):
        with self._lock:
            self._faults.clear()
            self._requests.clear()
