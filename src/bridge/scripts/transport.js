// Carries messages to the shell: a POST on the command scheme, or the message channel once the
// scheme has failed in this page. The invoke key, passed in by the host, stays in this closure:
// it tells the shell that a call comes from its own scripts, and no global may hold it.
//
// Page scripts run after this one and may patch any built-in. So everything here that sees the
// key, or an object that holds it, follows the rule in README.md beside this file: it calls only
// the copies of built-ins taken below, before any page script ran, and hands the engine only
// objects without a prototype, with every member set.
(function (invokeKey, osName) {
  'use strict';
  const bridge = window['@kBridgeObject@'];
  const maxBytes = @kMaxMessageBytes@;

  const apply = Reflect.apply;
  const createObject = Object.create;
  const defineProperty = Object.defineProperty;
  const assign = Object.assign;
  const getPrototypeOf = Object.getPrototypeOf;
  const getter = (object, name) => Object.getOwnPropertyDescriptor(object, name).get;
  const stringify = JSON.stringify;
  const encodeComponent = encodeURIComponent;
  const toBase64 = window.btoa;
  const fromCharCode = String.fromCharCode;
  const stringIndexOf = String.prototype.indexOf;
  const stringSlice = String.prototype.slice;
  const stringToLowerCase = String.prototype.toLowerCase;
  const consoleWarn = console.warn;
  const consoleObject = console;
  const fetchFromShell = window.fetch;
  const channel = window.ipc;
  const channelPost = channel !== undefined ? channel.postMessage : undefined;
  const channelRefuses = channel !== undefined ? channel.refuses : undefined;
  const promiseThen = Promise.prototype.then;
  const HeadersConstructor = Headers;
  const headersForEach = Headers.prototype.forEach;
  const headersGet = Headers.prototype.get;
  const responseHeaders = getter(Response.prototype, 'headers');
  const responseJson = Response.prototype.json;
  const responseText = Response.prototype.text;
  const responseArrayBuffer = Response.prototype.arrayBuffer;
  const mapSize = getter(Map.prototype, 'size');
  const mapForEach = Map.prototype.forEach;
  const bufferByteLength = getter(ArrayBuffer.prototype, 'byteLength');
  const isView = ArrayBuffer.isView;
  const ByteArray = Uint8Array;
  const TypedArrayPrototype = getPrototypeOf(Uint8Array.prototype);
  const typedArrayName = getter(TypedArrayPrototype, Symbol.toStringTag);
  const typedArrayBuffer = getter(TypedArrayPrototype, 'buffer');
  const typedArrayOffset = getter(TypedArrayPrototype, 'byteOffset');
  const typedArrayByteLength = getter(TypedArrayPrototype, 'byteLength');
  const typedArrayLength = getter(TypedArrayPrototype, 'length');
  const typedArraySubarray = TypedArrayPrototype.subarray;
  const dataViewBuffer = getter(DataView.prototype, 'buffer');
  const dataViewOffset = getter(DataView.prototype, 'byteOffset');
  const dataViewByteLength = getter(DataView.prototype, 'byteLength');
  const TypeErrorConstructor = TypeError;

  const lower = (text) => apply(stringToLowerCase, text, []);
  const callbackHeader = lower('@kCallbackHeader@');
  const errorHeader = lower('@kErrorHeader@');
  const invokeKeyHeader = lower('@kInvokeKeyHeader@');
  const commandBase = osName === 'windows' ? 'http://ipc.localhost/' : 'ipc://localhost/';
  const tooLarge = (size) =>
    'bridge call of ' + size + ' bytes exceeds the limit of ' + maxBytes + ' bytes';
  // Sent for a call's body when the shell refuses the call anyway: a text that is no JSON, so
  // that the shell, should it grant the call after all, fails to read it instead of running the
  // command without what the page passed.
  const withheldBody = 'payload withheld: the command is refused to this page';
  let schemeFailed = false;

  // Brand checks, which no page can fool or observe, instead of `instanceof`.
  function isMap(value) {
    try {
      apply(mapSize, value, []);
      return true;
    } catch (notMap) {
      return false;
    }
  }
  function isArrayBuffer(value) {
    try {
      apply(bufferByteLength, value, []);
      return true;
    } catch (notBuffer) {
      return false;
    }
  }
  function isTypedArray(value) {
    return apply(typedArrayName, value, []) !== undefined;
  }

  function byteList(bytes) {
    const list = [];
    const length = apply(typedArrayLength, bytes, []);
    for (let i = 0; i < length; i++) {
      defineProperty(list, i, { value: bytes[i], writable: true, enumerable: true, configurable: true });
    }
    return list;
  }

  function plainObject(map) {
    const object = createObject(null);
    apply(mapForEach, map, [
      (value, key) => {
        defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
      },
    ]);
    return object;
  }

  function replacer(key, value) {
    if (value === null || typeof value !== 'object') {
      return value;
    }
    if (isMap(value)) {
      return plainObject(value);
    }
    if (apply(typedArrayName, value, []) === 'Uint8Array') {
      return byteList(value);
    }
    if (isArrayBuffer(value)) {
      return byteList(new ByteArray(value));
    }
    const serialize = value['@kSerializeMethod@'];
    if (typeof serialize === 'function') {
      return apply(serialize, value, []);
    }
    return value;
  }

  // Bytes go as they are. An Array is JSON like any other value: as a body unchanged, fetch()
  // would send its toString() text, which no command can read back.
  function isRaw(payload) {
    return isArrayBuffer(payload) || isView(payload);
  }

  // The bytes of an ArrayBuffer or a view, without copying them.
  function rawBytes(payload) {
    if (isArrayBuffer(payload)) {
      return new ByteArray(payload);
    }
    if (isTypedArray(payload)) {
      return new ByteArray(
        apply(typedArrayBuffer, payload, []),
        apply(typedArrayOffset, payload, []),
        apply(typedArrayByteLength, payload, []),
      );
    }
    return new ByteArray(
      apply(dataViewBuffer, payload, []),
      apply(dataViewOffset, payload, []),
      apply(dataViewByteLength, payload, []),
    );
  }

  function base64(bytes) {
    const length = apply(typedArrayLength, bytes, []);
    let binary = '';
    for (let start = 0; start < length; start += 0x8000) {
      binary += apply(fromCharCode, null, apply(typedArraySubarray, bytes, [start, start + 0x8000]));
    }
    return apply(toBase64, window, [binary]);
  }

  function describe(failure) {
    try {
      return '' + failure;
    } catch (unprintable) {
      return 'an error that cannot be shown';
    }
  }

  function isCallbackId(id) {
    return typeof id === 'number' && id >>> 0 === id;
  }

  // The caller's extra headers as a record without a prototype; anything `Headers` refuses is
  // refused here, so that it cannot make the request itself fail.
  function extraHeaders(options) {
    const record = createObject(null);
    const extra = options !== undefined && options !== null ? options.headers : undefined;
    if (extra !== undefined && extra !== null) {
      apply(headersForEach, new HeadersConstructor(extra), [
        (value, name) => {
          record[name] = value;
        },
      ]);
    }
    return record;
  }

  // Refusals of a call that never left the page go to its error callback, as text.
  function refuse(message, text) {
    bridge.runCallback(message.error, text);
  }

  function sendOverChannel(message) {
    if (channelPost === undefined) {
      refuse(message, 'the message channel is not available in this page');
      return;
    }
    let text;
    try {
      const options = assign(createObject(null), message.options);
      options.headers = extraHeaders(message.options);
      options.customProtocolIpcBlocked = schemeFailed;
      if (!isCallbackId(message.callback) || !isCallbackId(message.error)) {
        throw new TypeErrorConstructor('callback ids must be unsigned 32-bit integers');
      }
      const payload = message.payload;
      let payloadMember;
      if (isRaw(payload)) {
        payloadMember = '"@kRawPayloadMember@":"' + base64(rawBytes(payload)) + '"';
      } else {
        const json = stringify(payload, replacer);
        payloadMember = '"payload":' + (json === undefined ? 'null' : json);
      }
      // The key is only ever joined into primitive text here, first, where the shell looks for
      // it before it parses anything.
      text =
        '{"@kInvokeKeyMember@":"' + invokeKey + '","cmd":' + stringify(message.cmd) +
        ',"callback":' + message.callback + ',"error":' + message.error + ',' + payloadMember +
        ',"options":' + stringify(options, replacer) + '}';
    } catch (failure) {
      refuse(message, 'the call could not be sent: ' + describe(failure));
      return;
    }
    if (text.length > maxBytes) {
      refuse(message, tooLarge(text.length));
      return;
    }
    apply(channelPost, channel, [text]);
  }

  function decoded(response, message, ok) {
    const headers = apply(responseHeaders, response, []);
    const type = apply(headersGet, headers, ['Content-Type']) || '';
    const comma = apply(stringIndexOf, type, [',']);
    const essence = comma < 0 ? type : apply(stringSlice, type, [0, comma]);
    const read =
      essence === 'application/json'
        ? responseJson
        : essence === 'text/plain'
          ? responseText
          : responseArrayBuffer;
    apply(promiseThen, apply(read, response, []), [
      (data) => bridge.runCallback(ok ? message.callback : message.error, data),
      (failure) =>
        bridge.runCallback(message.error, 'the answer could not be read: ' + describe(failure)),
    ]);
  }

  // Whether the shell refuses the command to every call of this page, as the page's own web
  // process knows: such a call goes without its body, which the shell would not read, so that
  // a foreign page's calls of many megabytes are not copied into the shell to be refused.
  function refusedHere(command) {
    return channelRefuses !== undefined && apply(channelRefuses, channel, [command]) === true;
  }

  function sendOverScheme(message) {
    let url;
    const init = createObject(null);
    try {
      if (!isCallbackId(message.callback) || !isCallbackId(message.error)) {
        throw new TypeErrorConstructor('callback ids must be unsigned 32-bit integers');
      }
      const payload = message.payload;
      const raw = isRaw(payload);
      const body = raw ? payload : stringify(payload, replacer);
      // Text is counted in UTF-16 units, never more than its UTF-8 bytes: the shell counts those.
      const size = raw
        ? apply(typedArrayByteLength, rawBytes(payload), [])
        : body === undefined
          ? 0
          : body.length;
      if (size > maxBytes) {
        refuse(message, tooLarge(size));
        return;
      }
      const withheld = refusedHere(message.cmd);
      const headers = extraHeaders(message.options);
      headers['content-type'] = raw && !withheld ? 'application/octet-stream' : 'application/json';
      headers[callbackHeader] = '' + message.callback;
      headers[errorHeader] = '' + message.error;
      headers[invokeKeyHeader] = invokeKey;
      url = commandBase + encodeComponent(message.cmd);
      init.method = 'POST';
      init.headers = headers;
      init.body = withheld ? withheldBody : body;
      init.mode = 'cors';
      init.credentials = 'omit';
      init.cache = 'no-store';
      init.redirect = 'error';
      init.referrer = '';
      init.referrerPolicy = 'no-referrer';
      init.integrity = '';
      init.keepalive = false;
      init.priority = 'auto';
      init.signal = null;
      init.window = null;
    } catch (failure) {
      refuse(message, 'the call could not be sent: ' + describe(failure));
      return;
    }
    apply(promiseThen, apply(fetchFromShell, window, [url, init]), [
      (response) => {
        const headers = apply(responseHeaders, response, []);
        decoded(response, message, apply(headersGet, headers, ['@kResponseStatusHeader@']) === 'ok');
      },
      (failure) => {
        apply(consoleWarn, consoleObject, [
          'The custom-scheme transport failed (' +
            describe(failure) +
            '); this page uses the message channel from now on.',
        ]);
        schemeFailed = true;
        sendOverChannel(message);
      },
    ]);
  }

  defineProperty(bridge, 'postMessage', {
    value: function postMessage(message) {
      if (schemeFailed) {
        sendOverChannel(message);
      } else {
        sendOverScheme(message);
      }
    },
  });
})
