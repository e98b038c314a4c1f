// The page's module gives the core's tables, not copies: each status name
// stands at the number the module's own evaluate gives for a scenario that
// has that status, and periodRow is the core's look-up (every tabulated
// period its row, anything else none).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const createOrvika = require(path.join(process.env.ORVIKA_WEB_PAGE, 'orvika.js'));
const orvika = await createOrvika();

// PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x
const base = [0.2, 6.5, 1, 0, 3, 45, 400, 1, 800, 20, 15, 10];
const withField = (k, v) => base.map((x, i) => (i === k ? v : x));
const scenarios = {
  ok: base,
  period_out_of_range: withField(0, 11),
  period_not_in_table: withField(0, 0.21),
  fault_flags_above_one: withField(3, 1),
  r_jb_above_r_rup: withField(10, 21),
  r_rup_below_z_tor: withField(9, 2).map((x, i) => (i === 10 ? 1 : x)),
  cosh_out_of_range: withField(1, 100),
  missing_input: withField(1, NaN),
};
const outcomeWidth = 10;

test('verify each status name stands at the number evaluate gives for that status', () => {
  const names = orvika.statusNames();
  assert.deepEqual([...names].sort(), Object.keys(scenarios).sort());
  const given = Object.entries(scenarios);
  const outcomes = orvika.evaluate(given.flatMap(([, s]) => s));
  given.forEach(([name], i) => assert.equal(names[outcomes[i * outcomeWidth]], name, name));
});

test('verify periodRow finds each tabulated period at its row and nothing else', () => {
  const periods = Array.from(orvika.tablePeriods());
  assert.equal(periods.length, 24);
  periods.forEach((p, i) => assert.equal(orvika.periodRow(p), i + 1, `period ${p}`));
  // The decimal a user types is the float32 the table holds.
  assert.equal(orvika.periodRow(0.2), 11);
  assert.equal(orvika.periodRow(-2), 2);
  for (const p of [0, -0, 0.21, 0.015, -1.5, 1e-45, NaN, Infinity]) assert.equal(orvika.periodRow(p), 0, `${p}`);
});
