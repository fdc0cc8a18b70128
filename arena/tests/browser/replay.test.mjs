// The replay page in headless chromium: a seeded bot match and a match with
// library seats are played by the arena, their pages opened from files, and
// what the page shows is checked against the match log.
//   ARENA=path/to/arena WORK_DIR=dir node --test replay.test.mjs
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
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

const shownRound = (page) => page.evaluate(() => window.replay.round);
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
      const at = (x, y, dy) => {
        const { px, py } = window.replay.cellCentre(x, y);
        const size = canvas.width / state.cells[0].length;
        return Array.from(ctx.getImageData(px, Math.floor(py + dy * size), 1, 1).data.slice(0, 3));
      };
      // Alone on its cell, with no bomb: drawn full size in the middle.
      const alone = state.players.filter((p) => p.alive && !state.bombs.some((b) => b.x === p.x && b.y === p.y) &&
        state.players.filter((q) => q.x === p.x && q.y === p.y).length === 1);
      return {
        wall: at(0, 0, 0),
        players: alone.map((p) => ({ colour: p.colour, pixel: at(p.x, p.y, -0.25) })),
        colours: window.replay.colours,
      };
    });
    const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    assert.deepEqual(pixels.wall, rgb(pixels.colours.wall));
    assert.ok(pixels.players.length > 0);
    for (const p of pixels.players) assert.deepEqual(p.pixel, rgb(p.colour));
  });

  test('the panels show each seat and the round of a death with its killer', async () => {
    await page.evaluate((r) => window.replay.go(r), deadly);
    const record = match.log.rounds[deadly];
    const death = record.events.find((e) => e.type === 'death');
    assert.equal(await page.locator('#event-list li').count(), record.events.length);
    const deathLine = page.locator('#event-list li.death').first();
    const deathText = death.suicide ? /seat \d+ died by its own bomb/ : /was killed .* by the bomb of seat \d+/;
    assert.match(await deathLine.innerText(), deathText);
    const card = page.locator(`.seat[data-seat="${death.player}"]`);
    const fate = death.suicide ? `suicide in round ${deadly}` : `killed by seat ${death.killer} in round ${deadly}`;
    assert.equal(await card.locator('.seat-status').innerText(), fate);
    assert.equal(await page.locator('.seat').count(), match.log.header.players);
    for (const seat of match.log.header.seats) {
      assert.equal(await page.locator(`.seat[data-seat="${seat.index}"] .seat-label`).innerText(), seat.label);
    }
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

describe('a match with library seats', () => {
  test('each library seat shows the trace of its own turn in the shown round', async () => {
    const traceDir = path.join(workDir, 'traces');
    const match = playMatch('library', ['--seat', 'ai,greedy,ai', '--seed', '4', '--traces', traceDir]);
    const { page, problems } = await openPage(browser, match.url);
    await page.evaluate(() => window.replay.go(1));
    for (const seat of [0, 2]) {
      const trace = await page.locator(`.seat[data-seat="${seat}"] .trace pre`).innerText();
      assert.match(trace, new RegExp(`^ID=${seat}\\n`));
    }
    assert.match(await page.locator('.seat[data-seat="1"] .trace').innerText(), /no trace/);
    // A turn that printed the board shows its accented line as the library meant it.
    const traces = await page.evaluate(() => window.replay.data.traces[0].rounds.filter((t) => t !== null));
    const turnsPlayed = match.log.rounds.filter((r, i) => i > 0 && match.log.rounds[i - 1].players[0].alive).length;
    assert.equal(traces.length, turnsPlayed);
    const mapped = traces.find((t) => t.includes('mapping_termin'));
    if (mapped) assert.ok(mapped.includes('mapping_termin\u00e9'));
    await page.screenshot({ path: path.join(workDir, 'replay-library.png'), fullPage: true });
    assert.deepEqual(problems, []);
    await page.close();
  });
});
