// The plain pattern: no isolation frame, so `ipc` hands every message straight to the
// transport.
(function () {
  const bridge = window['@kBridgeObject@'];
  function deepFreeze(object) {
    for (const key of Object.getOwnPropertyNames(object)) {
      const value = object[key];
      if (value !== null && typeof value === 'object') {
        deepFreeze(value);
      }
    }
    return Object.freeze(object);
  }
  Object.defineProperty(bridge, '@kPatternMember@', {
    value: deepFreeze({ pattern: 'brownfield' }),
  });
  Object.defineProperty(bridge, 'ipc', {
    value: Object.freeze(function ipc(message) {
      bridge.postMessage(message);
    }),
  });
})
