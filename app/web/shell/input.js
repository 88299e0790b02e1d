// Taps and the back key. A tap acts on press; while one finger is down a second one is ignored,
// so two fingers (or a palm) never press two things at once. The back key is Escape or Backspace,
// and the Android back gesture: every tap makes sure one history entry of ours is on top, and
// going back from it (popstate) is the back key. History entries come only from taps, as
// browsers require.
//
// A touch grants the page user activation (needed to start sound, and for history entries that
// the back gesture honours) only when the finger lifts, a mouse or a key when pressed: onGesture
// and the history entry follow those events, while the tap itself acts on press.

export function attachInput({ canvas, onTap, onBack, onGesture, onHover }) {
  const ours = () => history.state !== null && typeof history.state === 'object' && history.state.littleLessons === true;
  let guarded = ours();
  const guard = () => {
    if (guarded) return;
    history.pushState({ littleLessons: true }, '');
    guarded = true;
  };

  const gesture = () => {
    onGesture();
    guard();
  };
  const press = (x, y) => onTap(x, y);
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
    const was = guarded;
    guarded = ours();
    if (was && !guarded) onBack();
  });
}
