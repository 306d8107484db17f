// Callbacks, `invoke` and `convertFileSrc`. The host passes in the OS name, which decides the
// form of custom-scheme addresses.
(function (osName) {
  const bridge = window['@kBridgeObject@'];
  const callbacks = new Map();

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows'
      ? 'http://' + protocol + '.localhost/' + path
      : protocol + '://localhost/' + path;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function transformCallback(callback, once = false) {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        'Callback id ' + id + ' was not found; the page may have been reloaded while a call ran.',
      );
    }
  }

  // Calls made before `ipc` exists wait here and go out in the order they were made.
  const waiting = [];
  function sendWhenReady(message) {
    waiting.push(message);
    if (waiting.length > 1) {
      return;
    }
    const timer = setInterval(() => {
      if (typeof bridge.ipc === 'function') {
        clearInterval(timer);
        for (const queued of waiting.splice(0)) {
          bridge.ipc(queued);
        }
      }
    }, 50);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      const message = { cmd, callback, error, payload, options };
      if (typeof bridge.ipc === 'function') {
        bridge.ipc(message);
      } else {
        sendWhenReady(message);
      }
    });
  }

  const members = {
    convertFileSrc,
    transformCallback,
    unregisterCallback,
    runCallback,
    callbacks,
    invoke,
  };
  for (const [name, value] of Object.entries(members)) {
    Object.defineProperty(bridge, name, { value });
  }
})
