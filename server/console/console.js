// The operator's console: every request carries the operator's token, kept for this tab only.
"use strict";

const tokenKey = "zumi-operator-token";
const pages = ["now", "tournament", "questions", "winners", "periods"];
const $ = (id) => document.getElementById(id);
let nowTimer = null;
let previewed = null;   // the tournament change last previewed, as sent
let checkedList = null; // the question list last checked without faults
let claims = [];

// --- requests ----------------------------------------------------------------------------------

class ApiError extends Error {}

async function api(method, path, body) {
  const headers = { Authorization: "Bearer " + (sessionStorage.getItem(tokenKey) || "") };
  let payload;
  if (body !== undefined) {
    headers["Content-Type"] = "application/json";
    payload = typeof body === "string" ? body : JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch(path, { method, headers, body: payload, cache: "no-store" });
  } catch (e) {
    throw new ApiError("The server cannot be reached. Check the connection and try again.");
  }
  if (response.status === 401) {
    logOut();
    throw new ApiError("The token was not accepted. Log in again.");
  }
  const type = response.headers.get("Content-Type") || "";
  if (!response.ok) {
    let text = "The server answered " + response.status + ".";
    if (type.startsWith("application/json")) {
      const answer = await response.json().catch(() => null);
      if (answer && answer.error) text = sentence(answer.error);
    }
    throw new ApiError(text);
  }
  if (type.startsWith("application/json")) return response.json();
  return response.blob();
}

function sentence(text) {
  const t = String(text);
  return t.charAt(0).toUpperCase() + t.slice(1) + (/[.!?]$/.test(t) ? "" : ".");
}

// --- messages ----------------------------------------------------------------------------------

function say(text, ok = false) {
  const box = $("message");
  box.textContent = text;
  box.classList.toggle("ok", ok);
  box.hidden = !text;
}

function failed(error, where) {
  const text = error instanceof ApiError ? error.message : "Something went wrong: " + error.message;
  if (where) {
    where.textContent = text;
    where.hidden = false;
  } else {
    say(text);
  }
}

// --- formatting --------------------------------------------------------------------------------

function duration(seconds) {
  let s = Math.max(0, Math.round(seconds));
  const d = Math.floor(s / 86400);
  s %= 86400;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const parts = [];
  if (d) parts.push(d + " d");
  if (d || h) parts.push(h + " h");
  if (d || h || m) parts.push(m + " min");
  parts.push((s % 60) + " s");
  return parts.join(" ");
}

// "2025-01-06T00:00:00Z" as people read it.
function when(time) {
  return time ? time.replace("T", " ").replace(/Z$/, " UTC") : "";
}

function cell(row, text, className) {
  const td = document.createElement("td");
  td.textContent = text === null || text === undefined ? "" : String(text);
  if (className) td.className = className;
  row.appendChild(td);
  return td;
}

function fillTable(table, rows, columns) {
  const body = table.tBodies[0];
  body.replaceChildren();
  for (const item of rows) {
    const tr = document.createElement("tr");
    for (const [value, className] of columns(item)) cell(tr, value, className);
    body.appendChild(tr);
  }
}

// --- login and pages ---------------------------------------------------------------------------

function logOut(text) {
  sessionStorage.removeItem(tokenKey);
  stopNow();
  $("nav").hidden = true;
  for (const p of pages) $("page-" + p).hidden = true;
  $("page-login").hidden = false;
  if (text) say(text);
}

async function logIn(event) {
  event.preventDefault();
  say("");
  const field = $("token");
  sessionStorage.setItem(tokenKey, field.value);
  field.value = "";
  try {
    await api("GET", "/admin/status");
  } catch (e) {
    sessionStorage.removeItem(tokenKey);
    failed(e);
    field.focus();
    return;
  }
  $("page-login").hidden = true;
  $("nav").hidden = false;
  if (!location.hash || location.hash === "#") location.hash = "#now";
  else show();
}

