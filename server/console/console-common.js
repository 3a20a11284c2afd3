// What every page of the operator's console uses: its requests (each carries the
// operator's token, kept for this tab only), its messages and its formatting.

export const tokenKey = "zumi-operator-token";
export const $ = (id) => document.getElementById(id);

// --- requests ----------------------------------------------------------------------------------

let tokenRefused = () => {};

// What to do when the server refuses the token (the console logs out).
export function onTokenRefused(handler) {
  tokenRefused = handler;
}

export class ApiError extends Error {}

export async function api(method, path, body) {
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
    tokenRefused();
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

export function sentence(text) {
  const t = String(text);
  return t.charAt(0).toUpperCase() + t.slice(1) + (/[.!?]$/.test(t) ? "" : ".");
}

// --- messages ----------------------------------------------------------------------------------

export function say(text, ok = false) {
  const box = $("message");
  box.textContent = text;
  box.classList.toggle("ok", ok);
  box.hidden = !text;
}

export function failed(error, where) {
  const text = error instanceof ApiError ? error.message : "Something went wrong: " + error.message;
  if (where) {
    where.textContent = text;
    where.hidden = false;
  } else {
    say(text);
  }
}

// --- formatting --------------------------------------------------------------------------------

export function duration(seconds) {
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
export function when(time) {
  return time ? time.replace("T", " ").replace(/Z$/, " UTC") : "";
}

export function cell(row, text, className) {
  const td = document.createElement("td");
  td.textContent = text === null || text === undefined ? "" : String(text);
  if (className) td.className = className;
  row.appendChild(td);
  return td;
}

export function fillTable(table, rows, columns) {
  const body = table.tBodies[0];
  body.replaceChildren();
  for (const item of rows) {
    const tr = document.createElement("tr");
    for (const [value, className] of columns(item)) cell(tr, value, className);
    body.appendChild(tr);
  }
}
