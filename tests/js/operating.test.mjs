// What an operator sees of the programs themselves: --version and the log's two formats.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { ZumiServer } from "./zumiServer.mjs";

const versionLine = (program) => new RegExp(`^${program} \\d+\\.\\d+\\.\\d+ \\(commit ([0-9a-f]{12}(-dirty)?|unknown)\\)\\n$`);

test("--version names the version and the commit of both programs", () => {
  const server = execFileSync(process.env.ZUMI_SERVER, ["--version"], { encoding: "utf8" });
  assert.match(server, versionLine("zumi-server"));
  if (process.env.ZUMI_GAME) {
    const game = execFileSync(process.env.ZUMI_GAME, ["--version"], { encoding: "utf8" });
    assert.match(game, versionLine("zumi"));
    assert.equal(game.slice("zumi".length), server.slice("zumi-server".length));  // one build, one version
  }
});

test("--log-format json writes one JSON object a line; the start names the version", async () => {
  const server = new ZumiServer({ args: ["--log-format", "json"], env: { ZUMI_ADMIN_TOKEN: "log-token" } });
  const url = await server.start();
  await fetch(`${url}/admin/status`, { headers: { Authorization: "Bearer log-token" } });
  assert.equal(await server.stop(), 0);
  server.remove();
  const lines = server.log.trim().split("\n").map((line) => JSON.parse(line));
  assert.ok(lines.length >= 2);
  for (const line of lines) {
    assert.match(line.time, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
    assert.ok(["info", "warning", "error"].includes(line.level));
    assert.equal(typeof line.message, "string");
    assert.equal(typeof line.fields, "object");
  }
  const start = lines.find((line) => line.fields.url === url);
  assert.ok(start, server.log);
  const version = execFileSync(process.env.ZUMI_SERVER, ["--version"], { encoding: "utf8" });
  assert.equal(`zumi-server ${start.fields.version} (commit ${start.fields.commit})\n`, version);
  assert.equal(start.fields.operator, "on");
  assert.ok(!server.log.includes("log-token"));
});

test("the log is plain text by default, and a bad format is refused", async () => {
  const server = new ZumiServer();
  await server.start();
  assert.equal(await server.stop(), 0);
  server.remove();
  assert.match(server.log, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z info zumi-server \d/m);
  assert.throws(() => execFileSync(process.env.ZUMI_SERVER, ["--log-format", "xml"], { stdio: "pipe" }),
                (e) => e.status === 2 && /--log-format is text or json/.test(e.stderr));
});
