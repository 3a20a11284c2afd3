// The console's page "Questions": the published lists, a new list checked then published, and
// the newest app version.
import { $, api, failed, fillTable, say, sentence, when } from "./console-common.js";

let checkedList = null;  // the question list last checked without faults

export async function loadQuestions() {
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

export function listChanged() {
  checkedList = null;
  $("q-publish").disabled = true;
  $("q-problems").replaceChildren();
  $("q-result").textContent = "";
}

export async function readFile() {
  const file = $("q-file").files[0];
  if (!file) return;
  $("q-text").value = await file.text();
  listChanged();
}

export async function checkQuestions(event) {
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

export async function publishQuestions() {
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

export async function setAppVersion(event) {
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
