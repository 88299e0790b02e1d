// The merge of two tabs' settings records (shell/store.js), field by field, under node.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { mergeRecords } from '../shell/store.js';

// A record of one child, `played` being theirs.
const record = ({ played = {}, ...change } = {}) => ({ version: 2, music: true, musicVolume: 1, voiceVolume: 1,
  stayInApp: false, breakMinutes: 0, reducedMotion: false, current: 0,
  children: [{ name: '', animal: 'cat', played }], ...change });
const family = (...children) => record({ children: children.map((c) => ({ name: '', animal: 'cat', played: {}, ...c })) });
const lesson = (rounds, boxes) => ({ 'ABC Level': { rounds, boxes } });

const cases = [
  { name: 'each side\'s own field is kept',
    base: record(), ours: record({ voiceVolume: 0.5 }), theirs: record({ music: false }),
    merged: record({ voiceVolume: 0.5, music: false }) },
  { name: 'a field both changed takes the later stored (theirs)',
    base: record(), ours: record({ musicVolume: 0.2 }), theirs: record({ musicVolume: 0.7 }),
    merged: record({ musicVolume: 0.7 }) },
  { name: 'a field changed back by one side is a change too',
    base: record({ stayInApp: true }), ours: record({ stayInApp: false }), theirs: record({ stayInApp: true }),
    merged: record({ stayInApp: false }) },
  { name: 'items by item: each side\'s answers kept, a new lesson from either side',
    base: record({ played: lesson(1, { A: 1, B: 1 }) }),
    ours: record({ played: { ...lesson(1, { A: 2, B: 1, C: 1 }), Numbers: { rounds: 0, boxes: { 1: 1 } } } }),
    theirs: record({ played: lesson(1, { A: 1, B: 0 }) }),
    merged: record({ played: { ...lesson(1, { A: 2, B: 0, C: 1 }), Numbers: { rounds: 0, boxes: { 1: 1 } } } }) },
  { name: 'rounds finished on both sides add up',
    base: record({ played: lesson(2, {}) }), ours: record({ played: lesson(3, {}) }),
    theirs: record({ played: lesson(4, {}) }), merged: record({ played: lesson(5, {}) }) },
  { name: 'a lesson\'s level: each side\'s change kept, a parent\'s fix and the game\'s move alike',
    base: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, goodRounds: 1 } } }),
    ours: record({ played: { 'ABC Level': { rounds: 2, boxes: {}, level: 2 } } }),
    theirs: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, goodRounds: 1, levelFixed: true } } }),
    merged: record({ played: { 'ABC Level': { rounds: 2, boxes: {}, level: 2, levelFixed: true } } }) },
  { name: 'the other kinds of round merge as the lesson does: rounds add up, boxes by item, a kind from either side',
    base: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, kinds: { match: { rounds: 1, boxes: { A: 1 } } } } } }),
    ours: record({ played: { 'ABC Level': { rounds: 1, boxes: {},
      kinds: { match: { rounds: 2, boxes: { A: 2 }, level: 2 } } } } }),
    theirs: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, kinds: { match: { rounds: 2, boxes: { A: 1, B: 0 } },
      count: { rounds: 1, boxes: { 3: 1 } } } } } }),
    merged: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, kinds: {
      match: { rounds: 3, boxes: { A: 2, B: 0 }, level: 2 }, count: { rounds: 1, boxes: { 3: 1 } } } } } }) },
  { name: 'nothing of ours changed: theirs whole',
    base: record(), ours: record(), theirs: record({ music: false, played: lesson(1, { Z: 3 }) }),
    merged: record({ music: false, played: lesson(1, { Z: 3 }) }) },
  { name: 'each child is merged apart; their day\'s time is the larger on the later day',
    base: family({ name: 'Ada' }, { name: 'Bo', day: '2026-12-31', seconds: 60 }),
    ours: family({ name: 'Ada', played: lesson(1, { A: 1 }) }, { name: 'Bo', day: '2026-12-31', seconds: 90 }),
    theirs: family({ name: 'Ann' }, { name: 'Bo', day: '2026-12-31', seconds: 70 }),
    merged: family({ name: 'Ann', played: lesson(1, { A: 1 }) }, { name: 'Bo', day: '2026-12-31', seconds: 90 }) },
  { name: 'a child added on one side takes that side\'s list',
    base: family({ name: 'Ada' }), ours: family({ name: 'Ada' }, { name: 'Bo', animal: 'dog' }),
    theirs: family({ name: 'Ada', played: lesson(2, {}) }),
    merged: family({ name: 'Ada' }, { name: 'Bo', animal: 'dog' }) },
  { name: 'items asked in either tab have been asked',
    base: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, asked: ['A'] } } }),
    ours: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, asked: ['A', 'B'] } } }),
    theirs: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, asked: ['A', 'C'] } } }),
    merged: record({ played: { 'ABC Level': { rounds: 1, boxes: {}, asked: ['A', 'B', 'C'] } } }) },
];

for (const c of cases) {
  test(c.name, () => {
    assert.deepEqual(mergeRecords(c.base, c.ours, c.theirs), c.merged);
    // The other tab, merging the result with what it stored, changes nothing more: no ping-pong.
    assert.deepEqual(mergeRecords(c.theirs, c.theirs, c.merged), c.merged);
  });
}
