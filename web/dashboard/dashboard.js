// The plant's boards, live from the broker: what each one shows (PREFIX/BOARD/shows), its health
// (PREFIX/BOARD/status, the claiming instance and whether that instance is online) and the
// commands it takes (PREFIX/BOARD/set/..., sync-clock), each answered on PREFIX/BOARD/result.
// The broker's logins and access list decide who may watch and who may drive; the page only says
// what the broker answered. Nothing from the broker is ever read as HTML.
'use strict';

const page = {
  client: null,
  prefix: 'quorvel',
  boards: new Map(),   // name -> { status, shows, claim, card, shape }
  online: new Map(),   // instance -> 'online' | 'offline'
  waiting: new Map(),  // command id -> board name
  nextId: 1,
};

function make(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (k === 'class') e.className = v;
    else if (k === 'text') e.textContent = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v);
  }
  for (const c of children) if (c) e.append(c);
  return e;
}

function say(text, kind) {
  const p = document.getElementById('connection');
  p.textContent = text;
  p.className = kind || '';
}

// ---- Connection -------------------------------------------------------------------------------

function defaultUrl() {
  if (!location.host) return '';
  return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/';
}

function connect(event) {
  event.preventDefault();
  if (page.client) page.client.end(true);
  page.boards.clear();
  page.online.clear();
  document.getElementById('boards').replaceChildren();
  page.prefix = document.getElementById('prefix').value.trim() || 'quorvel';
  const url = document.getElementById('url').value.trim() || defaultUrl();
  const user = document.getElementById('user').value;
  const password = document.getElementById('pass').value; // kept in memory only, never stored
  say('Conectando a ' + url + ' ...');
  const client = mqtt.connect(url, {
    protocolVersion: 5,
    clientId: 'quorvel-panel-' + Math.random().toString(16).slice(2, 10),
    username: user || undefined,
    password: password || undefined,
    reconnectPeriod: 3000,
    connectTimeout: 8000,
  });
  page.client = client;
  client.on('connect', () => {
    say('Conectado como ' + (user || 'anonimo'), 'ok');
    const p = page.prefix;
    client.subscribe([p + '/+/status', p + '/+/shows', p + '/+/claim', p + '/+/result',
                      p + '/service/+/online'], { qos: 1 }, (err, granted) => {
      if (err) say('No se pudo suscribir: ' + err.message, 'bad');
      else if (granted.some(g => g.reasonCode >= 0x80 || g.qos >= 0x80))
        say('El broker no deja ver los tableros con este usuario', 'bad');
    });
  });
  client.on('error', err => say('Error de conexion: ' + err.message, 'bad'));
  client.on('offline', () => say('Sin conexion con el broker; reintentando', 'bad'));
  client.on('message', (topic, payload) => received(topic, payload.toString()));
}

// ---- Messages ---------------------------------------------------------------------------------

function parse(text) {
  try { const v = JSON.parse(text); return v && typeof v === 'object' ? v : null; } catch (e) { return null; }
}

function received(topic, text) {
  const p = page.prefix + '/';
  if (!topic.startsWith(p)) return;
  const parts = topic.slice(p.length).split('/');
  if (parts[0] === 'service' && parts[2] === 'online') {
    page.online.set(parts[1], text);
    for (const name of page.boards.keys()) render(name);
    return;
  }
  if (parts.length !== 2) return;
  const [name, leaf] = parts;
  if (leaf === 'result') return answered(name, parse(text));
  if (text === '') { // a retained topic cleared: the board left
    if (leaf === 'claim' && page.boards.has(name)) page.boards.get(name).claim = '';
    return;
  }
  const b = board(name);
  if (leaf === 'status') b.status = parse(text) || {};
  else if (leaf === 'shows') b.shows = parse(text) || {};
  else if (leaf === 'claim') b.claim = text;
  else return;
  render(name);
}

