// The console's page "Tournament": its start, end and period, changed only as previewed.
import { $, api, duration, failed, say } from "./console-common.js";

let previewed = null;  // the tournament change last previewed, as sent

const timePattern = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$/;

export async function loadTournament() {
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

export function periodWords() {
  const v = Number($("t-period").value);
  $("t-period-words").textContent = Number.isFinite(v) && v >= 1 ? "That is " + duration(v) + "." : "";
}

// The form's values as the server takes them, or null with the faults marked.
export function tournamentChange() {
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

export async function previewTournament(event) {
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

export async function applyTournament() {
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
