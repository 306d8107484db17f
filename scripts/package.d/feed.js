// latest.json, the update feed, for the signed Windows packages of a release folder: each entry's
// signature is its .sig file in Base64 and its URL the file under the base URL.
// Usage: node feed.js <folder> <version> <notes> <epoch> <base URL> <platform=file>...
const fs = require("fs");
const path = require("path");
const [folder, version, notes, epoch, baseUrl, ...entries] = process.argv.slice(2);
const platforms = {};
for (const entry of entries) {
  const [key, file] = entry.split("=");
  platforms[key] = {
    signature: fs.readFileSync(path.join(folder, file + ".sig")).toString("base64"),
    url: baseUrl + "/" + encodeURIComponent(file),
  };
}
const pubDate = new Date(Number(epoch) * 1000).toISOString().replace(/\.\d{3}Z$/, "Z");
process.stdout.write(JSON.stringify({ version, notes, pub_date: pubDate, platforms }, null, 2) + "\n");