function board(name) {
  if (!page.boards.has(name)) {
    page.boards.set(name, { status: {}, shows: {}, claim: '', card: null, shape: '' });
    const cards = document.getElementById('boards');
    const names = [...page.boards.keys()].sort();
    const card = make('article', { class: 'board', 'data-board': name, 'data-health': 'unknown' });
    page.boards.get(name).card = card;
    const next = names[names.indexOf(name) + 1];
    cards.insertBefore(card, next ? page.boards.get(next).card : null);
  }
  return page.boards.get(name);
}

function answered(name, r) {
  if (!r || !page.boards.has(name)) return;
  const mine = r.id !== undefined && page.waiting.get(r.id) === name;
  if (!mine) return; // another client's command
  page.waiting.delete(r.id);
  const ok = r.code === 'ok';
  showResult(name, (ok ? 'Enviado: ' : 'No enviado: ') + sendName(r.kind) + (ok ? '' : ' (' + r.result + ')'), ok);
}

// What the operator calls each send (the service's codes are for programs).
const sendNames = {
  'texts': 'Textos', 'numbers': 'Numericos', 'numfields': 'Campos numericos', 'metact-values': 'Meta-Actual',
  'counters': 'Contadores', 'semaphore': 'Semaforo', 'led-board': 'Led Display', 'time': 'Hora',
  'time-multi': 'Hora de las zonas', 'digger-data': 'Datos del Digger', 'digger-count': 'Cuenta del Digger',
  'reading': 'Lectura de datos',
};
function sendName(kind) { return sendNames[kind] || kind || ''; }

function showResult(name, text, ok) {
  const p = page.boards.get(name).card.querySelector('.result');
  p.textContent = text;
  p.className = 'result ' + (ok ? 'ok' : 'bad');
}

// ---- Drawing ----------------------------------------------------------------------------------

function health(b) {
  const online = b.claim ? page.online.get(b.claim) : undefined;
  if (online === 'offline') return ['error', 'servicio sin conexion'];
  const code = b.status.code;
  if (!code) return ['unknown', 'sin envios aun'];
  return code === 'ok' ? ['ok', 'ok'] : ['error', b.status.result || code];
}

function face(shows) {
  const f = make('div', { class: 'face' });
  for (const [i, l] of (shows.lines || []).entries())
    f.append(make('div', { class: 'line c' + (l.color | 0), 'data-line': String(i + 1), text: l.text || ' ' }));
  for (const group of ['fields', 'goals']) {
    if (!shows[group] || !shows[group].length) continue;
    const t = make('table', { class: group });
    for (const v of shows[group])
      t.append(make('tr', {}, make('th', { text: v.name }), make('td', { text: v.value || '' })));
    f.append(t);
  }
  if (shows.counters && shows.counters.length) {
    const t = make('table', { class: 'counters' });
    for (const c of shows.counters)
      t.append(make('tr', {}, make('th', { text: c.name }), make('td', { text: String(c.days) })));
    f.append(t);
  }
  if (shows.light) f.append(make('span', { class: 'light ' + shows.light, title: shows.light }));
  if (shows.led && shows.led.length)
    for (const l of shows.led) f.append(make('div', { class: 'line c0', text: l }));
  if (shows.clock) f.append(make('div', { class: 'note', text: shows.clock === 'zones' ? 'Reloj de varias zonas' : 'Reloj' }));
  return f;
}

function meta(b) {
  const s = b.status;
  const online = b.claim ? (page.online.get(b.claim) || '?') : '?';
  const rows = [
    ['Ultimo envio', s.kind ? sendName(s.kind) + ': ' + (s.code === 'ok' ? 'enviado' : s.result) : '-'],
    ['Hora', s.time || (b.shows.time || '-')],
    ['En cola', s.queue !== undefined ? String(s.queue) : '-'],
    ['Instancia', b.claim ? b.claim + ' (' + online + ')' : '-'],
  ];
  const dl = make('dl', { class: 'meta' });
  for (const [k, v] of rows) dl.append(make('dt', { text: k }), make('dd', { text: v }));
  return dl;
}

