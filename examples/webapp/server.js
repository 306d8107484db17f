// A dependency-free sample of the web application the desktop shell starts: it binds HOSTNAME
// and PORT, serves one page and writes its diagnostics to standard output.
//
// When WEBAPP_REPORT_FILE is set, it also appends one JSON line per event to that file (what it
// was started with, and what each page reported back), so that tests can see both sides. The
// encryption key is never written anywhere: only its length and a SHA-256 digest of it.
//
// Other variables make it behave as a real server sometimes does, for the tests:
//   WEBAPP_START_CHILD=1     starts a helper process of its own (reported as childPid)
//   WEBAPP_EXIT_AFTER_MS=<n> ends with exit code 3 that long after it began listening
//   WEBAPP_BOOT_DELAY_MS=<n> waits that long before it listens, as a framework server that
//                            compiles and loads its application first would
//   WEBAPP_CREATE_DB=1       creates the database file at PARVANE_DB_PATH, as an application
//                            does on its first start
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');

const host = process.env.HOSTNAME || '127.0.0.1';
const port = Number(process.env.PORT || 3000);
const key = process.env.APP_ENCRYPTION_KEY || '';
const reportFile = process.env.WEBAPP_REPORT_FILE;

const CONTRACT = [
  'NODE_ENV', 'HOSTNAME', 'PORT',
  'PARVANE_USER_DATA_DIR', 'PARVANE_DB_PATH', 'PARVANE_MIGRATIONS_DIR', 'PARVANE_SEED_DIR',
  'TESSORY_USER_DATA_DIR', 'TESSORY_DB_PATH', 'TESSORY_MIGRATIONS_DIR', 'TESSORY_SEED_DIR',
];

function report(event) {
  const line = JSON.stringify({ event: event.event, at: Date.now(), ...event });
  console.log(line);
  if (reportFile) fs.appendFileSync(reportFile, line + '\n');
}

function environmentSeen() {
  const seen = {};
  for (const name of CONTRACT) seen[name] = process.env[name];
  seen.APP_ENCRYPTION_KEY_LENGTH = key.length;
  seen.APP_ENCRYPTION_KEY_SHA256 = crypto.createHash('sha256').update(key).digest('hex');
  return seen;
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function page() {
  const rows = [
    ['Data folder', process.env.PARVANE_USER_DATA_DIR],
    ['Database', process.env.PARVANE_DB_PATH],
    ['Encryption key', `${key.length} characters`],
  ].map(([name, value]) => `<tr><th>${name}</th><td>${escapeHtml(value ?? '(not set)')}</td></tr>`);
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Parvane sample</title>
<style>
  body { font: 16px/1.5 sans-serif; margin: 3rem; color: #222; background: #faf7ff; }
  h1 { color: #6a3fc4; }
  th { text-align: left; padding-right: 2rem; }
  #desktop { font-weight: bold; }
</style>
</head>
<body>
<h1>Parvane</h1>
<p>Running inside the desktop shell: <span id="desktop">checking...</span></p>
<table>${rows.join('')}</table>
<script>
  const desktop = !!(window.parvane && window.parvane.desktop === true);
  document.getElementById('desktop').textContent = desktop ? 'yes' : 'no';
  window.addEventListener('load', () => {
    fetch('/report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ desktop, href: location.href }),
    });
  });
</script>
</body>
</html>
`;
}

const server = http.createServer((request, response) => {
  if (request.method === 'POST' && request.url === '/report') {
    let body = '';
    request.on('data', (chunk) => { body += chunk; });
    request.on('end', () => {
      let seen = {};
      try { seen = JSON.parse(body); } catch { /* reported as received */ }
      report({ event: 'page', desktop: seen.desktop === true, href: seen.href });
      response.writeHead(204).end();
    });
    return;
  }
  if (request.method === 'GET' && request.url === '/') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page());
    return;
  }
  response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
});

console.error(`sample web application starting on ${host}:${port}`);
if (process.env.WEBAPP_PID_FILE) fs.writeFileSync(process.env.WEBAPP_PID_FILE, String(process.pid));
// With the mode a database library asks for: what the file gets is up to the umask.
if (process.env.WEBAPP_CREATE_DB === '1') fs.closeSync(fs.openSync(process.env.PARVANE_DB_PATH, 'a', 0o666));

let child;
if (process.env.WEBAPP_START_CHILD === '1') {
  child = require('child_process').spawn('sleep', ['600'], { stdio: 'ignore' });
}

function listen() {
  server.listen(port, host, onListening);
}

function onListening() {
  report({
    event: 'listening',
    pid: process.pid,
    childPid: child ? child.pid : undefined,
    cwd: process.cwd(),
    argv: process.argv.slice(1),
    env: environmentSeen(),
    // Names only: on Windows two spellings of one name would both be listed here.
    envNames: Object.keys(process.env),
  });
  const exitAfter = Number(process.env.WEBAPP_EXIT_AFTER_MS || 0);
  if (exitAfter > 0) {
    setTimeout(() => {
      report({ event: 'exiting', pid: process.pid });
      process.exit(3);
    }, exitAfter);
  }
}

const bootDelay = Number(process.env.WEBAPP_BOOT_DELAY_MS || 0);
if (bootDelay > 0) setTimeout(listen, bootDelay);
else listen();