function show() {
  if (!sessionStorage.getItem(tokenKey)) return logOut();
  const name = pages.includes(location.hash.slice(1)) ? location.hash.slice(1) : "now";
  say("");
  $("page-login").hidden = true;
  $("nav").hidden = false;
  for (const p of pages) $("page-" + p).hidden = p !== name;
  for (const a of document.querySelectorAll("nav a")) {
    if (a.getAttribute("href") === "#" + name) a.setAttribute("aria-current", "page");
    else a.removeAttribute("aria-current");
  }
  document.title = $(name + "-title").textContent + " · Zumi rating";
  stopNow();
  const load = { now: startNow, tournament: loadTournament, questions: loadQuestions, winners: loadWinners, periods: loadPeriods };
  load[name]();
  $("main").focus();
}

// --- now -----------------------------------------------------------------------------------------

function stopNow() {
  if (nowTimer) clearInterval(nowTimer);
  nowTimer = null;
}

function startNow() {
  refreshNow();
  nowTimer = setInterval(refreshNow, 2000);
}

async function refreshNow() {
  if (document.hidden) return;  // a tab in the background asks nothing
  let s;
  try {
    s = await api("GET", "/admin/status");
  } catch (e) {
    return failed(e);
  }
  const p = s.period;
  $("now-period").textContent =
    p.state === "running" ? when(p.start) + " to " + when(p.end) :
    p.state === "before" ? "Not started: the tournament starts at " + when(p.end) : "The tournament is over";
  $("now-left").textContent = p.state === "after" ? "none" : duration(p.secondsLeft);
  $("now-players").textContent = s.players;
  $("now-connections").textContent = s.connections;
  $("now-calls").textContent = s.callsPerSecond;
  const r = s.refusedScores;
  $("now-refused").textContent = r.checkValue + r.closed + r.other + " (check value " + r.checkValue + ", rating closed " + r.closed + ", other " + r.other + ")";
  $("now-implausible").textContent = r.implausible;
  $("now-versions").textContent = "questions " + s.versionOfQuestions + ", app " + s.versionOfApp;
  const toggle = $("rating-switch");
  if (!toggle.disabled) toggle.checked = s.ratingOpen;
  $("rating-state").textContent = s.ratingOpen ? "open" : "closed";
  fillTable($("now-top"), s.topTen, (t) => [[t.place, "place"], [t.name], [t.score, "number"], [t.guid, "guid"]]);
  $("now-top-empty").hidden = s.topTen.length > 0;
  $("now-server").textContent = "zumi-server " + s.server.version + " (" + s.server.commit + ")";
}

async function switchRating() {
  const toggle = $("rating-switch");
  const open = toggle.checked;
  toggle.disabled = true;
  try {
    await api("PUT", "/admin/rating", { open });
    say(open ? "The rating is open: scores are taken." : "The rating is closed: scores are refused.", true);
  } catch (e) {
    toggle.checked = !open;
    failed(e);
  } finally {
    toggle.disabled = false;
  }
  refreshNow();
}

// --- tournament --------------------------------------------------------------------------------

const timePattern = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$/;

async function loadTournament() {
  $("t-preview").hidden = true;
  $("t-apply").disabled = true;
  previewed = null;
  try {
    const s = await api("GET", "/admin/status");
    $("t-start").value = s.tournament.start;
    $("t-end").value = s.tournament.end || "";
    $("t-period").value = s.tournament.periodSeconds;
    periodWords();
  } catch (e) {
    failed(e);
  }
}

function periodWords() {
  const v = Number($("t-period").value);
  $("t-period-words").textContent = Number.isFinite(v) && v >= 1 ? "That is " + duration(v) + "." : "";
}

// The form's values as the server takes them, or null with the faults marked.
function tournamentChange() {
  const error = $("t-error");
  const faults = [];
  const start = $("t-start").value.trim();
  const end = $("t-end").value.trim();
  const period = $("t-period").value.trim();
  const mark = (id, bad) => $(id).setAttribute("aria-invalid", bad ? "true" : "false");
  mark("t-start", !timePattern.test(start));
  if (!timePattern.test(start)) faults.push("The start must be a time such as 2025-01-06T00:00:00+03:00.");
  mark("t-end", end !== "" && !timePattern.test(end));
  if (end !== "" && !timePattern.test(end)) faults.push("The end must be a time such as 2025-03-01T00:00:00Z, or empty.");
  const seconds = Number(period);
  const badPeriod = period === "" || !Number.isFinite(seconds) || seconds < 1 || seconds > 1e9;
  mark("t-period", badPeriod);
  if (badPeriod) faults.push("The period's length must be a number of seconds from 1 to 1000000000.");
  if (!faults.length && end !== "" && Date.parse(end) <= Date.parse(start)) {
    mark("t-end", true);
    faults.push("The tournament must end after it starts.");
  }
  error.textContent = faults.join(" ");
  error.hidden = faults.length === 0;
  if (faults.length) return null;
  return { start, end: end === "" ? null : end, periodSeconds: seconds };
}

