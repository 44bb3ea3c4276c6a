  // What the page sees of its embeddings, and how they take its input
  // (part of npmorvane.js, where it is built in). Each embedding's pixels
  // come over the page's view connection, as the rectangles that changed,
  // and are drawn in a canvas laid over the element's box: the canvas has
  // as many pixels as the plug-in window (the box's CSS size times
  // devicePixelRatio) and the box's CSS size. The canvases live in a closed
  // shadow root of one element at the end of the document, so that the
  // page's own tree and styles do not change. A frame is drawn as it comes
  // and acknowledged with the page's next frame, which keeps the bridge at
  // the page's frame rate. The mouse, the
  // wheel and, while the canvas has the focus, the keys go back as inputs
  // of the control's window, at its client coordinates.
  var view = (function () {
    var views = new Map();
    var layer = null;
    var connection = new WebSocket('ws://' + source.host + '/npmorvane/view');
    connection.binaryType = 'arraybuffer';
    var opened = false;
    var waiting = [];
    var names = new TextDecoder();
    var anchored = typeof CSS !== 'undefined' && CSS.supports && CSS.supports('anchor-name', '--a');
    var anchors = 0;

    connection.onopen = function () {
      connection.send(token);
      opened = true;
      waiting.forEach(function (text) { connection.send(text); });
      waiting = [];
    };
    function send(message) {
      var text = JSON.stringify(message);
      if (opened) {
        if (connection.readyState === WebSocket.OPEN) connection.send(text);
      } else {
        waiting.push(text);
      }
    }

    connection.onmessage = function (event) {
      if (typeof event.data === 'string') {
        var said = JSON.parse(event.data);
        var shown = views.get(said.i);
        if (shown && said.cursor) shown.canvas.style.cursor = said.cursor;
        return;
      }
      var frame = event.data;
      if (frame.byteLength < 44) return;
      var one = views.get(names.decode(new Uint8Array(frame, 0, 32)));
      if (!one) return;
      draw(one, frame);
      // Drawn at once, acknowledged with the page's next frame: the bridge
      // sends no faster than the page shows.
      one.unacknowledged++;
      if (!one.acknowledging) {
        one.acknowledging = true;
        requestAnimationFrame(function () {
          one.acknowledging = false;
          for (; one.unacknowledged > 0; one.unacknowledged--) send({ a: one.id });
        });
      }
    };

    function draw(one, frame) {
      var numbers = new DataView(frame, 32, 12);
      var width = numbers.getUint16(0, true);
      var height = numbers.getUint16(2, true);
      var x = numbers.getUint16(4, true);
      var y = numbers.getUint16(6, true);
      var w = numbers.getUint16(8, true);
      var h = numbers.getUint16(10, true);
      if (one.canvas.width !== width || one.canvas.height !== height) {
        one.canvas.width = width;
        one.canvas.height = height;
      }
      if (w > 0 && h > 0 && frame.byteLength >= 44 + w * h * 4) {
        one.context.putImageData(new ImageData(new Uint8ClampedArray(frame, 44, w * h * 4), w, h), x, y);
      }
      one.drawn++;
    }

    function theLayer() {
      if (layer && layer.host.isConnected) return layer;
      var host = document.createElement('npmorvane-view');
      var root = host.attachShadow({ mode: 'closed' });
      var style = document.createElement('style');
      style.textContent = 'canvas { position: absolute; outline: none; touch-action: none; }';
      root.appendChild(style);
      document.documentElement.appendChild(host);
      layer = root;
      return layer;
    }

    var sheet = null;
    function theSheet() {
      if (!sheet) {
        sheet = new CSSStyleSheet();
        document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
      }
      return sheet;
    }

    // Without anchor positioning: the box's place in the document, taken
    // again when the layout may have moved it.
    function place(one) {
      if (anchored) return;
      var box = one.element.getBoundingClientRect();
      var style = one.canvas.style;
      style.left = (box.left + window.scrollX) + 'px';
      style.top = (box.top + window.scrollY) + 'px';
      style.width = box.width + 'px';
      style.height = box.height + 'px';
    }
    if (!anchored) {
      window.addEventListener('resize', function () { views.forEach(place); });
    }

    function modifiers(event) {
      return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    }

    // The point in the plug-in window's pixels.
    function point(one, event) {
      var box = one.canvas.getBoundingClientRect();
      var x = box.width ? (event.clientX - box.left) * one.embedding.width / box.width : 0;
      var y = box.height ? (event.clientY - box.top) * one.embedding.height / box.height : 0;
      return [Math.floor(x), Math.floor(y)];
    }

    function mouse(one, kind, event, more) {
      var at = point(one, event);
      var input = { i: one.id, e: kind, x: at[0], y: at[1], bs: event.buttons, m: modifiers(event) };
      if (more) Object.keys(more).forEach(function (key) { input[key] = more[key]; });
      send(input);
    }

    var ExtendedCodes = /^(Arrow|Page|Home$|End$|Insert$|Delete$|NumpadDivide$|NumpadEnter$|ControlRight$|AltRight$|Meta|ContextMenu$)/;

    function listen(one) {
      var canvas = one.canvas;
      canvas.addEventListener('pointerdown', function (event) {
        canvas.focus({ preventScroll: true });
        // Moves outside the box go on reaching the control while a button is
        // held (a pointer the browser does not know cannot be captured).
        try {
          canvas.setPointerCapture(event.pointerId);
        } catch (e) { /* not captured */ }
        mouse(one, 'down', event, { b: event.button, n: event.detail });
        event.preventDefault();
      });
      canvas.addEventListener('pointerup', function (event) {
        mouse(one, 'up', event, { b: event.button });
      });
      canvas.addEventListener('pointermove', function (event) {
        // A press of a second button while one is held comes as a move.
        if (event.button >= 0) mouse(one, event.buttons & (1 << [0, 2, 1, 3, 4][event.button]) ? 'down' : 'up', event, { b: event.button, n: 1 });
        else mouse(one, 'move', event);
      });
      canvas.addEventListener('wheel', function (event) {
        var scale = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 120 * 3 : 1.2;
        if (event.deltaY) mouse(one, 'wheel', event, { d: Math.round(-event.deltaY * scale) });
        if (event.deltaX) mouse(one, 'hwheel', event, { d: Math.round(event.deltaX * scale) });
        event.preventDefault();
      }, { passive: false });
      canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
      function key(kind, event) {
        if (event.key === 'Tab') return;
        send({
          i: one.id, e: kind, k: event.keyCode, m: modifiers(event), r: event.repeat ? 1 : 0,
          ex: ExtendedCodes.test(event.code) ? 1 : 0,
          c: kind === 'keydown' && event.key.length === 1 && !event.ctrlKey ? event.key.charCodeAt(0) : 0,
        });
        event.preventDefault();
      }
      canvas.addEventListener('keydown', function (event) { key('keydown', event); });
      canvas.addEventListener('keyup', function (event) { key('keyup', event); });
    }

    return {
      added: function (element, embedding) {
        var canvas = document.createElement('canvas');
        canvas.width = Math.max(embedding.width, 1);
        canvas.height = Math.max(embedding.height, 1);
        canvas.tabIndex = 0;
        var one = {
          id: embedding.instance, element: element, embedding: embedding, canvas: canvas,
          context: canvas.getContext('2d'), unacknowledged: 0, acknowledging: false, drawn: 0,
        };
        if (anchored) {
          // An anchor's name is the document's, so the rule that places
          // the canvas on it must be too: a document's sheet, through the
          // canvas's part.
          one.anchor = 'npmorvane-' + (++anchors);
          element.style.setProperty('anchor-name', '--' + one.anchor);
          canvas.setAttribute('part', one.anchor);
          var rules = theSheet();
          rules.insertRule('npmorvane-view::part(' + one.anchor + ') { position-anchor: --' + one.anchor +
            '; left: anchor(left); top: anchor(top); width: anchor-size(width); height: anchor-size(height); }',
          rules.cssRules.length);
        }
        views.set(one.id, one);
        theLayer().appendChild(canvas);
        place(one);
        listen(one);
      },
      resized: function (element, embedding) {
        var one = views.get(embedding.instance);
        if (one) place(one);
      },
      removed: function (element, embedding) {
        var one = views.get(embedding.instance);
        if (!one) return;
        views.delete(one.id);
        one.canvas.remove();
        if (one.anchor) {
          element.style.removeProperty('anchor-name');
          var rules = theSheet();
          for (var i = rules.cssRules.length - 1; i >= 0; i--) {
            if (rules.cssRules[i].selectorText.indexOf('(' + one.anchor + ')') >= 0) rules.deleteRule(i);
          }
        }
      },
      // For the tests: the canvas of an embedding and how many frames it drew.
      of: function (embedding) {
        var one = views.get(embedding.instance);
        return one ? { canvas: one.canvas, drawn: one.drawn } : null;
      },
    };
  })();
