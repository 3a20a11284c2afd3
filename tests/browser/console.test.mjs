// The operator's console in headless Chromium against a real zumi-server with a real database.
// CTest sets ZUMI_SERVER (the binary) and ZUMI_SCREENSHOTS (a folder in the build tree).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import * as signalR from "@microsoft/signalr";
import { chromium } from "playwright-core";
import { ZumiServer, checkValue, user } from "../js/zumiServer.mjs";

const token = "console-test-token";
const shots = process.env.ZUMI_SCREENSHOTS || join(process.cwd(), "screenshots");
mkdirSync(shots, { recursive: true });
const server = new ZumiServer({
  settings: { tournament: { start: "2025-01-06T00:00:00Z", periodSeconds: 604800 } },
  env: { ZUMI_ADMIN_TOKEN: token },
});
let browser;
let page;
let url;
const policyErrors = [];

// The system's Chromium, never a downloaded one.
function systemChromium() {
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      try {
        execFileSync("test", ["-x", join(dir, name)]);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error("no chromium on PATH: scripts/setup.sh installs the Debian package");
}

async function hub() {
  const connection = new signalR.HubConnectionBuilder().withUrl(`${url}/hello`).configureLogging(signalR.LogLevel.None).build();
  await connection.start();
  return connection;
}

async function shot(name) {
  await page.screenshot({ path: join(shots, `console-${name}.png`), fullPage: true });
}

async function logIn(withToken) {
  await page.goto(`${url}/admin/`);
  await page.fill("#token", withToken);
  await page.press("#token", "Enter");  // the form sends with the keyboard
}

before(async () => {
  url = await server.start();
  browser = await chromium.launch({
    executablePath: systemChromium(),
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 }, acceptDownloads: true });
  page = await context.newPage();
  page.on("console", (message) => {
    if (/Content Security Policy|Refused to/.test(message.text())) policyErrors.push(message.text());
  });
  page.on("pageerror", (error) => policyErrors.push(String(error)));

  // Two players with scores, made as the game makes them.
  const game = await hub();
  for (const [guid, name, score] of [["alice", "Alice", 50], ["bob", "Bob", 30]]) {
    await game.invoke("Registration", user(guid, 0, name));
    await game.invoke("ReduceAttempt", user(guid));
    await game.invoke("SetScore", user(guid, score, name), checkValue(score));
  }
  await game.stop();
});

after(async () => {
  await browser?.close();
  assert.equal(await server.stop(), 0);
  // The claims are shown in the console only: never in the log.
  for (const secret of ["Алиса", "Омск", "+7 900", token]) assert.ok(!server.log.includes(secret), `the log holds ${secret}`);
  server.remove();
});

test("a wrong token is refused without saying why; the right one opens the console", async () => {
  await logIn("not-the-token");
  await page.waitForSelector("#message:not([hidden])");
  assert.equal(await page.textContent("#message"), "The token was not accepted. Log in again.");
  assert.ok(await page.isVisible("#login-form"));
  assert.equal(await page.evaluate(() => sessionStorage.length), 0);
  await shot("login-refused");

  await logIn(token);
  await page.waitForSelector("#page-now:not([hidden])");
  await page.waitForFunction(() => document.querySelector("#now-players").textContent === "2");
  assert.equal(await page.evaluate(() => sessionStorage.getItem("zumi-operator-token")), "console-test-token");
  assert.equal(await page.textContent("#now-top tbody tr:first-child td:nth-child(2)"), "Alice");
  assert.equal(await page.textContent("#rating-state"), "open");
  assert.match(await page.textContent("#now-left"), /\d+ s$/);
  await shot("now");
});

