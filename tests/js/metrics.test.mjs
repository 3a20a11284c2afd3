// /metrics read with a Prometheus text-format parser; its counters against the calls made.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import * as signalR from "@microsoft/signalr";
import parsePrometheusTextFormat from "parse-prometheus-text-format";
import { ZumiServer, checkValue, user } from "./zumiServer.mjs";

const server = new ZumiServer();
let url;

before(async () => {
  url = await server.start();
});

after(async () => {
  assert.equal(await server.stop(), 0);
  server.remove();
});

async function scrape() {
  const response = await fetch(`${url}/metrics`);
  assert.equal(response.status, 200);
  assert.match(response.headers.get("content-type"), /^text\/plain; version=0\.0\.4/);
  const text = await response.text();
  const families = parsePrometheusTextFormat(text);
  const byName = new Map(families.map((f) => [f.name, f]));
  return {
    text,
    family: (name) => {
      assert.ok(byName.has(name), `no ${name}`);
      return byName.get(name);
    },
    value(name, labels = {}) {
      const found = this.family(name).metrics.filter((m) =>
        Object.entries(labels).every(([k, v]) => (m.labels || {})[k] === v));
      assert.equal(found.length, 1, `${name} ${JSON.stringify(labels)}`);
      return Number(found[0].value);
    },
    // The parser folds a family's labelled histograms into one, so one series is parsed on its
    // own: the family's lines that carry `label`, with that label taken out.
    histogram(name, label = "") {
      const lines = this.text.split("\n")
        .filter((line) => line === `# TYPE ${name} histogram` || (line.startsWith(name + "_") && line.includes(label)))
        .map((line) => (label ? line.replace(label + ",", "").replace(`{${label}}`, "") : line));
      const [family] = parsePrometheusTextFormat(lines.join("\n") + "\n");
      assert.equal(family.name, name);
      assert.equal(family.metrics.length, 1);
      return family.metrics[0];
    },
  };
}

function connect() {
  return new signalR.HubConnectionBuilder().withUrl(`${url}/hello`).configureLogging(signalR.LogLevel.None).build();
}

test("the counters follow the calls made", async () => {
  const before = await scrape();
  assert.equal(before.family("zumi_hub_calls_total").type, "COUNTER");
  assert.equal(before.family("zumi_hub_call_duration_seconds").type, "HISTOGRAM");
  assert.equal(before.family("zumi_hub_connections").type, "GAUGE");
  const callsBefore = (method, outcome) => before.value("zumi_hub_calls_total", { method, outcome });
  const commitsBefore = before.value("zumi_store_commits_total");

  const first = connect();
  const second = connect();
  await Promise.all([first.start(), second.start()]);
  const u = user("metrics-1");
  for (let i = 0; i < 3; i++) await first.invoke("CheckUser", u);
  await first.invoke("Registration", u);                       // a commit
  await second.invoke("GetRating", u);
  await second.invoke("GetRating", u);
  await first.invoke("ReduceAttempt", u);                      // a commit
  await first.invoke("SetScore", user("metrics-1", 5), checkValue(5));  // a commit
  await assert.rejects(first.invoke("SetScore", user("metrics-1", 9), checkValue(8)));
  await assert.rejects(first.invoke("SetScore", user("metrics-1", 9), "not a check value"));
  await assert.rejects(first.invoke("GetRating", user("stranger")));
  await assert.rejects(first.invoke("NoSuchMethod"));

  const during = await scrape();
  assert.equal(during.value("zumi_hub_connections"), 2);
  const delta = (method, outcome) => during.value("zumi_hub_calls_total", { method, outcome }) - callsBefore(method, outcome);
  assert.equal(delta("CheckUser", "ok"), 3);
  assert.equal(delta("Registration", "ok"), 1);
  assert.equal(delta("GetRating", "ok"), 2);
  assert.equal(delta("GetRating", "error"), 1);
  assert.equal(delta("ReduceAttempt", "ok"), 1);
  assert.equal(delta("SetScore", "ok"), 1);
  assert.equal(delta("SetScore", "error"), 2);
  assert.equal(delta("unknown", "error"), 1);
  assert.equal(delta("GetTime", "ok"), 0);
  assert.equal(during.value("zumi_store_commits_total") - commitsBefore, 3);
  assert.equal(during.value("zumi_players"), 1);
  assert.equal(during.value("zumi_scores_refused_total", { reason: "check_value" }), 2);
  assert.equal(during.value("zumi_scores_refused_total", { reason: "closed" }), 0);
  const left = during.value("zumi_period_seconds_left");
  assert.ok(left > 0 && left <= 7 * 86400, `period seconds left ${left}`);
  assert.equal(during.value("zumi_rating_open"), 1);

  // A histogram per method: its count is its calls, its buckets rise to +Inf.
  const rating = during.histogram("zumi_hub_call_duration_seconds", 'method="GetRating"');
  assert.equal(Number(rating.count), 3);
  assert.equal(Number(rating.buckets["+Inf"]), 3);
  const bounds = Object.keys(rating.buckets).map(Number).sort((a, b) => a - b);
  assert.equal(bounds.length, 16);
  const counts = bounds.map((b) => Number(rating.buckets[b === Infinity ? "+Inf" : String(b)]));
  assert.deepEqual(counts, [...counts].sort((a, b) => a - b));
  assert.ok(Number(rating.sum) > 0);
  const batches = during.histogram("zumi_store_commit_writes");
  assert.equal(Number(batches.count), during.value("zumi_store_commits_total"));

  await second.stop();
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal((await scrape()).value("zumi_hub_connections"), 1);
  await first.stop();
});

test("healthz answers while the server and its database do", async () => {
  const response = await fetch(`${url}/healthz`);
  assert.equal(response.status, 200);
  assert.equal(await response.text(), "ok\n");
  assert.equal((await fetch(`${url}/metrics`, { method: "POST" })).status, 405);
});
