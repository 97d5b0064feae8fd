#!/usr/bin/env python3
"""Writes wire_fixtures.txt: the byte strings of the peer and relay messages
the format tests build, laid out by hand from the message tables with
struct (little-endian, no padding). One case per line: name, then hex."""
import struct
from pathlib import Path

cases = []


def peer(name, routing, queue, magic, seq, mtype, payload):
    cases.append((name, struct.pack('<IBHHBBB', routing, queue, magic, seq, mtype, 1, 0) + payload))


def status(disconnected, generation, last_frame):
    return struct.pack('<Ii', ((generation << 1) & 0xFFFFFFFF) | disconnected, last_frame)


def input_payload(statuses, start_gen, start_frame, ack_gen, disc, ack_frame, num_bits, size, bits):
    body = b''.join(status(*s) for s in statuses)
    body += struct.pack('<IiII', start_gen, start_frame, ack_gen, ((ack_frame << 1) & 0xFFFFFFFF) | disc)
    return body + struct.pack('<HB', num_bits, size) + bytes(bits)


peer('peer_sync_request', 0x01020304, 2, 0xBEEF, 0x1234, 1, struct.pack('<IHB', 0xABCD, 0, 0))
peer('peer_sync_reply', 0, 0, 0x0101, 0xFFFF, 2, struct.pack('<I', 0xABCD))
peer('peer_input_empty', 0, 1, 0x1111, 7, 3,
     input_payload([(0, 0, 5), (1, -1, -1), (0, 3, 100), (0, 0, -1)], 0, 0, 2, 0, -1, 0, 0, []))
peer('peer_input_bits', 0x0A0B0C0D, 3, 0x2222, 0x8000, 3,
     input_payload([(0, 4, 103)] * 4, 4, 100, 7, 1, 99, 13, 2, [0xA5, 0x1F]))
peer('peer_quality_report', 0, 0, 0x3333, 1, 4, struct.pack('<bbI', 60, -2, 123456))
peer('peer_quality_reply', 0, 0, 0x3333, 2, 5, struct.pack('<I', 0xDEADBEEF))
peer('peer_keep_alive', 0, 0xE8, 0x4444, 3, 6, b'')
peer('peer_input_ack_none', 0, 0, 0x5555, 4, 7, struct.pack('<II', 5, 0x7FFFFFFF))
peer('peer_input_ack_frame', 0, 0, 0x5555, 5, 7, struct.pack('<II', 5, 1000))


def relay(name, mtype, msg_id, payload):
    cases.append((name, b'pvlrelay' + bytes([1, 8, 0, mtype]) + struct.pack('<I', msg_id) + payload))


def text(s, n):
    raw = s.encode()
    return raw + bytes(n - len(raw))


relay('relay_request_info', 1, 0, struct.pack('<IQ', 0x11223344, 0x0102030405060708) + bytes(range(16)) +
      struct.pack('<Bi', 1, 37))
relay('relay_connection_rejected', 2, 9, struct.pack('<B', 6) + text('room closed', 256))
relay('relay_response_info', 3, 1, struct.pack('<BBiI', 4, 2, -1, 5))
relay('relay_ping', 4, 0, struct.pack('<Q', 0x100000005))
relay('relay_pong', 5, 0, struct.pack('<Q', 0x100000005))
relay('relay_msg_ack', 6, 0, struct.pack('<I', 77))
relay('relay_start_game_request', 7, 5, struct.pack('<II', 3, 0))
relay('relay_start_game', 8, 6, struct.pack('<II', 3, 4))
relay('relay_end_game', 9, 7, text('bye', 256))
relay('relay_checksum_report', 10, 8, struct.pack('<II', 60, 0xCAFEBABE))
relay('relay_chat', 11, 10, struct.pack('<III', 0xFFFFFFFF, 1, 2) + text('hi', 128))
relay('relay_prefs_long', 12, 11, struct.pack('<III', 0xFFFFFFFF, 1, 1500) + bytes(i % 251 for i in range(800)))
relay('relay_prefs_short', 12, 12, struct.pack('<III', 2, 0, 3) + b'abc')
relay('relay_drop_player', 13, 13, struct.pack('<I', 2))
relay('relay_player_dropped', 14, 14, struct.pack('<I', 3))
relay('relay_join_player', 15, 15, struct.pack('<BI', 1, 300))
relay('relay_frame_report', 16, 0, struct.pack('<I', 600))
relay('relay_state_requested', 17, 16, struct.pack('<I', 0xFFFFFFFF))
relay('relay_state_long', 18, 17, struct.pack('<BBBIII', 1, 2, 1, 1200, 300, 0) + bytes(i % 253 for i in range(1000)))
relay('relay_state_short', 18, 18, struct.pack('<BBBIII', 0, 1, 0, 5, 301, 2) + b'\x01\x02\x03\x04\x05')
relay('relay_type_0', 0, 19, b'')
relay('relay_type_19', 19, 20, b'')

assert len(dict(cases)['peer_input_empty']) == 63
assert len(dict(cases)['relay_request_info']) == 49
out = Path(__file__).with_name('wire_fixtures.txt')
out.write_text(''.join(f'{name} {data.hex()}\n' for name, data in cases))
