// A real zumi-server for a test: its own folder, database and settings, on a free loopback port.
// ZUMI_SERVER names the binary (CTest sets it).
import { spawn } from "node:child_process";
import { createCipheriv } from "node:crypto";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const payloadKey = "0123456789abcdef0123456789abcdef";

// The game's check value of a score: AES-256-CBC, zero IV, PKCS#7, Base64.
export function checkValue(score) {
  const cipher = createCipheriv("aes-256-cbc", Buffer.from(payloadKey, "utf8"), Buffer.alloc(16));
  return Buffer.concat([cipher.update(String(score), "utf8"), cipher.final()]).toString("base64");
}

// The player record's JSON text, as the game writes it.
export function user(guid, score = 0, name = "Player") {
  return JSON.stringify({ guid, Name: name, Score: 0, City: null, Number: null }).replace('"Score":0', `"Score":${score.toFixed(1)}`);
}

export class ZumiServer {
  // settings: extra keys of the settings file; env: extra environment; database: a
  // postgresql:// URL (several servers may share it), else a SQLite file of its own.
  constructor({ settings = {}, env = {}, args = [], database } = {}) {
    this.folder = mkdtempSync(join(tmpdir(), "zumi-js-"));
    this.settingsFile = join(this.folder, "settings.json");
    this.database = database ?? join(this.folder, "rating.db");
    writeFileSync(this.settingsFile, JSON.stringify({ payloadKey, questionsSeed: "", ...settings }));
    this.env = env;
    this.args = args;
    this.log = "";
  }

  async start() {
    const binary = process.env.ZUMI_SERVER;
    if (!binary) throw new Error("ZUMI_SERVER must name the zumi-server binary");
    this.process = spawn(binary, ["--listen", "127.0.0.1:0", "--db", this.database, "--settings", this.settingsFile, ...this.args], {
      stdio: ["ignore", "pipe", "pipe"],
      env: { ...process.env, ...this.env },
    });
    this.process.stderr.on("data", (chunk) => { this.log += chunk; });
    this.url = await new Promise((resolve, reject) => {
      let output = "";
      this.process.stdout.on("data", (chunk) => {
        output += chunk;
        const match = /^listening on (http:\/\/\S+)\n/.exec(output);
        if (match) resolve(match[1]);
      });
      this.process.on("exit", (code) => reject(new Error(`zumi-server exited early with ${code}: ${this.log}`)));
    });
    return this.url;
  }

  // Stops the server (SIGTERM) and returns its exit code.
  async stop() {
    if (!this.process || this.process.exitCode !== null) return this.process?.exitCode;
    const exited = new Promise((resolve) => this.process.on("exit", (code) => resolve(code)));
    this.process.kill("SIGTERM");
    return exited;
  }

  remove() {
    rmSync(this.folder, { recursive: true, force: true });
  }
}