async function previewTournament(event) {
  event.preventDefault();
  $("t-apply").disabled = true;
  previewed = null;
  const change = tournamentChange();
  if (!change) return;
  try {
    const preview = await api("POST", "/admin/tournament/preview", change);
    const list = $("t-changes");
    list.replaceChildren();
    for (const text of preview.changes) {
      const li = document.createElement("li");
      li.textContent = text;
      list.appendChild(li);
    }
    $("t-preview").hidden = false;
    previewed = JSON.stringify(change);
    $("t-apply").disabled = false;
  } catch (e) {
    failed(e, $("t-error"));
  }
}

async function applyTournament() {
  const change = tournamentChange();
  if (!change || JSON.stringify(change) !== previewed) {
    $("t-apply").disabled = true;
    $("t-error").textContent = "The form changed since the preview: preview it again.";
    $("t-error").hidden = false;
    return;
  }
  try {
    await api("PUT", "/admin/tournament", change);
    await loadTournament();
    say("The tournament is changed.", true);
  } catch (e) {
    failed(e, $("t-error"));
  }
}

// --- questions ---------------------------------------------------------------------------------

async function loadQuestions() {
  try {
    const q = await api("GET", "/admin/questions");
    $("q-current").textContent = q.versionOfQuestions ? "version " + q.versionOfQuestions : "none published";
    $("q-app").textContent = q.versionOfApp;
    $("app-version").value = q.versionOfApp;
    fillTable($("q-releases"), q.releases, (r) => [[r.version, "place"], [when(r.publishedAt)], [r.questions, "number"]]);
  } catch (e) {
    failed(e);
  }
}

function listChanged() {
  checkedList = null;
  $("q-publish").disabled = true;
  $("q-problems").replaceChildren();
  $("q-result").textContent = "";
}

async function readFile() {
  const file = $("q-file").files[0];
  if (!file) return;
  $("q-text").value = await file.text();
  listChanged();
}

async function checkQuestions(event) {
  event.preventDefault();
  listChanged();
  const text = $("q-text").value;
  if (!text.trim()) {
    $("q-result").textContent = "Choose a file or paste a list first.";
    return;
  }
  try {
    const answer = await api("POST", "/admin/questions/check", text);
    const list = $("q-problems");
    for (const p of answer.problems) {
      const li = document.createElement("li");
      li.textContent = sentence(p.message);
      list.appendChild(li);
    }
    if (answer.ok) {
      checkedList = text;
      $("q-publish").disabled = false;
      $("q-result").textContent = "The list of " + answer.questions + " questions is good. Publish it to send it to every game.";
    } else {
      $("q-result").textContent = "The list cannot be published: " + answer.problems.length +
        (answer.problems.length === 1 ? " fault" : " faults") + " to mend.";
    }
  } catch (e) {
    failed(e, $("q-result"));
  }
}

async function publishQuestions() {
  if (checkedList === null || checkedList !== $("q-text").value) return listChanged();
  try {
    const answer = await api("PUT", "/admin/questions", checkedList);
    listChanged();
    $("q-text").value = "";
    $("q-file").value = "";
    say("Published as version " + answer.versionOfQuestions + ".", true);
    loadQuestions();
  } catch (e) {
    failed(e, $("q-result"));
  }
}

