// The console's page "Winners and claims": every period's winner and their claim, searched,
// and the claims as a CSV file.
import { $, api, failed, fillTable, when } from "./console-common.js";

let claims = [];

export async function loadWinners() {
  try {
    claims = await api("GET", "/admin/claims");
    filterWinners();
  } catch (e) {
    failed(e);
  }
}

export function filterWinners() {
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

export async function exportClaims() {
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
