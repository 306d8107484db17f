// The platform's path separator and path-list delimiter; the host passes them in.
(function (sep, delimiter) {
  Object.defineProperty(window['@kBridgeObject@'].plugins, 'path', {
    value: Object.freeze({ sep, delimiter }),
    enumerable: true,
  });
})
