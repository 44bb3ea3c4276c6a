'use strict';
// A page of script files has one embedding, which the host makes, as the
// page's `plugin`, and `host`, with which the page resizes, destroys and
// makes it again.
const { Message } = require('../wire/protocol');
const { text } = require('./console');

class ScriptEmbedding {
  constructor(window, realm, { channel, objects }) {
    this.window = window;
    this.realm = realm;
    this.channel = channel;
    this.objects = objects;
    this.embedding = null;
  }

  live() {
    return this.embedding && !this.embedding.destroyed ? this.embedding : null;
  }

  // Makes the embedding: '' or why it could not be made.
  create() {
    if (this.live()) return 'the page has its embedding already; host.destroy() it first';
    this.window.plugin = null;
    const [id, object, failure] = this.channel.request(Message.New, [300, 150]);
    this.embedding = { id, destroyed: false };
    if (failure) return failure;
    this.window.plugin = this.objects.wrapper(object.id);
    return '';
  }

  destroy() {
    const embedding = this.live();
    if (!embedding) return false;
    embedding.destroyed = true;
    this.channel.request(Message.Destroy, [embedding.id]);
    return true;
  }

  // The page's `host`.
  installHost() {
    const embeddings = this;
    const fail = (why) => { throw embeddings.realm.error('Error', why); };
    const side = (name, what) => {
      if (typeof what !== 'number' || !Number.isInteger(what) || what < 0 || what > 32767) {
        fail(`host.resize: the ${name} must be a whole number from 0 to 32767, not ${text(what)}`);
      }
      return what;
    };
    this.window.host = this.realm.object({
      resize(width, height) {
        const embedding = embeddings.live();
        if (!embedding) fail('host.resize: there is no embedding to resize');
        const [failure] = embeddings.channel.request(Message.SetWindow,
          [embedding.id, side('width', width), side('height', height)]);
        if (failure) fail(`host.resize: ${failure}`);
      },
      destroy() {
        if (!embeddings.destroy()) fail('host.destroy: there is no embedding to destroy');
      },
      create() {
        const failure = embeddings.create();
        if (failure) fail(failure);
        return embeddings.window.plugin;
      },
    });
  }
}

module.exports = { ScriptEmbedding };