async function setAppVersion(event) {
  event.preventDefault();
  const error = $("app-error");
  error.hidden = true;
  const text = $("app-version").value.trim();
  if (!/^\d+$/.test(text) || Number(text) > 2147483647) {
    error.textContent = "The app version must be a whole number of 0 or more.";
    error.hidden = false;
    return;
  }
  try {
    await api("PUT", "/admin/app-version", { version: Number(text) });
    say("The newest app version is now " + text + ".", true);
    loadQuestions();
  } catch (e) {
    failed(e, error);
  }
}

// --- winners and claims ------------------------------------------------------------------------

async function loadWinners() {
  try {
    claims = await api("GET", "/admin/claims");
    filterWinners();
  } catch (e) {
    failed(e);
  }
}

function filterWinners() {
  const words = $("w-search").value.toLowerCase().split(/\s+/).filter(Boolean);
  const shown = claims.filter((w) => {
    const text = [w.period, w.guid, w.name, w.city, w.number, w.score].join(" ").toLowerCase();
    return words.every((word) => text.includes(word));
  });
  fillTable($("w-table"), shown.slice().reverse(), (w) => [
    [when(w.period)], [w.score, "number"], [w.guid, "guid"], [w.claimed ? "claimed" : "not yet"],
    [w.name], [w.city], [w.number], [when(w.claimedAt)],
  ]);
  $("w-count").textContent = claims.length === 0 ? "No period has had a winner yet." :
    shown.length + " of " + claims.length + (claims.length === 1 ? " winner" : " winners") + " shown.";
}

async function exportClaims() {
  try {
    const blob = await api("GET", "/admin/claims.csv");
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "zumi-claims.csv";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  } catch (e) {
    failed(e);
  }
}

// --- past periods ------------------------------------------------------------------------------

async function loadPeriods() {
  let periods;
  try {
    periods = await api("GET", "/admin/periods");
  } catch (e) {
    return failed(e);
  }
  const list = $("p-list");
  list.replaceChildren();
  $("p-empty").hidden = periods.length > 0;
  for (const p of periods) {
    const box = document.createElement("article");
    box.className = "card period";
    const title = document.createElement("h3");
    title.textContent = when(p.start) + " to " + when(p.end);
    const who = document.createElement("p");
    who.textContent = p.winner
      ? "Winner: " + p.winner.name + " with " + p.winner.score + " points, " + (p.winner.claimed ? "prize claimed." : "prize not claimed yet.")
      : "No winner: nobody scored.";
    const players = document.createElement("p");
    players.className = "hint";
    players.textContent = p.players + (p.players === 1 ? " player" : " players") + " when it ended.";
    box.append(title, who, players);
    if (p.top.length) {
      const scroll = document.createElement("div");
      scroll.className = "scroll";
      const table = document.createElement("table");
      table.innerHTML = "<caption class=\"hint\">Final top ten</caption><thead><tr><th scope=\"col\">Place</th><th scope=\"col\">Name</th><th scope=\"col\">Score</th><th scope=\"col\">Player</th></tr></thead><tbody></tbody>";
      fillTable(table, p.top, (t) => [[t.place, "place"], [t.name], [t.score, "number"], [t.guid, "guid"]]);
      scroll.appendChild(table);
      box.appendChild(scroll);
    }
    list.appendChild(box);
  }
}

// --- wiring ------------------------------------------------------------------------------------

document.addEventListener("DOMContentLoaded", () => {
  $("login-form").addEventListener("submit", logIn);
  $("logout").addEventListener("click", () => logOut("You are logged out."));
  $("rating-switch").addEventListener("change", switchRating);
  $("tournament-form").addEventListener("submit", previewTournament);
  $("tournament-form").addEventListener("input", () => {
    $("t-apply").disabled = true;
    periodWords();
  });
  $("t-apply").addEventListener("click", applyTournament);
  $("q-form").addEventListener("submit", checkQuestions);
  $("q-file").addEventListener("change", readFile);
  $("q-text").addEventListener("input", listChanged);
  $("q-publish").addEventListener("click", publishQuestions);
  $("app-form").addEventListener("submit", setAppVersion);
  $("w-search").addEventListener("input", filterWinners);
  $("w-csv").addEventListener("click", exportClaims);
  window.addEventListener("hashchange", show);
  if (sessionStorage.getItem(tokenKey)) show();
  else logOut();
});
