// A PostgreSQL server of the test's own: initdb in a temporary folder, pg_ctl on a free loopback
// port (TCP only), stopped and removed at the end. Never a system service. Under root its
// programs run as the "postgres" user (PostgreSQL refuses root). Unavailable() says why a test
// must skip.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chownSync, existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync, appendFileSync, chmodSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir, userInfo } from "node:os";
import { join } from "node:path";

function binDir() {
  if (process.env.ZUMI_PG_BIN) return process.env.ZUMI_PG_BIN;
  const root = "/usr/lib/postgresql";
  if (!existsSync(root)) return "";
  const versions = readdirSync(root).filter((v) => existsSync(join(root, v, "bin", "initdb"))).sort((a, b) => b - a);
  return versions.length ? join(root, versions[0], "bin") : "";
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export class PostgresServer {
  static unavailable() {
    return binDir() ? "" : "PostgreSQL is not installed (scripts/setup.sh installs it)";
  }

  async start() {
    this.bin = binDir();
    this.folder = mkdtempSync(join(tmpdir(), "zumi-js-pg-"));
    this.password = randomBytes(12).toString("hex");
    this.user = "zumi";
    const root = userInfo().uid === 0;
    this.runAs = root ? "postgres" : "";
    const ids = root ? { uid: Number(execFileSync("id", ["-u", "postgres"]).toString()), gid: Number(execFileSync("id", ["-g", "postgres"]).toString()) } : null;
    chmodSync(this.folder, 0o700);
    const passwordFile = join(this.folder, "password");
    writeFileSync(passwordFile, `${this.password}\n`);
    if (ids) {
      chownSync(this.folder, ids.uid, ids.gid);
      chownSync(passwordFile, ids.uid, ids.gid);
    }
    this.run(join(this.bin, "initdb"), ["-D", join(this.folder, "data"), "-U", this.user, `--pwfile=${passwordFile}`,
      "-A", "scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"]);
    rmSync(passwordFile);
    this.port = await freePort();
    writeFileSync(join(this.folder, "data", "zumi-test.conf"),
      `port = ${this.port}\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = ''\nfsync = off\nshared_buffers = '32MB'\n`);
    appendFileSync(join(this.folder, "data", "postgresql.conf"), "\ninclude_if_exists = 'zumi-test.conf'\n");
    this.run(join(this.bin, "pg_ctl"), ["-D", join(this.folder, "data"), "-l", join(this.folder, "server.log"), "-w", "-t", "60", "start"]);
    this.running = true;
  }

  run(program, args) {
    const [command, all] = this.runAs ? ["runuser", ["-u", this.runAs, "--", program, ...args]] : [program, args];
    return execFileSync(command, all, { stdio: ["ignore", "pipe", "pipe"] }).toString();
  }

  // A new empty database; returns its URL.
  createDatabase(name) {
    execFileSync(join(this.bin, "createdb"), ["-h", "127.0.0.1", "-p", String(this.port), "-U", this.user, name],
      { env: { ...process.env, PGPASSWORD: this.password }, stdio: ["ignore", "pipe", "pipe"] });
    return `postgresql://${this.user}:${this.password}@127.0.0.1:${this.port}/${name}`;
  }

  stop() {
    if (this.running) this.run(join(this.bin, "pg_ctl"), ["-D", join(this.folder, "data"), "-m", "immediate", "-w", "stop"]);
    this.running = false;
    if (this.folder) rmSync(this.folder, { recursive: true, force: true });
  }
}
