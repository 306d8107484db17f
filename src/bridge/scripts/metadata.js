// The labels of the window and web view that show this page; the host passes them in.
(function (windowLabel, webviewLabel) {
  Object.defineProperty(window['@kBridgeObject@'], 'metadata', {
    value: Object.freeze({
      currentWindow: Object.freeze({ label: windowLabel }),
      currentWebview: Object.freeze({ label: webviewLabel }),
    }),
  });
})