function command(name, leaf, body) {
  if (!page.client || !page.client.connected) return showResult(name, 'Sin conexion con el broker', false);
  const id = 'panel-' + (page.nextId++);
  page.waiting.set(id, name);
  showResult(name, 'Enviando...', true);
  page.client.publish(page.prefix + '/' + name + '/' + leaf, JSON.stringify(Object.assign({ id }, body)),
                      { qos: 1 }, err => {
    if (!err) return;
    page.waiting.delete(id);
    showResult(name, 'El broker no deja mandar a este tablero (' + err.message + ')', false);
  });
}

function commands(name, shows) {
  const box = make('div', { class: 'cmds' });
  if (shows.lines && shows.lines.length) {
    const inputs = shows.lines.map((l, i) => make('input', { name: 'line' + (i + 1), 'aria-label': 'Linea ' + (i + 1), value: l.text || '' }));
    box.append(make('form', { class: 'texts', onsubmit: e => {
      e.preventDefault();
      command(name, 'set/texts', { lines: inputs.map(i => i.value) });
    } }, ...inputs, make('button', { type: 'submit', text: 'Enviar textos' })));
  }
  if (shows.fields && shows.fields.length) {
    const fields = shows.fields.map(f => [f.name, make('input', { name: f.name, inputmode: 'decimal', value: f.value || '' })]);
    box.append(make('form', { class: 'values', onsubmit: e => {
      e.preventDefault();
      const values = {};
      for (const [n, i] of fields) if (i.value !== '') values[n] = i.value;
      command(name, 'set/values', { values });
    } }, ...fields.map(([n, i]) => make('label', { class: 'field' }, n, i)), make('button', { type: 'submit', text: 'Enviar valores' })));
  }
  if (shows.light) {
    const row = make('form', { class: 'semaphore' });
    for (const [light, label] of [['red', 'Rojo'], ['amber', 'Ambar'], ['green', 'Verde'], ['off', 'Apagar']])
      row.append(make('button', { type: 'button', 'data-light': light, text: label, onclick: () => command(name, 'set/semaphore', { light }) }));
    box.append(row);
  }
  if (shows.counters && shows.counters.length)
    box.append(make('form', { class: 'counters' }, make('button', { type: 'button', text: 'Enviar contadores', onclick: () => command(name, 'set/counters', {}) })));
  if (shows.clock)
    box.append(make('form', { class: 'clock' }, make('button', { type: 'button', text: 'Poner en hora', onclick: () => command(name, 'sync-clock', {}) })));
  box.append(make('p', { class: 'result', role: 'status' }));
  return box;
}

function render(name) {
  const b = page.boards.get(name);
  const [h, text] = health(b);
  const card = b.card;
  card.dataset.health = h;
  const head = make('header', {}, make('h2', { text: name }), make('span', { class: 'health', text: text }));
  const shape = JSON.stringify([(b.shows.lines || []).length, (b.shows.fields || []).map(f => f.name),
                                !!b.shows.light, !!b.shows.clock, (b.shows.counters || []).length]);
  if (!card.firstChild) card.append(head, face(b.shows), meta(b), commands(name, b.shows));
  else {
    card.replaceChild(head, card.children[0]);
    card.replaceChild(face(b.shows), card.children[1]);
    card.replaceChild(meta(b), card.children[2]);
    // The command forms are rebuilt only when the board's shape changes: what is being typed stays.
    if (shape !== b.shape) {
      const result = card.children[3].querySelector('.result');
      const fresh = commands(name, b.shows);
      fresh.querySelector('.result').replaceWith(result);
      card.replaceChild(fresh, card.children[3]);
    }
  }
  b.shape = shape;
}

// ---- Start ------------------------------------------------------------------------------------

document.addEventListener('DOMContentLoaded', () => {
  const q = new URLSearchParams(location.search);
  document.getElementById('url').value = q.get('broker') || defaultUrl();
  if (q.get('prefix')) document.getElementById('prefix').value = q.get('prefix');
  if (q.get('user')) document.getElementById('user').value = q.get('user');
  document.getElementById('login').addEventListener('submit', connect);
});
