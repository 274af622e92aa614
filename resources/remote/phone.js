// The phone page of the remote control. It pairs with the program once (the
// key comes from the QR code's address fragment, which the browser never
// sends), shows the round as the program reports it, and sends each tap as a
// command with an HMAC-SHA-256 tag. It acts on no message of the program
// that does not carry the tag of this connection. The messages and tags are
// described in the program's RemoteProtocol.h; the page computes the same
// texts.
import { hmac, sha256, x25519 } from '/noble.js';

const keyBytes = 16;
const silenceMs = 6000; // the program sends at least every two seconds
const restartNoticeMs = 5000; // no way back in for this long: the program restarted
const store = window.localStorage;
const storedKey = 'regiemonitor.key';
const storedPhone = 'regiemonitor.phone';

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();

function toBase64Url(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text, length) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*$/.test(text)) return null;
  try {
    const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    return bytes.length === length ? bytes : null;
  } catch {
    return null;
  }
}

// HMAC-SHA-256 over the fields, one per line.
const tag = (key, ...fields) => hmac(sha256, key, encoder.encode(fields.join('\n')));

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  let difference = 0;
  for (let i = 0; i < a.length; ++i) difference |= a[i] ^ b[i];
  return difference === 0;
}

function pairingCode(secret) {
  const d = tag(secret, 'code');
  const n = ((d[0] << 24) >>> 0) + (d[1] << 16) + (d[2] << 8) + d[3];
  return String(n % 10000).padStart(4, '0');
}

// --- what the page keeps ---------------------------------------------------

// The key of the QR code: taken from the address, then kept for reloads and
// removed from the address bar. A new code forgets the old pairing.
function takeKey() {
  const match = /^#k=([A-Za-z0-9_-]+)$/.exec(window.location.hash);
  let fresh = false;
  if (match && fromBase64Url(match[1], keyBytes)) {
    fresh = store.getItem(storedKey) !== match[1];
    if (fresh) store.removeItem(storedPhone);
    store.setItem(storedKey, match[1]);
  }
  if (window.location.hash) window.history.replaceState(null, '', '/');
  return { key: fromBase64Url(store.getItem(storedKey), keyBytes), fresh };
}

function keptPhone() {
  try {
    const phone = JSON.parse(store.getItem(storedPhone) || 'null');
    const secret = phone && fromBase64Url(phone.secret, 32);
    return secret && typeof phone.id === 'string' ? { id: phone.id, secret } : null;
  } catch {
    return null;
  }
}

function forgetAll() {
  store.removeItem(storedKey);
  store.removeItem(storedPhone);
  key = null;
}

// --- the connection ---------------------------------------------------------

let key = takeKey().key;
let socket = null;
let nonce = '';
let session = null; // the key of this connection's commands
let inKey = null; // the key of the tags on the program's messages
let greeted = false;
let counter = 0;
let seen = 0; // the number of the program's last message
let seenAt = 0; // when it arrived (performance.now())
let lastHeard = 0;
let failingSince = 0; // since when no connection was let in
let admitted = false;
let ended = false; // no reconnecting: the program sent the phone away
let pairing = null; // our half while the host decides
let retries = 0;
let retryTimer = 0;
let greetTimer = 0;
const greetMs = 4000; // a program that does not greet in time is not there
let noticeTimer = 0;

function setConnection(state, text) {
  document.body.dataset.connection = state;
  $('status').textContent = text;
  const usable = state === 'connected';
  for (const button of document.querySelectorAll('#show button')) button.disabled = !usable;
}

function showNotice(text) {
  const notice = $('notice');
  notice.textContent = text;
  notice.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(hideNotice, 8000);
}

function hideNotice() {
  clearTimeout(noticeTimer);
  $('notice').hidden = true;
}

function showPairing(text, code, canAsk) {
  $('pairing').hidden = false;
  $('pairingText').textContent = text;
  $('code').textContent = code || '';
  $('askAgain').hidden = !canAsk;
}

// Lets go of the connection; nothing it still delivers is looked at.
function dropSocket() {
  if (socket) {
    socket.onmessage = socket.onclose = null;
    socket.close();
    socket = null;
  }
  admitted = false;
  session = null;
  inKey = null;
  greeted = false;
  seen = 0;
}

function connect() {
  clearTimeout(retryTimer);
  dropSocket();
  pairing = null;
  if (!ended) setConnection(retries ? 'lost' : 'connecting', retries ? 'Verbindung getrennt – verbinde neu …' : 'Verbinde …');
  const ws = new WebSocket(`ws://${window.location.host}/ws`);
  socket = ws;
  ws.onmessage = (event) => receive(event.data);
  ws.onclose = () => lost();
  clearTimeout(greetTimer);
  greetTimer = setTimeout(() => { if (socket === ws && !greeted) lost(); }, greetMs);
}

