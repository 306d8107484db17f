// Standalone output: the server.js and the traced node_modules that the shell ships in
// resources/next. The tracing root is this folder, so server.js lands at the top of
// .next/standalone even when a lockfile sits in a folder above.
/** @type {import('next').NextConfig} */
module.exports = {
  output: 'standalone',
  outputFileTracingRoot: __dirname,
};
