#pragma once

#include <string_view>

// Test pages for the script bridge. Each reports through document.title, which the harness
// prints on its error stream: "part:" + [key, value] for each key, then "report:" + [keys].
namespace tolvane::test::bridge_pages {

// Shared by every page: a call that resolves to "ok:<json>" or "err:<text>", and a raw request
// event sent past __shell_invoke, answered by the first reply event that follows.
inline constexpr std::string_view common_script = R"JS(
window.__test = {
  call: async (cmd, args) => {
    try { return 'ok:' + JSON.stringify(await window.__shell_invoke(cmd, args)); }
    catch (error) { return 'err:' + error; }
  },
  raw: (detail) => new Promise((resolve) => {
    window.addEventListener('__shell_bridge_reply', (event) => resolve(String(event.detail)), { once: true });
    window.dispatchEvent(new CustomEvent('__shell_bridge_request', { detail }));
  }),
  // Titles are cut at about a thousand characters, so a report goes one key per title; each
  // title waits for the harness to say it has seen it, so none is lost to the next.
  show: (title) => new Promise((resolve) => {
    window.__title_seen = (seen) => { if (seen === title) resolve(); };
    document.title = title;
  }),
  report: async (report) => {
    for (const key of Object.keys(report))
      await window.__test.show('part:' + JSON.stringify([key, report[key]]));
    document.title = 'report:' + JSON.stringify(Object.keys(report));
  },
};
)JS";

// The local page: the table of calls, malformed messages, channels, and an optional remote
// iframe (?remote=<port>) whose own call result it includes.
inline constexpr std::string_view local_page = R"HTML(<!doctype html>
<html><head><title>local</title><script src="/common.js"></script><script src="/channels.js"></script></head>
<body><script>
(async () => {
  const t = window.__test;
  const report = { webkit: typeof window.webkit, invoke: typeof window.__shell_invoke, calls: {} };
  for (const cmd of ['plugin:window|title', 'plugin:window|set_title', 'plugin:log|log',
                     'plugin:tray|new', 'plugin:webview|internal_toggle_devtools',
                     'plugin:window|activity_name', 'greet'])
    report.calls[cmd] = await t.call(cmd);
  report.calls['own channel'] = await t.call('plugin:channel|fetch', { id: window.__test_channels.own });
  report.calls['foreign channel'] = await t.call('plugin:channel|fetch', { id: window.__test_channels.foreign });
  report.malformed = {
    'not json': await t.raw('not json'),
    'no command': await t.raw(JSON.stringify({ id: 5 })),
    'not a text': await t.raw({ id: 6, cmd: 'plugin:window|title' }),
  };
  // Oversized raw requests are answered from the head of their text alone.
  const filler = 'x'.repeat(2 * 1024 * 1024);
  for (const [name, head] of [['oversized', '{"id":8,'], ['oversized, id not first', '{"a":1,"id":8,'],
                              ['oversized, id not JSON', '{"id":08,'], ['oversized, string id', '{"id":"eight",']])
    report.malformed[name] = await t.raw(head + '"cmd":"plugin:window|title","args":"' + filler + '"}');
  // Raw requests whose ids a page script holds exactly (2^53 - 1) or not (2^64 - 1): each
  // answer must carry the id as the page reads it from its own request.
  report.ids = {};
  for (const id of ['9007199254740991', '18446744073709551615']) {
    const request = '{"id":' + id + ',"cmd":"plugin:window|title"}';
    const answer = JSON.parse(await t.raw(request));
    report.ids[id] = { matches: answer.id === JSON.parse(request).id, ok: answer.ok,
                       value: answer.value === undefined ? null : answer.value,
                       error: answer.error === undefined ? null : answer.error };
  }
  // What a page can pass to __shell_invoke and the bridge cannot take: each call is rejected.
  let deep = 0;
  for (let i = 0; i < 100; ++i) deep = [deep];
  report.rejected = {
    'oversized': await t.call('plugin:window|title', 'x'.repeat(2 * 1024 * 1024)),
    'just over the limit with the caller fields': await t.call('plugin:window|title', 'x'.repeat(1024 * 1024 - 40)),
    'over the limit in UTF-8 only': await t.call('plugin:window|title', '\u00e9'.repeat(600000)),
    'nested too deep': await t.call('plugin:window|title', deep),
    'lone surrogate': await t.call('plugin:window|title', '\ud800'),
  };
  report.after_malformed = await t.call('plugin:window|title');
  // A srcdoc frame has no address of its own (location.origin is "null"): it counts as remote.
  report.srcdoc = await new Promise((resolve) => {
    window.addEventListener('message', (event) => resolve(String(event.data)), { once: true });
    const frame = document.createElement('iframe');
    frame.srcdoc = '<script>window.__shell_invoke("plugin:window|title").then(' +
      '(v) => parent.postMessage("ok:" + v, "*"), (e) => parent.postMessage("err:" + e, "*"));<\/script>';
    document.body.appendChild(frame);
  });
  const remote = new URLSearchParams(location.search).get('remote');
  if (remote) {
    report.frame = await new Promise((resolve) => {
      window.addEventListener('message', (event) => resolve(String(event.data)), { once: true });
      const frame = document.createElement('iframe');
      frame.src = 'http://127.0.0.1:' + remote + '/frame.html';
      document.body.appendChild(frame);
    });
  }
  t.report(report);
})();
</script></body></html>
)HTML";

