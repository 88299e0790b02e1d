// The stage's controls for a keyboard, a switch or a screen reader: the canvas draws the stage,
// and this keeps one real button for each control a tap would reach now, with a name, over the
// control it stands for. Pressing one (Enter, Space, a switch, a screen reader's activation)
// taps the control's centre as a finger would; the parents' button opens the parents' corner
// (whose question is the adult's check, so a hold is not needed from here). The list follows the
// stage: it is looked at again when the drawing changed, at most a few times a second. The
// buttons take no pointer: fingers and the mouse still reach the canvas below.

const REFRESH_MS = 250;
// Looked at again this often even when nothing was drawn anew (a control that became tappable
// without a change of the picture).
const IDLE_REFRESH_MS = 1000;
// A finger number no pointer has.
const FINGER = -2;

// The names a control of the stage has, by its object's name.
const NAMES = {
  Back: 'Back to the menu',
  Play: 'Play the song',
  Find: 'Find it: a game',
  Stop: 'Stop',
  ZoomOut: 'Back to all of them',
  Speaker: 'Say it again',
  Parents: 'Parents',
};

export class StageControls {
  constructor({ root, bridge, view, lessons, openParents }) {
    this.root = root;
    this.bridge = bridge;
    this.view = view;
    this.lessons = lessons;
    this.openParents = openParents;
    this.buttons = new Map();  // path -> button
    this.dirty = true;
    this.lastLook = -Infinity;
    this.hidden = false;
  }

  stale() { this.dirty = true; }
  hide() {
    this.hidden = true;
    this.root.hidden = true;
  }
  show() {
    this.hidden = false;
    this.root.hidden = false;
    this.dirty = true;
  }

  // The names of the controls listed now, in their order.
  names() { return [...this.root.children].map((b) => b.getAttribute('aria-label')); }

  nameOf(path, menuIndex) {
    const name = path.split('/').pop();
    if (path.startsWith('Menu/Canvas/') && this.lessons[menuIndex]) return this.lessons[menuIndex].name;
    return NAMES[name] || name;
  }

  update(now) {
    if (this.hidden || now - this.lastLook < (this.dirty ? REFRESH_MS : IDLE_REFRESH_MS)) return;
    this.dirty = false;
    this.lastLook = now;
    const found = this.bridge.describe('Button').filter((o) => o.tappable);
    const toClient = this.view.clientMap();
    const seen = new Set();
    let menuIndex = 0;
    let before = null;
    for (const o of found) {
      const name = this.nameOf(o.path, o.path.startsWith('Menu/Canvas/') ? menuIndex++ : -1);
      seen.add(o.path);
      let b = this.buttons.get(o.path);
      if (!b) {
        b = document.createElement('button');
        b.type = 'button';
        b.className = 'stage-control';
        b.addEventListener('click', () => this.press(b));
        this.buttons.set(o.path, b);
      }
      // Only what changed is written: the list is looked at often while the stage moves.
      const [cx, cy] = toClient(o.x, o.y);
      const place = `${name}\n${o.x}\n${o.y}\n${cx}\n${cy}`;
      if (b.place !== place) {
        b.place = place;
        b.setAttribute('aria-label', name);
        b.dataset.path = o.path;
        b.dataset.x = String(o.x);
        b.dataset.y = String(o.y);
        b.style.left = `${cx}px`;
        b.style.top = `${cy}px`;
      }
      // In the stage's order; a button that stays keeps its place (and its focus).
      const at = before ? before.nextSibling : this.root.firstChild;
      if (at !== b) this.root.insertBefore(b, at);
      before = b;
    }
    for (const [path, b] of this.buttons)
      if (!seen.has(path)) {
        const hadFocus = document.activeElement === b;
        b.remove();
        this.buttons.delete(path);
        if (hadFocus && this.root.firstChild) this.root.firstChild.focus();
      }
  }

  press(b) {
    if (b.dataset.path.endsWith('/Parents')) {
      this.openParents();
      return;
    }
    const x = Number(b.dataset.x), y = Number(b.dataset.y);
    this.bridge.tap(FINGER, x, y);
    setTimeout(() => this.bridge.release(FINGER), 100);
    this.dirty = true;
  }
}
