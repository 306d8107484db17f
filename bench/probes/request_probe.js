// Loaded into the sample server with NODE_OPTIONS=--require: appends a "document-request" line
// to WEBAPP_REPORT_FILE when the page itself is requested (GET /), so that the time a web view
// takes to start and ask for the page can be told apart from the time it takes to load it.
'use strict';

const fs = require('fs');
const http = require('http');

const reportFile = process.env.WEBAPP_REPORT_FILE;
const emit = http.Server.prototype.emit;
http.Server.prototype.emit = function emitWithProbe(event, request, ...rest) {
  if (reportFile && event === 'request' && request.method === 'GET' && request.url === '/') {
    fs.appendFileSync(reportFile, JSON.stringify({ event: 'document-request', at: Date.now() }) + '\n');
  }
  return emit.call(this, event, request, ...rest);
};
