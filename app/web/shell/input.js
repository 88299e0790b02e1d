// Taps and the back key. Each finger is its own press (onTap(finger, x, y), by pointer id): it acts
// on press and stays down until it lifts (onRelease(finger)); its moves while down go to onMove,
// so a press that slides off the control it pressed ends there (a press held on the parents'
// button opens their page), and a finger, a pen or the mouse dragged on the tracing board paints
// the stroke it follows (the core takes the press, the moves and the lift as the finger's path). A finger resting on the glass blocks no other; which press counts is
// the core's affair (the first tap of a step, the latest press held). A finger that leaves the
// window, and every finger when the window loses focus (onReleaseAll), lift. The back key is
// Escape or Backspace, and the Android back gesture or the browser's back button: every tap makes
// sure two history entries of ours are on top, and going back from one (popstate) is the back
// key. So a back from a lesson and a second one from the menu (which ends the app, with its own
// end screen) both stay on the page. With "stay in the app" (keepHistory()) an entry is put back
// after each back as well. History entries come from taps, as browsers require.
//
// A touch grants the page user activation (needed to start sound, and for history entries that
// the back gesture honours) only when the finger lifts, a mouse or a key when pressed: onGesture
// and the history entry follow those events, while the tap itself acts on press.

const DEPTH = 2;

export function attachInput({ canvas, onTap, onMove, onRelease, onReleaseAll, onBack, onGesture, onHover, keepHistory }) {
  const depthOf = (state) => (state !== null && typeof state === 'object' && state.littleLessons === true &&
    Number.isInteger(state.depth) ? state.depth : 0);
  let depth = depthOf(history.state);
  const guard = () => {
    while (depth < DEPTH) history.pushState({ littleLessons: true, depth: ++depth }, '');
  };

  const gesture = () => {
    onGesture();
    guard();
  };
  // The fingers down, by id.
  const down = new Set();
  const press = (finger, x, y) => {
    down.add(finger);
    onTap(finger, x, y);
  };
  const moved = (finger, x, y) => {
    if (down.has(finger)) onMove(finger, x, y);
  };
  const lift = (finger) => {
    if (down.delete(finger)) onRelease(finger);
  };
  // The window losing focus (not an element of the page losing it).
  window.addEventListener('blur', (e) => {
    if (e.target !== window) return;
    down.clear();
    onReleaseAll();
  });
  for (const type of ['pointerup', 'touchend', 'mousedown', 'keydown']) window.addEventListener(type, gesture, true);
  if (window.PointerEvent) {
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      press(e.pointerId, e.clientX, e.clientY);
      if (e.pointerType === 'mouse') gesture();
    });
    // On the window: a mouse pressed on the stage and dragged off it is no longer over the canvas.
    window.addEventListener('pointermove', (e) => moved(e.pointerId, e.clientX, e.clientY), true);
    for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, (e) => lift(e.pointerId), true);
    // Out of the window altogether (nothing of the page under it).
    window.addEventListener('pointerout', (e) => { if (e.relatedTarget === null) lift(e.pointerId); }, true);
  } else {
    const each = (e, fn) => { for (const t of e.changedTouches) fn(t); };
    canvas.addEventListener('touchstart', (e) => {
      e.preventDefault();
      each(e, (t) => press(t.identifier, t.clientX, t.clientY));
    }, { passive: false });
    window.addEventListener('touchmove', (e) => each(e, (t) => moved(t.identifier, t.clientX, t.clientY)), true);
    for (const type of ['touchend', 'touchcancel']) window.addEventListener(type, (e) => each(e, (t) => lift(t.identifier)), true);
    // The mouse as one more finger, with an id no touch has.
    const MOUSE = -1;
    canvas.addEventListener('mousedown', (e) => { if (e.button === 0) press(MOUSE, e.clientX, e.clientY); });
    window.addEventListener('mousemove', (e) => moved(MOUSE, e.clientX, e.clientY), true);
    window.addEventListener('mouseup', () => lift(MOUSE), true);
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // A mouse over the stage: the page shows a hand where a tap would be taken.
  if (onHover) {
    canvas.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') onHover(e.clientX, e.clientY); });
    canvas.addEventListener('pointerleave', () => onHover(null, null));
  }

  window.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' && e.key !== 'Backspace') return;
    e.preventDefault();
    if (!e.repeat) onBack();
  });
  window.addEventListener('popstate', () => {
    const was = depth;
    depth = depthOf(history.state);
    if (depth < was) {
      onBack();
      if (keepHistory()) guard();
    }
  });
}
