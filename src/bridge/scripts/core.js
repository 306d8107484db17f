// Callbacks, `invoke` and `convertFileSrc`. The host passes in the OS name, which decides the
// form of custom-scheme addresses.
(function (osName) {
  const bridge = window['@kBridgeObject@'];
  const callbacks = new Map();
  // Taken before page scripts run: a page that patches them must not be able to hand out one
  // callback id twice, or make drawing one loop for ever.
  const apply = Reflect.apply;
  const getRandomValues = Crypto.prototype.getRandomValues;
  const cryptoObject = window.crypto;
  const Uint32 = Uint32Array;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapHas = Map.prototype.has;
  const mapDelete = Map.prototype.delete;
  const encodeComponent = encodeURIComponent;

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeComponent(filePath);
    return osName === 'windows'
      ? 'http://' + protocol + '.localhost/' + path
      : protocol + '://localhost/' + path;
  }

  function unregisterCallback(id) {
    apply(mapDelete, callbacks, [id]);
  }

  // A fresh id: drawn again while the one drawn is in use, so that no call gets another's answer.
  function freshId() {
    const drawn = new Uint32(1);
    do {
      apply(getRandomValues, cryptoObject, [drawn]);
    } while (apply(mapHas, callbacks, [drawn[0]]));
    return drawn[0];
  }

  function transformCallback(callback, once = false) {
    const id = freshId();
    apply(mapSet, callbacks, [id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    }]);
    return id;
  }

  function runCallback(id, data) {
    const callback = apply(mapGet, callbacks, [id]);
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
