// The replay page in headless chromium: a seeded bot match and a match with
// library seats are played by the arena, their pages opened from files, and
// what the page shows is checked against the match log.
//   ARENA=path/to/arena WORK_DIR=dir node --test replay.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const arena = process.env.ARENA;
const workDir = path.resolve(process.env.WORK_DIR || 'replay-browser');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
assert.ok(arena, 'set ARENA to the arena program');

const launchOptions = {
  executablePath: chromiumPath,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

function readLog(file) {
  const records = readFileSync(file, 'utf8').split('\n').filter((l) => l.trim() !== '').map((l) => JSON.parse(l));
  return {
    header: records[0],
    rounds: records.filter((r) => r.type === 'round'),
    final: records.find((r) => r.type === 'final'),
  };
}

function playMatch(name, args) {
  const log = path.join(workDir, name + '.jsonl');
  const page = path.join(workDir, name + '.html');
  execFileSync(arena, [...args, '-q', '--log', log, '--replay', page], { cwd: workDir, stdio: 'pipe' });
  return { log: readLog(log), url: pathToFileURL(page).href };
}

// What the page draws for a player, bomb and cell, in the log's terms.
function logView(record) {
  return {
    round: record.round,
    cells: record.cells,
    players: record.players.map((p) => ({
      index: p.index, x: p.x, y: p.y, alive: p.alive, power: p.power, bombs_left: p.bombs_left,
      bomb_capacity: p.bomb_capacity, moves_per_turn: p.moves_per_turn, moves_used: p.moves_used, turn_ms: p.turn_ms,
    })),
    bombs: record.bombs,
  };
}

function pageView(state) {
  return {
    round: state.round,
    cells: state.cells,
    players: state.players.map(({ colour, ...rest }) => rest),
    bombs: state.bombs,
  };
}

// A page, with every request that leaves the file system refused and
// recorded, and the script's errors collected.
async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const problems = [];
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console error: ' + m.text()); });
  await page.route('**/*', (route) => {
    const requested = route.request().url();
    if (requested.startsWith('file:') || requested.startsWith('data:')) return route.continue();
    problems.push('network request: ' + requested);
    return route.abort();
  });
  await page.goto(url);
  await page.waitForFunction(() => window.replay !== undefined);
  return { page, problems };
}

// The game's blast rules (docs/rules.md), on a log's board: a bomb of power
// p sweeps its cell and p / 2 - 1 more cells each way along both axes, a ray
// stopping before a wall and on a block or a bonus.
const WALL = 101;
const STOPS = new Set([102, 104, 105, 106]);
function swept(cells, x, y, power) {
  const out = [[x, y]];
  for (const [dx, dy] of [[-1, 0], [1, 0], [0, -1], [0, 1]]) {
    for (let i = 1, cx = x + dx, cy = y + dy; i < Math.floor(power / 2); i++, cx += dx, cy += dy) {
      if (cells[cx][cy] === WALL) break;
      out.push([cx, cy]);
      if (STOPS.has(cells[cx][cy])) break;
    }
  }
  return out;
}

// The cells the bombs of a round record will sweep, each with the rounds left
// before the first blast that reaches it: a bomb goes off when its fuse runs
// out or when an earlier blast reaches it.
function expectedComing(record) {
  const bombs = record.bombs.map((b) => ({ ...b, left: b.fuse, cells: swept(record.cells, b.x, b.y, b.power) }));
  for (let changed = true; changed;) {
    changed = false;
    for (const from of bombs) {
      for (const to of bombs) {
        if (to.left > from.left && from.cells.some(([x, y]) => x === to.x && y === to.y)) {
          to.left = from.left;
          changed = true;
        }
      }
    }
  }
  const left = new Map();
  for (const b of bombs) {
    for (const [x, y] of b.cells) left.set(x + ',' + y, Math.min(left.get(x + ',' + y) ?? Infinity, b.left));
  }
  return [...left].map(([key, l]) => key + ':' + l).sort();
}

