// Taps and the back key. A tap acts on press, and its finger stays down until it lifts (onRelease:
// a press held on the parents' button opens their page); while one finger is down a second one is
// ignored, so two fingers (or a palm) never press two things at once. The back key is Escape or
// Backspace, and the Android back gesture or the browser's back button: every tap makes sure two
// history entries of ours are on top, and going back from one (popstate) is the back key. So a
// back from a lesson and a second one from the menu (which ends the app, with its own end screen)
// both stay on the page. With "stay in the app" (keepHistory()) an entry is put back after each
// back as well. History entries come from taps, as browsers require.
//
// A touch grants the page user activation (needed to start sound, and for history entries that
// the back gesture honours) only when the finger lifts, a mouse or a key when pressed: onGesture
// and the history entry follow those events, while the tap itself acts on press.

const DEPTH = 2;

export function attachInput({ canvas, onTap, onRelease, onBack, onGesture, onHover, keepHistory }) {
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
  const press = (x, y) => onTap(x, y);
  for (const type of ['pointerup', 'pointercancel', 'touchend', 'touchcancel', 'mouseup', 'blur'])
    window.addEventListener(type, () => onRelease(), true);
  for (const type of ['pointerup', 'touchend', 'mousedown', 'keydown']) window.addEventListener(type, gesture, true);
  if (window.PointerEvent) {
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      if (!e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
      press(e.clientX, e.clientY);
      if (e.pointerType === 'mouse') gesture();
    });
  } else {
    canvas.addEventListener('touchstart', (e) => {
      e.preventDefault();
      if (e.touches.length !== 1) return;
      press(e.changedTouches[0].clientX, e.changedTouches[0].clientY);
    }, { passive: false });
    canvas.addEventListener('mousedown', (e) => { if (e.button === 0) press(e.clientX, e.clientY); });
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
