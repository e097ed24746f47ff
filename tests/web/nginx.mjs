// Debian's nginx serving a published folder on the loopback, as an ordinary process in
// a prefix of its own, with the folder's own caching rules; and the publishing itself.
import {spawn, spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createConnection, createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {SourceDir} from './support.mjs';

export const BrotliModule = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';

// What nginx needs that a machine may lack; empty when everything is there.
export function NginxMissing() {
  const missing = [];
  if (spawnSync('nginx', ['-v']).error) missing.push('nginx');
  try {
    readFileSync(BrotliModule);
  } catch {
    missing.push('libnginx-mod-http-brotli-static');
  }
  return missing;
}

// The page's files as the web build lists them (`make web` writes the list).
export function PageFiles() {
  return (
    process.env.KESH_PAGE_FILES ||
    join(SourceDir, process.env.KESH_WEB_BUILD_DIR || 'build-web', 'src/hosts/web/page-files.txt')
  );
}

// Publishes the built page with the articles of `issue` (the bundled issue when not
// given) into `out`, by default a new folder of `parent`; returns the folder.
export function Publish(
  parent,
  issue,
  out = join(parent, `published-${Math.random().toString(36).slice(2)}`),
) {
  const run = spawnSync(
    join(SourceDir, 'scripts/publish'),
    [PageFiles(), out, ...(issue ? [issue] : [])],
    {encoding: 'utf8'},
  );
  if (run.status !== 0) throw new Error(`scripts/publish failed: ${run.stderr}`);
  return out;
}

function FreePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

function Accepts(port) {
  return new Promise((resolve) => {
    const socket = createConnection({port, host: '127.0.0.1'});
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

// nginx's own settings around the folder's rules: everything in `prefix`, one process
// (no user to change to, so root runs it as it is), every answer logged with its
// body's size. `workers` > 0 runs that many workers under a master instead, as a
// server would, for the load benchmark.
function Configuration(prefix, root, port, workers) {
  const processes =
    workers > 0
      ? `master_process on;\nworker_processes ${workers};\n` +
        (process.getuid?.() === 0 ? 'user root root;\n' : '')
      : 'master_process off;\nworker_processes 1;\n';
  return `load_module ${BrotliModule};
daemon off;
${processes}pid ${prefix}/nginx.pid;
error_log ${prefix}/error.log warn;
events { worker_connections 1024; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  log_format sizes '$status $body_bytes_sent $request_uri';
  access_log ${workers > 0 ? 'off' : `${prefix}/access.log sizes`};
  client_body_temp_path ${prefix}/body;
  proxy_temp_path ${prefix}/proxy;
  fastcgi_temp_path ${prefix}/fastcgi;
  uwsgi_temp_path ${prefix}/uwsgi;
  scgi_temp_path ${prefix}/scgi;
  sendfile on;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:${port};
    root ${root};
    include ${root}/kesh.nginx.conf;
  }
}
`;
}

// Serves `root` at a free port of the loopback until `stop`. `log()` gives the answers
// so far as {status, bytes, path}.
export async function StartNginx(root, {workers = 0} = {}) {
  const prefix = mkdtempSync(join(tmpdir(), 'kesh-nginx-'));
  mkdirSync(join(prefix, 'logs'));
  for (let attempt = 0; ; ++attempt) {
    const port = await FreePort();
    const conf = join(prefix, 'nginx.conf');
    writeFileSync(conf, Configuration(prefix, root, port, workers));
    const child = spawn('nginx', ['-p', prefix, '-c', conf, '-e', join(prefix, 'error.log')], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr.on('data', (data) => (stderr += data));
    const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code ?? -1)));
    let gone = null;
    exited.then((code) => (gone = code));
    while (gone === null && !(await Accepts(port))) await new Promise((r) => setTimeout(r, 20));
    if (gone !== null) {
      const errors = readFileSync(join(prefix, 'error.log'), 'utf8') + stderr;
      // Another program took the port between our look and nginx's bind.
      if (attempt < 5 && errors.includes('Address already in use')) continue;
      rmSync(prefix, {recursive: true, force: true});
      throw new Error(`nginx did not start: ${errors.trim()}`);
    }
    return {
      url: `http://127.0.0.1:${port}/`,
      port,
      pid: child.pid,
      log() {
        let text = '';
        try {
          text = readFileSync(join(prefix, 'access.log'), 'utf8');
        } catch {
          return [];
        }
        return text
          .split('\n')
          .filter(Boolean)
          .map((line) => {
            const [status, bytes, path] = line.split(' ');
            return {status: Number(status), bytes: Number(bytes), path};
          });
      },
      async stop() {
        if (gone === null) {
          child.kill('SIGTERM');
          await exited;
        }
        rmSync(prefix, {recursive: true, force: true});
      },
    };
  }
}