const comingOf = (state) => state.coming.map((c) => c.x + ',' + c.y + ':' + c.left).sort();

const shownRound = (page) => page.evaluate(() => window.replay.round);
// The shown round and the index of its selected event (-1: none).
const shownPlace = (page) => page.evaluate(() => [window.replay.round, window.replay.selectedEvent]);
const shownState = (page) => page.evaluate(() => window.replay.state());

let browser;
before(async () => {
  rmSync(workDir, { recursive: true, force: true });
  mkdirSync(workDir, { recursive: true });
  browser = await chromium.launch(launchOptions);
});
after(async () => { if (browser) await browser.close(); });

describe('a seeded bot match', () => {
  let match;
  let page;
  let problems;
  let last;
  // Rounds worth looking at: bombs on the board and a player already dead;
  // fire on the board; a death.
  let busy;
  let fiery;
  let deadly;

  before(async () => {
    match = playMatch('bots', ['--seat', 'greedy,random,greedy,random', '--seed', '3']);
    last = match.log.rounds.length - 1;
    busy = match.log.rounds.find((r) => r.bombs.length >= 2 && r.players.some((p) => !p.alive)).round;
    fiery = match.log.rounds.find((r) => r.cells.some((row) => row.includes(108))).round;
    deadly = match.log.rounds.find((r) => r.events.some((e) => e.type === 'death')).round;
    ({ page, problems } = await openPage(browser, match.url));
  });

  test('the page opens on round 0, as the log has it', async () => {
    assert.equal(await shownRound(page), 0);
    assert.deepEqual(pageView(await shownState(page)), logView(match.log.rounds[0]));
    assert.equal(await page.locator('#scrub').getAttribute('max'), String(last));
  });

  test('stepping forward with the button shows each round as the log has it', async () => {
    for (let r = 1; r <= busy; r++) {
      await page.click('#forward');
      assert.equal(await shownRound(page), r);
    }
    assert.deepEqual(pageView(await shownState(page)), logView(match.log.rounds[busy]));
    await page.click('#back');
    assert.deepEqual(pageView(await shownState(page)), logView(match.log.rounds[busy - 1]));
  });

  test('the slider shows the round it is moved to', async () => {
    for (const r of [fiery, last, 0, deadly]) {
      await page.locator('#scrub').fill(String(r));
      assert.equal(await shownRound(page), r);
      assert.deepEqual(pageView(await shownState(page)), logView(match.log.rounds[r]));
    }
  });

  test('the keyboard steps, jumps to both ends, and plays and pauses', async () => {
    await page.evaluate(() => window.replay.go(5));
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    const steps = [['ArrowRight', 6], ['ArrowRight', 7], ['ArrowLeft', 6], ['End', last], ['ArrowRight', last],
      ['Home', 0], ['ArrowLeft', 0]];
    for (const [key, round] of steps) {
      await page.keyboard.press(key);
      assert.equal(await shownRound(page), round, 'after ' + key);
    }
    await page.keyboard.press('Space');
    assert.equal(await page.evaluate(() => window.replay.playing), true);
    await page.waitForFunction(() => window.replay.round >= 2);
    await page.keyboard.press('Space');
    assert.equal(await page.evaluate(() => window.replay.playing), false);
    const paused = await shownRound(page);
    assert.deepEqual(pageView(await shownState(page)), logView(match.log.rounds[paused]));
  });

  test('playing runs to the last round and stops there', async () => {
    await page.evaluate((r) => window.replay.go(r), Math.max(0, last - 4));
    await page.selectOption('#speed', '16');
    await page.click('#play');
    await page.waitForFunction(() => !window.replay.playing);
    assert.equal(await shownRound(page), last);
    assert.match(await page.locator('#summary').innerText(), /Winner: seat \d|Draw/);
  });

  test('the canvas has walls and living players in their colours where the log has them', async () => {
    await page.evaluate((r) => window.replay.go(r), busy);
    const pixels = await page.evaluate(() => {
      const canvas = document.getElementById('board');
      const ctx = canvas.getContext('2d');
      const state = window.replay.state();
      const size = window.replay.cellPixels;
      const at = (x, y, dy, dx = 0) => {
        const { px, py } = window.replay.cellCentre(x, y);
        const pixel = ctx.getImageData(Math.floor(px + dx * size), Math.floor(py + dy * size), 1, 1);
        return Array.from(pixel.data.slice(0, 3));
      };
      // Alone on its cell, with no bomb: drawn full size in the middle.
      const alone = state.players.filter((p) => p.alive && !state.bombs.some((b) => b.x === p.x && b.y === p.y) &&
        state.players.filter((q) => q.x === p.x && q.y === p.y).length === 1);
      return {
        wall: at(0, 0, 0),
        players: alone.map((p) => ({ colour: p.colour, pixel: at(p.x, p.y, -0.25) })),
        // A bomb: its body dark, its ring (right of the body) in its owner's colour.
        bombs: state.bombs.map((b) => ({
          owner: b.owner, body: at(b.x, b.y, 0.2, -0.12), ring: at(b.x, b.y, 0.04, 0.37),
        })),
        colours: window.replay.colours,
      };
    });
    const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    assert.deepEqual(pixels.wall, rgb(pixels.colours.wall));
    assert.ok(pixels.players.length > 0);
    for (const p of pixels.players) assert.deepEqual(p.pixel, rgb(p.colour));
    assert.ok(pixels.bombs.length >= 2);
    for (const b of pixels.bombs) {
      assert.deepEqual(b.ring, rgb(pixels.colours.players[b.owner]), 'ring of a bomb of seat ' + b.owner);
      assert.deepEqual(b.body, rgb(pixels.colours.bomb));
    }
  });

  test("the coming blasts are the cells the log's bombs will sweep, with the rounds left", async () => {
    const withBombs = match.log.rounds.filter((r) => r.bombs.length > 0);
    const picked = [withBombs[0], withBombs.find((r) => r.bombs.length >= 2), withBombs[withBombs.length - 1],
      withBombs.find((r) => new Set(r.bombs.map((b) => b.fuse)).size > 1)].filter((r) => r !== undefined);
    assert.ok(picked.length >= 3);
    for (const record of picked) {
      await page.evaluate((r) => window.replay.go(r), record.round);
      assert.deepEqual(comingOf(await shownState(page)), expectedComing(record), 'round ' + record.round);
    }
  });

  test('the blasts due next round are those the game set off', async () => {
    // Where no bonus was taken and no new bomb went off in the next round,
    // what the page foresaw for it is exactly what burned: fire, and blocks.
    let checked = 0;
    for (const record of match.log.rounds.slice(0, -1)) {
      const next = match.log.rounds[record.round + 1];
      const bombAt = (e) => record.bombs.some((b) => b.x === e.x && b.y === e.y);
      if (record.bombs.every((b) => b.fuse > 1) || next.events.some((e) => e.type === 'bonus_taken') ||
          next.events.some((e) => e.type === 'explosion' && !bombAt(e))) continue;
      await page.evaluate((r) => window.replay.go(r), record.round);
      const foreseen = (await shownState(page)).coming.filter((c) => c.left === 1).map((c) => c.x + ',' + c.y).sort();
      const burnt = new Set(next.events.filter((e) => e.type === 'block_destroyed').map((e) => e.x + ',' + e.y));
      next.cells.forEach((row, x) => row.forEach((code, y) => { if (code === 108) burnt.add(x + ',' + y); }));
      assert.deepEqual(foreseen, [...burnt].sort(), 'round ' + record.round);
      if (++checked === 6) break;
    }
    assert.ok(checked >= 2);
  });

  test('a death round names the fatal bomb, its owner and its drop, and highlights its blast', async () => {
    let deaths = 0;
    for (const record of match.log.rounds.filter((r) => r.events.some((e) => e.type === 'death'))) {
      await page.evaluate((r) => window.replay.go(r), record.round);
      const state = await shownState(page);
      for (const death of record.events.filter((e) => e.type === 'death')) {
        const fatal = state.fatal.find((f) => f.player === death.player);
        assert.ok(fatal, 'the blast that killed seat ' + death.player);
        const bomb = fatal.bomb;
        assert.equal(bomb.owner, death.killer);
        assert.ok(record.events.some((e) => e.type === 'explosion' && e.x === bomb.x && e.y === bomb.y));
        assert.ok(bomb.cells.some(([x, y]) => x === death.x && y === death.y));
        const dropped = match.log.rounds[bomb.dropped].events;
        const isTheDrop = (e) => e.type === 'drop' && e.player === bomb.owner && e.x === bomb.x && e.y === bomb.y;
        assert.ok(dropped.some(isTheDrop));
        const text = await page.locator('#event-list li.death').allInnerTexts();
        assert.ok(text.some((t) => t.includes(`dropped at (${bomb.x}, ${bomb.y}) in round ${bomb.dropped}`)));
        deaths++;
      }
    }
    assert.ok(deaths > 0);
    await page.screenshot({ path: path.join(workDir, 'replay-bots-death.png'), fullPage: true });
  });

  test("a dead player keeps a marker of its seat's colour where it died", async () => {
    await page.evaluate((r) => window.replay.go(r), last);
    const marks = await page.evaluate(() => {
      const ctx = document.getElementById('board').getContext('2d');
      const state = window.replay.state();
      const size = window.replay.cellPixels;
      const alone = (p) => !state.players.some((q) => q !== p && q.x === p.x && q.y === p.y) &&
        !state.bombs.some((b) => b.x === p.x && b.y === p.y);
      return state.players.filter((p) => !p.alive && alone(p)).map((p) => {
        const { px, py } = window.replay.cellCentre(p.x, p.y);
        const pixel = ctx.getImageData(px - Math.floor(size * 0.2), py, 1, 1);
        return { colour: p.colour, pixel: Array.from(pixel.data.slice(0, 3)) };
      });
    });
    assert.ok(marks.length > 0);
    for (const m of marks) {
      // Faded over the floor, but the seat's hue.
      const [r, g, b] = m.pixel;
      const [er, eg, eb] = [1, 3, 5].map((i) => parseInt(m.colour.slice(i, i + 2), 16));
      const biggest = (a, b2, c) => (a >= b2 && a >= c ? 0 : b2 >= c ? 1 : 2);
      assert.equal(biggest(r, g, b), biggest(er, eg, eb), m.colour + ' drawn ' + m.pixel);
    }
  });

  test('the panels show each seat and the round of a death with its killer', async () => {
    await page.evaluate((r) => window.replay.go(r), deadly);
    const record = match.log.rounds[deadly];
    const death = record.events.find((e) => e.type === 'death');
    assert.equal(await page.locator('#event-list li').count(), record.events.length);
    const deathLine = page.locator('#event-list li.death').first();
    const deathText = death.suicide ? /seat \d+ died at .* by its own bomb dropped at/ :
      /was killed .* by the bomb of seat \d+ dropped at/;
    assert.match(await deathLine.innerText(), deathText);
    const card = page.locator(`.seat[data-seat="${death.player}"]`);
    const fate = death.suicide ? `suicide in round ${deadly}` : `killed by seat ${death.killer} in round ${deadly}`;
    assert.equal(await card.locator('.seat-status').innerText(), fate);
    assert.equal(await page.locator('.seat').count(), match.log.header.players);
    for (const seat of match.log.header.seats) {
      assert.equal(await page.locator(`.seat[data-seat="${seat.index}"] .seat-label`).innerText(), seat.label);
    }
  });

  test('next and previous death go through every death in order, each selected', async () => {
    const deaths = match.log.rounds.flatMap((r) => r.events.map((e, i) => ({ round: r.round, i, e })))
      .filter(({ e }) => e.type === 'death' || e.type === 'forfeit');
    assert.ok(deaths.length > 0);
    await page.evaluate(() => window.replay.go(0));
    for (const d of deaths) {
      await page.click('#next-death');
      assert.deepEqual(await shownPlace(page), [d.round, d.i]);
      assert.match(await page.locator('#event-list li.selected').innerText(), /was killed|died|forfeited/);
    }
    await page.click('#next-death');
    assert.equal(await shownRound(page), deaths[deaths.length - 1].round, 'no death after the last');
    for (const d of deaths.slice(0, -1).reverse()) {
      await page.click('#prev-death');
      assert.deepEqual(await shownPlace(page), [d.round, d.i]);
    }
  });

  test('next and previous event skip the moves, and the keys do the same', async () => {
    const notable = match.log.rounds.flatMap((r) => r.events.map((e, i) => ({ round: r.round, i, e })))
      .filter(({ e }) => e.type !== 'move').slice(0, 8);
    await page.evaluate(() => window.replay.go(0));
    for (const n of notable) {
      await page.click('#next-event');
      assert.deepEqual(await shownPlace(page), [n.round, n.i]);
    }
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('[');
    const back = notable[notable.length - 2];
    assert.deepEqual(await shownPlace(page), [back.round, back.i]);
    await page.evaluate(() => window.replay.go(0));
    await page.keyboard.press('}');
    const first = match.log.rounds.find((r) => r.events.some((e) => e.type === 'death' || e.type === 'forfeit'));
    assert.equal(await shownRound(page), first.round);
    await page.keyboard.press('b');
    assert.equal(await page.evaluate(() => window.replay.showsComingBlasts), false);
    await page.keyboard.press('b');
    assert.equal(await page.evaluate(() => window.replay.showsComingBlasts), true);
  });

  test('the slider has a mark for each death and each bonus taken, under the thumb at that round', async () => {
    const deaths = match.log.rounds.flatMap((r) => r.events.filter((e) => e.type === 'death' || e.type === 'forfeit')
      .map(() => r.round));
    const bonuses = new Set(match.log.rounds.flatMap((r) => r.events.filter((e) => e.type === 'bonus_taken')
      .map((e) => r.round + ':' + e.code)));
    assert.deepEqual(await page.locator('#marks .mark.death').evaluateAll((m) => m.map((e) => Number(e.dataset.round))),
      deaths);
    assert.equal(await page.locator('#marks .mark.bonus').count(), bonuses.size);
    const box = await page.locator('#scrub').boundingBox();
    for (const mark of await page.locator('#marks .mark.death').all()) {
      const at = await mark.boundingBox();
      await page.mouse.click(at.x + at.width / 2, box.y + box.height / 2);
      assert.equal(await shownRound(page), Number(await mark.getAttribute('data-round')));
    }
  });

  test('#round=N in the address opens that round, and the address follows the round shown', async () => {
    const target = Math.min(last, deadly + 1);
    const { page: other, problems: otherProblems } = await openPage(browser, match.url + '#round=' + target);
    assert.equal(await shownRound(other), target);
    assert.deepEqual(pageView(await shownState(other)), logView(match.log.rounds[target]));
    await other.click('#back');
    assert.equal(new URL(other.url()).hash, '#round=' + (target - 1));
    await other.evaluate(() => { window.location.hash = '#round=2'; });
    await other.waitForFunction(() => window.replay.round === 2);
    await other.evaluate(() => { window.location.hash = '#round=999999'; });
    await other.waitForFunction((l) => window.replay.round === l, last);
    assert.equal(new URL(other.url()).hash, '#round=' + last);
    assert.deepEqual(otherProblems, []);
    await other.close();
  });

  test('a screenshot of a busy round is saved', async () => {
    await page.evaluate((r) => window.replay.go(r), busy);
    const file = path.join(workDir, 'replay-bots.png');
    await page.screenshot({ path: file, fullPage: true });
    assert.ok(readFileSync(file).length > 10000);
  });

  test('the page asked nothing of the network and raised no error', () => {
    assert.deepEqual(problems, []);
  });
});

