"""Web pages the companion opens in the browser (product site, game site with the news page,
forum, portal home, the portal's registration and password pages): any GET is answered with one
small Chinese HTML page that names the address asked for, so that a person who clicks through the
companion sees which page it opened. Point each site setting at a path of its own below the
service's URL (for example ProductSite=<url>/product)."""

import html
from urllib.parse import unquote

from .http import HttpService

PAGE = """<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>{title}</title></head>
<body style="font-family: sans-serif; margin: 2em">
<h1>{title}</h1>
<p>本机替身网页 (stand-in page): <code>{address}</code></p>
</body></html>
"""


class PagesService(HttpService):
    name = "pages"

    def respond(self, req, fault, body):
        if req.command not in ("GET", "HEAD"):
            return self.send(req, 405, [("Allow", "GET, HEAD")], b"method not allowed\n", fault)
        site = unquote(req.path).lstrip("/").split("/", 1)[0].split("?", 1)[0] or "home"
        page = PAGE.format(title=html.escape("激战2Tavrin · " + site),
                           address=html.escape(unquote(req.path)))
        self.send(req, 200, [("Content-Type", "text/html; charset=utf-8")], page.encode("utf-8"),
                  fault)
