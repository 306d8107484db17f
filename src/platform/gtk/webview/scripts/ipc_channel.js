// Gives the page `window.ipc.postMessage`, the message channel to the shell, over WebKit's
// script message handler. The handler's name is the module's, passed in as the argument.
// Frozen and not writable, so that page script cannot put itself between the bridge and the
// channel.
(function (handlerName) {
  const handler = window.webkit.messageHandlers[handlerName];
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        handler.postMessage(message);
      },
    }),
  });
})