describe('a log cut in the middle of a line', () => {
  test('replays its whole rounds, says so, and raises no error at any round', async () => {
    playMatch('whole', ['--seat', 'greedy,idle', '--seed', '5']);
    const text = readFileSync(path.join(workDir, 'whole.jsonl'), 'utf8');
    const lines = text.split('\n');
    const cutAt = 6;
    assert.ok(lines.length > cutAt + 2, 'a match long enough to cut');
    const cut = path.join(workDir, 'cut.jsonl');
    writeFileSync(cut, lines.slice(0, cutAt).join('\n') + '\n' + lines[cutAt].slice(0, 40));
    execFileSync(arena, ['replay', cut], { cwd: workDir, stdio: 'pipe' });
    const { page, problems } = await openPage(browser, pathToFileURL(path.join(workDir, 'cut.html')).href);
    assert.equal(await page.locator('#scrub').getAttribute('max'), String(cutAt - 2));
    assert.match(await page.locator('#summary').innerText(), /ends in the middle of line \d+/);
    await page.click('#last');
    await page.click('#next-death');
    await page.click('#prev-event');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('a match with library seats', () => {
  test('each library seat shows the trace of its own turn in the shown round', async () => {
    const traceDir = path.join(workDir, 'traces');
    const match = playMatch('library', ['--seat', 'ai,greedy,ai', '--seed', '4', '--traces', traceDir]);
    const { page, problems } = await openPage(browser, match.url);
    await page.evaluate(() => window.replay.go(1));
    for (const seat of [0, 2]) {
      const trace = await page.locator(`.seat[data-seat="${seat}"] .trace pre`).first().innerText();
      assert.match(trace, new RegExp(`^ID=${seat}\\n`));
    }
    // Its board dump drawn as a grid of the board's size, that fits the panel.
    const dumped = await page.evaluate(() => window.replay.data.traces[0].rounds
      .findIndex((t) => t && t.includes('-----+')));
    assert.ok(dumped > 0);
    await page.evaluate((r) => window.replay.go(r), dumped);
    const grid = page.locator('.seat[data-seat="0"] .trace .dump').first();
    assert.equal(await grid.locator('span').count(), match.log.header.height * match.log.header.width);
    assert.equal(await grid.locator('span.g-wall').first().getAttribute('title'), '(0, 0) ###, danger 0');
    const fits = await page.locator('.seat[data-seat="0"] .trace-body').evaluate((e) => e.scrollWidth <= e.clientWidth);
    assert.ok(fits, 'the trace needs no sideways scroll');
    assert.match(await page.locator('.seat[data-seat="1"] .trace').innerText(), /no trace/);
    // A turn that printed the board shows its accented line as the library meant it.
    const traces = await page.evaluate(() => window.replay.data.traces[0].rounds.filter((t) => t !== null));
    const turnsPlayed = match.log.rounds.filter((r, i) => i > 0 && match.log.rounds[i - 1].players[0].alive).length;
    assert.equal(traces.length, turnsPlayed);
    const mapped = traces.find((t) => t.includes('mapping_termin'));
    if (mapped) assert.ok(mapped.includes('mapping_termin\u00e9'));
    await page.screenshot({ path: path.join(workDir, 'replay-library.png'), fullPage: true });
    // The picture of docs/replay.png: the first death, selected, its blast
    // highlighted, else the round with the most bombs.
    const deathRound = match.log.rounds.find((r) => r.events.some((e) => e.type === 'death'));
    if (deathRound) {
      await page.evaluate(() => { window.replay.go(0); window.replay.nextDeath(); });
    } else {
      const most = match.log.rounds.reduce((a, r) => (r.bombs.length > a.bombs.length ? r : a));
      await page.evaluate((r) => window.replay.go(r), most.round);
    }
    await page.setViewportSize({ width: 1200, height: 880 });
    await page.screenshot({ path: path.join(workDir, 'replay-docs.png') });
    assert.deepEqual(problems, []);
    await page.close();
  });
});
