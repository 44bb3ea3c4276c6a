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

function listLike(items, key) {
  const list = {};
  items.forEach((item, i) => {
    list[i] = item;
    if (!(item[key] in list)) list[item[key]] = item;
  });
  Object.defineProperties(list, {
    length: { value: items.length },
    item: { value: (i) => items[i] || null },
    namedItem: { value: (name) => items.find((item) => item[key] === name) || null },
    [Symbol.iterator]: { value: () => items[Symbol.iterator]() },
  });
  return list;
}

function install(window, discovered) {
  const plugins = [];
  const mimeTypes = [];
  for (const found of discovered) {
    const types = found.types.map((t) => ({ type: t.type, description: t.description, suffixes: t.suffixes }));
    const plugin = listLike(types, 'type');
    Object.assign(plugin, { name: found.name, description: found.description, filename: found.filename, version: found.version });
    for (const type of types) {
      type.enabledPlugin = plugin;
      mimeTypes.push(type);
    }
    plugins.push(plugin);
  }
  const pluginArray = listLike(plugins, 'name');
  // The list is the one discovered at the start; there is nothing to reload.
  Object.defineProperty(pluginArray, 'refresh', { value: () => undefined });
  const mimeTypeArray = listLike(mimeTypes, 'type');
  Object.defineProperty(window.navigator, 'plugins', { get: () => pluginArray, configurable: true });
  Object.defineProperty(window.navigator, 'mimeTypes', { get: () => mimeTypeArray, configurable: true });
}

module.exports = { readPlugins, install };
