// The page side of the application: sends control events as named actions, morphs the regions
// the application sends back, and tracks the drop zone's drag highlight.
//
// Messages out (through window.veskTransport.send, one JSON object each):
//   {event, action, args, value?, checked?, key?}   a control bound with data-on-<event>
//   {event: "ready"}                                this document is loaded
//   {event: "drop", paths: [...]}                   folders dropped on the drop zone
//   {event: "scroll", action, args: [top, height]}  where a windowed list is scrolled to
// Messages in (window.vesk.receive):
//   {type: "patch", regions: [{id, html}, ...]}     each region is morphed in place
//
// Keyboard use, from attributes the views write:
//   role="button" tabindex="0"     a clickable block that cannot be a <button> (it holds other
//                                  buttons or block content): Enter and Space click it
//   role="radio" tabindex="0"      one of a choice of blocks: Space picks it, Enter goes to the
//                                  dialog
//   data-dialog-key="Enter Escape" in a dialog, the button that key presses (its own click, so a
//                                  disabled one does nothing); the one nearest the focus wins.
//                                  A button that has the focus only because it was clicked
//                                  (no focus ring) leaves Enter to the dialog, as in a desktop
//                                  dialog: click a choice, then Enter for OK
//   data-autofocus                 takes the focus when it appears (a rename field, the safe
//                                  button of a confirmation)
//   data-shortcut="Ctrl+?"         clicked by that key combination while no dialog is open (the
//                                  window's own shortcuts; the control shows where they lead)
//   data-reveal="<stage>" (+ id)   scrolled into its column's view when it first appears and
//                                  when its stage changes (a new job; a run's result, once as it
//                                  starts and again when it ends), so what the user did is seen
// The topmost dialog takes the focus when it opens, keeps Tab inside itself, and hands the focus
// back to what had it when the last dialog closes.
(function () {
  'use strict';

  const EVENTS = ['click', 'input', 'change', 'keydown'];
  let dragging = false;
  let patches = 0;

  function send(message) {
    const transport = window.veskTransport;
    if (!transport || typeof transport.send !== 'function') return;
    try {
      transport.send(JSON.stringify(message));
    } catch (e) {
      // A transport that is gone (window closing) drops the message.
    }
  }

  function argsOf(element) {
    const raw = element.getAttribute('data-args');
    if (!raw) return [];
    try {
      const args = JSON.parse(raw);
      return Array.isArray(args) ? args : [];
    } catch (e) {
      return [];
    }
  }

  function isFormControl(element) {
    return element instanceof HTMLInputElement || element instanceof HTMLSelectElement ||
      element instanceof HTMLTextAreaElement;
  }

  function onControlEvent(event) {
    const start = event.target instanceof Element ? event.target : event.target && event.target.parentElement;
    if (!start) return;
    const attribute = 'data-on-' + event.type;
    // The nearest bound element wins, so a button inside a clickable card acts alone.
    const element = start.closest('[' + attribute + ']');
    if (!element || element.disabled || element.getAttribute('aria-disabled') === 'true') return;
    if (event.type === 'keydown') {
      // An Enter that ends an input method's composition belongs to the composition.
      if (event.isComposing) return;
      const keys = element.getAttribute('data-keys');
      if (keys && keys.split(',').indexOf(event.key) < 0) return;
    }
    const message = { event: event.type, action: element.getAttribute(attribute), args: argsOf(element) };
    if (isFormControl(element)) {
      message.value = String(element.value);
      if (element.type === 'checkbox' || element.type === 'radio') message.checked = !!element.checked;
    }
    if (event.type === 'keydown') message.key = String(event.key);
    send(message);
  }

  function dropZone() {
    return document.querySelector('[data-dropzone]');
  }

  function setDragging(on) {
    dragging = !!on;
    const zone = dropZone();
    if (zone) zone.classList.toggle('dragging', dragging);
  }

  function overDropZone(x, y) {
    const hit = document.elementFromPoint(Number(x), Number(y));
    return !!(hit && hit.closest('[data-dropzone]'));
  }

  function sendDrop(paths) {
    const list = Array.isArray(paths) ? paths.filter((p) => typeof p === 'string') : [];
    send({ event: 'drop', paths: list });
  }

  // Styles are applied through the CSS object model: the content policy forbids style attributes.
  function applyStyles(root) {
    const scope = root || document;
    scope.querySelectorAll('[data-vesk-style]').forEach((element) => {
      element.style.cssText = element.getAttribute('data-vesk-style');
    });
  }

  // Only a focused text-entry control keeps what the user is typing through a morph; a
  // focused button (Chromium focuses what was clicked) must take its new label and state.
  function typingInto(element) {
    if (!element) return false;
    if (element.tagName === 'TEXTAREA' || element.isContentEditable) return true;
    if (element.tagName !== 'INPUT') return false;
    return !['checkbox', 'radio', 'button', 'submit', 'reset'].includes(element.type);
  }

  // A subtree whose markup is unchanged is left as it is: a column of thousands of rows where
  // one name changed then costs a comparison, not a walk of every node. Subtrees holding form
  // controls are always morphed, since their live state (value, checked) is not in the markup.
  function unchanged(oldNode, newNode) {
    if (oldNode.nodeType !== Node.ELEMENT_NODE || !oldNode.isEqualNode(newNode)) return false;
    if (/^(INPUT|SELECT|TEXTAREA|OPTION)$/.test(oldNode.tagName)) return false;
    return !oldNode.querySelector('input, select, textarea');
  }

  function morphRegion(region) {
    if (!region || typeof region.id !== 'string' || typeof region.html !== 'string') return;
    const current = document.getElementById(region.id);
    if (!current) return;
    Idiomorph.morph(current, region.html, {
      morphStyle: 'outerHTML',
      ignoreActiveValue: typingInto(document.activeElement),
      callbacks: { beforeNodeMorphed: (oldNode, newNode) => !unchanged(oldNode, newNode) },
    });
  }

  function receive(text) {
    let message;
    try {
      message = typeof text === 'string' ? JSON.parse(text) : text;
    } catch (e) {
      return false;
    }
    if (!message || message.type !== 'patch' || !Array.isArray(message.regions)) return false;
    const focusBefore = focusRecord();
    message.regions.forEach(morphRegion);
    applyStyles();
    // The highlight is the page's own state; a morph of the column must not drop it.
    setDragging(dragging);
    settleFocus(focusBefore);
    revealNew();
    scheduleViewport();
    patches += 1;
    return true;
  }

  // The stage each data-reveal element was last shown at, by id; those in the document as it
  // loaded count as shown, so a reload scrolls nothing.
  const revealed = new Map();

  function revealNew(initial) {
    document.querySelectorAll('[data-reveal][id]').forEach((element) => {
      const stage = element.getAttribute('data-reveal');
      if (revealed.get(element.id) === stage) return;
      revealed.set(element.id, stage);
      if (!initial) element.scrollIntoView({ block: 'nearest' });
    });
  }

  // ---- Windowed lists --------------------------------------------------------------------

  // A list marked data-viewport="<action>" holds only its part near the view; the application
  // is told where the view is (the top of the view from the top of the list, and its height, in
  // pixels) whenever that moved by more than a step, at most once a frame.
  const VIEWPORT_STEP = 200;
  let viewportFrame = 0;
  let lastViewport = null;

  function scrollerOf(element) {
    for (let e = element.parentElement; e; e = e.parentElement) {
      const overflow = getComputedStyle(e).overflowY;
      if (overflow === 'auto' || overflow === 'scroll') return e;
    }
    return document.scrollingElement;
  }

  function reportViewport() {
    const list = document.querySelector('[data-viewport]');
    if (!list) {
      lastViewport = null;
      return;
    }
    const scroller = scrollerOf(list);
    if (!scroller) return;
    const top = Math.max(0, Math.round(scroller.getBoundingClientRect().top - list.getBoundingClientRect().top));
    const height = Math.max(1, Math.round(scroller.clientHeight));
    const last = lastViewport;
    if (last && last.id === list.id && last.height === height && Math.abs(last.top - top) < VIEWPORT_STEP) return;
    lastViewport = { id: list.id, top: top, height: height };
    send({ event: 'scroll', action: list.getAttribute('data-viewport'), args: [top, height] });
  }

  function scheduleViewport() {
    if (viewportFrame) return;
    viewportFrame = requestAnimationFrame(() => {
      viewportFrame = 0;
      reportViewport();
    });
  }

  // ---- Keyboard ------------------------------------------------------------------------

  const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]';
  // Keys that a focused control of this kind answers itself: Enter presses a button, opens a
  // list, breaks a line.
  const ENTER_OWNERS = 'button, select, textarea, a[href], summary, [role="button"]';
  let dialogKey = null;      // which dialog is on top, to notice a new one
  let opener = null;         // what had the focus before the first dialog opened
  const autofocused = new Set();

  function isVisible(element) {
    return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  }

  function isFocusable(element) {
    if (!element || !element.isConnected || element.disabled) return false;
    if (element.closest('[inert]')) return false;
    if (element.getAttribute('tabindex') === '-1') return false;
    if (element.tagName === 'INPUT' && element.type === 'hidden') return false;
    return element.matches(FOCUSABLE) && isVisible(element);
  }

  function focusables(scope) {
    return [...scope.querySelectorAll(FOCUSABLE)].filter(isFocusable);
  }

  // The dialog drawn above all others: the last overlay's dialog box.
  function topDialog() {
    const overlays = document.querySelectorAll('#modals .modal-overlay');
    const overlay = overlays[overlays.length - 1];
    return overlay ? overlay.querySelector('.modal') || overlay : null;
  }

  function keyOfDialog(dialog) {
    return dialog.className + '\n' + (dialog.getAttribute('aria-label') || '');
  }

  function isTextField(element) {
    return typingInto(element) && element.tagName !== 'TEXTAREA';
  }

  // Where the focus goes in a dialog that has just opened or lost it: a marked control, else the
  // first text field (its dialog opens to be typed into), else the button Enter presses, else the
  // first control.
  function initialFocus(dialog) {
    const marked = [...dialog.querySelectorAll('[data-autofocus]')].find(isFocusable);
    if (marked) return marked;
    const all = focusables(dialog);
    return all.find(isTextField) ||
      all.find((element) => element.matches('[data-dialog-key~="Enter"]')) || all[0] || null;
  }

  function focusElement(element) {
    if (element) element.focus();
  }

  // After a dialog closes: what opened it, else the selected job, else the drop zone. The
  // columns stay where they are scrolled: a job that arrived while the dialog was open has been
  // scrolled to, and handing the focus back must not scroll it away again.
  function restoreFocus() {
    const target = opener;
    opener = null;
    const element = isFocusable(target) ? target : [
      document.querySelector('#sources .job-card.selected .job-select'),
      dropZone(),
    ].find(isFocusable);
    if (element) element.focus({ preventScroll: true });
  }

  // What has the focus before a patch, so that a control the patch replaced (a role button whose
  // label is part of its key) hands the focus to its successor: the element with its id, else the
  // one bound to the same action with the same arguments.
  function focusRecord() {
    const active = document.activeElement;
    if (!active || active === document.body) return null;
    return {
      element: active,
      id: active.id,
      action: active.getAttribute('data-on-click'),
      args: active.getAttribute('data-args'),
    };
  }

  function successor(record, scope) {
    if (!record) return null;
    if (record.id) {
      const same = document.getElementById(record.id);
      if (same && scope.contains(same) && isFocusable(same)) return same;
    }
    if (!record.action) return null;
    return [...scope.querySelectorAll('[data-on-click]')].find((element) =>
      element.getAttribute('data-on-click') === record.action &&
      element.getAttribute('data-args') === record.args && isFocusable(element)) || null;
  }

  function focusLost() {
    const active = document.activeElement;
    return !active || active === document.body;
  }

  // Run after every patch: a control newly marked data-autofocus takes the focus; a new dialog
  // takes it; a replaced control passes it on; a dialog that lost it takes it back.
  function settleFocus(before) {
    for (const element of autofocused) {
      if (!element.isConnected || !element.hasAttribute('data-autofocus')) autofocused.delete(element);
    }
    const dialog = topDialog();
    const active = document.activeElement;
    if (!dialog) {
      if (dialogKey !== null) {
        dialogKey = null;
        restoreFocus();
      } else if (focusLost()) {
        focusElement(successor(before, document));
      }
      return;
    }
    const fresh = [...dialog.querySelectorAll('[data-autofocus]')].filter((element) => !autofocused.has(element));
    fresh.forEach((element) => autofocused.add(element));
    const key = keyOfDialog(dialog);
    if (key !== dialogKey) {
      if (dialogKey === null && active && active !== document.body && !active.closest('#modals')) opener = active;
      dialogKey = key;
      focusElement(initialFocus(dialog));
      return;
    }
    const freshFocusable = fresh.find(isFocusable);
    if (freshFocusable) {
      focusElement(freshFocusable);
      return;
    }
    if (!active || active === document.body || !dialog.contains(active)) {
      focusElement(successor(before, dialog) || initialFocus(dialog));
    }
  }

  // Focus may not wander behind the dialog (a mouse click on the page under the overlay cannot
  // reach it, but a script or the browser's own focus moves can).
  function keepFocusInDialog(event) {
    const dialog = topDialog();
    if (!dialog || !(event.target instanceof Element) || dialog.contains(event.target)) return;
    focusElement(initialFocus(dialog));
  }

  // Tab and Shift+Tab cycle through the topmost dialog's controls.
  function trapTab(event, dialog) {
    const all = focusables(dialog);
    if (all.length === 0) {
      event.preventDefault();
      return;
    }
    const first = all[0];
    const last = all[all.length - 1];
    const active = document.activeElement;
    const inside = dialog.contains(active);
    if (event.shiftKey && (!inside || active === first)) {
      event.preventDefault();
      focusElement(last);
    } else if (!event.shiftKey && (!inside || active === last)) {
      event.preventDefault();
      focusElement(first);
    }
  }

  // A control bound to keydown for this key (the project rename field's Enter and Escape) keeps
  // its own meaning.
  function ownsKey(element, key) {
    const bound = element.closest('[data-on-keydown]');
    if (!bound) return false;
    const keys = bound.getAttribute('data-keys');
    return !keys || keys.split(',').indexOf(key) >= 0;
  }

  // The button a dialog key presses: the marked one nearest the focus, looking outwards from the
  // focused element to the dialog, so a row's own Cancel wins over the dialog's Close.
  function dialogButton(dialog, start, key) {
    const selector = '[data-dialog-key~="' + key + '"]';
    let scope = start && dialog.contains(start) ? start : dialog;
    for (; scope && dialog.contains(scope); scope = scope.parentElement) {
      const found = scope.matches(selector) ? scope : scope.querySelector(selector);
      if (found) return found;
    }
    return null;
  }

  // How the focus arrived: with a pointer (a click, or the page moving it on after a click) or
  // from the keyboard. The engines' :focus-visible cannot tell once a key is down (any key makes
  // the focused element show its ring), so the page keeps its own record.
  let pointerInput = false;
  const pointerFocus = new WeakSet();
  const NAVIGATION_KEYS = ['Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];

  function noteInput(event) {
    if (event.type === 'pointerdown' || event.type === 'mousedown') pointerInput = true;
    else if (NAVIGATION_KEYS.indexOf(event.key) >= 0) pointerInput = false;
  }

  function noteFocus(event) {
    if (!(event.target instanceof Element)) return;
    if (pointerInput) pointerFocus.add(event.target);
    else pointerFocus.delete(event.target);
  }

  // A button (or button-like block) focused by a click rather than reached from the keyboard.
  function focusedByPointer(element) {
    return element.matches('button, [role="button"], [role="radio"]') && pointerFocus.has(element);
  }

  function onDialogKey(event, dialog) {
    const target = event.target instanceof Element ? event.target : null;
    if (target && ownsKey(target, event.key)) return;
    const owner = target && target.closest(ENTER_OWNERS);
    if (event.key === 'Enter' && owner && !focusedByPointer(owner)) return;
    const button = dialogButton(dialog, target, event.key);
    if (!button) return;
    event.preventDefault();
    if (!button.disabled && button.getAttribute('aria-disabled') !== 'true') button.click();
  }

  // Enter and Space on a focused role="button" block click it, as they would a <button>; Space
  // on a role="radio" block picks it (Enter is the dialog's, as for a radio button).
  function onRoleButtonKey(event) {
    const target = event.target;
    if (!(target instanceof HTMLElement) || target instanceof HTMLButtonElement) return false;
    const role = target.getAttribute('role');
    if (role === 'radio' && event.key === ' ') {
      event.preventDefault();
      target.click();
      return true;
    }
    if (role !== 'button') return false;
    if (event.key !== 'Enter' && event.key !== ' ') return false;
    if (event.key === 'Enter' && topDialog() && focusedByPointer(target)) return false;
    event.preventDefault();
    target.click();
    return true;
  }

  // "Ctrl+?" for a key with Control held: the key as typed, so that the shifted "?" of any
  // layout is matched, not a physical key.
  function combination(event) {
    return (event.ctrlKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') + event.key;
  }

  function onShortcut(event) {
    if (!event.ctrlKey || event.isComposing || topDialog()) return false;
    const wanted = combination(event);
    const control = [...document.querySelectorAll('[data-shortcut]')].find((element) =>
      element.getAttribute('data-shortcut') === wanted && !element.disabled && !element.closest('[inert]'));
    if (!control) return false;
    event.preventDefault();
    control.click();
    return true;
  }

  function onKeyboard(event) {
    if (event.defaultPrevented) return;
    if (onShortcut(event)) return;
    if (event.isComposing || event.altKey || event.ctrlKey || event.metaKey) return;
    const dialog = topDialog();
    if (event.key === 'Tab') {
      if (dialog) trapTab(event, dialog);
      return;
    }
    if (onRoleButtonKey(event)) return;
    if (dialog && (event.key === 'Enter' || event.key === 'Escape')) onDialogKey(event, dialog);
  }

  window.vesk = {
    receive: receive,
    dragAt: function (x, y) {
      const over = overDropZone(x, y);
      setDragging(over);
      return over;
    },
    dragLeave: function () {
      setDragging(false);
    },
    dropAt: function (x, y, paths) {
      const over = overDropZone(x, y);
      setDragging(false);
      if (over) sendDrop(paths);
      return over;
    },
    drop: function (paths) {
      setDragging(false);
      sendDrop(paths);
    },
    // For tests: how many patches were applied.
    get patchCount() {
      return patches;
    },
  };

  EVENTS.forEach((type) => document.addEventListener(type, onControlEvent));

  // DOM drags (a browser): only the drop zone accepts them, and nowhere else may a drop make
  // the view navigate to the dropped file. Their files carry no paths, so they add no job.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    const inZone = event.target instanceof Element && !!event.target.closest('[data-dropzone]');
    if (inZone !== dragging) setDragging(inZone);
    if (event.dataTransfer) event.dataTransfer.dropEffect = inZone ? 'copy' : 'none';
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) setDragging(false);
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    setDragging(false);
  });

  document.addEventListener('pointerdown', noteInput, true);
  document.addEventListener('mousedown', noteInput, true);
  document.addEventListener('keydown', noteInput, true);
  document.addEventListener('focusin', noteFocus, true);
  document.addEventListener('keydown', onKeyboard);
  document.addEventListener('focusin', keepFocusInDialog);
  // Scrolling of any element (scroll events do not bubble, so they are caught on the way down).
  document.addEventListener('scroll', scheduleViewport, true);
  window.addEventListener('resize', scheduleViewport);

  applyStyles();
  settleFocus(null);
  revealNew(true);
  send({ event: 'ready' });
})();