// Replaces its own document with document.open()/document.write(): calls in flight, made
// while the document is empty or open, and from a script of the written document. A call
// that has not settled after five seconds reports "timeout".
inline constexpr std::string_view reopened_page = R"HTML(<!doctype html>
<html><head><title>reopened</title><script src="/common.js"></script></head>
<body><script>
(async () => {
  const t = window.__test;
  const settled = (call) => Promise.race([call,
    new Promise((resolve) => setTimeout(() => resolve('timeout'), 5000))]);
  const report = { before: await t.call('plugin:window|title') };
  const in_flight = t.call('plugin:window|title');
  document.open();
  const while_empty = t.call('plugin:window|title');
  document.write('<!doctype html><html><head><title>rewritten</title></head><body><p>rewritten</p>' +
    '<script>window.__written = window.__test.call("plugin:window|title");<\/script></body></html>');
  document.close();
  report.in_flight = await settled(in_flight);
  report.while_empty = await settled(while_empty);
  report.written = await settled(window.__written);
  report.after = await settled(t.call('plugin:window|title'));
  // Once more, from a later task, on a written document: a call in flight with no other call
  // after it, and one answered while the document is open.
  await new Promise((resolve) => setTimeout(resolve, 0));
  const alone = t.call('plugin:window|title');
  document.open();
  report.in_flight_alone = await settled(alone);
  report.while_open = await settled(t.call('plugin:window|title'));
  document.write('<!doctype html><title>again</title><p>again</p>');
  document.close();
  report.again = await settled(t.call('plugin:window|title'));
  t.report(report);
})();
</script></body></html>
)HTML";

// Loaded by the shell's own navigation away from a remote page.
inline constexpr std::string_view after_page = R"HTML(<!doctype html>
<html><head><title>after</title><script src="/common.js"></script></head>
<body><script>
(async () => { window.__test.report({ after: await window.__test.call('plugin:window|title') }); })();
</script></body></html>
)HTML";

// Goes on to another local page by itself.
inline constexpr std::string_view hop_page = R"HTML(<!doctype html>
<html><head><title>hop</title></head>
<body><script>location.href = '/after.html';</script></body></html>
)HTML";

// Would be framed by a remote page; it reports to its parent if it ever runs.
inline constexpr std::string_view framed_page = R"HTML(<!doctype html>
<html><head><script src="/common.js"></script></head>
<body><script>
(async () => { parent.postMessage('framed:' + await window.__test.call('plugin:window|title'), '*'); })();
</script></body></html>
)HTML";

// Sends huge requests, ?calls=<n> times each: a 50 MB argument through __shell_invoke, and a
// raw request text of that size whose parse would build millions of objects. With ?calls=0 it
// builds the same texts and makes no call.
inline constexpr std::string_view huge_page = R"HTML(<!doctype html>
<html><head><title>huge</title><script src="/common.js"></script></head>
<body><script>
(async () => {
  const t = window.__test;
  const calls = Number(new URLSearchParams(location.search).get('calls'));
  const size = 50 * 1024 * 1024;
  const text = 'x'.repeat(size);
  const raw = '{"id":7,"cmd":"plugin:window|title","args":[' + '{},'.repeat(size / 3) + '{}]}';
  // Searching makes both texts flat now, as sending them would.
  window.__searched = text.indexOf('!') + raw.indexOf('!');
  const answers = { invoke: [], raw: [] };
  for (let i = 0; i < calls; ++i) {
    answers.invoke.push(await t.call('plugin:window|title', text));
    answers.raw.push(await t.raw(raw));
  }
  t.report({ invoke: [...new Set(answers.invoke)],
             raw: [...new Set(answers.raw)].map((answer) => JSON.parse(answer)),
             after: await t.call('plugin:window|title') });
})();
</script></body></html>
)HTML";

} // namespace tolvane::test::bridge_pages
