// The official SignalR JavaScript client against zumi-server, started by the test.
// Run by CTest with ZUMI_SERVER set to the server binary (node --test hub.test.mjs).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createCipheriv } from "node:crypto";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import * as signalR from "@microsoft/signalr";

const payloadKey = "0123456789abcdef0123456789abcdef";
const folder = mkdtempSync(join(tmpdir(), "zumi-js-"));
let server;
let baseUrl;

// The game's check value of a score: AES-256-CBC, zero IV, PKCS#7, Base64.
function checkValue(score) {
  const cipher = createCipheriv("aes-256-cbc", Buffer.from(payloadKey, "utf8"), Buffer.alloc(16));
  return Buffer.concat([cipher.update(String(score), "utf8"), cipher.final()]).toString("base64");
}

function user(guid, score = 0) {
  // The player record's JSON text, as the game writes it (Score always with a decimal point).
  return `{"guid":"${guid}","Name":"Player","Score":${score.toFixed(1)},"City":null,"Number":null}`;
}

function connect() {
  return new signalR.HubConnectionBuilder()
    .withUrl(`${baseUrl}/hello`)
    .configureLogging(signalR.LogLevel.Warning)
    .build();
}

before(async () => {
  const binary = process.env.ZUMI_SERVER;
  assert.ok(binary, "ZUMI_SERVER must name the zumi-server binary");
  const settings = join(folder, "settings.json");
  writeFileSync(settings, JSON.stringify({ payloadKey, questionsSeed: "", plausibility: { enabled: false } }));
  server = spawn(binary, ["--listen", "127.0.0.1:0", "--db", join(folder, "rating.db"), "--settings", settings], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  baseUrl = await new Promise((resolve, reject) => {
    let output = "";
    server.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /^listening on (http:\/\/\S+)\n/.exec(output);
      if (match) resolve(match[1]);
    });
    server.on("exit", (code) => reject(new Error(`zumi-server exited early with ${code}`)));
  });
});

after(async () => {
  if (server && server.exitCode === null) {
    const exited = new Promise((resolve) => server.on("exit", (code) => resolve(code)));
    server.kill("SIGTERM");
    assert.equal(await exited, 0);
  }
  rmSync(folder, { recursive: true, force: true });
});

test("the default client connects, gets the contract's answers and stops cleanly", async () => {
  const connection = connect();
  let closeError = "not closed";
  connection.onclose((error) => {
    closeError = error;
  });
  await connection.start();
  assert.equal(connection.state, signalR.HubConnectionState.Connected);
  assert.ok(connection.connectionId);

  const u = user("js-player-1");
  assert.equal(await connection.invoke("CheckUser", u), "false");
  assert.equal(await connection.invoke("Registration", u), undefined);
  assert.equal(await connection.invoke("CheckUser", u), "true");
  assert.equal(await connection.invoke("GetRating", u), 1);
  assert.equal(await connection.invoke("CountUsers"), 1);
  assert.equal(await connection.invoke("GetAttemps", u), 5);
  assert.equal(await connection.invoke("GetTimeForAttempts", u), 3600000);
  assert.equal(await connection.invoke("GetAdsAttemps", u), 3);
  assert.equal(await connection.invoke("GetMaxAddsAttempts"), 3);
  assert.equal(await connection.invoke("GetAccess"), true);
  assert.equal(await connection.invoke("GetChampionshipStatus"), false);
  assert.equal(await connection.invoke("CheckWinner", u), false);
  const time = await connection.invoke("GetTime");
  assert.ok(Number.isInteger(time) && time > 0 && time % 1000 === 0, `GetTime ${time}`);

  await connection.invoke("ReduceAttempt", u);
  assert.equal(await connection.invoke("GetAttemps", u), 4);
  await connection.invoke("ReduceAdsAttempt", u);
  await connection.invoke("AugmentAttempt", u);
  assert.equal(await connection.invoke("GetAttemps", u), 5);
  assert.equal(await connection.invoke("GetAdsAttemps", u), 2);

  await connection.invoke("SetScore", user("js-player-1", 120), checkValue(120));
  await connection.invoke("CheckRating", user("js-player-1", 120));
  assert.equal(await connection.invoke("GetScore", u), 120);
  assert.deepEqual(await connection.invoke("GetTop10Scores"), [120, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  assert.equal(await connection.invoke("TOPScore"), 0);

  await assert.rejects(connection.invoke("SetScore", user("js-player-1", 500), checkValue(499)),
                       /HubException: The score does not match its check value\./);
  await assert.rejects(connection.invoke("SetWinner", '{"guid":"js-player-1","Name":"A","City":"B","Number":"1"}'),
                       /There is no prize to claim/);
  await assert.rejects(connection.invoke("NoSuchMethod"), /Unknown hub method 'NoSuchMethod'/);
  await assert.rejects(connection.invoke("GetRating"), /Invocation provides 0 argument\(s\) but target expects 1\./);
  // After every refusal the connection still serves.
  assert.equal(await connection.invoke("GetScore", u), 120);

  await connection.stop();
  assert.equal(connection.state, signalR.HubConnectionState.Disconnected);
  assert.equal(closeError, undefined);
});

test("two clients see one rating", async () => {
  const first = connect();
  const second = connect();
  await Promise.all([first.start(), second.start()]);
  await first.invoke("Registration", user("js-a"));
  await second.invoke("Registration", user("js-b"));
  await first.invoke("SetScore", user("js-a", 300), checkValue(300));
  assert.equal(await second.invoke("GetRating", user("js-a")), 1);
  assert.ok((await second.invoke("GetRating", user("js-b"))) > 1);
  assert.equal(await second.invoke("CountUsers"), await first.invoke("CountUsers"));
  await Promise.all([first.stop(), second.stop()]);
});

test("the web service answers next to the hub", async () => {
  const version = await fetch(`${baseUrl}/weatherforecast/versionofapp`);
  assert.equal(version.status, 200);
  assert.equal(await version.text(), "3");
  const questions = await fetch(`${baseUrl}/weatherforecast/versionofquestions`);
  assert.equal(await questions.text(), "0"); // this server was started without a seed list
});
