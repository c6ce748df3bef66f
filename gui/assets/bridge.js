// The page side of the application: sends control events as named actions, morphs the regions
// the application sends back, and tracks the drop zone's drag highlight.
//
// Messages out (through window.veskTransport.send, one JSON object each):
//   {event, action, args, value?, checked?, key?}   a control bound with data-on-<event>
//   {event: "ready"}                                this document is loaded
//   {event: "drop", paths: [...]}                   folders dropped on the drop zone
// Messages in (window.vesk.receive):
//   {type: "patch", regions: [{id, html}, ...]}     each region is morphed in place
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

  function morphRegion(region) {
    if (!region || typeof region.id !== 'string' || typeof region.html !== 'string') return;
    const current = document.getElementById(region.id);
    if (!current) return;
    Idiomorph.morph(current, region.html, {
      morphStyle: 'outerHTML',
      ignoreActiveValue: typingInto(document.activeElement),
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
    message.regions.forEach(morphRegion);
    applyStyles();
    // The highlight is the page's own state; a morph of the column must not drop it.
    setDragging(dragging);
    patches += 1;
    return true;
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

  applyStyles();
  send({ event: 'ready' });
})();
