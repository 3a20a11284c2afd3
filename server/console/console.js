// The operator's console: the login, the pages and the wiring of every control. Each page's
// own work is in console-<page>.js, what they share in console-common.js.
import { $, api, failed, onTokenRefused, say, tokenKey } from "./console-common.js";
import { startNow, stopNow, switchRating } from "./console-now.js";
import { applyTournament, loadTournament, periodWords, previewTournament } from "./console-tournament.js";
import {
  checkQuestions, listChanged, loadQuestions, publishQuestions, readFile, setAppVersion,
} from "./console-questions.js";
import { exportClaims, filterWinners, loadWinners } from "./console-winners.js";
import { loadPeriods } from "./console-periods.js";

const pages = ["now", "tournament", "questions", "winners", "periods"];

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

// --- wiring ------------------------------------------------------------------------------------

onTokenRefused(() => logOut());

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