// The connection is gone or silent: the buttons go off at once (nothing a
// tap does now is sent later), and a new connection follows by itself.
function lost() {
  dropSocket();
  if (ended) return;
  const now = Date.now();
  if (!failingSince) failingSince = now;
  if (now - failingSince >= restartNoticeMs) {
    // Nothing lets this phone back in: most likely the program started
    // anew with another address or key. It keeps trying meanwhile.
    const text = 'Die Fernbedienung wurde neu gestartet – scanne den neuen Code am Pult.';
    setConnection('lost', text);
    showPairing(text, '', false);
  } else {
    setConnection('lost', 'Verbindung getrennt – verbinde neu …');
  }
  clearTimeout(retryTimer);
  retries += 1;
  retryTimer = setTimeout(connect, Math.min(500 * 2 ** Math.min(retries - 1, 3), 4000));
}

function send(object) {
  socket.send(JSON.stringify(object));
}

function end(text, canAsk) {
  ended = true;
  dropSocket();
  setConnection('ended', text);
  showPairing(text, '', canAsk);
}

function receive(text) {
  let message;
  try {
    message = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof message.b === 'string') {
    // A tag of this connection over the text, and a number never seen:
    // otherwise someone else wrote it, or plays an old one again.
    if (!inKey || !sameBytes(fromBase64Url(message.tag, 32), tag(inKey, 'msg', message.b))) return undefined;
    try {
      message = JSON.parse(message.b);
    } catch {
      return undefined;
    }
    if (!Number.isSafeInteger(message.m) || message.m <= seen) return undefined;
  } else if (message.t !== 'hello' || greeted || !Number.isSafeInteger(message.m)) {
    // Only the greeting comes untagged, once: nothing is shared before it.
    return undefined;
  }
  lastHeard = Date.now();
  seen = message.m;
  seenAt = performance.now();
  switch (message.t) {
  case 'hello': return greet(message);
  case 'accept': return accepted(message);
  case 'welcome': return welcomed(message);
  case 'state': return render(message);
  case 'result': if (message.text) showNotice(message.text); else hideNotice(); return undefined;
  case 'ask': return askedAgain();
  case 'away': return sentAway(message.why);
  default: return undefined;
  }
}

function greet(message) {
  greeted = true;
  nonce = message.ns;
  retries = 0;
  const phone = keptPhone();
  if (phone) {
    inKey = tag(phone.secret, 'out', nonce);
    send({ t: 'resume', id: phone.id, tag: toBase64Url(tag(phone.secret, 'resume', nonce)) });
    return;
  }
  if (!key) {
    end('Scanne den QR-Code am Pult.', false);
    return;
  }
  const ours = x25519.keygen();
  const publicKey = toBase64Url(ours.publicKey);
  pairing = { secretKey: ours.secretKey, publicKey };
  inKey = tag(key, 'out', nonce);
  send({ t: 'pair', pub: publicKey, tag: toBase64Url(tag(key, 'pair', nonce, publicKey)) });
  setConnection('waiting', 'Warte auf die Zulassung am Pult …');
}

// The phone comes back from another network: the host is asked again.
function askedAgain() {
  const phone = keptPhone();
  if (!phone) return lost();
  setConnection('waiting', 'Warte auf die Zulassung am Pult …');
  showPairing('Drück am Pult „Zulassen“, wenn dort derselbe Code steht:', pairingCode(phone.secret), false);
  return undefined;
}

function accepted(message) {
  const theirs = fromBase64Url(message.pub, 32);
  if (!pairing || !theirs ||
      !sameBytes(fromBase64Url(message.tag, 32), tag(key, 'accept', nonce, pairing.publicKey, message.pub))) {
    return lost();
  }
  const shared = x25519.getSharedSecret(pairing.secretKey, theirs);
  const secret = tag(key, 'phone', nonce, pairing.publicKey, message.pub, toBase64Url(shared));
  pairing = { id: message.id, secret };
  inKey = tag(secret, 'out', nonce);
  showPairing('Drück am Pult „Zulassen“, wenn dort derselbe Code steht:', pairingCode(secret), false);
}

function welcomed(message) {
  if (pairing && pairing.id === message.id) {
    store.setItem(storedPhone, JSON.stringify({ id: pairing.id, secret: toBase64Url(pairing.secret) }));
  }
  const phone = keptPhone();
  if (!phone) return lost();
  pairing = null;
  session = tag(phone.secret, 'session', nonce);
  counter = 0;
  admitted = true;
  failingSince = 0;
  $('pairing').hidden = true;
  setConnection('connected', `Verbunden · ${message.name}`);
}

function sentAway(why) {
  const again = 'Am Pult anfragen';
  $('askAgain').textContent = again;
  switch (why) {
  case 'newKey':
    forgetAll();
    return end('Am Pult gibt es einen neuen Code. Scanne ihn neu.', false);
  case 'off':
    forgetAll();
    return end('Die Fernbedienung wurde am Pult beendet.', false);
  case 'host':
    store.removeItem(storedPhone);
    return end('Am Pult abgelehnt.', true);
  case 'timeout':
    return end('Am Pult wurde nicht rechtzeitig zugelassen.', true);
  case 'busy':
    return end('Am Pult warten schon andere Telefone. Versuch es gleich noch einmal.', true);
  case 'disconnected':
    store.removeItem(storedPhone);
    return end('Am Pult getrennt.', true);
  default:
    store.removeItem(storedPhone);
    return end('Dieses Telefon ist am Pult nicht zugelassen.', Boolean(key));
  }
}

