'use strict';
// The guests' page of a live survey: one text field per question, one
// button. The guest's id and secret are made here and kept in this browser,
// so a guest who sends again replaces their own answers and nobody else's.
(function () {
  const statusLine = document.getElementById('status');
  const form = document.getElementById('form');
  const list = document.getElementById('questions');
  const sendButton = document.getElementById('send');
  let survey = null;
  let maxLength = 80;
  let open = false;
  let sending = false;

  function randomText(bytes) {
    const values = new Uint8Array(bytes);
    crypto.getRandomValues(values);
    let text = '';
    for (const b of values) text += String.fromCharCode(b);
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function stored(name) {
    try { return localStorage.getItem(survey + '.' + name); } catch (e) { return null; }
  }
  function store(name, value) {
    try { localStorage.setItem(survey + '.' + name, value); } catch (e) { /* private mode */ }
  }

  function identity() {
    let id = stored('guest');
    let secret = stored('secret');
    if (!id || !secret) {
      id = randomText(16);
      secret = randomText(32);
      store('guest', id);
      store('secret', secret);
    }
    return { id: id, secret: secret };
  }

  function say(text, kind) {
    statusLine.textContent = text;
    statusLine.className = kind || '';
  }

  function showQuestions(questions) {
    list.textContent = '';
    let drafts = [];
    try { drafts = JSON.parse(stored('drafts') || '[]'); } catch (e) { drafts = []; }
    questions.forEach(function (text, i) {
      const box = document.createElement('div');
      box.className = 'question';
      const label = document.createElement('label');
      label.htmlFor = 'answer' + i;
      label.textContent = (i + 1) + '. ' + text;
      const field = document.createElement('input');
      field.id = 'answer' + i;
      field.type = 'text';
      field.maxLength = maxLength;
      field.autocomplete = 'off';
      field.value = typeof drafts[i] === 'string' ? drafts[i].slice(0, maxLength) : '';
      const count = document.createElement('div');
      count.className = 'count';
      const showCount = function () {
        count.textContent = field.value.length + ' / ' + maxLength;
      };
      field.addEventListener('input', function () {
        showCount();
        keepDrafts();
      });
      showCount();
      box.append(label, field, count);
      list.append(box);
    });
  }

  function fields() {
    return Array.from(list.querySelectorAll('input'));
  }

  function keepDrafts() {
    store('drafts', JSON.stringify(fields().map(function (f) { return f.value; })));
  }

  function ended() {
    open = false;
    form.hidden = true;
    say('Die Umfrage ist beendet. Danke fürs Mitmachen!', 'done');
  }

  async function loadState() {
    let state;
    try {
      const response = await fetch('/stand', { cache: 'no-store' });
      state = await response.json();
    } catch (e) {
      if (!open) say('Keine Verbindung. Bist du im selben WLAN wie der Moderator?', 'problem');
      return;
    }
    if (!state.open) {
      if (survey !== null || !open) ended();
      return;
    }
    if (state.survey !== survey) {
      survey = state.survey;
      maxLength = state.maxLength || 80;
      showQuestions(state.questions);
      open = true;
      form.hidden = false;
      say(stored('sent') ? 'Du hast schon geantwortet. Du kannst deine Antworten ändern und noch einmal absenden.' : '');
    }
  }

  form.addEventListener('submit', async function (event) {
    event.preventDefault();
    if (sending || !open) return;
    const answers = fields().map(function (f) { return f.value.trim().slice(0, maxLength); });
    if (answers.every(function (a) { return a === ''; })) {
      say('Bitte beantworte mindestens eine Frage.', 'problem');
      return;
    }
    const me = identity();
    sending = true;
    sendButton.disabled = true;
    say('Wird gesendet …');
    try {
      const response = await fetch('/antworten', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ survey: survey, guest: me.id, secret: me.secret, answers: answers }),
      });
      if (response.ok) {
        store('sent', '1');
        say('Danke! Deine Antworten sind angekommen.', 'done');
      } else if (response.status === 409) {
        ended();
      } else if (response.status === 429) {
        say('Gerade kommen sehr viele Antworten an. Bitte versuch es gleich noch einmal.', 'problem');
      } else {
        say('Das hat nicht geklappt. Bitte versuch es noch einmal.', 'problem');
      }
    } catch (e) {
      say('Keine Verbindung. Bitte versuch es noch einmal.', 'problem');
    } finally {
      sending = false;
      sendButton.disabled = false;
    }
  });

  loadState();
  setInterval(loadState, 5000);
})();
