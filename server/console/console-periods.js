// The console's page "Past periods": each ended period with its winner and final top ten.
import { $, api, failed, fillTable, when } from "./console-common.js";

export async function loadPeriods() {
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
