#!/usr/bin/env python3
# Lets profile_passes.game start (its breakpoint list) and goes, sending no
# status request, so the profiler stays as -profiledump set it.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import qxdebug  # noqa: E402

print("READY", flush=True)
dbg = qxdebug.Debugger("127.0.0.1", 6740)
dbg.set_breakpoints([])
dbg.close()
