// Runs before every other injected script: the flag that tells pages they run inside the shell,
// and the bridge object the other scripts define their members on.
(function () {
  Object.defineProperty(window, '@kShellFlag@', { value: true });
  if (window['@kBridgeObject@'] === undefined) {
    Object.defineProperty(window, '@kBridgeObject@', { value: { plugins: {} } });
  }
})();