test("the tournament: a bad time is refused in words; a preview says what changes, then it is applied", async () => {
  await page.click('nav a[href="#tournament"]');
  await page.waitForFunction(() => document.querySelector("#t-start").value !== "");
  assert.equal(await page.inputValue("#t-start"), "2025-01-06T00:00:00Z");
  assert.equal(await page.inputValue("#t-period"), "604800");
  assert.equal(await page.textContent("#t-period-words"), "That is 7 d 0 h 0 min 0 s.");

  await page.fill("#t-start", "next monday");
  await page.click("text=Preview the change");
  assert.match(await page.textContent("#t-error"), /The start must be a time such as/);
  assert.equal(await page.getAttribute("#t-start", "aria-invalid"), "true");
  assert.ok(await page.isDisabled("#t-apply"));

  // A new start an hour ago, periods of a day: the running period ends and Alice wins it.
  const start = new Date(Math.floor(Date.now() / 3600000) * 3600000 - 3600000).toISOString().replace(".000Z", "Z");
  await page.fill("#t-start", start);
  await page.fill("#t-period", "86400");
  await page.click("text=Preview the change");
  await page.waitForSelector("#t-preview:not([hidden])");
  const changes = await page.textContent("#t-changes");
  assert.match(changes, /ends now; its winner is Alice with 50 points\./);
  assert.match(changes, /Every player's score starts again from zero\./);
  assert.match(changes, /Periods last 1 day \(they lasted 7 days\)\./);
  await shot("tournament-preview");

  await page.click("#t-apply");
  await page.waitForSelector("#message.ok:not([hidden])");
  assert.equal(await page.textContent("#message"), "The tournament is changed.");
  assert.equal(await page.inputValue("#t-start"), start);
  assert.equal(await page.inputValue("#t-period"), "86400");
});

test("winners and claims: a claim is read, searched and exported as CSV", async () => {
  const game = await hub();
  assert.equal(await game.invoke("CheckWinner", user("alice")), true);
  await game.invoke("SetWinner", JSON.stringify({ guid: "alice", Name: "Алиса Зуми", City: "Омск", Number: "+7 900 000-00-00" }));
  await game.stop();

  await page.click('nav a[href="#winners"]');
  await page.waitForSelector("#w-table tbody tr");
  const row = await page.$$eval("#w-table tbody tr:first-child td", (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(row.slice(1, 7), ["50", "alice", "claimed", "Алиса Зуми", "Омск", "+7 900 000-00-00"]);
  await page.fill("#w-search", "омск");
  assert.equal(await page.locator("#w-table tbody tr").count(), 1);
  assert.equal(await page.textContent("#w-count"), "1 of 1 winner shown.");
  await page.fill("#w-search", "nobody-like-this");
  assert.equal(await page.locator("#w-table tbody tr").count(), 0);
  await page.fill("#w-search", "");
  await shot("winners");

  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#w-csv")]);
  assert.equal(download.suggestedFilename(), "zumi-claims.csv");
  const csv = readFileSync(await download.path(), "utf8");
  assert.match(csv, /^period,decided_at,guid,score,claimed,name,city,number,claimed_at\r\n/);
  assert.match(csv, /"alice",50,yes,"Алиса Зуми","Омск","'\+7 900 000-00-00"/);
});

test("questions: a list with faults is shown question by question and not published; a good one is", async () => {
  await page.click('nav a[href="#questions"]');
  await page.waitForFunction(() => document.querySelector("#q-app").textContent === "3");
  const versionBefore = Number(await (await fetch(`${url}/weatherforecast/versionofquestions`)).text());

  const bad = JSON.stringify([
    { TextQuestion: "Сколько ног у пиццы?", Answer: ["Ни одной", "Две", "Четыре"], Weight: 0 },
    { TextQuestion: "", Answer: ["a", "b", "c"], Weight: 1 },
    { TextQuestion: "Only two?", Answer: ["a", "b"], Weight: 1 },
  ]);
  await page.fill("#q-text", bad);
  await page.click("text=Check the list");
  await page.waitForSelector("#q-problems li");
  const problems = await page.$$eval("#q-problems li", (items) => items.map((i) => i.textContent));
  assert.deepEqual(problems, [
    'Question 2: "TextQuestion" must be a non-empty string.',
    'Question 3: "Answer" must hold three answers, the right one first.',
  ]);
  assert.equal(await page.textContent("#q-result"), "The list cannot be published: 2 faults to mend.");
  assert.ok(await page.isDisabled("#q-publish"));
  await shot("questions-faults");

  const good = JSON.stringify([
    { TextQuestion: "Сколько ног у пиццы?", Answer: ["Ни одной", "Две", "Четыре"], Weight: 0 },
    { TextQuestion: "Zumi is?", Answer: ["A pizza chain", "A bird", "A town"], Weight: 2 },
  ]);
  await page.fill("#q-text", good);
  assert.ok(await page.isDisabled("#q-publish"));  // a new text needs a new check
  await page.click("text=Check the list");
  await page.waitForSelector("#q-publish:not([disabled])");
  assert.match(await page.textContent("#q-result"), /^The list of 2 questions is good\./);
  await page.click("#q-publish");
  await page.waitForSelector("#message.ok:not([hidden])");
  assert.equal(await page.textContent("#message"), `Published as version ${versionBefore + 1}.`);
  await page.waitForFunction((v) => document.querySelector("#q-current").textContent === `version ${v}`, versionBefore + 1);
  assert.equal(Number(await (await fetch(`${url}/weatherforecast/versionofquestions`)).text()), versionBefore + 1);
  assert.equal(await page.textContent("#q-releases tbody tr:first-child td:nth-child(3)"), "2");

  await page.fill("#app-version", "-1");
  await page.click("text=Set the app version");
  assert.equal(await page.textContent("#app-error"), "The app version must be a whole number of 0 or more.");
  await page.fill("#app-version", "4");
  await page.click("text=Set the app version");
  await page.waitForFunction(() => document.querySelector("#q-app").textContent === "4");
  assert.equal(await (await fetch(`${url}/weatherforecast/versionofapp`)).text(), "4");
  await shot("questions");
});

test("past periods show the final top ten and the winner", async () => {
  await page.focus('nav a[href="#periods"]');
  await page.keyboard.press("Enter");
  await page.waitForSelector("#p-list article");
  const text = await page.textContent("#p-list article");
  assert.match(text, /Winner: Alice with 50 points, prize claimed\./);
  assert.match(text, /2 players when it ended\./);
  const names = await page.$$eval("#p-list article tbody tr td:nth-child(2)", (cells) => cells.map((c) => c.textContent));
  assert.deepEqual(names, ["Alice", "Bob"]);
  await shot("periods");
});

test("switching the rating off refuses a score, and the count shows it", async () => {
  await page.click('nav a[href="#now"]');
  await page.waitForSelector("#rating-switch:checked");
  await page.focus("#rating-switch");
  await page.keyboard.press("Space");
  await page.waitForSelector("#message.ok:not([hidden])");
  assert.equal(await page.textContent("#message"), "The rating is closed: scores are refused.");

  const game = await hub();
  assert.equal(await game.invoke("GetAccess"), false);
  await game.invoke("ReduceAttempt", user("bob"));
  await assert.rejects(game.invoke("SetScore", user("bob", 10, "Bob"), checkValue(10)), /The rating is closed\./);
  await game.stop();
  await page.waitForFunction(() => document.querySelector("#now-refused").textContent.includes("rating closed 1"));
  assert.equal(await page.textContent("#rating-state"), "closed");
  await shot("now-rating-closed");
});

test("at a phone's width every page fits the screen", async () => {
  await page.setViewportSize({ width: 375, height: 740 });
  for (const name of ["now", "tournament", "questions", "winners", "periods"]) {
    await page.click(`nav a[href="#${name}"]`);
    await page.waitForSelector(`#page-${name}:not([hidden])`);
    await page.waitForTimeout(200);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `${name} is ${overflow}px wider than the screen`);
    await shot(`phone-${name}`);
  }
  await page.setViewportSize({ width: 1100, height: 900 });
});

test("after a restart the past periods are still there, in the console and on the command line", async () => {
  assert.equal(await server.stop(), 0);
  url = await server.start();
  await logIn(token);
  await page.waitForSelector("#page-now:not([hidden])");
  await page.click('nav a[href="#periods"]');
  await page.waitForSelector("#p-list article");
  assert.match(await page.textContent("#p-list article"), /Winner: Alice with 50 points/);

  const history = execFileSync(process.env.ZUMI_SERVER, ["admin", "--db", server.database, "--settings", server.settingsFile, "history"], { encoding: "utf8" });
  assert.match(history, /winner: Alice \(alice\), 50 points, claimed/);
  assert.match(history, /2\. Bob \(bob\) 30/);

  await page.click("#logout");
  assert.ok(await page.isVisible("#login-form"));
  assert.equal(await page.evaluate(() => sessionStorage.length), 0);
  assert.deepEqual(policyErrors, []);
});
