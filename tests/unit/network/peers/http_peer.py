#!/usr/bin/env python3
"""An HTTP/1.1 server on 127.0.0.1 that logs every request it gets.

  http_peer.py PORT [COUNT]

With COUNT it exits (status 0) after answering that many requests. Prints "READY" once listening, then per request one line
"REQ METHOD PATH length=N body=FIRST16 ua=USER-AGENT" and one line
"HDR NAME: VALUE" for each request header whose name starts with "X-".

  /text     200 "hello http", X-Dup twice (first, second), X-Mixed-Case
  /big      200, 300 KiB of "0123456789abcdef" repeated
  /bulk/N   200, N bytes of "x"
  /empty    200 with an empty body
  /missing  404 "not here"
  /silent   sends nothing for 30 s
  /echo     200, "length=N all=C" for a body of one repeated byte C
"""
import http.server
import socketserver
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave at once, not a delayed acknowledgement apart.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def reply(self, status, payload, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def handle_any(self):
        self.server.handled += 1
        data = self.body()
        print("REQ %s %s length=%d body=%s ua=%s" % (self.command, self.path, len(data),
              data[:16].decode("latin-1"), self.headers.get("User-Agent")), flush=True)
        for name, value in self.headers.items():
            if name.lower().startswith("x-"):
                print("HDR %s: %s" % (name, value), flush=True)
        if self.path == "/text":
            self.reply(200, b"hello http", [("X-Dup", "first"), ("X-Dup", "second"), ("X-Mixed-Case", "Yes")])
        elif self.path == "/big":
            self.reply(200, b"0123456789abcdef" * (300 * 1024 // 16))
        elif self.path.startswith("/bulk/"):
            self.reply(200, b"x" * int(self.path[6:]))
        elif self.path == "/empty":
            self.reply(200, b"")
        elif self.path == "/missing":
            self.reply(404, b"not here")
        elif self.path == "/silent":
            time.sleep(30)
        elif self.path == "/echo":
            same = len(set(data)) == 1
            self.reply(200, b"length=%d all=%s" % (len(data), data[:1] if same else b"?"))
        else:
            self.reply(404, b"")
        if self.server.handled == self.server.limit:
            threading.Thread(target=self.server.shutdown).start()

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    handled = 0
    limit = 0


def main():
    server = Server(("127.0.0.1", int(sys.argv[1])), Handler)
    server.limit = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    print("READY", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
