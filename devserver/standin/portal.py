"""The portal's sign-in service and its avatar hosts.

Sign-in (`portal_tls`, HTTPS, addressed as localhost):
GET /sso/login?username=NAME@MAILDOMAIN&password=MD5&domain=DOMAIN answers JSON from the accounts
in <root>/portal/accounts.json, read at every request so that a test can change them:

    {"player01": {"password": "secret", "uid": "12345"}, "busy": {"password": "x", "status": 4}}

Account members (all but "password" optional):
    password        the plain password; the request must carry its MD5 over UTF-8
    uid             the account number carried in the cookie "ppinf30418"
    cookie          false: no cookie; a text: this cookie value instead of the built one
    status          answer this status instead of 1 once the password matched
    status_as_text  true: "status" is sent as a JSON string
    msg             the "msg" text; null leaves the member out (default "ok")
    pad             that many filler bytes in an extra member, to make long answers

An unknown user gets status 6, a wrong digest status 7, a request without the three parameters
status -2, each with a "msg". Slow answers and broken transfers come from the fault rules on the
path "/sso/login".

Avatar hosts (`avatars`, HTTP): GET /avatar<n>/avatar/YWxqaGBf/<h1>/<h2>/<h3>/<uid>/small.jpg is
answered only when n is the host number of the uid (the uid modulo 3, 0 counting as 3) and h1 to h3
are the first six hex digits of the MD5 of its text; the picture is <root>/avatars/<uid>.jpg when
present, else a small built-in JPEG. Point the companion at it with AvatarHostPrefix=<url>/avatar
and an empty AvatarHostSuffix.
"""

import base64
import hashlib
import json
import os
import re
from urllib.parse import parse_qs, unquote, urlsplit

from .http import HttpService

COOKIE = "ppinf30418"

# 48x48 gradient, for accounts without a picture of their own.
DEFAULT_AVATAR = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAA0JCgsKCA0LCgsODg0PEyAVExISEyccHhcgLikxMC4pLSwzOko+MzZG"
    "NywtQFdBRkxOUlNSMj5aYVpQYEpRUk//2wBDAQ4ODhMREyYVFSZPNS01T09PT09PT09PT09PT09PT09PT09PT09P"
    "T09PT09PT09PT09PT09PT09PT09PT09PT0//wAARCAAwADADASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAA"
    "AAP/xAAWEAEBAQAAAAAAAAAAAAAAAAAAERL/xAAYAQEBAAMAAAAAAAAAAAAAAAAABAEFBv/EABURAQEAAAAAAAAA"
    "AAAAAAAAAAAT/9oADAMBAAIRAxEAPwCEIpCOgaKicIpCBROEUhAopkypkyyionkypkyFE8mVMmQopCKQghonCKQg"
    "UThFIQKP/9k=")

_AVATAR_PATH = re.compile(r"^/avatar(\d+)/avatar/YWxqaGBf/([0-9a-f]{2})/([0-9a-f]{2})/([0-9a-f]{2})/"
                          r"([^/]*)/small\.jpg$")


def host_number(uid):
    digits = re.match(r"\d*", uid).group(0)
    remainder = int(digits) % 3 if digits else 0
    return remainder or 3


def sign_in_cookie(uid):
    """A cookie value shaped like the portal's: fields split by "|", the last one URL-safe
    base64 (no padding) of a text holding "uid:<number>"."""
    inner = "id:%s|uid:%s|nick:stand-in" % (uid, uid)
    encoded = base64.urlsafe_b64encode(inner.encode("utf-8")).decode("ascii").rstrip("=")
    return "1|1700000000|%s" % encoded


class PortalSignInService(HttpService):
    def __init__(self, board, stop_event, root, name="portal_tls", tls_context=None):
        self.name = name
        self.accounts_path = os.path.join(os.path.realpath(root), "portal", "accounts.json")
        super().__init__(board, stop_event, tls_context)

    def _accounts(self):
        try:
            with open(self.accounts_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def respond(self, req, fault, body):
        url = urlsplit(req.path)
        if req.command != "GET" or url.path != "/sso/login":
            return self.send(req, 404, [("Content-Type", "text/plain")], b"not found\n", fault)
        query = parse_qs(url.query, keep_blank_values=True)
        if any(len(query.get(key, [])) != 1 for key in ("username", "password", "domain")):
            return self._answer(req, fault, {"status": -2, "msg": "missing parameter"})
        name = query["username"][0].rsplit("@", 1)[0]
        account = self._accounts().get(name)
        if account is None:
            return self._answer(req, fault, {"status": 6, "msg": "no such user"})
        digest = hashlib.md5(str(account.get("password", "")).encode("utf-8")).hexdigest()
        if query["password"][0] != digest:
            return self._answer(req, fault, {"status": 7, "msg": "wrong password"})

        status = account.get("status", 1)
        document = {"status": str(status) if account.get("status_as_text") else status}
        msg = account.get("msg", "ok")
        if msg is not None:
            document["msg"] = msg
        if account.get("pad"):
            document["pad"] = "x" * int(account["pad"])
        headers = []
        cookie = account.get("cookie", True)
        if status == 1 and cookie is not False:
            value = cookie if isinstance(cookie, str) else sign_in_cookie(account.get("uid", ""))
            headers.append(("Set-Cookie", "%s=%s; path=/; domain=localhost" % (COOKIE, value)))
        return self._answer(req, fault, document, headers)

    def _answer(self, req, fault, document, headers=()):
        body = json.dumps(document, ensure_ascii=False).encode("utf-8")
        self.send(req, 200, [("Content-Type", "application/json;charset=UTF-8")] + list(headers),
                  body, fault)


class AvatarService(HttpService):
    def __init__(self, board, stop_event, root, name="avatars", tls_context=None):
        self.name = name
        self.root = os.path.realpath(root)
        super().__init__(board, stop_event, tls_context)

    def respond(self, req, fault, body):
        match = _AVATAR_PATH.match(urlsplit(req.path).path)
        if req.command != "GET" or not match:
            return self.send(req, 404, [("Content-Type", "text/plain")], b"not found\n", fault)
        uid = unquote(match.group(5))
        digest = hashlib.md5(uid.encode("utf-8")).hexdigest()
        if int(match.group(1)) != host_number(uid) or "".join(match.group(2, 3, 4)) != digest[:6]:
            return self.send(req, 404, [("Content-Type", "text/plain")], b"no such avatar\n", fault)
        picture = DEFAULT_AVATAR
        own = os.path.join(self.root, "avatars", uid + ".jpg")
        if uid and "/" not in uid and os.path.isfile(own):
            with open(own, "rb") as f:
                picture = f.read()
        self.send(req, 200, [("Content-Type", "image/jpeg")], picture, fault)
