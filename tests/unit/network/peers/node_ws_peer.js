// WebSocket peers built on Debian's node-ws (the `ws` module, run with
// NODE_PATH=/usr/share/nodejs), for the runner's client and server. ws
// itself enforces the protocol: a server closes with 1002 on an unmasked
// client frame, a client fails on a wrong Sec-WebSocket-Accept or a masked
// server frame. Each peer prints what it saw, one line each.
//
//   node_ws_peer.js echo PORT [bench]  echoes every message with its type
//                                   until "bye"; prints "got text|binary
//                                   LENGTH" for each; with "bench", prints
//                                   nothing and serves connection after
//                                   connection until killed
//   node_ws_peer.js ping PORT       pings every 100 ms and prints "pong N"
//                                   for each answer; echoes messages as echo
//                                   does; on "bye" closes with 1000 once 5
//                                   pongs came back
//   node_ws_peer.js fragments PORT  sends "Hel"+"lo "+"world" as fragments of
//                                   one text message, then a binary 01 02
//   node_ws_peer.js close PORT      closes with 1001 "going away" at once
//   node_ws_peer.js client URL      a client of a game's raw server: sends
//                                   "hi" as text and 03 04 as binary, prints
//                                   each reply and "closed CODE"
//
// Servers listen on 127.0.0.1 and print "READY" once listening; every peer
// but the bench's server ends by itself after 20 s at the latest.
'use strict';
const { WebSocket, WebSocketServer } = require('ws');

const [mode, where, option] = process.argv.slice(2);
const say = (line) => process.stdout.write(line + '\n');
if (option !== 'bench') setTimeout(() => { say('timeout'); process.exit(3); }, 20000).unref();

function describe(data, isBinary) {
  return isBinary ? 'binary ' + Buffer.from(data).toString('hex') : 'text ' + data.toString();
}

function serve(onConnection) {
  const server = new WebSocketServer({ host: '127.0.0.1', port: Number(where) });
  server.on('listening', () => say('READY'));
  server.on('connection', (ws) => {
    ws.on('error', (error) => say('error ' + error.message));
    ws.on('close', (code) => {
      say('closed ' + code);
      if (option !== 'bench') server.close();
    });
    onConnection(ws);
  });
}

if (mode === 'echo') {
  serve((ws) => ws.on('message', (data, isBinary) => {
    if (!isBinary && data.toString() === 'bye') { ws.close(1000); return; }
    if (option !== 'bench') say('got ' + (isBinary ? 'binary ' : 'text ') + data.length);
    ws.send(data, { binary: isBinary });
  }));
} else if (mode === 'ping') {
  serve((ws) => {
    let pongs = 0;
    let closing = false;
    const timer = setInterval(() => ws.ping(), 100);
    ws.on('pong', () => {
      say('pong ' + ++pongs);
      if (closing && pongs >= 5) { clearInterval(timer); ws.close(1000); }
    });
    ws.on('close', () => clearInterval(timer));
    ws.on('message', (data, isBinary) => {
      if (!isBinary && data.toString() === 'bye') { closing = true; return; }
      say('got ' + (isBinary ? 'binary ' : 'text ') + data.length);
      ws.send(data, { binary: isBinary });
    });
  });
} else if (mode === 'fragments') {
  serve((ws) => {
    ws.send('Hel', { fin: false });
    ws.send('lo ', { fin: false });
    ws.send('world', { fin: true });
    ws.send(Buffer.from([1, 2]), { binary: true });
    ws.on('message', (data, isBinary) => {
      if (!isBinary && data.toString() === 'bye') ws.close(1000);
    });
  });
} else if (mode === 'close') {
  serve((ws) => ws.close(1001, 'going away'));
} else if (mode === 'client') {
  const ws = new WebSocket(where);
  let replies = 0;
  ws.on('open', () => {
    say('open');
    ws.send('hi');
    ws.send(Buffer.from([3, 4]));
  });
  ws.on('message', (data, isBinary) => {
    say('reply ' + describe(data, isBinary));
    if (++replies === 2) ws.close(1000, 'done');
  });
  ws.on('error', (error) => say('error ' + error.message));
  ws.on('close', (code) => { say('closed ' + code); process.exit(0); });
} else {
  say('unknown mode ' + mode);
  process.exit(2);
}
