// The extension's one task: the page side of the bridge, npmorvane.js, runs
// in the page's own world before the page's scripts, on the origins that an
// administrator listed in the extension's managed settings, and nowhere
// else. The list is read again whenever the administrator changes it.
'use strict';

const ScriptId = 'npmorvane';

// The match pattern of an origin as the settings give it, or null for an
// entry that is no origin of a web page.
function patternOf(entry) {
  if (typeof entry !== 'string') return null;
  let url;
  try {
    url = new URL(entry);
  } catch (e) {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.origin !== entry.replace(/\/$/, '') ||
      url.username || url.password) {
    return null;
  }
  return `${url.protocol}//${url.host}/*`;
}

// Registers the page side for `origins`, replacing what was registered.
async function useOrigins(origins) {
  const listed = (Array.isArray(origins) ? origins : []).filter((entry) => patternOf(entry) !== null);
  const patterns = [...new Set(listed.map(patternOf))];
  const registered = await chrome.scripting.getRegisteredContentScripts({ ids: [ScriptId] });
  if (registered.length) await chrome.scripting.unregisterContentScripts({ ids: [ScriptId] });
  if (!patterns.length) return [];
  await chrome.scripting.registerContentScripts([{
    id: ScriptId, matches: patterns, js: ['npmorvane.js'], runAt: 'document_start', world: 'MAIN',
    allFrames: true, persistAcrossSessions: false,
  }]);
  await chrome.storage.session.set({ origins: listed });
  return listed;
}

async function fromSettings() {
  let settings = {};
  try {
    settings = await chrome.storage.managed.get('AllowedOrigins');
  } catch (e) {
    // No managed settings on this browser: no origin.
  }
  return useOrigins(settings.AllowedOrigins);
}

chrome.runtime.onInstalled.addListener(fromSettings);
chrome.runtime.onStartup.addListener(fromSettings);
chrome.storage.onChanged.addListener((changes, area) => {
  if (area === 'managed') fromSettings();
});
// For the project's tests, which cannot set an administrator's policy.
self.useOrigins = useOrigins;
