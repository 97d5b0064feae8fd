#!/usr/bin/env python3
# The HTTP server of the http_requests case: the unit tests' logging server
# on port 6530, ending after the case's four requests.
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
peer = os.path.join(here, "..", "..", "..", "unit", "network", "peers", "http_peer.py")
os.execvp(sys.executable, [sys.executable, peer, "6530", "4"])
