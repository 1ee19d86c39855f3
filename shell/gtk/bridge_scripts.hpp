/*
 * Holds the names and source texts of the two scripts that carry a page's call to the native
 * handler and bring its answer back. The page script numbers each call, writes it as JSON text
 * while counting its length against the limit, and dispatches a cancelable request event. The
 * isolated script takes that event and wraps the request with the frame's origins, address and
 * invocation key. It checks the byte limit, posts the message to the handler and answers with a
 * reply event carrying the page's id. @LIMIT@ and @KEY@ are replaced when the scripts are
 * installed, so these texts do not run as they stand.
 */
#pragma once

#include <string_view>

// The scripts of the script bridge. The page script runs in the page's own world and gives it
// `window.__shell_invoke(command, args)`; the isolated script runs in the shell's own world,
// reads the frame's true origin and alone can post to the native handler. The two exchange
// strings through DOM events on the frame's window.
namespace shell::gtk::scripts {

// The script world the isolated script runs in; the native handler is registered only in this
// world, so the page's own scripts find no `window.webkit.messageHandlers.shell_bridge` to post
// to.
inline constexpr std::string_view world_name = "shell-bridge";
// The isolated script looks the handler up as `messageHandlers.shell_bridge`; when it is missing,
// that script returns without listening, so every page call goes unanswered through both
// dispatches and is rejected as unavailable.
inline constexpr std::string_view handler_name = "shell_bridge";
// The detail of this event is the request text, and cancelling it is the only sign that the
// request was taken. An uncancelled request is dispatched once more in a microtask and then
// rejected. The isolated script also stops immediate propagation, so only one of several injected
// copies handles it. Both script texts spell this name out literally, and bridge.cpp's static
// assertions fail to compile unless each text contains it.
inline constexpr std::string_view request_event = "__shell_bridge_request";
// The detail of this event is the JSON answer, with the page's id put back by the isolated script.
// The page script ignores a detail that is not a string or an object, or whose id matches no
// pending call. It resolves with `value` when `ok` is true and otherwise rejects with `error`, or
// 'invalid reply'. With the 1,048,576-byte limit, a 300,000-unit message is passed without
// encoding, since 900,000 bytes is the most it can take. A 2,000,000-unit request is refused
// before parsing, and its id is read only from its first 96 characters.
inline constexpr std::string_view reply_event = "__shell_bridge_reply";

// @LIMIT@ is filled in when the script is installed.
inline constexpr std::string_view page_script = R"JS((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__shell_invoke')) return;
  const limit = @LIMIT@;
  const too_long = 'malformed bridge message: longer than ' + limit + ' bytes';
  const pending = new Map();
  let next = 1;
  const on_reply = (event) => {
    if (typeof event.detail !== 'string') return;
    let reply;
    try { reply = JSON.parse(event.detail); } catch (_) { return; }
    if (!reply || typeof reply !== 'object') return;
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok === true) call.resolve(reply.value);
    else call.reject(typeof reply.error === 'string' ? reply.error : 'invalid reply');
  };
  // document.open() takes every listener off the window, and keeps this script's globals. The
  // listener goes back when the document's content is replaced, and before each call.
  const listen = () => window.addEventListener('__shell_bridge_reply', on_reply);
  listen();
  new MutationObserver(listen).observe(document, { childList: true });
  // The isolated script cancels each request it takes. One that nobody took is sent once more
  // after the observers have run, then given up, so that the call still settles.
  const send = (id, request, retry) => {
    const event = new CustomEvent('__shell_bridge_request', { detail: request, cancelable: true });
    if (!window.dispatchEvent(event)) return;
    if (retry) {
      queueMicrotask(() => send(id, request, false));
      return;
    }
    const call = pending.get(id);
    pending.delete(id);
    if (call) call.reject('the shell bridge is not available in this document');
  };
  // The request's text is counted while it is written and given up once it must come out
  // longer than the limit, so that a huge argument is not copied only to be refused.
  const oversized = {};
  const request_text = (id, cmd, args) => {
    let count = 0;
    return JSON.stringify({ id, cmd, args }, function (key, value) {
      count += 1 + (typeof value === 'string' ? value.length : 0) +
        (Array.isArray(this) ? 0 : key.length);
      if (count > limit) throw oversized;
      return value;
    });
  };
  Object.defineProperty(window, '__shell_invoke', {
    value: (cmd, args) => new Promise((resolve, reject) => {
      const id = next++;
      let request;
      try {
        request = request_text(id, cmd, args === undefined ? null : args);
      } catch (error) {
        reject(error === oversized ? too_long : String(error));
        return;
      }
      pending.set(id, { resolve, reject });
      listen();
      send(id, request, true);
    }),
  });
})();)JS";

