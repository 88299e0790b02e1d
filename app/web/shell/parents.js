// The parents' corner: real HTML over the canvas, for adults. It opens on a question that needs
// reading (the core's AdultQuestion: "Tap seven" over the numerals in a new order), and only a
// right answer shows the page. Native form controls with labels (keyboard and screen reader work
// as everywhere), large high-contrast text in the app's font; focus stays inside while it is open
// and Escape closes it. It changes the settings record that the core holds (read back whole, so
// what is shown is what the core uses) and stores it; the sound's volumes follow at once.

const STARS = 3;
// The game's levels: how many items a round offers at each (FindIt in src/game/).
const LEVELS = [
  { level: 1, text: 'Level 1: three to choose from' },
  { level: 2, text: 'Level 2: six to choose from' },
  { level: 3, text: 'Level 3: every item' },
];
const ADAPT = 'adapt';
const BREAKS = [0, 10, 20, 30, 45, 60];
// The children's pictures (settings/Settings.h kAnimals), with the words a parent reads.
export const ANIMALS = [
  ['cat', 'Cat'], ['dog', 'Dog'], ['duck', 'Duck'], ['fish', 'Fish'], ['fox', 'Fox'], ['lion', 'Lion'], ['pig', 'Pig'],
  ['zebra', 'Zebra'],
];
const MAX_CHILDREN = 4;
const LOCK_KEY = 'littleLessons.gateLock';
const PLAY_ON_MINUTES = 10;

export const childName = (child, i) => child.name || `Child ${i + 1}`;
export const animalPicture = (base, animal) => `${base}pictures/things/${animal}.png`;

// What one item's box means, in words.
export function starsText(box) {
  if (box === undefined) return 'not asked yet';
  if (box <= 0) return 'still learning';
  if (box >= STARS) return 'knows it well';
  return box === 1 ? 'getting to know it' : 'nearly there';
}

// The rows shown for each lesson a child has played: each takes (page, lesson, progress) and
// returns an element or null. More kinds of round add a row function here.
export const LESSON_ROWS = [
  function showRounds(page, lesson, progress) {
    const p = document.createElement('p');
    const rounds = progress.rounds || 0;
    p.textContent = `"Find it" played ${rounds} ${rounds === 1 ? 'time' : 'times'}.`;
    return p;
  },
  function showItems(page, lesson, progress) {
    const boxes = progress.boxes || {};
    const asked = new Set(progress.asked || []);
    const items = [...(lesson.items || [])];
    for (const item of Object.keys(boxes).sort((a, b) => a.localeCompare(b, 'en', { numeric: true })))
      if (!items.includes(item)) items.push(item);
    if (!items.length) return null;
    const list = document.createElement('ul');
    list.className = 'p-items';
    for (const item of items) {
      // A round puts every item in the record at once; an item is asked once a question named it.
      const has = Object.hasOwn(boxes, item) && (asked.has(item) || boxes[item] > 0);
      const box = has ? Math.max(0, Math.min(STARS, boxes[item])) : undefined;
      const li = document.createElement('li');
      const label = document.createElement('span');
      label.textContent = item;
      const stars = document.createElement('span');
      stars.className = has ? 'p-stars' : 'p-stars p-unasked';
      stars.textContent = has ? '\u2605'.repeat(box) + '\u2606'.repeat(STARS - box) : 'not asked yet';
      if (has) {
        stars.setAttribute('role', 'img');
        stars.setAttribute('aria-label', `${box} of ${STARS} stars: ${starsText(box)}`);
        stars.title = starsText(box);
      }
      li.append(label, stars);
      list.append(li);
    }
    return list;
  },
  // The other kinds of round of the lesson ("Count it", "Match it"): each with its games, its
  // level and the stars of the items it has asked for.
  function showRoundKinds(page, lesson, progress) {
    const titles = { count: 'Count it', match: 'Match it' };
    const kinds = Object.keys(progress.kinds || {}).sort();
    if (!kinds.length) return null;
    const box = document.createElement('div');
    for (const kind of kinds) {
      const record = progress.kinds[kind];
      const p = document.createElement('p');
      const rounds = record.rounds || 0;
      p.textContent = `"${titles[kind] ?? kind}" played ${rounds} ${rounds === 1 ? 'time' : 'times'}, at level ${record.level || 1}.`;
      const list = document.createElement('ul');
      list.className = 'p-items';
      list.dataset.round = kind;
      for (const item of Object.keys(record.boxes || {}).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))) {
        const stars = Math.max(0, Math.min(STARS, record.boxes[item]));
        const li = document.createElement('li');
        const label = document.createElement('span');
        label.textContent = item;
        const shown = document.createElement('span');
        shown.className = 'p-stars';
        shown.textContent = '\u2605'.repeat(stars) + '\u2606'.repeat(STARS - stars);
        shown.setAttribute('role', 'img');
        shown.setAttribute('aria-label', `${stars} of ${STARS} stars: ${starsText(stars)}`);
        shown.title = starsText(stars);
        li.append(label, shown);
        list.append(li);
      }
      box.append(p, list);
    }
    return box;
  },
  // What the child has traced with a finger ("Trace it"): each item with how many times it was
  // traced whole.
  function showTraced(page, lesson, progress) {
    const traced = progress.traced || {};
    const items = Object.keys(traced).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }));
    if (!items.length) return null;
    const box = document.createElement('div');
    box.className = 'p-traced';
    const p = document.createElement('p');
    p.textContent = 'Traced with a finger:';
    const list = document.createElement('ul');
    list.className = 'p-items';
    for (const item of items) {
      const times = Math.max(1, Math.floor(Number(traced[item]) || 1));
      const li = document.createElement('li');
      li.textContent = times === 1 ? item : `${item} \u00d7${times}`;
      li.setAttribute('aria-label', `${item}, traced ${times === 1 ? 'once' : `${times} times`}`);
      list.append(li);
    }
    box.append(p, list);
    return box;
  },
];

