'use strict';
// `component`: the stand-in component of the page's embeddings, whose calls
// the plug-in side reads and whose messages it sends (at once, as the
// component answers a call) or posts (as the component fires on its own;
// the page side takes them from its event loop). component.of(element)
// addresses the component of that element's embedding.
const fs = require('fs');
const path = require('path');
const { Message } = require('../wire/protocol');
const { text } = require('./console');

// The component's messages, from host/protocol/ComponentMessages.def.
const WM_USER = 0x0400;
const Messages = {};
const definitions = fs.readFileSync(path.join(__dirname, '..', '..', 'protocol', 'ComponentMessages.def'), 'utf8');
for (const [, name, offset] of definitions.matchAll(/^COMPONENT_MESSAGE\((\w+), (\d+)\)/gm)) Messages[name] = WM_USER + Number(offset);

function install(window, realm, { channel, embeddings, onPosted }) {
  const fail = (Type, text) => { throw realm.error(Type, text); };
  function whole(value, helper, parameter, lowest, highest) {
    if (typeof value !== 'number' || !Number.isInteger(value) || value < lowest || value > highest) {
      fail('RangeError', `${helper}: ${parameter} must be a whole number from ${lowest} to ${highest}, not ${
        typeof value === 'string' ? JSON.stringify(value) : text(value)}`);
    }
    return value;
  }
  const nameOf = (message) => Object.keys(Messages).find((key) => Messages[key] === message) ||
    `message 0x${message.toString(16).toUpperCase().padStart(4, '0')}`;

  function binding(addressed) {
    const call = (operation, ...values) => channel.request(Message.Component, [addressed(), operation, ...values]);
    const sender = (operation, helper, fixed) => function (...args) {
      const first = fixed === undefined ? 1 : 0;
      const message = fixed === undefined ? whole(args[0], helper, 'message', 0, 4294967295) : fixed;
      const wParam = whole(args[first], helper, 'wParam', 0, 4294967295);
      const lParam = whole(args[first + 1], helper, 'lParam', -2147483648, 2147483647);
      const [result] = call(operation, { double: message }, { double: wParam }, lParam,
        `${nameOf(message)} (wParam ${wParam}, lParam ${lParam})`);
      if (operation === 'post') onPosted();
      return operation === 'post' ? undefined : result;
    };
    const api = {
      send: sender('send', 'component.send'),
      post: sender('post', 'component.post'),
      holdingMouseByTime(wParamValue, firstValue, secondValue) {
        const helper = 'component.holdingMouseByTime';
        const wParam = whole(wParamValue, helper, 'wParam', 0, 4294967295);
        const first = whole(firstValue, helper, 'the first integer', -2147483648, 2147483647);
        const second = whole(secondValue, helper, 'the second integer', -2147483648, 2147483647);
        return call('holding', { double: wParam }, first, second,
          `WM_HOLDINGMOUSEBYTIME (wParam ${wParam}, lParam ${first}, ${second})`)[0];
      },
      calls() {
        const values = call('calls');
        const calls = [];
        for (let at = 0; at < values.length;) {
          const [operation, description, count] = values.slice(at, at + 3);
          at += 3;
          const callValues = realm.array(values.slice(at, at + count));
          at += count;
          calls.push(realm.object({ operation, values: callValues, description }));
        }
        return realm.array(calls);
      },
      reset() { call('reset'); },
      setAnswer(operation, answer) {
        if (typeof answer !== 'boolean') fail('TypeError', `component.setAnswer: the answer must be true or false, not ${text(answer)}`);
        const named = typeof operation === 'string' ? operation : text(operation);
        if (!call('setAnswer', named, answer)[0]) fail('RangeError', `component.setAnswer: no bool answer for operation '${named}'`);
      },
      setModuleAvailable(available) {
        if (typeof available !== 'boolean') fail('TypeError', `component.setModuleAvailable: the value must be true or false, not ${text(available)}`);
        call('setModuleAvailable', available);
      },
    };
    for (const [name, message] of [['openNetPlayByTime', Messages.WM_OPENNETPLAYBYTIME],
      ['backUpBeginTimeChanged', Messages.WM_BACKUPBEGINTIMECHANGED],
      ['backUpEndTimeChanged', Messages.WM_BACKUPENDTIMECHANGED]]) {
      api[name] = sender('send', `component.${name}`, message);
      api[`post${name[0].toUpperCase()}${name.slice(1)}`] = sender('post', `component.post${name[0].toUpperCase()}${name.slice(1)}`, message);
    }
    return realm.object({ ...api, ...Messages });
  }

  const component = binding(() => 0);
  component.of = realm.fn('of', (element) => {
    const id = embeddings.idOf(element);
    if (!id || !channel.request(Message.Component, [id, 'attached'])[0]) {
      fail('TypeError', 'component.of: not an element with a component of the plug-in');
    }
    return binding(() => id);
  });
  window.component = component;
}

module.exports = { install, Messages };
