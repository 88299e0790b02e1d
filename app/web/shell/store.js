// The settings record on this device (local storage), shared by every tab of the app. The core
// reads and checks each record (bridge.js); this keeps what is stored safe:
// - a record the core cannot use is never written over: it is first kept under a second key;
// - a newer app's record is used for what this app knows of it and never written over;
// - a change is stored as soon as it is made; another tab's change arrives as a `storage` event
//   and is merged into this tab's record field by field (a field changed on one side only takes
//   that side's value; one changed on both takes the later stored, except that rounds played add
//   up), so neither tab's change is lost;
// - a change that cannot be stored (storage full or refused) is shown to the parent.

export const SETTINGS_KEY = 'littleLessons.settings';
export const ASIDE_KEY = 'littleLessons.settings.bad';
const MAX_ASIDE = 100;
// The core's kinds of record (ll::RecordKind).
export const Kind = { none: 0, usable: 1, newer: 2, unusable: 3 };

const FIELDS = ['music', 'musicVolume', 'voiceVolume', 'stayInApp', 'breakMinutes', 'reducedMotion', 'current'];
const CHILD_FIELDS = ['name', 'animal'];
// A lesson's fields besides its rounds, boxes and asked items: its game's level, whether a parent
// fixed it, and the run of good rounds at it (left out of the record when they are the defaults).
const LESSON_FIELDS = ['level', 'levelFixed', 'goodRounds'];
const KIND_FIELDS = ['level', 'goodRounds'];

// The value of one field after a merge: a side that changed it alone wins; when both did, the
// other tab's (stored after this tab's last look).
function pick(base, ours, theirs) {
  return ours !== base && theirs === base ? ours : theirs;
}

// One round's fields of a lesson (Find it's, or another kind's in `kinds`), merged as the
// lesson's: boxes and fields by pick, rounds added up.
function mergeRound(b, o, t, fields) {
  const bb = b.boxes || {}, ob = o.boxes || {}, tb = t.boxes || {};
  const boxes = {};
  for (const item of new Set([...Object.keys(tb), ...Object.keys(ob)])) {
    const v = pick(bb[item], ob[item], tb[item]);
    if (v !== undefined) boxes[item] = v;
  }
  // Rounds are a count: the rounds each tab finished since they agreed are all kept.
  const rounds = (t.rounds || 0) + Math.max(0, (o.rounds || 0) - (b.rounds || 0));
  const out = { rounds, boxes };
  for (const k of fields) {
    const v = pick(b[k], o[k], t[k]);
    if (v !== undefined) out[k] = v;
  }
  return out;
}

// One child's lessons: each lesson's Find it fields and each other kind of round (Count it, Match
// it) merged alike.
function mergePlayed(bp = {}, op = {}, tp = {}) {
  const out = {};
  for (const name of new Set([...Object.keys(tp), ...Object.keys(op)])) {
    const b = bp[name] || {}, o = op[name] || {}, t = tp[name] || {};
    out[name] = mergeRound(b, o, t, LESSON_FIELDS);
    const bk = b.kinds || {}, ok = o.kinds || {}, tk = t.kinds || {};
    const names = new Set([...Object.keys(tk), ...Object.keys(ok)]);
    if (names.size) {
      out[name].kinds = {};
      for (const kind of names)
        out[name].kinds[kind] = mergeRound(bk[kind] || {}, ok[kind] || {}, tk[kind] || {}, KIND_FIELDS);
    }
    // The times each item was traced whole are counts, kept from both tabs like rounds.
    const bt = b.traced || {}, ot = o.traced || {}, tt = t.traced || {};
    const traced = {};
    for (const item of new Set([...Object.keys(tt), ...Object.keys(ot)]))
      traced[item] = (tt[item] || 0) + Math.max(0, (ot[item] || 0) - (bt[item] || 0));
    if (Object.keys(traced).length) out[name].traced = traced;
    // An item asked in either tab has been asked.
    const asked = [...new Set([...(t.asked || []), ...(o.asked || [])])].sort();
    if (asked.length) out[name].asked = asked;
  }
  return out;
}

// One child: the name and picture field by field, the lessons merged, and the day's time the
// larger of the two on the later day (time played in either tab is play).
function mergeChild(b = {}, o = {}, t = {}) {
  const out = { ...t };
  for (const k of CHILD_FIELDS) out[k] = pick(b[k], o[k], t[k]);
  out.played = mergePlayed(b.played, o.played, t.played);
  if (o.day && (!t.day || o.day > t.day || (o.day === t.day && (o.seconds || 0) > (t.seconds || 0)))) {
    out.day = o.day;
    out.seconds = o.seconds;
  }
  return out;
}

// Three records as the core writes them (objects): the last one this tab and storage agreed on,
// this tab's and the one stored now. Returns the merged record. Children are matched by their
// place; when a side added or removed one, that side's list is taken whole.
export function mergeRecords(base, ours, theirs) {
  const out = { ...theirs };
  for (const k of FIELDS) out[k] = pick(base[k], ours[k], theirs[k]);
  const bc = base.children || [], oc = ours.children || [], tc = theirs.children || [];
  if (oc.length === tc.length) {
    out.children = tc.map((t, i) => mergeChild(bc.length === tc.length ? bc[i] : {}, oc[i], t));
  } else {
    out.children = oc.length !== bc.length && tc.length === bc.length ? oc : tc;
  }
  return out;
}

