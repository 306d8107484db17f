// The update feed and its packages over HTTPS on loopback, for the update cycle under Wine: serves
// the files of a folder, writes the port it listens on to a file once it listens, and logs every
// request's path, one a line, so that a test can tell which package was fetched. It listens on
// the port of the port file when that is free, so that builds that name the feed's address stay
// the same from run to run, and on any free port otherwise.
// Usage: node feed_server.js <folder> <certificate.pem> <key.pem> <port file> <request log>
"use strict";
const fs = require("fs");
const https = require("https");
const path = require("path");

const [folder, certificate, key, portFile, requestLog] = process.argv.slice(2);
const root = path.resolve(folder);

const server = https.createServer(
  { cert: fs.readFileSync(certificate), key: fs.readFileSync(key) },
  (request, response) => {
    const target = decodeURIComponent(new URL(request.url, "https://127.0.0.1").pathname);
    fs.appendFileSync(requestLog, target + "\n");
    const file = path.join(root, target);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end("not found");
      return;
    }
    response.writeHead(200, {
      "Content-Type": "application/octet-stream",
      "Content-Length": fs.statSync(file).size,
    });
    fs.createReadStream(file).pipe(response);
  },
);
const previous = fs.existsSync(portFile) ? Number(fs.readFileSync(portFile, "utf8")) : 0;
server.once("error", (error) => {
  if (error.code !== "EADDRINUSE" || previous === 0) {
    throw error;
  }
  server.listen(0, "127.0.0.1");
});
server.on("listening", () => {
  fs.writeFileSync(portFile + ".part", String(server.address().port));
  fs.renameSync(portFile + ".part", portFile);
  fs.writeFileSync(portFile + ".ready", "");
});
fs.rmSync(portFile + ".ready", { force: true });
server.listen(previous, "127.0.0.1");
