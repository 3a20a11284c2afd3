// The official SignalR JavaScript client against three zumi-server nodes sharing one PostgreSQL
// database of the test's own: each call of the story on another node's connection, and a client
// whose negotiate reaches one node and whose WebSocket reaches another (no sticky sessions).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import net from "node:net";
import * as signalR from "@microsoft/signalr";
import { ZumiServer, checkValue, user } from "./zumiServer.mjs";
import { PostgresServer } from "./postgres.mjs";

const skip = PostgresServer.unavailable() || false;
const pg = new PostgresServer();
const nodes = [];
let balancer;
const routed = { negotiate: 0, upgrade: 0 };

function connect(url) {
  return new signalR.HubConnectionBuilder().withUrl(`${url}/hello`).configureLogging(signalR.LogLevel.Warning).build();
}

// A stand-in for a load balancer that sends every plain request (negotiate) to one node and every
// WebSocket upgrade to another.
function splitBalancer(plainUrl, socketUrl) {
  const plain = new URL(plainUrl);
  const socketTarget = new URL(socketUrl);
  const server = http.createServer((req, res) => {
    if (req.url.includes("/negotiate")) routed.negotiate += 1;
    const upstream = http.request(
      { host: plain.hostname, port: plain.port, method: req.method, path: req.url, headers: req.headers },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
    upstream.on("error", () => res.destroy());
    req.pipe(upstream);
  });
  server.on("upgrade", (req, socket, head) => {
    routed.upgrade += 1;
    const upstream = net.connect(Number(socketTarget.port), socketTarget.hostname, () => {
      let lines = `${req.method} ${req.url} HTTP/1.1\r\n`;
      for (let i = 0; i < req.rawHeaders.length; i += 2) lines += `${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}\r\n`;
      upstream.write(`${lines}\r\n`);
      upstream.write(head);
      socket.pipe(upstream).pipe(socket);
    });
    upstream.on("error", () => socket.destroy());
    socket.on("error", () => upstream.destroy());
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

before(async () => {
  if (skip) return;
  await pg.start();
  const database = pg.createDatabase("tournament");
  const settings = {
    plausibility: { enabled: false },
    hub: { tokenSecret: "three-nodes-one-token-key" },
    postgres: { poolSize: 2 },
  };
  for (let n = 0; n < 3; n += 1) nodes.push(new ZumiServer({ settings, database }));
  await Promise.all(nodes.map((node) => node.start()));
  for (const node of nodes) {
    for (let tries = 0; (await fetch(`${node.url}/readyz`)).status !== 200; tries += 1) {
      assert.ok(tries < 200, `${node.url} never became ready: ${node.log}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  balancer = await splitBalancer(nodes[0].url, nodes[1].url);
});

after(async () => {
  if (balancer) balancer.close();
  for (const node of nodes) {
    assert.equal(await node.stop(), 0);
    node.remove();
  }
  if (!skip) pg.stop();
});

test("the game's story with each call on another node", { skip }, async () => {
  const connections = nodes.map((node) => connect(node.url));
  await Promise.all(connections.map((c) => c.start()));
  let next = 0;
  // Every call on the next node's connection, in turn.
  const call = (method, ...args) => connections[next++ % connections.length].invoke(method, ...args);

  const u = user("js-cluster-1");
  assert.equal(await call("CheckUser", u), "false");
  assert.equal(await call("Registration", u), undefined);
  assert.equal(await call("CheckUser", u), "true");
  assert.equal(await call("GetRating", u), 1);
  assert.equal(await call("CountUsers"), 1);
  assert.equal(await call("GetAttemps", u), 5);
  assert.equal(await call("GetAdsAttemps", u), 3);
  assert.equal(await call("GetAccess"), true);
  assert.equal(await call("CheckWinner", u), false);
  const times = [await call("GetTime"), await call("GetTime"), await call("GetTime")];
  for (const time of times) assert.ok(Math.abs(time - times[0]) <= 1000, `GetTime ${times}`);

  await call("ReduceAttempt", u);
  assert.equal(await call("GetAttemps", u), 4);
  await call("ReduceAdsAttempt", u);
  await call("AugmentAttempt", u);
  assert.equal(await call("GetAttemps", u), 5);
  assert.equal(await call("GetAdsAttemps", u), 2);

  await call("SetScore", user("js-cluster-1", 120), checkValue(120));
  await call("CheckRating", user("js-cluster-1", 120));
  assert.equal(await call("GetScore", u), 120);
  assert.equal(await call("GetRating", u), 1);
  await assert.rejects(call("SetScore", user("js-cluster-1", 500), checkValue(499)),
                       /HubException: The score does not match its check value\./);
  assert.equal(await call("GetScore", u), 120);

  // The top ten, on every node, once the others' feeds have brought the score (a bounded wait).
  for (const c of connections) {
    let top = [];
    for (let tries = 0; tries < 100; tries += 1) {
      top = await c.invoke("GetTop10Scores");
      if (top[0] === 120) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.deepEqual(top, [120, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  }
  await Promise.all(connections.map((c) => c.stop()));
});

test("negotiate on one node and the WebSocket on another", { skip }, async () => {
  const { port } = balancer.address();
  const before = { ...routed };
  const connection = connect(`http://127.0.0.1:${port}`);
  await connection.start();
  assert.equal(routed.negotiate, before.negotiate + 1);
  assert.equal(routed.upgrade, before.upgrade + 1);
  const u = user("js-cluster-2");
  await connection.invoke("Registration", u);
  await connection.invoke("SetScore", user("js-cluster-2", 300), checkValue(300));
  assert.equal(await connection.invoke("GetRating", u), 1);
  // What it wrote through node B is known on node C.
  const other = connect(nodes[2].url);
  await other.start();
  assert.equal(await other.invoke("GetScore", u), 300);
  assert.equal(await other.invoke("GetRating", u), 1);
  await Promise.all([connection.stop(), other.stop()]);
});
