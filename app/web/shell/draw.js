// Draws the core's draw commands (app/web/DrawBuffer.h) on a 2D canvas: the 1280 x 720 stage
// letterboxed into the window, at the screen's own pixel density. The commands are the frame's
// draw list (src/render/DrawList.h), back to front; shapes come as the outlines that every
// backend draws them from, so the canvas and the native renderer draw the same geometry.
//
// Command layouts, in 32-bit words after the opcode (m = the 6-word matrix a b c d e f to stage
// units, o = opacity, colours 0xRRGGBBAA, texts as string-table numbers):
//   5 Stage    stage colour, letterbox colour
//   6 Screen   (none): the items after it are drawn over the whole canvas, the letterbox bars too
//   1 Path     m, o, fill, outline, outlineWidth, count, then count steps: kind (0 move x y,
//              1 line x y, 2 curve x1 y1 x2 y2 x3 y3, 3 close)
//   3 Text     m, o, fill, outline, outlineWidth, text, size: lines of 1.2 em centred on the
//              origin, each with its capitals centred; the outline lies under the letters
//   4 Picture  m, o, file, width, height: centred on the origin

export const STAGE_W = 1280;
export const STAGE_H = 720;
const FONT = 'LittleLessons';

const colours = new Map();
function colour(rgba) {
  let c = colours.get(rgba);
  if (c === undefined) {
    c = `rgba(${rgba >>> 24},${(rgba >>> 16) & 255},${(rgba >>> 8) & 255},${(rgba & 255) / 255})`;
    colours.set(rgba, c);
  }
  return c;
}

// Where the stage lands in a target of w x h device pixels: scaled to fit, centred.
export function letterbox(w, h) {
  const scale = Math.min(w / STAGE_W, h / STAGE_H);
  return { scale, offsetX: (w - STAGE_W * scale) / 2, offsetY: (h - STAGE_H * scale) / 2 };
}

// The canvas in the window: its size in device pixels (sharp at any pixel density) and the
// mapping between window points and stage units. Main thread only.
export class View {
  constructor(canvas) {
    this.canvas = canvas;
    this.measure();
  }
  // True when the size changed.
  measure() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(this.canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(this.canvas.clientHeight * dpr));
    const changed = w !== this.width || h !== this.height || dpr !== this.dpr;
    this.dpr = dpr;
    this.width = w;
    this.height = h;
    this.box = letterbox(w, h);
    return changed;
  }
  // A point in CSS pixels of the window to stage units.
  toStage(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect(), b = this.box;
    return [((clientX - r.left) * this.dpr - b.offsetX) / b.scale, ((clientY - r.top) * this.dpr - b.offsetY) / b.scale];
  }
  // A stage point to CSS pixels of the window.
  toClient(x, y) { return this.clientMap()(x, y); }
  // The same as a function, the canvas's place read once: for many points in a row (reading it
  // after a change of the page's styles would lay the page out again each time).
  clientMap() {
    const r = this.canvas.getBoundingClientRect(), b = this.box, dpr = this.dpr;
    return (x, y) => [r.left + (x * b.scale + b.offsetX) / dpr, r.top + (y * b.scale + b.offsetY) / dpr];
  }
}

