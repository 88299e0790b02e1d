// Draws the core's draw commands (app/web/DrawBuffer.h) on a 2D canvas: the 1280 x 720 stage
// letterboxed into the window, at the screen's own pixel density.
//
// Command layouts, in 32-bit words after the opcode (m = the 6-word matrix a b c d e f in stage
// units, colours 0xRRGGBBAA, texts as string-table numbers):
//   1 Shape    kind, m, width, height, param, fill, stroke, strokeWidth, opacity
//   2 Polygon  m, fill, stroke, strokeWidth, opacity, count, count x y pairs
//   3 Text     m, text, font, size, fill, align (0 left 1 centre 2 right), opacity
//   4 Picture  m, file, width, height, opacity
// Shapes and pictures are centred on the origin of their matrix.

export const STAGE_W = 1280;
export const STAGE_H = 720;
const DEFAULT_FONT = 'LittleLessons';
const BAR = '#2b3a67';

const colours = new Map();
function colour(rgba) {
  let c = colours.get(rgba);
  if (c === undefined) {
    c = `rgba(${rgba >>> 24},${(rgba >>> 16) & 255},${(rgba >>> 8) & 255},${(rgba & 255) / 255})`;
    colours.set(rgba, c);
  }
  return c;
}

function roundRect(ctx, w, h, r) {
  const x = -w / 2, y = -h / 2;
  r = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function star(ctx, w, h, points, inner) {
  const n = Math.max(3, points | 0);
  for (let i = 0; i < n * 2; ++i) {
    const a = -Math.PI / 2 + (i * Math.PI) / n;
    const k = i % 2 ? inner : 1;
    const x = (Math.cos(a) * w * k) / 2, y = (Math.sin(a) * h * k) / 2;
    if (i) ctx.lineTo(x, y); else ctx.moveTo(x, y);
  }
  ctx.closePath();
}

function heart(ctx, w, h) {
  const x = w / 2, y = h / 2;
  ctx.moveTo(0, y);
  ctx.bezierCurveTo(-x * 0.2, y * 0.7, -x, y * 0.2, -x, -y * 0.35);
  ctx.bezierCurveTo(-x, -y * 0.9, -x * 0.25, -y * 1.05, 0, -y * 0.5);
  ctx.bezierCurveTo(x * 0.25, -y * 1.05, x, -y * 0.9, x, -y * 0.35);
  ctx.bezierCurveTo(x, y * 0.2, x * 0.2, y * 0.7, 0, y);
  ctx.closePath();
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

  paint() {
    this.dirty = false;
    const ctx = this.ctx;
    const { u32, f32, start, length } = this.bridge.drawing();
    const s = this.scale, ox = this.offsetX, oy = this.offsetY;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = BAR;
    ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.save();
    ctx.beginPath();
    ctx.rect(ox, oy, STAGE_W * s, STAGE_H * s);
    ctx.clip();
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(ox, oy, STAGE_W * s, STAGE_H * s);
    const end = start + length;
    let i = start;
    const matrix = () => {
      ctx.setTransform(s * f32[i], s * f32[i + 1], s * f32[i + 2], s * f32[i + 3], s * f32[i + 4] + ox,
        s * f32[i + 5] + oy);
      i += 6;
    };
    const fillAndStroke = (fill, stroke, width, opacity) => {
      ctx.globalAlpha = opacity;
      if (fill & 255) {
        ctx.fillStyle = colour(fill);
        ctx.fill();
      }
      if (stroke & 255 && width > 0) {
        ctx.strokeStyle = colour(stroke);
        ctx.lineWidth = width;
        ctx.lineJoin = 'round';
        ctx.stroke();
      }
    };
    while (i < end) {
      const op = u32[i++];
      if (op === 1) {
        const kind = u32[i++];
        matrix();
        const w = f32[i], h = f32[i + 1], param = f32[i + 2];
        const fill = u32[i + 3], stroke = u32[i + 4], width = f32[i + 5], opacity = f32[i + 6];
        i += 7;
        if (opacity <= 0) continue;
        ctx.beginPath();
        if (kind === 0) ctx.rect(-w / 2, -h / 2, w, h);
        else if (kind === 1) roundRect(ctx, w, h, param);
        else if (kind === 2) ctx.ellipse(0, 0, w / 2, h / 2, 0, 0, Math.PI * 2);
        else if (kind === 3) star(ctx, w, h, param, 0.45);
        else if (kind === 4) heart(ctx, w, h);
        fillAndStroke(fill, stroke, width, opacity);
      } else if (op === 2) {
        matrix();
        const fill = u32[i], stroke = u32[i + 1], width = f32[i + 2], opacity = f32[i + 3], n = u32[i + 4];
        i += 5;
        ctx.beginPath();
        for (let k = 0; k < n; ++k) {
          const x = f32[i + 2 * k], y = f32[i + 2 * k + 1];
          if (k) ctx.lineTo(x, y); else ctx.moveTo(x, y);
        }
        ctx.closePath();
        i += 2 * n;
        if (opacity > 0) fillAndStroke(fill, stroke, width, opacity);
      } else if (op === 3) {
        matrix();
        const text = this.bridge.text(u32[i]), font = this.bridge.text(u32[i + 1]) || DEFAULT_FONT;
        const size = f32[i + 2], fill = u32[i + 3], align = u32[i + 4], opacity = f32[i + 5];
        i += 6;
        if (opacity <= 0 || !text) continue;
        ctx.globalAlpha = opacity;
        ctx.font = `${size}px "${font}", sans-serif`;
        ctx.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
        ctx.textBaseline = 'middle';
        ctx.fillStyle = colour(fill);
        ctx.fillText(text, 0, 0);
      } else if (op === 4) {
        matrix();
        const file = this.bridge.text(u32[i]), w = f32[i + 1], h = f32[i + 2], opacity = f32[i + 3];
        i += 4;
        const p = opacity > 0 ? this.picture(file) : null;
        if (!p) continue;
        ctx.globalAlpha = opacity;
        ctx.drawImage(p, -w / 2, -h / 2, w, h);
      } else {
        console.error(`draw: unknown command ${op} at word ${i - 1 - start}`);
        break;
      }
    }
    ctx.restore();
  }
}