export class ParentsPage {
  // settings: {get() -> record object, set(record)}; bridge: the core (its question and its
  // changes to the children); onClose() after the page has gone; lessons: [{scene, name, items}]
  // in the menu's order; base: the content folder; today(): the local date.
  constructor({ settings, bridge, onClose, lessons = [], base = 'content/', today }) {
    this.settings = settings;
    this.bridge = bridge;
    this.lessons = lessons;
    this.onClose = onClose;
    this.base = base;
    this.today = today;
    const $ = (id) => document.getElementById(id);
    this.root = $('parents');
    this.gate = $('p-gate');
    this.main = $('p-main');
    this.prompt = $('p-gate-prompt');
    this.choices = $('p-gate-choices');
    this.message = $('p-gate-message');
    this.music = $('p-music');
    this.musicVolume = $('p-music-volume');
    this.voiceVolume = $('p-voice-volume');
    this.stay = $('p-stay');
    this.calm = $('p-calm');
    this.breakTime = $('p-break');
    this.breakNote = $('p-break-note');
    this.playOn = $('p-play-on');
    this.children = $('p-children');
    this.played = $('p-played');
    this.levels = $('p-levels');
    this.back = $('p-back');
    this.notice = $('p-notice');
    this.returnFocus = null;
    this.confirming = null;  // {what, child}: a reset or removal waiting for its confirmation
    try {
      const until = Number(localStorage.getItem(LOCK_KEY));
      if (until > 0) this.bridge.lockUntil(until);
    } catch { /* no storage: the lock lasts as long as the page */ }

    for (const minutes of BREAKS)
      this.breakTime.append(new Option(minutes ? `After ${minutes} minutes a day` : 'Off', String(minutes)));
    const changed = () => {
      const s = this.settings.get();
      s.music = this.music.checked;
      s.musicVolume = Number(this.musicVolume.value) / 100;
      s.voiceVolume = Number(this.voiceVolume.value) / 100;
      s.stayInApp = this.stay.checked;
      s.reducedMotion = this.calm.checked;
      s.breakMinutes = Number(this.breakTime.value);
      this.settings.set(s);
      this.show(this.settings.get());
    };
    for (const control of [this.music, this.musicVolume, this.voiceVolume, this.stay, this.calm, this.breakTime]) {
      control.addEventListener('input', changed);
      control.addEventListener('change', changed);
    }
    this.playOn.addEventListener('click', () => {
      const s = this.settings.get();
      const child = s.children[s.current];
      // The time the child has had today, less the minutes given, as the core counts it.
      if (child.day === this.today()) child.seconds = Math.max(0, Math.min(child.seconds, s.breakMinutes * 60) - PLAY_ON_MINUTES * 60);
      this.settings.set(s);
      this.show(this.settings.get());
    });
    this.back.addEventListener('click', () => this.close());
    $('p-gate-back').addEventListener('click', () => this.close());
    // Keys stay on this page: Escape closes it, Tab goes round inside it, and no key reaches the
    // lessons underneath.
    this.root.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        this.close();
      } else if (e.key === 'Tab') {
        this.keepFocusInside(e);
      }
    });
    for (const type of ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'contextmenu'])
      this.root.addEventListener(type, (e) => e.stopPropagation());
  }

  get isOpen() { return !this.root.hidden; }
  get passed() { return !this.main.hidden; }

  // Tab from the last control goes to the first, Shift+Tab from the first to the last.
  keepFocusInside(e) {
    const focusable = [...this.root.querySelectorAll('button, input, select, [tabindex]:not([tabindex="-1"])')]
      .filter((el) => !el.disabled && el.offsetParent !== null);
    if (!focusable.length) return;
    const first = focusable[0], last = focusable[focusable.length - 1];
    const inside = this.root.contains(document.activeElement);
    if (e.shiftKey && (document.activeElement === first || !inside)) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (document.activeElement === last || !inside)) {
      e.preventDefault();
      first.focus();
    }
  }

  // Opens on the question (or on the lock-out's words while the gate is locked).
  open() {
    if (this.isOpen) return;
    this.returnFocus = document.activeElement;
    this.root.hidden = false;
    this.main.hidden = true;
    this.back.hidden = true;
    this.gate.hidden = false;
    this.confirming = null;
    document.getElementById('stage').setAttribute('aria-hidden', 'true');
    document.getElementById('stage-controls').inert = true;
    this.root.scrollTop = 0;
    this.ask();
  }

  secondsLocked() { return Math.ceil(this.bridge.lockedUntil() - Date.now() / 1000); }

  ask() {
    this.choices.replaceChildren();
    const locked = this.secondsLocked();
    if (locked > 0) {
      this.prompt.textContent = 'Locked for a minute';
      this.message.textContent = `Three answers were wrong. Try again in ${locked} seconds.`;
      document.getElementById('p-gate-back').focus({ preventScroll: true });
      return;
    }
    const { prompt, order } = this.bridge.ask();
    this.prompt.textContent = prompt;
    for (const n of order) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'p-choice';
      b.textContent = String(n);
      b.addEventListener('click', () => this.answer(n));
      this.choices.append(b);
    }
    this.choices.firstChild.focus({ preventScroll: true });
  }

  answer(n) {
    const result = this.bridge.answer(n, Date.now() / 1000);
    if (result === 'right') {
      this.message.textContent = '';
      this.gate.hidden = true;
      this.main.hidden = false;
      this.back.hidden = false;
      this.show(this.settings.get());
      document.getElementById('p-title').tabIndex = -1;
      document.getElementById('p-title').focus({ preventScroll: true });
      this.root.scrollTop = 0;  // the page at its top, its title and the children first
      return;
    }
    if (result === 'locked') {
      try { localStorage.setItem(LOCK_KEY, String(this.bridge.lockedUntil())); } catch { /* kept in memory */ }
      this.close();
      return;
    }
    this.ask();
    this.message.textContent = 'That was not it. Here is another one.';
  }

  close() {
    if (!this.isOpen) return;
    this.root.hidden = true;
    this.main.hidden = true;
    document.getElementById('stage').removeAttribute('aria-hidden');
    document.getElementById('stage-controls').inert = false;
    if (this.returnFocus && this.returnFocus.focus && this.returnFocus.isConnected) this.returnFocus.focus();
    this.onClose();
  }

  show(s) {
    this.music.checked = s.music;
    this.musicVolume.value = String(Math.round(s.musicVolume * 100));
    this.voiceVolume.value = String(Math.round(s.voiceVolume * 100));
    this.musicVolume.disabled = !s.music;
    for (const [input, id] of [[this.musicVolume, 'p-music-volume-value'], [this.voiceVolume, 'p-voice-volume-value']]) {
      const text = `${input.value}%`;
      document.getElementById(id).textContent = text;
      input.setAttribute('aria-valuetext', text);
    }
    this.stay.checked = s.stayInApp;
    this.calm.checked = !!s.reducedMotion;
    this.showBreak(s);
    this.showChildren(s);
    const child = s.children[s.current] || s.children[0];
    const played = child.played || {};
    document.getElementById('p-played-title').textContent = `What ${childName(child, s.current)} has played`;
    this.showLevels(played);
    this.showPlayed(played);
  }

  showBreak(s) {
    this.breakTime.value = String(BREAKS.includes(s.breakMinutes) ? s.breakMinutes : 0);
    const child = s.children[s.current] || s.children[0];
    const today = child.day === this.today() ? child.seconds : 0;
    const minutes = Math.floor(today / 60);
    this.breakNote.textContent = s.breakMinutes
      ? `A few minutes before, the music plays softer; then a resting screen stays until tomorrow or until you open this page. ${childName(child, s.current)} has played ${minutes} ${minutes === 1 ? 'minute' : 'minutes'} today.`
      : 'No daily limit.';
    this.playOn.hidden = !(s.breakMinutes && today >= s.breakMinutes * 60 - 1);
  }

  // Every child: who plays now, their name and picture, and a reset or removal that asks first.
  showChildren(s) {
    const focused = document.activeElement && this.children.contains(document.activeElement) ? document.activeElement.id : '';
    this.children.replaceChildren();
    s.children.forEach((child, i) => {
      const row = document.createElement('div');
      row.className = 'p-child';
      const img = document.createElement('img');
      img.src = animalPicture(this.base, child.animal);
      img.alt = '';
      img.width = img.height = 56;
      const name = document.createElement('input');
      name.type = 'text';
      name.id = `p-child-name-${i}`;
      name.value = child.name;
      name.placeholder = childName(child, i);
      name.maxLength = 30;
      name.setAttribute('aria-label', `Name of child ${i + 1}`);
      name.addEventListener('change', () => this.change('rename', i, name.value));
      const animal = document.createElement('select');
      animal.id = `p-child-animal-${i}`;
      animal.setAttribute('aria-label', `Picture of ${childName(child, i)}`);
      for (const [value, text] of ANIMALS) animal.append(new Option(text, value));
      animal.value = child.animal;
      animal.addEventListener('change', () => this.change('picture', i, animal.value));
      const playing = document.createElement('input');
      playing.type = 'radio';
      playing.name = 'p-playing';
      playing.id = `p-child-playing-${i}`;
      playing.checked = i === s.current;
      playing.addEventListener('change', () => this.change('choose', i));
      const playingLabel = document.createElement('label');
      playingLabel.htmlFor = playing.id;
      playingLabel.textContent = 'Playing now';
      row.append(img, name, animal, playing, playingLabel);
      const asking = this.confirming && this.confirming.child === i;
      if (asking) {
        const what = this.confirming.what;
        const q = document.createElement('span');
        q.className = 'p-confirm';
        q.textContent = what === 'reset' ? `Clear everything ${childName(child, i)} has played?` : `Remove ${childName(child, i)} and all they have played?`;
        const yes = this.button(`p-child-yes-${i}`, what === 'reset' ? 'Yes, clear it' : 'Yes, remove', () => {
          this.confirming = null;
          this.change(what, i);
        });
        const no = this.button(`p-child-no-${i}`, 'Cancel', () => {
          this.confirming = null;
          this.show(this.settings.get());
          document.getElementById(`p-child-${what}-${i}`)?.focus();
        });
        row.append(q, yes, no);
      } else {
        row.append(this.button(`p-child-reset-${i}`, 'Reset', () => this.confirm('reset', i)));
        if (s.children.length > 1) row.append(this.button(`p-child-remove-${i}`, 'Remove', () => this.confirm('remove', i)));
      }
      this.children.append(row);
    });
    if (s.children.length < MAX_CHILDREN) this.children.append(this.button('p-child-add', 'Add a child', () => this.change('add', 0, '')));
    const again = focused && document.getElementById(focused);
    if (again) again.focus();
  }

  button(id, text, onClick) {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.className = 'p-small';
    b.textContent = text;
    b.addEventListener('click', onClick);
    return b;
  }

  confirm(what, child) {
    this.confirming = { what, child };
    this.show(this.settings.get());
    document.getElementById(`p-child-no-${child}`).focus();
  }

  change(op, child, text) {
    if (this.bridge.child(op, child, text)) this.settings.changed();
    this.show(this.settings.get());
  }

  // Each lesson's level in its game: left to adapt to the child (the default: it moves with the
  // rounds played), or fixed by the parent at one of the three.
  showLevels(played) {
    const focused = document.activeElement && this.levels.contains(document.activeElement) ? document.activeElement.id : '';
    this.levels.replaceChildren();
    this.lessons.forEach((lesson, i) => {
      const progress = played[lesson.scene] || {};
      const level = LEVELS.some((l) => l.level === progress.level) ? progress.level : 1;
      const row = document.createElement('div');
      row.className = 'p-row p-level';
      const label = document.createElement('label');
      const select = document.createElement('select');
      select.id = `p-level-${i}`;
      label.htmlFor = select.id;
      label.textContent = lesson.name;
      const adapt = new Option(`Adapts to your child (now level ${level})`, ADAPT);
      select.append(adapt, ...LEVELS.map((l) => new Option(l.text, String(l.level))));
      select.value = progress.levelFixed ? String(level) : ADAPT;
      select.addEventListener('change', () => this.setLevel(lesson.scene, select.value));
      row.append(label, select);
      this.levels.append(row);
    });
    if (focused && document.getElementById(focused)) document.getElementById(focused).focus();
  }

  setLevel(scene, value) {
    const s = this.settings.get();
    const child = s.children[s.current] || s.children[0];
    child.played = child.played || {};
    const lesson = child.played[scene] || (child.played[scene] = { rounds: 0, boxes: {} });
    if (value === ADAPT) {
      lesson.levelFixed = false;
    } else {
      lesson.level = Number(value);
      lesson.levelFixed = true;
      lesson.goodRounds = 0;
    }
    this.settings.set(s);
    this.show(this.settings.get());
  }

  // What the parent should know about the stored record (a change not kept, a record kept aside);
  // nothing shown for ''.
  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = !text;
  }

  // Each lesson of the child playing, in the menu's order (then any other the record holds, a
  // lesson no longer bundled), with the rows of LESSON_ROWS.
  showPlayed(played) {
    const known = this.lessons.map((l) => l.scene);
    const others = Object.keys(played).filter((scene) => !known.includes(scene)).sort();
    const lessons = [...this.lessons, ...others.map((scene) => ({ scene, name: scene, items: [] }))];
    this.played.replaceChildren();
    for (const lesson of lessons) {
      const progress = played[lesson.scene] || { rounds: 0, boxes: {} };
      const section = document.createElement('section');
      const h = document.createElement('h3');
      h.textContent = lesson.name;
      section.append(h);
      for (const row of LESSON_ROWS) {
        const el = row(this, lesson, progress);
        if (el) section.append(el);
      }
      this.played.append(section);
    }
    if (!lessons.length) {
      const p = document.createElement('p');
      p.className = 'p-empty';
      p.textContent = 'Nothing played yet. The games of the lessons will show here.';
      this.played.append(p);
    }
  }
}