// @KEY@ and @LIMIT@ are filled in when the script is installed.
inline constexpr std::string_view isolated_script = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.shell_bridge;
  if (!handler) return;
  const key = @KEY@;
  const limit = @LIMIT@;
  const encoder = new TextEncoder();
  const too_long = 'malformed bridge message: longer than ' + limit + ' bytes';
  const answer = (reply) =>
    window.dispatchEvent(new CustomEvent('__shell_bridge_reply', { detail: JSON.stringify(reply) }));
  // The page's request id, read here and put back on every answer, refusals included, so that
  // the page can match each answer to its call whatever id it chose.
  const request_id = (request) => {
    try {
      const parsed = JSON.parse(request);
      const id = parsed !== null && typeof parsed === 'object' ? parsed.id : null;
      if (typeof id === 'number' || typeof id === 'string') return id;
    } catch (_) {}
    return null;
  };
  // The id of an oversized request, when its text starts with one as the page script writes it.
  const head_id = (request) => {
    const head = /^\{"id":(\d{1,16}|"[^"\\]{0,64}")[,}]/.exec(request.slice(0, 96));
    try { return head ? JSON.parse(head[1]) : null; } catch (_) { return null; }
  };
  const on_request = (event) => {
    // Cancelling tells the page script the request was taken. The engine injects this script
    // again into a written document, so an earlier copy may listen too: only one takes it.
    event.preventDefault();
    event.stopImmediatePropagation();
    const request = event.detail;
    if (typeof request !== 'string') {
      answer({ id: null, ok: false, error: 'malformed bridge message: the request is not a text' });
      return;
    }
    // Each UTF-16 unit of the request takes at least one byte of the message, so a longer
    // request is refused before anything parses or copies it; only its head is read, for the id.
    if (request.length > limit) {
      answer({ id: head_id(request), ok: false, error: too_long });
      return;
    }
    const id = request_id(request);
    const ancestors = [];
    const list = location.ancestorOrigins;
    if (list) for (let i = 0; i < list.length; ++i) ancestors.push(String(list[i]));
    const message = JSON.stringify({
      key, origin: String(self.origin), location_origin: String(location.origin), ancestors,
      url: String(location.href), request,
    });
    // A UTF-16 unit takes at most three bytes of UTF-8: only a long message needs counting.
    if (message.length * 3 > limit && encoder.encode(message).length > limit) {
      answer({ id, ok: false, error: too_long });
      return;
    }
    handler.postMessage(message).then(
      (text) => {
        let reply;
        try { reply = JSON.parse(String(text)); } catch (_) { reply = null; }
        if (!reply || typeof reply !== 'object')
          reply = { ok: false, error: 'malformed bridge reply' };
        reply.id = id;
        answer(reply);
      },
      (error) => answer({ id, ok: false, error: String(error) }));
  };
  // Like the page script's listener, this one goes back after document.open(), before the
  // engine injects this script again once the new document is written.
  const listen = () => window.addEventListener('__shell_bridge_request', on_request, true);
  listen();
  new MutationObserver(listen).observe(document, { childList: true });
})();)JS";

} // namespace shell::gtk::scripts
