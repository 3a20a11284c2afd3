// The console's page "Now": the running period, the server's figures and the top ten, every
// two seconds while it shows, and the switch that opens or closes the rating.
import { $, api, duration, failed, fillTable, say, when } from "./console-common.js";

let nowTimer = null;

export function stopNow() {
  if (nowTimer) clearInterval(nowTimer);
  nowTimer = null;
}

export function startNow() {
  refreshNow();
  nowTimer = setInterval(refreshNow, 2000);
}

export async function refreshNow() {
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

export async function switchRating() {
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
