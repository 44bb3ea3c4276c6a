'use strict';
// navigator.plugins and navigator.mimeTypes as Firefox lists them: every
// plug-in the plug-in side discovered, read from its version resource, each
// MIME type with its description, suffixes and enabledPlugin.

// The Ready message's list: per plug-in its name, description, file name
// and version, then type, description and suffixes of each MIME type, and a
// Null at its end.
function readPlugins(values) {
  const plugins = [];
  let at = 0;
  while (at < values.length - 1) {
    const [name, description, filename, version] = values.slice(at, at + 4);
    at += 4;
    const types = [];
    while (values[at] !== null && at < values.length - 1) {
      types.push({ type: values[at], description: values[at + 1], suffixes: values[at + 2] });
      at += 3;
    }
    at += 1;
    plugins.push({ name, description, filename, version, types });
  }
  return plugins;
}

// A list as browsers give them, made in the page's realm: the items by
// index and by name, length, item(), namedItem() and iteration.
function listLike(realm, items, key) {
  const list = realm.object();
  items.forEach((item, i) => {
    list[i] = item;
    if (!(item[key] in list)) list[item[key]] = item;
  });
  const values = realm.array(items);
  realm.defineProperty(list, 'length', { value: items.length });
  realm.defineProperty(list, 'item', { value: realm.fn('item', (i) => items[realm.number(i)] || null) });
  realm.defineProperty(list, 'namedItem', { value: realm.fn('namedItem', (name) => items.find((item) => item[key] === name) || null) });
  realm.defineProperty(list, Symbol.iterator, { value: realm.fn('values', () => values[Symbol.iterator]()) });
  return list;
}

function install(window, realm, discovered) {
  const plugins = [];
  const mimeTypes = [];
  for (const found of discovered) {
    const types = found.types.map((t) => realm.object({ type: t.type, description: t.description, suffixes: t.suffixes }));
    const plugin = listLike(realm, types, 'type');
    Object.assign(plugin, { name: found.name, description: found.description, filename: found.filename, version: found.version });
    for (const type of types) {
      type.enabledPlugin = plugin;
      mimeTypes.push(type);
    }
    plugins.push(plugin);
  }
  const pluginArray = listLike(realm, plugins, 'name');
  // The list is the one discovered at the start; there is nothing to reload.
  realm.defineProperty(pluginArray, 'refresh', { value: realm.fn('refresh', () => undefined) });
  const mimeTypeArray = listLike(realm, mimeTypes, 'type');
  Object.defineProperty(window.navigator, 'plugins', { get: realm.fn('get plugins', () => pluginArray), configurable: true });
  Object.defineProperty(window.navigator, 'mimeTypes', { get: realm.fn('get mimeTypes', () => mimeTypeArray), configurable: true });
}

module.exports = { readPlugins, install };
