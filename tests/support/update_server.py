#!/usr/bin/env python3
"""A small update host for the tests.

Serves a folder over HTTP (or HTTPS with --cert/--key) on a free loopback port and prints the
port on its first output line. A few path prefixes play misbehaving servers:
  /slow/...   the file in small blocks with a pause between them
  /stall/...  the headers and the first block, then nothing
  /tiny/...   a 2000-byte answer instead of the file
  /trickle/.. the headers, then one byte of the file every 0.3 s
  /endless/.. a version list that never ends (no length announced)
A request for an absolute URL (as a client sends it to a proxy) is served from the folder too,
so the server can stand in for a proxy. Every request is appended to --log as
"METHOD PATH AGENT PROXY".
"""
import argparse
import functools
import http.server
import os
import ssl
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    log_path = None

    def log_message(self, format, *args):
        pass

    def _record(self, proxied):
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8") as log:
                agent = self.headers.get("User-Agent", "")
                log.write(f"{self.command} {self.path} {agent} {'proxy' if proxied else 'direct'}\n")

    def _route(self):
        proxied = self.path.startswith("http://") or self.path.startswith("https://")
        if proxied:
            parts = urllib.parse.urlsplit(self.path)
            self.path = parts.path + (("?" + parts.query) if parts.query else "")
        self._record(proxied)
        for mode in ("slow", "stall", "tiny", "trickle", "endless"):
            prefix = "/" + mode + "/"
            if self.path.startswith(prefix):
                self.path = self.path[len(prefix) - 1:]
                return mode
        return None

    def do_HEAD(self):
        self._route()
        super().do_HEAD()

    def do_GET(self):
        mode = self._route()
        if mode is None:
            return super().do_GET()
        if mode == "endless":
            return self._endless()
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return self.send_error(404)
        with open(path, "rb") as f:
            data = f.read()
        if mode == "tiny":
            data = (b"<html><body>Temporarily moved</body></html>\n" * 100)[:2000]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            if mode == "tiny":
                self.wfile.write(data)
            elif mode == "trickle":
                for start in range(len(data)):
                    self.wfile.write(data[start:start + 1])
                    self.wfile.flush()
                    time.sleep(0.3)
            elif mode == "slow":
                for start in range(0, len(data), 4096):
                    self.wfile.write(data[start:start + 4096])
                    self.wfile.flush()
                    time.sleep(0.05)
            else:
                self.wfile.write(data[:1024])
                self.wfile.flush()
                time.sleep(3600)
        except (BrokenPipeError, ConnectionResetError):
            pass


    def _endless(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(b"[ZipVersion]\r\n")
            line = b"HalvornPricing=20300\r\n" * 1000
            while True:
                self.wfile.write(line)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    args = parser.parse_args()
    Handler.log_path = args.log
    handler = functools.partial(Handler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
