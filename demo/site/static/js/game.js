// Morvane: defend the Eternal Crystal.
//
// Creatures walk in from the edges of the screen towards the crystal in the
// centre. Hold the left mouse button to cast arcane bolts at the cursor; the
// guardian spirits circling the crystal shoot on their own. Space casts a
// frost nova, 2 heals the crystal, 3 strengthens every spell, 4 calls one
// more spirit. The crystal falls when its life reaches zero.
(function () {
  "use strict";

  // The game belongs in the whole window; when it was opened inside a frame
  // (the quick-enter link of the login page's notice box), move it up.
  if (window.top !== window.self) {
    try {
      window.top.location.href = location.href;
      return;
    } catch (e) { /* a foreign parent: stay in the frame */ }
  }

  var TITLE = "Morvane - 永恒之战";
  if (!document.title) document.title = TITLE;

  var body = document.body;
  var loggedIn = body.getAttribute("data-logged-in") === "1";

  // ------------------------------------------------------------------ setup
  var canvas = document.getElementById("stage");
  var ctx = canvas.getContext("2d");
  var W = 0, H = 0, dpr = 1;
  var center = { x: 0, y: 0 };
  var TOP_BAR = 52, BOTTOM_BAR = 76;

  function resize() {
    dpr = Math.min(window.devicePixelRatio || 1, 2);
    W = Math.max(320, window.innerWidth);
    H = Math.max(240, window.innerHeight);
    canvas.width = Math.round(W * dpr);
    canvas.height = Math.round(H * dpr);
    center.x = W / 2;
    center.y = TOP_BAR + (H - TOP_BAR - BOTTOM_BAR) / 2 + 10;
    backdrop = null;
    sprites = {};
  }

  // ------------------------------------------------------------------ art
  var IMAGE_FILES = {
    ground: "/static/img/ground.png",
    glow: "/static/img/glow.png",
    crystal: "/static/img/crystal.svg",
    imp: "/static/img/imp.svg",
    skeleton: "/static/img/skeleton.svg",
    troll: "/static/img/troll.svg",
    boss: "/static/img/boss.svg",
    spirit: "/static/img/spirit.svg"
  };
  var images = {};
  Object.keys(IMAGE_FILES).forEach(function (name) {
    var img = new Image();
    img.onload = function () { img.ready = true; sprites = {}; backdrop = null; };
    img.src = IMAGE_FILES[name];
    images[name] = img;
  });

  // Images are drawn once into canvases at their screen size; drawing the
  // vector art anew every frame would be slow.
  var sprites = {};
  function sprite(name, w, h) {
    var key = name + ":" + w + "x" + h;
    if (sprites[key]) return sprites[key];
    var img = images[name];
    if (!img || !img.ready) return null;
    var c = document.createElement("canvas");
    c.width = Math.ceil(w * dpr);
    c.height = Math.ceil(h * dpr);
    c.getContext("2d").drawImage(img, 0, 0, c.width, c.height);
    sprites[key] = c;
    return c;
  }

  var tints = {};
  function tintedGlow(color) {
    if (tints[color]) return tints[color];
    var img = images.glow;
    if (!img || !img.ready) return null;
    var c = document.createElement("canvas");
    c.width = c.height = 64;
    var g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    g.globalCompositeOperation = "source-in";
    g.fillStyle = color;
    g.fillRect(0, 0, 64, 64);
    tints[color] = c;
    return c;
  }

  // The floor, its light and the shade under the bars change only with the
  // window size, so they are drawn once into a canvas of their own.
  var backdrop = null;
  function background() {
    if (backdrop) return backdrop;
    if (!images.ground.ready) return null;
    var c = document.createElement("canvas");
    c.width = canvas.width;
    c.height = canvas.height;
    var g = c.getContext("2d");
    g.setTransform(dpr, 0, 0, dpr, 0, 0);
    g.fillStyle = g.createPattern(images.ground, "repeat");
    g.fillRect(0, 0, W, H);
    g.fillStyle = "rgba(4, 4, 10, 0.38)";
    g.fillRect(0, 0, W, H);
    var light = g.createRadialGradient(center.x, center.y, 30, center.x, center.y, Math.max(W, H) * 0.7);
    light.addColorStop(0, "rgba(70, 130, 230, 0.30)");
    light.addColorStop(0.3, "rgba(20, 30, 70, 0.12)");
    light.addColorStop(0.6, "rgba(4, 4, 12, 0.55)");
    light.addColorStop(1, "rgba(2, 2, 6, 0.92)");
    g.fillStyle = light;
    g.fillRect(0, 0, W, H);
    var top = g.createLinearGradient(0, 0, 0, TOP_BAR + 8);
    top.addColorStop(0, "rgba(10, 7, 5, 0.92)");
    top.addColorStop(0.7, "rgba(10, 7, 5, 0.55)");
    top.addColorStop(1, "rgba(10, 7, 5, 0)");
    g.fillStyle = top;
    g.fillRect(0, 0, W, TOP_BAR + 8);
    g.fillStyle = "rgba(217, 179, 108, 0.18)";
    g.fillRect(0, TOP_BAR, W, 1);
    var bottom = g.createLinearGradient(0, H - BOTTOM_BAR, 0, H);
    bottom.addColorStop(0, "rgba(10, 7, 5, 0)");
    bottom.addColorStop(1, "rgba(10, 7, 5, 0.75)");
    g.fillStyle = bottom;
    g.fillRect(0, H - BOTTOM_BAR, W, BOTTOM_BAR);
    backdrop = c;
    return c;
  }

  // ------------------------------------------------------------------ rules
  var KINDS = {
    imp:      { hp: 18,  speed: 74, r: 17, size: 46, dmg: 6,  gold: 4,  score: 10 },
    skeleton: { hp: 42,  speed: 46, r: 21, size: 56, dmg: 10, gold: 6,  score: 20 },
    troll:    { hp: 130, speed: 27, r: 29, size: 76, dmg: 22, gold: 14, score: 50 },
    boss:     { hp: 760, speed: 19, r: 42, size: 112, dmg: 50, gold: 90, score: 400 }
  };
  var CRYSTAL_MAX = 100;
  var NOVA_COOLDOWN = 8, NOVA_RADIUS = 210;
  var HEAL_COOLDOWN = 6, HEAL_COST = 40, HEAL_AMOUNT = 30;
  var MAX_SPIRITS = 5;

  var S; // the whole game state

  function reset() {
    S = {
      time: 0, wave: 0, phase: "break", phaseTime: 2.2,
      toSpawn: [], spawnTimer: 0,
      crystal: CRYSTAL_MAX, crystalFlash: 0,
      score: 0, gold: 30,
      rune: 0, spirits: 1, spiritAngle: 0, spiritTimers: [0],
      enemies: [], bolts: [], particles: [], floaters: [], rings: [],
      novaReady: 0, healReady: 0, fireTimer: 0,
      over: false
    };
    hide("over");
    nextWave();
  }

  function power() { return Math.pow(1.25, S.rune); }
  function runeCost() { return Math.round(60 * Math.pow(1.6, S.rune)); }
  function spiritCost() { return Math.round(120 * Math.pow(1.8, S.spirits - 1)); }

  function nextWave() {
    S.wave += 1;
    S.phase = "break";
    S.phaseTime = S.wave === 1 ? 2.2 : 3;
    var n = S.wave;
    var list = [];
    var count = 6 + 3 * n;
    for (var i = 0; i < count; i++) {
      var roll = Math.random() * (5 + (n >= 2 ? 3 : 0) + (n >= 3 ? 1 + n / 4 : 0));
      list.push(roll < 5 ? "imp" : roll < 8 ? "skeleton" : "troll");
    }
    if (n % 5 === 0) list.splice(Math.floor(count / 2), 0, "boss");
    S.toSpawn = list;
    S.spawnInterval = Math.max(0.28, 1.1 - 0.06 * n);
    showBanner("第 " + n + " 波", n === 1 ? "守护永恒水晶！" : (n % 5 === 0 ? "暗影领主即将降临" : "敌人正在逼近"));
  }

  function spawn(kind) {
    var k = KINDS[kind];
    var a = Math.random() * Math.PI * 2;
    var d = Math.hypot(W, H) / 2 + 40;
    var scale = 1 + 0.18 * (S.wave - 1);
    S.enemies.push({
      kind: kind, x: center.x + Math.cos(a) * d, y: center.y + Math.sin(a) * d,
      hp: k.hp * scale, max: k.hp * scale, speed: k.speed * (0.9 + Math.random() * 0.2),
      r: k.r, size: k.size, dmg: k.dmg, gold: k.gold, score: k.score,
      phase: Math.random() * 6.28, slow: 0, hit: 0
    });
  }

  function fire(fromX, fromY, toX, toY, dmg, color, speed) {
    var dx = toX - fromX, dy = toY - fromY;
    var len = Math.hypot(dx, dy) || 1;
    S.bolts.push({ x: fromX, y: fromY, vx: dx / len * speed, vy: dy / len * speed, dmg: dmg, color: color, life: 1.6 });
  }

  function burst(x, y, color, count, speed) {
    for (var i = 0; i < count; i++) {
      var a = Math.random() * Math.PI * 2, v = speed * (0.3 + Math.random() * 0.7);
      S.particles.push({ x: x, y: y, vx: Math.cos(a) * v, vy: Math.sin(a) * v, life: 0.4 + Math.random() * 0.5, max: 0.9, size: 6 + Math.random() * 10, color: color });
    }
  }

  function floater(x, y, text, color) {
    S.floaters.push({ x: x, y: y, text: text, color: color, life: 0.9 });
  }

  function damage(e, amount, color) {
    e.hp -= amount;
    e.hit = 0.12;
    floater(e.x + (Math.random() - 0.5) * 10, e.y - e.size / 2, String(Math.round(amount)), color || "#ffe9a8");
    if (e.hp <= 0 && !e.dead) {
      e.dead = true;
      S.gold += e.gold;
      S.score += e.score;
      burst(e.x, e.y, e.kind === "boss" ? "#ff2d55" : "#b070ff", e.kind === "boss" ? 60 : 14, e.kind === "boss" ? 320 : 180);
      floater(e.x, e.y - e.size / 2 - 14, "+" + e.gold + " 金", "#f2c94c");
    }
  }

  // ------------------------------------------------------------------ spells
  function castNova() {
    if (S.over || paused || S.novaReady > 0) return;
    S.novaReady = NOVA_COOLDOWN;
    S.rings.push({ r: 20, max: NOVA_RADIUS, life: 0.5 });
    var dmg = 30 * power();
    S.enemies.forEach(function (e) {
      if (Math.hypot(e.x - center.x, e.y - center.y) < NOVA_RADIUS + e.r) {
        damage(e, dmg, "#bfe6ff");
        e.slow = 3;
      }
    });
    burst(center.x, center.y, "#9fdcff", 40, 260);
  }

  function castHeal() {
    if (S.over || paused) return;
    if (S.healReady > 0) return toast("治疗之光冷却中");
    if (S.gold < HEAL_COST) return toast("金币不足（需要 " + HEAL_COST + "）");
    if (S.crystal >= CRYSTAL_MAX) return toast("水晶完好无损");
    S.gold -= HEAL_COST;
    S.healReady = HEAL_COOLDOWN;
    S.crystal = Math.min(CRYSTAL_MAX, S.crystal + HEAL_AMOUNT);
    floater(center.x, center.y - 80, "+" + HEAL_AMOUNT, "#9fe8b2");
    burst(center.x, center.y - 20, "#9fe8b2", 30, 150);
  }

  function buyRune() {
    if (S.over || paused) return;
    var cost = runeCost();
    if (S.gold < cost) return toast("金币不足（需要 " + cost + "）");
    S.gold -= cost;
    S.rune += 1;
    toast("符文强化至 " + (S.rune + 1) + " 级：法术伤害提升");
    burst(center.x, center.y - 20, "#f2c94c", 30, 200);
  }

  function buySpirit() {
    if (S.over || paused) return;
    if (S.spirits >= MAX_SPIRITS) return toast("守护灵已达上限");
    var cost = spiritCost();
    if (S.gold < cost) return toast("金币不足（需要 " + cost + "）");
    S.gold -= cost;
    S.spirits += 1;
    S.spiritTimers.push(0.3);
    toast("新的守护灵响应了召唤");
  }

  // ------------------------------------------------------------------ update
  var pointer = { x: 0, y: 0, down: false, seen: false };

  function spiritPos(i) {
    var a = S.spiritAngle + i * Math.PI * 2 / S.spirits;
    return { x: center.x + Math.cos(a) * 84, y: center.y - 10 + Math.sin(a) * 50 };
  }

  function nearestEnemy(x, y, range) {
    var best = null, bestD = range;
    for (var i = 0; i < S.enemies.length; i++) {
      var e = S.enemies[i];
      var d = Math.hypot(e.x - x, e.y - y);
      if (d < bestD && !e.dead) { best = e; bestD = d; }
    }
    return best;
  }

  function update(dt) {
    S.time += dt;
    S.novaReady = Math.max(0, S.novaReady - dt);
    S.healReady = Math.max(0, S.healReady - dt);
    S.crystalFlash = Math.max(0, S.crystalFlash - dt);

    // waves
    if (S.phase === "break") {
      S.phaseTime -= dt;
      if (S.phaseTime <= 0) { S.phase = "fight"; S.spawnTimer = 0; }
    } else {
      S.spawnTimer -= dt;
      if (S.toSpawn.length && S.spawnTimer <= 0) {
        spawn(S.toSpawn.shift());
        S.spawnTimer = S.spawnInterval * (0.6 + Math.random() * 0.8);
      }
      if (!S.toSpawn.length && !S.enemies.length) {
        var bonus = 10 + 5 * S.wave;
        S.gold += bonus;
        toast("第 " + S.wave + " 波已击退，奖励 " + bonus + " 金币");
        nextWave();
      }
    }

    // player bolts
    S.fireTimer -= dt;
    if (pointer.down && S.fireTimer <= 0) {
      S.fireTimer = 0.17;
      fire(center.x, center.y - 46, pointer.x, pointer.y, 12 * power(), "#8fd3ff", 640);
    }

    // spirits
    S.spiritAngle += dt * 1.3;
    for (var i = 0; i < S.spirits; i++) {
      S.spiritTimers[i] -= dt;
      if (S.spiritTimers[i] <= 0) {
        var p = spiritPos(i);
        var target = nearestEnemy(p.x, p.y, 460);
        if (target) {
          fire(p.x, p.y, target.x, target.y, 10 * power(), "#ffd36b", 520);
          S.spiritTimers[i] = 0.85;
        } else {
          S.spiritTimers[i] = 0.2;
        }
      }
    }

    // bolts
    for (i = S.bolts.length - 1; i >= 0; i--) {
      var b = S.bolts[i];
      b.x += b.vx * dt;
      b.y += b.vy * dt;
      b.life -= dt;
      var hit = false;
      for (var j = 0; j < S.enemies.length && !hit; j++) {
        var e = S.enemies[j];
        if (!e.dead && Math.hypot(e.x - b.x, e.y - b.y) < e.r + 5) {
          damage(e, b.dmg);
          burst(b.x, b.y, b.color, 5, 120);
          hit = true;
        }
      }
      if (hit || b.life <= 0) S.bolts.splice(i, 1);
    }

    // enemies
    for (i = S.enemies.length - 1; i >= 0; i--) {
      e = S.enemies[i];
      e.hit = Math.max(0, e.hit - dt);
      e.slow = Math.max(0, e.slow - dt);
      if (e.dead) { S.enemies.splice(i, 1); continue; }
      var dx = center.x - e.x, dy = center.y - e.y;
      var d = Math.hypot(dx, dy) || 1;
      if (d < 34 + e.r) {
        S.crystal = Math.max(0, S.crystal - e.dmg);
        S.crystalFlash = 0.3;
        burst(e.x, e.y, "#ff7a63", 20, 200);
        floater(center.x, center.y - 90, "-" + e.dmg, "#ff7a63");
        S.enemies.splice(i, 1);
        continue;
      }
      e.phase += dt * 5;
      var v = e.speed * (e.slow > 0 ? 0.5 : 1);
      var side = Math.sin(e.phase) * 0.35;
      e.x += (dx / d - dy / d * side) * v * dt;
      e.y += (dy / d + dx / d * side) * v * dt;
    }

    // effects
    for (i = S.particles.length - 1; i >= 0; i--) {
      var q = S.particles[i];
      q.x += q.vx * dt; q.y += q.vy * dt;
      q.vx *= 0.92; q.vy *= 0.92;
      q.life -= dt;
      if (q.life <= 0) S.particles.splice(i, 1);
    }
    for (i = S.floaters.length - 1; i >= 0; i--) {
      var f = S.floaters[i];
      f.y -= 34 * dt;
      f.life -= dt;
      if (f.life <= 0) S.floaters.splice(i, 1);
    }
    for (i = S.rings.length - 1; i >= 0; i--) {
      var r = S.rings[i];
      r.life -= dt;
      r.r = r.max * (1 - Math.max(0, r.life) / 0.5);
      if (r.life <= 0) S.rings.splice(i, 1);
    }

    if (S.crystal <= 0 && !S.over) {
      S.over = true;
      burst(center.x, center.y - 20, "#8fd3ff", 120, 420);
      document.getElementById("over-wave").textContent = S.wave;
      document.getElementById("over-score").textContent = S.score;
      setTimeout(function () { show("over"); }, 900);
    }
  }

  // ------------------------------------------------------------------ draw
  function draw() {
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    var t = S.time;

    var bg = background();
    if (bg) ctx.drawImage(bg, 0, 0, W, H);
    else { ctx.fillStyle = "#0c0d14"; ctx.fillRect(0, 0, W, H); }

    drawRunes(t);

    // nova rings
    S.rings.forEach(function (r) {
      ctx.strokeStyle = "rgba(170, 225, 255," + (r.life / 0.5) + ")";
      ctx.lineWidth = 6;
      ctx.beginPath();
      ctx.ellipse(center.x, center.y, r.r, r.r * 0.62, 0, 0, Math.PI * 2);
      ctx.stroke();
    });

    // enemies and crystal sorted by depth
    var things = S.enemies.slice();
    things.push({ crystal: true, y: center.y });
    things.sort(function (a, b) { return a.y - b.y; });
    things.forEach(function (e) { if (e.crystal) drawCrystal(t); else drawEnemy(e); });

    // spirits
    for (var i = 0; i < S.spirits; i++) {
      var p = spiritPos(i);
      glowAt(p.x, p.y, 46, "#ffcf6a", 0.7);
      var sp = sprite("spirit", 30, 30);
      if (sp) ctx.drawImage(sp, p.x - 15, p.y - 15 + Math.sin(t * 4 + i) * 3, 30, 30);
      else { ctx.fillStyle = "#ffe9a8"; ctx.beginPath(); ctx.arc(p.x, p.y, 7, 0, 7); ctx.fill(); }
    }

    // bolts and sparks
    ctx.globalCompositeOperation = "lighter";
    S.bolts.forEach(function (b) {
      ctx.strokeStyle = b.color;
      ctx.globalAlpha = 0.6;
      ctx.lineWidth = 3;
      ctx.beginPath();
      ctx.moveTo(b.x, b.y);
      ctx.lineTo(b.x - b.vx * 0.03, b.y - b.vy * 0.03);
      ctx.stroke();
      ctx.globalAlpha = 1;
      glowAt(b.x, b.y, 26, b.color, 1);
    });
    S.particles.forEach(function (q) {
      glowAt(q.x, q.y, q.size, q.color, Math.max(0, q.life / q.max));
    });
    ctx.globalCompositeOperation = "source-over";
    ctx.globalAlpha = 1;

    // numbers
    ctx.textAlign = "center";
    ctx.font = "700 15px 'Noto Serif CJK SC', Georgia, serif";
    S.floaters.forEach(function (f) {
      ctx.globalAlpha = Math.min(1, f.life / 0.4);
      ctx.fillStyle = "#000";
      ctx.fillText(f.text, f.x + 1, f.y + 1);
      ctx.fillStyle = f.color;
      ctx.fillText(f.text, f.x, f.y);
    });
    ctx.globalAlpha = 1;

    // aim
    if (pointer.seen && !S.over) {
      ctx.strokeStyle = pointer.down ? "rgba(143, 211, 255, .95)" : "rgba(217, 179, 108, .7)";
      ctx.lineWidth = 1.5;
      ctx.beginPath();
      ctx.arc(pointer.x, pointer.y, 11, 0, Math.PI * 2);
      ctx.moveTo(pointer.x - 17, pointer.y); ctx.lineTo(pointer.x - 6, pointer.y);
      ctx.moveTo(pointer.x + 6, pointer.y); ctx.lineTo(pointer.x + 17, pointer.y);
      ctx.moveTo(pointer.x, pointer.y - 17); ctx.lineTo(pointer.x, pointer.y - 6);
      ctx.moveTo(pointer.x, pointer.y + 6); ctx.lineTo(pointer.x, pointer.y + 17);
      ctx.stroke();
    }

    if (paused && !S.over) {
      ctx.fillStyle = "rgba(5, 3, 2, .55)";
      ctx.fillRect(0, 0, W, H);
      ctx.font = "700 34px 'Noto Serif CJK SC', Georgia, serif";
      ctx.fillStyle = "#f6dc9a";
      ctx.fillText("已暂停", W / 2, H / 2);
      ctx.font = "14px 'Noto Sans CJK SC', sans-serif";
      ctx.fillStyle = "#cdbfa5";
      ctx.fillText("按 P 键或在菜单中继续", W / 2, H / 2 + 30);
    }
  }

  function glowAt(x, y, size, color, alpha) {
    var g = tintedGlow(color);
    ctx.globalAlpha = alpha;
    if (g) ctx.drawImage(g, x - size / 2, y - size / 2, size, size);
    else { ctx.fillStyle = color; ctx.beginPath(); ctx.arc(x, y, size / 6, 0, 7); ctx.fill(); }
    ctx.globalAlpha = 1;
  }

  function drawRunes(t) {
    ctx.save();
    ctx.translate(center.x, center.y);
    ctx.scale(1, 0.62);
    ctx.strokeStyle = "rgba(217, 179, 108, .55)";
    ctx.lineWidth = 2;
    ctx.beginPath(); ctx.arc(0, 0, 150, 0, Math.PI * 2); ctx.stroke();
    ctx.strokeStyle = "rgba(217, 179, 108, .3)";
    ctx.beginPath(); ctx.arc(0, 0, 118, 0, Math.PI * 2); ctx.stroke();
    ctx.setLineDash([10, 14]);
    ctx.lineDashOffset = -t * 20;
    ctx.strokeStyle = "rgba(143, 211, 255, .35)";
    ctx.beginPath(); ctx.arc(0, 0, 186, 0, Math.PI * 2); ctx.stroke();
    ctx.setLineDash([]);
    // rune marks between the two circles
    ctx.rotate(t * 0.15);
    ctx.strokeStyle = "rgba(240, 200, 120, .7)";
    ctx.lineWidth = 2;
    for (var i = 0; i < 12; i++) {
      ctx.rotate(Math.PI / 6);
      ctx.beginPath();
      ctx.moveTo(126, -6); ctx.lineTo(142, 0); ctx.lineTo(126, 6);
      if (i % 3 === 0) { ctx.moveTo(134, -9); ctx.lineTo(134, 9); }
      ctx.stroke();
    }
    // star inside
    ctx.rotate(-t * 0.3);
    ctx.strokeStyle = "rgba(143, 211, 255, .25)";
    ctx.beginPath();
    for (i = 0; i <= 5; i++) {
      var a = i * Math.PI * 4 / 5 - Math.PI / 2;
      if (i === 0) ctx.moveTo(Math.cos(a) * 112, Math.sin(a) * 112);
      else ctx.lineTo(Math.cos(a) * 112, Math.sin(a) * 112);
    }
    ctx.stroke();
    ctx.restore();
  }

  function drawCrystal(t) {
    var pulse = 0.75 + Math.sin(t * 2.2) * 0.15;
    ctx.globalCompositeOperation = "lighter";
    glowAt(center.x, center.y - 30, 260 * pulse, S.crystalFlash > 0 ? "#ff5a3c" : "#3f8cff", 0.55);
    glowAt(center.x, center.y - 40, 120, "#bfe6ff", 0.5);
    ctx.globalCompositeOperation = "source-over";
    var w = 84, h = 112;
    var c = sprite("crystal", w, h);
    var bob = Math.sin(t * 1.6) * 3;
    ctx.fillStyle = "rgba(0, 0, 0, .45)";
    ctx.beginPath(); ctx.ellipse(center.x, center.y + 24, 46, 12, 0, 0, Math.PI * 2); ctx.fill();
    if (S.over) ctx.globalAlpha = 0.35;
    if (c) ctx.drawImage(c, center.x - w / 2, center.y - h + 30 + bob, w, h);
    else {
      ctx.fillStyle = "#7cd0ff";
      ctx.beginPath();
      ctx.moveTo(center.x, center.y - 80); ctx.lineTo(center.x + 24, center.y - 30);
      ctx.lineTo(center.x, center.y + 20); ctx.lineTo(center.x - 24, center.y - 30);
      ctx.fill();
    }
    ctx.globalAlpha = 1;
  }

  function drawEnemy(e) {
    var s = e.size;
    var bob = Math.abs(Math.sin(e.phase)) * 3;
    ctx.fillStyle = "rgba(0, 0, 0, .5)";
    ctx.beginPath(); ctx.ellipse(e.x, e.y + s * 0.42, s * 0.36, s * 0.12, 0, 0, Math.PI * 2); ctx.fill();
    var img = sprite(e.kind, s, s);
    var flip = e.x > center.x;
    ctx.save();
    ctx.translate(e.x, e.y - bob);
    if (flip) ctx.scale(-1, 1);
    if (img) ctx.drawImage(img, -s / 2, -s / 2, s, s);
    else { ctx.fillStyle = "#6b3fa0"; ctx.beginPath(); ctx.arc(0, 0, e.r, 0, 7); ctx.fill(); }
    ctx.restore();
    if (e.hit > 0) {
      ctx.globalCompositeOperation = "lighter";
      glowAt(e.x, e.y, s * 1.2, "#ffffff", e.hit / 0.12 * 0.5);
      ctx.globalCompositeOperation = "source-over";
    }
    if (e.slow > 0) {
      ctx.strokeStyle = "rgba(160, 220, 255, .8)";
      ctx.lineWidth = 2;
      ctx.beginPath(); ctx.ellipse(e.x, e.y + s * 0.42, s * 0.4, s * 0.14, 0, 0, Math.PI * 2); ctx.stroke();
    }
    if (e.hp < e.max) {
      var bw = Math.max(30, s * 0.8);
      ctx.fillStyle = "rgba(0, 0, 0, .7)";
      ctx.fillRect(e.x - bw / 2 - 1, e.y - s / 2 - 10, bw + 2, 5);
      ctx.fillStyle = e.kind === "boss" ? "#ff2d55" : "#e0534a";
      ctx.fillRect(e.x - bw / 2, e.y - s / 2 - 9, bw * Math.max(0, e.hp / e.max), 3);
    }
  }

  // ------------------------------------------------------------------ HUD
  function $(id) { return document.getElementById(id); }
  function show(id) { $(id).hidden = false; }
  function hide(id) { $(id).hidden = true; }

  var bannerTimer = 0, toastTimer = 0;
  function showBanner(title, sub) {
    var b = $("banner");
    b.textContent = title;
    var small = document.createElement("small");
    small.textContent = sub;
    b.appendChild(small);
    b.hidden = false;
    clearTimeout(bannerTimer);
    bannerTimer = setTimeout(function () { b.hidden = true; }, 2200);
  }
  function toast(text) {
    var t = $("toast");
    t.textContent = text;
    t.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { t.hidden = true; }, 2200);
  }

  var shown = {};
  function setText(id, value) {
    value = String(value);
    if (shown[id] !== value) { shown[id] = value; $(id).textContent = value; }
  }

  function hud() {
    setText("wave", S.wave);
    setText("score", S.score);
    setText("gold", S.gold);
    var secs = Math.floor(S.time);
    setText("clock", (secs / 60 < 10 ? "0" : "") + Math.floor(secs / 60) + ":" + (secs % 60 < 10 ? "0" : "") + secs % 60);
    setText("hp-text", Math.ceil(S.crystal) + " / " + CRYSTAL_MAX);
    var bar = $("hp-bar");
    bar.style.width = (S.crystal / CRYSTAL_MAX * 100) + "%";
    bar.classList.toggle("low", S.crystal < 35);
    setText("bolt-level", "Lv." + (S.rune + 1));
    setText("rune-cost", runeCost() + "金");
    setText("spirit-cost", S.spirits >= MAX_SPIRITS ? "已满" : spiritCost() + "金");
    $("nova-cd").style.width = (S.novaReady / NOVA_COOLDOWN * 100) + "%";
    $("heal-cd").style.width = (S.healReady / HEAL_COOLDOWN * 100) + "%";
    $("skill-nova").classList.toggle("off", S.novaReady > 0);
    $("skill-heal").classList.toggle("off", S.healReady > 0 || S.gold < HEAL_COST);
    $("skill-rune").classList.toggle("off", S.gold < runeCost());
    $("skill-spirit").classList.toggle("off", S.spirits >= MAX_SPIRITS || S.gold < spiritCost());
    setText("frame-count", frames);
    setText("error-count", scriptErrors);
  }

  // ------------------------------------------------------------------ loop
  var paused = false;
  var frames = 0;
  var scriptErrors = 0;
  var last = 0, hudTimer = 0;
  var STEP = 1 / 60;
  // Where the server asks for it (a benchmark), the game tells it every so
  // many milliseconds how many frames it has drawn and on which clock.
  var reportEvery = parseInt(body.getAttribute("data-frame-reports"), 10) || 0;
  var nextReport = 0;

  function reportFrames(now) {
    if (!reportEvery || now < nextReport) return;
    nextReport = now + reportEvery;
    fetch("/beacon?event=frames&count=" + frames + "&ms=" + Math.round(now),
          { cache: "no-store", credentials: "same-origin" }).catch(function () {});
  }

  function loop(now) {
    // Schedule the next frame first: whatever goes wrong in this one, the
    // game keeps running.
    requestAnimationFrame(loop);
    // Game time follows the clock even when frames come slowly; a long gap
    // (a hidden window) is not made up.
    var dt = last ? Math.min(0.25, (now - last) / 1000) : 0;
    last = now;
    frames += 1;
    for (var left = dt; left > 0; left -= STEP) {
      var step = Math.min(STEP, left);
      if (!paused && !S.over) update(step);
      else if (S.over) updateEffectsOnly(step);
    }
    draw();
    reportFrames(now);
    hudTimer -= dt;
    if (hudTimer <= 0) { hudTimer = 0.1; hud(); }
  }

  function updateEffectsOnly(dt) {
    for (var i = S.particles.length - 1; i >= 0; i--) {
      var q = S.particles[i];
      q.x += q.vx * dt; q.y += q.vy * dt; q.life -= dt;
      if (q.life <= 0) S.particles.splice(i, 1);
    }
  }

  function setPaused(p) {
    paused = p;
    $("pause").textContent = paused ? "继续游戏" : "暂停游戏";
  }

  // ------------------------------------------------------------------ input
  function toLocal(ev) {
    var r = canvas.getBoundingClientRect();
    pointer.x = ev.clientX - r.left;
    pointer.y = ev.clientY - r.top;
    pointer.seen = true;
  }
  canvas.addEventListener("pointerdown", function (ev) {
    closeMenu();
    if (ev.button !== 0) return;
    toLocal(ev);
    pointer.down = true;
    S.fireTimer = 0;
    if (canvas.setPointerCapture) canvas.setPointerCapture(ev.pointerId);
  });
  canvas.addEventListener("pointermove", toLocal);
  canvas.addEventListener("pointerup", function () { pointer.down = false; });
  canvas.addEventListener("pointercancel", function () { pointer.down = false; });
  window.addEventListener("blur", function () { pointer.down = false; });

  window.addEventListener("keydown", function (ev) {
    if (ev.target && /INPUT|TEXTAREA/.test(ev.target.tagName)) return;
    switch (ev.key) {
      case " ": case "Spacebar": ev.preventDefault(); castNova(); break;
      case "2": castHeal(); break;
      case "3": buyRune(); break;
      case "4": buySpirit(); break;
      case "p": case "P": if (!S.over) setPaused(!paused); break;
      case "Escape": closeMenu(); break;
      // Keyboard navigation through the page's buttons, reported so that a
      // host application can be checked to leave Tab to the page.
      case "Tab": beacon("key-tab"); break;
    }
  });

  function clickButton(id, fn) {
    $(id).addEventListener("click", function () { this.blur(); fn(); });
  }
  clickButton("skill-nova", castNova);
  clickButton("skill-heal", castHeal);
  clickButton("skill-rune", buyRune);
  clickButton("skill-spirit", buySpirit);
  clickButton("skill-bolt", function () { toast("在战场上按住鼠标左键施放奥术飞弹"); });
  clickButton("again", reset);

  // menu
  var menu = $("menu"), menuButton = $("menu-button");
  function closeMenu() { menu.hidden = true; menuButton.setAttribute("aria-expanded", "false"); }
  menuButton.addEventListener("click", function () {
    menu.hidden = !menu.hidden;
    menuButton.setAttribute("aria-expanded", menu.hidden ? "false" : "true");
  });
  clickButton("pause", function () { if (!S.over) setPaused(!paused); closeMenu(); });
  clickButton("restart", function () { setPaused(false); reset(); closeMenu(); });
  $("forum-link").addEventListener("click", closeMenu);
  $("patch-link").addEventListener("click", function () { toast("补丁开始下载"); closeMenu(); });

  var logout = $("logout");
  logout.textContent = loggedIn ? "退出登录" : "返回登录";
  logout.addEventListener("click", function () {
    if (!loggedIn) { location.href = "/client"; return; }
    fetch("/api/logout", { method: "POST", credentials: "same-origin" })
      .catch(function () {})
      .then(function () { location.href = "/client"; });
  });

  // Script errors: counted, never handled for the page, and never the end of
  // the game.
  window.addEventListener("error", function () {
    scriptErrors += 1;
    setText("error-count", scriptErrors);
  });
  $("script-error").addEventListener("click", function () {
    closeMenu();
    setTimeout(function () {
      toast("脚本错误已发生，游戏仍在运行");
      beacon("script-error-survived");
    }, 300);
    summonForbiddenPower(); // eslint-disable-line no-undef -- deliberately undefined
  });

  function beacon(event) {
    fetch("/beacon?event=" + encodeURIComponent(event), { cache: "no-store", credentials: "same-origin" }).catch(function () {});
  }

  window.addEventListener("resize", resize);
  window.addEventListener("load", function () {
    fetch("/game/onload-marker?logged-in=" + (loggedIn ? "1" : "0"), { cache: "no-store", credentials: "same-origin" })
      .catch(function () {});
  });

  resize();
  reset();
  hud();
  requestAnimationFrame(loop);
})();
