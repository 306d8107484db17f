// The listener function through which the host delivers events: it runs the callback of each
// listed listener that the page's listener store still holds.
(function () {
  const bridge = window['@kBridgeObject@'];
  Object.defineProperty(window, '@kListenersFunction@', {
    value: function (eventData, ids) {
      const store = window['@kListenersObject@'];
      const listeners = store && store[eventData.event];
      if (!listeners) {
        return;
      }
      for (const id of ids) {
        const listener = listeners[id];
        if (listener) {
          eventData.id = id;
          bridge.runCallback(listener.handlerId, eventData);
        }
      }
    },
  });
})