// Draws command streams on a canvas (an HTMLCanvasElement, or an OffscreenCanvas in a worker).
// `text(id)` gives the string-table texts; `loadPicture(file)` resolves to something drawImage
// takes; `onPicture` is called when one has arrived, to draw again.
export class Painter {
  constructor(canvas, text, loadPicture, onPicture) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.text = text;
    this.loadPicture = loadPicture;
    this.onPicture = onPicture;
    this.pictures = new Map();
    // Outlined shapes faded as a whole, each kept drawn on its own bitmap by the words of its
    // command: a dimmed item looks the same frame after frame, and fading a bitmap costs a copy
    // where drawing on a shared layer and fading that costs a snapshot of the whole layer. Those
    // a frame does not draw are let go after it.
    this.faded = new Map();
    this.frame = 0;
    this.setSize(canvas.width, canvas.height);
  }

  setSize(w, h) {
    this.invalid = true;
    if (this.canvas.width !== w) this.canvas.width = w;
    if (this.canvas.height !== h) this.canvas.height = h;
    const b = letterbox(w, h);
    this.scale = b.scale;
    this.offsetX = b.offsetX;
    this.offsetY = b.offsetY;
    if (this.faded) {
      this.frame += 1;
      this.dropUnusedFaded();
    }
  }

  picture(file) {
    let p = this.pictures.get(file);
    if (p === undefined) {
      this.pictures.set(file, null);
      this.loadPicture(file).then((image) => {
        this.pictures.set(file, image);
        this.invalid = true;
        this.onPicture();
      }, (e) => console.error(`picture ${file}: ${e.message || e}`));
      return null;
    }
    return p;
  }

  // The capital height of the app's font as a fraction of its size, measured once it has loaded.
  capHeight() {
    if (this.cap === undefined) {
      // Measured on the stage's context, whose font is put back: a text may be on its way there.
      const ctx = this.ctx, font = ctx.font;
      ctx.font = `100px "${FONT}", sans-serif`;
      const m = ctx.measureText('H');
      this.cap = m.actualBoundingBoxAscent > 0 ? m.actualBoundingBoxAscent / 100 : 0.7;
      ctx.font = font;
    }
    return this.cap;
  }

  // A scratch canvas at least w x h device pixels, cleared, for drawing one item whole before it
  // is faded onto the stage.
  layer(w, h) {
    if (!this.layerCanvas) {
      this.layerCanvas = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
      this.layerCtx = this.layerCanvas.getContext('2d');
    }
    const c = this.layerCanvas;
    if (c.width < w || c.height < h) {
      c.width = Math.max(c.width, w);
      c.height = Math.max(c.height, h);
    }
    const lc = this.layerCtx;
    lc.setTransform(1, 0, 0, 1, 0, 0);
    lc.globalAlpha = 1;
    lc.clearRect(0, 0, w, h);
    lc.lineJoin = 'round';
    lc.lineCap = 'round';
    return lc;
  }

  // The word after the path steps at word i.
  pathEnd(u32, i) {
    const n = u32[i];
    i += 1;
    for (let k = 0; k < n; ++k) {
      const step = u32[i];
      i += step === 2 ? 7 : step === 3 ? 1 : 3;
    }
    return i;
  }

  // The kept bitmap of the faded shape in words [from, to), or undefined.
  fadedShape(u32, from, to) {
    let hash = 0x811c9dc5;
    for (let k = from; k < to; ++k) hash = Math.imul(hash ^ u32[k], 0x01000193);
    const list = this.faded.get(hash);
    if (list) {
      for (const e of list) {
        const w = e.words;
        if (w.length !== to - from) continue;
        let k = 0;
        while (k < w.length && w[k] === u32[from + k]) ++k;
        if (k === w.length) {
          e.frame = this.frame;
          return e;
        }
      }
    }
    return { hash, words: null };
  }

  keepFaded(miss, u32, from, to, image, bx, by) {
    const e = { words: u32.slice(from, to), image, bx, by, frame: this.frame };
    const list = this.faded.get(miss.hash);
    if (list) list.push(e);
    else this.faded.set(miss.hash, [e]);
  }

  // Lets go of the faded shapes the frame did not draw.
  dropUnusedFaded() {
    for (const [hash, list] of this.faded) {
      const kept = list.filter((e) => e.frame === this.frame);
      for (const e of list) if (e.frame !== this.frame && e.image && e.image.close) e.image.close();
      if (kept.length === 0) this.faded.delete(hash);
      else if (kept.length !== list.length) this.faded.set(hash, kept);
    }
  }

  // A canvas of exactly w x h device pixels for one faded shape.
  shapeCanvas(w, h) {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }

  // The path of a Path command at word i onto ctx; returns the word after it and the path's box.
  path(ctx, u32, f32, i, box) {
    const n = u32[i];
    i += 1;
    ctx.beginPath();
    for (let k = 0; k < n; ++k) {
      const step = u32[i];
      const count = step === 2 ? 6 : step === 3 ? 0 : 2;
      if (step === 0) ctx.moveTo(f32[i + 1], f32[i + 2]);
      else if (step === 1) ctx.lineTo(f32[i + 1], f32[i + 2]);
      else if (step === 2) ctx.bezierCurveTo(f32[i + 1], f32[i + 2], f32[i + 3], f32[i + 4], f32[i + 5], f32[i + 6]);
      else ctx.closePath();
      for (let c = 0; c < count; c += 2) {
        const x = f32[i + 1 + c], y = f32[i + 2 + c];
        if (x < box[0]) box[0] = x;
        if (y < box[1]) box[1] = y;
        if (x > box[2]) box[2] = x;
        if (y > box[3]) box[3] = y;
      }
      i += 1 + count;
    }
    return i;
  }

  // Draws the commands u32/f32[start, start + length): two views of the same words.
  paint(u32, f32, start, length) {
    const ctx = this.ctx;
    const s = this.scale, ox = this.offsetX, oy = this.offsetY;
    const end = start + length;
    let i = start;
    let stage = 0xfff7e8ff, bars = 0x3a344aff;
    if (u32[i] === 5) {
      stage = u32[i + 1];
      bars = u32[i + 2];
      i += 3;
    }
    const count = this.items(u32, i, end);
    const damage = this.damage(u32, f32, start, length, count);
    if (damage === false) return;  // the same frame again: the canvas shows it already
    this.lastPaint = damage ? 'part' : 'whole';
    const boxes = this.next.boxes, starts = this.next.starts;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.save();
    if (damage) {
      ctx.beginPath();
      ctx.rect(damage[0], damage[1], damage[2] - damage[0], damage[3] - damage[1]);
      ctx.clip();
    }
    ctx.fillStyle = colour(bars);
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.imageSmoothingQuality = 'high';
    // The stage's clip, lifted by a Screen command (the saved state has no clip).
    ctx.save();
    ctx.beginPath();
    ctx.rect(ox, oy, STAGE_W * s, STAGE_H * s);
    ctx.clip();
    ctx.fillStyle = colour(stage);
    ctx.fillRect(ox, oy, STAGE_W * s, STAGE_H * s);
    const box = [0, 0, 0, 0];
    const m = [0, 0, 0, 0, 0, 0];
    // A repaint of the damage alone leaves the faded shapes it does not reach as they were kept.
    if (!damage) this.frame += 1;
    for (let k = 0; k < count; ++k) {
      i = starts[k];
      // The stage's clip is lifted in every repaint, whole or part: the items after it reach the bars.
      if (u32[i] === 6) {
        ctx.restore();
        ctx.save();
        continue;
      }
      if (damage && !(boxes[4 * k] < damage[2] && boxes[4 * k + 2] > damage[0] && boxes[4 * k + 1] < damage[3] &&
        boxes[4 * k + 3] > damage[1])) continue;
      const op = u32[i];
      const from = i;
      // The item's matrix to device pixels.
      m[0] = s * f32[i + 1]; m[1] = s * f32[i + 2]; m[2] = s * f32[i + 3]; m[3] = s * f32[i + 4];
      m[4] = s * f32[i + 5] + ox; m[5] = s * f32[i + 6] + oy;
      const opacity = f32[i + 7];
      i += 8;
      if (op === 4) {
        const file = this.text(u32[i]), w = f32[i + 1], h = f32[i + 2];
        i += 3;
        const p = this.picture(file);
        if (!p) continue;
        ctx.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
        ctx.globalAlpha = opacity;
        ctx.drawImage(p, -w / 2, -h / 2, w, h);
        continue;
      }
      if (op !== 1 && op !== 3) {
        console.error(`draw: unknown command ${op} at word ${i - 8 - start}`);
        break;
      }
      const fill = u32[i], outline = u32[i + 1], width = f32[i + 2];
      // Fill and outline fade together, not one through the other: an outlined item that is
      // partly transparent is drawn whole on a layer first.
      const grouped = opacity < 1 && width > 0;
      let target = ctx;
      let text = null, size = 0;
      box[0] = box[1] = Infinity;
      box[2] = box[3] = -Infinity;
      let next;
      if (op === 1) {
        next = i + 3;
      } else {
        text = this.text(u32[i + 3]);
        size = f32[i + 4];
        next = i + 5;
        if (!text) {
          i = next;
          continue;
        }
      }
      let bx = 0, by = 0, bw = 0, bh = 0;
      let kept = null;
      if (grouped && op === 1) {
        const to = this.pathEnd(u32, next);
        kept = this.fadedShape(u32, from, to);
        if (kept.words) {
          if (kept.image) {
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.globalAlpha = opacity;
            ctx.drawImage(kept.image, kept.bx, kept.by);
          }
          i = to;
          continue;
        }
      }
      if (grouped) {
        if (op === 1) {
          const probe = this.layer(1, 1);
          this.path(probe, u32, f32, next, box);
        } else {
          ctx.font = `${size}px "${FONT}", sans-serif`;
          const lines = text.split('\n');
          const widest = Math.max(...lines.map((l) => ctx.measureText(l).width));
          box[0] = -widest / 2; box[2] = widest / 2;
          box[1] = -0.6 * size * lines.length; box[3] = 0.6 * size * lines.length;
        }
        const pad = width * (op === 3 ? 2 : 1);
        let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
        for (const [x, y] of [[box[0] - pad, box[1] - pad], [box[2] + pad, box[1] - pad],
          [box[0] - pad, box[3] + pad], [box[2] + pad, box[3] + pad]]) {
          const dx = m[0] * x + m[2] * y + m[4], dy = m[1] * x + m[3] * y + m[5];
          x0 = Math.min(x0, dx); y0 = Math.min(y0, dy); x1 = Math.max(x1, dx); y1 = Math.max(y1, dy);
        }
        bx = Math.max(0, Math.floor(x0)); by = Math.max(0, Math.floor(y0));
        bw = Math.min(this.canvas.width, Math.ceil(x1)) - bx; bh = Math.min(this.canvas.height, Math.ceil(y1)) - by;
        if (bw <= 0 || bh <= 0) {
          i = op === 1 ? this.path(this.layer(1, 1), u32, f32, next, box) : next;
          if (kept) this.keepFaded(kept, u32, from, i, null, 0, 0);
          continue;
        }
        if (kept) {
          kept.canvas = this.shapeCanvas(bw, bh);
          target = kept.canvas.getContext('2d');
          target.lineJoin = 'round';
          target.lineCap = 'round';
        } else {
          target = this.layer(bw, bh);
        }
        target.setTransform(m[0], m[1], m[2], m[3], m[4] - bx, m[5] - by);
      } else {
        target.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
        target.globalAlpha = opacity;
      }
      if (op === 1) {
        i = this.path(target, u32, f32, next, box);
        target.fillStyle = colour(fill);
        target.fill();
        if (width > 0) {
          target.strokeStyle = colour(outline);
          target.lineWidth = width;
          target.stroke();
        }
      } else {
        i = next;
        target.font = `${size}px "${FONT}", sans-serif`;
        target.textAlign = 'center';
        target.textBaseline = 'alphabetic';
        const lines = text.split('\n');
        const lineHeight = 1.2 * size;
        let baseline = (-lineHeight * (lines.length - 1)) / 2 + (this.capHeight() * size) / 2;
        for (const line of lines) {
          if (width > 0) {
            target.strokeStyle = colour(outline);
            target.lineWidth = 2 * width;
            target.strokeText(line, 0, baseline);
          }
          target.fillStyle = colour(fill);
          target.fillText(line, 0, baseline);
          baseline += lineHeight;
        }
      }
      if (kept) {
        const c = kept.canvas;
        const image = c.transferToImageBitmap ? c.transferToImageBitmap() : c;
        this.keepFaded(kept, u32, from, i, image, bx, by);
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = opacity;
        ctx.drawImage(image, bx, by);
      } else if (grouped) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = opacity;
        ctx.drawImage(this.layerCanvas, 0, 0, bw, bh, bx, by, bw, bh);
      }
    }
    ctx.restore();
    ctx.restore();
    if (!damage) this.dropUnusedFaded();
    // This frame is the one shown now: the next is compared with it.
    const shown = this.shown;
    this.shown = this.next;
    this.next = shown;
    this.invalid = false;
  }

  // Finds where each command of words [i, end) starts (into this.next.starts); returns how many.
  items(u32, i, end) {
    const next = this.next || (this.next = { words: new Uint32Array(0), starts: new Int32Array(0),
      boxes: new Float32Array(0), count: 0, length: 0 });
    let k = 0;
    while (i < end) {
      if (k === next.starts.length) {
        const starts = new Int32Array(Math.max(64, 2 * k));
        starts.set(next.starts);
        next.starts = starts;
      }
      const op = u32[i];
      next.starts[k++] = i;
      if (op === 1) i = this.pathEnd(u32, i + 11);
      else if (op === 6) i += 1;
      else if (op === 3) i += 13;
      else if (op === 4) i += 11;
      else {
        console.error(`draw: unknown command ${op} at word ${i}`);
        k -= 1;
        break;
      }
    }
    return k;
  }

  // What of the canvas a frame must paint again, against the frame it shows: null for the whole of
  // it, false for nothing, else a box in device pixels around every command that changed, where it
  // was and where it is. Keeps the frame's words and every command's box for the next comparison.
  damage(u32, f32, start, length, count) {
    const next = this.next, shown = this.shown;
    if (next.boxes.length < 4 * count) next.boxes = new Float32Array(4 * Math.max(64, 2 * count));
    if (next.words.length < length) next.words = new Uint32Array(length + (length >> 1) + 64);
    next.words.set(u32.subarray(start, start + length));
    next.count = count;
    next.length = length;
    const same = !this.invalid && shown && shown.count === count && shown.length === length &&
      u32[start] === shown.words[0] && u32[start + 1] === shown.words[1] && u32[start + 2] === shown.words[2];
    const d = [Infinity, Infinity, -Infinity, -Infinity];
    for (let k = 0; k < count; ++k) {
      const at = next.starts[k], to = k + 1 < count ? next.starts[k + 1] : start + length;
      let changed = !same || shown.starts[k] !== at;
      for (let w = at; !changed && w < to; ++w) changed = u32[w] !== shown.words[w - start];
      if (!changed) {
        next.boxes.set(shown.boxes.subarray(4 * k, 4 * k + 4), 4 * k);
        continue;
      }
      this.itemBox(u32, f32, at, next.boxes, 4 * k);
      if (!same) continue;
      for (const [b, o] of [[shown.boxes, 4 * k], [next.boxes, 4 * k]]) {
        d[0] = Math.min(d[0], b[o]); d[1] = Math.min(d[1], b[o + 1]);
        d[2] = Math.max(d[2], b[o + 2]); d[3] = Math.max(d[3], b[o + 3]);
      }
    }
    if (!same) return null;
    if (!(d[0] < d[2] && d[1] < d[3])) return false;
    d[0] = Math.max(0, Math.floor(d[0])); d[1] = Math.max(0, Math.floor(d[1]));
    d[2] = Math.min(this.canvas.width, Math.ceil(d[2])); d[3] = Math.min(this.canvas.height, Math.ceil(d[3]));
    if (!(d[0] < d[2] && d[1] < d[3])) return false;
    // Past half of the canvas, one paint of the whole costs less than sorting out what to skip.
    return (d[2] - d[0]) * (d[3] - d[1]) > 0.5 * this.canvas.width * this.canvas.height ? null : d;
  }

  // The box in device pixels (out[at..at+4]: x0 y0 x1 y1) that the command at word i can mark:
  // its shape's points, a picture's rectangle, or room for a text's lines, with its outline and
  // the edge's smoothing around it.
  itemBox(u32, f32, i, out, at) {
    const s = this.scale, op = u32[i];
    if (op === 6) {  // the clip's command marks nothing
      out[at] = out[at + 1] = Infinity;
      out[at + 2] = out[at + 3] = -Infinity;
      return;
    }
    const a = s * f32[i + 1], b = s * f32[i + 2], c = s * f32[i + 3], d = s * f32[i + 4];
    const e = s * f32[i + 5] + this.offsetX, f = s * f32[i + 6] + this.offsetY;
    let x0, y0, x1, y1, pad = 0;
    if (op === 4) {
      x1 = f32[i + 9] / 2; y1 = f32[i + 10] / 2; x0 = -x1; y0 = -y1;
    } else if (op === 3) {
      const text = this.text(u32[i + 11]) || '', size = f32[i + 12];
      const lines = text.split('\n');
      const longest = Math.max(...lines.map((l) => l.length));
      x1 = size * (0.6 * longest + 0.5); y1 = size * (0.6 * lines.length + 0.8); x0 = -x1; y0 = -y1;
      pad = 2 * f32[i + 10];
    } else {
      x0 = y0 = Infinity; x1 = y1 = -Infinity;
      const n = u32[i + 11];
      let w = i + 12;
      for (let k = 0; k < n; ++k) {
        const step = u32[w];
        const points = step === 2 ? 3 : step === 3 ? 0 : 1;
        for (let p = 0; p < points; ++p) {
          const x = f32[w + 1 + 2 * p], y = f32[w + 2 + 2 * p];
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
        w += 1 + 2 * points;
      }
      pad = f32[i + 10];
      if (!(x0 <= x1)) x0 = y0 = x1 = y1 = 0;
    }
    x0 -= pad; y0 -= pad; x1 += pad; y1 += pad;
    const cx = [x0, x1, x0, x1], cy = [y0, y0, y1, y1];
    let dx0 = Infinity, dy0 = Infinity, dx1 = -Infinity, dy1 = -Infinity;
    for (let k = 0; k < 4; ++k) {
      const x = a * cx[k] + c * cy[k] + e, y = b * cx[k] + d * cy[k] + f;
      dx0 = Math.min(dx0, x); dy0 = Math.min(dy0, y); dx1 = Math.max(dx1, x); dy1 = Math.max(dy1, y);
    }
    out[at] = dx0 - 2; out[at + 1] = dy0 - 2; out[at + 2] = dx1 + 2; out[at + 3] = dy1 + 2;
  }
}
