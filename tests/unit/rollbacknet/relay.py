#!/usr/bin/env python3
"""A relay server for the networked rollback tests, written from the relay
message format and the client's relay connection: it answers pings, admits
clients to one room, starts the game, forwards chat, preferences and peer
datagrams, hands a late joiner the state in slices and records checksum
reports. It can also act as a lossy, slow link for the peer datagrams it
forwards (drop rate, delay, fixed seed). It stops when its standard input
closes or after --max-seconds, then writes its report."""
import argparse
import heapq
import os
import random
import select
import socket
import struct
import sys
import time

MAGIC = b'pvlrelay'
HEADER = struct.Struct('<8s3BBI')
PING, PONG, ACK = 4, 5, 6
UNACKED = {PING, PONG, ACK, 16}


def msg(mtype, msg_id, payload=b''):
    return HEADER.pack(MAGIC, 1, 8, 0, mtype, msg_id) + payload


class Client:
    def __init__(self, addr, slot):
        self.addr = addr
        self.slot = slot
        self.next_id = 1
        self.pending = {}          # id -> bytes, resent until acknowledged
        self.seen = set()          # ids received from this client
        self.stream6 = 0           # chat numbers towards this client
        self.stream7 = 0           # start-game and preference numbers
        self.started = False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--port-file', required=True)
    ap.add_argument('--report', required=True)
    ap.add_argument('--room-size', type=int, default=2)
    ap.add_argument('--players-at-start', type=int, default=0)
    ap.add_argument('--join-frame', type=int, default=-1)
    ap.add_argument('--drop', type=float, default=0.0)
    ap.add_argument('--delay-ms', type=float, default=0.0)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--max-seconds', type=float, default=60.0)
    ap.add_argument('--reject-reason', type=int, default=-1)
    # A state request for "the confirmed frame" (negative) sent to slot 0 as
    # soon as it is admitted, before it can have confirmed anything.
    ap.add_argument('--early-state-request', action='store_true')
    # A player announced to join at --ghost-frame in --ghost-slot half a
    # second after the game starts, who never comes and is dropped --ghost-drop-after seconds
    # later; the slot is then free for the next late joiner.
    ap.add_argument('--ghost-slot', type=int, default=-1)
    ap.add_argument('--ghost-frame', type=int, default=-1)
    ap.add_argument('--ghost-drop-after', type=float, default=1.0)
    # Chat towards each client is held until this many messages wait, then
    # sent newest first (with their own stream numbers).
    ap.add_argument('--hold-chat', type=int, default=0)
    args = ap.parse_args()
    at_start = args.players_at_start or args.room_size
    rng = random.Random(args.seed)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(('127.0.0.1', 0))
    sock.setblocking(False)
    with open(args.port_file + '.tmp', 'w') as f:
        f.write(str(sock.getsockname()[1]))
    os.replace(args.port_file + '.tmp', args.port_file)

    clients = {}
    by_slot = {}
    report = []
    start_requests = {}
    delayed = []                    # (due, order, data, addr)
    order = 0
    stats = {'forwarded': 0, 'dropped': 0, 'strangers': 0, 'slices': 0}
    deadline = time.monotonic() + args.max_seconds
    last_resend = 0.0
    ghost_join_due = None           # half a second after the start
    ghost_drop_due = None
    held_chat = {}                  # client -> [(stream number, payload)]
    t0 = time.monotonic()

    def send_reliable(client, mtype, payload):
        data = msg(mtype, client.next_id, payload)
        client.pending[client.next_id] = data
        client.next_id += 1
        sock.sendto(data, client.addr)

    def admit(addr):
        slot = len(clients)
        c = Client(addr, slot)
        clients[addr] = c
        by_slot[slot] = c
        report.append(f'admit {slot} {addr[1]}')
        if args.reject_reason >= 0:
            send_reliable(c, 2, struct.pack('<B', args.reject_reason) + b'no room'.ljust(256, b'\0'))
            return
        start_mask = (1 << at_start) - 1
        if slot < at_start:
            send_reliable(c, 3, struct.pack('<BBiI', args.room_size, slot, -1, start_mask))
            if slot == 0 and args.early_state_request:
                send_reliable(c, 17, struct.pack('<i', -1))
            return
        # A late joiner: the players in the game learn the join frame, one
        # of them is asked for the state of that frame. The joiner's mask
        # holds every player admitted so far, itself included.
        f = args.join_frame
        mask = 0
        for s in by_slot:
            mask |= 1 << s
        send_reliable(c, 3, struct.pack('<BBiI', args.room_size, slot, f, mask))
        for other in list(clients.values()):
            if other is not c:
                send_reliable(other, 15, struct.pack('<BI', slot, f))
        send_reliable(by_slot[0], 17, struct.pack('<I', f))
        report.append(f'join {slot} {f}')

    def on_relay(data, addr):
        nonlocal order, ghost_join_due
        if len(data) < HEADER.size:
            return
        _, _, _, _, mtype, msg_id = HEADER.unpack_from(data)
        body = data[HEADER.size:]
        c = clients.get(addr)
        if mtype == PING:
            sock.sendto(msg(PONG, 0, body[:8]), addr)
            return
        if mtype == ACK:
            if c is not None and len(body) >= 4:
                c.pending.pop(struct.unpack_from('<I', body)[0], None)
            return
        if mtype not in UNACKED:
            sock.sendto(msg(ACK, 0, struct.pack('<I', msg_id)), addr)
        if c is None:
            if mtype == 1 and len(clients) < args.room_size:
                admit(addr)
            return
        if msg_id in c.seen and mtype not in UNACKED:
            return
        c.seen.add(msg_id)
        if mtype == 7:
            peers, _ = struct.unpack_from('<II', body)
            start_requests[c.slot] = peers
            if len(start_requests) >= at_start:
                for other in clients.values():
                    if not other.started:
                        other.started = True
                        send_reliable(other, 8, struct.pack('<II', peers, other.stream7))
                        other.stream7 += 1
                report.append(f'start {peers}')
                if args.ghost_slot >= 0 and ghost_join_due is None:
                    ghost_join_due = time.monotonic() + 0.5
        elif mtype == 10:
            frame, checksum = struct.unpack_from('<II', body)
            report.append(f'checksum {c.slot} {frame} {checksum}')
        elif mtype == 11:
            _, dest, _ = struct.unpack_from('<III', body)
            text = body[12:140].split(b'\0')[0].decode()
            report.append(f'chat {c.slot} {int((time.monotonic() - t0) * 1000)} {text}')
            for other in clients.values():
                if other is not c:
                    payload = struct.pack('<III', c.slot, dest, other.stream6) + body[12:140]
                    other.stream6 += 1
                    if args.hold_chat <= 0:
                        send_reliable(other, 11, payload)
                        continue
                    held = held_chat.setdefault(other.slot, [])
                    held.append(payload)
                    if len(held) >= args.hold_chat:
                        for p in reversed(held):
                            send_reliable(other, 11, p)
                        held.clear()
        elif mtype == 12:
            _, _, length = struct.unpack_from('<III', body)
            report.append(f'prefs {c.slot} {length}')
            for other in clients.values():
                if other is not c:
                    send_reliable(other, 12, struct.pack('<III', c.slot, other.stream7, length) + body[12:12 + length])
                    other.stream7 += 1
        elif mtype == 14:
            report.append(f'player-dropped {c.slot} {struct.unpack_from("<I", body)[0]}')
        elif mtype == 16:
            report.append(f'frame-report {c.slot} {struct.unpack_from("<I", body)[0]}')
        elif mtype == 18:
            stats['slices'] += 1
            for other in clients.values():
                if other is not c and other.slot >= at_start:
                    send_reliable(other, 18, body)

    def on_peer(data, addr):
        nonlocal order
        c = clients.get(addr)
        if c is None or len(data) < 5:
            stats['strangers'] += 1
            return
        dest = by_slot.get(data[4])
        if dest is None:
            return
        if args.drop > 0 and rng.random() < args.drop:
            stats['dropped'] += 1
            return
        out = bytes([c.slot]) + data[1:]
        stats['forwarded'] += 1
        if args.delay_ms > 0:
            order += 1
            heapq.heappush(delayed, (time.monotonic() + args.delay_ms / 1000.0, order, out, dest.addr))
        else:
            sock.sendto(out, dest.addr)

    while time.monotonic() < deadline:
        now = time.monotonic()
        timeout = 0.01
        if delayed:
            timeout = max(0.0, min(timeout, delayed[0][0] - now))
        readable, _, _ = select.select([sock, sys.stdin], [], [], timeout)
        if sys.stdin in readable and not sys.stdin.buffer.read1(4096):
            break
        if sock in readable:
            for _ in range(256):
                try:
                    data, addr = sock.recvfrom(2048)
                except BlockingIOError:
                    break
                (on_relay if data[:8] == MAGIC else on_peer)(data, addr)
        now = time.monotonic()
        if ghost_join_due is not None and ghost_drop_due is None and now >= ghost_join_due:
            for other in clients.values():
                send_reliable(other, 15, struct.pack('<BI', args.ghost_slot, args.ghost_frame))
            ghost_drop_due = now + args.ghost_drop_after
            report.append(f'join {args.ghost_slot} {args.ghost_frame}')
        if ghost_drop_due is not None and now >= ghost_drop_due:
            ghost_drop_due = float('inf')
            for other in clients.values():
                send_reliable(other, 13, struct.pack('<I', args.ghost_slot))
            report.append(f'drop {args.ghost_slot}')
        while delayed and delayed[0][0] <= now:
            _, _, data, dest = heapq.heappop(delayed)
            sock.sendto(data, dest)
        if now - last_resend > 0.1:
            last_resend = now
            for c in clients.values():
                for data in c.pending.values():
                    sock.sendto(data, c.addr)

    report.append('stats ' + ' '.join(f'{k}={v}' for k, v in stats.items()))
    with open(args.report, 'w') as f:
        f.write('\n'.join(report) + '\n')


if __name__ == '__main__':
    main()
