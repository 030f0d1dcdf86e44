#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 that answers every request slowly or without end, for the tests
of the client's limits. It writes its port to PORT_FILE and serves until it is killed.

  trickle_server.py PORT_FILE BYTES_PER_STEP SECONDS_PER_STEP [TOTAL_BYTES]

Each step sends BYTES_PER_STEP bytes of a chunked answer and waits SECONDS_PER_STEP; without
TOTAL_BYTES the answer never ends."""
import socketserver
import sys
import time
from http.server import BaseHTTPRequestHandler

port_file, step_bytes, step_seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
total = int(sys.argv[4]) if len(sys.argv) > 4 else None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent = 0
        try:
            while total is None or sent < total:
                chunk = b"x" * step_bytes
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.flush()
                sent += len(chunk)
                if step_seconds:
                    time.sleep(step_seconds)
            self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.rename(port_file + ".part", port_file)
    server.serve_forever()
