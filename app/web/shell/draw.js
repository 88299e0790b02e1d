// Draws the core's draw commands (app/web/DrawBuffer.h) on a 2D canvas: the 1280 x 720 stage
// letterboxed into the window, at the screen's own pixel density. The commands are the frame's
// draw list (src/render/DrawList.h), back to front; shapes come as the outlines that every
// backend draws them from, so the canvas and the native renderer draw the same geometry.
//
// Command layouts, in 32-bit words after the opcode (m = the 6-word matrix a b c d e f to stage
// units, o = opacity, colours 0xRRGGBBAA, texts as string-table numbers):
//   5 Stage    stage colour, letterbox colour
//   1 Path     m, o, fill, outline, outlineWidth, count, then count steps: kind (0 move x y,
//              1 line x y, 2 curve x1 y1 x2 y2 x3 y3, 3 close)
//   3 Text     m, o, text, size, fill, outline, outlineWidth: lines of 1.2 em centred on the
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

export class Painter {
  constructor(canvas, bridge, pictureBase) {
    this.canvas = canvas;
    this.ctx = canvas.getContext('2d', { alpha: false });
    this.bridge = bridge;
    this.pictureBase = pictureBase;
    this.pictures = new Map();
    this.scale = 1;
    this.offsetX = 0;
    this.offsetY = 0;
    this.dirty = true;
    this.resize();
  }

  // Fits the backing store to the window at device pixels, and the stage into it.
  resize() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(this.canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(this.canvas.clientHeight * dpr));
    if (this.canvas.width !== w) this.canvas.width = w;
    if (this.canvas.height !== h) this.canvas.height = h;
    this.dpr = dpr;
    this.scale = Math.min(w / STAGE_W, h / STAGE_H);
    this.offsetX = (w - STAGE_W * this.scale) / 2;
    this.offsetY = (h - STAGE_H * this.scale) / 2;
    this.dirty = true;
  }

  // A point in CSS pixels of the window to stage units.
  toStage(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect();
    return [((clientX - r.left) * this.dpr - this.offsetX) / this.scale,
      ((clientY - r.top) * this.dpr - this.offsetY) / this.scale];
  }

  // A stage point to CSS pixels of the window.
  toClient(x, y) {
    const r = this.canvas.getBoundingClientRect();
    return [r.left + (x * this.scale + this.offsetX) / this.dpr, r.top + (y * this.scale + this.offsetY) / this.dpr];
  }

  picture(file) {
    let p = this.pictures.get(file);
    if (!p) {
      p = new Image();
      p.decoding = 'async';
      p.onload = () => { this.dirty = true; };
      p.src = this.pictureBase + file;
      this.pictures.set(file, p);
    }
    return p.complete && p.naturalWidth ? p : null;
  }

  // The capital height of the app's font as a fraction of its size, measured once it has loaded.
  capHeight() {
    if (this.cap === undefined) {
      const ctx = this.ctx;
      ctx.font = `100px "${FONT}", sans-serif`;
      const m = ctx.measureText('H');
      this.cap = m.actualBoundingBoxAscent > 0 ? m.actualBoundingBoxAscent / 100 : 0.7;
    }
    return this.cap;
  }

  paint() {
    this.dirty = false;
    const ctx = this.ctx;
    const { u32, f32, start, length } = this.bridge.drawing();
    const s = this.scale, ox = this.offsetX, oy = this.offsetY;
    const end = start + length;
    let i = start;
    let stage = 0xfff7e8ff, bars = 0x3a344aff;
    if (u32[i] === 5) {
      stage = u32[i + 1];
      bars = u32[i + 2];
      i += 3;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = colour(bars);
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.save();
    ctx.beginPath();
    ctx.rect(ox, oy, STAGE_W * s, STAGE_H * s);
    ctx.clip();
    ctx.fillStyle = colour(stage);
    ctx.fillRect(ox, oy, STAGE_W * s, STAGE_H * s);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.imageSmoothingQuality = 'high';
    while (i < end) {
      const op = u32[i];
      ctx.setTransform(s * f32[i + 1], s * f32[i + 2], s * f32[i + 3], s * f32[i + 4], s * f32[i + 5] + ox,
        s * f32[i + 6] + oy);
      const opacity = f32[i + 7];
      i += 8;
      if (op === 1) {
        const fill = u32[i], outline = u32[i + 1], width = f32[i + 2], n = u32[i + 3];
        i += 4;
        ctx.beginPath();
        for (let k = 0; k < n; ++k) {
          const step = u32[i];
          if (step === 0) ctx.moveTo(f32[i + 1], f32[i + 2]);
          else if (step === 1) ctx.lineTo(f32[i + 1], f32[i + 2]);
          else if (step === 2) ctx.bezierCurveTo(f32[i + 1], f32[i + 2], f32[i + 3], f32[i + 4], f32[i + 5], f32[i + 6]);
          else ctx.closePath();
          i += step === 2 ? 7 : step === 3 ? 1 : 3;
        }
        ctx.globalAlpha = opacity;
        ctx.fillStyle = colour(fill);
        ctx.fill();
        if (width > 0) {
          ctx.strokeStyle = colour(outline);
          ctx.lineWidth = width;
          ctx.stroke();
        }
      } else if (op === 3) {
        const text = this.bridge.text(u32[i]), size = f32[i + 1], fill = u32[i + 2], outline = u32[i + 3];
        const width = f32[i + 4];
        i += 5;
        if (!text) continue;
        ctx.globalAlpha = opacity;
        ctx.font = `${size}px "${FONT}", sans-serif`;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'alphabetic';
        const lines = text.split('\n');
        const lineHeight = 1.2 * size;
        let baseline = (-lineHeight * (lines.length - 1)) / 2 + (this.capHeight() * size) / 2;
        for (const line of lines) {
          if (width > 0) {
            ctx.strokeStyle = colour(outline);
            ctx.lineWidth = 2 * width;
            ctx.strokeText(line, 0, baseline);
          }
          ctx.fillStyle = colour(fill);
          ctx.fillText(line, 0, baseline);
          baseline += lineHeight;
        }
      } else if (op === 4) {
        const file = this.bridge.text(u32[i]), w = f32[i + 1], h = f32[i + 2];
        i += 3;
        const p = this.picture(file);
        if (!p) continue;
        ctx.globalAlpha = opacity;
        ctx.drawImage(p, -w / 2, -h / 2, w, h);
      } else {
        console.error(`draw: unknown command ${op} at word ${i - 8 - start}`);
        break;
      }
    }
    ctx.restore();
  }
}
