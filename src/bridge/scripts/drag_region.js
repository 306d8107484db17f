// Elements marked with the drag-region attribute move the window when pressed, and maximize or
// restore it on a double click. Controls inside a region keep their own clicks.
(function () {
  const attribute = '@kDragRegionAttribute@';
  const bridge = window['@kBridgeObject@'];
  const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const clickableRoles = new Set([
    'button',
    'link',
    'menuitem',
    'tab',
    'checkbox',
    'radio',
    'switch',
    'option',
  ]);

  function isClickable(element) {
    if (clickableTags.has(element.tagName)) {
      return true;
    }
    const editable = element.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') {
      return true;
    }
    const tabindex = element.getAttribute('tabindex');
    if (tabindex !== null && tabindex !== '-1') {
      return true;
    }
    return clickableRoles.has(element.getAttribute('role'));
  }

  function startsDrag(target) {
    for (let element = target; element instanceof Element; element = element.parentElement) {
      const value = element.getAttribute(attribute);
      if (value === 'false') {
        return false;
      }
      if (value === 'deep') {
        return true;
      }
      if (value === '' || value === 'true') {
        return element === target;
      }
      if (isClickable(element)) {
        return false;
      }
    }
    return false;
  }

  document.addEventListener(
    'mousedown',
    (event) => {
      if (event.button !== 0 || !startsDrag(event.target)) {
        return;
      }
      event.preventDefault();
      event.stopImmediatePropagation();
      const command =
        event.detail === 2
          ? 'plugin:window|internal_toggle_maximize'
          : event.detail === 1
            ? 'plugin:window|start_dragging'
            : null;
      if (command) {
        bridge.invoke(command).catch(() => {});
      }
    },
    true,
  );
})
