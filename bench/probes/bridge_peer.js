// The peer of the bridge benchmark: a loopback HTTP server that answers a POST /echo with the
// body it got (as the page's fetch() peer to invoke), serves the benchmark page's figures back
// on POST /report by printing them, then ends.
//
//   node bridge_peer.js <port file>
// Writes the port it listens on to <port file> once it listens.
'use strict';

const fs = require('fs');
const http = require('http');

const server = http.createServer((request, response) => {
  let body = '';
  request.on('data', (chunk) => (body += chunk));
  request.on('end', () => {
    const headers = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Headers': '*',
      'Content-Type': 'application/json',
    };
    if (request.method === 'OPTIONS') {
      response.writeHead(204, headers).end();
    } else if (request.url === '/echo') {
      response.writeHead(200, headers).end(body);
    } else if (request.url === '/report') {
      response.writeHead(204, headers).end();
      print(JSON.parse(body));
      server.close();
      process.exit(0);
    } else {
      response.writeHead(404, headers).end();
    }
  });
});

function print(figures) {
  if (figures.error) {
    console.log(`bridge: the page failed: ${figures.error}`);
    return;
  }
  console.log(`bridge: ${figures.sequential} sequential calls (median of batches), then ${figures.total} calls with ` +
              `${figures.inFlight} in flight; payload ${figures.payloadBytes} bytes of JSON`);
  console.log('  transport                       median round trip   calls/s (64 in flight)');
  for (const row of figures.rows) {
    console.log(`  ${row.name.padEnd(32)}${(row.medianMs.toFixed(3) + ' ms').padEnd(20)}` +
                `${Math.round(row.callsPerSecond)}`);
  }
  const scheme = figures.rows.find((row) => row.name.startsWith('invoke, custom scheme'));
  const peer = figures.rows.find((row) => row.name.startsWith('fetch() POST'));
  console.log(`  custom scheme / peer round trip: ${(scheme.medianMs / peer.medianMs).toFixed(2)}` +
              ' (target at most 1.0); custom-scheme calls/s target at least 5000');
}

server.listen(0, '127.0.0.1', () => {
  fs.writeFileSync(process.argv[2], String(server.address().port));
});
