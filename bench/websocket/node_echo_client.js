// The node-ws side of the WebSocket benchmark: COUNT binary messages of
// SIZE bytes sent one at a time, each after the echo of the one before, the
// way a ws user writes a request/answer loop. Prints the loop's wall time
// in seconds. CA, when given, is the one authority trusted for wss.
//   node node_echo_client.js URL COUNT SIZE [CA]
'use strict';
const fs = require('fs');
const { WebSocket } = require('ws');

const [url, countText, sizeText, ca] = process.argv.slice(2);
const count = Number(countText);
const payload = Buffer.alloc(Number(sizeText), 'p');
const ws = new WebSocket(url, ca ? { ca: fs.readFileSync(ca) } : {});
let left = count;
let start;
ws.on('open', () => {
  start = process.hrtime.bigint();
  ws.send(payload);
});
ws.on('message', (data) => {
  if (data.length !== payload.length) { console.error('bad echo'); process.exit(1); }
  if (--left > 0) { ws.send(payload); return; }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  process.stdout.write(seconds.toFixed(6) + '\n');
  ws.close(1000);
});
ws.on('error', (error) => { console.error(error.message); process.exit(1); });
