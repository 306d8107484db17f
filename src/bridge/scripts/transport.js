// Carries messages to the shell: a POST on the command scheme, or the message channel once that
// has failed in this page. The invoke key, passed in by the host, stays in this closure: it is
// what tells the shell that a call comes from its own scripts in the top-level frame, and no
// global may hold it.
(function (invokeKey) {
  const bridge = window['@kBridgeObject@'];
  // Taken before any page script runs, so that a page cannot put itself between the bridge and
  // the shell and read the key.
  const fetchFromShell = window.fetch.bind(window);
  const channel = window.ipc;
  let schemeFailed = false;

  function replacer(key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (
      value !== null &&
      typeof value === 'object' &&
      typeof value['@kSerializeMethod@'] === 'function'
    ) {
      return value['@kSerializeMethod@']();
    }
    return value;
  }

  function isRaw(payload) {
    return payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || Array.isArray(payload);
  }

  function sendOverChannel(message) {
    const options = Object.assign({}, message.options, { customProtocolIpcBlocked: schemeFailed });
    channel.postMessage(
      JSON.stringify(
        {
          cmd: message.cmd,
          callback: message.callback,
          error: message.error,
          payload: message.payload,
          options: options,
          ['@kInvokeKeyMember@']: invokeKey,
        },
        replacer,
      ),
    );
  }

  function decode(response) {
    const type = (response.headers.get('Content-Type') || '').split(',')[0];
    if (type === 'application/json') {
      return response.json();
    }
    if (type === 'text/plain') {
      return response.text();
    }
    return response.arrayBuffer();
  }

  function sendOverScheme(message) {
    const raw = isRaw(message.payload);
    const headers = new Headers((message.options && message.options.headers) || {});
    headers.set('Content-Type', raw ? 'application/octet-stream' : 'application/json');
    headers.set('@kCallbackHeader@', String(message.callback));
    headers.set('@kErrorHeader@', String(message.error));
    headers.set('@kInvokeKeyHeader@', invokeKey);
    fetchFromShell(bridge.convertFileSrc(message.cmd, 'ipc'), {
      method: 'POST',
      body: raw ? message.payload : JSON.stringify(message.payload, replacer),
      headers: headers,
    }).then(
      (response) => {
        const ok = response.headers.get('@kResponseStatusHeader@') === 'ok';
        return decode(response).then((data) =>
          bridge.runCallback(ok ? message.callback : message.error, data),
        );
      },
      (failure) => {
        console.warn(
          'The custom-scheme transport failed (' +
            failure +
            '); this page uses the message channel from now on.',
        );
        schemeFailed = true;
        sendOverChannel(message);
      },
    );
  }

  Object.defineProperty(bridge, 'postMessage', {
    value: function postMessage(message) {
      if (schemeFailed) {
        sendOverChannel(message);
      } else {
        sendOverScheme(message);
      }
    },
  });
})
