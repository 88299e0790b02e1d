// The parents' page: real HTML over the canvas, for adults. Native form controls with labels
// (keyboard and screen reader work as everywhere), large high-contrast text in the app's font.
// It changes the settings record that the core holds (read back whole, so what is shown is what
// the core uses) and stores it; the sound's volumes follow at once.

const STARS = 3;
// The game's levels: how many items a round offers at each (design.md §9, FindIt in src/game/).
const LEVELS = [
  { level: 1, text: 'Level 1: three to choose from' },
  { level: 2, text: 'Level 2: six to choose from' },
  { level: 3, text: 'Level 3: every item' },
];
const ADAPT = 'adapt';

export class ParentsPage {
  // settings: {get() -> record object, set(record)}; onClose() after the page has gone; lessons:
  // [{scene, name}] in the menu's order, the names a parent reads for the record's scenes.
  constructor({ settings, onClose, lessons = [] }) {
    this.settings = settings;
    this.lessons = lessons;
    this.onClose = onClose;
    this.root = document.getElementById('parents');
    this.music = document.getElementById('p-music');
    this.musicVolume = document.getElementById('p-music-volume');
    this.voiceVolume = document.getElementById('p-voice-volume');
    this.stay = document.getElementById('p-stay');
    this.played = document.getElementById('p-played');
    this.levels = document.getElementById('p-levels');
    this.back = document.getElementById('p-back');
    this.notice = document.getElementById('p-notice');
    this.returnFocus = null;

    const changed = () => {
      const s = this.settings.get();
      s.music = this.music.checked;
      s.musicVolume = Number(this.musicVolume.value) / 100;
      s.voiceVolume = Number(this.voiceVolume.value) / 100;
      s.stayInApp = this.stay.checked;
      this.settings.set(s);
      this.show(this.settings.get());
    };
    for (const control of [this.music, this.musicVolume, this.voiceVolume, this.stay]) {
      control.addEventListener('input', changed);
      control.addEventListener('change', changed);
    }
    this.back.addEventListener('click', () => this.close());
    // Keys stay on this page: Escape closes it, and no key reaches the lessons underneath.
    this.root.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        this.close();
      }
    });
    for (const type of ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'contextmenu'])
      this.root.addEventListener(type, (e) => e.stopPropagation());
  }

  get isOpen() { return !this.root.hidden; }

  open() {
    if (this.isOpen) return;
    this.show(this.settings.get());
    this.returnFocus = document.activeElement;
    this.root.hidden = false;
    document.getElementById('stage').setAttribute('aria-hidden', 'true');
    this.root.scrollTop = 0;
    this.back.focus({ preventScroll: true });  // the page opens at its top, its title and music first
  }

  close() {
    if (!this.isOpen) return;
    this.root.hidden = true;
    document.getElementById('stage').removeAttribute('aria-hidden');
    if (this.returnFocus && this.returnFocus.focus) this.returnFocus.focus();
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
    this.showLevels(s.played || {});
    this.showPlayed(s.played || {});
    this.showTraced(s.played || {});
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
    s.played = s.played || {};
    const lesson = s.played[scene] || (s.played[scene] = { rounds: 0, boxes: {} });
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

  // Each lesson the child has played: the rounds finished and every item with its stars (its box).
  showPlayed(played) {
    // The table's lessons in its order, then any other the record holds (a lesson no longer bundled).
    const order = this.lessons.map((l) => l.scene);
    const rank = (scene) => (order.includes(scene) ? order.indexOf(scene) : order.length);
    // (A lesson whose level a parent set before any game has nothing to show yet.)
    const lessons = Object.keys(played)
      .filter((l) => played[l].rounds || Object.keys(played[l].boxes || {}).length ||
        Object.keys(played[l].kinds || {}).length)
      .sort((a, b) => rank(a) - rank(b) || a.localeCompare(b));
    const nameOf = (scene) => this.lessons.find((l) => l.scene === scene)?.name ?? scene;
    this.played.replaceChildren();
    if (!lessons.length) {
      const p = document.createElement('p');
      p.className = 'p-empty';
      p.textContent = 'Nothing played yet. The games of the lessons will show here.';
      this.played.append(p);
      return;
    }
    for (const name of lessons) {
      const lesson = played[name];
      const section = document.createElement('section');
      const h = document.createElement('h3');
      const rounds = lesson.rounds || 0;
      h.textContent = `${nameOf(name)}: ${rounds} ${rounds === 1 ? 'game' : 'games'} played`;
      const list = document.createElement('ul');
      list.className = 'p-items';
      for (const item of Object.keys(lesson.boxes || {}).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))) {
        const box = Math.max(0, Math.min(STARS, lesson.boxes[item]));
        const li = document.createElement('li');
        const label = document.createElement('span');
        label.textContent = item;
        const stars = document.createElement('span');
        stars.className = 'p-stars';
        stars.textContent = '\u2605'.repeat(box) + '\u2606'.repeat(STARS - box);
        stars.setAttribute('aria-label', `${box} of ${STARS} stars`);
        stars.setAttribute('role', 'img');
        li.append(label, stars);
        list.append(li);
      }
      section.append(h, list);
      this.showRoundKinds(section, lesson);
      this.played.append(section);
    }
  }

  // The lesson's other kinds of round (Count it, Match it): for each, its games, its level and the
  // stars of the items it has asked for, below Find it's.
  showRoundKinds(section, lesson) {
    const titles = { count: 'Count it', match: 'Match it' };
    for (const kind of Object.keys(lesson.kinds || {}).sort()) {
      const record = lesson.kinds[kind];
      const h = document.createElement('h4');
      const rounds = record.rounds || 0;
      h.textContent = `${titles[kind] ?? kind}: ${rounds} ${rounds === 1 ? 'game' : 'games'} played, level ${record.level || 1}`;
      const list = document.createElement('ul');
      list.className = 'p-items';
      list.dataset.round = kind;
      for (const item of Object.keys(record.boxes || {}).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))) {
        const box = Math.max(0, Math.min(STARS, record.boxes[item]));
        const li = document.createElement('li');
        const label = document.createElement('span');
        label.textContent = item;
        const stars = document.createElement('span');
        stars.className = 'p-stars';
        stars.textContent = '\u2605'.repeat(box) + '\u2606'.repeat(STARS - box);
        stars.setAttribute('aria-label', `${box} of ${STARS} stars`);
        stars.setAttribute('role', 'img');
        li.append(label, stars);
        list.append(li);
      }
      section.append(h, list);
    }
  }

  // What the child has traced with a finger (Trace it), after what was played: each lesson with
  // traced items, and each item with how many times it was traced whole.
  showTraced(played) {
    const nameOf = (scene) => this.lessons.find((l) => l.scene === scene)?.name ?? scene;
    const order = this.lessons.map((l) => l.scene);
    const rank = (scene) => (order.includes(scene) ? order.indexOf(scene) : order.length);
    const lessons = Object.keys(played).filter((l) => Object.keys(played[l].traced || {}).length)
      .sort((a, b) => rank(a) - rank(b) || a.localeCompare(b));
    for (const name of lessons) {
      const traced = played[name].traced;
      const section = document.createElement('section');
      section.className = 'p-traced';
      const h = document.createElement('h3');
      h.textContent = `${nameOf(name)}: traced with a finger`;
      const list = document.createElement('ul');
      list.className = 'p-items';
      for (const item of Object.keys(traced).sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))) {
        const times = Math.max(1, Math.floor(Number(traced[item]) || 1));
        const li = document.createElement('li');
        li.textContent = times === 1 ? item : `${item} \u00d7${times}`;
        li.setAttribute('aria-label', `${item}, traced ${times === 1 ? 'once' : `${times} times`}`);
        list.append(li);
      }
      section.append(h, list);
      this.played.append(section);
    }
  }
}