// A tap runs only while the connection is there and nothing is stuck in it;
// otherwise it is dropped, never sent later. The browser reports a sent
// message as buffered until a later task, so one message's worth (the tap
// just before) is not yet a stuck connection.
const stuckBytes = 1024;
function tap(name, row) {
  if (!admitted || !socket || socket.readyState !== WebSocket.OPEN) return;
  if (socket.bufferedAmount > stuckBytes) {
    showNotice('Die Verbindung hängt – nicht gesendet.');
    return;
  }
  counter += 1;
  // How long after the program's last message the tap was made: the
  // program refuses a tap that reaches it too late, counted from the tap.
  const elapsed = Math.max(0, Math.round(performance.now() - seenAt));
  const mac = tag(session, 'cmd', String(counter), String(seen), String(elapsed), name, String(row));
  send({ t: 'cmd', n: counter, m: seen, e: elapsed, do: name, row, tag: toBase64Url(mac) });
}

// --- showing the round --------------------------------------------------------

let shownQuestions = '';
let activeQuestion = -1;
let boardOpen = true;

function render(state) {
  const onBoard = state.question >= 0;
  $('question').textContent = onBoard ? state.caption : 'Keine Frage auf dem Beamer';
  $('multiplier').textContent = onBoard ? `${state.multiplier}-fache Punkte` : '';
  const rows = document.querySelectorAll('#answers .answer');
  rows.forEach((button, i) => {
    const answer = state.answers[i];
    button.classList.toggle('missing', !answer);
    button.classList.toggle('visible', Boolean(answer && answer.visible));
    button.querySelector('.caption').textContent = answer ? answer.caption : '–';
    button.querySelector('.amount').textContent = answer ? answer.amount : '';
    button.querySelector('.shown').textContent = answer ? (answer.visible ? 'sichtbar' : 'verdeckt') : '';
  });
  $('left').textContent = state.left;
  $('open').textContent = state.open;
  $('right').textContent = state.right;
  for (const [id, count] of [['leftCrosses', state.leftWrong], ['rightCrosses', state.rightWrong]]) {
    $(id).querySelectorAll('i').forEach((cross, i) => cross.classList.toggle('lit', i < count));
  }
  $('intro').textContent = state.intro ? 'Intro stoppen' : 'Intro';
  const questions = JSON.stringify(state.questions);
  if (questions !== shownQuestions || state.question !== activeQuestion) {
    shownQuestions = questions;
    activeQuestion = state.question;
    renderQuestions(state.questions, state.question);
  }
  if (!state.boardOpen && boardOpen) showNotice('Am Pult ist das Beamer-Fenster zu.');
  boardOpen = state.boardOpen;
}

function renderQuestions(questions, active) {
  const list = $('questions');
  list.replaceChildren();
  questions.forEach((question, row) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.do = 'pick';
    button.dataset.row = String(row);
    button.disabled = !admitted;
    button.classList.toggle('played', question.played);
    button.classList.toggle('active', row === active);
    const caption = document.createElement('span');
    caption.textContent = `${row + 1}. ${question.caption}`;
    const mark = document.createElement('span');
    mark.className = 'mark';
    mark.textContent = row === active ? 'auf dem Beamer' : (question.played ? 'gespielt' : `×${question.multiplier}`);
    button.append(caption, mark);
    item.append(button);
    list.append(item);
  });
}

document.addEventListener('click', (event) => {
  const button = event.target.closest('#show button[data-do]');
  if (!button || button.disabled) return;
  tap(button.dataset.do, button.dataset.row === undefined ? -1 : Number(button.dataset.row));
});

$('askAgain').addEventListener('click', () => {
  store.removeItem(storedPhone);
  ended = false;
  retries = 0;
  failingSince = 0;
  $('pairing').hidden = true;
  connect();
});

// A code scanned into a tab already on the page changes only the address's
// fragment: the browser does not load the page again.
window.addEventListener('hashchange', () => {
  const taken = takeKey();
  if (!taken.fresh && !ended && socket) return;
  key = taken.key;
  ended = false;
  retries = 0;
  failingSince = 0;
  $('pairing').hidden = true;
  connect();
});

// A phone that slept or lost the network notices the silence and reconnects.
setInterval(() => {
  if (admitted && Date.now() - lastHeard > silenceMs) lost();
}, 1000);
document.addEventListener('visibilitychange', () => {
  // Back from the lock screen: at once, not after the next retry.
  if (document.visibilityState === 'visible' && !ended && !socket) connect();
});

setConnection('connecting', 'Verbinde …');
connect();
