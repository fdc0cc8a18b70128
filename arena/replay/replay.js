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

  // Content codes, as the services answer them: CONTENT_CODES comes from the
  // public header, embedded before this script.
  const CODE = {
    empty: CONTENT_CODES.CASE_VIDE, wall: CONTENT_CODES.CASE_MUR, block: CONTENT_CODES.CASE_BLOC,
    bonusBomb: CONTENT_CODES.CASE_BONUS_BOMBE, bonusPower: CONTENT_CODES.CASE_BONUS_PUISSANCE,
    bonusMove: CONTENT_CODES.CASE_BONUS_DEPLACEMENT, fire: CONTENT_CODES.CASE_FEU, bomb: CONTENT_CODES.CASE_BOMBE,
    bombAndPlayer: CONTENT_CODES.CASE_BOMBE_JOUEUR,
  };
  function byBonus(bomb, power, move) {
    const table = {};
    table[CODE.bonusBomb] = bomb;
    table[CODE.bonusPower] = power;
    table[CODE.bonusMove] = move;
    return table;
  }
  const COLOURS = {
    floor: '#d9d4c7', floorAlt: '#d0cabc', wall: '#334155', wallEdge: '#475569', wallShade: '#1e293b',
    block: '#b45309', blockMortar: '#78350f', fire: '#f97316', fireCore: '#fde047',
    bomb: '#111827', bombShine: '#6b7280', fuse: '#a8a29e', spark: '#fef9c3', dead: '#6b7280',
    gutter: '#0b1220', label: '#94a3b8', danger: '250, 204, 21', fatal: '#ffffff', selected: '#38bdf8',
    bonus: byBonus('#7c3aed', '#db2777', '#0891b2'),
    players: ['#2563eb', '#dc2626', '#16a34a', '#d97706'],
  };
  const BONUS_LETTER = byBonus('B', 'P', 'M');
  // The coming blasts' shade by rounds left: 1, 2, 3, 4 or more.
  const DANGER_ALPHA = [0.62, 0.44, 0.3, 0.2];
  const BASE_MS_PER_ROUND = 400;

  const canvas = document.getElementById('board');
  const ctx = canvas.getContext('2d');
  const scrub = document.getElementById('scrub');
  const playButton = document.getElementById('play');
  const speedSelect = document.getElementById('speed');
  const roundLabel = document.getElementById('round-label');
  const comingBox = document.getElementById('coming');

  let cellSize = 40;
  let gutter = 20;
  let pixelRatio = 1;
  let current = 0;
  let shown = null;
  let timer = null;
  let selected = -1;  // index of the selected event in the shown round, -1 for none
  let showComing = true;

  function seatColour(index) {
    return COLOURS.players[index % COLOURS.players.length];
  }

  function seatLabel(index) {
    const seat = header.seats[index];
    return seat ? seat.label : '?';
  }

  function onBoard(x, y) {
    return Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < header.height && y < header.width;
  }

  // The cells a bomb of `power` at (x, y) sweeps on the board `cells`, as
  // the engine traces them: its own cell, then p / 2 - 1 more along each axis
  // direction, stopping before a wall and on a block or a bonus. Whatever
  // else a cell shows (fire, a bomb, a player) stands on open floor.
  function blastCells(cells, x, y, power) {
    if (!onBoard(x, y)) return [];
    const swept = [[x, y]];
    const reach = Math.floor(power / 2);
    [[-1, 0], [1, 0], [0, -1], [0, 1]].forEach(function (d) {
      let cx = x;
      let cy = y;
      for (let i = 1; i < reach; i++) {
        cx += d[0];
        cy += d[1];
        if (!onBoard(cx, cy)) break;
        const code = cells[cx][cy];
        if (code === CODE.wall) break;
        swept.push([cx, cy]);
        if (code === CODE.block || BONUS_LETTER[code] !== undefined) break;
      }
    });
    return swept;
  }

  function holds(list, x, y) {
    return list.some(function (c) { return c[0] === x && c[1] === y; });
  }

  // One pass over the events: the round and killer of each seat's end, the
  // round each bomb was dropped, the rounds worth jumping to, the slider's marks.
  const ends = new Array(seatCount).fill(null);
  const lastDrop = {};  // "x,y" -> round of the latest drop there
  const dropRounds = {};  // round -> [the drop round of each of its explosion events, in order]
  const eventRounds = [];  // rounds with an event other than a move
  const deathRounds = [];  // rounds with a death or a forfeit
  const marks = [];  // {round, kind: 'death' | 'bonus', colour, text}
  rounds.forEach(function (record) {
    const r = record.round;
    let notable = false;
    let deadly = false;
    record.events.forEach(function (e) {
      if (e.type !== 'move') notable = true;
      if (e.type === 'drop') {
        lastDrop[e.x + ',' + e.y] = r;
      } else if (e.type === 'explosion') {
        (dropRounds[r] = dropRounds[r] || []).push(lastDrop[e.x + ',' + e.y]);
      } else if (e.type === 'bonus_taken') {
        marks.push({ round: r, kind: 'bonus', colour: COLOURS.bonus[e.code] || COLOURS.label,
          text: 'round ' + r + ': seat ' + e.player + ' took a ' + (e.bonus || '') + ' bonus' });
      } else if (e.type === 'death' || e.type === 'forfeit') {
        deadly = true;
        marks.push({ round: r, kind: 'death', colour: seatColour(e.player),
          text: 'round ' + r + ': seat ' + e.player + (e.type === 'death' ? ' died' : ' forfeited') });
        if (ends[e.player] === null || ends[e.player] === undefined) {
          ends[e.player] = e.type === 'death' ?
            { round: r, killer: e.killer, suicide: e.suicide, forfeit: false } :
            { round: r, reason: e.reason, forfeit: true };
        }
      }
    });
    if (notable) eventRounds.push(r);
    if (deadly) deathRounds.push(r);
  });

  // The blasts of a round as they went off: each explosion event with the
  // cells it swept, traced on the board before the round's explosions (the
  // previous record's, less the bonuses taken during the round's turns).
  function roundBlasts(round) {
    const record = rounds[round];
    const explosions = record.events.filter(function (e) { return e.type === 'explosion'; });
    if (round === 0 || explosions.length === 0) return [];
    const board = rounds[round - 1].cells.map(function (row) { return row.slice(); });
    record.events.forEach(function (e) {
      if (e.type === 'bonus_taken' && onBoard(e.x, e.y)) board[e.x][e.y] = CODE.empty;
    });
    const dropped = dropRounds[round] || [];
    return explosions.map(function (e, i) {
      return { x: e.x, y: e.y, owner: e.owner, power: e.power, chained: e.chained === true,
        dropped: typeof dropped[i] === 'number' ? dropped[i] : null, cells: blastCells(board, e.x, e.y, e.power) };
    });
  }

  // The bomb that killed each player who died in a round: the first blast,
  // in the order they went off, that swept its cell (the engine's killer).
  function fatalBlasts(round) {
    const blasts = roundBlasts(round);
    const fatal = [];
    rounds[round].events.forEach(function (e) {
      if (e.type !== 'death') return;
      const blast = blasts.find(function (b) { return holds(b.cells, e.x, e.y); });
      if (blast) fatal.push({ player: e.player, x: e.x, y: e.y, bomb: blast });
    });
    return fatal;
  }

  // The coming blasts of the bombs on the shown board: the cells each will
  // sweep, traced on that board, and the rounds left before it goes off: its
  // fuse, or sooner when the blast of a bomb that goes off first reaches it.
  // Players' later moves and bombs are not foreseen.
  function comingBlasts(record) {
    const bombs = record.bombs.map(function (b) {
      const cells = blastCells(record.cells, b.x, b.y, b.power);
      return { x: b.x, y: b.y, owner: b.owner, left: Math.max(1, b.fuse), cells: cells };
    });
    for (let changed = true; changed;) {
      changed = false;
      bombs.forEach(function (from) {
        bombs.forEach(function (to) {
          if (to.left > from.left && holds(from.cells, to.x, to.y)) {
            to.left = from.left;
            changed = true;
          }
        });
      });
    }
    const byCell = {};
    bombs.forEach(function (b) {
      b.cells.forEach(function (c) {
        const key = c[0] + ',' + c[1];
        if (byCell[key] === undefined || byCell[key].left > b.left) byCell[key] = { x: c[0], y: c[1], left: b.left };
      });
    });
    return Object.keys(byCell).map(function (key) { return byCell[key]; });
  }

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
          turn_ms: p.turn_ms, colour: seatColour(p.index),
        };
      }),
      bombs: record.bombs.map(function (b) {
        return { x: b.x, y: b.y, fuse: b.fuse, power: b.power, owner: b.owner };
      }),
      events: record.events,
      coming: comingBlasts(record),
      fatal: fatalBlasts(round),
    };
  }

  // ---- drawing ---------------------------------------------------------

  // The board is drawn after a gutter on the top and left edges, where the
  // y and x coordinates are written.
  function fitBoard() {
    const room = Math.max(240, Math.min(window.innerWidth - 440, 760));
    cellSize = Math.max(14, Math.min(44, Math.floor(room / (header.width + 1))));
    gutter = Math.max(16, Math.round(cellSize * 0.6));
    pixelRatio = window.devicePixelRatio || 1;
    const w = header.width * cellSize + gutter;
    const h = header.height * cellSize + gutter;
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.width = Math.round(w * pixelRatio);
    canvas.height = Math.round(h * pixelRatio);
    // The controls and the events take the board's width, and room enough for the controls.
    document.getElementById('stage').style.width = Math.max(w, 600) + 'px';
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

  // A bomb: a dark ball with a cap and a lit fuse, the rounds left on it,
  // inside a ring of its owner's colour. In its last round the fuse is burnt
  // down to a big white spark and the count turns yellow; no halo, whose
  // colour could be taken for a seat's.
  function drawBomb(c, bomb, s) {
    const cx = bomb.y * s + s / 2;
    const cy = bomb.x * s + s / 2 + s * 0.04;
    const r = s * 0.3;
    const last = bomb.fuse <= 1;
    c.save();
    c.beginPath();
    c.arc(cx, cy, r + s * 0.07, 0, 2 * Math.PI);
    c.lineWidth = Math.max(2, s * 0.09);
    c.strokeStyle = seatColour(bomb.owner);
    c.stroke();
    // The cap and the fuse, up and to the right.
    const capX = cx + r * 0.62;
    const capY = cy - r * 0.62;
    c.fillStyle = COLOURS.bombShine;
    c.fillRect(capX - s * 0.06, capY - s * 0.06, s * 0.12, s * 0.12);
    // A bomb that went off (fuse 0, drawn where it lay) has neither fuse nor count.
    if (bomb.fuse > 0) {
      const fuseEnd = last ? 0.03 : 0.15;
      c.beginPath();
      c.moveTo(capX, capY);
      c.quadraticCurveTo(capX + s * 0.12, capY - s * 0.02, capX + s * fuseEnd, capY - s * (fuseEnd + 0.03));
      c.lineWidth = Math.max(1.5, s * 0.05);
      c.strokeStyle = COLOURS.fuse;
      c.stroke();
      drawSpark(c, capX + s * fuseEnd, capY - s * (fuseEnd + 0.03), s * (last ? 0.2 : 0.1));
    }
    c.beginPath();
    c.arc(cx, cy, r, 0, 2 * Math.PI);
    c.fillStyle = COLOURS.bomb;
    c.fill();
    c.beginPath();
    c.arc(cx - r * 0.4, cy - r * 0.4, r * 0.18, 0, 2 * Math.PI);
    c.fillStyle = COLOURS.bombShine;
    c.fill();
    if (bomb.fuse > 0) {
      drawText(c, String(bomb.fuse), cx + r * 0.08, cy + r * 0.08, s * 0.36, last ? COLOURS.fireCore : '#ffffff');
    }
    c.restore();
  }

  function drawSpark(c, x, y, size) {
    c.beginPath();
    for (let i = 0; i < 8; i++) {
      const angle = (i * Math.PI) / 4;
      const len = i % 2 === 0 ? size : size * 0.45;
      c.lineTo(x + Math.cos(angle) * len, y + Math.sin(angle) * len);
    }
    c.closePath();
    c.fillStyle = COLOURS.spark;
    c.fill();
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

  // place: {dx, dy, small}, in cells, from playerPlaces. A living player is
  // a disc of its seat's colour; a dead one, where it died, a gravestone of
  // that colour, faded, with its number.
  function drawPlayer(c, p, s, place) {
    const cx = p.y * s + s / 2 + place.dx * s;
    const cy = p.x * s + s / 2 + place.dy * s;
    const r = s * (place.small ? 0.25 : 0.36);
    c.save();
    if (p.alive) {
      c.beginPath();
      c.arc(cx, cy, r, 0, 2 * Math.PI);
    } else {
      c.globalAlpha = 0.8;
      const w = r * 1.5;
      const h = r * 1.75;
      c.beginPath();
      c.moveTo(cx - w / 2, cy + h / 2);
      c.lineTo(cx - w / 2, cy - h / 2 + w / 2);
      c.arc(cx, cy - h / 2 + w / 2, w / 2, Math.PI, 0);
      c.lineTo(cx + w / 2, cy + h / 2);
      c.closePath();
    }
    c.fillStyle = seatColour(p.index);
    c.fill();
    c.lineWidth = Math.max(1.5, s * 0.06);
    c.strokeStyle = p.alive ? '#ffffff' : '#111827';
    c.stroke();
    drawText(c, String(p.index), cx, cy + (p.alive ? 0 : r * 0.12), r * 1.15, '#ffffff');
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

  // A cell a coming blast will sweep: yellow, the stronger the sooner, with
  // the rounds left in its corner.
  function drawDanger(c, cell, s) {
    const left = cell.y * s;
    const top = cell.x * s;
    c.fillStyle = 'rgba(' + COLOURS.danger + ', ' + DANGER_ALPHA[Math.min(cell.left, DANGER_ALPHA.length) - 1] + ')';
    c.fillRect(left, top, s, s);
    if (s >= 20) {
      c.fillStyle = 'rgba(17, 24, 39, 0.75)';
      c.font = Math.round(s * 0.26) + 'px system-ui, sans-serif';
      c.textAlign = 'left';
      c.textBaseline = 'top';
      c.fillText(String(cell.left), left + 2, top + 1);
    }
  }

  // The blast that killed a player this round: its cells hatched and edged
  // in white, its bomb where it lay, drawn faint.
  function drawFatal(c, fatal, s) {
    const seen = {};
    c.save();
    fatal.forEach(function (f) {
      const b = f.bomb;
      const key = b.x + ',' + b.y;
      if (seen[key]) return;
      seen[key] = true;
      b.cells.forEach(function (cell) {
        const left = cell[1] * s;
        const top = cell[0] * s;
        c.save();
        c.beginPath();
        c.rect(left, top, s, s);
        c.clip();
        c.strokeStyle = 'rgba(255, 255, 255, 0.55)';
        c.lineWidth = Math.max(1, s * 0.05);
        c.beginPath();
        for (let d = -s; d < s; d += s / 4) {
          c.moveTo(left + d, top + s);
          c.lineTo(left + d + s, top);
        }
        c.stroke();
        c.restore();
        c.strokeStyle = COLOURS.fatal;
        c.lineWidth = Math.max(1.5, s * 0.06);
        c.setLineDash([s * 0.18, s * 0.1]);
        c.strokeRect(left + 1.5, top + 1.5, s - 3, s - 3);
        c.setLineDash([]);
      });
      c.globalAlpha = 0.6;
      drawBomb(c, { x: b.x, y: b.y, fuse: 0, owner: b.owner }, s);
      c.globalAlpha = 1;
    });
    c.restore();
  }

  // The selected event's cells (both ends of a move), ringed.
  function drawSelected(c, e, s) {
    const cells = e.type === 'move' ? [e.from, e.to] : [[e.x, e.y]];
    c.save();
    c.strokeStyle = COLOURS.selected;
    c.lineWidth = Math.max(2, s * 0.1);
    cells.forEach(function (cell) {
      if (!Array.isArray(cell) || !onBoard(cell[0], cell[1])) return;
      roundedRect(c, cell[1] * s + 1, cell[0] * s + 1, s - 2, s - 2, s * 0.2);
      c.stroke();
    });
    c.restore();
  }

  // The coordinates on the edges: y across the top, x down the left side,
  // as the events write a cell: (x, y).
  function drawLabels(c) {
    c.fillStyle = COLOURS.gutter;
    c.fillRect(0, 0, header.width * cellSize + gutter, gutter);
    c.fillRect(0, 0, gutter, header.height * cellSize + gutter);
    const size = Math.max(8, Math.min(12, cellSize * 0.4));
    c.font = Math.round(size) + 'px system-ui, sans-serif';
    c.fillStyle = COLOURS.label;
    c.textAlign = 'center';
    c.textBaseline = 'middle';
    for (let y = 0; y < header.width; y++) c.fillText(String(y), gutter + (y + 0.5) * cellSize, gutter / 2);
    for (let x = 0; x < header.height; x++) c.fillText(String(x), gutter / 2, gutter + (x + 0.5) * cellSize);
    c.font = Math.round(size * 0.8) + 'px system-ui, sans-serif';
    c.fillText('x\\y', gutter / 2, gutter / 2);
  }

  function render(model) {
    ctx.setTransform(pixelRatio, 0, 0, pixelRatio, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    drawLabels(ctx);
    ctx.translate(gutter, gutter);
    const s = cellSize;
    for (let x = 0; x < header.height; x++) {
      for (let y = 0; y < header.width; y++) drawCell(ctx, model.cells[x][y], x, y, s);
    }
    if (showComing) model.coming.forEach(function (cell) { drawDanger(ctx, cell, s); });
    drawFatal(ctx, model.fatal, s);
    model.bombs.forEach(function (b) { drawBomb(ctx, b, s); });
    const places = playerPlaces(model.players, model.bombs);
    // The dead first, so the living stay on top.
    model.players.filter(function (p) { return !p.alive; }).forEach(function (p) {
      drawPlayer(ctx, p, s, places[p.index]);
    });
    model.players.filter(function (p) { return p.alive; }).forEach(function (p) {
      drawPlayer(ctx, p, s, places[p.index]);
    });
    const e = selectedEvent();
    if (e) drawSelected(ctx, e, s);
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
  function eventItem(model, e, index) {
    const li = element('li', e.type);
    li.dataset.index = String(index);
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
      case 'death': {
        const fatal = model.fatal.find(function (f) { return f.player === e.player; });
        const bomb = fatal ? ' dropped' + at(fatal.bomb.x, fatal.bomb.y) +
          (fatal.bomb.dropped === null ? '' : ' in round ' + fatal.bomb.dropped) : '';
        if (e.suicide) parts.push(chip(e.player), ' died' + at(e.x, e.y) + ' by its own bomb' + bomb + ' (suicide)');
        else parts.push(chip(e.player), ' was killed' + at(e.x, e.y) + ' by the bomb of ', chip(e.killer), bomb);
        break;
      }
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
    model.events.forEach(function (e, i) {
      const li = eventItem(model, e, i);
      if (i === selected) li.classList.add('selected');
      li.addEventListener('click', function () { pause(); show(model.round, i); });
      list.append(li);
    });
    // Scrolled within the list only, never the page.
    const chosen = list.querySelector('li.selected');
    if (chosen && (chosen.offsetTop < list.scrollTop ||
                   chosen.offsetTop + chosen.offsetHeight > list.scrollTop + list.clientHeight)) {
      list.scrollTop = chosen.offsetTop - list.clientHeight / 2;
    }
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
      details.append(element('summary', null, 'Trace of its turn in round ' + round), traceBody(text));
      box.append(details);
    } else if (trace.note) {
      box.append(element('p', 'note', 'Trace: ' + trace.note + '.'));
    } else {
      box.append(element('p', 'note', round === 0 ? 'No turn yet.' : 'No turn this round.'));
    }
    return box;
  }
  const openTraces = new Array(seatCount).fill(true);

  // The library's board dump: a line of "-----+" fields, then per row of the
  // board a line of glyphs (" ### |") and a line of danger levels (" 0   |"),
  // the rows parted by the separator line again. Drawn as a grid of small cells.
  const SEPARATOR = /^(?:-----\+)+$/;
  const GLYPH_CLASS = {
    '###': 'wall', '[=]': 'block', '^^^': 'fire', '(*)': 'bomb', '-_-': 'player', 'O_o': 'bomb-player', '[ ]': 'bonus',
    '': 'empty',
  };

  function fieldsOf(line, width) {
    const fields = line.split('|');
    if (fields.length !== width + 1 || fields[width] !== '') return null;
    return fields.slice(0, width).map(function (f) { return f.trim(); });
  }

  // The rows of a dump starting at lines[at], and the line after it; null
  // when no whole row follows.
  function dumpAt(lines, at) {
    if (!SEPARATOR.test(lines[at])) return null;
    const width = lines[at].length / 6;
    const rows = [];
    let next = at + 1;
    while (next + 1 < lines.length) {
      const glyphs = fieldsOf(lines[next], width);
      const levels = glyphs ? fieldsOf(lines[next + 1], width) : null;
      if (!levels) break;
      rows.push({ glyphs: glyphs, levels: levels });
      next += 2;
      if (lines[next] !== lines[at]) break;
      next++;
    }
    return rows.length === 0 ? null : { rows: rows, width: width, next: next };
  }

  function dumpGrid(dump) {
    const grid = element('div', 'dump');
    grid.style.setProperty('--w', String(dump.width));
    dump.rows.forEach(function (row, x) {
      row.glyphs.forEach(function (glyph, y) {
        const level = row.levels[y];
        const cell = element('span', 'g-' + (GLYPH_CLASS[glyph] || 'other'), level === '0' ? '' : level);
        cell.title = '(' + x + ', ' + y + ') ' + (glyph || 'empty') + ', danger ' + level;
        grid.append(cell);
      });
    });
    return grid;
  }

  // A turn's trace: its text, with each board dump drawn as a grid. The text
  // as printed stays one click away.
  function traceBody(text) {
    const body = element('div', 'trace-body');
    const lines = text.split('\n');
    let chunk = [];
    const flush = function () {
      if (chunk.length > 0) body.append(element('pre', null, chunk.join('\n')));
      chunk = [];
    };
    let dumps = 0;
    for (let i = 0; i < lines.length;) {
      const dump = dumpAt(lines, i);
      if (dump) {
        flush();
        body.append(dumpGrid(dump));
        dumps++;
        i = dump.next;
      } else {
        chunk.push(lines[i]);
        i++;
      }
    }
    flush();
    if (dumps === 0) return body;
    const raw = element('details', 'raw');
    raw.append(element('summary', null, 'as printed'), element('pre', null, text));
    body.append(raw);
    return body;
  }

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
    if (typeof data.note === 'string') summary.append(element('span', 'log-note', ' Note: ' + data.note + '.'));
  }

  function showLegend() {
    const legend = document.getElementById('legend');
    const s = 22;
    const items = [
      ['wall', function (c) { drawWall(c, 0, 0, s); }],
      ['block', function (c) { drawBlock(c, 0, 0, s); }],
      ['fire', function (c) { drawFire(c, 0, 0, s); }],
      ['+1 bomb', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, CODE.bonusBomb); }],
      ['+2 power', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, CODE.bonusPower); }],
      ['+1 move', function (c) { drawFloor(c, 0, 0, s); drawBonus(c, 0, 0, s, CODE.bonusMove); }],
      ['player', function (c) {
        drawFloor(c, 0, 0, s);
        drawPlayer(c, { index: 0, x: 0, y: 0, alive: true }, s, { dx: 0, dy: 0 });
      }],
      ['bomb (rounds left, owner\'s ring)', function (c) {
        drawFloor(c, 0, 0, s);
        drawBomb(c, { x: 0, y: 0, fuse: 3, owner: 0 }, s);
      }],
      ['dead player (where it died)', function (c) {
        drawFloor(c, 0, 0, s);
        drawPlayer(c, { index: 0, x: 0, y: 0, alive: false }, s, { dx: 0, dy: 0 });
      }],
      ['coming blast (rounds left)', function (c) {
        drawFloor(c, 0, 0, s);
        drawDanger(c, { x: 0, y: 0, left: 1 }, s);
      }],
      ['fatal blast', function (c) {
        drawFloor(c, 0, 0, s);
        drawFatal(c, [{ bomb: { x: 0, y: 0, owner: 0, cells: [[0, 0]] } }], s);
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

  // eventIndex: the event of the round to select, if any.
  function show(round, eventIndex) {
    current = Math.max(0, Math.min(lastRound, Number.isInteger(round) ? round : 0));
    selected = Number.isInteger(eventIndex) && eventIndex >= 0 && eventIndex < rounds[current].events.length ?
      eventIndex : -1;
    shown = modelFor(current);
    render(shown);
    showEvents(shown);
    showSeats(shown);
    scrub.value = String(current);
    roundLabel.textContent = 'Round ' + current + ' / ' + lastRound;
    followInAddress();
  }

  function selectedEvent() {
    return selected >= 0 ? rounds[current].events[selected] : null;
  }

  // The address says the round shown (#round=N), so it can be shared or
  // reloaded; replaced, not pushed, so Back leaves the page.
  function roundInAddress() {
    const found = /(?:^#|&)round=(\d+)(?:&|$)/.exec(window.location.hash);
    return found ? Number(found[1]) : null;
  }

  function followInAddress() {
    if (roundInAddress() === current) return;
    const hash = '#round=' + current;
    try {
      history.replaceState(history.state, '', hash);
    } catch (error) {
      window.location.replace(hash);
    }
  }

  // Jumps through the events that are not moves, or through the deaths and
  // forfeits: the next one after the shown round's selected event, or the
  // one before it. With none selected the cursor stands before the round's
  // first event.
  function isDeath(e) {
    return e.type === 'death' || e.type === 'forfeit';
  }

  function jump(roundList, wanted, forward) {
    const events = rounds[current].events;
    if (forward) {
      for (let i = selected + 1; i < events.length; i++) {
        if (wanted(events[i])) return show(current, i);
      }
      const next = roundList.find(function (r) { return r > current; });
      if (next === undefined) return;
      return show(next, rounds[next].events.findIndex(wanted));
    }
    const from = Math.max(selected, 0);
    for (let i = from - 1; i >= 0; i--) {
      if (wanted(events[i])) return show(current, i);
    }
    let before;
    for (let k = roundList.length - 1; k >= 0; k--) {
      if (roundList[k] < current) { before = roundList[k]; break; }
    }
    if (before === undefined) return;
    const list = rounds[before].events;
    for (let i = list.length - 1; i >= 0; i--) {
      if (wanted(list[i])) return show(before, i);
    }
  }

  function stepEvent(forward) {
    pause();
    jump(eventRounds, function (e) { return e.type !== 'move'; }, forward);
  }

  function stepDeath(forward) {
    pause();
    jump(deathRounds, isDeath, forward);
  }

  function toggleComing(on) {
    showComing = on;
    comingBox.checked = on;
    render(shown);
  }

  // The slider's marks: a tick above it in the seat's colour for a death,
  // one below it in the bonus's colour for a bonus taken. The thumb's middle
  // runs from half its width to the other end less half its width.
  function showMarks() {
    const box = document.getElementById('marks');
    box.replaceChildren();
    const seen = {};
    marks.forEach(function (m) {
      const key = m.kind + m.round + m.colour;
      if (seen[key]) return;
      seen[key] = true;
      const tick = element('span', 'mark ' + m.kind);
      tick.dataset.round = String(m.round);
      tick.title = m.text;
      tick.style.left = (lastRound === 0 ? 0 : (100 * m.round) / lastRound) + '%';
      tick.style.setProperty('--c', m.colour);
      box.append(tick);
    });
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
  document.getElementById('prev-event').addEventListener('click', function () { stepEvent(false); });
  document.getElementById('next-event').addEventListener('click', function () { stepEvent(true); });
  document.getElementById('prev-death').addEventListener('click', function () { stepDeath(false); });
  document.getElementById('next-death').addEventListener('click', function () { stepDeath(true); });
  comingBox.addEventListener('change', function () { toggleComing(comingBox.checked); });
  scrub.addEventListener('input', function () { pause(); show(Number(scrub.value)); });
  window.addEventListener('hashchange', function () {
    const wanted = roundInAddress();
    if (wanted !== null && wanted !== current) { pause(); show(wanted); }
  });
  speedSelect.addEventListener('change', function () { if (playing()) schedule(); });

  document.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    // The slider and the list handle their own arrows.
    const own = e.target === scrub || e.target === speedSelect;
    switch (e.key) {
      case ' ':
        // A focused button, trace heading or box acts on its own.
        if (e.target instanceof HTMLButtonElement || e.target.tagName === 'SUMMARY') return;
        if (e.target.type === 'checkbox') return;
        if (playing()) pause(); else play();
        break;
      case 'ArrowLeft': if (own) return; step(-1); break;
      case 'ArrowRight': if (own) return; step(1); break;
      case 'Home': if (own) return; pause(); show(0); break;
      case 'End': if (own) return; pause(); show(lastRound); break;
      case '[': stepEvent(false); break;
      case ']': stepEvent(true); break;
      case '{': stepDeath(false); break;
      case '}': stepDeath(true); break;
      case 'd': stepDeath(true); break;
      case 'D': stepDeath(false); break;
      case 'b': case 'B': toggleComing(!showComing); break;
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
  showMarks();
  show(roundInAddress() || 0);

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
      return { px: Math.floor((gutter + (y + 0.5) * cellSize) * pixelRatio),
        py: Math.floor((gutter + (x + 0.5) * cellSize) * pixelRatio) };
    },
    get cellPixels() { return cellSize * pixelRatio; },
    get selectedEvent() { return selected; },
    get showsComingBlasts() { return showComing; },
    nextEvent: function () { stepEvent(true); },
    previousEvent: function () { stepEvent(false); },
    nextDeath: function () { stepDeath(true); },
    previousDeath: function () { stepDeath(false); },
    blastCells: blastCells,
    state: function () { return JSON.parse(JSON.stringify(shown)); },
  };
})();
