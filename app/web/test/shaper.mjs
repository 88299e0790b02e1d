// A phone's link for the measurements: a TCP proxy in front of the local server that shares one
// downstream rate among all its connections and delays every chunk by half a round trip each way,
// so the page and its service worker are both slowed (a browser's own emulation slows the page
// only). It counts the bytes it sends down. And the CPU time of a process with its descendants,
// from /proc, for the cost of a page at rest.

import fs from 'node:fs';
import net from 'node:net';

// `kbit`: the downstream rate in kilobits a second (upstream is not limited: requests are small);
// `rttMs`: the round trip added.
export function createShaper(targetPort, { kbit, rttMs }) {
  const bytesPerMs = (kbit * 1000) / 8 / 1000;
  let linkFree = 0;  // when the downstream link has sent everything queued
  const stats = { down: 0, up: 0, connections: 0 };
  const sockets = new Set();
  // Sends `chunk` down `to` at its turn on the shared link, half a round trip later.
  function down(to, from, chunk) {
    const now = performance.now();
    const start = Math.max(now + rttMs / 2, linkFree);
    linkFree = start + chunk.length / bytesPerMs;
    stats.down += chunk.length;
    // Far behind: stop reading until the link catches up, so a big file queues in the server's socket
    // instead of here.
    if (linkFree - now > 200) {
      from.pause();
      setTimeout(() => from.resume(), linkFree - now - 100);
    }
    setTimeout(() => { if (!to.destroyed) to.write(chunk); }, linkFree - now);
  }
  const server = net.createServer((client) => {
    stats.connections += 1;
    const upstream = net.connect(targetPort, '127.0.0.1');
    sockets.add(client);
    sockets.add(upstream);
    const MAX = 8192;  // chunks small enough that connections interleave on the link
    upstream.on('data', (data) => {
      for (let i = 0; i < data.length; i += MAX) down(client, upstream, data.subarray(i, i + MAX));
    });
    client.on('data', (data) => {
      stats.up += data.length;
      setTimeout(() => { if (!upstream.destroyed) upstream.write(data); }, rttMs / 2);
    });
    const close = () => {
      // The last bytes queued still go out before the close.
      setTimeout(() => { client.destroy(); upstream.destroy(); }, Math.max(0, linkFree - performance.now()) + rttMs);
    };
    upstream.on('end', close);
    client.on('end', close);
    upstream.on('error', () => client.destroy());
    client.on('error', () => upstream.destroy());
    client.on('close', () => sockets.delete(client));
    upstream.on('close', () => sockets.delete(upstream));
  });
  return {
    server,
    stats,
    listen: () => new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port))),
    // Idle since: the time the link last sent something.
    idleFor: () => performance.now() - linkFree,
    close: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(() => resolve());
    }),
  };
}

const TICKS = 100;  // USER_HZ on Linux
// The CPU seconds (user and system) of `pid` and every process under it.
export function treeCpuSeconds(pid) {
  const children = new Map();
  const own = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // ended meanwhile
    }
    // The command may hold spaces and parentheses: the fields start after the last ')'.
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(f[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
    own.set(Number(name), (Number(f[11]) + Number(f[12])) / TICKS);
  }
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    total += own.get(p) || 0;
    stack.push(...(children.get(p) || []));
  }
  return total;
}