function read() {
  try {
    return localStorage.getItem(SETTINGS_KEY);
  } catch {
    return null;
  }
}

export class SettingsStore {
  // bridge: the core's (setSettings, settings, normalSettings); onChange(): the record changed by
  // another tab; onNotice(text): what the parent should know now ('' when nothing).
  constructor(bridge, { onChange = () => {}, onNotice = () => {} } = {}) {
    this.bridge = bridge;
    this.onChange = onChange;
    this.onNotice = onNotice;
    this.stored = null;     // the text in storage, as this tab last read or wrote it
    this.storedKind = Kind.none;
    this.base = '';         // that record as the core writes it: what merges compare with
    this.notices = new Map();  // why -> text, shown on the parents' page
  }

  get notice() { return [...this.notices.values()].join(' '); }
  say(why, text) {
    if (text === undefined) {
      if (!this.notices.delete(why)) return;
    } else {
      if (this.notices.get(why) === text) return;
      this.notices.set(why, text);
      console.warn(`settings: ${text}`);
    }
    this.onNotice(this.notice);
  }

  // At start: whatever is stored goes to the core; a record not in the core's own form is
  // stored back in it at once when that is safe.
  load() {
    this.stored = read();
    this.storedKind = this.bridge.setSettings(this.stored);
    this.base = this.bridge.settings();
    this.told(this.bridge.settingsProblem());
    if (this.storedKind !== Kind.newer) this.save();
    window.addEventListener('storage', (e) => {
      // A key of null: the whole storage was cleared.
      if (e.storageArea === localStorage && (e.key === SETTINGS_KEY || e.key === null)) this.absorb(read(), true);
    });
  }

  told(problem) {
    if (this.storedKind === Kind.newer) {
      this.say('newer', 'These settings were saved by a newer version of Little Lessons. They are used here, but ' +
        'changes made here are not kept: reload the page to use the newer version.');
    } else {
      this.say('newer');
    }
    if (this.storedKind === Kind.usable && problem) console.warn(`settings: partly unused (${problem})`);
  }

  // Another tab's record (or the one found stored when saving): merged into this tab's.
  absorb(text, fromEvent) {
    if (text === this.stored) return;
    const { kind, text: theirs } = this.bridge.normalSettings(text);
    this.stored = text;
    this.storedKind = kind;
    if (kind === Kind.unusable) {
      // Not a record of this app: kept aside at the next save, before anything is written.
      console.warn('settings: another tab stored a record that cannot be used');
      if (fromEvent) this.save();
      return;
    }
    const ours = this.bridge.settings();
    if (kind === Kind.newer) {
      this.bridge.setSettings(text);
    } else if (kind === Kind.none) {
      // Cleared: this tab's record is stored again as it is.
    } else {
      const merged = mergeRecords(JSON.parse(this.base), JSON.parse(ours), JSON.parse(theirs));
      this.bridge.setSettings(JSON.stringify(merged));
    }
    this.base = kind === Kind.none ? this.bridge.settings() : theirs;
    this.told('');
    if (this.bridge.settings() !== ours) this.onChange();
    if (fromEvent) this.save();
  }

  // Stores this tab's record when it differs from what is stored, never over a record that cannot
  // be used (kept aside first) or a newer app's.
  save() {
    const now = read();
    if (now !== this.stored) this.absorb(now, false);
    const mine = this.bridge.settings();
    if (this.storedKind === Kind.newer) {
      if (mine !== this.base) this.say('newer-changed', 'A change made here is not kept.');
      return;
    }
    this.say('newer-changed');
    if (mine === this.stored) {
      this.say('full');
      return;
    }
    if (this.storedKind === Kind.unusable && !this.keepAside(this.stored)) return;
    try {
      localStorage.setItem(SETTINGS_KEY, mine);
    } catch (e) {
      this.say('full', `This device's storage is full or refused (${e.name || e}): the latest changes cannot be ` +
        'kept, and are lost when the app is closed. Free some space for this site to keep them.');
      return;
    }
    this.stored = this.base = mine;
    this.storedKind = Kind.usable;
    this.say('full');
  }

  // The stored record that cannot be used, under a key of its own; false when there is no room.
  keepAside(text) {
    try {
      for (let n = 1; n <= MAX_ASIDE; ++n) {
        const key = n === 1 ? ASIDE_KEY : `${ASIDE_KEY}.${n}`;
        const there = localStorage.getItem(key);
        if (there !== null && there !== text) continue;
        if (there === null) localStorage.setItem(key, text);
        this.say('aside', `The settings stored on this device could not be read; they are kept as "${key}" ` +
          'in this site\'s storage, and the app started afresh.');
        return true;
      }
      throw new Error(`${MAX_ASIDE} records are kept aside already`);
    } catch (e) {
      this.say('full', 'The settings stored on this device could not be read, and there is no room to keep them ' +
        `aside (${e.name === 'Error' ? e.message : e.name || e}): they are left as they are, and changes made here ` +
        'are not kept.');
      return false;
    }
  }
}
