// The Debian packages: built with CPack from this build, unpacked into a temporary root with
// dpkg-deb -x, and the unpacked programs started from there.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const build = process.env.ZUMI_BUILD_DIR;
const cpack = process.env.ZUMI_CPACK || "cpack";
const folder = mkdtempSync(join(tmpdir(), "zumi-deb-"));
const root = join(folder, "root");

after(() => rmSync(folder, { recursive: true, force: true }));

function startServer(settingsFile, env) {
  const child = spawn(join(root, "usr/bin/zumi-server"), ["--settings", settingsFile, "--listen", "127.0.0.1:0"], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, ...env },
  });
  let log = "";
  child.stderr.on("data", (chunk) => { log += chunk; });
  const url = new Promise((resolve, reject) => {
    let output = "";
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /^listening on (http:\/\/\S+)\n/.exec(output);
      if (match) resolve(match[1]);
    });
    child.on("exit", (code) => reject(new Error(`the unpacked server exited with ${code}: ${log}`)));
  });
  return { child, url };
}

test("cpack builds a package for the game and one for the server", { timeout: 280000 }, () => {
  assert.ok(build, "ZUMI_BUILD_DIR must name the build folder");
  execFileSync(cpack, ["-G", "DEB", "-B", join(folder, "out"), "--config", join(build, "CPackConfig.cmake")], { stdio: "pipe" });
  const debs = readdirSync(join(folder, "out")).filter((f) => f.endsWith(".deb")).sort();
  assert.equal(debs.length, 2, debs.join(" "));
  assert.match(debs[0], /^zumi-server_\d+\.\d+\.\d+_\w+\.deb$/);
  assert.match(debs[1], /^zumi_\d+\.\d+\.\d+_\w+\.deb$/);
  for (const deb of debs) execFileSync("dpkg-deb", ["-x", join(folder, "out", deb), root]);

  const server = execFileSync("dpkg-deb", ["-I", join(folder, "out", debs[0])], { encoding: "utf8" });
  assert.match(server, /Package: zumi-server/);
  assert.match(server, /conffiles/);
  assert.match(server, /postinst/);
  assert.equal(execFileSync("dpkg-deb", ["--ctrl-tarfile", join(folder, "out", debs[0])]).includes("/etc/zumi-server/zumi-server.json"), true);
  for (const file of ["usr/bin/zumi-server", "etc/zumi-server/zumi-server.json", "usr/lib/systemd/system/zumi-server.service",
                      "usr/share/zumi-server/questions_ru.json", "usr/share/doc/zumi-server/operating.md",
                      "usr/bin/zumi", "usr/share/zumi/assets/Data/Language/ru_RU.json", "usr/share/zumi/assets/Sounds/Menu.wav",
                      "usr/share/zumi/assets/AR/PizzaBoxTop.png", "usr/share/zumi/assets/AR/PizzaBoxPage.png",
                      "usr/share/zumi/config/zumi.json"])
    assert.ok(existsSync(join(root, file)), `${file} is not in the packages`);
  const unit = readFileSync(join(root, "usr/lib/systemd/system/zumi-server.service"), "utf8");
  assert.match(unit, /^ExecStart=\/usr\/bin\/zumi-server --settings \/etc\/zumi-server\/zumi-server\.json/m);
  assert.match(unit, /^StateDirectory=zumi-server$/m);
  assert.match(unit, /^EnvironmentFile=-\/etc\/zumi-server\/secrets\.env$/m);
});

test("the unpacked server starts with the packaged settings and answers", async () => {
  // The packaged settings, with the paths of this temporary root in place of /var/lib and /usr.
  const settings = JSON.parse(readFileSync(join(root, "etc/zumi-server/zumi-server.json"), "utf8"));
  assert.equal(settings.database, "/var/lib/zumi-server/zumi-server.db");
  assert.equal(settings.questionsSeed, "/usr/share/zumi-server/questions_ru.json");
  settings.database = join(folder, "zumi-server.db");
  settings.questionsSeed = join(root, settings.questionsSeed);
  const settingsFile = join(folder, "zumi-server.json");
  writeFileSync(settingsFile, JSON.stringify(settings));

  const { child, url } = startServer(settingsFile, { ZUMI_ADMIN_TOKEN: "package-token" });
  const base = await url;
  assert.equal(await (await fetch(`${base}/healthz`)).text(), "ok\n");
  assert.equal(await (await fetch(`${base}/weatherforecast/versionofquestions`)).text(), "1");  // the seed
  assert.equal((await fetch(`${base}/admin/`)).status, 200);
  const status = await (await fetch(`${base}/admin/status`, { headers: { Authorization: "Bearer package-token" } })).json();
  assert.equal(status.versionOfQuestions, 1);
  const exited = new Promise((resolve) => child.on("exit", resolve));
  child.kill("SIGTERM");
  assert.equal(await exited, 0);

  const version = execFileSync(join(root, "usr/bin/zumi-server"), ["--version"], { encoding: "utf8" });
  assert.equal(version, `zumi-server ${status.server.version} (commit ${status.server.commit})\n`);
});

test("the unpacked game finds its own assets and plays a run", { timeout: 120000 }, () => {
  const output = execFileSync(join(root, "usr/bin/zumi"), ["--headless", "--autoplay", "1", "--speed", "40", "--data-dir", join(folder, "player")], {
    encoding: "utf8",
    timeout: 110000,
  });
  assert.match(output, /autoplay: 1 run played/);
});
