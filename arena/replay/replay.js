// The replay page: draws a match log's rounds on a canvas and lets the
// viewer play, pause, step and scrub them. Plain script, no library: the page
// must open from a file with no network. The data is the JSON block that the
// arena embeds: {header, rounds, final, traces}.
(function () {
  'use strict';

  const data = JSON.parse(document.getElementById('replay-data').textContent);
  const header = data.header;
  const rounds = data.rounds;
  const lastRound = rounds.length - 1;
  const seatCount = header.players;

  // Content codes, as the services answer them (docs/rules.md).
  const CODE = {
    empty: 100, wall: 101, block: 102, bonusBomb: 104, bonusPower: 105, bonusMove: 106,
    fire: 108, bomb: 109, bombAndPlayer: 110,
  };
  const COLOURS = {
    floor: '#d9d4c7', floorAlt: '#d0cabc', wall: '#334155', wallEdge: '#475569', wallShade: '#1e293b',
    block: '#b45309', blockMortar: '#78350f', fire: '#f97316', fireCore: '#fde047',
    bomb: '#111827', dead: '#6b7280',
    bonus: { 104: '#7c3aed', 105: '#db2777', 106: '#0891b2' },
    players: ['#2563eb', '#dc2626', '#16a34a', '#d97706'],
  };
  const BONUS_LETTER = { 104: 'B', 105: 'P', 106: 'M' };
  const BONUS_NAME = { 104: 'bomb', 105: 'power', 106: 'move' };
  const BASE_MS_PER_ROUND = 400;

  const canvas = document.getElementById('board');
  const ctx = canvas.getContext('2d');
  const scrub = document.getElementById('scrub');
  const playButton = document.getElementById('play');
  const speedSelect = document.getElementById('speed');
  const roundLabel = document.getElementById('round-label');

  let cellSize = 40;
  let pixelRatio = 1;
  let current = 0;
  let shown = null;
  let timer = null;

  function seatColour(index) {
    return COLOURS.players[index % COLOURS.players.length];
  }

  function seatLabel(index) {
    const seat = header.seats[index];
    return seat ? seat.label : '?';
  }

  // The round and killer of each seat's end, from the death and forfeit events.
  const ends = new Array(seatCount).fill(null);
  rounds.forEach(function (record) {
    record.events.forEach(function (e) {
      if (e.type === 'death' && ends[e.player] === null) {
        ends[e.player] = { round: record.round, killer: e.killer, suicide: e.suicide, forfeit: false };
      } else if (e.type === 'forfeit' && ends[e.player] === null) {
        ends[e.player] = { round: record.round, reason: e.reason, forfeit: true };
      }
    });
  });

  // What is drawn for a round: the log's record, with each player's colour.
  function modelFor(round) {
    const record = rounds[round];
    return {
      round: round,
      cells: record.cells.map(function (row) { return row.slice(); }),
      players: record.players.map(function (p) {
        return {
          index: p.index, x: p.x, y: p.y, alive: p.alive, power: p.power, bombs_left: p.bombs_left,
          bomb_capacity: p.bomb_capacity, moves_per_turn: p.moves_per_turn, moves_used: p.moves_used,
          turn_ms: p.turn_ms, colour: p.alive ? seatColour(p.index) : COLOURS.dead,
        };
      }),
      bombs: record.bombs.map(function (b) {
        return { x: b.x, y: b.y, fuse: b.fuse, power: b.power, owner: b.owner };
      }),
      events: record.events,
    };
  }

  // ---- drawing ---------------------------------------------------------

  function fitBoard() {
    const room = Math.max(240, Math.min(window.innerWidth - 440, 760));
    cellSize = Math.max(14, Math.min(44, Math.floor(room / header.width)));
    pixelRatio = window.devicePixelRatio || 1;
    canvas.style.width = header.width * cellSize + 'px';
    canvas.style.height = header.height * cellSize + 'px';
    canvas.width = Math.round(header.width * cellSize * pixelRatio);
    canvas.height = Math.round(header.height * cellSize * pixelRatio);
    // The controls and the events take the board's width, and room enough for the controls.
    document.getElementById('stage').style.width = Math.max(header.width * cellSize, 600) + 'px';
  }

  function roundedRect(c, left, top, w, h, r) {
    c.beginPath();
    c.moveTo(left + r, top);
    c.arcTo(left + w, top, left + w, top + h, r);
    c.arcTo(left + w, top + h, left, top + h, r);
    c.arcTo(left, top + h, left, top, r);
    c.arcTo(left, top, left + w, top, r);
    c.closePath();
  }

  function drawFloor(c, left, top, s, alt) {
    c.fillStyle = alt ? COLOURS.floorAlt : COLOURS.floor;
    c.fillRect(left, top, s, s);
  }

  function drawWall(c, left, top, s) {
    c.fillStyle = COLOURS.wallShade;
    c.fillRect(left, top, s, s);
    c.fillStyle = COLOURS.wallEdge;
    c.fillRect(left, top, s - 2, s - 2);
    c.fillStyle = COLOURS.wall;
    c.fillRect(left + 2, top + 2, s - 4, s - 4);
  }

  function drawBlock(c, left, top, s) {
    c.fillStyle = COLOURS.blockMortar;
    c.fillRect(left, top, s, s);
    c.fillStyle = COLOURS.block;
    const row = s / 3;
    for (let i = 0; i < 3; i++) {
      const shift = i % 2 === 0 ? 0 : s / 4;
      for (let x = -s / 2; x < s; x += s / 2) {
        const from = Math.max(left, left + x + shift + 1);
        const to = Math.min(left + s, left + x + shift + s / 2 - 1);
        if (to > from) c.fillRect(from, top + i * row + 1, to - from, row - 2);
      }
    }
  }

  function drawFire(c, left, top, s) {
    const g = c.createRadialGradient(left + s / 2, top + s / 2, s * 0.05, left + s / 2, top + s / 2, s * 0.7);
    g.addColorStop(0, COLOURS.fireCore);
    g.addColorStop(0.55, COLOURS.fire);
    g.addColorStop(1, '#b91c1c');
    c.fillStyle = g;
    c.fillRect(left, top, s, s);
  }

  function drawBonus(c, left, top, s, code) {
    const inset = s * 0.16;
    roundedRect(c, left + inset, top + inset, s - 2 * inset, s - 2 * inset, s * 0.14);
    c.fillStyle = COLOURS.bonus[code];
    c.fill();
    c.lineWidth = Math.max(1, s * 0.05);
    c.strokeStyle = '#ffffff';
    c.stroke();
    drawText(c, BONUS_LETTER[code], left + s / 2, top + s / 2, s * 0.42, '#ffffff');
  }

  function drawText(c, text, cx, cy, size, colour) {
    c.fillStyle = colour;
    c.font = 'bold ' + Math.round(size) + 'px system-ui, sans-serif';
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    c.fillText(text, cx, cy + size * 0.05);
  }

  function drawBomb(c, bomb, s) {
    const cx = bomb.y * s + s / 2;
    const cy = bomb.x * s + s / 2;
    const r = s * 0.36;
    if (bomb.fuse <= 1) {
      c.beginPath();
      c.arc(cx, cy, r + s * 0.1, 0, 2 * Math.PI);
      c.fillStyle = 'rgba(239, 68, 68, 0.45)';
      c.fill();
    }
    c.beginPath();
    c.arc(cx, cy, r, 0, 2 * Math.PI);
    c.fillStyle = COLOURS.bomb;
    c.fill();
    c.lineWidth = Math.max(2, s * 0.08);
    c.strokeStyle = seatColour(bomb.owner);
    c.stroke();
    drawText(c, String(bomb.fuse), cx, cy, s * 0.42, bomb.fuse <= 1 ? '#fca5a5' : '#ffffff');
  }

  // Players sharing a cell are drawn side by side, and beside a bomb's
  // middle when they stand on one, so that its fuse stays readable.
  function playerPlaces(players, bombs) {
    const onBomb = {};
    bombs.forEach(function (b) { onBomb[b.x + ',' + b.y] = true; });
    const byCell = {};
    players.forEach(function (p) {
      const key = p.x + ',' + p.y;
      (byCell[key] = byCell[key] || []).push(p.index);
    });
    const places = {};
    Object.keys(byCell).forEach(function (key) {
      const group = byCell[key];
      const small = group.length > 1 || onBomb[key] === true;
      group.forEach(function (index, i) {
        const dx = group.length === 1 ? 0 : (i - (group.length - 1) / 2) * 0.28;
        places[index] = { dx: onBomb[key] ? dx - 0.2 : dx, dy: onBomb[key] ? -0.22 : 0, small: small };
      });
    });
    return places;
  }

  // place: {dx, dy, small}, in cells, from playerPlaces.
  function drawPlayer(c, p, s, place) {
    const cx = p.y * s + s / 2 + place.dx * s;
    const cy = p.x * s + s / 2 + place.dy * s;
    const r = s * (place.small ? 0.25 : 0.36);
    c.save();
    if (!p.alive) c.globalAlpha = 0.75;
    c.beginPath();
    c.arc(cx, cy, r, 0, 2 * Math.PI);
    c.fillStyle = p.colour;
    c.fill();
    c.lineWidth = Math.max(1.5, s * 0.06);
    c.strokeStyle = '#ffffff';
    c.stroke();
    if (p.alive) {
      drawText(c, String(p.index), cx, cy, r * 1.15, '#ffffff');
    } else {
      c.strokeStyle = '#111827';
      c.lineWidth = Math.max(1.5, s * 0.07);
      const d = r * 0.5;
      c.beginPath();
      c.moveTo(cx - d, cy - d); c.lineTo(cx + d, cy + d);
      c.moveTo(cx + d, cy - d); c.lineTo(cx - d, cy + d);
      c.stroke();
    }
    c.restore();
  }

  function drawCell(c, code, x, y, s) {
    const left = y * s;
    const top = x * s;
    if (code === CODE.wall) return drawWall(c, left, top, s);
    drawFloor(c, left, top, s, (x + y) % 2 === 1);
    if (code === CODE.block) drawBlock(c, left, top, s);
    else if (code === CODE.fire) drawFire(c, left, top, s);
    else if (BONUS_LETTER[code]) drawBonus(c, left, top, s, code);
    // Bombs and players come from their own lists, drawn on top.
  }

  function render(model) {
    ctx.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    const s = cellSize;
    for (let x = 0; x < header.height; x++) {
      for (let y = 0; y < header.width; y++) drawCell(ctx, model.cells[x][y], x, y, s);
    }
    model.bombs.forEach(function (b) { drawBomb(ctx, b, s); });
    const places = playerPlaces(model.players, model.bombs);
    // The dead first, so the living stay on top.
    model.players.filter(function (p) { return !p.alive; }).forEach(function (p) {
      drawPlayer(ctx, p, s, places[p.index]);
    });
    model.players.filter(function (p) { return p.alive; }).forEach(function (p) {
      drawPlayer(ctx, p, s, places[p.index]);
    });
  }

  // ---- panels ----------------------------------------------------------

  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function chip(index) {
    const e = element('span', 'chip', 'seat ' + index);
    e.style.setProperty('--c', seatColour(index));
    e.title = seatLabel(index);
    return e;
  }

  function at(x, y) {
    return ' at (' + x + ', ' + y + ')';
  }

  // An event as a list item: text and seat chips, never HTML from the data.
  function eventItem(e) {
    const li = element('li', e.type);
    const parts = [];
    switch (e.type) {
      case 'move':
        parts.push(chip(e.player), ' walked ' + e.steps + (e.steps === 1 ? ' step' : ' steps') +
          ' from (' + e.from[0] + ', ' + e.from[1] + ') to (' + e.to[0] + ', ' + e.to[1] + ')');
        break;
      case 'drop':
        parts.push(chip(e.player), ' dropped a bomb' + at(e.x, e.y) + ', power ' + e.power);
        break;
      case 'bonus_taken':
        parts.push(chip(e.player), ' took a ' + (e.bonus || 'bonus') + ' bonus' + at(e.x, e.y));
        break;
      case 'explosion':
        parts.push('the bomb of ', chip(e.owner), at(e.x, e.y) + ' went off' +
          (e.chained ? ', set off by another blast' : '') + ' (power ' + e.power + ')');
        break;
      case 'block_destroyed':
        parts.push('the bomb of ', chip(e.by), ' destroyed the block' + at(e.x, e.y) +
          (e.revealed ? ', revealing a ' + e.revealed + ' bonus' : ''));
        break;
      case 'bonus_destroyed':
        parts.push('the bomb of ', chip(e.by), ' destroyed a ' + (e.bonus || '') + ' bonus' + at(e.x, e.y));
        break;
      case 'death':
        if (e.suicide) parts.push(chip(e.player), ' died by its own bomb' + at(e.x, e.y) + ' (suicide)');
        else parts.push(chip(e.player), ' was killed' + at(e.x, e.y) + ' by the bomb of ', chip(e.killer));
        break;
      case 'forfeit':
        parts.push(chip(e.player), ' forfeited' + at(e.x, e.y) + (e.reason ? ': ' + e.reason : ''));
        break;
      default:
        parts.push(JSON.stringify(e));
    }
    parts.forEach(function (p) { li.append(p); });
    return li;
  }

  function showEvents(model) {
    const list = document.getElementById('event-list');
    list.replaceChildren();
    document.getElementById('events-title').textContent =
      model.round === 0 ? 'The board before the first turn' : 'Events of round ' + model.round;
    if (model.events.length === 0) {
      list.append(element('li', 'none', model.round === 0 ? 'No turn played yet.' : 'Nothing happened.'));
    }
    model.events.forEach(function (e) { list.append(eventItem(e)); });
  }

  function statusText(p, round) {
    if (p.alive) return 'alive';
    const end = ends[p.index];
    if (!end || end.round > round) return 'dead';
    if (end.forfeit) return 'forfeited in round ' + end.round;
    if (end.suicide) return 'suicide in round ' + end.round;
    return 'killed by seat ' + end.killer + ' in round ' + end.round;
  }

  function stat(name, value) {
    const box = element('div', 'stat');
    box.append(element('dt', null, name), element('dd', null, value));
    return box;
  }

  function traceFor(index, round) {
    const trace = data.traces ? data.traces[index] : null;
    const box = element('div', 'trace');
    if (!trace) {
      if (header.seats[index] && header.seats[index].kind !== 'library') {
        box.append(element('p', 'note', 'A built-in bot: it writes no trace.'));
      }
      return box;
    }
    const text = trace.rounds[round];
    if (typeof text === 'string') {
      const details = element('details');
      details.open = openTraces[index] !== false;
      details.addEventListener('toggle', function () { openTraces[index] = details.open; });
      details.append(element('summary', null, 'Trace of its turn in round ' + round), element('pre', null, text));
      box.append(details);
    } else if (trace.note) {
      box.append(element('p', 'note', 'Trace: ' + trace.note + '.'));
    } else {
      box.append(element('p', 'note', round === 0 ? 'No turn yet.' : 'No turn this round.'));
    }
    return box;
  }
  const openTraces = new Array(seatCount).fill(true);

  function showSeats(model) {
    const aside = document.getElementById('seats');
    aside.replaceChildren();
    model.players.forEach(function (p) {
      const card = element('section', 'seat' + (p.alive ? '' : ' dead'));
      card.dataset.seat = String(p.index);
      card.style.setProperty('--c', seatColour(p.index));
      const head = element('div', 'seat-head');
      head.append(element('span', 'seat-name', 'Seat ' + p.index), element('span', 'seat-label', seatLabel(p.index)),
        element('span', 'seat-status ' + (p.alive ? 'alive' : 'dead'), statusText(p, model.round)));
      const stats = element('dl', 'seat-stats');
      stats.append(
        stat('power', String(p.power)),
        stat('bombs', p.bombs_left + ' / ' + p.bomb_capacity),
        stat('moves', p.moves_used + ' / ' + p.moves_per_turn),
        stat('turn time', typeof p.turn_ms === 'number' ? p.turn_ms.toFixed(3) + ' ms' : '\u2013'),
        stat('position', '(' + p.x + ', ' + p.y + ')'));
      card.append(head, stats, traceFor(p.index, model.round));
      aside.append(card);
    });
  }

  function showSummary() {
    const summary = document.getElementById('summary');
    summary.replaceChildren();
    const played = data.final ? data.final.rounds : lastRound;
    summary.append(header.height + ' \u00d7 ' + header.width + ' board, seed ' + header.seed + ', ' +
      seatCount + (seatCount === 1 ? ' player, ' : ' players, ') + played + ' rounds played' +
      (played > lastRound ? ' (the page holds rounds 0 to ' + lastRound + ')' : '') + '. ');
    const result = element('span', 'result');
    if (!data.final) {
      result.textContent = 'The log ends without a result.';
    } else if (data.final.winner === null || data.final.winner === undefined) {
      result.textContent = 'Draw.';
    } else {
      result.append('Winner: ', chip(data.final.winner), ' ' + seatLabel(data.final.winner));
    }
    summary.append(result);
  }

  function showLegend() {
    const legend = document.getElementById('legend');
    const s = 18;
    const items = [
      ['wall', function (c) { drawWall(c, 0, 0, s); }],
      ['block', function (c) { drawBlock(c, 0, 0, s); }],
      ['fire', function (c) { drawFire(c, 0, 0, s); }],
      ['+1 bomb', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, 104); }],
      ['+2 power', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, 105); }],
      ['+1 move', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, 106); }],
      ['bomb (rounds left)', function (c) {
        drawFloor(c, 0, 0, s);
        drawBomb(c, { x: 0, y: 0, fuse: 3, owner: 0 }, s);
      }],
      ['dead player', function (c) {
        drawFloor(c, 0, 0, s);
        drawPlayer(c, { index: 0, x: 0, y: 0, alive: false, colour: COLOURS.dead }, s, { dx: 0, dy: 0 });
      }],
    ];
    items.forEach(function (item) {
      const small = document.createElement('canvas');
      small.width = s * pixelRatio;
      small.height = s * pixelRatio;
      small.style.width = s + 'px';
      small.style.height = s + 'px';
      const c = small.getContext('2d');
      c.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
      item[1](c);
      const span = element('span');
      span.append(small, item[0]);
      legend.append(span);
    });
  }

  // ---- navigation ------------------------------------------------------

  function show(round) {
    current = Math.max(0, Math.min(lastRound, round));
    shown = modelFor(current);
    render(shown);
    showEvents(shown);
    showSeats(shown);
    scrub.value = String(current);
    roundLabel.textContent = 'Round ' + current + ' / ' + lastRound;
  }

  function msPerRound() {
    return BASE_MS_PER_ROUND / Number(speedSelect.value);
  }

  function schedule() {
    clearTimeout(timer);
    timer = setTimeout(function () {
      if (current >= lastRound) return pause();
      show(current + 1);
      if (current >= lastRound) pause(); else schedule();
    }, msPerRound());
  }

  function play() {
    if (current >= lastRound) show(0);
    playButton.classList.add('playing');
    playButton.textContent = '\u275a\u275a Pause';
    playButton.setAttribute('aria-label', 'Pause');
    timer = -1;
    schedule();
  }

  function pause() {
    clearTimeout(timer);
    timer = null;
    playButton.classList.remove('playing');
    playButton.textContent = '\u25b6 Play';
    playButton.setAttribute('aria-label', 'Play');
  }

  function playing() {
    return timer !== null;
  }

  function step(delta) {
    pause();
    show(current + delta);
  }

  function changeSpeed(delta) {
    const next = speedSelect.selectedIndex + delta;
    if (next >= 0 && next < speedSelect.options.length) speedSelect.selectedIndex = next;
    if (playing()) schedule();
  }

  // A click does not keep the focus on a button, so Space stays play/pause.
  document.querySelectorAll('#controls button').forEach(function (b) {
    b.addEventListener('mousedown', function (e) { e.preventDefault(); });
  });
  playButton.addEventListener('click', function () { if (playing()) pause(); else play(); });
  document.getElementById('back').addEventListener('click', function () { step(-1); });
  document.getElementById('forward').addEventListener('click', function () { step(1); });
  document.getElementById('first').addEventListener('click', function () { pause(); show(0); });
  document.getElementById('last').addEventListener('click', function () { pause(); show(lastRound); });
  scrub.addEventListener('input', function () { pause(); show(Number(scrub.value)); });
  speedSelect.addEventListener('change', function () { if (playing()) schedule(); });

  document.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    // The slider and the list handle their own arrows.
    const own = e.target === scrub || e.target === speedSelect;
    switch (e.key) {
      case ' ':
        // A focused button or trace heading acts on its own.
        if (e.target instanceof HTMLButtonElement || e.target.tagName === 'SUMMARY') return;
        if (playing()) pause(); else play();
        break;
      case 'ArrowLeft': if (own) return; step(-1); break;
      case 'ArrowRight': if (own) return; step(1); break;
      case 'Home': if (own) return; pause(); show(0); break;
      case 'End': if (own) return; pause(); show(lastRound); break;
      case '+': case '=': changeSpeed(1); break;
      case '-': case '_': changeSpeed(-1); break;
      default: return;
    }
    e.preventDefault();
  });

  window.addEventListener('resize', function () { fitBoard(); render(shown); });

  scrub.max = String(lastRound);
  fitBoard();
  showSummary();
  showLegend();
  show(0);

  // For tests and the curious: the shown round and what is drawn for it.
  window.replay = {
    data: data,
    get round() { return current; },
    get playing() { return playing(); },
    go: function (round) { pause(); show(round); },
    play: play,
    pause: pause,
    colours: COLOURS,
    // The canvas pixel at the middle of a cell, in the canvas's own pixels.
    cellCentre: function (x, y) {
      return { px: Math.floor((y + 0.5) * cellSize * pixelRatio), py: Math.floor((x + 0.5) * cellSize * pixelRatio) };
    },
    state: function () { return JSON.parse(JSON.stringify(shown)); },
  };
})();
