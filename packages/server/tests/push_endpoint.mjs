// A push service of our own on loopback for the server's tests. It prints one JSON line with its port and a
// subscription's keys, then one line per message it receives: the payload decrypted by http_ece (an
// implementation the server shares nothing with) and whether the VAPID JWT verifies under the key in the
// Authorization header. A path starting /gone answers 410, as a service does for an expired subscription.
//
//   node push_endpoint.mjs HTTP_ECE_DIR

import crypto from 'node:crypto';
import http from 'node:http';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const ece = require(process.argv[2]);

const receiver = crypto.createECDH('prime256v1');
receiver.generateKeys();
const authSecret = crypto.randomBytes(16);

function verifyVapid(authorization) {
  const m = /^vapid t=([A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+), k=([A-Za-z0-9_-]+)$/.exec(authorization ?? '');
  if (!m) throw new Error(`unreadable Authorization: ${authorization}`);
  const [header, claims, signature] = m[1].split('.');
  const point = Buffer.from(m[2], 'base64url');
  if (point.length !== 65 || point[0] !== 4) throw new Error('k is not an uncompressed P-256 point');
  const key = crypto.createPublicKey({
    key: {
      kty: 'EC',
      crv: 'P-256',
      x: point.subarray(1, 33).toString('base64url'),
      y: point.subarray(33).toString('base64url'),
    },
    format: 'jwk',
  });
  return {
    k: m[2],
    header: JSON.parse(Buffer.from(header, 'base64url').toString('utf8')),
    claims: JSON.parse(Buffer.from(claims, 'base64url').toString('utf8')),
    signatureValid: crypto.verify(
      'sha256',
      Buffer.from(`${header}.${claims}`),
      { key, dsaEncoding: 'ieee-p1363' },
      Buffer.from(signature, 'base64url'),
    ),
  };
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const report = { path: req.url, contentEncoding: req.headers['content-encoding'] ?? null, ttl: req.headers.ttl ?? null };
    try {
      report.vapid = verifyVapid(req.headers.authorization);
      const plain = ece.decrypt(Buffer.concat(chunks), {
        version: 'aes128gcm',
        privateKey: receiver,
        authSecret: authSecret.toString('base64url'),
      });
      report.payload = JSON.parse(plain.toString('utf8'));
    } catch (e) {
      report.error = String(e?.message ?? e);
    }
    res.writeHead(req.url.startsWith('/gone') ? 410 : 201);
    res.end();
    process.stdout.write(`${JSON.stringify(report)}\n`);
  });
});

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(
    `${JSON.stringify({
      port: server.address().port,
      p256dh: receiver.getPublicKey().toString('base64url'),
      auth: authSecret.toString('base64url'),
    })}\n`,
  );
});
