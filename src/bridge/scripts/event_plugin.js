// The event plug-in's page side: forgets a listener in this page, as the host's unlisten does.
(function () {
  const bridge = window['@kBridgeObject@'];
  Object.defineProperty(window, '@kEventPluginObject@', {
    value: Object.freeze({
      unregisterListener: function (event, eventId) {
        const store = window['@kListenersObject@'];
        const listeners = store && store[event];
        const listener = listeners && listeners[eventId];
        if (listener) {
          delete listeners[eventId];
          bridge.unregisterCallback(listener.handlerId);
        }
      },
    }),
  });
})
